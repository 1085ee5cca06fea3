// Picture boxes: a child widget showing the persistent image, with the lightweights on top of it.
#include <QPaintEvent>
#include <QPainter>

#include "toolkit/controls.h"
#include "toolkit/qt/native.h"
#include "toolkit/window.h"

namespace tk {

// The widget of a picture box's image area.
class PictureBoxWidget : public native::Tracked<QWidget> {
 public:
  PictureBoxWidget(QWidget** slot, PictureBox* owner, QWidget* parent)
      : Tracked<QWidget>(slot, parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void detach() {
    owner_ = nullptr;
    release();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    if (owner_ == nullptr) {
      painter.fillRect(e->rect(), Qt::black);
      return;
    }
    owner_->paint(painter);
  }

 private:
  PictureBox* owner_;
};

namespace {

constexpr int kBorderPx = 2;

// The widget placed on the parent: the frame of a bordered box, else the image area itself.
QWidget* outer_of(QWidget* image_area, bool border) {
  return border && image_area != nullptr ? image_area->parentWidget() : image_area;
}

// The standard sunken border around a bordered box's image area, as classic Windows draws it.
class SunkenFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int w = width(), h = height();
    auto hline = [&](int x0, int x1, int y, QRgb c) { p.fillRect(QRect(x0, y, x1 - x0 + 1, 1), QColor(c)); };
    auto vline = [&](int x, int y0, int y1, QRgb c) { p.fillRect(QRect(x, y0, 1, y1 - y0 + 1), QColor(c)); };
    // Outer edge: shadow above and left, highlight below and right; inner edge: dark shadow and face.
    hline(0, w - 1, 0, 0x808080);
    vline(0, 0, h - 1, 0x808080);
    hline(0, w - 1, h - 1, 0xFFFFFF);
    vline(w - 1, 0, h - 1, 0xFFFFFF);
    hline(1, w - 2, 1, 0x000000);
    vline(1, 1, h - 2, 0x000000);
    hline(1, w - 2, h - 2, 0xC0C0C0);
    vline(w - 2, 1, h - 2, 0xC0C0C0);
  }
};

}  // namespace

PictureBox::PictureBox() = default;

PictureBox::~PictureBox() {
  if (widget_ == nullptr) return;
  QWidget* outer = outer_of(widget_, spec_.border);
  static_cast<PictureBoxWidget*>(widget_)->detach();
  widget_ = nullptr;
  native::dispose(outer);
}

void PictureBox::create(Container& parent, const PictureBoxSpec& spec) {
  spec_ = spec;
  parent_ = &parent;
  const QRect r = native::px_rect(spec.left, spec.top, spec.width, spec.height);
  const int inset = spec.border ? kBorderPx : 0;
  reset_image(r.width() - 2 * inset, r.height() - 2 * inset, to_rgb(spec.back));

  QWidget* outer = nullptr;
  if (spec.border) {
    outer = new SunkenFrame(parent.widget());
    new PictureBoxWidget(&widget_, this, outer);
    widget_->setGeometry(inset, inset, image_width_px(), image_height_px());
  } else {
    outer = new PictureBoxWidget(&widget_, this, parent.widget());
  }
  outer->setGeometry(r);
  // Children come front to back: each new one goes beneath those before it.
  outer->lower();
  outer->setVisible(spec.visible);
}

void PictureBox::set_visible(bool v) {
  spec_.visible = v;
  if (QWidget* outer = outer_of(widget_, spec_.border)) outer->setVisible(v);
}

void PictureBox::set_left(int twips) {
  spec_.left = twips;
  if (QWidget* outer = outer_of(widget_, spec_.border)) outer->move(to_px(spec_.left), to_px(spec_.top));
}

void PictureBox::set_top(int twips) {
  spec_.top = twips;
  if (QWidget* outer = outer_of(widget_, spec_.border)) outer->move(to_px(spec_.left), to_px(spec_.top));
}

bool PictureBox::shown_on_screen() const {
  if (!spec_.visible || parent_ == nullptr) return false;
  if (const auto* box = dynamic_cast<const PictureBox*>(parent_)) return box->shown_on_screen();
  if (const auto* win = dynamic_cast<const Window*>(parent_)) return win->visible();
  return false;
}

QWidget* PictureBox::widget() const { return widget_; }

Window& PictureBox::window() { return parent_->window(); }

void PictureBox::image_changed(int x_px, int y_px, int w_px, int h_px) { invalidate(x_px, y_px, w_px, h_px); }

void PictureBox::paint(QPainter& painter) const {
  const QImage& img = image();
  painter.drawImage(0, 0, img);
  // Nothing else reaches past the image, but a widget larger than it shows the back colour there.
  if (widget_ != nullptr && (widget_->width() > img.width() || widget_->height() > img.height())) {
    const QColor back = native::color(spec_.back);
    painter.fillRect(img.width(), 0, widget_->width() - img.width(), widget_->height(), back);
    painter.fillRect(0, img.height(), img.width(), widget_->height() - img.height(), back);
  }
  paint_lightweights(painter);
}

}  // namespace tk
