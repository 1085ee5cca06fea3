#include "toolkit/surface.h"

#include <QImage>
#include <algorithm>
#include <cstring>

#include "toolkit/qt/native.h"

namespace tk {

Surface::Surface() : image_(std::make_unique<QImage>()) {}

Surface::~Surface() = default;

int Surface::image_width_px() const { return image_->width(); }
int Surface::image_height_px() const { return image_->height(); }

std::uint32_t Surface::pixel(int x_px, int y_px) const { return native::rgb_at(*image_, x_px, y_px); }

QImage& Surface::image() { return *image_; }
const QImage& Surface::image() const { return *image_; }

void Surface::reset_image(int width_px, int height_px, std::uint32_t back_rgb) {
  fixed_size_ = true;
  back_rgb_ = back_rgb & 0xFFFFFF;
  *image_ = QImage(std::max(0, width_px), std::max(0, height_px), QImage::Format_RGB32);
  image_->fill(0xFF000000 | back_rgb_);
  image_changed(0, 0, image_->width(), image_->height());
}

void Surface::set_picture(const Picture& picture) {
  picture_ = picture;
  const QImage& pic = picture.image();
  if (!fixed_size_ || (pic.size() == image_->size() && pic.format() == image_->format())) {
    // The picture as it is, shared until something draws into it: a screen's picture is kept once, not
    // once decoded and once more in the box.
    *image_ = pic;
  } else {
    image_->fill(0xFF000000 | back_rgb_);
    const QImage& src = picture.image();
    const int w = std::min(src.width(), image_->width());
    const int h = std::min(src.height(), image_->height());
    for (int y = 0; y < h; ++y) {
      std::memcpy(image_->scanLine(y), src.constScanLine(y), static_cast<std::size_t>(w) * 4);
    }
  }
  image_changed(0, 0, image_->width(), image_->height());
}

void Surface::image_changed(int, int, int, int) {}

void bit_blt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop) {
  int dx = to_px(x), dy = to_px(y), sxp = to_px(sx), syp = to_px(sy);
  int wp = to_px(w), hp = to_px(h);
  // Clip to the source, then to the destination; a cut on one side moves the other with it.
  if (sxp < 0) {
    dx -= sxp;
    wp += sxp;
    sxp = 0;
  }
  if (syp < 0) {
    dy -= syp;
    hp += syp;
    syp = 0;
  }
  if (dx < 0) {
    sxp -= dx;
    wp += dx;
    dx = 0;
  }
  if (dy < 0) {
    syp -= dy;
    hp += dy;
    dy = 0;
  }
  QImage& d = *dst.image_;
  const QImage& s0 = *src.image_;
  wp = std::min({wp, d.width() - dx, s0.width() - sxp});
  hp = std::min({hp, d.height() - dy, s0.height() - syp});
  if (wp <= 0 || hp <= 0) return;

  // A blit within one image reads a copy of the source rectangle, so overlap cannot smear it.
  QImage copy;
  const QImage* s = &s0;
  if (&dst == &src) {
    copy = s0.copy(sxp, syp, wp, hp);
    s = &copy;
    sxp = 0;
    syp = 0;
  }

  const uchar* in_base = s->constBits();
  const qsizetype in_stride = s->bytesPerLine();
  uchar* out_base = d.bits();  // detaches an image still shared with its picture
  const qsizetype out_stride = d.bytesPerLine();
  for (int row = 0; row < hp; ++row) {
    auto* out = reinterpret_cast<QRgb*>(out_base + (dy + row) * out_stride) + dx;
    const auto* in = reinterpret_cast<const QRgb*>(in_base + (syp + row) * in_stride) + sxp;
    switch (rop) {
      case Rop::SrcCopy:
        std::memcpy(out, in, static_cast<std::size_t>(wp) * sizeof(QRgb));
        break;
      case Rop::SrcAnd:
        for (int i = 0; i < wp; ++i) out[i] = (out[i] & in[i]) | 0xFF000000u;
        break;
      case Rop::SrcPaint:
        for (int i = 0; i < wp; ++i) out[i] = out[i] | in[i] | 0xFF000000u;
        break;
    }
  }
  dst.image_changed(dx, dy, wp, hp);
}

}  // namespace tk
