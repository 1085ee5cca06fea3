// The stage clear: the clear screen, its jingle, the bonus tally and the road on to the next stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"
#include "toolkit/keys.h"

namespace {

class ShellClear : public ::testing::Test {
 protected:
  Harness h;
  long long clear_at = 0;
  static constexpr long long kTick = 2000;  // tim_clear
  static constexpr long long kStep = 50;    // tim_clearbonus

  void SetUp() override {
    h.give_length("quilm.wav", 100);
    h.give_length("se_1.wav", 100);
    h.give_length("se_2.wav", 100);
    h.give_length("se_5.wav", 100);
    for (const char* music : {"bgm_0.mid", "bgm_1.mid", "bgm_2.mid", "bgm_3.mid", "bgm_B.mid"}) {
      h.give_length(music, 60000);
    }
    h.give_length("bgm_D.mid", 1000);
  }

  // A stage in play is cleared as the removal show would clear it, with these cocktails and score.
  void clear_stage(int stage, int cocktails, int score) {
    h.start_stage(stage);
    h.f.cocktail = cocktails;
    h.f.score = score;
    clear_at = h.now();
    h.f.prog_clear();
  }

  // Runs the tally out and returns the score after each of its ticks.
  std::vector<int> scores_per_tick(long long first_tick_at) {
    std::vector<int> scores;
    long long t = first_tick_at;
    while (h.f.lbl_clear[7].visible() == false) {
      h.run_to(t);
      scores.push_back(h.f.score);
      t += kStep;
      if (scores.size() > 100) break;
    }
    return scores;
  }
};

// First stage with four cocktails: 5000 and 10000 of bonus, counted in ten ticks, 150 in all.
TEST_F(ShellClear, FirstStageWithFourCocktails) {
  clear_stage(0, 4, 0);
  EXPECT_EQ(h.f.scene, kv::scene_clear);
  EXPECT_EQ(h.f.keyflag, 0);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_EQ(h.visible_screen(), &h.f.pic_clear);
  EXPECT_EQ(h.f.lbl_clear[0].caption(), "STAGE  1");
  EXPECT_EQ(h.f.lbl_clear[4].caption(), " 000");
  EXPECT_EQ(h.f.lbl_clear[5].caption(), " 5000");
  EXPECT_EQ(h.f.lbl_clear[6].caption(), " 10000");
  EXPECT_FALSE(h.f.lbl_clear[7].visible());
  EXPECT_FALSE(h.f.tim_anime.enabled());
  EXPECT_FALSE(h.f.tim_flanime.enabled());
  EXPECT_EQ(h.play_times("bgm_D.mid"), std::vector<long long>{clear_at});
  EXPECT_FALSE(h.f.tim_bgmcheck.enabled()) << "the clear jingle plays once";
  EXPECT_EQ(h.play_times("se_1.wav").back(), clear_at);

  h.run_to(clear_at + kTick + kStep - 1);
  EXPECT_EQ(h.f.score, 0) << "the tally starts 50 ms after the clear timer's tick";
  EXPECT_EQ(scores_per_tick(clear_at + kTick + kStep),
            (std::vector<int>{20, 40, 60, 80, 100, 110, 120, 130, 140, 150}));
  EXPECT_EQ(h.now(), clear_at + kTick + 10 * kStep);
  EXPECT_TRUE(h.f.lbl_clear[7].visible());
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(h.f.lbl_clear[4].caption(), " 15000");
  EXPECT_EQ(h.f.lbl_clear[5].caption(), " 000");
  EXPECT_EQ(h.f.lbl_clear[6].caption(), " 000");
  h.run(2000);
  EXPECT_EQ(h.f.score, 150) << "the tally stops when both bonuses are spent";
}

// Without a cocktail only the clear bonus runs down.
TEST_F(ShellClear, NoCocktailLeftGivesNoCocktailBonus) {
  clear_stage(0, 0, 7);
  EXPECT_EQ(h.f.lbl_clear[4].caption(), " 700");
  EXPECT_EQ(h.f.lbl_clear[6].caption(), " 000");
  EXPECT_EQ(scores_per_tick(clear_at + kTick + kStep), (std::vector<int>{17, 27, 37, 47, 57}));
}

// The bonuses grow with the stage and the cocktails left (four earn an extra 2000); the tally lasts as
// long as the larger bonus takes at 1000 a tick, and the score ends with both.
TEST_F(ShellClear, BonusesFollowStageAndCocktails) {
  struct Case {
    int stage, cocktails;
    const char* label;
    const char* clear_text;
    const char* cocktail_text;
    std::size_t ticks;
    int score_after;
  };
  const Case cases[] = {
      {1, 1, "STAGE  2", " 10000", " 2000", 10, 120}, {2, 4, "STAGE  3", " 15000", " 10000", 15, 250},
      {3, 3, "STAGE  4", " 20000", " 6000", 20, 260}, {4, 0, "STAGE  5", " 25000", " 000", 25, 250},
      {5, 2, "STAGE  6", " 30000", " 4000", 30, 340},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Harness g;
    g.give_length("quilm.wav", 100);
    g.give_length("bgm_D.mid", 1000);
    g.start_stage(c.stage);
    g.f.cocktail = c.cocktails;
    g.f.score = 0;
    const long long t = g.now();
    g.f.prog_clear();
    EXPECT_EQ(g.f.lbl_clear[0].caption(), c.label);
    EXPECT_EQ(g.f.lbl_clear[5].caption(), c.clear_text);
    EXPECT_EQ(g.f.lbl_clear[6].caption(), c.cocktail_text);
    ASSERT_TRUE(g.run_until([&] { return g.f.lbl_clear[7].visible(); }, 10000));
    EXPECT_EQ(g.now(), t + kTick + kStep * static_cast<long long>(c.ticks));
    EXPECT_EQ(g.f.score, c.score_after);
  }
}

// A score at or past the cap shows as it is, then the first tick sets it to 30000, where it stays.
TEST_F(ShellClear, ScorePastTheCapIsCutAtTheFirstTick) {
  clear_stage(0, 4, 30100);
  EXPECT_EQ(h.f.lbl_clear[4].caption(), " 3010000");
  const auto scores = scores_per_tick(clear_at + kTick + kStep);
  EXPECT_EQ(scores, std::vector<int>(10, 30000));
  EXPECT_EQ(h.f.lbl_clear[4].caption(), " 3000000");
  EXPECT_EQ(h.f.lbl_clear[5].caption(), " 000");
  EXPECT_EQ(h.f.lbl_clear[6].caption(), " 000");
}

// What does not fit under the cap is lost, while the bonuses still run down to 0.
TEST_F(ShellClear, TallyStopsAddingAtTheCap) {
  clear_stage(0, 4, 29950);
  EXPECT_EQ(scores_per_tick(clear_at + kTick + kStep),
            (std::vector<int>{29970, 29990, 30000, 30000, 30000, 30000, 30000, 30000, 30000, 30000}));
}

// A jingle longer than the clear timer holds the tally until it ends; Z is dropped until the prompt.
TEST_F(ShellClear, LongJingleHoldsTheTallyAndZWaitsForThePrompt) {
  h.set_length("bgm_D.mid", 3000);
  h.start_stage(0);
  const long long t = h.now();
  for (long long dt : {1LL, 1999LL, 2000LL, 2500LL, 3000LL, 3100LL, 3499LL}) h.key_at(t + dt, tk::vk::kZ);
  h.f.cocktail = 4;
  h.f.prog_clear();
  h.run_to(t + 3049);
  EXPECT_EQ(h.f.score, 0);
  h.run_to(t + 3050);
  EXPECT_EQ(h.f.score, 20);
  h.run_to(t + 3499);
  EXPECT_FALSE(h.f.lbl_clear[7].visible());
  h.run_to(t + 3500);
  EXPECT_TRUE(h.f.lbl_clear[7].visible());
  EXPECT_EQ(h.f.scene, kv::scene_clear);
  EXPECT_EQ(h.f.stage, 0);
  h.key(tk::vk::kX);  // any other key does nothing
  EXPECT_EQ(h.f.scene, kv::scene_clear);
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.f.stage, 1);
  EXPECT_EQ(h.f.scene, kv::scene_play);
}

