// The toolkit's own Qt helpers, shared by its controls; nothing outside toolkit/ includes this.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <utility>

#include "toolkit/types.h"

class QMenuBar;

namespace tk::native {

// Marks a native callback that runs game code (a click, a value change, a key, a close box). A control
// destroyed meanwhile may be the very widget Qt is inside, so its widget is only deleted later.
class CallGuard {
 public:
  CallGuard();
  ~CallGuard();
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;
};
bool in_callback();

// Hides and unparents an object of a control that goes away; deletes it now when no native callback is
// under way, else from the event loop.
void dispose(QObject* object);

QColor color(Color c);
// 0xRRGGBB of a pixel of a 32-bit RGB image; 0 outside it.
inline std::uint32_t rgb_at(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
  return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFF;
}
QFont font(const Font& f);
// A rectangle of twips (relative to the parent) in pixels.
inline QRect px_rect(int left, int top, int width, int height) {
  return QRect(to_px(left), to_px(top), to_px(width), to_px(height));
}

// A window's menu bar, made when its first menu is added (windows without menus have none).
QMenuBar* menu_bar_of(QWidget* top, bool create);
// Lays out a top-level window: the menu bar (if any) above a client area of exactly the given size, and
// fixes the window's size to them.
void layout_window(QWidget* top, QWidget* client, int client_width_px, int client_height_px);

// A widget that clears the control's pointer to it when Qt deletes it (with its parent, say), so the
// control never touches a widget that is gone.
template <class Base>
class Tracked : public Base {
 public:
  template <class... Args>
  explicit Tracked(QWidget** slot, Args&&... args) : Base(std::forward<Args>(args)...), slot_(slot) {
    *slot_ = this;
  }
  ~Tracked() override {
    if (slot_ != nullptr) *slot_ = nullptr;
  }
  void release() { slot_ = nullptr; }

 private:
  QWidget** slot_;
};

}  // namespace tk::native
