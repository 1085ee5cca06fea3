// Placeholders until each procedure has its own file; remove a line when its procedure is written.
#include "shell/form1.h"

// Empty bodies satisfy the linker for these Form1 members: calling one draws nothing, starts no
// timer and leaves the game's state as it was.
void Form1::prog_areaset() {}
void Form1::prog_nextchara(int) {}
void Form1::prog_putpara() {}
void Form1::prog_gamestart() {}
void Form1::tim_go_Timer() {}
void Form1::prog_charamove(int) {}
void Form1::tim_anime_Timer() {}
void Form1::tim_flanime_Timer() {}
void Form1::prog_animestop() {}
void Form1::prog_dance() {}
void Form1::prog_shout() {}
void Form1::tim_naranda_Timer() {}
void Form1::tim_flash_Timer() {}
void Form1::prog_kieru() {}
void Form1::tim_bonuswin_Timer() {}
void Form1::tim_dazuz_Timer() {}
void Form1::tim_light_Timer() {}
// The one stub that must return a value: false means the game is not over, so prog_charamove
// carries on and restarts tim_anime.
bool Form1::prog_cocktail() { return false; }
void Form1::erase_cell(int, int) {}
void Form1::draw_chara(int, int, int, int) {}
void Form1::draw_dazuz(int, int, int) {}
void Form1::draw_star(int, int, int) {}
void Form1::build_gamewin() {}
void Form1::build_stores() {}
