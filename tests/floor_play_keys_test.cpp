// The play keys: steps of the hero, the busy flag, giving up and the stuck rule.
#include "tests/floor_fixture.h"

namespace {

class FloorPlayKeysTest : public StillFloorTest {
 protected:
  int plays() const {
    int n = 0;
    for (const auto& e : h.sys.media_log()) n += e.command == "play";
    return n;
  }
};

TEST_F(FloorPlayKeysTest, StepsMoveTheHeroOrSwayHimInPlace) {
  // Arrows step onto empty cells; walls, characters and every other key leave him where he is, and
  // every such key toggles his frame.
  struct Case {
    const char* name;
    int hx, hy, key, to_x, to_y;
  };
  const Case cases[] = {
      {"left at the left wall", 0, 4, tk::vk::kLeft, 0, 4},
      {"up at the top wall", 4, 0, tk::vk::kUp, 4, 0},
      {"right at the right wall", 8, 4, tk::vk::kRight, 8, 4},
      {"down at the bottom wall", 4, 8, tk::vk::kDown, 4, 8},
      {"right into a girl", 2, 2, tk::vk::kRight, 2, 2},
      {"down into a potted plant", 6, 6, tk::vk::kDown, 6, 6},
      {"up into a black suit", 6, 2, tk::vk::kUp, 6, 2},
      {"left onto an empty cell", 4, 4, tk::vk::kLeft, 3, 4},
      {"right onto an empty cell", 4, 4, tk::vk::kRight, 5, 4},
      {"up onto an empty cell", 4, 4, tk::vk::kUp, 4, 3},
      {"down onto an empty cell", 4, 4, tk::vk::kDown, 4, 5},
      {"space", 4, 4, tk::vk::kSpace, 4, 4},
      {"enter", 4, 4, tk::vk::kReturn, 4, 4},
      {"a digit", 4, 4, tk::vk::k0 + 5, 4, 4},
      {"shift", 4, 4, tk::vk::kShift, 4, 4},
      {"a function key", 4, 4, tk::vk::kF1, 4, 4},
      {"the letter A", 4, 4, tk::vk::kA, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // clang-format off
    lay({".........",
         "......8..",
         "...1.....",
         ".........",
         ".........",
         ".........",
         ".........",
         "......9..",
         "........."});
    // clang-format on
    h.f.chara_x = c.hx;
    h.f.chara_y = c.hy;
    h.f.anime_frame = 0;
    h.f.draw_chara(c.hx, c.hy, 0, 0);
    const int sounds = plays();
    h.key(c.key);
    EXPECT_EQ(h.f.chara_x, c.to_x);
    EXPECT_EQ(h.f.chara_y, c.to_y);
    EXPECT_EQ(h.f.anime_frame, 1);
    EXPECT_TRUE(h.cell_is_chara(c.to_x, c.to_y, 0, 1)) << "the hero in his other frame";
    if (c.to_x != c.hx || c.to_y != c.hy) {
      EXPECT_TRUE(h.cell_is_tile(c.hx, c.hy)) << "the cell he left";
    }
    EXPECT_EQ(h.f.area[3][2], 1);
    EXPECT_EQ(h.f.area[6][7], 9);
    EXPECT_EQ(h.f.area[6][1], 8);
    EXPECT_EQ(plays(), sounds) << "a step is silent";
    EXPECT_EQ(h.f.keyflag, 1);
    EXPECT_TRUE(h.f.tim_anime.enabled());
    freeze_animations();
  }
}

TEST_F(FloorPlayKeysTest, KeyWhileBusyChangesNothingAndKeepsTheSwayRhythm) {
  // While busy a key moves nobody, toggles no frame and does not restart the idle animation.
  const long long t0 = h.now();
  h.f.tim_anime.set_enabled(true);
  h.f.busyflag = 1;
  h.at(t0 + 200, [&] { h.key(tk::vk::kRight); });
  h.run_to(t0 + 201);
  EXPECT_EQ(h.f.chara_x, 4);
  EXPECT_EQ(h.f.anime_frame, 0);
  EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 0));
  h.run_to(t0 + 401);
  EXPECT_EQ(h.f.anime_frame, 1) << "the idle tick came at its old time";
}

TEST_F(FloorPlayKeysTest, AcceptedKeyRestartsTheSwayPeriod) {
  // Every key that is not ignored starts the hero's 400 ms anew.
  const long long t0 = h.now();
  h.f.tim_anime.set_enabled(true);
  h.at(t0 + 200, [&] { h.key(tk::vk::kSpace); });
  h.run_to(t0 + 401);
  EXPECT_EQ(h.f.anime_frame, 1) << "only the key's toggle";
  h.run_to(t0 + 601);
  EXPECT_EQ(h.f.anime_frame, 0) << "the first tick after the key";
}

TEST_F(FloorPlayKeysTest, HoldingAnArrowWalksUntilSomethingStopsHim) {
  // Each repeat is a key of its own: three steps to the girl, then only the frame toggles.
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "1...H....",
       ".........",
       ".........",
       ".........",
       "........."});
  // clang-format on
  for (int n = 0; n < 5; ++n) h.key(tk::vk::kLeft);
  EXPECT_EQ(h.f.chara_x, 1);
  EXPECT_EQ(h.f.anime_frame, 1);
  for (int x = 2; x <= 4; ++x) EXPECT_TRUE(h.cell_is_tile(x, 4)) << x;
  EXPECT_TRUE(h.cell_is_chara(1, 4, 0, 1));
}

