// The contracts of the toolkit's widget half: blits on pixels, pictures, lightweight painting and stacking,
// the disabled-menu rule, key mapping and the keys a window receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <memory>
#include <vector>

#include "toolkit/controls.h"
#include "toolkit/keys.h"
#include "toolkit/picture.h"
#include "toolkit/surface.h"
#include "toolkit/virtual_platform.h"
#include "toolkit/window.h"

namespace {

using tk::to_twips;

// These tests drive the toolkit's widgets and drawing surfaces through their public calls and
// check what comes out: pixels, recorded events or native Qt state. The Widgets fixture owns a
// virtual platform and one window, and the menu and dialog fixtures extend it with controls whose
// handlers write to vectors. Painting tests create the window, then the controls, then grab a
// widget and read its pixels. Blit tests need no window and work on picture stores alone.
// Positions and sizes are handed over in twips, 15 to a pixel, and colours in the toolkit's own
// byte order, while the checks use pixels and RGB.
constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;

// A layout colour (0x00BBGGRR) for an RGB value.
tk::Color layout(QRgb rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// The alpha byte is set to opaque when filling, while callers pass plain RGB.
QImage solid(int w, int h, QRgb rgb) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(0xFF000000 | rgb);
  return img;
}

// QImage::pixel returns an opaque alpha byte for this format. Masking it off lets the result be
// compared with the RGB constants.
QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// A store holding a picture made in the test.
struct Store {
  // The store takes the size of the image, so a test can hand it straight to bit_blt as a source.
  explicit Store(const QImage& img) { s.load(tk::Picture(img)); }
  tk::PictureStore s;
};

// The window is built on the platform, so sys must be declared first: members are destroyed in
// reverse order and win goes before it. Controls declared inside a test body are gone before
// either of them.
struct Widgets : testing::Test {
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
  tk::Window win{sys};

