// Surfaces hold a persistent image that blits draw into.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/picture.h"
#include "toolkit/types.h"

class QImage;

namespace tk {

class Surface {
 public:
  Surface();
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Size of the persistent image in pixels.
  int image_width_px() const;
  int image_height_px() const;
  std::uint32_t pixel(int x_px, int y_px) const;  // 0xRRGGBB; 0 outside the image

  // Setting a picture resets the persistent image to it (background colour where it does not reach).
  void set_picture(const Picture& picture);
  const Picture& picture() const { return picture_; }

  QImage& image();
  const QImage& image() const;

 protected:
  // Size and colour the image is reset to; picture boxes call this when laid out.
  void reset_image(int width_px, int height_px, std::uint32_t back_rgb);
  virtual void image_changed(int x_px, int y_px, int w_px, int h_px);

 private:
  friend void bit_blt(Surface&, int, int, int, int, const Surface&, int, int, Rop);
  Picture picture_;
  std::unique_ptr<QImage> image_;
  std::uint32_t back_rgb_ = 0;
  bool fixed_size_ = false;  // reset_image was called: a picture no longer resizes the image
};

// Copies a rectangle (twips) of src onto dst at (x, y) with a raster operation; clipped to both images.
void bit_blt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, Rop rop);

// An invisible picture store: a surface that is never shown.
class PictureStore : public Surface {
 public:
  PictureStore() = default;
  void load(const Picture& picture) { set_picture(picture); }
};

}  // namespace tk
