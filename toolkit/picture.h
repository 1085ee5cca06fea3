// A picture: an immutable image loaded from a file or from the program's resources.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QImage;

namespace tk {

class Platform;

class Picture {
 public:
  Picture();
  explicit Picture(const QImage& image);

  // Bounds on a picture file: its size, each side of the picture it holds, and its pixels (16 MB decoded).
  static constexpr long long kMaxFileBytes = 16 << 20;
  static constexpr int kMaxSidePx = 4096;
  static constexpr long long kMaxPixels = 4 << 20;

  // The file is opened by the bytes of its path, whatever their encoding. nullopt when it is missing, cannot
  // be opened, is past the bounds or is not a picture Qt can decode; then *failure says which, as "file not
  // found", "cannot open: REASON", "too large: N bytes", "too large: W × H" or "not a picture that can be
  // read".
  static std::optional<Picture> from_file(const std::string& path, std::string* failure = nullptr);
  // A picture compiled into the program (":/embedded/NAME"); a missing one is a build fault and aborts.
  static Picture from_resource(const std::string& name);

  bool empty() const;
  int width_px() const;
  int height_px() const;
  std::uint32_t pixel(int x_px, int y_px) const;  // 0xRRGGBB
  const QImage& image() const;

 private:
  std::shared_ptr<const QImage> image_;
};

// A picture of the program folder by bare name. One that cannot be loaded ends the program through
// sys.fatal with a message naming the file and what failed.
Picture load_picture(Platform& sys, const std::string& bare_name);

}  // namespace tk
