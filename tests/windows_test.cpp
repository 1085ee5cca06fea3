// The three small windows: the staff splash, the how-to-play window and the version window.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/support/fatal_message.h"
#include "toolkit/keys.h"
#include "windows/form2.h"
#include "windows/form3.h"
#include "windows/form4.h"

namespace {

class WindowsHelp : public ::testing::Test {
 protected:
  Harness h;
  void SetUp() override {
    h.set_length("quilm.wav", 100);
    h.boot_to_title();
  }
};

// The splash shows the staff picture in the middle of the screen, and the credit unloads it.
TEST(WindowsSplash, ShowsTheStaffPictureUntilTheCredit) {
  Harness h;
  Form4 splash(h.f.sys);
  EXPECT_FALSE(splash.win.visible());
  splash.Form_Load();
  EXPECT_TRUE(splash.win.visible());
  EXPECT_EQ(splash.win.style(), tk::WindowStyle::Splash);
  const auto staff = tk::Picture::from_file(h.path("staff.jpg"));
  ASSERT_TRUE(staff.has_value());
  EXPECT_EQ(splash.pic_staff.picture().image(), staff->image());

  h.load();
  EXPECT_EQ(h.f.form4, nullptr);
  EXPECT_TRUE(h.f.win.visible());
}

// Without staff.jpg the program ends before anything is shown, naming the file.
TEST(WindowsSplash, MissingStaffPictureIsFatal) {
  Harness h({.remove_files = {"staff.jpg"}});
  Form4 splash(h.f.sys);
  const std::string message = fatal_message_of([&] { splash.Form_Load(); });
  EXPECT_NE(message.find("staff.jpg"), std::string::npos) << message;
  EXPECT_FALSE(splash.win.visible());
}

// Choosing How to play twice shows one window; the picture is not loaded again.
TEST_F(WindowsHelp, HowToPlayOpensOnce) {
  ASSERT_TRUE(h.click(h.f.mnb_help[0]));
  ASSERT_NE(h.f.form3, nullptr);
  Form3* first = h.f.form3.get();
  EXPECT_TRUE(first->win.visible());
  EXPECT_EQ(first->win.caption(), "ゲームの説明");
  EXPECT_TRUE(first->cmb_manual.enabled());
  EXPECT_TRUE(first->cmb_manual.is_default());
  EXPECT_TRUE(first->cmb_manual.has_focus());
  EXPECT_EQ(first->vsc_manual.value(), 0);
  EXPECT_EQ(first->lbl_manual.top(), 120);
  std::filesystem::remove(h.path("manual.jpg"));  // a second load would now be fatal
  ASSERT_TRUE(h.click(h.f.mnb_help[0]));
  EXPECT_EQ(h.f.form3.get(), first);
  EXPECT_TRUE(first->win.visible());
}

// The scroll bar moves the text: top = 120 - value, the arrows by 500, the track by 2000.
TEST_F(WindowsHelp, ScrollBarMovesTheText) {
  h.f.mnb_help_Click(0);
  Form3& w = *h.f.form3;
  struct Case {
    int set;
    int top;
  };
  for (const Case c :
       {Case{2000, -1880}, Case{10000, -9880}, Case{12000, -9880}, Case{-5, 120}, Case{7, 113}}) {
    w.vsc_manual.set_value(c.set);
    EXPECT_EQ(w.lbl_manual.top(), c.top) << "value " << c.set;
  }
  w.vsc_manual.set_value(0);
  w.vsc_manual.step_small(+1);
  EXPECT_EQ(w.lbl_manual.top(), 120 - 500);
  w.vsc_manual.step_large(+1);
  EXPECT_EQ(w.lbl_manual.top(), 120 - 2500);
  w.vsc_manual.step_small(-1);
  EXPECT_EQ(w.lbl_manual.top(), 120 - 2000);
  EXPECT_EQ(w.pic_manual.top(), 0) << "the picture stays; only the text moves";
}

// OK closes and destroys the window; the next opening starts again at the top with a fresh picture.
TEST_F(WindowsHelp, HowToPlayReopensAtTheTop) {
  h.f.mnb_help_Click(0);
  h.f.form3->vsc_manual.set_value(5000);
  h.f.form3->cmb_manual.click();
  EXPECT_EQ(h.f.form3, nullptr);
  h.run(10);
  h.f.mnb_help_Click(0);
  ASSERT_NE(h.f.form3, nullptr);
  EXPECT_EQ(h.f.form3->vsc_manual.value(), 0);
  EXPECT_EQ(h.f.form3->lbl_manual.top(), 120);
  EXPECT_TRUE(h.f.form3->cmb_manual.enabled());
}

// The close box closes the window like OK; the game goes on behind it throughout.
TEST_F(WindowsHelp, CloseBoxClosesTheWindows) {
  h.f.mnb_help_Click(0);
  h.f.mnb_help_Click(2);
  h.f.form3->win.request_close();
  h.f.form2->win.request_close();
  EXPECT_EQ(h.f.form3, nullptr);
  EXPECT_EQ(h.f.form2, nullptr);
  h.run(10);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.f.keyflag, 1);
}

