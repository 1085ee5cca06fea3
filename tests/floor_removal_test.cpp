// The removal show: blink, star flash, removal with scoring, the in-game bonus and its window, and how
// the show interleaves with the shout's wait.
#include <vector>

#include "tests/floor_fixture.h"

namespace {

class FloorRemovalTest : public StillFloorTest {
 protected:
  void SetUp() override {
    StillFloorTest::SetUp();
    h.f.impact = 15;
    h.f.score = 0;
    h.f.prog_putpara();
  }

  // Lays a floor where 'a'..'f' are girls 1..6 to be marked, and starts the show as a shout or a
  // cocktail hands it over.
  void start_show(const Rows& floor, int by_cocktail = 0) {
    lay(floor);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        if (marked_letter(floor[y][x])) h.f.kieru[x][y] = 1;
    h.f.busyflag = 1;
    h.f.cocktail_kieru = by_cocktail;
    h.f.naranda_count = 0;
    h.f.tim_naranda.set_enabled(true);
  }

  // Marks `count` girls on the floor (red, away from the hero at (8,8)) and removes them at once.
  void remove_now(int count) {
    // clang-format off
    lay({".........",
         ".........",
         ".........",
         ".........",
         ".........",
         ".........",
         ".........",
         ".........",
         "........H"});
    // clang-format on
    for (int n = 0; n < count; ++n) {
      h.put(n % 8, n / 8, 1);
      h.f.kieru[n % 8][n / 8] = 1;
    }
    h.f.busyflag = 1;
    h.f.prog_kieru();
  }
};

// clang-format off
const Rows kThreeReds = {".........",
                         ".........",
                         ".........",
                         ".........",
                         "..aaa....",
                         ".........",
                         ".........",
                         ".........",
                         "........H"};
const Rows kFiveCross = {".........",
                         "....e....",
                         "...eee...",
                         "....e....",
                         ".........",
                         ".........",
                         ".........",
                         ".........",
                         "........H"};
// clang-format on

TEST_F(FloorRemovalTest, BlinkThenStarsThenEmptyCellsByTick) {
  // Blink ticks of 100 ms show tile, girl, tile, girl, tile; five star ticks of 50 ms show frames
  // 0, 1, 2, 0, 1; then the cells are empty, scored, and the show ends after the removal sound.
  set_length("se_3.wav", 300);
  const long long t0 = h.now();
  start_show(kThreeReds);
  for (int n = 1; n <= 5; ++n) {
    h.run_to(t0 + 100 * n + 1);
    for (int x = 2; x <= 4; ++x) {
      if (n % 2 == 1) {
        EXPECT_TRUE(h.cell_is_tile(x, 4)) << "blink tick " << n;
      } else {
        EXPECT_TRUE(h.cell_is_chara(x, 4, 1, 0)) << "blink tick " << n;
      }
    }
  }
  EXPECT_EQ(h.play_times("se_3.wav"), std::vector<long long>{t0 + 500});
  EXPECT_TRUE(h.f.tim_light.enabled()) << "the flash's light show";
  EXPECT_EQ(h.f.light_count, 0);
  const int frames[5] = {0, 1, 2, 0, 1};
  for (int n = 1; n <= 4; ++n) {
    h.run_to(t0 + 500 + 50 * n + 1);
    for (int x = 2; x <= 4; ++x)
      EXPECT_EQ(h.cell(x, 4), h.expected_star(frames[n - 1])) << "flash tick " << n;
    EXPECT_EQ(h.f.area[2][4], 1) << "the girls stay in the grid through the flash";
  }
  // The removal waits for its sound; what it did first is seen from inside that wait.
  check_at(t0 + 751, [&] {
    for (int x = 2; x <= 4; ++x) {
      EXPECT_TRUE(h.cell_is_tile(x, 4));
      EXPECT_EQ(h.f.area[x][4], 0);
    }
    EXPECT_EQ(count_marks(), 0);
    EXPECT_EQ(h.f.score, 3);
    EXPECT_EQ(h.f.impact, 12);
    EXPECT_EQ(h.f.lbl_gamewin[0].caption(), " 300");
    EXPECT_EQ(h.f.lbl_gamewin[3].caption(), "12");
    EXPECT_EQ(h.f.busyflag, 1) << "still waiting for the removal sound";
    EXPECT_FALSE(h.f.tim_flanime.enabled());
  });
  h.run_to(t0 + 801);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_TRUE(h.f.tim_flanime.enabled());
  EXPECT_FALSE(h.f.pic_bonuswin.visible());
  EXPECT_EQ(h.f.bonus, 0);
}

TEST_F(FloorRemovalTest, BonusByCountAndLevel) {
  // Four or more girls of one shout earn the bonus of the table, doubled on HARD, shown in points.
  struct Case {
    int count, level, units;
  };
  const Case cases[] = {
      {1, 1, 0},    {3, 1, 0},    {3, 2, 0},    {4, 1, 5},    {4, 2, 10},   {4, 0, 5},     {5, 1, 10},
      {5, 2, 20},   {6, 1, 20},   {8, 1, 20},   {9, 1, 50},   {11, 2, 100}, {12, 1, 100},  {13, 1, 100},
      {14, 1, 200}, {15, 2, 400}, {16, 1, 300}, {17, 1, 300}, {18, 1, 500}, {18, 2, 1000}, {30, 0, 500},
  };
  effects_off();
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + " level " + std::to_string(c.level));
    h.f.gamelevel = c.level;
    h.f.score = 100;
    h.f.impact = 100;
    h.f.pic_bonuswin.set_visible(false);
    h.f.tim_bonuswin.set_enabled(false);
    remove_now(c.count);
    EXPECT_EQ(h.f.bonus, c.units);
    EXPECT_EQ(h.f.score, 100 + c.count + c.units);
    EXPECT_EQ(h.f.impact, 100 - c.count);
    EXPECT_EQ(h.f.pic_bonuswin.visible(), c.units > 0);
    EXPECT_EQ(h.f.busyflag, c.units > 0 ? 1 : 0) << "the bonus window's last tick ends a bonus show";
    if (c.units > 0) {
      EXPECT_EQ(h.f.lbl_bonus[0].caption(), std::to_string(100 * c.units));
      EXPECT_EQ(h.f.lbl_bonus[1].caption(), std::to_string(100 * c.units));
      EXPECT_EQ(h.f.lbl_gamewin[0].caption(), " " + std::to_string(100 + c.count + c.units) + "00");
    }
  }
}

