#include "toolkit/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/platform.h"
#include "toolkit/qt/native.h"

namespace tk {

namespace {
const std::shared_ptr<const QImage>& no_image() {
  static const auto empty = std::make_shared<const QImage>();
  return empty;
}

// Qt decodes a JPEG that was cut short without an error, grey below the cut. Entropy-coded data never
// holds an FF D9, so a whole file has its end-of-image marker after the start of its last scan.
bool jpeg_cut_short(const QByteArray& data) {
  if (!data.startsWith(QByteArrayLiteral("\xFF\xD8"))) return false;
  const qsizetype last_scan = data.lastIndexOf(QByteArrayLiteral("\xFF\xDA"));
  return last_scan < 0 || data.indexOf(QByteArrayLiteral("\xFF\xD9"), last_scan) < 0;
}
}  // namespace

Picture::Picture() : image_(no_image()) {}

// Every picture is kept as 32-bit RGB, the form the blits work on.
Picture::Picture(const QImage& image)
    : image_(image.isNull()
                 ? no_image()
                 : std::make_shared<const QImage>(image.format() == QImage::Format_RGB32
                                                      ? image
                                                      : image.convertToFormat(QImage::Format_RGB32))) {}

std::optional<Picture> Picture::from_file(const std::string& path, std::string* failure) {
  std::string ignored;
  std::string& why = failure != nullptr ? *failure : ignored;
  // POSIX calls on the path's own bytes: a QString would re-encode a folder name that is not UTF-8.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hold start-up
  if (fd < 0) {
    why = errno == ENOENT ? "file not found" : std::string("cannot open: ") + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    why = std::string("cannot open: ") + (!stated               ? std::strerror(errno)
                                          : S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                                                : "not a plain file");
    ::close(fd);
    return std::nullopt;
  }
  // Checked before a byte is read: a huge or sparse file costs nothing.
  if (st.st_size > kMaxFileBytes) {
    why = "too large: " + std::to_string(st.st_size) + " bytes";
    ::close(fd);
    return std::nullopt;
  }
  QByteArray data(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
  qsizetype got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, static_cast<std::size_t>(data.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot open: ") + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += n;
  }
  ::close(fd);
  data.truncate(got);
  why = "not a picture that can be read";
  if (jpeg_cut_short(data)) return std::nullopt;
  QBuffer buffer;
  buffer.setData(data);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // The header's size, before any pixel is decoded: a small file may declare a huge picture.
  auto too_large = [&why](const QSize& size) {
    if (size.width() <= kMaxSidePx && size.height() <= kMaxSidePx &&
        static_cast<long long>(size.width()) * size.height() <= kMaxPixels)
      return false;
    why = "too large: " + std::to_string(size.width()) + " × " + std::to_string(size.height());
    return true;
  };
  if (too_large(reader.size())) return std::nullopt;
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  if (too_large(image.size())) return std::nullopt;
  why.clear();
  return Picture(image);
}

Picture Picture::from_resource(const std::string& name) {
  QImageReader reader(QString::fromStdString(":/embedded/" + name));
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    std::fprintf(stderr, "%s: the embedded picture %s is missing from the program (%s)\n",
                 QCoreApplication::applicationName().toLocal8Bit().constData(), name.c_str(),
                 reader.errorString().toLocal8Bit().constData());
    std::abort();
  }
  return Picture(image);
}

bool Picture::empty() const { return image_->isNull(); }
int Picture::width_px() const { return image_->width(); }
int Picture::height_px() const { return image_->height(); }

std::uint32_t Picture::pixel(int x_px, int y_px) const { return native::rgb_at(*image_, x_px, y_px); }

const QImage& Picture::image() const { return *image_; }

Picture load_picture(Platform& sys, const std::string& bare_name) {
  const std::string path = sys.resolve(bare_name);
  std::string failure;
  std::optional<Picture> picture = Picture::from_file(path, &failure);
  if (!picture) sys.fatal("cannot load picture " + bare_name + ": " + failure + " (" + path + ")");
  return *picture;
}

}  // namespace tk
