/*
 * Loads pictures and holds each as a shared, immutable 32-bit image. A file is read whole into
 * memory, checked for a cut-off JPEG and only then decoded, while an embedded picture is decoded
 * straight from its resource. Failure to load a file comes back as nullopt, which load_picture
 * turns into a fatal message; a bad resource aborts at once. Both constructors leave image_
 * pointing at an image, a null one if need be, so the accessors dereference it without a check.
 */
#include "toolkit/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "toolkit/native.h"
#include "toolkit/platform.h"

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
  // The search runs from the end because an embedded thumbnail can be a complete JPEG with its own
  // end marker; counting that one would pass a file whose main image is cut.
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

std::optional<Picture> Picture::from_file(const std::string& path) {
  const QString name = QString::fromStdString(path);
  // Turns away folders, and also pipes, whose open could block.
  if (!QFileInfo(name).isFile()) return std::nullopt;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  if (jpeg_cut_short(data)) return std::nullopt;
  QBuffer buffer;
  buffer.setData(data);
  // The reader keeps only a pointer to the buffer, so the buffer is declared first and outlives
  // it.
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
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
  std::optional<Picture> picture = Picture::from_file(path);
  if (!picture) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // fatal does not return, so the dereference below is reached only with a picture. With ec, a
    // failed lookup does not throw but reads as "file not found".
    sys.fatal("cannot load picture " + bare_name + ": " +
              (exists ? "not a picture that can be read" : "file not found") + " (" + path + ")");
  }
  return *picture;
}

}  // namespace tk
