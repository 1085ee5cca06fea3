// The title screen, the hub between games, with its blinking prompt, and the menu items that act on the
// game: the level, Quit and the two Help windows.
#include <string>

#include "shell/form1.h"

namespace {

const tk::Font kPrompt{"Century", 14.25, true, false};
const tk::Font kKeys{"Century", 11.25, true, false};
constexpr auto C = tk::Align::Center;

// lbl_title(0) to (2): caption, left, top, width, height, font, colour, alignment, shown.
const tk::LabelSpec kTitleLabels[3] = {
    {"HIT 'Z' KEY TO START!", 1440, 3720, 5295, 495, kPrompt, kv::highlight_text, C, false},
    {"('C' KEY TO CONTINUE)", 1440, 4200, 5295, 375, kKeys, kv::highlight_text, C, true},
    {"('X' KEY TO RANKING VIEW)", 1440, 4560, 5295, 375, kKeys, kv::highlight_text, C, true},
};

// Three fields of six characters; the level label shows the field of the level.
constexpr const char* kLevelNames = "EASY  NORMALHARD  ";

}  // namespace

void Form1::build_title() {
  tk::create_labels(pic_title, lbl_title, kTitleLabels);
  img_quilm.create(pic_title, {.left = 5760, .top = 5460, .width = 1320, .height = 495},
                   tk::Picture::from_resource("quilm_small.png"));
}

void Form1::prog_title() {
  scene = kv::scene_title;
  keyflag = 0;
  if (stage > 5) stage = 0;
  score = 0;
  cocktail = 4;
  pic_title.set_visible(true);
  tim_title.set_enabled(true);
  prog_bgmstop();
  prog_bgmplay(kv::bgm_title);
  for (auto& item : mnb_gamelevel) item.set_enabled(true);
  keyflag = 1;
  busyflag = 0;
}

void Form1::tim_title_Timer() {
  tim_title.set_enabled(false);
  if (scene != kv::scene_title) return;
  lbl_title[0].set_visible(!lbl_title[0].visible());
  tim_title.set_enabled(true);
}

void Form1::mnb_gamelevel_Click(int Index) {
  for (auto& item : mnb_gamelevel) item.set_checked(false);
  mnb_gamelevel[Index].set_checked(true);
  if (Index == gamelevel) return;
  gamelevel = Index;
  // A new level starts from the first stage: C no longer continues.
  stage = 0;
  lbl_gamewin[8].set_caption(std::string(kLevelNames).substr(6 * Index, 6));
  prog_seplay(kv::se_select);
  prog_sewait(kv::se_select);
}

void Form1::mnb_option_Click(int Index) {
  // Items 0 and 2 only open their submenus; 1 and 3 are separators.
  if (Index == 4) sys.quit();
}

void Form1::mnb_help_Click(int Index) {
  if (Index == 0) show_form3();
  if (Index == 2) show_form2();
}