// A window shown again before the closed one is gone is a fresh window, and both are sound.
TEST_F(WindowsHelp, ReopeningRightAfterOkMakesAFreshWindow) {
  h.f.mnb_help_Click(2);
  Form2* old = h.f.form2.get();
  old->cmb_version.click();
  h.f.mnb_help_Click(2);
  ASSERT_NE(h.f.form2, nullptr);
  EXPECT_TRUE(h.f.form2->win.visible());
  EXPECT_TRUE(h.f.form2->cmb_version.enabled());
  h.run(10);  // the closed one is destroyed now
  ASSERT_NE(h.f.form2, nullptr);
  EXPECT_TRUE(h.f.form2->win.visible());
  h.f.form2->cmb_version.click();
  h.run(10);
  EXPECT_EQ(h.f.form2, nullptr);
}

// A missing manual.jpg ends the program when the window opens, naming the file.
TEST(WindowsHowToPlay, MissingManualPictureIsFatal) {
  Harness h({.remove_files = {"manual.jpg"}});
  h.set_length("quilm.wav", 100);
  h.boot_to_title();
  const std::string message = fatal_message_of([&] { h.click(h.f.mnb_help[0]); });
  EXPECT_NE(message.find("manual.jpg"), std::string::npos) << message;
}

// The OK button is disabled until the window has loaded.
TEST(WindowsHowToPlay, OkIsEnabledByTheLoad) {
  Harness h;
  bool closed = false;
  Form3 w(h.f.sys, [&] { closed = true; });
  EXPECT_FALSE(w.cmb_manual.enabled());
  w.cmb_manual.click();  // a disabled button does nothing
  EXPECT_FALSE(closed);
  w.Form_Load();
  EXPECT_TRUE(w.cmb_manual.enabled());
  EXPECT_FALSE(w.pic_manual.picture().empty());
}

// The instructions are 49 lines, each ended by CR LF, with the sections in their order.
TEST(WindowsHowToPlay, InstructionsFollowTheirStructure) {
  Harness h;
  Form3 w(h.f.sys, [] {});
  const std::string& text = w.lbl_manual.caption();
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  EXPECT_EQ(from, text.size()) << "the last line ends with CR LF too";
  ASSERT_EQ(lines.size(), 49u);
  for (const auto& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  std::size_t previous = 0;
  for (const char* heading : {"【ゲームの内容】", "【ゲームのルール】", "●お邪魔キャラクタの紹介",
                              "【難易度の設定】", "【操作方法】", "●ゲーム中", "●タイトル画面",
                              "●ランキング登録", "●その他の場面", "【ゲームのポイント】"}) {
    std::size_t index = previous;
    while (index < lines.size() && lines[index] != heading) ++index;
    ASSERT_LT(index, lines.size()) << heading << " missing or out of order";
    if (std::string(heading) == "【難易度の設定】") {
      EXPECT_TRUE(lines[index - 1].empty() && lines[index - 2].empty()) << "two blank lines before it";
    }
    previous = index;
  }
}

// The version window opens once, centred on the main window, and OK closes it.
TEST_F(WindowsHelp, VersionOpensOnceAndOkClosesIt) {
  ASSERT_TRUE(h.click(h.f.mnb_help[2]));
  ASSERT_NE(h.f.form2, nullptr);
  Form2* first = h.f.form2.get();
  EXPECT_EQ(first->win.caption(), "バージョン情報");
  EXPECT_EQ(first->win.back_color(), tk::syscolor::kHighlightText);
  EXPECT_EQ(first->lbl_version[0].caption(), h.f.win.caption());
  EXPECT_EQ(first->lbl_version[1].caption(), "ver.1.10");
  EXPECT_TRUE(first->cmb_version.enabled());
  EXPECT_TRUE(first->cmb_version.is_default());
  EXPECT_TRUE(first->cmb_version.has_focus());
  ASSERT_TRUE(h.click(h.f.mnb_help[2]));
  EXPECT_EQ(h.f.form2.get(), first);
  first->cmb_version.click();
  EXPECT_EQ(h.f.form2, nullptr);
  h.run(10);
}

// The Help windows stay available in every scene after the credit, and the game goes on behind them.
TEST(WindowsHelpInPlay, HelpWorksDuringAGame) {
  Harness h;
  h.set_length("quilm.wav", 100);
  h.start_stage(0);
  EXPECT_TRUE(h.click(h.f.mnb_help[0]));
  EXPECT_TRUE(h.click(h.f.mnb_help[2]));
  h.key(tk::vk::kRight);
  EXPECT_EQ(h.f.chara_x, 5);
  EXPECT_EQ(h.f.scene, kv::scene_play);
}

// Enter closes either window at once: OK is the default button.
TEST_F(WindowsHelp, EnterPressesOk) {
  h.f.mnb_help_Click(2);
  QTest::keyClick(h.f.form2->win.top_widget(), Qt::Key_Return);
  EXPECT_EQ(h.f.form2, nullptr);
  h.f.mnb_help_Click(0);
  QTest::keyClick(h.f.form3->win.top_widget(), Qt::Key_Return);
  EXPECT_EQ(h.f.form3, nullptr);
  h.run(10);
}

}  // namespace
