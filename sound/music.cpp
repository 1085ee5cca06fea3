// The music channel: looping pieces with their loop check, the jingles that play once, and the two
// operations on the channel that the credit, the stage clear and game over perform themselves.
#include <string>

#include "shell/form1.h"
#include "shell/texts.h"

void Form1::prog_bgmplay(int Bgm) {
  // Recorded even while music is off, so that switching it on can start the piece this screen wants.
  bgmno = static_cast<std::int16_t>(Bgm);
  if (!mnb_mci[0].checked()) return;
  sys.chdir_program_folder();
  mmc_bgm.command("close");
  mmc_bgm.set_file_name("bgm_" + kv::hex_digit(Bgm) + ".mid");
  mmc_bgm.command("open");
  mmc_bgm.set_from(0);
  mmc_bgm.command("play");
  // The jingles' callers stopped the music just before, so the check is already off for them.
  if (Bgm < kv::bgm_noloop) tim_bgmcheck.set_enabled(true);
}

void Form1::prog_bgmstop() {
  tim_bgmcheck.set_enabled(false);
  // The file stays open; the channel now reads stopped.
  mmc_bgm.command("stop");
}

void Form1::tim_bgmcheck_Timer() {
  tim_bgmcheck.set_enabled(false);
  if (mmc_bgm.mode() == tk::kModeStop) {
    mmc_bgm.set_from(0);
    mmc_bgm.command("play");
  }
  tim_bgmcheck.set_enabled(true);
}

void Form1::bgm_jingleplay(const std::string& file) {
  // Plays once whatever the music switch says; bgmno and the loop check are left alone.
  mmc_bgm.command("close");
  mmc_bgm.set_file_name(file);
  mmc_bgm.command("open");
  mmc_bgm.set_from(0);
  mmc_bgm.command("play");
}

void Form1::bgm_stopwait() {
  while (mmc_bgm.mode() != tk::kModeStop) sys.wait();
}
