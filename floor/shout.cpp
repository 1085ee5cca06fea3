// The shout (key X): every girl in a straight run of three or more of her colour is marked, and the
// removal show takes the marked girls away.
#include "shell/form1.h"

namespace {
// Right, right-down, down, left-down; read both ways they cover all eight directions.
constexpr int kScanX[4] = {1, 1, 0, -1};
constexpr int kScanY[4] = {0, 1, 1, 1};
}  // namespace

void Form1::prog_shout() {
  busyflag = 1;

  bool found = false;
  for (int x = 0; x <= 8; ++x) {
    for (int y = 0; y <= 8; ++y) {
      const int v = area[x][y];
      if (v <= 0 || v >= kv::chara_flower) continue;
      for (int d = 0; d <= 3; ++d) {
        const int dx = kScanX[d];
        const int dy = kScanY[d];
        int n = 1;
        for (;;) {
          const int cx = x + n * dx;
          const int cy = y + n * dy;
          if (!kv::on_floor(cx, cy) || area[cx][cy] != v) break;
          n = n + 1;
        }
        if (n >= 3) {
          for (int k = 0; k < n; ++k) kieru[x + k * dx][y + k * dy] = 1;
          found = true;
        }
      }
    }
  }

  if (!found) {
    busyflag = 0;
    return;
  }

  tim_dazuz.set_enabled(true);
  prog_seplay(kv::se_shout);
  light_count = 0;
  tim_light.set_enabled(true);
  naranda_count = 0;
  tim_naranda.set_enabled(true);
  // The removal show, and even the stage clear it may reach, can run inside this wait.
  prog_sewait(kv::se_shout);
}
