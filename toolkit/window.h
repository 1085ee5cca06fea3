// Top-level windows and their menu bars.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/keys.h"

class QWidget;

namespace tk {

class Platform;
class Window;

struct Shortcut {
  int vk = 0;  // 0: none
  bool ctrl = false;
};

// One entry of a menu bar: a top-level menu, a submenu header, an item or a separator ("-").
class MenuItem {
 public:
  MenuItem();
  ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  void create_top(Window& window, const std::string& caption);
  void create(MenuItem& parent, const std::string& caption, Shortcut shortcut = {});

  const std::string& caption() const { return caption_; }
  bool separator() const { return caption_ == "-"; }
  bool checked() const { return checked_; }
  void set_checked(bool c);
  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  Shortcut shortcut() const { return shortcut_; }
  MenuItem* parent() const { return parent_; }

  // Whether the player can choose it now: it and every menu above it are enabled.
  bool available() const;
  // A click by mouse or shortcut: runs on_click only when available. Returns whether it ran.
  bool click();
  std::function<void()> on_click;

 private:
  friend class Window;
  friend class MenuBridge;
  void sync();
  Window* window_ = nullptr;
  MenuItem* parent_ = nullptr;
  std::vector<MenuItem*> children_;
  std::string caption_;
  Shortcut shortcut_;
  bool checked_ = false;
  bool enabled_ = true;
  void* native_ = nullptr;  // QMenu* for menus with children, QAction* for items
  bool native_is_menu_ = false;
};

enum class WindowStyle {
  Main,    // fixed single border, menu bar, minimize but no maximize
  Dialog,  // fixed dialog border, no minimize or maximize
  Splash,  // no border, no caption
};

struct WindowSpec {
  std::string caption;
  WindowStyle style = WindowStyle::Dialog;
  int client_width = 0, client_height = 0;  // twips
  Color back = syscolor::kBtnFace;
  Font font;  // default font of its labels
};

class Window : public Container {
 public:
  explicit Window(Platform& platform);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void create(const WindowSpec& spec);
  Platform& platform() { return platform_; }
  const std::string& caption() const { return spec_.caption; }
  WindowStyle style() const { return spec_.style; }
  int client_width() const { return spec_.client_width; }
  int client_height() const { return spec_.client_height; }
  Color back_color() const { return spec_.back; }
  void set_icon(const Picture& icon);

  // Modeless show; showing a shown window brings it to the front.
  void show();
  void hide();
  bool visible() const { return visible_; }
  void center_on_screen();
  void center_on(const Window& owner);

  // Keys: shortcuts of enabled menu items are taken first, as accelerators; with key preview on, every
  // other key press goes to on_key_down, whichever child has the focus.
  bool key_preview = false;
  std::function<void(int vk, int shift)> on_key_down;
  // The close box (or the window manager) asks the window to close.
  std::function<void()> on_close_request;

  // A key press as the player makes it (auto-repeat included: each repeat is one press).
  void press_key(const KeyPress& key);
  void request_close();

  QWidget* widget() const override;
  Window& window() override { return *this; }
  QWidget* top_widget() const;

 private:
  friend class MenuItem;
  friend class WindowWidget;
  bool take_shortcut(const KeyPress& key);
  void paint(QPainter& painter) const;
  Platform& platform_;
  WindowSpec spec_;
  bool visible_ = false;
  bool centred_ = false;
  std::vector<MenuItem*> menus_;  // top-level, in bar order
  std::vector<MenuItem*> all_items_;
  QWidget* top_ = nullptr;     // the window itself (owned)
  QWidget* client_ = nullptr;  // the client area below the menu bar
};

}  // namespace tk
