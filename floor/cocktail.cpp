// The cocktail (key C, or by itself after a stuck dance): the girls on the four cells beside the hero
// vanish in a removal show. Walled in on all four sides, the game is over.
#include "shell/form1.h"

bool Form1::prog_cocktail() {
  busyflag = 1;
  prog_animestop();

  bool marked = false;
  std::int16_t walls = 0;
  for (int side = 0; side <= 3; ++side) {
    const int x = chara_x + kv::side_dx[side];
    const int y = chara_y + kv::side_dy[side];
    if (!kv::on_floor(x, y)) {
      walls = static_cast<std::int16_t>(walls + 1);
      continue;
    }
    const int v = area[x][y];
    if (v >= 1 && v <= 6) {
      kieru[x][y] = 1;
      marked = true;
    } else if (v >= kv::chara_flower) {
      walls = static_cast<std::int16_t>(walls + 1);
    }
  }

  if (walls == 4) {
    prog_gameover();
    return true;
  }
  if (!marked) {
    // Nothing beside the hero: nothing is spent.
    busyflag = 0;
    tim_flanime.set_enabled(true);
    return false;
  }
  cocktail = cocktail - 1;
  prog_putpara();
  cocktail_kieru = 1;
  naranda_count = 0;
  tim_naranda.set_enabled(true);
  return false;
}