TEST_F(FloorPlayKeysTest, GiveUpEndsTheGameAndTheHudKeepsTheOldCount) {
  // G sets the count to 0 without showing it, and the game-over show starts with the idle sway off.
  h.f.cocktail = 3;
  h.f.prog_putpara();
  h.key(tk::vk::kG);
  EXPECT_EQ(h.f.cocktail, 0);
  EXPECT_EQ(h.f.block_count, 4);
  EXPECT_EQ(h.f.lbl_gamewin[6].caption(), "3");
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_TRUE(h.f.pic_gameover.visible());
  EXPECT_FALSE(h.f.tim_anime.enabled());
  EXPECT_EQ(h.f.keyflag, 1) << "play keys still arrive, and are ignored";
  h.key(tk::vk::kLeft);
  EXPECT_EQ(h.f.chara_x, 4);
}

TEST_F(FloorPlayKeysTest, StuckDanceWithACocktailLeftRunsTheAutomaticCocktail) {
  // Four blocked sides with a girl beside the hero: the cocktail is spent and the hero keeps swaying.
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       "....1....",
       "...2H3...",
       "....1....",
       ".........",
       ".........",
       "........."});
  // clang-format on
  h.f.cocktail = 1;
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.f.block_count, 4);
  EXPECT_EQ(h.f.cocktail, 0);
  EXPECT_EQ(h.f.lbl_gamewin[6].caption(), "0");
  EXPECT_EQ(count_marks(), 4);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_TRUE(h.f.tim_anime.enabled());
  EXPECT_FALSE(h.f.tim_flanime.enabled()) << "the floor waits for the removal";
  EXPECT_FALSE(h.f.pic_gameover.visible());
}

TEST_F(FloorPlayKeysTest, StuckDanceWithNoCocktailLeftEndsTheGame) {
  // No cocktail left: game over, and the idle animation does not draw over the game-over dance.
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       "....1....",
       "...2H3...",
       "....1....",
       ".........",
       ".........",
       "........."});
  // clang-format on
  h.f.cocktail = 0;
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.f.busyflag, 1);
  EXPECT_TRUE(h.f.pic_gameover.visible());
  EXPECT_FALSE(h.f.tim_anime.enabled());
  EXPECT_FALSE(h.f.tim_flanime.enabled());
  EXPECT_EQ(count_marks(), 0);
}

TEST_F(FloorPlayKeysTest, StuckDanceBlockedOnlyByDistantPlantsSpendsNothing) {
  // The first floor of stage 6: every side ends on a plant, the cocktail finds four empty cells.
  h.f.prog_animestop();
  open_stage(5, kv::level_normal, 2);
  freeze_animations();
  h.key(tk::vk::kZ);
  EXPECT_EQ(h.f.block_count, 4);
  EXPECT_EQ(h.f.cocktail, 2);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_TRUE(h.f.tim_anime.enabled());
  EXPECT_TRUE(h.f.tim_flanime.enabled());
  EXPECT_FALSE(h.f.pic_gameover.visible());
}

TEST_F(FloorPlayKeysTest, CocktailKeyWithNoneLeftOnlyRestartsTheSway) {
  // C with none left does nothing more: no sound, no change, the idle animation restarted.
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "...2H....",
       ".........",
       ".........",
       ".........",
       "........."});
  // clang-format on
  h.f.cocktail = 0;
  const int sounds = plays();
  h.key(tk::vk::kC);
  EXPECT_EQ(count_marks(), 0);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(plays(), sounds);
  EXPECT_TRUE(h.f.tim_anime.enabled());
  EXPECT_FALSE(h.f.tim_flanime.enabled());
}

TEST_F(FloorPlayKeysTest, WalledInCocktailEndsTheGameOnce) {
  // In a corner with obstacles on his other two sides, C and a stuck Z both end the game once, with
  // the count unchanged and the idle animation off.
  for (int key : {tk::vk::kC, tk::vk::kZ}) {
    SCOPED_TRACE(key == tk::vk::kC ? "C" : "Z");
    Harness fresh;
    open_still_stage(fresh, 2);
    // clang-format off
    fresh.lay_floor({"H7.......",
                     "9........",
                     ".........",
                     ".........",
                     ".........",
                     ".........",
                     ".........",
                     ".........",
                     "........."});
    // clang-format on
    fresh.key(key);
    EXPECT_EQ(fresh.f.cocktail, 2);
    EXPECT_EQ(fresh.f.busyflag, 1);
    EXPECT_TRUE(fresh.f.pic_gameover.visible());
    EXPECT_FALSE(fresh.f.tim_anime.enabled());
    EXPECT_EQ(fresh.count("bgm_E.mid", "play"), 1) << "one game-over jingle";
  }
}

TEST_F(FloorPlayKeysTest, ShoutWithoutARunRestartsBothAnimations) {
  // X with no run of three is silent; the hero's and the floor's periods start anew.
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "11..H....",
       ".........",
       ".........",
       ".........",
       "........."});
  // clang-format on
  const long long t0 = h.now();
  h.f.tim_anime.set_enabled(true);
  h.f.tim_flanime.set_enabled(true);
  const int sounds = plays();
  const int frame = h.f.flanime_frame;
  h.at(t0 + 300, [&] { h.key(tk::vk::kX); });
  h.run_to(t0 + 501);
  EXPECT_EQ(h.f.flanime_frame, frame);
  EXPECT_EQ(h.f.anime_frame, 0);
  h.run_to(t0 + 801);
  EXPECT_NE(h.f.flanime_frame, frame);
  EXPECT_EQ(h.f.anime_frame, 1);
  EXPECT_EQ(plays(), sounds);
  EXPECT_EQ(h.f.busyflag, 0);
}

}  // namespace
