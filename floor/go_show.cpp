// The GO show: the two letters slide apart, then play begins.
#include "shell/form1.h"

void Form1::tim_go_Timer() {
  tim_go.set_enabled(false);
  pic_go[0].set_left(2040 - go_offset);
  pic_go[1].set_left(4680 + go_offset);
  go_offset = static_cast<std::int16_t>(go_offset + 240);
  if (go_offset < 3240) {
    tim_go.set_enabled(true);
    return;
  }
  // Hiding and showing the frame again repaints it once the letters have slid over it.
  shp_gamewin.set_visible(false);
  shp_gamewin.set_visible(true);
  pic_go[0].set_visible(false);
  pic_go[1].set_visible(false);
  pic_startzedro.set_visible(false);
  keyflag = 1;
}
