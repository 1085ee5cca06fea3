// Controls laid out on windows and picture boxes.
//
// Two kinds: windowed controls (picture boxes, buttons, scroll bars) are real child widgets and stack in
// front of everything their parent paints; lightweight controls (labels, shapes, images) are painted by
// their parent on its own surface, above its image and beneath its windowed children. Every control is
// created once with create(parent, spec); children are created front to back, as the layouts list them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/picture.h"
#include "toolkit/surface.h"
#include "toolkit/types.h"

class QWidget;
class QPainter;

namespace tk {

class Lightweight;
class Window;

// Anything that holds children: a window's client area or a picture box.
class Container {
 public:
  virtual ~Container();
  virtual QWidget* widget() const = 0;
  virtual Window& window() = 0;
  // Repaint a part of this container (pixels, own coordinates).
  void invalidate(int x_px, int y_px, int w_px, int h_px);
  void invalidate_all();

  // Lightweight children, front to back.
  const std::vector<Lightweight*>& lightweights() const { return lightweights_; }

 protected:
  // Paints the lightweight children back to front; called by the container's paint.
  void paint_lightweights(QPainter& painter) const;

 private:
  friend class Lightweight;
  std::vector<Lightweight*> lightweights_;
};

// Placement shared by all controls, in twips relative to the parent.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

class Lightweight {
 public:
  virtual ~Lightweight();
  Lightweight() = default;
  Lightweight(const Lightweight&) = delete;
  Lightweight& operator=(const Lightweight&) = delete;

  bool visible() const { return visible_; }
  void set_visible(bool v);
  int left() const { return rect_.left; }
  int top() const { return rect_.top; }
  int width() const { return rect_.width; }
  int height() const { return rect_.height; }
  void set_left(int twips);
  void set_top(int twips);
  Container* parent() const { return parent_; }

  virtual void paint(QPainter& painter) const = 0;

 protected:
  void attach(Container& parent, Rect rect, bool visible);
  void changed();  // asks the parent to repaint where this control is

 private:
  friend class Container;  // a parent that goes first detaches its children
  Container* parent_ = nullptr;
  Rect rect_;
  bool visible_ = true;
};

struct LabelSpec {
  std::string caption;
  int left = 0, top = 0, width = 0, height = 0;
  Font font;
  Color fore = syscolor::kWindowText;
  Align align = Align::Left;
  bool visible = true;
  bool opaque = false;  // transparent unless set
  Color back = syscolor::kBtnFace;
  bool border = false;  // single-line border
};

class Label : public Lightweight {
 public:
  void create(Container& parent, const LabelSpec& spec);
  const std::string& caption() const { return spec_.caption; }
  void set_caption(const std::string& text);
  Color fore_color() const { return spec_.fore; }
  void set_fore_color(Color c);
  bool border() const { return spec_.border; }
  void set_border(bool single);
  const Font& font() const { return spec_.font; }
  Align alignment() const { return spec_.align; }
  bool opaque() const { return spec_.opaque; }
  Color back_color() const { return spec_.back; }
  void paint(QPainter& painter) const override;

 private:
  LabelSpec spec_;
};

// Creates the labels of a layout table front to back, in the table's order: labels[i] from specs[i].
template <std::size_t N>
void create_labels(Container& parent, Label (&labels)[N], const LabelSpec (&specs)[N]) {
  for (std::size_t i = 0; i < N; ++i) labels[i].create(parent, specs[i]);
}

// The same for a table whose order is not the labels' index order: *labels[i] from specs[i].
template <std::size_t N>
void create_labels(Container& parent, Label* const (&labels)[N], const LabelSpec (&specs)[N]) {
  for (std::size_t i = 0; i < N; ++i) labels[i]->create(parent, specs[i]);
}

enum class ShapeKind { SquareOutline, FilledCircle };

struct ShapeSpec {
  ShapeKind kind = ShapeKind::SquareOutline;
  int left = 0, top = 0, width = 0, height = 0;
  Color color = 0;  // outline colour of a square, fill colour of a circle
  int line_px = 1;  // outline width
  bool visible = true;
};

class Shape : public Lightweight {
 public:
  void create(Container& parent, const ShapeSpec& spec);
  Color color() const { return spec_.color; }
  void set_color(Color c);
  ShapeKind kind() const { return spec_.kind; }
  void paint(QPainter& painter) const override;

