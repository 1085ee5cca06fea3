// Placeholders until each procedure has its own file; remove a line when its procedure is written.
#include "shell/form1.h"

void Form1::prog_ranking() {}
void Form1::prog_inputname(int) {}
void Form1::prog_rankingread() {}
void Form1::prog_rankingsave() {}
void Form1::build_ranking() {}
