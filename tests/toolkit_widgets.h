// What the toolkit's widget tests share: colours, pictures made on the spot, and a window on a virtual
// platform to put controls in.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <filesystem>

#include "toolkit/controls.h"
#include "toolkit/picture.h"
#include "toolkit/surface.h"
#include "toolkit/virtual/virtual_platform.h"
#include "toolkit/window.h"

namespace widgets_test {

using tk::to_twips;

constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

// A layout colour (0x00BBGGRR) for an RGB value.
inline tk::Color layout(QRgb rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

inline QImage solid(int w, int h, QRgb rgb) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(0xFF000000 | rgb);
  return img;
}

inline QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// A store holding a picture made in the test.
struct Store {
  explicit Store(const QImage& img) { s.load(tk::Picture(img)); }
  tk::PictureStore s;
};

struct Widgets : testing::Test {
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
  tk::Window win{sys};

  // A dialog-style window with a client area of w x h pixels.
  void make_window(int w, int h, QRgb back = kWhite, tk::WindowStyle style = tk::WindowStyle::Dialog) {
    win.create({.caption = "test",
                .style = style,
                .client_width = to_twips(w),
                .client_height = to_twips(h),
                .back = layout(back)});
  }
  QImage grab(QWidget* w) {
    win.show();
    QCoreApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// Pixels of a rectangle that differ from a colour.
inline int differing(const QImage& img, QRect r, QRgb rgb) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += at(img, x, y) != rgb;
  return n;
}

}  // namespace widgets_test