  // A dialog-style window with a client area of w x h pixels.
  void make_window(int w, int h, QRgb back = kWhite, tk::WindowStyle style = tk::WindowStyle::Dialog) {
    // Callers give pixels and RGB, and the conversion to twips and layout colours happens here.
    win.create({.caption = "test",
                .style = style,
                .client_width = to_twips(w),
                .client_height = to_twips(h),
                .back = layout(back)});
  }
  QImage grab(QWidget* w) {
    // The window has to be shown and pending events handled before the grab, so that layout and
    // earlier changes have taken effect. Any test that grabs therefore also leaves the window
    // visible.
    win.show();
    QCoreApplication::processEvents();
    // A single known format keeps the pixel reads and image comparisons independent of the
    // screen's own format.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// ---- colours and units ----

TEST(Colors, LayoutAndSystemColoursGiveTheirRgb) {
  // Red sits in the lowest byte of a layout colour: 0x00FF8000 has red 0x00, green 0x80, blue 0xFF
  // and becomes 0x0080FF. With the top bit set, the value selects a system colour, as in
  // 0x80000001.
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
    // Index i runs along the rows: i = 6 goes to x = 2, y = 1 and gets 0x778899. No value occurs
    // twice, so a shifted copy cannot pass unnoticed.
    for (int i = 0; i < 8; ++i) t.setPixel(i % 4, i / 4, 0xFF000000 | c[i]);
    return t;
  }();
  QImage mask_img = [] {
    // White in the mask keeps the floor under AND, and black clears it. The black 2x2 block on the
    // left is where the sprite goes.
    QImage m = solid(4, 2, kWhite);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) m.setPixel(x, y, 0xFF000000);
    return m;
  }();
  QImage colour_img = [] {
    // The right half stays black, since OR with black changes nothing there.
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
  // The mask must be applied before the colour cell. It clears the sprite's place to black, so
  // that the OR after it yields the sprite's own colours; applied last, it would wipe the sprite
  // out. At (1, 0) the values run 0x405060, 0x000000, 0x0000FF.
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
  // A size of 15 twips covers the single pixel. Per channel, 0F & F0 = 00, 3C & F0 = 30 and 55 &
  // AA = 00, so AND leaves 0x003000, while OR gives 0xFFFCFF.
  tk::bit_blt(d1, 0, 0, 15, 15, b.s, 0, 0, tk::Rop::SrcAnd);
  tk::bit_blt(d2, 0, 0, 15, 15, b.s, 0, 0, tk::Rop::SrcPaint);
  EXPECT_EQ(d1.pixel(0, 0), 0x0F3C55u & 0xF0F0AAu);
  EXPECT_EQ(d2.pixel(0, 0), 0x0F3C55u | 0xF0F0AAu);
}

TEST_F(Blits, SrcCopyTakesTheSourceRectangleFromItsOffset) {
  Store tile(tile_img);
  tk::PictureStore d;
  d.load(tk::Picture(solid(6, 4, kWhite)));
  // Both the target place and the source offset are in twips. Skipping two source columns puts
  // tile pixel (2, 0) at target (1, 1).
  tk::bit_blt(d, to_twips(1), to_twips(1), to_twips(2), to_twips(2), tile.s, to_twips(2), 0,
              tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(1, 1), at(tile_img, 2, 0));
  EXPECT_EQ(d.pixel(2, 1), at(tile_img, 3, 0));
  EXPECT_EQ(d.pixel(1, 2), at(tile_img, 2, 1));
  EXPECT_EQ(d.pixel(2, 2), at(tile_img, 3, 1));
  // The three white pixels lie before, right of and below the 2x2 target area.
  EXPECT_EQ(d.pixel(0, 0), kWhite);
  EXPECT_EQ(d.pixel(3, 1), kWhite);
  EXPECT_EQ(d.pixel(1, 3), kWhite);
}

TEST_F(Blits, NegativePlacesAreClippedAndMoveTheSourceWithThem) {
  // -240 twips is -16 px by floor division; -7 twips is -1 px.
  Store tile(tile_img);
  tk::PictureStore d;
  d.load(tk::Picture(solid(4, 2, kWhite)));
  // Floor division matters here: -7 / 15 cut toward zero would be 0. At -1 the first tile column
  // falls off the left edge, tile column 1 lands at 0, and target column 3 has no source left.
  tk::bit_blt(d, -7, 0, to_twips(4), to_twips(2), tile.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(0, 0), at(tile_img, 1, 0));
  EXPECT_EQ(d.pixel(2, 1), at(tile_img, 3, 1));
  EXPECT_EQ(d.pixel(3, 0), kWhite);

  tk::PictureStore e;
  e.load(tk::Picture(solid(4, 2, kWhite)));
  // With the source starting at -2, target columns 0 and 1 have nothing to read and stay white.
  // Source column 0 lands at target column 2.
  tk::bit_blt(e, 0, 0, to_twips(4), to_twips(2), tile.s, to_twips(-2), 0, tk::Rop::SrcCopy);
  EXPECT_EQ(e.pixel(0, 0), kWhite);
  EXPECT_EQ(e.pixel(1, 1), kWhite);
  EXPECT_EQ(e.pixel(2, 0), at(tile_img, 0, 0));
  EXPECT_EQ(e.pixel(3, 1), at(tile_img, 1, 1));

  tk::PictureStore f;
  f.load(tk::Picture(solid(4, 2, kWhite)));
  // The 32-pixel rectangle does reach across the target, but the tile is only 4x2 and would end at
  // column -13, so no pixel of it falls inside.
  tk::bit_blt(f, -240, -240, 480, 480, tile.s, 0, 0, tk::Rop::SrcCopy);  // wholly outside
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.pixel(x, 0), kWhite);
}

TEST_F(Blits, OverlongRectanglesStopAtBothImages) {
  Store tile(tile_img);
  tk::PictureStore d;
  d.load(tk::Picture(solid(3, 3, kWhite)));
  // 100000 twips is more than 6600 pixels on a side. The 3x3 target leaves room for 2x2 from (1,
  // 1), and the image must keep its size.
  tk::bit_blt(d, to_twips(1), to_twips(1), 100000, 100000, tile.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(1, 1), at(tile_img, 0, 0));
  EXPECT_EQ(d.pixel(2, 2), at(tile_img, 1, 1));
  EXPECT_EQ(d.pixel(0, 0), kWhite);
  EXPECT_EQ(d.image_width_px(), 3);
  // The source ends after two rows: nothing below them is touched.
  tk::PictureStore tall;
  tall.load(tk::Picture(solid(2, 5, kWhite)));
  // The limits differ by direction: the target's two columns end the copy across, the tile's two
  // rows end it downward.
  tk::bit_blt(tall, 0, 0, 100000, 100000, tile.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(tall.pixel(0, 1), at(tile_img, 0, 1));
  EXPECT_EQ(tall.pixel(0, 2), kWhite);
}

TEST_F(Blits, ABlitWithinOneImageCopiesTheOldPixels) {
  tk::PictureStore d;
  d.load(tk::Picture(tile_img));
  // The two rectangles share columns 1 and 2. Copying in place from left to right would read back
  // pixels already overwritten, and column 0 would spread along the row.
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
  // Store and picture began with the same pixels, so this draw shows whether they are separate by
  // the time something is written.
  tk::bit_blt(d, 0, 0, 30, 30, red.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(d.pixel(0, 0), kRed);
  EXPECT_EQ(p.pixel(0, 0), kWhite);
}

// ---- pictures ----

TEST(Pictures, FilesThatAreMissingOrNotPicturesGiveNothing) {
  // The folder and what the test writes into it are removed when dir goes out of scope.
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  EXPECT_FALSE(tk::Picture::from_file(base + "/missing.jpg"));
  {
    // The block ends the life of the QFile and so closes it, which puts the bytes on disk before
    // they are read back.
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
  // The pixel format is fixed whatever the file held, so later code need not handle others.
  EXPECT_EQ(good->image().format(), QImage::Format_RGB32);
  QFile whole(QString::fromStdString(base + "/good.png"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  QFile cut(QString::fromStdString(base + "/cut.png"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // Cut in half, the file still begins like a PNG and then ends early, which takes the decoder
  // further than the text file did.
  cut.write(bytes.left(bytes.size() / 2));
  // Closing writes out what is still buffered, so that the load sees the full half.
  cut.close();
  (void)tk::Picture::from_file(base + "/cut.png");
}

TEST(Pictures, EmbeddedPicturesLoad) {
  const tk::Picture icon = tk::Picture::from_resource("icon.png");
  // No optional result is involved here: an embedded picture either loads or the process aborts,
  // as the next test shows.
  EXPECT_FALSE(icon.empty());
  EXPECT_EQ(icon.image().format(), QImage::Format_RGB32);
}

TEST(PicturesDeathTest, AMissingEmbeddedPictureAbortsNamingIt) {
  // The threadsafe style runs the test program afresh for the dying part, which is more dependable
  // than a bare fork once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second argument is a pattern looked for in the error output, so the message has to name
  // the picture that was not found.
  EXPECT_DEATH(tk::Picture::from_resource("no_such_picture.png"), "no_such_picture.png");
}

// ---- surfaces ----

TEST_F(Widgets, SettingAPictureResetsTheImage) {
  make_window(40, 40);
  tk::PictureBox box;
  box.create(win, {.left = 0, .top = 0, .width = to_twips(10), .height = to_twips(8), .back = layout(kBlue)});
  // The image takes its size from the box, 10x8 pixels, and starts out filled with the back colour
  // before any picture is set.
  EXPECT_EQ(box.image_width_px(), 10);
  EXPECT_EQ(box.image_height_px(), 8);
  EXPECT_EQ(box.pixel(9, 7), kBlue);
  Store red(solid(10, 8, kRed));
  // This paints the image red without setting a picture. The red must be gone after set_picture,
  // even where the new picture does not reach.
  tk::bit_blt(box, 0, 0, to_twips(10), to_twips(8), red.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(box.pixel(9, 7), kRed);

  // A smaller picture sits at the top left, unscaled; the rest is the back colour again.
  box.set_picture(tk::Picture(solid(4, 3, kGreen)));
  EXPECT_EQ(box.image_width_px(), 10);
  // A 4x3 picture fills columns 0 to 3 and rows 0 to 2. The next two checks read one step right of
  // it and one step below it.
  EXPECT_EQ(box.pixel(3, 2), kGreen);
  EXPECT_EQ(box.pixel(4, 2), kBlue);
  EXPECT_EQ(box.pixel(3, 3), kBlue);
  EXPECT_EQ(box.pixel(9, 7), kBlue);
  // Outside the image a pixel reads 0.
  EXPECT_EQ(box.pixel(10, 0), 0u);

  // A store takes the picture's own size.
  tk::PictureStore store;
  store.load(tk::Picture(solid(4, 3, kGreen)));
  // Loading again drops the earlier picture, size included: 4x3 becomes 7x2.
  store.load(tk::Picture(solid(7, 2, kRed)));
  EXPECT_EQ(store.image_width_px(), 7);
  EXPECT_EQ(store.image_height_px(), 2);
  EXPECT_EQ(store.pixel(6, 1), kRed);
}

// ---- windows and picture boxes ----

TEST_F(Widgets, TheClientAreaHasExactlyItsSizeBelowTheMenuBar) {
  win.create(
      {.caption = "KOSTRAVE", .style = tk::WindowStyle::Main, .client_width = 7695, .client_height = 6240});
  tk::MenuItem top;
  // The menu is added after the window was created, so the window has to grow to keep its client
  // area intact.
  top.create_top(win, "オプション(&O)");
  QWidget* client = win.widget();
  // 7695 / 15 = 513 and 6240 / 15 = 416. The menu bar must not take any of these rows.
  EXPECT_EQ(client->size(), QSize(513, 416));
  auto* bar = win.top_widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->height(), 0);
  EXPECT_EQ(client->y(), bar->height());
  // Equal minimum and maximum sizes make the window impossible to resize.
  EXPECT_EQ(win.top_widget()->minimumSize(), win.top_widget()->maximumSize());
  EXPECT_EQ(win.top_widget()->maximumSize(), QSize(513, 416 + bar->height()));
  EXPECT_EQ(win.top_widget()->windowTitle(), "KOSTRAVE");
  EXPECT_FALSE(win.top_widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(win.top_widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(Widgets, ShownOnScreenNeedsTheBoxItsParentsAndTheWindow) {
  make_window(40, 40);
  tk::PictureBox outer, inner;
  // The outer box starts hidden and the inner one does not, so the first check depends on the
  // parent alone.
  outer.create(win, {.width = to_twips(30), .height = to_twips(30), .visible = false});
  inner.create(outer, {.width = to_twips(10), .height = to_twips(10)});
  EXPECT_FALSE(inner.shown_on_screen());
  outer.set_visible(true);
  EXPECT_FALSE(inner.shown_on_screen());  // the window is hidden
  win.show();
  EXPECT_TRUE(inner.shown_on_screen());
  // The native widget must agree with the toolkit's own answer.
  EXPECT_TRUE(inner.widget()->isVisible());
  inner.set_visible(false);
  EXPECT_FALSE(inner.shown_on_screen());
  EXPECT_FALSE(inner.widget()->isVisible());
  win.hide();
  // The outer box still has its visible flag set, but a hidden window is enough to make the answer
  // false.
  EXPECT_FALSE(outer.shown_on_screen());
}

TEST_F(Widgets, ALaterChildPictureBoxLiesBeneathAnEarlierOne) {
  // Children are created front to back.
  make_window(40, 40);
  tk::PictureBox front, back;
  front.create(win,
               {.left = 0, .top = 0, .width = to_twips(20), .height = to_twips(20), .back = layout(kRed)});
  back.create(win, {.left = to_twips(10),
                    .top = to_twips(10),
                    .width = to_twips(20),
                    .height = to_twips(20),
                    .back = layout(kGreen)});
  // The boxes cover pixels 0 to 19 and 10 to 29, so they overlap from 10 to 19 in both directions.
  const QImage img = grab(win.widget());
  EXPECT_EQ(at(img, 5, 5), kRed);
  EXPECT_EQ(at(img, 15, 15), kRed);  // the overlap
  EXPECT_EQ(at(img, 25, 25), kGreen);
  EXPECT_EQ(at(img, 35, 35), kWhite);
  // Moving keeps the order.
  back.set_left(0);
  back.set_top(0);
  EXPECT_EQ(back.widget()->pos(), QPoint(0, 0));
  // After the move to (0, 0) both boxes cover the same area, and red must still win.
  EXPECT_EQ(at(grab(win.widget()), 15, 15), kRed);
}

TEST_F(Widgets, LightweightsArePaintedAboveTheImageAndBeneathChildBoxes) {
  make_window(40, 40);
  tk::PictureBox screen;
  screen.create(win, {.width = to_twips(40), .height = to_twips(40), .back = layout(kWhite)});
  tk::PictureBox child;
  child.create(screen,
               {.left = 0, .top = 0, .width = to_twips(10), .height = to_twips(10), .back = layout(kRed)});
  // Labels have no place in Qt's stacking of child widgets here; they are painted as part of their
  // parent's surface. The child box therefore covers them, whatever the order of creation.
  tk::Label first, second;
  first.create(screen, {.left = 0,
                        .top = 0,
                        .width = to_twips(20),
                        .height = to_twips(20),
                        .opaque = true,
                        .back = layout(kBlue)});
  second.create(screen, {.left = to_twips(15),
                         .top = to_twips(15),
                         .width = to_twips(20),
                         .height = to_twips(20),
                         .opaque = true,
                         .back = layout(kGreen)});
  const QImage img = grab(screen.widget());
  EXPECT_EQ(at(img, 5, 5), kRed);     // the child box over the label
  EXPECT_EQ(at(img, 12, 12), kBlue);  // the label over the image
  // The first label covers pixels 0 to 19 and the second 15 to 34, so (17, 17) belongs to both.
  EXPECT_EQ(at(img, 17, 17), kBlue);  // the earlier label over the later one
  EXPECT_EQ(at(img, 30, 30), kGreen);
  EXPECT_EQ(at(img, 38, 2), kWhite);
  first.set_visible(false);
  EXPECT_EQ(at(grab(screen.widget()), 17, 17), kGreen);
  // With the first label hidden, no control is left at this point and the box's own white image
  // shows.
  EXPECT_EQ(at(grab(screen.widget()), 12, 12), kWhite);
}

TEST_F(Widgets, ABorderedBoxDrawsASunkenBorderAroundItsImage) {
  make_window(40, 40);
  tk::PictureBox box;
  box.create(win, {.left = 0,
                   .top = 0,
                   .width = to_twips(20),
                   .height = to_twips(16),
                   .back = layout(kRed),
                   .border = true});
  // The border is two pixels thick on each side, so 20x16 leaves 16x12 for the image.
  EXPECT_EQ(box.image_width_px(), 16);
  EXPECT_EQ(box.image_height_px(), 12);
  const QImage img = grab(win.widget());
  // The border has two rings. The top left is grey outside and black inside, the bottom right
  // white outside and light grey inside, which makes the box look sunken.
  EXPECT_EQ(at(img, 0, 0), 0x808080u);
  EXPECT_EQ(at(img, 1, 1), kBlack);
  EXPECT_EQ(at(img, 19, 15), kWhite);
  EXPECT_EQ(at(img, 18, 14), 0xC0C0C0u);
  EXPECT_EQ(at(img, 2, 2), kRed);
  EXPECT_EQ(at(img, 17, 13), kRed);
  // Its image sits inside the border.
  Store green(solid(1, 1, kGreen));
  // Blit positions count from the image and not from the box, so (0, 0) appears at window pixel
  // (2, 2).
  tk::bit_blt(box, 0, 0, 15, 15, green.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(at(grab(win.widget()), 2, 2), kGreen);
}

// ---- labels and shapes ----

// Pixels of a rectangle that differ from a colour.
int differing(const QImage& img, QRect r, QRgb rgb) {
  int n = 0;
  // QRect's right() and bottom() are the last pixels inside it, hence the <= in both loops. Each
  // comparison adds 0 or 1 to the count.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += at(img, x, y) != rgb;
  return n;
}

TEST_F(Widgets, ATransparentLabelDrawsOnlyItsText) {
  make_window(120, 40, kGreen);
  tk::Label label;
  label.create(win, {.caption = "HIT",
                     .left = to_twips(10),
                     .top = to_twips(10),
                     .width = to_twips(100),
                     .height = to_twips(20),
                     .font = {"Century", 12, true},
                     .fore = layout(kBlack)});
  const QImage img = grab(win.widget());
  // The exact glyph pixels depend on how the font is drawn, so only a lower bound is asked for.
  EXPECT_GT(differing(img, QRect(10, 10, 40, 20), kGreen), 10);  // text at the left
  // Columns 70 to 109 still belong to the label, which ends at 109, so a painted background would
  // be counted here.
  EXPECT_EQ(differing(img, QRect(70, 10, 40, 20), kGreen), 0);   // background beyond it
  EXPECT_EQ(differing(img, QRect(0, 0, 120, 10), kGreen), 0);
  EXPECT_EQ(differing(img, QRect(0, 30, 120, 10), kGreen), 0);
}

TEST_F(Widgets, DigitsOfABigCenturyLabelFitItsBox) {
  // Regression: the score label (18 pt in a 25-pixel box) lost the lower half of its digits to the
  // tall ascent of the Century substitute.
  make_window(120, 40, kWhite);
  tk::Label label;
  // 375 twips are 25 pixels, which puts the label on rows 5 to 29.
  label.create(win, {.caption = "000",
                     .left = 0,
                     .top = to_twips(5),
                     .width = to_twips(100),
                     .height = 375,
                     .font = {"Century", 18, true},
                     .fore = layout(kBlack)});
  const QImage img = grab(win.widget());
  // The start value -1 survives the loop if no row has ink, and the assertion then stops the test.
  int lowest = -1;
  for (int y = 5; y < 30; ++y) {
    if (differing(img, QRect(0, y, 100, 1), kWhite) > 0) lowest = y;
  }
  ASSERT_GE(lowest, 0);
  // Text cut by the label would have ink in its last row, 29. Digits that fit leave that row
  // empty.
  EXPECT_LT(lowest, 29) << "the digits run into the bottom edge of the label and are cut";
  EXPECT_GT(differing(img, QRect(0, 20, 100, 5), kWhite), 0) << "the digits' lower half is drawn";
}

TEST_F(Widgets, LabelTextFollowsItsAlignment) {
  make_window(120, 20, kWhite);
  tk::Label left, right;
  // The two labels lie one above the other in rows 0 to 9 and 10 to 19, and both are as wide as
  // the window. Just the alignment can tell where the X lands.
  left.create(win, {.caption = "X", .width = to_twips(120), .height = to_twips(10), .font = {"Century", 6}});
  right.create(win, {.caption = "X",
                     .top = to_twips(10),
                     .width = to_twips(120),
                     .height = to_twips(10),
                     .font = {"Century", 6},
                     .align = tk::Align::Right});
  const QImage img = grab(win.widget());
  EXPECT_GT(differing(img, QRect(0, 0, 20, 10), kWhite), 0);
  EXPECT_EQ(differing(img, QRect(100, 0, 20, 10), kWhite), 0);
  EXPECT_EQ(differing(img, QRect(0, 10, 20, 10), kWhite), 0);
  EXPECT_GT(differing(img, QRect(100, 10, 20, 10), kWhite), 0);
}

TEST_F(Widgets, AnOpaqueBorderedLabelFillsItsRectAndDrawsABlackLine) {
  make_window(60, 40, kGreen);
  tk::Label label;
  label.create(win, {.caption = "",
                     .left = to_twips(10),
                     .top = to_twips(5),
                     .width = to_twips(40),
                     .height = to_twips(20),
                     .opaque = true,
                     .back = layout(kBlue),
                     .border = true});
  QImage img = grab(win.widget());
  // The label covers columns 10 to 49 and rows 5 to 24, so these are its corner pixels. The line
  // is drawn inside the rect and not around it.
  EXPECT_EQ(at(img, 10, 5), kBlack);
  EXPECT_EQ(at(img, 49, 5), kBlack);
  EXPECT_EQ(at(img, 10, 24), kBlack);
  EXPECT_EQ(at(img, 49, 24), kBlack);
  EXPECT_EQ(at(img, 30, 5), kBlack);
  // The fill begins one pixel inside, so the line is exactly one pixel wide.
  EXPECT_EQ(differing(img, QRect(11, 6, 38, 18), kBlue), 0);
  EXPECT_EQ(at(img, 9, 5), kGreen);
  EXPECT_EQ(at(img, 50, 25), kGreen);
  label.set_border(false);
  img = grab(win.widget());
  // The whole rect is checked now, since the fill has to take over the pixels of the removed line.
  EXPECT_EQ(differing(img, QRect(10, 5, 40, 20), kBlue), 0);
}

TEST_F(Widgets, ALabelWithoutAFontOfItsOwnTakesTheWindowsFont) {
  // The window is created directly because make_window passes no font.
  win.create({.caption = "fonts",
              .client_width = to_twips(100),
              .client_height = to_twips(60),
              .back = layout(kWhite),
              .font = {"Century", 14, true}});
  tk::Label plain, century;
  plain.create(win, {.caption = "Ag", .width = to_twips(100), .height = to_twips(30), .font = {""}});
  century.create(win, {.caption = "Ag",
                       .top = to_twips(30),
                       .width = to_twips(100),
                       .height = to_twips(30),
                       .font = {"Century", 14, true}});
  EXPECT_EQ(plain.font().name, "Century");
  // Sizes are compared after conversion to pixels, the unit in which the text is drawn.
  EXPECT_EQ(tk::font_pixels(plain.font().points), tk::font_pixels(14));
  EXPECT_TRUE(plain.font().bold);
  const QImage img = grab(win.widget());
  // Caption, size and left edge are the same, and the second label sits 30 pixels lower, so the
  // two strips must match pixel for pixel.
  EXPECT_EQ(img.copy(0, 0, 100, 30), img.copy(0, 30, 100, 30));
  // This rules out a match between two empty strips.
  EXPECT_GT(differing(img, QRect(0, 0, 100, 30), kWhite), 10);
}

TEST_F(Widgets, LabelTextStaysInsideItsRectAndWraps) {
  make_window(100, 60, kWhite);
  tk::Label label;
  label.create(win, {.caption = "WORD WORD WORD WORD",
                     .left = to_twips(10),
                     .top = to_twips(10),
                     .width = to_twips(40),
                     .height = to_twips(40),
                     .font = {"Century", 9}});
  const QImage img = grab(win.widget());
  // The text is too long for one 40-pixel line, and the label's last column is 49. Ink further
  // right would mean it was not wrapped or clipped.
  EXPECT_EQ(differing(img, QRect(50, 0, 50, 60), kWhite), 0);
  EXPECT_GT(differing(img, QRect(10, 25, 40, 15), kWhite), 0);  // a second line
  label.set_caption("");
  // An empty caption must also clear the old text, so the whole window is white again.
  EXPECT_EQ(differing(grab(win.widget()), QRect(0, 0, 100, 60), kWhite), 0);
}

TEST_F(Widgets, ASquareOutlineDrawsItsLineInsideItsRect) {
  make_window(40, 40, kWhite);
  tk::Shape square;
  square.create(win, {.kind = tk::ShapeKind::SquareOutline,
                      .left = to_twips(5),
                      .top = to_twips(5),
                      .width = to_twips(20),
                      .height = to_twips(20),
                      .color = layout(kRed),
                      .line_px = 3});
  QImage img = grab(win.widget());
  EXPECT_EQ(at(img, 4, 4), kWhite);
  // Pixels 5 to 24 belong to the square. With a 3-pixel line, 5 to 7 and 22 to 24 are red and 8 to
  // 21 show the window, which the pairs 7/8 and 21/22 pin down.
  EXPECT_EQ(at(img, 5, 5), kRed);
  EXPECT_EQ(at(img, 7, 15), kRed);
  EXPECT_EQ(at(img, 8, 15), kWhite);
  EXPECT_EQ(at(img, 24, 24), kRed);
  EXPECT_EQ(at(img, 22, 15), kRed);
  EXPECT_EQ(at(img, 21, 15), kWhite);
  EXPECT_EQ(at(img, 25, 25), kWhite);
  square.set_color(layout(kBlue));
  EXPECT_EQ(at(grab(win.widget()), 5, 5), kBlue);
}

TEST_F(Widgets, ACircleIsFilledAndClippedAtItsParentsEdge) {
  make_window(40, 40, kWhite);
  tk::PictureBox box;
  box.create(win, {.left = to_twips(10),
                   .top = to_twips(10),
                   .width = to_twips(20),
                   .height = to_twips(20),
                   .back = layout(kBlack)});
  tk::Shape light;
  // A light placed at -240 twips, half outside the box.
  light.create(box, {.kind = tk::ShapeKind::FilledCircle,
                     .left = -240,
                     .top = 0,
                     .width = to_twips(20),
                     .height = to_twips(20),
                     .color = layout(kRed)});
  // At -240 twips the circle starts 16 pixels left of the box and shows in box columns 0 to 3. The
  // sum of 400 checked below is the box's 20x20 pixels counted once each; a blended edge pixel
  // would differ from both colours and count twice.
  const QImage img = grab(win.widget());
  EXPECT_EQ(at(img, 10 + 0, 10 + 10), kRed);   // the circle's right half, in the box
  // The circle's centre is near box position (-6, 10) and its radius is 10. This corner is about
  // 11.7 pixels away, so the black of the box shows.
  EXPECT_EQ(at(img, 10 + 0, 10 + 0), kBlack);  // corner of its rect: outside the circle
  EXPECT_EQ(at(img, 10 + 12, 10 + 10), kBlack);
  // The circle would reach over window columns -6 to 13, so without clipping this point would be
  // red.
  EXPECT_EQ(at(img, 5, 20), kWhite);  // nothing outside the box
  // No outline and no antialiasing: only the two colours.
  EXPECT_EQ(differing(img, QRect(10, 10, 20, 20), kBlack) + differing(img, QRect(10, 10, 20, 20), kRed), 400);
  light.set_visible(false);
  EXPECT_EQ(at(grab(win.widget()), 10, 20), kBlack);
}

TEST_F(Widgets, AnImageShowsItsPictureAtItsPlace) {
  make_window(40, 40, kWhite);
  tk::Image image;
  image.create(win, {to_twips(5), to_twips(6), to_twips(3), to_twips(2)}, tk::Picture(solid(3, 2, kRed)));
  const QImage img = grab(win.widget());
  // Three columns from 5 and two rows from 6 end at (7, 7). The white checks sit just past the
  // right and bottom edges.
  EXPECT_EQ(at(img, 5, 6), kRed);
  EXPECT_EQ(at(img, 7, 7), kRed);
  EXPECT_EQ(at(img, 8, 7), kWhite);
  EXPECT_EQ(at(img, 5, 8), kWhite);
}

// ---- menus ----

struct Menus : Widgets {
  // The tree is option with level, sep and quit under it, and easy under level. The nesting lets a
  // test disable an item, its submenu or the top menu separately.
  tk::MenuItem option, level, easy, sep, quit;
  // Handlers store what they receive in these two vectors, so tests can compare order and number
  // as well as content.
  std::vector<std::string> clicks;
  std::vector<std::pair<int, int>> keys;

  void SetUp() override {
    make_window(40, 40, kWhite, tk::WindowStyle::Main);
    option.create_top(win, "オプション(&O)");
    level.create(option, "ゲームレベル(&L)");
    // Letters count up from kA, so kA + 4 is E and kA + 16 further down is Q. The true asks for
    // Ctrl with the letter.
    easy.create(level, "やさしい／EASY(&E)", {tk::vk::kA + 4, true});
    sep.create(option, "-");
    quit.create(option, "ゲームの終了(&Q)", {tk::vk::kA + 16, true});
    easy.on_click = [this] { clicks.push_back("easy"); };
    quit.on_click = [this] { clicks.push_back("quit"); };
    sep.on_click = [this] { clicks.push_back("sep"); };
    // With key preview on, the window's handler sees the keys that no menu item takes.
    win.key_preview = true;
    win.on_key_down = [this](int vk, int shift) { keys.emplace_back(vk, shift); };
  }

  QAction* action(const QString& caption) {
    // The caption is compared as a prefix, because the shortcut may follow it after a tab. A null
    // result means that no such action exists, which some tests rely on.
    for (QAction* a : win.top_widget()->findChildren<QAction*>()) {
      if (a->text().startsWith(caption)) return a;
    }
    return nullptr;
  }
};

TEST_F(Menus, ADisabledTopMenuBlocksItsItemsShortcutsAndClicks) {
  option.set_enabled(false);
  EXPECT_FALSE(easy.available());
  // The return value of click() tells whether the item acted.
  EXPECT_FALSE(easy.click());
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  EXPECT_TRUE(clicks.empty());
  // The blocked shortcut reaches the key handler as the letter with its Ctrl bit.
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{tk::vk::kA + 4, tk::kCtrlMask}}));
  // The mouse cannot choose it either: Qt's trigger() fires, the toolkit refuses.
  action("やさしい")->trigger();
  EXPECT_TRUE(clicks.empty());

  option.set_enabled(true);
  // The refused press is still in keys and would spoil the check that an accepted shortcut is not
  // passed on.
  keys.clear();
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy"}));
  EXPECT_TRUE(keys.empty());
  action("やさしい")->trigger();
  EXPECT_TRUE(easy.click());
  // The shortcut, the native action and click() have added one entry each.
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy", "easy", "easy"}));
}

TEST_F(Menus, ADisabledItemOrSubmenuPassesItsShortcutOn) {
  level.set_enabled(false);
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  // Only the submenu is disabled. The quit item hangs directly under the top menu and still
  // answers.
  win.press_key({tk::vk::kA + 16, tk::kCtrlMask});
  EXPECT_EQ(clicks, (std::vector<std::string>{"quit"}));
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{tk::vk::kA + 4, tk::kCtrlMask}}));
  level.set_enabled(true);
  easy.set_enabled(false);
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask});
  // The count rises from one to two, so the item's own disabled state passes the key on just as
  // the disabled submenu did.
  EXPECT_EQ(keys.size(), 2u);
  EXPECT_FALSE(action("やさしい")->isEnabled());
}

TEST_F(Menus, AShortcutNeedsExactlyItsModifiers) {
  win.press_key({tk::vk::kA + 4, 0});
  // Ctrl+Shift+E holds the right key and the right modifier, yet the extra Shift makes it a
  // different combination.
  win.press_key({tk::vk::kA + 4, tk::kCtrlMask | tk::kShiftMask});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(Menus, SeparatorsNeverAct) {
  EXPECT_TRUE(sep.separator());
  EXPECT_FALSE(sep.click());
  // An item without a shortcut must not answer to a press of key 0 without modifiers. The handler
  // set on the separator would reveal it.
  win.press_key({0, 0});
  EXPECT_TRUE(clicks.empty());
  QAction* separator = nullptr;
  for (QAction* a : win.top_widget()->findChildren<QAction*>()) {
    if (a->isSeparator()) separator = a;
  }
  // Stopping here avoids calling trigger() on a null pointer.
  ASSERT_NE(separator, nullptr);
  separator->trigger();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(Menus, NativeMenusShowCaptionsShortcutsAndStatesButOwnNoShortcut) {
  auto* bar = win.top_widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), "オプション(&O)");
  // An item that got children became a submenu.
  QAction* header = action("ゲームレベル(&L)");
  ASSERT_NE(header, nullptr);
  ASSERT_NE(header->menu(), nullptr);
  EXPECT_EQ(header->menu()->actions().size(), 1);
  QAction* e = action("やさしい");
  EXPECT_EQ(e->text(), "やさしい／EASY(&E)\tCtrl+E");
  // Qt must not know the shortcut, or it could handle the key itself and the rules in press_key
  // would be bypassed.
  EXPECT_TRUE(e->shortcut().isEmpty());
  option.set_enabled(false);
  // Both the entry in the bar and the menu behind it have to be disabled.
  EXPECT_FALSE(bar->actions()[0]->isEnabled());
  EXPECT_FALSE(bar->actions()[0]->menu()->isEnabled());
}

TEST_F(Menus, OnlyTheGameChangesCheckMarks) {
  easy.set_checked(true);
  QAction* e = action("やさしい");
  EXPECT_TRUE(e->isChecked());
  e->trigger();  // Qt would toggle it off
  // Qt has flipped the mark by now and the toolkit must have put it back. The click itself still
  // counts, as the check on clicks shows.
  EXPECT_TRUE(e->isChecked());
  EXPECT_TRUE(easy.checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy"}));
  easy.set_checked(false);
  EXPECT_FALSE(e->isChecked());
  e->trigger();
  // The rule holds in the other direction too: a click must not set a mark.
  EXPECT_FALSE(e->isChecked());
}

TEST_F(Menus, AnItemGoneLeavesItsMenu) {
  {
    tk::MenuItem extra;
    extra.create(option, "extra");
    EXPECT_NE(action("extra"), nullptr);
  }
  // Leaving the block destroyed the item, which must take its native action along. The shortcut
  // pressed next shows that the remaining items are still found.
  EXPECT_EQ(action("extra"), nullptr);
  win.press_key({tk::vk::kA + 16, tk::kCtrlMask});
  EXPECT_EQ(clicks, (std::vector<std::string>{"quit"}));
}

// ---- keys ----

TEST(Keys, QtKeysMapToVirtualKeyCodes) {
  // The codes are the Windows virtual keys. Letters map alike in either case, and symbols such as
  // At and Exclam have no entry and give 0.
  const std::vector<std::pair<int, int>> cases = {
      {Qt::Key_A, 65},
      {Qt::Key_Z, 90},
      {'a', 65},
      {'z', 90},
      {Qt::Key_0, 48},
      {Qt::Key_9, 57},
      {Qt::Key_Left, 37},
      {Qt::Key_Up, 38},
      {Qt::Key_Right, 39},
      {Qt::Key_Down, 40},
      {Qt::Key_Return, 13},
      {Qt::Key_Enter, 13},
      {Qt::Key_Space, 32},
      {Qt::Key_Shift, 16},
      {Qt::Key_Control, 17},
      {Qt::Key_Alt, 18},
      {Qt::Key_Escape, 27},
      {Qt::Key_Backspace, 8},
      {Qt::Key_Tab, 9},
      {Qt::Key_PageUp, 33},
      {Qt::Key_PageDown, 34},
      {Qt::Key_End, 35},
      {Qt::Key_Home, 36},
      {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46},
      {Qt::Key_F1, 112},
      {Qt::Key_F12, 123},
      {Qt::Key_F24, 135},
      {Qt::Key_At, 0},
      {Qt::Key_unknown, 0},
      {Qt::Key_Exclam, 0},
  };
  for (const auto& [qt, vk] : cases) EXPECT_EQ(tk::vk_from_qt_key(qt), vk) << std::hex << qt;
}

TEST_F(Menus, KeysReachingTheNativeWindowGoThroughPressKey) {
  // The window is shown first so that it has a native handle to send keys to.
  win.show();
  QWindow* handle = win.top_widget()->windowHandle();
  ASSERT_NE(handle, nullptr);
  QTest::keyClick(handle, Qt::Key_Z);
  // One click with a modifier gives two presses: 16 for Shift, then 37 for the arrow, both with
  // the Shift bit set.
  QTest::keyClick(handle, Qt::Key_Left, Qt::ShiftModifier);
  // The Ctrl press is recorded even though the E after it goes to the menu. The expected list
  // therefore has 17 twice but 69 once.
  QTest::keyClick(handle, Qt::Key_E, Qt::ControlModifier);  // the enabled item takes it
  option.set_enabled(false);
  QTest::keyClick(handle, Qt::Key_E, Qt::ControlModifier);  // now it goes to the key handler
  // Each auto-repeat is one more press.
  for (int i = 0; i < 3; ++i) {
    // The final argument sets the auto-repeat flag. The handler gets 39 three times, so repeats
    // are not filtered out.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(handle, &repeat);
  }
  EXPECT_EQ(clicks, (std::vector<std::string>{"easy"}));
  // The modifier keys come as presses of their own, as on Windows.
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{90, 0},
                                                    {16, tk::kShiftMask},
                                                    {37, tk::kShiftMask},
                                                    {17, tk::kCtrlMask},
                                                    {17, tk::kCtrlMask},
                                                    {69, tk::kCtrlMask},
                                                    {39, 0},
                                                    {39, 0},
                                                    {39, 0}}));
}

// ---- buttons, scroll bars and dialogs ----

struct Dialog : Widgets {
  // The dialog fixture joins a default button and a scroll bar with a range of 0 to 50, and keeps
  // a count of clicks and a list of reported values.
  tk::Button ok;
  tk::ScrollBar bar;
  int ok_clicks = 0;
  std::vector<int> changes;
  std::vector<std::pair<int, int>> keys;

  void SetUp() override {
    make_window(200, 100, 0xC0C0C0);
    ok.create(win, {.caption = "OK",
                    .left = to_twips(10),
                    .top = to_twips(10),
                    .width = to_twips(60),
                    .height = to_twips(24),
                    .is_default = true});
    bar.create(win, {.left = to_twips(180),
                     .top = 0,
                     .width = to_twips(17),
                     .height = to_twips(100),
                     .min = 0,
                     .max = 50,
                     .small_change = 1,
                     .large_change = 10});
    ok.on_click = [this] { ++ok_clicks; };
    // The handler reads the value back from the bar, so the bar must have updated it before it
    // calls on_change.
    bar.on_change = [this] { changes.push_back(bar.value()); };
    // Unlike the menu fixture, this one leaves key_preview alone. A test that wants the handler to
    // get keys ahead of the controls has to switch it on.
    win.on_key_down = [this](int vk, int shift) { keys.emplace_back(vk, shift); };
  }
  // The lookup returns the Qt widget behind the control, so tests can act on it as the user would.
  QScrollBar* native_bar() { return win.top_widget()->findChild<QScrollBar*>(); }
  QPushButton* native_ok() { return win.top_widget()->findChild<QPushButton*>(); }
};

TEST_F(Dialog, ADisabledButtonDoesNotClick) {
  ok.click();
  EXPECT_EQ(ok_clicks, 1);
  ok.set_enabled(false);
  ok.click();
  // Both routes are tried while disabled, the toolkit's click() and Qt's own, and neither may
  // raise the count.
  native_ok()->click();
  EXPECT_EQ(ok_clicks, 1);
  ok.set_enabled(true);
  native_ok()->click();
  EXPECT_EQ(ok_clicks, 2);
  EXPECT_TRUE(native_ok()->isDefault());
  EXPECT_EQ(ok.caption(), "OK");
}

TEST_F(Dialog, NativeWidgetsKeepTheirKeysWithoutKeyPreview) {
  win.show();
  // The bar already stands at 0, so this reports nothing and the list below starts with 1.
  bar.set_value(0);
  native_bar()->setFocus();
  QWindow* handle = win.top_widget()->windowHandle();
  QTest::keyClick(handle, Qt::Key_Down);
  QTest::keyClick(handle, Qt::Key_PageDown);
  // The down arrow adds the small change of 1 and page down the large change of 10: 0, 1, 11.
  EXPECT_EQ(changes, (std::vector<int>{1, 11}));
  QTest::keyClick(handle, Qt::Key_Return);  // the default button, though the bar has the focus
  EXPECT_EQ(ok_clicks, 1);
  EXPECT_TRUE(keys.empty());
  // With key preview the window's handler has every key and the bar does not move.
  win.key_preview = true;
  QTest::keyClick(handle, Qt::Key_Down);
  // The list of changes still has two entries, so the press went to the handler as code 40 and did
  // not also move the bar.
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{40, 0}}));
}

