// The play screen's layout order and the HUD's number texts.
#include <QPixmap>
#include <QWidget>

#include "tests/floor_fixture.h"

namespace {

class FloorPlayScreenTest : public FloorTest {};

TEST_F(FloorPlayScreenTest, HudWritesScoreInHundredsAndCountsPlain) {
  // The score gets a leading blank and two zeros; IMPACT and cocktails are bare digits.
  struct Case {
    int score, impact, cocktail;
    const char *score_text, *impact_text, *cocktail_text;
  };
  const Case cases[] = {
      {0, 15, 4, " 000", "15", "4"},
      {5, 0, 0, " 500", "0", "0"},
      {30000, 100, 1, " 3000000", "100", "1"},
      {30010, 7, 3, " 3001000", "7", "3"},
  };
  for (const Case& c : cases) {
    h.f.score = c.score;
    h.f.impact = c.impact;
    h.f.cocktail = c.cocktail;
    h.f.prog_putpara();
    EXPECT_EQ(h.f.lbl_gamewin[0].caption(), c.score_text);
    EXPECT_EQ(h.f.lbl_gamewin[3].caption(), c.impact_text);
    EXPECT_EQ(h.f.lbl_gamewin[6].caption(), c.cocktail_text);
  }
}

TEST_F(FloorPlayScreenTest, LightweightsLieFrontToBackAsLaidOut) {
  // The HUD labels lie in front of the frame; among the lights number 7 is in front and number 0 behind.
  const auto& screen = h.f.pic_gamewin.lightweights();
  ASSERT_EQ(screen.size(), 10u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(screen[k], &h.f.lbl_gamewin[k]) << "label " << k;
  EXPECT_EQ(screen[9], &h.f.shp_gamewin);

  const auto& floor = h.f.pic_dancearea.lightweights();
  ASSERT_EQ(floor.size(), 8u);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(floor[k], &h.f.shp_light[7 - k]) << "position " << k;

  const auto& bonus = h.f.pic_bonuswin.lightweights();
  ASSERT_EQ(bonus.size(), 2u);
  EXPECT_EQ(bonus[0], &h.f.lbl_bonus[0]);
  EXPECT_EQ(bonus[1], &h.f.lbl_bonus[1]);
}

TEST_F(FloorPlayScreenTest, GoLetterAndHeroPictureCoverTheFloor) {
  // Front to back: the G over the hero picture over the floor; hidden, they uncover the floor's image.
  h.f.stage = 0;
  h.f.color_max = 4;
  h.f.prog_areaset();
  QImage red(80, 80, QImage::Format_RGB32);
  red.fill(0xFFFF0000);
  QImage green(180, 163, QImage::Format_RGB32);
  green.fill(0xFF00FF00);
  h.f.pic_go[0].set_picture(tk::Picture(red));
  h.f.pic_startzedro.set_picture(tk::Picture(green));
  h.f.win.show();
  h.f.pic_gamewin.set_visible(true);
  QWidget* screen = h.f.pic_gamewin.widget();

  auto at = [&](int x_px, int y_px) { return screen->grab().toImage().pixel(x_px, y_px) & 0xFFFFFF; };
  // (200, 190) lies in the floor, the hero picture and the G; (300, 190) in the floor and the hero picture.
  const unsigned floor_a = h.f.pic_dancearea.pixel(200 - 112, 190 - 64);
  const unsigned floor_b = h.f.pic_dancearea.pixel(300 - 112, 190 - 64);
  EXPECT_EQ(at(200, 190), floor_a);

  h.f.pic_startzedro.set_visible(true);
  EXPECT_EQ(at(300, 190), 0x00FF00u);
  h.f.pic_go[0].set_visible(true);
  EXPECT_EQ(at(200, 190), 0xFF0000u);
  EXPECT_EQ(at(300, 190), 0x00FF00u);

  h.f.pic_go[0].set_visible(false);
  h.f.pic_startzedro.set_visible(false);
  EXPECT_EQ(at(200, 190), floor_a);
  EXPECT_EQ(at(300, 190), floor_b);
}

}  // namespace
