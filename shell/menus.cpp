// The menu bar: captions, shortcuts and start states. What the items do is in title.cpp, the sound
// switches in sound/switches.cpp and the Help windows in help_windows.cpp and windows/.
#include "shell/form1.h"
#include "toolkit/keys.h"

namespace {
tk::Shortcut ctrl(char letter) { return {tk::vk::kA + (letter - 'A'), true}; }
}  // namespace

void Form1::build_menus() {
  mnb_menu[0].create_top(win, "オプション(&O)");
  mnb_option[0].create(mnb_menu[0], "ゲームレベル(&L)");
  mnb_gamelevel[0].create(mnb_option[0], "やさしい／EASY(&E)", ctrl('E'));
  mnb_gamelevel[1].create(mnb_option[0], "標準／NORMAL(&N)", ctrl('N'));
  mnb_gamelevel[2].create(mnb_option[0], "上級者／HARD(&H)", ctrl('H'));
  mnb_option[1].create(mnb_menu[0], "-");
  mnb_option[2].create(mnb_menu[0], "音楽／効果音の設定(&M)");
  mnb_mci[0].create(mnb_option[2], "音楽の演奏(&B)", ctrl('B'));
  mnb_mci[1].create(mnb_option[2], "効果音の演奏(&S)", ctrl('S'));
  mnb_option[3].create(mnb_menu[0], "-");
  mnb_option[4].create(mnb_menu[0], "ゲームの終了(&Q)", ctrl('Q'));
  mnb_menu[1].create_top(win, "ヘルプ(&H)");
  mnb_help[0].create(mnb_menu[1], "ゲームの遊び方(&M)", ctrl('M'));
  mnb_help[1].create(mnb_menu[1], "-");
  mnb_help[2].create(mnb_menu[1], "バージョン情報(&V)", ctrl('V'));

  // Both menus stay shut until the maker's credit ends; the level items until the title.
  mnb_menu[0].set_enabled(false);
  mnb_menu[1].set_enabled(false);
  for (auto& item : mnb_gamelevel) item.set_enabled(false);
  mnb_gamelevel[1].set_checked(true);
  mnb_mci[0].set_checked(true);
  mnb_mci[1].set_checked(true);

  for (int i = 0; i < 3; ++i) mnb_gamelevel[i].on_click = [this, i] { mnb_gamelevel_Click(i); };
  for (int i = 0; i < 5; ++i) mnb_option[i].on_click = [this, i] { mnb_option_Click(i); };
  for (int i = 0; i < 2; ++i) mnb_mci[i].on_click = [this, i] { mnb_mci_Click(i); };
  for (int i = 0; i < 3; ++i) mnb_help[i].on_click = [this, i] { mnb_help_Click(i); };
}
