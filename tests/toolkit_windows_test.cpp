// The toolkit's windows and picture boxes: the client area, what is shown, stacking, lightweight painting,
// and controls that outlive their window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "tests/toolkit_widgets.h"
#include "toolkit/keys.h"

namespace {

using namespace widgets_test;

// Sizes are given in twips but checked in pixels at 15 twips each: 7695 / 15 = 513 and 6240 / 15 =
// 416. The menu is added after the window exists, so the bar must push the client area down rather
// than take height from it.
TEST_F(Widgets, TheClientAreaHasExactlyItsSizeBelowTheMenuBar) {
  win.create(
      {.caption = "KOSTRAVE", .style = tk::WindowStyle::Main, .client_width = 7695, .client_height = 6240});
  tk::MenuItem top;
  top.create_top(win, "オプション(&O)");
  QWidget* client = win.widget();
  EXPECT_EQ(client->size(), QSize(513, 416));
  auto* bar = win.top_widget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->height(), 0);
  EXPECT_EQ(client->y(), bar->height());
  // Equal minimum and maximum sizes are what stop the user resizing the window. The bar's height
  // is added to the 416 client rows, so the outer size depends on the style's menu height and
  // can't be a constant.
  EXPECT_EQ(win.top_widget()->minimumSize(), win.top_widget()->maximumSize());
  EXPECT_EQ(win.top_widget()->maximumSize(), QSize(513, 416 + bar->height()));
  EXPECT_EQ(win.top_widget()->windowTitle(), "KOSTRAVE");
  EXPECT_FALSE(win.top_widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(win.top_widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Visibility is tested one link at a time: box, parent, window. A box's own flag stays set while
// an ancestor is hidden, so inner needs no call of its own to appear once outer and the window are
// shown.
TEST_F(Widgets, ShownOnScreenNeedsTheBoxItsParentsAndTheWindow) {
  make_window(40, 40);
  tk::PictureBox outer, inner;
  outer.create(win, {.width = to_twips(30), .height = to_twips(30), .visible = false});
  inner.create(outer, {.width = to_twips(10), .height = to_twips(10)});
  EXPECT_FALSE(inner.shown_on_screen());
  outer.set_visible(true);
  EXPECT_FALSE(inner.shown_on_screen());  // the window is hidden
  win.show();
  EXPECT_TRUE(inner.shown_on_screen());
  EXPECT_TRUE(inner.widget()->isVisible());
  inner.set_visible(false);
  EXPECT_FALSE(inner.shown_on_screen());
  EXPECT_FALSE(inner.widget()->isVisible());
  // outer is still flagged visible here, so only the hidden window can make this false.
  win.hide();
  EXPECT_FALSE(outer.shown_on_screen());
}

// Qt puts a later sibling on top by default, so this order has to be arranged by the toolkit.
// Front covers pixels 0 to 19 and back covers 10 to 29 on both axes, which leaves 10 to 19 as the
// overlap.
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
  const QImage img = grab(win.widget());
  EXPECT_EQ(at(img, 5, 5), kRed);
  EXPECT_EQ(at(img, 15, 15), kRed);  // the overlap
  EXPECT_EQ(at(img, 25, 25), kGreen);
  EXPECT_EQ(at(img, 35, 35), kWhite);
  // Moving keeps the order.
  back.set_left(0);
  // Both boxes are 20 pixels square, so at (0, 0) back is entirely covered and green anywhere
  // would mean that the move had raised it.
  back.set_top(0);
  EXPECT_EQ(back.widget()->pos(), QPoint(0, 0));
  EXPECT_EQ(at(grab(win.widget()), 15, 15), kRed);
}

// The child box covers pixels 0 to 9, the first label 0 to 19 and the second 15 to 34, so each
// sampled point isolates one pair of layers. The child is created before the labels, which shows
// that its place above them doesn't come from creation order.
TEST_F(Widgets, LightweightsArePaintedAboveTheImageAndBeneathChildBoxes) {
  make_window(40, 40);
  tk::PictureBox screen;
  screen.create(win, {.width = to_twips(40), .height = to_twips(40), .back = layout(kWhite)});
  tk::PictureBox child;
  child.create(screen,
               {.left = 0, .top = 0, .width = to_twips(10), .height = to_twips(10), .back = layout(kRed)});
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
  EXPECT_EQ(at(img, 17, 17), kBlue);  // the earlier label over the later one
  EXPECT_EQ(at(img, 30, 30), kGreen);
  EXPECT_EQ(at(img, 38, 2), kWhite);
  // Hiding the first label must uncover what lies beneath: the second label at (17, 17) and the
  // box's own background at (12, 12). A new grab is needed each time because img is a snapshot.
  first.set_visible(false);
  EXPECT_EQ(at(grab(screen.widget()), 17, 17), kGreen);
  EXPECT_EQ(at(grab(screen.widget()), 12, 12), kWhite);
}

// The border takes two pixels on each side from the box's outer size, so 20 by 16 leaves an image
// of 16 by 12, spanning columns 2 to 17 and rows 2 to 13. Dark shades at the top left and light
// ones at the bottom right give the sunken look.
TEST_F(Widgets, ABorderedBoxDrawsASunkenBorderAroundItsImage) {
  make_window(40, 40);
  tk::PictureBox box;
  box.create(win, {.left = 0,
                   .top = 0,
                   .width = to_twips(20),
                   .height = to_twips(16),
                   .back = layout(kRed),
                   .border = true});
  EXPECT_EQ(box.image_width_px(), 16);
  EXPECT_EQ(box.image_height_px(), 12);
  const QImage img = grab(win.widget());
  EXPECT_EQ(at(img, 0, 0), 0x808080u);
  EXPECT_EQ(at(img, 1, 1), kBlack);
  EXPECT_EQ(at(img, 19, 15), kWhite);
  EXPECT_EQ(at(img, 18, 14), 0xC0C0C0u);
  EXPECT_EQ(at(img, 2, 2), kRed);
  EXPECT_EQ(at(img, 17, 13), kRed);
  // Its image sits inside the border.
  Store green(solid(1, 1, kGreen));
  // Drawing coordinates start at the image, not the widget: a blit to (0, 0) lands on widget pixel
  // (2, 2).
  tk::bit_blt(box, 0, 0, 15, 15, green.s, 0, 0, tk::Rop::SrcCopy);
  EXPECT_EQ(at(grab(win.widget()), 2, 2), kGreen);
}

TEST(Windows, AnOkButtonMayDestroyItsOwnWindow) {
  // Regression guard: the button's widget must outlive the click that destroys its control.
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
  // Members are destroyed in reverse order, so the button and label go before the window they were
  // created in. The opposite order is covered by the next test.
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
  form->ok.on_click = [&] { form.reset(); };
  form->win.show();
  // QPointer becomes null when the widget is deleted, so it can still be tested after the form
  // that led to it is gone.
  QPointer<QPushButton> native = form->win.top_widget()->findChild<QPushButton*>();
  ASSERT_TRUE(native);
  QTest::mouseClick(native, Qt::LeftButton);
  EXPECT_EQ(form, nullptr);
  // No event loop runs in this test, so a deletion postponed with deleteLater stays queued until
  // it is flushed here. Without this call the widget could still exist at the next check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(native);
}

// The controls are declared outside the inner block, so the window is destroyed first. sys is
// declared before them all and therefore outlives both.
TEST(Windows, ControlsMayOutliveTheirWindow) {
  tk::VirtualPlatform sys{std::filesystem::temp_directory_path().string()};
  tk::PictureBox box;
  tk::Label label;
  tk::Button button;
  tk::MenuItem top, item;
  {
    tk::Window win(sys);
    win.create({.client_width = 600, .client_height = 600});
    box.create(win, {.width = 300, .height = 300});
    label.create(box, {.caption = "x", .width = 150, .height = 150});
    button.create(win, {.caption = "b", .width = 300, .height = 300});
    top.create_top(win, "menu");
    item.create(top, "item", {tk::vk::kA, true});
  }
  // The native widget goes with the window, and the box must report null rather than keep a
  // dangling pointer. The calls that follow must then work on the controls' own state, without a
  // widget behind them.
  EXPECT_EQ(box.widget(), nullptr);
  box.set_visible(true);
  label.set_caption("y");
  button.set_enabled(false);
  item.set_checked(true);
  // A menu item can still be clicked, and reports success, after its menu bar has gone.
  EXPECT_TRUE(item.click());
}

}  // namespace
