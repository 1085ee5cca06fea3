// The player's commands during play: C cocktail, G give up, X shout, Z dance, anything else a step.
#include "shell/form1.h"
#include "toolkit/keys.h"

void Form1::prog_charamove(int kc) {
  if (busyflag == 1) return;
  tim_anime.set_enabled(false);
  const int old_x = chara_x;
  const int old_y = chara_y;
  block_count = 0;

  switch (kc) {
    case tk::vk::kC:
      if (cocktail > 0 && prog_cocktail()) return;  // walled in: the game is over
      break;
    case tk::vk::kG:
      // The HUD keeps the old count on purpose: the game is over before anyone reads it.
      block_count = 4;
      cocktail = 0;
      break;
    case tk::vk::kX:
      tim_flanime.set_enabled(false);
      prog_shout();
      tim_flanime.set_enabled(true);
      break;
    case tk::vk::kZ:
      prog_dance();
      break;
    default: {
      // Every other key sways the hero, whether or not he gets anywhere.
      anime_frame = 1 - anime_frame;
      if (kc == tk::vk::kLeft) chara_x = chara_x - 1;
      if (kc == tk::vk::kRight) chara_x = chara_x + 1;
      if (kc == tk::vk::kUp) chara_y = chara_y - 1;
      if (kc == tk::vk::kDown) chara_y = chara_y + 1;
      if (!kv::on_floor(chara_x, chara_y)) {
        chara_x = old_x;
        chara_y = old_y;
      }
      if (area[chara_x][chara_y] > 0) {
        chara_x = old_x;
        chara_y = old_y;
      }
      erase_cell(old_x, old_y);
      draw_chara(chara_x, chara_y, 0, anime_frame);
      break;
    }
  }

  // The stuck rule: four blocked directions (or giving up) cost a cocktail or the game.
  if (block_count == 4) {
    if (cocktail > 0) {
      if (prog_cocktail()) return;
    } else {
      prog_gameover();
      return;
    }
  }
  tim_anime.set_enabled(true);
}
