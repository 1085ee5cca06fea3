// The two sound switches of the Options menu: music (item 0) and effects (item 1).
#include "shell/form1.h"

void Form1::mnb_mci_Click(int Index) {
  if (mnb_mci[Index].checked()) {
    mnb_mci[Index].set_checked(false);
    if (Index == 0) prog_bgmstop();
    return;
  }
  mnb_mci[Index].set_checked(true);
  // A looping piece starts again from its beginning; a jingle that was cut off stays silent.
  if (Index == 0 && bgmno < kv::bgm_noloop) prog_bgmplay(bgmno);
  // Effects: the check mark is all that changes; nothing sounding is stopped and nothing is replayed.
}
