// The light show: lights at random places for four ticks, the frame dark meanwhile, rest on the fifth.
#include "tests/floor_fixture.h"

namespace {

class FloorLightShowTest : public FloorTest {
 protected:
  void start() {
    h.f.light_count = 0;
    h.f.tim_light.set_enabled(true);
  }
  bool lights_visible() const {
    for (const auto& light : h.f.shp_light)
      if (!light.visible()) return false;
    return true;
  }
  bool lights_hidden() const {
    for (const auto& light : h.f.shp_light)
      if (light.visible()) return false;
    return true;
  }
};

TEST_F(FloorLightShowTest, ShowLastsFiveTicksAndPlacesLightsFromSixteenNumbersATick) {
  // Ticks 1 to 4 place every light, top then left, from two fresh random numbers each; tick 5 puts the
  // lights out and the frame back to yellow.
  tk::Random copy = h.sys.random();
  const long long t0 = h.now();
  start();
  for (int n = 1; n <= 4; ++n) {
    h.run_to(t0 + 20 * n);
    SCOPED_TRACE("tick " + std::to_string(n));
    EXPECT_TRUE(lights_visible());
    EXPECT_EQ(h.f.shp_gamewin.color(), 0x00008080u);
    for (int k = 0; k < 8; ++k) {
      const int top = int(copy.next() * 4320) - 240;
      const int left = int(copy.next() * 4320) - 240;
      EXPECT_EQ(h.f.shp_light[k].top(), top) << "light " << k;
      EXPECT_EQ(h.f.shp_light[k].left(), left) << "light " << k;
      EXPECT_GE(top, -240);
      EXPECT_LE(left, 4079);
    }
  }
  const float next_unused = copy.next();
  h.run_to(t0 + 100);
  EXPECT_TRUE(lights_hidden());
  EXPECT_EQ(h.f.shp_gamewin.color(), 0x0000FFFFu);
  EXPECT_FALSE(h.f.tim_light.enabled());
  EXPECT_EQ(h.sys.random().next(), next_unused) << "the fifth tick draws no number";
}

TEST_F(FloorLightShowTest, RestartWhileRunningGivesOneContinuousShow) {
  // A start after the second tick counts again from 0: lights on from the first tick to the sixth.
  const long long t0 = h.now();
  start();
  h.run_to(t0 + 40);
  start();
  for (int n = 3; n <= 6; ++n) {
    h.run_to(t0 + 20 * n);
    EXPECT_TRUE(lights_visible()) << "tick " << n;
    EXPECT_EQ(h.f.shp_gamewin.color(), 0x00008080u) << "tick " << n;
  }
  h.run_to(t0 + 140);
  EXPECT_TRUE(lights_hidden());
  EXPECT_EQ(h.f.light_count, 5);
  EXPECT_EQ(h.f.shp_gamewin.color(), 0x0000FFFFu);
}

TEST_F(FloorLightShowTest, ShowRunsOnWhenThePlayScreenIsHidden) {
  // The show looks at no scene: hidden with the screen, it still ends at rest.
  h.f.pic_gamewin.set_visible(false);
  h.f.scene = kv::scene_clear;
  start();
  h.run(200);
  EXPECT_TRUE(lights_hidden());
  EXPECT_EQ(h.f.shp_gamewin.color(), 0x0000FFFFu);
}

}  // namespace
