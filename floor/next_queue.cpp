// The four NEXT queues, one girl deep, and their windows around the floor.
#include "shell/form1.h"

void Form1::prog_nextchara(int nxc) {
  nextchara[nxc] = static_cast<std::int16_t>(int(sys.random().next() * color_max) + 1);

  // A fresh picture wipes the window's image, so the girl shown before is gone even if she is the same.
  pic_nextwin[nxc].set_picture(img_nextwin[nxc].picture());

  const int x = nxc % 2 == 0 ? 480 : 60;
  const int y = nxc % 2 == 0 ? 60 : 480;
  const int sx = 2 * kv::cell * nextchara[nxc];
  draw_sprite(pic_nextwin[nxc], x, y, pic_charadata, sx, sx);
}
