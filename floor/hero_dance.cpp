// The hero's dance while a shout is heard (cells 0 and 1) and through the game-over show (cells 2 and 3).
#include "shell/form1.h"

void Form1::tim_dazuz_Timer() {
  tim_dazuz.set_enabled(false);
  // The shout dance lasts while the shout key's work holds the gate shut; the game-over dance until the
  // ranking screen or the title takes over.
  if (block_count < 4) {
    if (keyflag == 1) return;
  } else {
    if (scene != kv::scene_play) return;
  }
  const int offset = block_count == 4 ? 2 : 0;
  anime_frame = 1 - anime_frame;
  erase_cell(chara_x, chara_y);
  draw_dazuz(chara_x, chara_y, anime_frame + offset);
  tim_dazuz.set_enabled(true);
}
