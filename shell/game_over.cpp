// Game over: the floor freezes under the game-over picture while the hero dances and the jingle plays;
// then the ranking screen opens. The scene stays in play meanwhile, and the busy flag holds every key.
#include "shell/form1.h"

void Form1::prog_gameover() {
  keyflag = 0;
  busyflag = 1;
  prog_animestop();
  prog_bgmstop();
  // Four blocked directions make the hero dance the game-over dance.
  block_count = 4;
  pic_gameover.set_visible(true);
  tim_dazuz.set_enabled(true);
  prog_bgmplay(kv::bgm_gameover);
  prog_seplay(kv::se_shout);
  tim_gameover.set_enabled(true);
}

void Form1::tim_gameover_Timer() {
  tim_gameover.set_enabled(false);
  bgm_stopwait();
  pic_gamewin.set_visible(false);
  // Hidden now, so that the next stage's play screen does not show it.
  pic_gameover.set_visible(false);
  prog_ranking();
}
