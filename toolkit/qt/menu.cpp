// Menu items. The toolkit decides what a click or a shortcut does (Qt registers no shortcut), so that
// the real and the virtual backend behave the same and a disabled menu blocks every item under it.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "toolkit/qt/native.h"
#include "toolkit/window.h"

namespace tk {

namespace {

std::string key_name(int vk) {
  if ((vk >= vk::kA && vk <= vk::kZ) || (vk >= vk::k0 && vk <= vk::k0 + 9)) return std::string(1, char(vk));
  if (vk >= vk::kF1 && vk < vk::kF1 + 24) return "F" + std::to_string(vk - vk::kF1 + 1);
  switch (vk) {
    case vk::kDelete:
      return "Del";
    case vk::kInsert:
      return "Ins";
    case vk::kHome:
      return "Home";
    case vk::kEnd:
      return "End";
    case vk::kPrior:
      return "PgUp";
    case vk::kNext:
      return "PgDn";
    case vk::kEscape:
      return "Esc";
    case vk::kSpace:
      return "Space";
    case vk::kReturn:
      return "Enter";
    case vk::kTab:
      return "Tab";
    case vk::kBack:
      return "Backspace";
    default:
      return "#" + std::to_string(vk);
  }
}

// The caption, and the shortcut as the menu shows it (only shown: Qt does not act on it).
QString item_text(const std::string& caption, Shortcut s) {
  std::string text = caption;
  if (s.vk != 0) text += std::string("\t") + (s.ctrl ? "Ctrl+" : "") + key_name(s.vk);
  return QString::fromStdString(text);
}

template <class T>
void erase_from(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// What the native side of an item may reach of it.
class MenuBridge {
 public:
  // The item's own menu, made when it gets its first child: a plain entry becomes a submenu in place.
  static QMenu* menu_of(MenuItem& item) {
    if (item.native_ == nullptr) return nullptr;
    if (item.native_is_menu_) return static_cast<QMenu*>(item.native_);
    auto* action = static_cast<QAction*>(item.native_);
    auto* holder = qobject_cast<QMenu*>(action->parent());
    if (holder == nullptr) return nullptr;
    auto* menu = new QMenu(QString::fromStdString(item.caption_), holder);
    holder->insertAction(action, menu->menuAction());
    holder->removeAction(action);
    QObject::disconnect(action, nullptr, nullptr, nullptr);
    native::dispose(action);
    item.native_ = menu;
    item.native_is_menu_ = true;
    item.sync();
    return menu;
  }

  static void connect(MenuItem& item, QAction* action) {
    MenuItem* target = &item;
    QObject::connect(action, &QAction::triggered, action, [target] {
      native::CallGuard guard;
      // Qt has just toggled a check mark; only the game changes check marks.
      target->sync();
      target->click();
    });
  }

  static void drop_native(MenuItem& item) {
    if (item.native_ == nullptr) return;
    if (item.native_is_menu_) {
      auto* menu = static_cast<QMenu*>(item.native_);
      if (QWidget* holder = menu->parentWidget()) holder->removeAction(menu->menuAction());
      native::dispose(menu);
    } else {
      auto* action = static_cast<QAction*>(item.native_);
      QObject::disconnect(action, nullptr, nullptr, nullptr);
      if (auto* holder = qobject_cast<QWidget*>(action->parent())) holder->removeAction(action);
      native::dispose(action);
    }
    item.native_ = nullptr;
  }
};

MenuItem::MenuItem() = default;

MenuItem::~MenuItem() {
  if (parent_ != nullptr) erase_from(parent_->children_, this);
  for (MenuItem* child : children_) child->parent_ = nullptr;
  if (window_ != nullptr) {
    erase_from(window_->menus_, this);
    erase_from(window_->all_items_, this);
    MenuBridge::drop_native(*this);
  }
}

void MenuItem::create_top(Window& window, const std::string& caption) {
  window_ = &window;
  parent_ = nullptr;
  caption_ = caption;
  window.menus_.push_back(this);
  window.all_items_.push_back(this);
  QMenuBar* bar = native::menu_bar_of(window.top_, true);
  if (bar == nullptr) return;
  native_ = bar->addMenu(QString::fromStdString(caption));
  native_is_menu_ = true;
  sync();
  // The bar may have just appeared, or grown a line.
  native::layout_window(window.top_, window.client_, to_px(window.spec_.client_width),
                        to_px(window.spec_.client_height));
}

void MenuItem::create(MenuItem& parent, const std::string& caption, Shortcut shortcut) {
  window_ = parent.window_;
  parent_ = &parent;
  caption_ = caption;
  shortcut_ = shortcut;
  parent.children_.push_back(this);
  if (window_ != nullptr) window_->all_items_.push_back(this);
  QMenu* menu = MenuBridge::menu_of(parent);
  if (menu == nullptr) return;
  QAction* action = separator() ? menu->addSeparator() : menu->addAction(item_text(caption, shortcut));
  native_ = action;
  native_is_menu_ = false;
  if (!separator()) MenuBridge::connect(*this, action);
  sync();
}

void MenuItem::set_checked(bool c) {
  checked_ = c;
  sync();
}

void MenuItem::set_enabled(bool e) {
  enabled_ = e;
  sync();
}

bool MenuItem::available() const { return enabled_ && (parent_ == nullptr || parent_->available()); }

bool MenuItem::click() {
  if (separator() || !available()) return false;
  // A copy: the handler may destroy this item (Quit).
  const auto handler = on_click;
  if (handler) handler();
  return true;
}

void MenuItem::sync() {
  if (native_ == nullptr) return;
  if (native_is_menu_) {
    // A disabled menu greys its title and does not open.
    auto* menu = static_cast<QMenu*>(native_);
    menu->setEnabled(enabled_);
    menu->menuAction()->setEnabled(enabled_);
    return;
  }
  auto* action = static_cast<QAction*>(native_);
  if (!separator()) {
    // Checkable only while checked, so an unchecked item shows no empty box, as on Windows.
    action->setCheckable(checked_);
    action->setChecked(checked_);
  }
  action->setEnabled(enabled_);
}

}  // namespace tk
