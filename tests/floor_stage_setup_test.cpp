// Stage set-up by stage index and level, and the GO show that opens play.
#include <map>
#include <utility>

#include "tests/floor_fixture.h"

namespace {

class FloorStageSetupTest : public FloorTest {};

using Cell = std::pair<int, int>;

// The obstacles each stage index places, by cell.
std::map<Cell, int> obstacles_of(int stage) {
  switch (stage) {
    case 1:
      return {{{2, 2}, 7}, {{6, 6}, 7}};
    case 2:
      return {{{6, 2}, 9}, {{2, 6}, 9}};
    case 3:
      return {{{6, 2}, 7}, {{2, 6}, 7}, {{3, 3}, 9}, {{5, 5}, 9}};
    case 4:
      return {{{0, 4}, 8}, {{8, 4}, 8}, {{3, 0}, 8}, {{5, 8}, 8}};
    case 5:
      return {{{0, 4}, 9}, {{4, 0}, 9}, {{8, 4}, 9}, {{4, 8}, 9},
              {{1, 1}, 8}, {{7, 7}, 8}, {{1, 7}, 7}, {{7, 1}, 7}};
    default:
      return {};
  }
}

TEST_F(FloorStageSetupTest, StageTableSetsColoursImpactMusicObstaclesAndLabel) {
  // Every stage index on every level sets up its own colours, IMPACT target, music and obstacles, with
  // the hero in frame 0 in the middle of an otherwise empty floor.
  struct Case {
    int stage, level, colours, impact, music;
  };
  const Case cases[] = {
      {0, 0, 3, 15, 0}, {0, 1, 4, 15, 0},  {0, 2, 5, 15, 0},  {1, 0, 3, 20, 1}, {1, 1, 4, 30, 1},
      {1, 2, 5, 30, 1}, {2, 0, 4, 25, 2},  {2, 1, 5, 45, 2},  {2, 2, 6, 45, 2}, {3, 0, 4, 30, 0},
      {3, 1, 5, 60, 0}, {3, 2, 6, 60, 0},  {4, 0, 4, 35, 1},  {4, 1, 5, 75, 1}, {4, 2, 6, 75, 1},
      {5, 0, 3, 50, 3}, {5, 1, 4, 100, 3}, {5, 2, 5, 100, 3},
  };
  // Short enough that the GO show ends before the first animation tick redraws anyone.
  set_length("se_2.wav", 50);
  for (const Case& c : cases) {
    SCOPED_TRACE("stage index " + std::to_string(c.stage) + " level " + std::to_string(c.level));
    h.f.prog_animestop();
    open_stage(c.stage, c.level);
    EXPECT_EQ(h.f.color_max, c.colours);
    EXPECT_EQ(h.f.impact, c.impact);
    EXPECT_EQ(h.f.bgmno, c.music);
    EXPECT_EQ(h.f.lbl_gamewin[4].caption(), "STAGE  " + std::to_string(c.stage + 1));
    EXPECT_EQ(h.f.lbl_gamewin[3].caption(), std::to_string(c.impact));
    EXPECT_EQ(h.f.chara_x, 4);
    EXPECT_EQ(h.f.chara_y, 4);
    EXPECT_EQ(h.f.block_count, 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(h.f.nextchara[k], 1);
      EXPECT_LE(h.f.nextchara[k], c.colours);
    }
    const auto obstacles = obstacles_of(c.stage);
    for (int x = 0; x < 9; ++x) {
      for (int y = 0; y < 9; ++y) {
        const auto it = obstacles.find({x, y});
        const int code = it == obstacles.end() ? 0 : it->second;
        EXPECT_EQ(h.f.area[x][y], code) << x << "," << y;
        if (x == 4 && y == 4) {
          EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 0)) << "the hero";
        } else if (code > 0) {
          EXPECT_TRUE(h.cell_is_chara(x, y, code, 0)) << "obstacle at " << x << "," << y;
        } else {
          EXPECT_TRUE(h.cell_is_tile(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(FloorStageSetupTest, CocktailsAreToppedUpByLevel) {
  // EASY starts every stage with 4; the other levels carry the count over but never start at 0.
  struct Case {
    int level, before, after;
  };
  const Case cases[] = {{1, 0, 1}, {1, 2, 2}, {2, 0, 1}, {2, 3, 3}, {0, 0, 4}, {0, 1, 4}, {0, 4, 4}};
  set_length("se_2.wav", 50);
  for (const Case& c : cases) {
    h.f.prog_animestop();
    open_stage(1, c.level, c.before);
    EXPECT_EQ(h.f.cocktail, c.after) << "level " << c.level << " with " << c.before;
    EXPECT_EQ(h.f.lbl_gamewin[6].caption(), std::to_string(c.after));
    EXPECT_EQ(h.f.cocktail_kieru, 0);
  }
}

TEST_F(FloorStageSetupTest, GoLettersWaitForTheStartSoundThenSlideApartIn14Ticks) {
  // During the start sound the G stands at 2040 and the O at 4560; then 14 ticks of 20 ms move them 240
  // twips apart each, the last hiding them with the hero picture and opening the key gate.
  set_length("se_2.wav", 1000);
  h.f.scene = kv::scene_play;
  h.f.stage = 0;
  h.f.gamelevel = kv::level_normal;
  h.f.cocktail = 4;
  const long long t0 = h.now();
  check_at(t0 + 30, [&] {
    // The stage start's light show is under way.
    EXPECT_TRUE(h.f.shp_light[0].visible());
    EXPECT_EQ(h.f.shp_gamewin.color(), 0x00008080u);
  });
  check_at(t0 + 900, [&] {
    EXPECT_TRUE(h.f.pic_gamewin.visible());
    EXPECT_TRUE(h.f.pic_go[0].visible());
    EXPECT_TRUE(h.f.pic_go[1].visible());
    EXPECT_TRUE(h.f.pic_startzedro.visible());
    EXPECT_EQ(h.f.pic_go[0].left(), 2040);
    EXPECT_EQ(h.f.pic_go[1].left(), 4560);
    EXPECT_FALSE(h.f.tim_go.enabled());
    EXPECT_EQ(h.f.keyflag, 0);
  });
  h.f.prog_gamestart();
  EXPECT_EQ(h.now(), t0 + 1000);
  EXPECT_TRUE(h.f.tim_go.enabled());

  struct Tick {
    long long t;
    int g, o;
  };
  std::vector<Tick> ticks;
  int g = h.f.pic_go[0].left(), o = h.f.pic_go[1].left();
  ASSERT_TRUE(h.run_until(
      [&] {
        if (h.f.pic_go[0].left() != g || h.f.pic_go[1].left() != o) {
          g = h.f.pic_go[0].left();
          o = h.f.pic_go[1].left();
          ticks.push_back({h.now(), g, o});
        }
        return h.f.keyflag == 1;
      },
      2000));
  ASSERT_EQ(ticks.size(), 14u);
  for (int n = 1; n <= 14; ++n) {
    EXPECT_EQ(ticks[n - 1].t, t0 + 1000 + 20 * n) << "tick " << n;
    EXPECT_EQ(ticks[n - 1].g, 2040 - 240 * (n - 1)) << "tick " << n;
    EXPECT_EQ(ticks[n - 1].o, 4680 + 240 * (n - 1)) << "tick " << n;
  }
  EXPECT_EQ(h.now(), t0 + 1280);
  EXPECT_FALSE(h.f.pic_go[0].visible());
  EXPECT_FALSE(h.f.pic_go[1].visible());
  EXPECT_FALSE(h.f.pic_startzedro.visible());
  EXPECT_TRUE(h.f.shp_gamewin.visible());
  EXPECT_FALSE(h.f.tim_go.enabled());
}

TEST_F(FloorStageSetupTest, KeysDuringTheStartSoundAndTheGoShowAreDropped) {
  // The gate stays shut until the last GO tick: no dance, no step before it, and keys are not kept.
  set_length("se_2.wav", 600);
  h.f.scene = kv::scene_play;
  h.f.stage = 0;
  h.f.gamelevel = kv::level_normal;
  h.f.cocktail = 4;
  const long long t0 = h.now();
  h.key_at(t0 + 300, tk::vk::kZ);
  h.key_at(t0 + 640, tk::vk::kRight);
  h.key_at(t0 + 860, tk::vk::kLeft);
  h.f.prog_gamestart();
  ASSERT_TRUE(h.run_until([&] { return h.f.keyflag == 1; }, 2000));
  h.run(50);
  EXPECT_EQ(h.count("se_0.wav", "play"), 0);
  EXPECT_EQ(h.f.chara_x, 4);
  EXPECT_EQ(h.f.chara_y, 4);
  EXPECT_EQ(h.f.area[4][0], 0) << "no girl entered";

  // The first key after the show is taken.
  h.key(tk::vk::kRight);
  EXPECT_EQ(h.f.chara_x, 5);
}

}  // namespace