TEST_F(Dialog, ScrollBarReportsEachChangeButNotTheDrag) {
  // The value is cut to the maximum of 50 and reported as 50. Setting 50 again is then no change,
  // and the two steps give 49 and 39.
  bar.set_value(70);  // clamped
  bar.set_value(50);  // no change
  bar.step_small(-1);
  bar.step_large(-1);
  EXPECT_EQ(changes, (std::vector<int>{50, 49, 39}));
  EXPECT_EQ(native_bar()->value(), 39);
  changes.clear();
  QScrollBar* s = native_bar();
  // Holding the slider down starts a drag. Positions 30 and 20 pass without a report, and letting
  // go reports just the last one.
  s->setSliderDown(true);
  s->setSliderPosition(30);
  s->setSliderPosition(20);
  EXPECT_TRUE(changes.empty());
  s->setSliderDown(false);
  EXPECT_EQ(changes, (std::vector<int>{20}));
  EXPECT_EQ(bar.value(), 20);
  // A step made on the native widget must be reported the same way as one made through the
  // toolkit.
  s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(changes, (std::vector<int>{20, 21}));
}

TEST_F(Dialog, TheCloseBoxAsksTheWindow) {
  win.show();
  int asked = 0;
  win.on_close_request = [&] { ++asked; };
  // With a handler set, closing is only a request: the handler is told and the window stays open.
  win.top_widget()->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(win.top_widget()->isVisible());
  win.on_close_request = nullptr;
  // Without a handler the request is carried out and the window is hidden.
  win.request_close();
  EXPECT_FALSE(win.visible());
  EXPECT_FALSE(win.top_widget()->isVisible());
}

