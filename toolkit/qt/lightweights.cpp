// Labels, shapes and images: painted by their parent, each within its own rectangle.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "toolkit/controls.h"
#include "toolkit/qt/native.h"
#include "toolkit/window.h"

namespace tk {

// ---- Label ----

void Label::create(Container& parent, const LabelSpec& spec) {
  spec_ = spec;
  if (spec_.font.name.empty()) {
    // A label without a font of its own takes its window's default font.
    spec_.font = Font{};
    if (const QWidget* top = parent.window().top_widget()) {
      const QFont f = top->font();
      spec_.font = {f.family().toStdString(), f.pixelSize() > 0 ? f.pixelSize() * 3.0 / 4.0 : f.pointSizeF(),
                    f.bold(), f.italic()};
    }
  }
  attach(parent, {spec.left, spec.top, spec.width, spec.height}, spec.visible);
}

void Label::set_caption(const std::string& text) {
  if (text == spec_.caption) return;
  spec_.caption = text;
  changed();
}

void Label::set_fore_color(Color c) {
  if (c == spec_.fore) return;
  spec_.fore = c;
  changed();
}

void Label::set_border(bool single) {
  if (single == spec_.border) return;
  spec_.border = single;
  changed();
}

void Label::paint(QPainter& painter) const {
  const QRect r = native::px_rect(left(), top(), width(), height());
  if (r.isEmpty()) return;
  painter.setClipRect(r, Qt::IntersectClip);
  if (spec_.opaque) painter.fillRect(r, native::color(spec_.back));
  QRect text_rect = r;
  if (spec_.border) {
    painter.setPen(QPen(native::color(syscolor::kWindowFrame), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    text_rect = r.adjusted(1, 1, -1, -1);
  }
  if (spec_.caption.empty()) return;
  int flags = Qt::AlignTop | Qt::TextWordWrap;
  switch (spec_.align) {
    case Align::Left:
      flags |= Qt::AlignLeft;
      break;
    case Align::Right:
      flags |= Qt::AlignRight;
      break;
    case Align::Center:
      flags |= Qt::AlignHCenter;
      break;
  }
  const QFont font = native::font(spec_.font);
  // The layouts were made for faces whose ascent is about one em; TeX Gyre Schola reaches 1.17 em, which
  // would push digits out of the bottom of the score and value labels. Lift such text to a one-em ascent.
  const int lift = std::max(0, QFontMetrics(font).ascent() - font.pixelSize());
  text_rect.translate(0, -lift);
  text_rect.setBottom(text_rect.bottom() + lift);
  painter.setFont(font);
  painter.setPen(native::color(spec_.fore));
  painter.drawText(text_rect, flags, QString::fromStdString(spec_.caption));
}

// ---- Shape ----

void Shape::create(Container& parent, const ShapeSpec& spec) {
  spec_ = spec;
  attach(parent, {spec.left, spec.top, spec.width, spec.height}, spec.visible);
}

void Shape::set_color(Color c) {
  if (c == spec_.color) return;
  spec_.color = c;
  changed();
}

void Shape::paint(QPainter& painter) const {
  const QRect r = native::px_rect(left(), top(), width(), height());
  if (r.isEmpty()) return;
  const QColor c = native::color(spec_.color);
  painter.setRenderHint(QPainter::Antialiasing, false);
  switch (spec_.kind) {
    case ShapeKind::SquareOutline: {
      // The line lies inside the rectangle.
      const int lw = std::clamp(spec_.line_px, 1, std::min(r.width(), r.height()));
      painter.fillRect(QRect(r.left(), r.top(), r.width(), lw), c);
      painter.fillRect(QRect(r.left(), r.bottom() - lw + 1, r.width(), lw), c);
      painter.fillRect(QRect(r.left(), r.top(), lw, r.height()), c);
      painter.fillRect(QRect(r.right() - lw + 1, r.top(), lw, r.height()), c);
      break;
    }
    case ShapeKind::FilledCircle: {
      // A circle as wide as the shorter side, in the middle of the rectangle.
      const int d = std::min(r.width(), r.height());
      const QRect box(r.left() + (r.width() - d) / 2, r.top() + (r.height() - d) / 2, d, d);
      painter.setPen(Qt::NoPen);
      painter.setBrush(c);
      painter.drawEllipse(box);
      break;
    }
  }
}

// ---- Image ----

void Image::create(Container& parent, Rect rect, const Picture& picture, bool visible) {
  picture_ = picture;
  attach(parent, rect, visible);
}

void Image::paint(QPainter& painter) const {
  if (picture_.empty()) return;
  painter.drawImage(QPoint(to_px(left()), to_px(top())), picture_.image());
}

}  // namespace tk