TEST_F(FloorRemovalTest, ScoreCapComesBeforeTheBonus) {
  // 29998 and five girls: 30000 after the girls, 30010 after the bonus; the next removal caps it again.
  set_length("se_3.wav", 400);
  set_length("se_2.wav", 300);
  h.f.score = 29998;
  const long long t0 = h.now();
  start_show(kFiveCross);
  check_at(t0 + 751, [&] {
    EXPECT_EQ(h.f.score, 30000);
    EXPECT_EQ(h.f.lbl_gamewin[0].caption(), " 3000000");
  });
  check_at(t0 + 901, [&] {
    EXPECT_EQ(h.f.score, 30010);
    EXPECT_EQ(h.f.lbl_gamewin[0].caption(), " 3001000");
    EXPECT_EQ(h.f.lbl_bonus[0].caption(), "1000");
  });
  ASSERT_TRUE(h.run_until([&] { return h.f.busyflag == 0; }, 3000));
  EXPECT_EQ(h.f.score, 30010);

  effects_off();
  remove_now(3);
  EXPECT_EQ(h.f.score, 30000);
}

TEST_F(FloorRemovalTest, BonusWindowBlinksFifteenTicksThenFreesTheHero) {
  // The labels show on odd ticks and hide on even ones; the 15th shows them, hides the window and
  // clears the busy flag, so a second window shows its labels from its first tick.
  effects_off();
  const long long t0 = h.now();
  remove_now(4);
  ASSERT_TRUE(h.f.pic_bonuswin.visible());
  for (int n = 1; n <= 15; ++n) {
    h.run_to(t0 + 100 * n + 1);
    EXPECT_EQ(h.f.lbl_bonus[0].visible(), n % 2 == 1) << "tick " << n;
    EXPECT_EQ(h.f.lbl_bonus[1].visible(), n % 2 == 1) << "tick " << n;
    EXPECT_EQ(h.f.pic_bonuswin.visible(), n < 15) << "tick " << n;
    EXPECT_EQ(h.f.busyflag, n < 15 ? 1 : 0) << "tick " << n;
  }
  EXPECT_FALSE(h.f.tim_bonuswin.enabled());

  h.f.gamelevel = kv::level_hard;
  remove_now(5);
  EXPECT_TRUE(h.f.pic_bonuswin.visible());
  EXPECT_TRUE(h.f.lbl_bonus[0].visible());
  EXPECT_EQ(h.f.lbl_bonus[0].caption(), "2000");
}

