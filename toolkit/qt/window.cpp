// Top-level windows: a fixed client area below an optional menu bar, the close box and the keys.
#include "toolkit/window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <type_traits>

#include "toolkit/qt/native.h"

namespace tk {

// What the native side of a window may reach of it.
class WindowWidget {
 public:
  static void paint(const Window& w, QPainter& p) { w.paint(p); }

  // Every key press that reaches the window; true when it was used up here.
  static bool key_press(Window& w, const QKeyEvent& e) {
    const int vk = vk_from_qt_key(e.key());
    if (vk == 0) return false;
    int shift = 0;
    if (e.modifiers() & Qt::ShiftModifier) shift |= kShiftMask;
    if (e.modifiers() & Qt::ControlModifier) shift |= kCtrlMask;
    if (e.modifiers() & Qt::AltModifier) shift |= kAltMask;
    native::CallGuard guard;
    if (w.key_preview) {
      w.press_key({vk, shift});
      return true;
    }
    // Without key preview the focused native widget keeps its own keys (a default button, a scroll bar).
    return w.take_shortcut({vk, shift});
  }
};

namespace {

// The part of a top-level widget the window talks to, whatever Qt class it is.
class TopHooks {
 public:
  virtual ~TopHooks() = default;
  virtual void detach() = 0;
  virtual void hook_keys() = 0;
};

template <class Base>
class TopLevel : public Base, public TopHooks {
 public:
  TopLevel(Window* owner, Qt::WindowFlags flags) : Base(nullptr, flags), owner_(owner) {}

  void detach() override { owner_ = nullptr; }

  // Keys are taken where Qt hands them to the window, before any child widget sees them, once each.
  void hook_keys() override {
    QWindow* handle = this->windowHandle();
    if (handle == nullptr || handle == hooked_) return;
    if (hooked_ != nullptr) hooked_->removeEventFilter(this);
    hooked_ = handle;
    handle->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && watched == hooked_ && owner_ != nullptr) {
      return WindowWidget::key_press(*owner_, *static_cast<QKeyEvent*>(e));
    }
    return Base::eventFilter(watched, e);
  }

  void closeEvent(QCloseEvent* e) override {
    // Only the game closes a window: the close box asks it.
    e->ignore();
    if (owner_ != nullptr) {
      native::CallGuard guard;
      owner_->request_close();
    }
  }

  void showEvent(QShowEvent* e) override {
    Base::showEvent(e);
    hook_keys();
  }

  void keyPressEvent(QKeyEvent* e) override {
    // A dialog keeps Enter for its default button, but Escape does not close it by itself.
    if constexpr (std::is_base_of_v<QDialog, Base>) {
      if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
      }
    }
    Base::keyPressEvent(e);
  }

 private:
  Window* owner_;
  QPointer<QWindow> hooked_;
};

class ClientArea : public QWidget {
 public:
  ClientArea(Window* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void detach() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (owner_ != nullptr) {
      WindowWidget::paint(*owner_, p);
    } else {
      p.fillRect(rect(), palette().window());
    }
  }

 private:
  Window* owner_;
};

TopHooks* hooks_of(QWidget* top) { return dynamic_cast<TopHooks*>(top); }

}  // namespace

namespace native {

QMenuBar* menu_bar_of(QWidget* top, bool create) {
  if (top == nullptr) return nullptr;
  auto* bar = top->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (bar == nullptr && create) {
    bar = new QMenuBar(top);
    // In the window, as on Windows, never a desktop's global menu: the client area stays where it is.
    bar->setNativeMenuBar(false);
    bar->show();
  }
  return bar;
}

void layout_window(QWidget* top, QWidget* client, int client_width_px, int client_height_px) {
  if (top == nullptr || client == nullptr) return;
  int bar_height = 0;
  if (QMenuBar* bar = menu_bar_of(top, false)) {
    bar_height = bar->heightForWidth(client_width_px);
    if (bar_height <= 0) bar_height = bar->sizeHint().height();
    bar->setGeometry(0, 0, client_width_px, bar_height);
  }
  client->setGeometry(0, bar_height, client_width_px, client_height_px);
  top->setFixedSize(client_width_px, bar_height + client_height_px);
}

}  // namespace native

Window::Window(Platform& platform) : platform_(platform) {}