TEST(Windows, AnOkButtonMayDestroyItsOwnWindow) {
  // Regression guard: the button's widget must outlive the click that destroys its control.
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
  // Members are destroyed in reverse order, so the button and label go before the window that
  // holds them.
  struct Form {
    explicit Form(tk::Platform& p) : win(p) {}
    tk::Window win;
    tk::Label label;
    tk::Button ok;
  };
  auto form = std::make_unique<Form>(sys);
  form->win.create({.caption = "Version", .client_width = 3000, .client_height = 1500});
  form->label.create(form->win, {.caption = "v1.10", .width = 1500, .height = 300});
  form->ok.create(form->win, {.caption = "OK", .top = 600, .width = 1200, .height = 375, .is_default = true});
  // This destroys the button, its handler and the window while the click is still being delivered.
  // After reset() the lambda must not touch anything in the form.
  form->ok.on_click = [&] { form.reset(); };
  form->win.show();
  // A QPointer turns null when its widget is deleted, so the test can see the widget's end without
  // holding a dangling pointer.
  QPointer<QPushButton> native = form->win.top_widget()->findChild<QPushButton*>();
  ASSERT_TRUE(native);
  QTest::mouseClick(native, Qt::LeftButton);
  EXPECT_EQ(form, nullptr);
  // The widget is deleted later, through a deferred-delete event. Handling that event here by hand
  // makes the deletion happen before the last check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(native);
}

TEST(Windows, ControlsMayOutliveTheirWindow) {
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
  tk::PictureBox box;
  tk::Label label;
  tk::Button button;
  // These controls are declared outside the block that holds the window, so they live on after it.
  tk::MenuItem top, item;
  {
    tk::Window win(sys);
    win.create({.client_width = 600, .client_height = 600});
    box.create(win, {.width = 300, .height = 300});
    // The label sits in the box and not in the window directly, so its parent loses its widget as
    // well.
    label.create(box, {.caption = "x", .width = 150, .height = 150});
    button.create(win, {.caption = "b", .width = 300, .height = 300});
    top.create_top(win, "menu");
    item.create(top, "item", {tk::vk::kA, true});
  }
  // The controls must notice that their widgets went with the window. The calls that follow are
  // made on controls without a native side and must simply return.
  EXPECT_EQ(box.widget(), nullptr);
  box.set_visible(true);
  label.set_caption("y");
  button.set_enabled(false);
  item.set_checked(true);
  // Whether an item can act follows from its own state and its parent's, both still enabled, so
  // click() returns true even without a window or a handler.
  EXPECT_TRUE(item.click());
}

}  // namespace
