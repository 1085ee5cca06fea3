// The toolkit's buttons, scroll bars and dialogs.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <utility>
#include <vector>

#include "tests/toolkit_widgets.h"

namespace {

using namespace widgets_test;

// A 200 by 100 window with a default button and a scroll bar from 0 to 50. The handlers only
// record what reaches them, so a test compares ok_clicks, changes and keys with what it did.
struct Dialog : Widgets {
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
    bar.on_change = [this] { changes.push_back(bar.value()); };
    win.on_key_down = [this](int vk, int shift) { keys.emplace_back(vk, shift); };
  }
  // Searches by type alone, which is enough while the window holds one scroll bar and one button.
  QScrollBar* native_bar() { return win.top_widget()->findChild<QScrollBar*>(); }
  QPushButton* native_ok() { return win.top_widget()->findChild<QPushButton*>(); }
};

// Clicks come both through the toolkit and straight from the native button, and neither may count
// while it is disabled.
TEST_F(Dialog, ADisabledButtonDoesNotClick) {
  ok.click();
  EXPECT_EQ(ok_clicks, 1);
  ok.set_enabled(false);
  ok.click();
  native_ok()->click();
  EXPECT_EQ(ok_clicks, 1);
  ok.set_enabled(true);
  native_ok()->click();
  EXPECT_EQ(ok_clicks, 2);
  EXPECT_TRUE(native_ok()->isDefault());
  EXPECT_EQ(ok.caption(), "OK");
}

TEST_F(Dialog, NativeWidgetsKeepTheirKeysWithoutKeyPreview) {
  // Shown first, because a widget has no window handle until its native window exists.
  win.show();
  bar.set_value(0);
  native_bar()->setFocus();
  QWindow* handle = win.top_widget()->windowHandle();
  QTest::keyClick(handle, Qt::Key_Down);
  QTest::keyClick(handle, Qt::Key_PageDown);
  // From 0, Down adds the small change of 1, then Page Down the large change of 10. Setting the
  // bar to 0 beforehand reported nothing.
  EXPECT_EQ(changes, (std::vector<int>{1, 11}));
  QTest::keyClick(handle, Qt::Key_Return);  // the default button, though the bar has the focus
  EXPECT_EQ(ok_clicks, 1);
  EXPECT_TRUE(keys.empty());
  // With key preview the window's handler has every key and the bar does not move.
  win.key_preview = true;
  QTest::keyClick(handle, Qt::Key_Down);
  EXPECT_EQ(changes.size(), 2u);
  // The same Down key now arrives as code 40 with shift state 0.
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{40, 0}}));
}

TEST_F(Dialog, ScrollBarReportsEachChangeButNotTheDrag) {
  bar.set_value(70);  // clamped
  bar.set_value(50);  // no change
  bar.step_small(-1);
  bar.step_large(-1);
  // 70 is cut to the maximum and reported as 50, setting 50 again is silent, then the steps take
  // off 1 and 10.
  EXPECT_EQ(changes, (std::vector<int>{50, 49, 39}));
  EXPECT_EQ(native_bar()->value(), 39);
  changes.clear();
  QScrollBar* s = native_bar();
  s->setSliderDown(true);
  s->setSliderPosition(30);
  s->setSliderPosition(20);
  EXPECT_TRUE(changes.empty());
  s->setSliderDown(false);
  // Letting go reports the final position once; the 30 passed on the way never shows up.
  EXPECT_EQ(changes, (std::vector<int>{20}));
  EXPECT_EQ(bar.value(), 20);
  s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(changes, (std::vector<int>{20, 21}));
}

TEST_F(Dialog, TheCloseBoxAsksTheWindow) {
  win.show();
  int asked = 0;
  // This handler counts without closing anything, so the window must still be visible afterwards.
  // With no handler set, a close request hides it.
  win.on_close_request = [&] { ++asked; };
  win.top_widget()->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(win.top_widget()->isVisible());
  win.on_close_request = nullptr;
  win.request_close();
  EXPECT_FALSE(win.visible());
  EXPECT_FALSE(win.top_widget()->isVisible());
}

}  // namespace
