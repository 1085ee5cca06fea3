// Game over: the frozen floor under the game-over picture, the jingle, then the ranking screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"

namespace {

class ShellGameOver : public ::testing::Test {
 protected:
  Harness h;
  static constexpr long long kShow = 3000;  // tim_gameover

  void SetUp() override {
    h.give_length("quilm.wav", 100);
    h.give_length("se_1.wav", 100);
    h.give_length("se_2.wav", 100);
    h.give_length("se_5.wav", 100);
    for (const char* music : {"bgm_0.mid", "bgm_1.mid", "bgm_2.mid", "bgm_A.mid", "bgm_B.mid"}) {
      h.give_length(music, 60000);
    }
    h.give_length("bgm_E.mid", 1000);
  }
};

// G starts the show at once; when it is over the play screen goes and the ranking screen opens.
TEST_F(ShellGameOver, GiveUpShowsTheGameOverThenTheRanking) {
  h.start_stage(0);
  const long long t = h.now();
  h.key(tk::vk::kG);
  EXPECT_EQ(h.now(), t) << "the game over does not wait";
  EXPECT_EQ(h.f.scene, kv::scene_play);
  EXPECT_TRUE(h.f.pic_gameover.visible());
  EXPECT_EQ(h.visible_screen(), &h.f.pic_gamewin);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_EQ(h.f.keyflag, 1) << "the play key reopens the gate; the busy flag holds the keys";
  EXPECT_EQ(h.f.block_count, 4);
  EXPECT_TRUE(h.f.tim_dazuz.enabled());
  EXPECT_FALSE(h.f.tim_anime.enabled());
  EXPECT_FALSE(h.f.tim_flanime.enabled());
  EXPECT_EQ(h.play_times("bgm_E.mid"), std::vector<long long>{t});
  EXPECT_EQ(h.play_times("se_1.wav"), std::vector<long long>{t});
  EXPECT_FALSE(h.f.tim_bgmcheck.enabled()) << "the jingle plays once";

  h.run_to(t + kShow - 1);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_gamewin);
  EXPECT_EQ(h.f.scene, kv::scene_play);
  h.run_to(t + kShow);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_ranking);
  EXPECT_FALSE(h.f.pic_gameover.visible()) << "hidden for the next play screen";
}

// The show lasts until the jingle has ended; with music off it lasts the timer's 3000 ms.
TEST_F(ShellGameOver, ShowLastsTheLongerOfTimerAndJingle) {
  struct Case {
    long long jingle_ms;
    bool music_on;
    long long ranking_after;
  };
  for (const Case c : {Case{1000, true, 3000}, Case{5000, true, 5000}, Case{5000, false, 3000}}) {
    SCOPED_TRACE("jingle " + std::to_string(c.jingle_ms) + (c.music_on ? " ms" : " ms, music off"));
    Harness g;
    g.give_length("quilm.wav", 100);
    g.give_length("bgm_E.mid", c.jingle_ms);
    g.start_stage(0);
    if (!c.music_on) {
      ASSERT_TRUE(g.click(g.f.mnb_mci[0]));
    }
    const long long t = g.now();
    g.key(tk::vk::kG);
    EXPECT_EQ(g.count("bgm_E.mid", "play"), c.music_on ? 1 : 0);
    EXPECT_EQ(g.count("se_1.wav", "play"), 1) << "the shout sounds with music off too";
    // The jingle's stop wait runs inside the timer's tick, so look from an event of its own.
    bool still_in_play = false;
    g.at(t + c.ranking_after - 1, [&] { still_in_play = g.f.scene == kv::scene_play; });
    ASSERT_TRUE(g.run_until([&] { return g.f.scene == kv::scene_ranking; }, 20000));
    EXPECT_TRUE(still_in_play);
    EXPECT_EQ(g.now(), t + c.ranking_after);
  }
}

// Keys during the show reach the play commands and are ignored there: the floor stays as it was.
TEST_F(ShellGameOver, KeysDuringTheShowChangeNothing) {
  h.start_stage(1);
  const long long t = h.now();
  h.key(tk::vk::kG);
  int area_before[9][9];
  std::memcpy(area_before, h.f.area, sizeof area_before);
  const int x = h.f.chara_x, y = h.f.chara_y, cocktails = h.f.cocktail;
  const int dances = h.count("se_0.wav", "play");
  long long at = t + 100;
  for (int vk : {tk::vk::kLeft, tk::vk::kUp, tk::vk::kRight, tk::vk::kDown, tk::vk::kZ, tk::vk::kX,
                 tk::vk::kC, tk::vk::kG}) {
    h.key_at(at, vk);
    at += 300;
  }
  bool checked = false;
  h.at(t + kShow - 1, [&] {
    checked = true;
    EXPECT_EQ(h.f.scene, kv::scene_play);
    EXPECT_EQ(h.f.chara_x, x);
    EXPECT_EQ(h.f.chara_y, y);
    EXPECT_EQ(h.f.cocktail, cocktails);
    EXPECT_EQ(std::memcmp(area_before, h.f.area, sizeof area_before), 0);
    EXPECT_EQ(h.count("se_0.wav", "play"), dances);
    EXPECT_EQ(h.count("se_4.wav", "play"), 0);
    EXPECT_EQ(h.f.keyflag, 1);
  });
  h.run_to(t + kShow);
  EXPECT_TRUE(checked);
  EXPECT_EQ(h.f.scene, kv::scene_ranking);
}

// A game over keeps the stage reached: after the ranking, C on the title continues there.
TEST_F(ShellGameOver, StageReachedSurvivesForContinue) {
  h.start_stage(2);
  h.f.score = 5;
  h.key(tk::vk::kG);
  ASSERT_TRUE(h.run_until([this] { return h.f.scene == kv::scene_ranking && h.f.keyflag == 1; }, 10000));
  h.key(tk::vk::kZ);
  ASSERT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.f.stage, 2);
  EXPECT_EQ(h.f.score, 0);
  EXPECT_EQ(h.f.cocktail, 4);
  h.key(tk::vk::kC);
  EXPECT_EQ(h.f.scene, kv::scene_play);
  EXPECT_EQ(h.f.lbl_gamewin[4].caption(), "STAGE  3");
}

// An EASY game that ends with a score goes back to the title, not to the ranking.
TEST_F(ShellGameOver, EasyGameWithAScoreReturnsToTheTitle) {
  h.start_stage(0, kv::level_easy);
  h.f.score = 12;
  const long long t = h.now();
  h.key(tk::vk::kG);
  h.run_to(t + kShow);
  EXPECT_EQ(h.f.scene, kv::scene_title);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_title);
  EXPECT_EQ(h.f.keyflag, 1);
}

}  // namespace
