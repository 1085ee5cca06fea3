// The four-letter name of a new ranking entry: Left and Right move the cursor over the boxes, Up and Down
// step through the letters, and each new letter goes at once into the box, the name and the table.
#include <string>

#include "shell/form1.h"
#include "toolkit/keys.h"

void Form1::prog_inputname(int kc) {
  if (rankin >= kv::rank_rows) return;
  const int old_x = chara_x;
  const int old_y = chara_y;

  if (kc == tk::vk::kLeft) --chara_x;
  if (kc == tk::vk::kRight) ++chara_x;
  if (kc == tk::vk::kUp) --chara_y;
  if (kc == tk::vk::kDown) ++chara_y;

  // The cursor stops at the ends; the letters wrap round.
  if (chara_x > 3 || chara_x < 0) chara_x = old_x;
  if (chara_y < 1) chara_y = 28;
  if (chara_y > 28) chara_y = 1;

  if (chara_x != old_x) {
    lbl_inputname[old_x].set_fore_color(kv::highlight_text);
    lbl_inputname[chara_x].set_fore_color(kv::red);
    prog_seplay(kv::se_select);
  }
  if (chara_y == old_y) return;

  // One letter index serves all four boxes: moving the cursor keeps it.
  const std::string letter(1, inputchar[chara_y - 1]);
  lbl_inputname[chara_x].set_caption(letter);
  rankname[rankin].replace(chara_x, 1, letter);
  lbl_rankdata[rankin].set_caption(rankname[rankin]);
  prog_seplay(kv::se_dance);
}
