// The stage clear: the clear screen with its jingle, then the tally that moves the clear bonus and the
// cocktail bonus into the score, then Z on to the next stage.
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

namespace {

const tk::Font kName{"Century", 12, true, false};
const tk::Font kValue{"Century", 15.75, true, false};
constexpr auto L = tk::Align::Left;
constexpr auto R = tk::Align::Right;
constexpr auto C = tk::Align::Center;

// lbl_clear(0) to (7): caption, left, top, width, height, font, colour, alignment, shown. The stage label
// and the three values are written before the screen shows.
const tk::LabelSpec kClearLabels[8] = {
    {"", 3000, 2040, 1695, 375, kName, kv::white, C, true},
    {"SCORE", 600, 2880, 3135, 375, kName, kv::white, R, true},
    {"CLEAR BONUS", 600, 3600, 3135, 375, kName, kv::white, R, true},
    {"COCKTAIL BONUS", 600, 4080, 3135, 375, kName, kv::white, R, true},
    {"", 4080, 2880, 2415, 375, kValue, kv::white, L, true},
    {"", 4080, 3600, 2415, 375, kValue, kv::white, L, true},
    {"", 4080, 4080, 2415, 375, kValue, kv::white, L, true},
    {"HIT 'Z' KEY", 2400, 4800, 3135, 375, kName, kv::yellow, C, false},
};

}  // namespace

void Form1::build_clear() { tk::create_labels(pic_clear, lbl_clear, kClearLabels); }

void Form1::prog_clear() {
  scene = kv::scene_clear;
  keyflag = 0;
  busyflag = 1;
  prog_bgmstop();
  prog_animestop();
  cocktailbonus = 20 * cocktail + (cocktail == 4 ? 20 : 0);
  clearbonus = 50 + 50 * stage;
  lbl_clear[0].set_caption(kv::stage_label(stage));
  lbl_clear[7].set_visible(false);
  prog_putpara_clear();
  pic_gamewin.set_visible(false);
  pic_clear.set_visible(true);
  prog_bgmplay(kv::bgm_clear);
  prog_seplay(kv::se_shout);
  tim_clear.set_enabled(true);
}

void Form1::prog_putpara_clear() {
  lbl_clear[4].set_caption(kv::score_text(score));
  lbl_clear[5].set_caption(kv::score_text(clearbonus));
  lbl_clear[6].set_caption(kv::score_text(cocktailbonus));
}

void Form1::tim_clear_Timer() {
  tim_clear.set_enabled(false);
  bgm_stopwait();
  tim_clearbonus.set_enabled(true);
}

void Form1::tim_clearbonus_Timer() {
  tim_clearbonus.set_enabled(false);
  if (clearbonus > 0) {
    clearbonus -= 10;
    score += 10;
  }
  if (cocktailbonus > 0) {
    cocktailbonus -= 10;
    score += 10;
  }
  // Capped as by every removal; the in-game bonus alone may have carried it past.
  if (score > kv::score_cap) score = kv::score_cap;
  prog_putpara_clear();
  if (clearbonus == 0 && cocktailbonus == 0) {
    lbl_clear[7].set_visible(true);
    keyflag = 1;
    busyflag = 0;
    return;
  }
  tim_clearbonus.set_enabled(true);
}

void Form1::prog_clearend() {
  scene = kv::scene_play;
  pic_clear.set_visible(false);
  stage = stage + 1;
  if (stage % 3 == 0) {
    prog_bgmplay(kv::bgm_title);
    prog_stagedemo();
  } else {
    prog_gamestart();
  }
}
