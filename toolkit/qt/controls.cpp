// Containers and the lightweight controls they paint.
#include "toolkit/controls.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace tk {

// Children may outlive their container: with parent_ cleared, their own destructors and later
// changes no longer reach the dead list.
Container::~Container() {
  for (Lightweight* child : lightweights_) child->parent_ = nullptr;
}

void Container::invalidate(int x_px, int y_px, int w_px, int h_px) {
  if (QWidget* w = widget()) w->update(x_px, y_px, w_px, h_px);
}

void Container::invalidate_all() {
  if (QWidget* w = widget()) w->update();
}

void Container::paint_lightweights(QPainter& painter) const {
  // The list is front to back, so the last one is painted first.
  for (auto it = lightweights_.rbegin(); it != lightweights_.rend(); ++it) {
    if (!(*it)->visible()) continue;
    // Pen, clip or transform changes made by one child must not leak into the next.
    painter.save();
    (*it)->paint(painter);
    painter.restore();
  }
}

Lightweight::~Lightweight() {
  if (parent_ == nullptr) return;
  auto& list = parent_->lightweights_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Works because parent_ is still set; update() only schedules the repaint, which then finds this
  // control gone from the list.
  changed();
}

void Lightweight::attach(Container& parent, Rect rect, bool visible) {
  if (parent_ != nullptr) {
    auto& list = parent_->lightweights_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Must run before rect_ and parent_ are replaced, or the old place would keep a stale image.
    changed();
  }
  parent_ = &parent;
  rect_ = rect;
  visible_ = visible;
  // Added at the back of the order, so it is painted beneath its siblings.
  parent.lightweights_.push_back(this);
  changed();
}

void Lightweight::changed() {
  // Left 10 and width 20 in pixels give a start of 9 and a width of 22, one spare pixel on each
  // side.
  if (parent_ == nullptr) return;
  // One pixel more each way covers the rounding of twips.
  parent_->invalidate(to_px(rect_.left) - 1, to_px(rect_.top) - 1, to_px(rect_.width) + 2,
                      to_px(rect_.height) + 2);
}

void Lightweight::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  changed();
}

void Lightweight::set_left(int twips) {
  if (twips == rect_.left) return;
  // Called before and after the move, so that both the vacated and the new area are repainted.
  changed();
  rect_.left = twips;
  changed();
}

void Lightweight::set_top(int twips) {
  if (twips == rect_.top) return;
  changed();
  rect_.top = twips;
  changed();
}

}  // namespace tk
