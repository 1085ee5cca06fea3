// The idle sway of the hero and of everyone on the floor. Both stop themselves once play is over, so a
// restart after a stage clear that began inside a key's wait draws nothing.
#include "shell/form1.h"

void Form1::tim_anime_Timer() {
  tim_anime.set_enabled(false);
  if (scene != kv::scene_play) return;
  anime_frame = 1 - anime_frame;
  erase_cell(chara_x, chara_y);
  draw_chara(chara_x, chara_y, 0, anime_frame);
  tim_anime.set_enabled(true);
}

void Form1::tim_flanime_Timer() {
  tim_flanime.set_enabled(false);
  if (scene != kv::scene_play) return;
  // Never reset between stages: the frame keeps alternating across stages and games.
  flanime_frame = 1 - flanime_frame;
  for (int i = 0; i <= 80; ++i) {
    const int x = i % 9;
    const int y = i / 9;
    const int v = area[x][y];
    if (v > 0) {
      erase_cell(x, y);
      draw_chara(x, y, v, flanime_frame);
    }
  }
  tim_flanime.set_enabled(true);
}

void Form1::prog_animestop() {
  tim_anime.set_enabled(false);
  tim_flanime.set_enabled(false);
}
