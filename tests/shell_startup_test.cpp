// Start-up: the staff splash, the eleven screen pictures, the maker's credit with its jingle, and the
// way into the title.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/support/fatal_message.h"
#include "toolkit/keys.h"
#include "windows/form4.h"

namespace {

int letter(char c) { return tk::vk::kA + (c - 'A'); }

// The message of the fatal error that start-up ends with, or "" when it ends without one.
std::string fatal_message_of_load(Harness& h) {
  return fatal_message_of([&h] { h.load(); });
}

}  // namespace

// The credit lasts the timer's 2000 ms, or until the jingle ends when that is later.
TEST(ShellCredit, LastsTwoSecondsOrUntilTheJingleEnds) {
  struct Case {
    long long jingle_ms;
    long long title_at;
  };
  for (const Case c : {Case{500, 2000}, Case{1999, 2000}, Case{2000, 2000}, Case{3500, 3500}}) {
    SCOPED_TRACE("jingle " + std::to_string(c.jingle_ms) + " ms");
    Harness h;
    h.set_length("quilm.wav", c.jingle_ms);
    // The credit's stop wait runs inside the timer's tick, so look from an event of its own.
    bool credit_still_up = false;
    h.at(c.title_at - 1, [&] {
      credit_still_up = h.f.scene == kv::scene_appstart && h.visible_screen() == &h.f.pic_qmcredit;
    });
    h.load();
    EXPECT_EQ(h.visible_screen(), &h.f.pic_qmcredit);
    EXPECT_TRUE(h.f.win.visible());
    ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_title; }, 10000));
    EXPECT_TRUE(credit_still_up);
    EXPECT_EQ(h.now(), c.title_at);
    EXPECT_EQ(h.visible_screen(), &h.f.pic_title);
  }
}

// The jingle plays once on the music channel as the credit appears, whatever the music switch.
TEST(ShellCredit, PlaysTheJingleOnceOnTheMusicChannel) {
  Harness h;
  h.set_length("quilm.wav", 3000);
  h.boot_to_title();
  ASSERT_EQ(h.play_times("quilm.wav"), std::vector<long long>{0});
  for (const auto& e : h.sys.media_log()) {
    if (e.file == "quilm.wav") {
      EXPECT_EQ(e.kind, tk::ChannelKind::Music);
    }
  }
  EXPECT_EQ(h.f.bgmno, kv::bgm_title) << "the jingle does not count as a music request";
}

// Without its jingle the credit still runs its 2000 ms.
TEST(ShellCredit, MissingJingleLeavesTheTimerAlone) {
  Harness h({.remove_files = {"quilm.wav"}});
  h.load();
  h.run_to(1999);
  EXPECT_EQ(h.f.scene, kv::scene_appstart);
  h.run_to(2000);
  EXPECT_EQ(h.f.scene, kv::scene_title);
}

// Keys pressed during the credit are dropped, and none of them acts once the title is up.
TEST(ShellCredit, KeysDuringTheCreditAreLost) {
  Harness h;
  h.set_length("quilm.wav", 3000);
  for (long long t : {0LL, 100LL, 1999LL, 2000LL, 2999LL}) {
    for (int vk : {tk::vk::kZ, tk::vk::kX, tk::vk::kC}) h.key_at(t, vk);
  }
  h.boot_to_title();
  EXPECT_EQ(h.now(), 3000);
  h.run(2000);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.count("se_2.wav", "play"), 0);
  EXPECT_EQ(h.count("se_5.wav", "play"), 0);
  EXPECT_TRUE(h.f.pic_title.visible());
}

// Until the credit ends no menu item can be chosen, by mouse or by shortcut.
TEST(ShellCredit, MenusAreShutUntilTheCreditEnds) {
  Harness h;
  h.set_length("quilm.wav", 3000);
  bool tried = false;
  // At 2500 ms, inside the wait for the jingle.
  h.at(2500, [&] {
    tried = true;
    for (tk::MenuItem* item : {&h.f.mnb_gamelevel[0], &h.f.mnb_gamelevel[2], &h.f.mnb_mci[0], &h.f.mnb_mci[1],
                               &h.f.mnb_option[4], &h.f.mnb_help[0], &h.f.mnb_help[2]}) {
      EXPECT_FALSE(h.click(*item)) << item->caption();
    }
    for (char c : {'E', 'N', 'H', 'B', 'S', 'Q', 'M', 'V'}) {
      EXPECT_NO_THROW(h.key(letter(c), tk::kCtrlMask)) << "Ctrl+" << c;
    }
  });
  h.load();
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_title; }, 10000));
  EXPECT_TRUE(tried);
  EXPECT_EQ(h.now(), 3000);
  EXPECT_TRUE(h.f.mnb_gamelevel[1].checked());
  EXPECT_FALSE(h.f.mnb_gamelevel[0].checked());
  EXPECT_FALSE(h.f.mnb_gamelevel[2].checked());
  EXPECT_TRUE(h.f.mnb_mci[0].checked());
  EXPECT_TRUE(h.f.mnb_mci[1].checked());
  EXPECT_EQ(h.f.form2, nullptr);
  EXPECT_EQ(h.f.form3, nullptr);
  EXPECT_EQ(h.count("bgm_B.mid", "open"), 1) << "the music switch was never touched";

  // From the title on, both menus answer.
  EXPECT_TRUE(h.f.mnb_menu[0].enabled());
  EXPECT_TRUE(h.f.mnb_menu[1].enabled());
  EXPECT_TRUE(h.click(h.f.mnb_mci[1]));
  EXPECT_FALSE(h.f.mnb_mci[1].checked());
}