 private:
  ShapeSpec spec_;
};

// A lightweight image control showing a picture at its own size.
class Image : public Lightweight {
 public:
  void create(Container& parent, Rect rect, const Picture& picture, bool visible = true);
  const Picture& picture() const { return picture_; }
  void paint(QPainter& painter) const override;

 private:
  Picture picture_;
};

struct PictureBoxSpec {
  int left = 0, top = 0, width = 0, height = 0;
  Color back = syscolor::kBtnFace;
  bool border = false;  // the toolkit's standard sunken border
  bool visible = true;
};

// A picture box: a windowed control with a persistent image, which may hold children of its own.
class PictureBox : public Surface, public Container {
 public:
  PictureBox();
  ~PictureBox() override;
  void create(Container& parent, const PictureBoxSpec& spec);

  bool visible() const { return spec_.visible; }
  void set_visible(bool v);
  int left() const { return spec_.left; }
  int top() const { return spec_.top; }
  int width() const { return spec_.width; }
  int height() const { return spec_.height; }
  void set_left(int twips);
  void set_top(int twips);
  bool border() const { return spec_.border; }
  Color back_color() const { return spec_.back; }
  // True when this box and every container above it are shown.
  bool shown_on_screen() const;

  QWidget* widget() const override;
  Window& window() override;

 protected:
  void image_changed(int x_px, int y_px, int w_px, int h_px) override;

 private:
  friend class PictureBoxWidget;
  void paint(QPainter& painter) const;
  PictureBoxSpec spec_;
  Container* parent_ = nullptr;
  QWidget* widget_ = nullptr;  // owned by the parent widget
};

struct ButtonSpec {
  std::string caption;
  int left = 0, top = 0, width = 0, height = 0;
  Font font;
  bool enabled = true;
  bool is_default = false;  // Enter presses it
};

class Button {
 public:
  Button();
  ~Button();
  void create(Container& parent, const ButtonSpec& spec);
  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  const std::string& caption() const { return caption_; }
  void set_focus();
  bool has_focus() const;
  bool is_default() const { return is_default_; }
  // What a click (mouse, Space or Enter as default button) runs.
  std::function<void()> on_click;
  // A click as the player would make it: nothing happens while disabled.
  void click();

 private:
  QWidget* widget_ = nullptr;
  std::string caption_;
  bool enabled_ = true;
  bool is_default_ = false;
};

struct ScrollBarSpec {
  int left = 0, top = 0, width = 0, height = 0;
  int min = 0, max = 100, small_change = 1, large_change = 10;
};

// A vertical scroll bar. on_change runs when the value changes, not while the thumb is dragged.
class ScrollBar {
 public:
  ScrollBar();
  ~ScrollBar();
  void create(Container& parent, const ScrollBarSpec& spec);
  int value() const { return value_; }
  void set_value(int v);  // clamped to min..max; runs on_change when it changes
  int min() const { return spec_.min; }
  int max() const { return spec_.max; }
  int small_change() const { return spec_.small_change; }
  int large_change() const { return spec_.large_change; }
  // Arrow click (+1 down, -1 up) and track click (+1 below the thumb, -1 above).
  void step_small(int direction) { set_value(value_ + direction * spec_.small_change); }
  void step_large(int direction) { set_value(value_ + direction * spec_.large_change); }
  std::function<void()> on_change;

 private:
  friend class ScrollBarBridge;
  QWidget* widget_ = nullptr;
  ScrollBarSpec spec_;
  int value_ = 0;
};

}  // namespace tk
