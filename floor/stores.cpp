// The hidden picture stores: sprite strips, floor tiles and the clean NEXT backgrounds, all kept inside
// the program.
#include "shell/form1.h"

void Form1::build_stores() {
  using tk::Picture;
  pic_charadata[0].load(Picture::from_resource("charadata.png"));
  pic_charadata[1].load(Picture::from_resource("charadata_mask.png"));
  pic_dazuz[0].load(Picture::from_resource("dazuz.png"));
  pic_dazuz[1].load(Picture::from_resource("dazuz_mask.png"));
  pic_flash[0].load(Picture::from_resource("flash.png"));
  pic_flash[1].load(Picture::from_resource("flash_mask.png"));
  pic_areadata.load(Picture::from_resource("areadata.png"));
  // Top and bottom share one picture; the side windows have the lettering turned each its own way.
  img_nextwin[0].load(Picture::from_resource("nextwin_h.png"));
  img_nextwin[1].load(Picture::from_resource("nextwin_right.png"));
  img_nextwin[2].load(Picture::from_resource("nextwin_h.png"));
  img_nextwin[3].load(Picture::from_resource("nextwin_left.png"));
}
