// Stage set-up: colours, a fresh floor, music, obstacles, cocktails, IMPACT and the hero, then the play
// screen with the GO letters while the start sound plays.
#include <cstdio>
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

namespace {

// Obstacle layouts by stage index, in groups of three digits: chara code, column, row.
constexpr const char* kObstacles[6] = {
    "", "722766", "962926", "762726933955", "804884830858", "904940984948811877717771",
};

}  // namespace

void Form1::prog_gamestart() {
  // The colour count comes first: the NEXT queues are refilled from it.
  color_max = static_cast<std::int16_t>(4 + gamelevel - (stage < 2 || stage == 5 ? 1 : 0));
  prog_areaset();

  prog_bgmplay(stage == 5 ? 3 : stage % 3);

  if (stage > 0) {
    const std::string layout = kObstacles[stage];
    for (std::size_t k = 0; k + 2 < layout.size(); k += 3) {
      const int code = layout[k] - '0';
      const int column = layout[k + 1] - '0';
      const int row = layout[k + 2] - '0';
      area[column][row] = code;
      draw_chara(column, row, code, 0);
    }
  }

  cocktail_kieru = 0;
  if (cocktail == 0) cocktail = 1;
  if (gamelevel == kv::level_easy) cocktail = 4;

  impact = gamelevel > 0 ? 15 + 15 * stage : 15 + 5 * stage;
  if (stage == 5) impact = gamelevel > 0 ? 100 : 50;

  chara_x = 4;
  chara_y = 4;
  anime_frame = 0;
  block_count = 0;
  draw_chara(chara_x, chara_y, 0, anime_frame);

  prog_putpara();
  lbl_gamewin[4].set_caption(kv::stage_label(stage));

  // The O waits 120 twips left of where the first slide tick puts it.
  pic_go[0].set_left(2040);
  pic_go[0].set_visible(true);
  pic_go[1].set_left(4560);
  pic_go[1].set_visible(true);
  pic_startzedro.set_visible(true);
  pic_gamewin.set_visible(true);

  tim_anime.set_enabled(true);
  tim_flanime.set_enabled(true);

  prog_seplay(kv::se_start);
  light_count = 0;
  tim_light.set_enabled(true);
  prog_sewait(kv::se_start);

  go_offset = 0;
  tim_go.set_enabled(true);
}
