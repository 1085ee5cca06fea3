// The hero dance: the shout dance while the shout key's work holds the gate, the game-over dance until
// the scene changes.
#include "tests/floor_fixture.h"

namespace {

class FloorHeroDanceTest : public StillFloorTest {
 protected:
  void SetUp() override {
    StillFloorTest::SetUp();
    // clang-format off
    lay({".........",
         ".........",
         ".........",
         ".........",
         "....H....",
         ".........",
         ".........",
         ".........",
         "........."});
    // clang-format on
  }
};

TEST_F(FloorHeroDanceTest, GameOverDanceAlternatesEyesShutPosesUntilTheSceneChanges) {
  // With block_count 4 the dance draws cells 3 and 2 in turn, starting from the frame not shown last,
  // and its first tick after the scene has changed draws nothing.
  h.f.block_count = 4;
  h.f.keyflag = 1;
  h.f.anime_frame = 0;
  const long long t0 = h.now();
  h.f.tim_dazuz.set_enabled(true);
  for (int n = 1; n <= 6; ++n) {
    h.run_to(t0 + 100 * n);
    EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(n % 2 == 1 ? 3 : 2)) << "tick " << n;
  }
  h.f.scene = kv::scene_ranking;
  const QImage last = h.cell(4, 4);
  h.run_to(t0 + 700);
  EXPECT_FALSE(h.f.tim_dazuz.enabled());
  EXPECT_EQ(h.cell(4, 4), last);
}

TEST_F(FloorHeroDanceTest, ShoutDanceStartsFromTheOtherFrameAndEndsWhenTheGateOpens) {
  // From idle frame 1 the first shout-dance frame is cell 0; the first tick with the gate open ends it.
  h.f.anime_frame = 1;
  h.f.draw_chara(4, 4, 0, 1);
  h.f.block_count = 0;
  h.f.keyflag = 0;
  const long long t0 = h.now();
  h.f.tim_dazuz.set_enabled(true);
  h.run_to(t0 + 100);
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(0));
  h.run_to(t0 + 200);
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(1));
  h.f.keyflag = 1;
  h.run_to(t0 + 300);
  EXPECT_FALSE(h.f.tim_dazuz.enabled());
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(1));
}

TEST_F(FloorHeroDanceTest, GameOverDuringAShoutDanceTurnsItIntoTheGameOverDance) {
  // The kind is chosen afresh at every tick.
  h.f.anime_frame = 0;
  h.f.block_count = 0;
  h.f.keyflag = 0;
  const long long t0 = h.now();
  h.f.tim_dazuz.set_enabled(true);
  h.run_to(t0 + 100);
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(1));
  h.f.block_count = 4;
  h.f.keyflag = 1;
  h.run_to(t0 + 200);
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(2));
  EXPECT_TRUE(h.f.tim_dazuz.enabled());
}

TEST_F(FloorHeroDanceTest, GiveUpDancesEyesShutUntilTheRankingScreen) {
  // After G the hero alternates cells 2 and 3 every 100 ms through the whole game-over show.
  h.f.tim_anime.set_enabled(false);
  const long long t0 = h.now();
  h.key(tk::vk::kG);
  check_at(t0 + 101, [&] { EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(3)); });
  check_at(t0 + 201, [&] { EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(2)); });
  check_at(t0 + 301, [&] { EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(3)); });
  h.run(400);
  EXPECT_TRUE(h.f.tim_dazuz.enabled());
}

}  // namespace
