// Placeholders until each procedure has its own file; remove a line when its procedure is written.
#include "shell/form1.h"

void Form1::prog_seset() {}
void Form1::prog_seplay(int) {}
void Form1::prog_sewait(int) {}
void Form1::prog_bgmplay(int) {}
void Form1::prog_bgmstop() {}
void Form1::tim_bgmcheck_Timer() {}
void Form1::mnb_mci_Click(int) {}
void Form1::bgm_jingleplay(const std::string&) {}
void Form1::bgm_stopwait() {}
