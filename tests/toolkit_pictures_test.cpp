// The toolkit's pictures: layout colours, blits on pixels, picture files and the stores that hold them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <ios>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit_widgets.h"

namespace {

using namespace widgets_test;

// These tests check how colours become RGB, how blits combine pixels, and how pictures are loaded
// and held. Blit tests load small images with known pixels into stores, copy or combine them with
// bit_blt, and read the target back with pixel(). Positions and sizes given to bit_blt are twips,
// 15 to a pixel, while pixel() takes pixels. File tests work in a temporary folder and expect a
// file that is no picture to give an empty result, whereas a missing embedded picture ends the
// process.
TEST(Colors, LayoutAndSystemColoursGiveTheirRgb) {
  // A layout colour keeps red in its lowest byte, so 0x00123456 has red 0x56, green 0x34 and blue
  // 0x12 and becomes 0x563412. A value with the top bit set picks a system colour instead.
  const std::vector<std::pair<tk::Color, std::uint32_t>> cases = {
      {0x000000FF, 0xFF0000},
      {0x0000FFFF, 0xFFFF00},
      {0x00FF8000, 0x0080FF},
      {0x00123456, 0x563412},
      {tk::syscolor::kActiveBorder, 0xC0C0C0},
      {tk::syscolor::kBtnFace, 0xC0C0C0},
      {tk::syscolor::kBtnShadow, 0x808080},
      {tk::syscolor::kCaptionText, 0xFFFFFF},
      {tk::syscolor::kHighlight, 0x000080},
      {tk::syscolor::kHighlightText, 0xFFFFFF},
      {tk::syscolor::kWindow, 0xFFFFFF},
      {tk::syscolor::kWindowText, 0x000000},
      {tk::syscolor::kWindowFrame, 0x000000},
      {tk::syscolor::kBtnText, 0x000000},
      {0x80000001, 0x008080},
      {0x80000011, 0x808080},
  };
  for (const auto& [color, rgb] : cases) EXPECT_EQ(tk::to_rgb(color), rgb) << std::hex << color;
}

// ---- raster operations ----

struct Blits : testing::Test {
  // A 4x2 tile of distinct colours; a sprite whose left half is opaque (mask black) in red and blue.
  QImage tile_img = [] {
    QImage t(4, 2, QImage::Format_RGB32);
    const QRgb c[8] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0x112233, 0x445566, 0x778899, 0xAABBCC};
    // The array fills the tile row by row: i = 5 goes to x = 5 % 4 = 1, y = 5 / 4 = 1. The eight
    // values differ, so a pixel copied from the wrong place is noticed.
    for (int i = 0; i < 8; ++i) t.setPixel(i % 4, i / 4, 0xFF000000 | c[i]);
    return t;
  }();
  QImage mask_img = [] {
    QImage m = solid(4, 2, kWhite);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) m.setPixel(x, y, 0xFF000000);
    return m;
  }();
  QImage colour_img = [] {
    // Outside the sprite the cell must be black, because OR with black leaves the tile as it is.
    QImage c = solid(4, 2, kBlack);
    c.setPixel(0, 0, 0xFF000000 | kRed);
    c.setPixel(1, 0, 0xFF000000 | kBlue);
    c.setPixel(0, 1, 0xFF000000 | kGreen);
    c.setPixel(1, 1, 0xFF000000 | 0x808080);
    return c;
  }();
};