Window::~Window() {
  for (MenuItem* item : all_items_) {
    if (item->native_ != nullptr) {
      QObject* native = item->native_is_menu_ ? static_cast<QObject*>(static_cast<QMenu*>(item->native_))
                                              : static_cast<QObject*>(static_cast<QAction*>(item->native_));
      QObject::disconnect(native, nullptr, nullptr, nullptr);
    }
    item->window_ = nullptr;
    item->native_ = nullptr;  // goes with the window's widgets
  }
  if (top_ == nullptr) return;
  if (TopHooks* hooks = hooks_of(top_)) hooks->detach();
  static_cast<ClientArea*>(client_)->detach();
  native::dispose(top_);
  top_ = nullptr;
  client_ = nullptr;
}

void Window::create(const WindowSpec& spec) {
  spec_ = spec;
  const Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (spec.style) {
    case WindowStyle::Main:
      top_ = new TopLevel<QWidget>(this, Qt::Window | frame | Qt::WindowMinimizeButtonHint);
      break;
    case WindowStyle::Dialog:
      top_ = new TopLevel<QDialog>(this, Qt::Dialog | frame | Qt::MSWindowsFixedSizeDialogHint);
      break;
    case WindowStyle::Splash:
      top_ = new TopLevel<QWidget>(this, Qt::SplashScreen | Qt::FramelessWindowHint);
      break;
  }
  top_->setWindowTitle(QString::fromStdString(spec.caption));
  top_->setFont(native::font(spec.font));
  client_ = new ClientArea(this, top_);
  native::layout_window(top_, client_, to_px(spec.client_width), to_px(spec.client_height));
}

void Window::set_icon(const Picture& icon) {
  if (top_ != nullptr && !icon.empty()) top_->setWindowIcon(QIcon(QPixmap::fromImage(icon.image())));
}

void Window::show() {
  if (top_ == nullptr) return;
  if (!centred_) center_on_screen();
  visible_ = true;
  top_->show();
  // Without a window manager (Xvfb) nothing raises or activates a window but the program itself.
  // (The offscreen platform of the tests can raise nothing and says so each time.)
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) top_->raise();
  top_->activateWindow();
  if (TopHooks* hooks = hooks_of(top_)) hooks->hook_keys();
}

void Window::hide() {
  visible_ = false;
  if (top_ != nullptr) top_->hide();
}

void Window::center_on_screen() {
  centred_ = true;
  if (top_ == nullptr) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize size = top_->frameGeometry().size();
  top_->move(area.left() + (area.width() - size.width()) / 2,
             area.top() + (area.height() - size.height()) / 2);
}

void Window::center_on(const Window& owner) {
  if (owner.top_ == nullptr) {
    center_on_screen();
    return;
  }
  centred_ = true;
  if (top_ == nullptr) return;
  const QRect o = owner.top_->frameGeometry();
  const QSize size = top_->frameGeometry().size();
  top_->move(o.left() + (o.width() - size.width()) / 2, o.top() + (o.height() - size.height()) / 2);
}

void Window::press_key(const KeyPress& key) {
  if (take_shortcut(key)) return;
  if (!key_preview) return;
  const auto handler = on_key_down;
  if (handler) handler(key.vk, key.shift);
}

void Window::request_close() {
  const auto handler = on_close_request;
  if (handler) {
    handler();
  } else {
    hide();
  }
}

bool Window::take_shortcut(const KeyPress& key) {
  if (key.vk == 0) return false;
  // As an accelerator: Ctrl exactly as the shortcut says, and neither Shift nor Alt.
  if ((key.shift & (kShiftMask | kAltMask)) != 0) return false;
  const bool ctrl = (key.shift & kCtrlMask) != 0;
  for (MenuItem* item : all_items_) {
    const Shortcut s = item->shortcut();
    if (s.vk != key.vk || s.ctrl != ctrl || item->separator() || !item->available()) continue;
    item->click();
    return true;
  }
  return false;
}

void Window::paint(QPainter& painter) const {
  if (client_ != nullptr) painter.fillRect(client_->rect(), native::color(spec_.back));
  paint_lightweights(painter);
}

QWidget* Window::widget() const { return client_; }
QWidget* Window::top_widget() const { return top_; }

}  // namespace tk