TEST_F(FloorRemovalTest, CocktailRemovalScoresNothing) {
  // A cocktail's girls vanish with se_cocktail, no score, no IMPACT, no bonus, and the floor resumes.
  for (int girls : {2, 4}) {
    SCOPED_TRACE(std::to_string(girls) + " girls");
    set_length("se_4.wav", 400);
    // clang-format off
    const Rows floor = girls == 2 ? Rows{".........",
                                         ".........",
                                         ".........",
                                         "....a....",
                                         "....Hb...",
                                         ".........",
                                         ".........",
                                         ".........",
                                         "........."}
                                  : Rows{".........",
                                         ".........",
                                         ".........",
                                         "....a....",
                                         "...cHb...",
                                         "....d....",
                                         ".........",
                                         ".........",
                                         "........."};
    // clang-format on
    h.f.score = 40;
    h.f.impact = 9;
    h.f.prog_putpara();
    const int kieru_before = h.count("se_3.wav", "play");
    const long long t0 = h.now();
    start_show(floor, 1);
    h.run_to(t0 + 501);
    EXPECT_EQ(h.play_times("se_4.wav").back(), t0 + 500);
    check_at(t0 + 751, [&] {
      EXPECT_EQ(count_marks(), 0);
      EXPECT_EQ(h.f.busyflag, 1) << "waiting for se_cocktail";
    });
    ASSERT_TRUE(h.run_until([&] { return h.f.busyflag == 0; }, 1000));
    EXPECT_EQ(h.now(), t0 + 900);
    EXPECT_EQ(h.f.score, 40);
    EXPECT_EQ(h.f.impact, 9);
    EXPECT_EQ(h.f.lbl_gamewin[0].caption(), " 4000");
    EXPECT_EQ(h.f.lbl_gamewin[3].caption(), "9");
    EXPECT_FALSE(h.f.pic_bonuswin.visible());
    EXPECT_EQ(h.f.cocktail_kieru, 0);
    EXPECT_TRUE(h.f.tim_flanime.enabled());
    EXPECT_EQ(h.count("se_3.wav", "play"), kieru_before);
    freeze_animations();
  }
}

TEST_F(FloorRemovalTest, LastGirlsCallTheStageClearAfterTheStartSound) {
  // IMPACT 2 and five girls: IMPACT stops at 0, all five score, the bonus window opens and the stage
  // clear starts only when se_start has ended, the window still blinking.
  set_length("se_3.wav", 100);
  set_length("se_2.wav", 400);
  h.f.impact = 2;
  const long long t0 = h.now();
  start_show(kFiveCross);
  check_at(t0 + 751, [&] {
    EXPECT_EQ(h.f.impact, 0);
    EXPECT_EQ(h.f.score, 15) << "five girls and the bonus of five";
    EXPECT_TRUE(h.f.pic_bonuswin.visible());
  });
  check_at(t0 + 750 + 399, [&] { EXPECT_EQ(h.f.scene, kv::scene_play) << "se_start still sounds"; });
  ASSERT_TRUE(h.run_until([&] { return h.f.scene == kv::scene_clear; }, 2000));
  EXPECT_EQ(h.now(), t0 + 750 + 400);
  EXPECT_TRUE(h.f.pic_bonuswin.visible()) << "the window blinks on, hidden with the play screen";
  EXPECT_EQ(h.f.busyflag, 1);
  ASSERT_TRUE(h.run_until([&] { return !h.f.pic_bonuswin.visible(); }, 2000));
  EXPECT_EQ(h.now(), t0 + 750 + 1500);
  EXPECT_EQ(h.f.busyflag, 0);
}