// With music off there is no jingle: the tally starts 50 ms after the clear timer's tick.
TEST_F(ShellClear, MusicOffStartsTheTallyAfterTheTimer) {
  h.start_stage(0);
  ASSERT_TRUE(h.click(h.f.mnb_mci[0]));
  h.f.cocktail = 0;
  const long long t = h.now();
  h.f.prog_clear();
  EXPECT_EQ(h.count("bgm_D.mid", "play"), 0);
  EXPECT_EQ(h.f.bgmno, kv::bgm_clear);
  ASSERT_TRUE(h.run_until([this] { return h.f.lbl_clear[7].visible(); }, 10000));
  EXPECT_EQ(h.now(), t + kTick + 5 * kStep);
}

// Z after the prompt goes on: straight into the next stage, or through the intro after stages 3 and 6.
TEST_F(ShellClear, ZLeadsToTheNextStageOrItsIntro) {
  struct Case {
    int stage;
    int next_scene;
    const char* first_line;  // of the intro, or "" for none
  };
  for (const Case c : {Case{0, kv::scene_play, ""}, Case{1, kv::scene_play, ""},
                       Case{2, kv::scene_stagedemo, "ごめんなさい、少し見くびっていたみたい…。"},
                       Case{4, kv::scene_play, ""},
                       Case{5, kv::scene_stagedemo, "おめでとう、あなたはすべてのステージで"}}) {
    SCOPED_TRACE("cleared stage index " + std::to_string(c.stage));
    Harness g;
    g.give_length("quilm.wav", 100);
    g.give_length("bgm_D.mid", 100);
    g.give_length("bgm_B.mid", 60000);
    g.start_stage(c.stage);
    g.f.prog_clear();
    ASSERT_TRUE(g.run_until([&] { return g.f.keyflag == 1; }, 10000));
    const int title_music = g.count("bgm_B.mid", "play");
    g.key(tk::vk::kZ);
    EXPECT_FALSE(g.f.pic_clear.visible());
    EXPECT_EQ(g.f.stage, c.stage + 1);
    EXPECT_EQ(g.f.scene, c.next_scene);
    if (c.next_scene == kv::scene_stagedemo) {
      EXPECT_EQ(g.count("bgm_B.mid", "play"), title_music + 1) << "the intro comes over the title music";
      EXPECT_EQ(g.f.lbl_demowin[0].caption(), c.first_line);
      EXPECT_EQ(g.visible_screen(), &g.f.pic_demowin);
      EXPECT_EQ(g.f.keyflag, 1);
    } else {
      EXPECT_EQ(g.count("bgm_B.mid", "play"), title_music);
      EXPECT_EQ(g.visible_screen(), &g.f.pic_gamewin);
      EXPECT_EQ(g.f.lbl_gamewin[4].caption(), "STAGE  " + std::to_string(c.stage + 2));
    }
  }
}

// The last shout of a stage opens the clear screen, with the cocktails left at that moment.
TEST_F(ShellClear, LastRemovalOfAStageOpensTheClearScreen) {
  h.start_stage(0);
  // clang-format off
  h.lay_floor({
      ".........",
      ".........",
      ".........",
      ".........",
      "111.H....",
      ".........",
      ".........",
      ".........",
      ".........",
  });
  // clang-format on
  h.f.impact = 3;
  h.f.cocktail = 2;
  h.key(tk::vk::kX);
  ASSERT_TRUE(h.run_until([this] { return h.f.scene == kv::scene_clear; }, 10000));
  EXPECT_EQ(h.visible_screen(), &h.f.pic_clear);
  EXPECT_EQ(h.f.lbl_clear[6].caption(), " 4000");
  ASSERT_TRUE(h.run_until([this] { return h.f.keyflag == 1; }, 10000));
  EXPECT_EQ(h.f.score, 3 + 50 + 40);
}

}  // namespace