TEST_F(Blits, MaskThenColourDrawsTheSpriteOverTheTile) {
  // SRCAND with the mask, then SRCPAINT with the colour cell: sprite where the mask is black, tile elsewhere.
  Store tile(tile_img), mask(mask_img), colour(colour_img);
  tk::PictureStore floor;
  floor.load(tk::Picture(solid(4, 2, kBlack)));
  tk::bit_blt(floor, 0, 0, to_twips(4), to_twips(2), tile.s, 0, 0, tk::Rop::SrcCopy);
  // AND has to come before OR. It blacks out the floor where the mask is black, so the sprite can
  // be added unmixed; in the opposite order it would erase the sprite. Pixel (0, 0) goes 0x102030,
  // 0x000000, 0xFF0000, while pixel (2, 0) stays 0x708090 throughout.
  tk::bit_blt(floor, 0, 0, to_twips(4), to_twips(2), mask.s, 0, 0, tk::Rop::SrcAnd);
  tk::bit_blt(floor, 0, 0, to_twips(4), to_twips(2), colour.s, 0, 0, tk::Rop::SrcPaint);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      const QRgb want = x < 2 ? at(colour_img, x, y) : at(tile_img, x, y);
      EXPECT_EQ(floor.pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(Blits, AndAndOrWorkOnEachChannel) {
  Store a(solid(1, 1, 0x0F3C55)), b(solid(1, 1, 0xF0F0AA));
  tk::PictureStore d1, d2;
  d1.load(tk::Picture(solid(1, 1, 0x0F3C55)));
  d2.load(tk::Picture(solid(1, 1, 0x0F3C55)));
  // A size of 15 twips is one pixel. By channel, AND gives 0x003000 and OR gives 0xFFFCFF.
  tk::bit_blt(d1, 0, 0, 15, 15, b.s, 0, 0, tk::Rop::SrcAnd);
  tk::bit_blt(d2, 0, 0, 15, 15, b.s, 0, 0, tk::Rop::SrcPaint);
  EXPECT_EQ(d1.pixel(0, 0), 0x0F3C55u & 0xF0F0AAu);
  EXPECT_EQ(d2.pixel(0, 0), 0x0F3C55u | 0xF0F0AAu);
}

TEST_F(Blits, SrcCopyTakesTheSourceRectangleFromItsOffset) {
  Store tile(tile_img);
  tk::PictureStore d;
  d.load(tk::Picture(solid(6, 4, kWhite)));
  // The source offset is in twips too: two pixels across, so the right half of the tile lands at
  // (1, 1).
  tk::bit_blt(d, to_twips(1), to_twips(1), to_twips(2), to_twips(2), tile.s, to_twips(2), 0,
              tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(1, 1), at(tile_img, 2, 0));
  EXPECT_EQ(d.pixel(2, 1), at(tile_img, 3, 0));
  EXPECT_EQ(d.pixel(1, 2), at(tile_img, 2, 1));
  EXPECT_EQ(d.pixel(2, 2), at(tile_img, 3, 1));
  EXPECT_EQ(d.pixel(0, 0), kWhite);
  EXPECT_EQ(d.pixel(3, 1), kWhite);
  EXPECT_EQ(d.pixel(1, 3), kWhite);
}

TEST_F(Blits, NegativePlacesAreClippedAndMoveTheSourceWithThem) {
  // -240 twips is -16 px by floor division; -7 twips is -1 px.
  Store tile(tile_img);
  tk::PictureStore d;
  d.load(tk::Picture(solid(4, 2, kWhite)));
  // Rounding toward zero would turn -7 twips into 0 and move nothing. With -1 the tile's first
  // column is cut off, column 1 lands at 0, and target column 3 gets no source.
  tk::bit_blt(d, -7, 0, to_twips(4), to_twips(2), tile.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(0, 0), at(tile_img, 1, 0));
  EXPECT_EQ(d.pixel(2, 1), at(tile_img, 3, 1));
  EXPECT_EQ(d.pixel(3, 0), kWhite);

  tk::PictureStore e;
  e.load(tk::Picture(solid(4, 2, kWhite)));
  // A negative source offset has no pixels to read for the first two columns, so the copy starts
  // at target column 2 with source column 0.
  tk::bit_blt(e, 0, 0, to_twips(4), to_twips(2), tile.s, to_twips(-2), 0, tk::Rop::SrcCopy);
  EXPECT_EQ(e.pixel(0, 0), kWhite);
  EXPECT_EQ(e.pixel(1, 1), kWhite);
  EXPECT_EQ(e.pixel(2, 0), at(tile_img, 0, 0));
  EXPECT_EQ(e.pixel(3, 1), at(tile_img, 1, 1));

  tk::PictureStore f;
  f.load(tk::Picture(solid(4, 2, kWhite)));
  // The rectangle is 32 pixels wide and does reach over the target, but the 4x2 source would fill
  // only columns -16 to -13, so nothing is drawn.
  tk::bit_blt(f, -240, -240, 480, 480, tile.s, 0, 0, tk::Rop::SrcCopy);  // wholly outside
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.pixel(x, 0), kWhite);
}

TEST_F(Blits, OverlongRectanglesStopAtBothImages) {
  Store tile(tile_img);
  tk::PictureStore d;
  d.load(tk::Picture(solid(3, 3, kWhite)));
  // 100000 twips is over 6600 pixels. From (1, 1) a 3x3 target has room for 2x2, and its size must
  // not grow.
  tk::bit_blt(d, to_twips(1), to_twips(1), 100000, 100000, tile.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(1, 1), at(tile_img, 0, 0));
  EXPECT_EQ(d.pixel(2, 2), at(tile_img, 1, 1));
  EXPECT_EQ(d.pixel(0, 0), kWhite);
  EXPECT_EQ(d.image_width_px(), 3);
  // The source ends after two rows: nothing below them is touched.
  tk::PictureStore tall;
  tall.load(tk::Picture(solid(2, 5, kWhite)));
  tk::bit_blt(tall, 0, 0, 100000, 100000, tile.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(tall.pixel(0, 1), at(tile_img, 0, 1));
  EXPECT_EQ(tall.pixel(0, 2), kWhite);
}

TEST_F(Blits, ABlitWithinOneImageCopiesTheOldPixels) {
  tk::PictureStore d;
  d.load(tk::Picture(tile_img));
  // Source and target overlap by two columns. A plain left-to-right copy would read pixels it had
  // just written and smear column 0 over the row.
  tk::bit_blt(d, to_twips(1), 0, to_twips(3), to_twips(2), d, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(1, 0), at(tile_img, 0, 0));
  EXPECT_EQ(d.pixel(2, 0), at(tile_img, 1, 0));
  EXPECT_EQ(d.pixel(3, 1), at(tile_img, 2, 1));
}

TEST_F(Blits, DrawingIntoAStoreLeavesItsPictureAlone) {
  tk::PictureStore d;
  const tk::Picture p(solid(2, 2, kWhite));
  d.load(p);
  Store red(solid(2, 2, kRed));
  // The store was loaded from p, so drawing must work on pixels of its own or p would turn red as
  // well.
  tk::bit_blt(d, 0, 0, 30, 30, red.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(0, 0), kRed);
  EXPECT_EQ(p.pixel(0, 0), kWhite);
}

// ---- pictures ----

TEST(Pictures, FilesThatAreMissingOrNotPicturesGiveNothing) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  EXPECT_FALSE(tk::Picture::from_file(base + "/missing.jpg"));
  {
    // The inner block closes the file, so its bytes are written before from_file reads it.
    QFile f(QString::fromStdString(base + "/garbage.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture at all, just words", 40);
  }
  EXPECT_FALSE(tk::Picture::from_file(base + "/garbage.jpg"));
  EXPECT_FALSE(tk::Picture::from_file(base));  // a folder

  // A good file, then the same file cut short: loads or not, but never crashes.
  ASSERT_TRUE(solid(40, 30, kGreen).save(QString::fromStdString(base + "/good.png")));
  const auto good = tk::Picture::from_file(base + "/good.png");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->width_px(), 40);
  EXPECT_EQ(good->height_px(), 30);
  EXPECT_EQ(good->pixel(5, 5), kGreen);
  // The decoded image has this one format, which the pixel checks and blits can count on.
  EXPECT_EQ(good->image().format(), QImage::Format_RGB32);
  QFile whole(QString::fromStdString(base + "/good.png"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QFile cut(QString::fromStdString(base + "/cut.png"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // Half the bytes leave a file that starts as a PNG and then breaks off. Its result is ignored,
  // because either outcome is accepted.
  cut.write(bytes.left(bytes.size() / 2));
  cut.close();
  (void)tk::Picture::from_file(base + "/cut.png");
}

TEST(Pictures, EmbeddedPicturesLoad) {
  const tk::Picture icon = tk::Picture::from_resource("icon.png");
  EXPECT_FALSE(icon.empty());
  EXPECT_EQ(icon.image().format(), QImage::Format_RGB32);
}

TEST(PicturesDeathTest, AMissingEmbeddedPictureAbortsNamingIt) {
  // In this style the test binary is run again for the death test instead of just forking, which
  // suits a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(tk::Picture::from_resource("no_such_picture.png"), "no_such_picture.png");
}

// ---- surfaces ----

TEST_F(Widgets, SettingAPictureResetsTheImage) {
  make_window(40, 40);
  tk::PictureBox box;
  box.create(win, {.left = 0, .top = 0, .width = to_twips(10), .height = to_twips(8), .back = layout(kBlue)});
  EXPECT_EQ(box.image_width_px(), 10);
  EXPECT_EQ(box.image_height_px(), 8);
  EXPECT_EQ(box.pixel(9, 7), kBlue);
  Store red(solid(10, 8, kRed));
  // Drawing changes the box's image without a picture being set, so the next call has something to
  // wipe.
  tk::bit_blt(box, 0, 0, to_twips(10), to_twips(8), red.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(box.pixel(9, 7), kRed);

  // A smaller picture sits at the top left, unscaled; the rest is the back colour again.
  box.set_picture(tk::Picture(solid(4, 3, kGreen)));
  EXPECT_EQ(box.image_width_px(), 10);
  EXPECT_EQ(box.pixel(3, 2), kGreen);
  EXPECT_EQ(box.pixel(4, 2), kBlue);
  EXPECT_EQ(box.pixel(3, 3), kBlue);
  EXPECT_EQ(box.pixel(9, 7), kBlue);
  // Outside the image a pixel reads 0.
  EXPECT_EQ(box.pixel(10, 0), 0u);

  // A store takes the picture's own size.
  tk::PictureStore store;
  store.load(tk::Picture(solid(4, 3, kGreen)));
  // A second load replaces the first one's size along with its pixels: 4x3 becomes 7x2.
  store.load(tk::Picture(solid(7, 2, kRed)));
  EXPECT_EQ(store.image_width_px(), 7);
  EXPECT_EQ(store.image_height_px(), 2);
  EXPECT_EQ(store.pixel(6, 1), kRed);
}

}  // namespace
