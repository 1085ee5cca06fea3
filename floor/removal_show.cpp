// The removal show of marked girls: blink, star flash, removal with scoring, and after a large shout the
// bonus window. A cocktail's removal runs the same show without score, IMPACT or bonus.
#include <string>

#include "shell/form1.h"

namespace {

// Bonus units by the number of girls one shout removed; thresholds tested from the top.
int bonus_units(int count) {
  if (count >= 18) return 500;
  if (count >= 16) return 300;
  if (count >= 14) return 200;
  if (count >= 12) return 100;
  if (count >= 9) return 50;
  if (count >= 6) return 20;
  if (count >= 5) return 10;
  return 5;
}

}  // namespace

void Form1::tim_naranda_Timer() {
  tim_naranda.set_enabled(false);
  for (int y = 0; y <= 8; ++y) {
    for (int x = 0; x <= 8; ++x) {
      if (kieru[x][y] != 1) continue;
      // The girl goes straight onto the tile the tick before left bare.
      if (naranda_count % 2 == 0) {
        erase_cell(x, y);
      } else {
        draw_chara(x, y, area[x][y], 0);
      }
    }
  }
  naranda_count = naranda_count + 1;
  if (naranda_count == 5) {
    flash_count = 0;
    tim_flash.set_enabled(true);
    prog_seplay(kv::se_kieru + cocktail_kieru);
    light_count = 0;
    tim_light.set_enabled(true);
    return;
  }
  tim_naranda.set_enabled(true);
}

void Form1::tim_flash_Timer() {
  tim_flash.set_enabled(false);
  const int f = flash_count % 3;
  for (int y = 0; y <= 8; ++y) {
    for (int x = 0; x <= 8; ++x) {
      if (kieru[x][y] != 1) continue;
      erase_cell(x, y);
      draw_star(x, y, f);
    }
  }
  flash_count = static_cast<std::int16_t>(flash_count + 1);
  if (flash_count == 5) {
    prog_kieru();
    return;
  }
  tim_flash.set_enabled(true);
}

void Form1::prog_kieru() {
  bonus = 0;

  // Cells are counted, so a girl that stood in two runs counts once.
  std::int16_t count = 0;
  for (int y = 0; y <= 8; ++y) {
    for (int x = 0; x <= 8; ++x) {
      if (kieru[x][y] != 1) continue;
      count = static_cast<std::int16_t>(count + 1);
      area[x][y] = kv::chara_empty;
      kieru[x][y] = 0;
      erase_cell(x, y);
    }
  }

  if (cocktail_kieru == 0) {
    score = score + count;
    if (score > kv::score_cap) score = kv::score_cap;
    impact = impact - count;
    if (impact < 0) impact = 0;
    prog_putpara();
  }

  prog_sewait(kv::se_kieru + cocktail_kieru);

  if (count >= 4 && cocktail_kieru == 0) {
    bonus = bonus_units(count);
    if (gamelevel == kv::level_hard) bonus = 2 * bonus;
    const std::string caption = std::to_string(100 * bonus);
    lbl_bonus[0].set_caption(caption);
    lbl_bonus[1].set_caption(caption);
    bonuswin_count = 0;
    // The bonus comes after the cap, so the score may stand above 30000 until the next removal.
    score = score + bonus;
    prog_putpara();
    pic_bonuswin.set_visible(true);
    tim_bonuswin.set_enabled(true);
    light_count = 0;
    tim_light.set_enabled(true);
    prog_seplay(kv::se_start);
    prog_sewait(kv::se_start);
  } else {
    busyflag = 0;
    tim_flanime.set_enabled(true);
  }

  cocktail_kieru = 0;
  if (impact == 0) prog_clear();
}

void Form1::tim_bonuswin_Timer() {
  tim_bonuswin.set_enabled(false);
  const bool shown = bonuswin_count % 2 == 0;
  lbl_bonus[0].set_visible(shown);
  lbl_bonus[1].set_visible(shown);
  bonuswin_count = bonuswin_count + 1;
  if (bonuswin_count == 15) {
    pic_bonuswin.set_visible(false);
    busyflag = 0;
    return;
  }
  tim_bonuswin.set_enabled(true);
}