TEST_F(FloorRemovalTest, ShortShoutLetsTheShowRunOnAfterTheKey) {
  // A shout shorter than the blink: the key returns first, the hero dances two frames and stops, the
  // floor sways again while the girls still blink, and play keys are ignored until the show ends.
  set_length("se_1.wav", 250);
  set_length("se_3.wav", 100);
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "..111....",
       ".........",
       ".........",
       ".........",
       "........H"});
  // clang-format on
  const long long t0 = h.now();
  h.key(tk::vk::kX);
  EXPECT_EQ(h.now(), t0 + 250);
  EXPECT_EQ(h.f.keyflag, 1);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_TRUE(h.f.tim_flanime.enabled());
  EXPECT_EQ(h.cell(8, 8), h.expected_dazuz(0)) << "second dance frame, from idle frame 0";
  h.key(tk::vk::kLeft);
  EXPECT_EQ(h.f.chara_x, 8) << "busy: the step is ignored";
  h.run_to(t0 + 301);
  EXPECT_FALSE(h.f.tim_dazuz.enabled()) << "the first tick with the gate open ends the dance";
  EXPECT_EQ(h.cell(8, 8), h.expected_dazuz(0));
  h.run_to(t0 + 250 + 401);
  EXPECT_TRUE(h.cell_is_chara(8, 8, 0, 1)) << "the idle sway is back";
  h.run_to(t0 + 851);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(h.f.score, 3);
}

TEST_F(FloorRemovalTest, LongShoutHoldsTheKeyWhileTheWholeRemovalRuns) {
  // A shout longer than blink, flash and removal: the girls are gone and scored inside the key's wait,
  // and the hero dances until the shout ends.
  set_length("se_1.wav", 1500);
  set_length("se_3.wav", 100);
  // clang-format off
  lay(Rows{".........",
           ".........",
           ".........",
           ".........",
           "..111....",
           ".........",
           ".........",
           ".........",
           "........H"});
  // clang-format on
  const long long t0 = h.now();
  std::vector<int> dance;
  check_at(t0 + 900, [&] {
    EXPECT_EQ(h.f.busyflag, 0);
    EXPECT_EQ(h.f.score, 3);
    EXPECT_EQ(h.f.keyflag, 0);
  });
  for (int n = 1; n <= 14; ++n) {
    h.at(t0 + 100 * n + 1,
         [&, n] { dance.push_back(h.cell(8, 8) == h.expected_dazuz(n % 2 == 1 ? 1 : 0) ? 1 : 0); });
  }
  h.key(tk::vk::kX);
  EXPECT_EQ(h.now(), t0 + 1500);
  EXPECT_EQ(dance, std::vector<int>(14, 1)) << "dance cells 1, 0, 1, ... every 100 ms";
  EXPECT_EQ(h.f.keyflag, 1);
}

TEST_F(FloorRemovalTest, EffectsOffShowNoShoutDanceButTheShowRuns) {
  // With effects off the key returns at once and the gate is open before the dance's first tick.
  effects_off();
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "..111....",
       ".........",
       ".........",
       ".........",
       "........H"});
  // clang-format on
  const long long t0 = h.now();
  h.key(tk::vk::kX);
  EXPECT_EQ(h.now(), t0);
  for (int n = 1; n <= 8; ++n) {
    h.run_to(t0 + 100 * n + 1);
    EXPECT_NE(h.cell(8, 8), h.expected_dazuz(0)) << n;
    EXPECT_NE(h.cell(8, 8), h.expected_dazuz(1)) << n;
  }
  EXPECT_EQ(h.f.area[2][4], 0);
  EXPECT_EQ(h.f.score, 3);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(h.count("se_1.wav", "play"), 0);
}

TEST_F(FloorRemovalTest, StageClearInsideTheShoutKeepsTheGateShut) {
  // The clear begins inside the shout's wait; when the key returns the gate stays closed, and the
  // shout dance goes on unseen.
  set_length("se_1.wav", 1500);
  set_length("se_3.wav", 100);
  h.f.impact = 3;
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "..111....",
       ".........",
       ".........",
       ".........",
       "........H"});
  // clang-format on
  h.key(tk::vk::kX);
  EXPECT_EQ(h.f.scene, kv::scene_clear);
  EXPECT_EQ(h.f.keyflag, 0);
  EXPECT_FALSE(h.f.pic_gamewin.visible());
  h.run(600);
  EXPECT_TRUE(h.f.tim_dazuz.enabled());
  EXPECT_FALSE(h.f.tim_anime.enabled()) << "restarted after the key, stopped itself at its first tick";
}

}  // namespace
