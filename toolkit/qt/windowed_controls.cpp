// Command buttons and scroll bars: native Qt widgets reporting to the game through the control.
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "toolkit/controls.h"
#include "toolkit/qt/native.h"

namespace tk {

namespace {
// A windowed control goes away: no signal of its widget may reach the control from now on.
template <class W>
void release_widget(QWidget*& widget) {
  if (widget == nullptr) return;
  QObject::disconnect(widget, nullptr, nullptr, nullptr);
  static_cast<native::Tracked<W>*>(widget)->release();
  native::dispose(widget);
  widget = nullptr;
}
}  // namespace

// ---- Button ----

Button::Button() = default;

Button::~Button() { release_widget<QPushButton>(widget_); }

void Button::create(Container& parent, const ButtonSpec& spec) {
  caption_ = spec.caption;
  enabled_ = spec.enabled;
  is_default_ = spec.is_default;
  auto* b = new native::Tracked<QPushButton>(&widget_, QString::fromStdString(spec.caption), parent.widget());
  b->setGeometry(native::px_rect(spec.left, spec.top, spec.width, spec.height));
  b->setFont(native::font(spec.font));
  b->setEnabled(spec.enabled);
  // As in a Windows dialog: Enter presses the focused button, else the default one.
  b->setAutoDefault(true);
  b->setDefault(spec.is_default);
  b->lower();
  b->show();
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    native::CallGuard guard;
    click();
  });
}

void Button::set_enabled(bool e) {
  enabled_ = e;
  if (widget_ != nullptr) widget_->setEnabled(e);
}

void Button::set_focus() {
  if (widget_ != nullptr) widget_->setFocus(Qt::OtherFocusReason);
}

bool Button::has_focus() const {
  // The window's focus child, also while the window is not the active one.
  return widget_ != nullptr && widget_->window()->focusWidget() == widget_;
}

void Button::click() {
  if (!enabled_) return;
  // A copy: the handler may destroy this button (an OK button closes its window).
  const auto handler = on_click;
  if (handler) handler();
}

// ---- ScrollBar ----

ScrollBar::ScrollBar() = default;

ScrollBar::~ScrollBar() { release_widget<QScrollBar>(widget_); }

void ScrollBar::create(Container& parent, const ScrollBarSpec& spec) {
  spec_ = spec;
  if (spec_.max < spec_.min) spec_.max = spec_.min;
  value_ = spec_.min;
  auto* s = new native::Tracked<QScrollBar>(&widget_, Qt::Vertical, parent.widget());
  s->setGeometry(native::px_rect(spec.left, spec.top, spec.width, spec.height));
  s->setRange(spec_.min, spec_.max);
  s->setSingleStep(spec_.small_change);
  s->setPageStep(spec_.large_change);
  s->setValue(value_);
  // Without tracking, a dragged thumb reports once, on release; arrows, track and keys report at once.
  s->setTracking(false);
  s->lower();
  s->show();
  QObject::connect(s, &QScrollBar::valueChanged, s, [this](int v) {
    native::CallGuard guard;
    if (v == value_) return;
    value_ = v;
    const auto handler = on_change;
    if (handler) handler();
  });
}

void ScrollBar::set_value(int v) {
  v = std::clamp(v, spec_.min, spec_.max);
  if (v == value_) return;
  value_ = v;
  if (widget_ != nullptr) {
    const QSignalBlocker quiet(widget_);
    static_cast<QScrollBar*>(widget_)->setValue(v);
  }
  const auto handler = on_change;
  if (handler) handler();
}

}  // namespace tk
