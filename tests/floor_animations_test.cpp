// The idle sway of the hero and of the characters on the floor.
#include "tests/floor_fixture.h"

namespace {

class FloorAnimationsTest : public FloorTest {
 protected:
  // A floor with three characters and the hero, both animations stopped.
  void quiet_floor() {
    open_still_stage(h);
    // clang-format off
    lay({".........",
         ".1.......",
         ".........",
         ".........",
         "....H...7",
         ".........",
         ".........",
         ".........",
         "3........"});
    // clang-format on
  }
};

TEST_F(FloorAnimationsTest, FirstHeroTickComesAfter400msInFrame1) {
  // The set-up draws the hero in frame 0 and starts his sway; the first tick, during the start sound,
  // shows frame 1.
  set_length("se_2.wav", 1000);
  h.f.scene = kv::scene_play;
  h.f.gamelevel = kv::level_normal;
  const long long t0 = h.now();
  check_at(t0 + 399, [&] { EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 0)); });
  check_at(t0 + 401, [&] {
    EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 1));
    EXPECT_EQ(h.f.anime_frame, 1);
  });
  check_at(t0 + 801, [&] { EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 0)); });
  h.f.prog_gamestart();
}

TEST_F(FloorAnimationsTest, HeroTickRepaintsHisCellOverWhateverWasThere) {
  // The hero's tick erases his cell first, so a dance pose left there gives way to the idle frame.
  quiet_floor();
  h.f.draw_dazuz(4, 4, 1);
  h.f.anime_frame = 1;
  h.f.tim_anime.set_enabled(true);
  h.run(400);
  EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 0));
  EXPECT_TRUE(h.f.tim_anime.enabled());
}

TEST_F(FloorAnimationsTest, FloorTickRedrawsOnlyOccupiedCells) {
  // Every occupied cell, marked or not, shows the new frame; empty cells and the hero's are left alone.
  quiet_floor();
  h.f.kieru[1][1] = 1;
  h.f.draw_star(5, 5, 0);   // an empty cell, which a tick must not touch
  h.f.draw_dazuz(4, 4, 0);  // the hero's cell, empty in the grid
  const QImage empty_before = h.cell(5, 5);
  const QImage hero_before = h.cell(4, 4);
  h.f.flanime_frame = 0;
  h.f.tim_flanime.set_enabled(true);

  h.run(500);
  EXPECT_EQ(h.f.flanime_frame, 1);
  EXPECT_TRUE(h.cell_is_chara(1, 1, 1, 1));
  EXPECT_TRUE(h.cell_is_chara(8, 4, 7, 1));
  EXPECT_TRUE(h.cell_is_chara(0, 8, 3, 1));
  EXPECT_EQ(h.cell(5, 5), empty_before);
  EXPECT_EQ(h.cell(4, 4), hero_before);

  h.run(500);
  EXPECT_EQ(h.f.flanime_frame, 0);
  EXPECT_TRUE(h.cell_is_chara(1, 1, 1, 0));
  EXPECT_TRUE(h.cell_is_chara(8, 4, 7, 0));
}

TEST_F(FloorAnimationsTest, FloorFrameGoesOnAcrossStages) {
  // The floor's frame is never reset: the first tick of a stage may show frame 0 again.
  set_length("se_2.wav", 50);
  h.f.flanime_frame = 1;
  const long long t0 = h.now();
  open_stage(1);
  EXPECT_TRUE(h.cell_is_chara(2, 2, 7, 0));
  h.run_to(t0 + 501);
  EXPECT_EQ(h.f.flanime_frame, 0);
  EXPECT_TRUE(h.cell_is_chara(2, 2, 7, 0));
  h.run_to(t0 + 1001);
  EXPECT_EQ(h.f.flanime_frame, 1);
  EXPECT_TRUE(h.cell_is_chara(2, 2, 7, 1));
}

TEST_F(FloorAnimationsTest, BothStopThemselvesOutsidePlay) {
  // A tick that finds the scene changed draws nothing and leaves its timer off.
  quiet_floor();
  h.f.draw_dazuz(4, 4, 1);
  const QImage floor_before = h.f.pic_dancearea.image().copy();
  h.f.scene = kv::scene_clear;
  const int anime = h.f.anime_frame;
  const int flanime = h.f.flanime_frame;
  h.f.tim_anime.set_enabled(true);
  h.f.tim_flanime.set_enabled(true);
  h.run(1500);
  EXPECT_FALSE(h.f.tim_anime.enabled());
  EXPECT_FALSE(h.f.tim_flanime.enabled());
  EXPECT_EQ(h.f.anime_frame, anime);
  EXPECT_EQ(h.f.flanime_frame, flanime);
  EXPECT_EQ(h.f.pic_dancearea.image(), floor_before);
}

}  // namespace
