// The six effect channels. Each opens its file once at start-up and keeps it open, so that a play is only
// a rewind and a start.
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

static_assert(kv::se_select < tk::kEffectChannels, "every effect has a channel of its own");

void Form1::prog_seset() {
  sys.chdir_program_folder();
  for (int k = 0; k < tk::kEffectChannels; ++k) {
    mmc_gamese[k].command("close");
    mmc_gamese[k].set_file_name("se_" + kv::hex_digit(k) + ".wav");
    mmc_gamese[k].command("open");
  }
}

void Form1::prog_seplay(int se) {
  if (!mnb_mci[1].checked()) return;
  // A play on a sounding channel restarts it; other channels and the music go on.
  mmc_gamese[se].set_from(0);
  mmc_gamese[se].command("play");
}

void Form1::prog_sewait(int se) {
  // Switching effects off during the wait does not cut it short: the sound plays to its end.
  if (!mnb_mci[1].checked()) return;
  while (mmc_gamese[se].mode() != tk::kModeStop) sys.wait();
}
