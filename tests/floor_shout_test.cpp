// The shout's line marking: which girls a shout marks, and what a shout that finds nothing leaves.
#include <vector>

#include "tests/floor_fixture.h"

namespace {

// Floors written with 'a'..'f' for girls 1..6 that the shout must mark, digits for characters it must
// leave, 'H' for the hero.
struct ShoutCase {
  // Shown by SCOPED_TRACE, so a failed cell can be traced to its floor.
  const char* name;
  // Nine strings from top to bottom, read as floor[y][x], while the game's own grids are indexed
  // [x][y].
  Rows floor;
};

// clang-format off
const ShoutCase kCases[] = {
    {"three reds in a row",
     {".........",
      ".........",
      ".........",
      ".........",
      "..aaa....",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"four reds in a row",
     {".........",
      ".........",
      ".........",
      ".........",
      "..aaaa...",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"five blues down a column",
     {"......c..",
      "......c..",
      "......c..",
      "......c..",
      "......c..",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"an L of greens marks its corner once",
     {".........",
      ".bbb.....",
      ".b.......",
      ".b.......",
      ".........",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"a cross of yellows",
     {".........",
      "....e....",
      "...eee...",
      "....e....",
      ".........",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"two crossing diagonals of whites",
     {".........",
      ".........",
      "..d.d....",
      "...d.....",
      "..d.d....",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"magentas down to the left",
     {".......f.",
      "......f..",
      ".....f...",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"reds down to the right",
     {"a........",
      ".a.......",
      "..a......",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"reds down the right edge",
     {"........a",
      "........a",
      "........a",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "H........"}},
    {"the hero's cell breaks a line",
     {".........",
      ".........",
      ".........",
      ".........",
      "..11H11..",
      ".........",
      ".........",
      ".........",
      "........."}},
    {"a potted plant breaks a line",
     {".........",
      ".........",
      ".........",
      ".........",
      "..1191...",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"two separate lines of two colours go in one show",
     {"aaa......",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "....c....",
      "....c....",
      "....c...H"}},
    {"a whole row of nine marks every cell once",
     {".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "bbbbbbbbb",
      ".........",
      "H........"}},
    {"three equal obstacles are never a line",
     {".........",
      "777......",
      ".........",
      "8........",
      "8........",
      "8........",
      "...999...",
      ".........",
      "........H"}},
    {"two girls and an odd one out",
     {".........",
      ".........",
      ".........",
      "112......",
      ".........",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"an empty floor",
     {".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........H"}},
    {"marks every line of every colour, leaving the rest",
     {"aaa4.....",
      "....c....",
      ".f...c...",
      ".f....c..",
      ".f.....c.",
      "...22....",
      "e.......H",
      "e........",
      "e........"}},
};
// clang-format on

class FloorShoutTest : public StillFloorTest {};

TEST_F(FloorShoutTest, ShoutMarksExactlyTheGirlsInRunsOfThree) {
  // Every girl in three or more consecutive cells of her colour, in a row, a column or either diagonal,
  // is marked once; nothing else is.
  effects_off();
  // All floors run on one fixture, so whatever a shout switches on has to be undone before the
  // next floor is laid.
  for (const ShoutCase& c : kCases) {
    SCOPED_TRACE(c.name);
    lay(c.floor);
    // A shout that found a run leaves the busy flag at 1, and a busy floor ignores play keys, so
    // without this reset the next floor's shout would be dropped.
    h.f.busyflag = 0;
    // With effects off the key returns without the clock moving, so the checks below see the marks
    // before a blink or removal tick can change them.
    h.key(tk::vk::kX);

    bool any = false;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        // The indices swap here: in the cross of yellows the top 'e' is row 1, column 4, so it is
        // read as floor[1][4] and expected in kieru[4][1].
        const char want = c.floor[y][x];
        const bool marked = marked_letter(want);
        // Stays false for a floor without letters, such as "..11H11..", which must then start no
        // show at all.
        any = any || marked;
        EXPECT_EQ(h.f.kieru[x][y], marked ? 1 : 0) << x << "," << y;
      }
    }
    EXPECT_EQ(h.f.busyflag, any ? 1 : 0);
    EXPECT_EQ(h.f.tim_naranda.enabled(), any);
    EXPECT_EQ(h.f.tim_dazuz.enabled(), any);
    EXPECT_EQ(h.f.tim_light.enabled(), any);
    // The counters are checked only when a show starts; a shout without a run makes no promise
    // about them here.
    if (any) {
      EXPECT_EQ(h.f.naranda_count, 0);
      EXPECT_EQ(h.f.light_count, 0);
    }
    // Left running, these timers would fail the next floor that expects no show: the hero's broken
    // line comes right after the reds down the right edge.
    h.f.tim_naranda.set_enabled(false);
    h.f.tim_dazuz.set_enabled(false);
    h.f.tim_light.set_enabled(false);
    freeze_animations();
  }
}

// Index 9 is the floor where the hero at (4,4) splits two pairs of reds. A case inserted before it
// in kCases would shift the index, and the hero check at the end would look at the wrong cell.
TEST_F(FloorShoutTest, ShoutThatFindsNothingIsSilentAndCostsNothing) {
  // No run: no sound, no hero dance, no lights; the floor and every count stay as they were.
  lay(kCases[9].floor);
  const int score = h.f.score;
  const int impact = h.f.impact;
  // A copy of the pixels taken before the key, to compare the hero's cell with afterwards.
  const QImage before = h.f.pic_dancearea.image().copy();
  h.key(tk::vk::kX);
  // Dance and blink tick every 100 ms, so 300 ms gives a show started by mistake time to appear.
  h.run(300);
  // Effects are on in this test, so a count of 0 means the shout was never played, not that it was
  // muted.
  EXPECT_EQ(h.count("se_1.wav", "play"), 0);
  EXPECT_EQ(h.f.busyflag, 0);
  EXPECT_EQ(h.f.score, score);
  EXPECT_EQ(h.f.impact, impact);
  EXPECT_EQ(count_marks(), 0);
  EXPECT_FALSE(h.f.shp_light[0].visible());
  // The hero's cell holds 0 in area, so this loop passes over it and it needs the pixel comparison
  // below.
  for (int x = 0; x < 9; ++x)
    for (int y = 0; y < 9; ++y)
      if (h.f.area[x][y] > 0) {
        EXPECT_TRUE(h.cell_is_chara(x, y, h.f.area[x][y], h.f.flanime_frame));
      }
  // Cells are 32 pixels wide, so cell (4,4) starts at 4 * 32 = 128 both ways.
  EXPECT_EQ(h.cell(4, 4), before.copy(128, 128, 32, 32)) << "no dance frame on the hero";
}

// 700 ms ends before the removal, which comes after five blink ticks of 100 ms and five star ticks
// of 50 ms, at 750 ms. The time measured is therefore the shout's alone, with no removal sound
// waited for inside it.
TEST_F(FloorShoutTest, ShoutThatFindsARunPlaysTheShoutAndWaitsForIt) {
  // The key's work lasts as long as the shout sounds.
  set_length("se_1.wav", 700);
  lay(kCases[0].floor);
  const long long t0 = h.now();
  h.key(tk::vk::kX);
  EXPECT_EQ(h.now(), t0 + 700);
  EXPECT_EQ(h.count("se_1.wav", "play"), 1);
  // The sound starts at the key press itself, before the wait moves the clock.
  EXPECT_EQ(h.play_times("se_1.wav").front(), t0);
}

}  // namespace
