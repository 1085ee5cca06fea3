// Every key enters here. The key gate drops keys while a key's work (or a scene change) is under way.
#include "shell/form1.h"
#include "toolkit/keys.h"

void Form1::Form_KeyDown(int KeyCode, int /*Shift: a key counts alone, whatever modifier is held*/) {
  if (scene == kv::scene_appstart || keyflag == 0) return;
  keyflag = 0;

  // The dispatch reads the scene once; what the key's work does to it does not redirect this key.
  const int kc = KeyCode;
  bool reopen = true;
  switch (scene) {
    case kv::scene_title:
      if (kc == tk::vk::kX) {
        prog_seplay(kv::se_select);
        prog_sewait(kv::se_select);
        prog_bgmstop();
        pic_title.set_visible(false);
        prog_ranking();
        reopen = false;
      } else if (kc == tk::vk::kZ || kc == tk::vk::kC) {
        // The level is fixed from here on, before the wait lets a menu click through.
        for (auto& item : mnb_gamelevel) item.set_enabled(false);
        prog_seplay(kv::se_start);
        prog_sewait(kv::se_start);
        pic_title.set_visible(false);
        if (kc == tk::vk::kZ) stage = 0;
        prog_stagedemo();
        reopen = false;
      }
      break;
    case kv::scene_play:
      prog_charamove(kc);
      // A stage clear that began inside this key's waits keeps the gate shut until its tally ends.
      reopen = scene == kv::scene_play;
      break;
    case kv::scene_clear:
      if (kc == tk::vk::kZ) {
        prog_clearend();
        reopen = false;
      }
      break;
    case kv::scene_stagedemo:
      if (kc == tk::vk::kZ) {
        prog_stagedemoend();
        reopen = false;
      }
      break;
    case kv::scene_ranking:
      if (kc == tk::vk::kZ) {
        prog_seplay(kv::se_shout);
        prog_sewait(kv::se_shout);
        prog_rankingsave();
        pic_ranking.set_visible(false);
        prog_title();
        reopen = false;
      } else {
        prog_inputname(kc);
      }
      break;
    case kv::scene_ending:
      if (kc == tk::vk::kZ) {
        prog_seplay(kv::se_start);
        prog_sewait(kv::se_start);
        prog_bgmstop();
        pic_ending.set_visible(false);
        prog_ranking();
        reopen = false;
      }
      break;
    default:
      break;
  }
  if (reopen) keyflag = 1;
}
