// The dance: who comes closer, who walks in from the NEXT windows, and which sides are blocked.
#include <vector>

#include "tests/floor_fixture.h"

namespace {

// One row of the table. Sides run clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. Every
// side ends in one of three ways: it is blocked, its girl walks in from the window, or its nearest
// character moves closer. So `blocked` plus the size of `refilled` falls short of 4 by the number
// of characters that moved, and a new row has to keep that sum.
struct DanceCase {
  const char* name;
  // Row 0 is the top line and the position in the string is x, so a cell is read as
  // `before[y][x]`, while the game's grids are indexed `[x][y]`. A '.' is an empty cell.
  Rows before;  // 'H' the hero, '1'..'9' chara codes
  // How far a character comes depends on its code: girl 5 goes from distance 2 to 1 and flower 7
  // from 3 to 2, one cell each, but black suit 8 goes from distance 4 straight to 1.
  Rows after;
  // A side counts as blocked when the hero stands at that wall, when a character is already next
  // to him, or when the nearest character is a plant (9) at whatever distance.
  int blocked;
  // The order matters because each refill takes the next number of one shared random sequence:
  // with {1, 2, 3} side 1 gets the first number, and side 0 takes none.
  std::vector<int> refilled;  // sides whose NEXT girl walked in, in the order they were refilled
};

// The girls waiting in the NEXT windows of sides 0 to 3 before every dance.
constexpr int kWaiting[4] = {1, 2, 3, 4};

// clang-format off
const DanceCase kCases[] = {
    {"hero on the top edge: side 0 is blocked and the top girl stays in her window",
     {"....H....",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     {"4...H...2",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "....3...."},
     1,
     {1, 2, 3}},
    {"hero in the top-left corner: two sides blocked",
     {"H........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     {"H.......2",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "3........"},
     2,
     {1, 2}},
    {"a potted plant two cells away blocks its side and stays",
     {".........",
      ".........",
      ".........",
      ".........",
      "....H.9..",
      ".........",
      ".........",
      ".........",
      "........."},
     {"....1....",
      ".........",
      ".........",
      ".........",
      "4...H.9..",
      ".........",
      ".........",
      ".........",
      "....3...."},
     1,
     {0, 2, 3}},
    {"a girl in front of a plant comes one cell closer",
     {"....9....",
      ".........",
      "....5....",
      ".........",
      "...7H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     {"....9....",
      ".........",
      ".........",
      "....5....",
      "...7H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     3,
     {}},
    {"a far black suit flies to the cell next to the hero",
     {".........",
      ".........",
      ".........",
      "....7....",
      "...7H7...",
      ".........",
      ".........",
      ".........",
      "....8...."},
     {".........",
      ".........",
      ".........",
      "....7....",
      "...7H7...",
      "....8....",
      ".........",
      ".........",
      "........."},
     3,
     {}},
    {"a black suit at the left wall flies next to the hero",
     {".........",
      ".........",
      ".........",
      "....7....",
      "8...H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     {".........",
      ".........",
      ".........",
      "....7....",
      "...8H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     3,
     {}},
    {"a black suit two cells away comes to distance 1",
     {".........",
      ".........",
      ".........",
      "....7....",
      "..8.H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     {".........",
      ".........",
      ".........",
      "....7....",
      "...8H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     3,
     {}},
    {"characters next to the hero block all four sides and those behind them stay",
     {".........",
      "....1....",
      ".........",
      "....2....",
      "..37H6...",
      "....9....",
      "....3....",
      ".........",
      "........."},
     {".........",
      "....1....",
      ".........",
      "....2....",
      "..37H6...",
      "....9....",
      "....3....",
      ".........",
      "........."},
     4,
     {}},
    {"a dancing flower three cells away comes to distance 2",
     {".........",
      ".........",
      ".........",
      "....7....",
      ".7..H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     {".........",
      ".........",
      ".........",
      "....7....",
      "..7.H7...",
      "....7....",
      ".........",
      ".........",
      "........."},
     3,
     {}},
    {"an empty line lets the side's girl walk in at the edge",
     {".........",
      ".........",
      ".........",
      "....7....",
      "...7H....",
      "....7....",
      ".........",
      ".........",
      "........."},
     {".........",
      ".........",
      ".........",
      "....7....",
      "...7H...2",
      "....7....",
      ".........",
      ".........",
      "........."},
     3,
     {1}},
    {"she walks in right beside a hero one cell from the wall",
     {".........",
      ".........",
      ".........",
      ".......7.",
      "......7H.",
      ".......7.",
      ".........",
      ".........",
      "........."},
     {".........",
      ".........",
      ".........",
      ".......7.",
      "......7H2",
      ".......7.",
      ".........",
      ".........",
      "........."},
     3,
     {1}},
    {"four empty lines: four girls walk in and the queues refill in side order",
     {".........",
      ".........",
      ".........",
      ".........",
      "....H....",
      ".........",
      ".........",
      ".........",
      "........."},
     {"....1....",
      ".........",
      ".........",
      ".........",
      "4...H...2",
      ".........",
      ".........",
      ".........",
      "....3...."},
     0,
     {0, 1, 2, 3}},
    {"the plants of stage 6 block every side at distance 4",
     {"....9....",
      ".........",
      ".........",
      ".........",
      "9...H...9",
      ".........",
      ".........",
      ".........",
      "....9...."},
     {"....9....",
      ".........",
      ".........",
      ".........",
      "9...H...9",
      ".........",
      ".........",
      ".........",
      "....9...."},
     4,
     {}},
    {"three equal girls brought into a line stay on the floor",
     {".........",
      ".........",
      ".........",
      "...17....",
      "..1.H7...",
      "...17....",
      ".........",
      ".........",
      "........."},
     {".........",
      ".........",
      ".........",
      "...17....",
      "...1H7...",
      "...17....",
      ".........",
      ".........",
      "........."},
     3,
     {}},
};
// clang-format on

class FloorDanceTest : public StillFloorTest {};

TEST_F(FloorDanceTest, DanceMovesEntersAndBlocksSideBySide) {
  // Each side acts on the nearest character of its line only; the floor, the queues, the count of
  // blocked sides and the pixels come out as the table says.
  for (const DanceCase& c : kCases) {
    // A failed EXPECT does not stop the loop, so the trace is what tells which case a message
    // belongs to.
    SCOPED_TRACE(c.name);
    lay(c.before);
    for (int k = 0; k < 4; ++k) h.f.nextchara[k] = static_cast<std::int16_t>(kWaiting[k]);
    // Many neighbouring cases expect the same 3, so a count left over from the case before would
    // hide a dance that did not count.
    h.f.block_count = 0;
    // The copy has to be taken before the dance: it then yields the same numbers the dance is
    // about to draw, without using up the harness's own.
    tk::Random copy = h.sys.random();
    // All cases share one harness and its sound log, so only the growth of this count says
    // something about the current dance.
    const int dances = h.count("se_0.wav", "play");

    // Called directly instead of through Z, because with four blocked sides the key goes on to the
    // automatic cocktail or the game over, which would add marks and stop the floor's timer.
    h.f.prog_dance();

    EXPECT_EQ(h.f.block_count, c.blocked);
    int expected_next[4] = {kWaiting[0], kWaiting[1], kWaiting[2], kWaiting[3]};
    // A draw of 0.5 with a `color_max` of 4 gives int(2.0) + 1 = 3. Sides that are not listed must
    // still hold their girl from `kWaiting`.
    for (int side : c.refilled) expected_next[side] = int(copy.next() * h.f.color_max) + 1;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(h.f.nextchara[k], expected_next[k]) << "queue " << k;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        const char want = c.after[y][x];
        // Both '.' and 'H' give 0: the grid does not record the hero, whose place is known only
        // from `chara_x` and `chara_y`.
        const int code = want >= '1' && want <= '9' ? want - '0' : 0;
        EXPECT_EQ(h.f.area[x][y], code) << x << "," << y;
        if (want == 'H') {
          EXPECT_EQ(h.f.chara_x, x);
          EXPECT_EQ(h.f.chara_y, y);
          EXPECT_EQ(h.cell(x, y), h.expected_dazuz(0)) << "the dance pose";
        } else if (code > 0) {
          EXPECT_TRUE(h.cell_is_chara(x, y, code, 0)) << x << "," << y;
        } else {
          // This also covers the cell a character has left: when girl 5 goes from (4,2) to (4,3),
          // the floor's tile must show again at (4,2).
          EXPECT_TRUE(h.cell_is_tile(x, y)) << x << "," << y;
        }
        // A dance marks nobody for removal, not even the three girls of code 1 that stand in one
        // column at the end of the last case.
        EXPECT_EQ(h.f.kieru[x][y], 0);
      }
    }
    // One sound for the whole dance, however many sides moved or were blocked.
    EXPECT_EQ(h.count("se_0.wav", "play"), dances + 1);
    // The dance itself starts only the floor's animation; the hero's is still off from the
    // fixture's set-up.
    EXPECT_FALSE(h.f.tim_anime.enabled());
    EXPECT_TRUE(h.f.tim_flanime.enabled());
    // Without this the floor's timer would still be on in the next case, and the check above would
    // pass even if that dance had not started it.
    freeze_animations();
  }
}

TEST_F(FloorDanceTest, DanceKeyResumesTheSwayAndTheFloor500msLater) {
  // After Z the hero shows his dance pose and moved characters frame 0 until the next ticks.
  // clang-format off
  lay({".........",
       ".........",
       "....3....",
       ".........",
       "...7H7...",
       "....7....",
       ".........",
       ".........",
       "........."});
  // clang-format on
  const long long t0 = h.now();
  // Only the top side can act here, bringing girl 3 from (4,2) to (4,3). The flowers block the
  // other three, one short of the four that would set off the stuck rule.
  h.key(tk::vk::kZ);
  EXPECT_TRUE(h.cell_is_chara(4, 3, 3, 0));
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(0));
  // The looks at 399 and 401 ms enclose the hero's 400 ms period, so a tick that comes early or
  // late fails one of them.
  h.run_to(t0 + 399);
  EXPECT_EQ(h.cell(4, 4), h.expected_dazuz(0));
  h.run_to(t0 + 401);
  EXPECT_TRUE(h.cell_is_chara(4, 4, 0, 1));
  // The floor's frame at this point is not assumed to be 0 or 1, so the tick at 500 ms is
  // recognised by the value changing.
  const int frame = h.f.flanime_frame;
  h.run_to(t0 + 499);
  EXPECT_TRUE(h.cell_is_chara(4, 3, 3, 0));
  h.run_to(t0 + 501);
  EXPECT_NE(h.f.flanime_frame, frame);
  // The girl is compared with the frame now current: frame 0 was forced on her by the move, and
  // from this tick she is in step with the rest of the floor.
  EXPECT_TRUE(h.cell_is_chara(4, 3, 3, h.f.flanime_frame));
}

}  // namespace
