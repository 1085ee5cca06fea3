// The toolkit's labels, shapes and images as they paint.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include "tests/toolkit_widgets.h"

namespace {

using namespace widgets_test;

// These tests paint labels, shapes and an image in a real window and judge the result by its
// pixels. A test creates the window, then the control, then grabs the client widget into a QImage
// and reads points or counts pixels that differ from a colour. Controls are placed in twips, 15 to
// a pixel, while the checks use pixels. The colour constants are RGB and must pass through
// layout() before a control takes them. A grab is a snapshot, so a change made to a control
// afterwards needs a new grab.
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
  EXPECT_GT(differing(img, QRect(10, 10, 40, 20), kGreen), 10);  // text at the left
  // The label spans columns 10 to 109, so columns 70 to 109 are still inside it. A filled
  // background would show up here.
  EXPECT_EQ(differing(img, QRect(70, 10, 40, 20), kGreen), 0);   // background beyond it
  EXPECT_EQ(differing(img, QRect(0, 0, 120, 10), kGreen), 0);
  EXPECT_EQ(differing(img, QRect(0, 30, 120, 10), kGreen), 0);
}

TEST_F(Widgets, DigitsOfABigCenturyLabelFitItsBox) {
  // Regression: the score label (18 pt in a 25-pixel box) lost the lower half of its digits to the
  // tall ascent of the Century substitute.
  make_window(120, 40, kWhite);
  tk::Label label;
  // The height of 375 twips is 25 pixels, so the label covers rows 5 to 29.
  label.create(win, {.caption = "000",
                     .left = 0,
                     .top = to_twips(5),
                     .width = to_twips(100),
                     .height = 375,
                     .font = {"Century", 18, true},
                     .fore = layout(kBlack)});
  const QImage img = grab(win.widget());
  int lowest = -1;
  // After the loop lowest holds the last row with any ink, or -1 if the label drew nothing.
  for (int y = 5; y < 30; ++y) {
    if (differing(img, QRect(0, y, 100, 1), kWhite) > 0) lowest = y;
  }
  ASSERT_GE(lowest, 0);
  // Row 29 is the last row of the label. Ink ending at row 28 or above leaves a blank row, which
  // tells whole digits from cut ones.
  EXPECT_LT(lowest, 29) << "the digits run into the bottom edge of the label and are cut";
  EXPECT_GT(differing(img, QRect(0, 20, 100, 5), kWhite), 0) << "the digits' lower half is drawn";
}

TEST_F(Widgets, LabelTextFollowsItsAlignment) {
  make_window(120, 20, kWhite);
  tk::Label left, right;
  left.create(win, {.caption = "X", .width = to_twips(120), .height = to_twips(10), .font = {"Century", 6}});
  right.create(win, {.caption = "X",
                     .top = to_twips(10),
                     .width = to_twips(120),
                     .height = to_twips(10),
                     .font = {"Century", 6},
                     .align = tk::Align::Right});
  const QImage img = grab(win.widget());
  EXPECT_GT(differing(img, QRect(0, 0, 20, 10), kWhite), 0);
  // The label is as wide as the window, so an empty right end shows that the text was aligned and
  // not just confined by a narrow box.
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
  // A 40x20 rect at (10, 5) covers columns 10 to 49 and rows 5 to 24, so these four points are its
  // corner pixels.
  EXPECT_EQ(at(img, 10, 5), kBlack);
  EXPECT_EQ(at(img, 49, 5), kBlack);
  EXPECT_EQ(at(img, 10, 24), kBlack);
  EXPECT_EQ(at(img, 49, 24), kBlack);
  EXPECT_EQ(at(img, 30, 5), kBlack);
  // The inner area starts one pixel in on each side, which fixes the line at one pixel thick.
  EXPECT_EQ(differing(img, QRect(11, 6, 38, 18), kBlue), 0);
  EXPECT_EQ(at(img, 9, 5), kGreen);
  EXPECT_EQ(at(img, 50, 25), kGreen);
  label.set_border(false);
  img = grab(win.widget());
  // Without the border the fill must also reach the pixels the line had covered, hence the full
  // 40x20 rect.
  EXPECT_EQ(differing(img, QRect(10, 5, 40, 20), kBlue), 0);
}

TEST_F(Widgets, ALabelWithoutAFontOfItsOwnTakesTheWindowsFont) {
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
  EXPECT_EQ(tk::font_pixels(plain.font().points), tk::font_pixels(14));
  EXPECT_TRUE(plain.font().bold);
  const QImage img = grab(win.widget());
  // Both labels have the same caption and size, one 30 pixels below the other, so equal strips
  // mean that the inherited font paints just like the explicit one.
  EXPECT_EQ(img.copy(0, 0, 100, 30), img.copy(0, 30, 100, 30));
  // Two blank strips would be equal as well, so some ink is required too.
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
  // The label ends at column 49, so ink from column 50 on would be text running out of it.
  EXPECT_EQ(differing(img, QRect(50, 0, 50, 60), kWhite), 0);
  EXPECT_GT(differing(img, QRect(10, 25, 40, 15), kWhite), 0);  // a second line
  label.set_caption("");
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
  // The square covers pixels 5 to 24 in both directions. Its 3-pixel line takes 5 to 7 and 22 to
  // 24 and leaves 8 to 21 hollow.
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
  // The circle starts at -240 / 15 = -16 pixels, so it spans box columns -16 to 3 and shows in
  // just four of them. In the count of 400 below, a black or red pixel of the 20x20 box differs
  // from one of the two colours and counts once, while a third colour would count twice and raise
  // the sum.
  const QImage img = grab(win.widget());
  EXPECT_EQ(at(img, 10 + 0, 10 + 10), kRed);   // the circle's right half, in the box
  EXPECT_EQ(at(img, 10 + 0, 10 + 0), kBlack);  // corner of its rect: outside the circle
  EXPECT_EQ(at(img, 10 + 12, 10 + 10), kBlack);
  // In window pixels the circle would span columns -6 to 13, so this point lies within it and
  // stays white because the box clips it.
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
  // The 3x2 picture covers columns 5 to 7 and rows 6 to 7. The two white checks read the first
  // pixel past its right and bottom edges.
  EXPECT_EQ(at(img, 5, 6), kRed);
  EXPECT_EQ(at(img, 7, 7), kRed);
  EXPECT_EQ(at(img, 8, 7), kWhite);
  EXPECT_EQ(at(img, 5, 8), kWhite);
}

}  // namespace
