// The cocktail: which girls beside the hero it marks, when it is spent, and when it ends the game.
#include <vector>

#include "tests/floor_fixture.h"

namespace {

enum class Outcome { GameOver, Marked, Nothing };

// Floors written with 'a'..'f' for girls the cocktail must mark, digits for characters it leaves.
struct CocktailCase {
  const char* name;
  Rows floor;
  Outcome outcome;
};

// clang-format off
const CocktailCase kCases[] = {
    {"walled in a corner by the walls, a flower and a plant",
     {"H7.......",
      "9........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     Outcome::GameOver},
    {"walled in on the top edge by three obstacles",
     {"...8H9...",
      "....7....",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     Outcome::GameOver},
    {"one girl beside the left wall",
     {".........",
      ".........",
      ".........",
      ".........",
      "Ha.......",
      ".........",
      ".........",
      ".........",
      "........."},
     Outcome::Marked},
    {"four girls around the hero",
     {".........",
      ".........",
      ".........",
      "....b....",
      "...fHc...",
      "....d....",
      ".........",
      ".........",
      "........."},
     Outcome::Marked},
    {"a black suit stays while three girls go",
     {".........",
      ".........",
      ".........",
      "....a....",
      "...bH8...",
      "....e....",
      ".........",
      ".........",
      "........."},
     Outcome::Marked},
    {"girls one step further out are not reached",
     {".........",
      ".........",
      "....1....",
      ".........",
      "..2.H.3..",
      ".........",
      "....4....",
      ".........",
      "........."},
     Outcome::Nothing},
    {"four empty cells, plants further out",
     {"....9....",
      ".........",
      ".........",
      ".........",
      "9...H...9",
      ".........",
      ".........",
      ".........",
      "....9...."},
     Outcome::Nothing},
    {"three walls and one empty cell",
     {"H7.......",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     Outcome::Nothing},
};
// clang-format on

class FloorCocktailTest : public StillFloorTest {};

TEST_F(FloorCocktailTest, CocktailMarksTheGirlsBesideTheHeroOrEndsAWalledInGame) {
  // Walls and obstacles count as walls; girls beside the hero are marked for one cocktail; nothing
  // beside him costs nothing.
  for (const CocktailCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness fresh;
    fresh.set_length("se_4.wav", 100);
    open_still_stage(fresh, 3);
    fresh.lay_floor(girls_as_digits(c.floor));
    const int score = fresh.f.score;
    const int impact = fresh.f.impact;

    const bool ended = fresh.f.prog_cocktail();

    EXPECT_EQ(ended, c.outcome == Outcome::GameOver);
    EXPECT_EQ(fresh.f.cocktail, c.outcome == Outcome::Marked ? 2 : 3);
    EXPECT_EQ(fresh.f.lbl_gamewin[6].caption(), c.outcome == Outcome::Marked ? "2" : "3");
    EXPECT_EQ(fresh.f.busyflag, c.outcome == Outcome::Nothing ? 0 : 1);
    EXPECT_EQ(fresh.f.tim_naranda.enabled(), c.outcome == Outcome::Marked);
    EXPECT_EQ(fresh.f.tim_flanime.enabled(), c.outcome == Outcome::Nothing);
    EXPECT_FALSE(fresh.f.tim_anime.enabled());
    EXPECT_EQ(fresh.f.cocktail_kieru, c.outcome == Outcome::Marked ? 1 : 0);
    EXPECT_EQ(fresh.f.pic_gameover.visible(), c.outcome == Outcome::GameOver);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        const char want = c.floor[y][x];
        EXPECT_EQ(fresh.f.kieru[x][y], marked_letter(want) ? 1 : 0) << x << "," << y;
      }
    }

    // The show that follows takes the marked girls with no score and no IMPACT.
    fresh.run(1500);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        const char want = c.floor[y][x];
        const int code = want >= '1' && want <= '9' ? want - '0' : 0;
        EXPECT_EQ(fresh.f.area[x][y], code) << x << "," << y;
      }
    }
    EXPECT_EQ(fresh.f.score, score);
    EXPECT_EQ(fresh.f.impact, impact);
    EXPECT_FALSE(fresh.f.pic_bonuswin.visible());
  }
}

TEST_F(FloorCocktailTest, LastCocktailShowsZeroBeforeTheBlink) {
  // The count and the HUD go down when the girls are marked, before the first blink tick.
  // clang-format off
  lay({".........",
       ".........",
       ".........",
       ".........",
       "....Ha...",
       ".........",
       ".........",
       ".........",
       "........."});
  // clang-format on
  h.f.cocktail = 1;
  h.f.prog_putpara();
  const long long t0 = h.now();
  h.key(tk::vk::kC);
  EXPECT_EQ(h.now(), t0);
  EXPECT_EQ(h.f.cocktail, 0);
  EXPECT_EQ(h.f.lbl_gamewin[6].caption(), "0");
  EXPECT_EQ(h.f.naranda_count, 0);
  EXPECT_TRUE(h.cell_is_chara(5, 4, 1, 0)) << "no blink tick yet";
  EXPECT_TRUE(h.f.tim_anime.enabled()) << "the hero sways on through the show";
  EXPECT_EQ(h.count("se_1.wav", "play") + h.count("se_4.wav", "play"), 0) << "a cocktail starts silently";
  EXPECT_FALSE(h.f.tim_dazuz.enabled());
  EXPECT_FALSE(h.f.tim_light.enabled());
}

TEST_F(FloorCocktailTest, FloorStandsStillUntilTheCocktailRemovalEnds) {
  // During a cocktail's show the floor animation stays off; the removal's end starts it again.
  set_length("se_4.wav", 100);
  // clang-format off
  lay({".........",
       ".........",
       "1........",
       ".........",
       "....Ha...",
       ".........",
       ".........",
       ".........",
       "........."});
  // clang-format on
  const long long t0 = h.now();
  h.key(tk::vk::kC);
  check_at(t0 + 600, [&] { EXPECT_FALSE(h.f.tim_flanime.enabled()); });
  h.run_to(t0 + 749);
  EXPECT_TRUE(h.cell_is_chara(0, 2, 1, 0)) << "untouched by any floor tick";
  ASSERT_TRUE(h.run_until([&] { return h.f.busyflag == 0; }, 1000));
  EXPECT_EQ(h.now(), t0 + 750);
  EXPECT_TRUE(h.f.tim_flanime.enabled());
  EXPECT_EQ(h.f.area[5][4], 0);
}

}  // namespace
