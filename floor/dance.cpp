// The dance (key Z): on each of the four lines from the hero to the walls the nearest character comes
// closer, or the side's NEXT girl walks in on an empty line, or the side counts as blocked.
#include <cstdlib>

#include "shell/form1.h"

namespace {
// What the walk of one side ends in.
constexpr int kBlocked = 0;
constexpr int kFound = 1;
constexpr int kEdge = 2;
}  // namespace

void Form1::prog_dance() {
  prog_animestop();

  erase_cell(chara_x, chara_y);
  draw_dazuz(chara_x, chara_y, 0);

  prog_seplay(kv::se_dance);

  for (int side = 0; side <= 3; ++side) {
    // The walk: outward until a character or the wall.
    int x = chara_x;
    int y = chara_y;
    int result = kEdge;
    for (;;) {
      const int nx = x + kv::side_dx[side];
      const int ny = y + kv::side_dy[side];
      if (!kv::on_floor(nx, ny)) break;
      x = nx;
      y = ny;
      if (area[x][y] > 0) {
        result = kFound;
        break;
      }
    }

    // The verdict looks only at the end cell: whatever stands behind the nearest one takes no part.
    const int distance = side % 2 == 0 ? std::abs(y - chara_y) : std::abs(x - chara_x);
    if ((result == kFound && distance == 1) || (result == kEdge && distance == 0) ||
        area[x][y] > kv::chara_blacksuit) {
      result = kBlocked;
    }

    if (result == kBlocked) {
      block_count = block_count + 1;
    } else if (result == kFound) {
      const int v = area[x][y];
      area[x][y] = kv::chara_empty;
      erase_cell(x, y);
      // A black suit flies all the way to the hero; everyone else takes one step.
      const int tx = v == kv::chara_blacksuit ? chara_x + kv::side_dx[side] : x - kv::side_dx[side];
      const int ty = v == kv::chara_blacksuit ? chara_y + kv::side_dy[side] : y - kv::side_dy[side];
      area[tx][ty] = v;
      draw_chara(tx, ty, v, 0);
    } else {
      // The window shows her successor before she is drawn on the floor.
      const int v = nextchara[side];
      prog_nextchara(side);
      area[x][y] = v;
      draw_chara(x, y, v, 0);
    }
  }

  tim_flanime.set_enabled(true);
}