// The title opens on stage index 0 at NORMAL, with the level menu and its label agreeing.
TEST(ShellCredit, EndsOnStageZeroAtNormal) {
  Harness h;
  h.load();
  EXPECT_EQ(h.f.gamelevel, kv::level_easy) << "the level is empty until the credit ends";
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_title; }, 10000));
  EXPECT_EQ(h.f.stage, 0);
  EXPECT_EQ(h.f.gamelevel, kv::level_normal);
  EXPECT_TRUE(h.f.mnb_gamelevel[1].checked());
  EXPECT_EQ(h.f.lbl_gamewin[8].caption(), "NORMAL");
  EXPECT_FALSE(h.f.pic_qmcredit.visible());
}

// Start-up runs in its order: splash, pictures, effect channels, credit; the splash is gone by then.
TEST(ShellStartup, SplashCoversTheLoadingAndGoesBeforeTheCredit) {
  Harness h;
  h.load();
  EXPECT_EQ(h.f.form4, nullptr);
  EXPECT_TRUE(h.f.win.key_preview);
  EXPECT_EQ(h.f.scene, kv::scene_appstart);
  EXPECT_EQ(h.f.keyflag, 0);
  // The six effect channels opened before the jingle.
  int opened_effects = 0;
  for (const auto& e : h.sys.media_log()) {
    if (e.command == "open" && e.kind == tk::ChannelKind::Effect) ++opened_effects;
    if (e.file == "quilm.wav" && e.command == "open") {
      EXPECT_EQ(opened_effects, 6);
    }
  }
  EXPECT_EQ(opened_effects, 6);
}

// Each screen picture ends up behind its own picture box.
TEST(ShellStartup, LoadsEachScreenPictureIntoItsBox) {
  Harness h;
  h.load();
  const std::vector<std::pair<std::string, const tk::PictureBox*>> pictures = {
      {"title.jpg", &h.f.pic_title},       {"gameback.jpg", &h.f.pic_gamewin},
      {"ichatch.jpg", &h.f.pic_demowin},   {"clear.jpg", &h.f.pic_clear},
      {"ending.jpg", &h.f.pic_ending},     {"ranking.jpg", &h.f.pic_ranking},
      {"dazuz.jpg", &h.f.pic_startzedro},  {"go_g.jpg", &h.f.pic_go[0]},
      {"go_o.jpg", &h.f.pic_go[1]},        {"gameover.jpg", &h.f.pic_gameover},
      {"bonuswin.jpg", &h.f.pic_bonuswin},
  };
  for (const auto& [file, box] : pictures) {
    const auto expected = tk::Picture::from_file(h.path(file));
    ASSERT_TRUE(expected.has_value()) << file;
    EXPECT_FALSE(box->picture().empty()) << file;
    EXPECT_EQ(box->picture().image(), expected->image()) << file;
  }
}

// A missing screen picture or staff picture ends start-up with a message naming the file, before the
// main window is ever shown.
TEST(ShellStartup, MissingPictureIsFatalAndNamesTheFile) {
  for (const char* file :
       {"staff.jpg", "title.jpg", "gameback.jpg", "ichatch.jpg", "clear.jpg", "ending.jpg", "ranking.jpg",
        "dazuz.jpg", "go_g.jpg", "go_o.jpg", "gameover.jpg", "bonuswin.jpg"}) {
    SCOPED_TRACE(file);
    Harness h({.remove_files = {file}});
    const std::string message = fatal_message_of_load(h);
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("not found"), std::string::npos) << message;
    EXPECT_FALSE(h.f.win.visible());
    EXPECT_TRUE(h.sys.media_log().empty()) << "start-up went on to the channels";
  }
}

// A picture file that cannot be decoded is as fatal as a missing one, and says so.
TEST(ShellStartup, UnreadablePictureIsFatalAndNamesTheFile) {
  Harness h;
  std::ofstream(h.path("clear.jpg"), std::ios::trunc) << "not a picture";
  const std::string message = fatal_message_of_load(h);
  EXPECT_NE(message.find("clear.jpg"), std::string::npos) << message;
  EXPECT_NE(message.find("not a picture"), std::string::npos) << message;
  // Loading stopped there: the splash still covers the hidden main window, no channel was opened.
  ASSERT_NE(h.f.form4, nullptr);
  EXPECT_TRUE(h.f.form4->win.visible());
  EXPECT_FALSE(h.f.win.visible());
  EXPECT_TRUE(h.sys.media_log().empty());
}

// The pictures load in their fixed order, so of two missing files the earlier one is reported.
TEST(ShellStartup, ReportsTheFirstMissingPictureInLoadingOrder) {
  Harness h({.remove_files = {"bonuswin.jpg", "ranking.jpg", "gameover.jpg"}});
  const std::string message = fatal_message_of_load(h);
  EXPECT_NE(message.find("ranking.jpg"), std::string::npos) << message;
}
