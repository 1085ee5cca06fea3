// The stage intro: the disco queen's four lines and the prompt, one by one with the selection sound,
// before stages 1 and 4 and after stage 6. A continue at any other stage passes straight into play.
#include "shell/form1.h"

namespace {

// Line sets for stage index 0, 3 and 6.
constexpr const char* kLines[3][4] = {
    {"ＫＯＳＴＲＡＶＥ　ROZAZへようこそ！", "あなたがウワサのゼドロｋｕｎね…。",
     "今夜は楽しい夜になりそうねっ。", "あなたのすべてを見せてちょうだい…。"},
    {"ごめんなさい、少し見くびっていたみたい…。", "さすがね…ウワサ通りの実力ね…。",
     "こんなにわたしを期待させてしまうなんて。", "がんばってねっ…そして…。"},
    {"おめでとう、あなたはすべてのステージで", "最高のパフォーマンスを披露してくれたね…。",
     "ねぇ、ひとつお願いがあるの…。", "わたしといっしょに踊ってくれない…？"},
};

const tk::Font kLine{"ＭＳ Ｐゴシック", 12, true, true};
const tk::Font kPrompt{"Century", 11.25, true, false};
constexpr auto L = tk::Align::Left;
constexpr auto R = tk::Align::Right;

// lbl_demowin(0) to (4), all hidden: caption, left, top, width, height, font, colour, alignment, shown.
// The four lines get their text from the set of the stage.
const tk::LabelSpec kLabels[5] = {
    {"", 720, 1560, 6015, 375, kLine, kv::white, L, false},
    {"", 720, 2040, 6015, 375, kLine, kv::white, L, false},
    {"", 720, 2520, 6015, 375, kLine, kv::white, L, false},
    {"", 720, 3000, 6015, 375, kLine, kv::white, L, false},
    {"HIT 'Z' KEY", 1800, 3600, 3975, 375, kPrompt, kv::yellow, R, false},
};

}  // namespace

void Form1::build_demowin() { tk::create_labels(pic_demowin, lbl_demowin, kLabels); }

void Form1::prog_stagedemo() {
  scene = kv::scene_stagedemo;
  keyflag = 0;
  if (stage % 3 > 0) {
    // Only a continue comes here at these stages: no intro, straight into the stage.
    prog_bgmstop();
    scene = kv::scene_play;
    prog_gamestart();
    return;
  }
  for (auto& label : lbl_demowin) label.set_visible(false);
  const int set = stage == 3 ? 1 : stage == 6 ? 2 : 0;
  for (int i = 0; i < 4; ++i) lbl_demowin[i].set_caption(kLines[set][i]);
  pic_demowin.set_visible(true);
  for (int i = 0; i <= 4; ++i) {
    lbl_demowin[i].set_visible(true);
    prog_seplay(kv::se_select);
    prog_sewait(kv::se_select);
  }
  keyflag = 1;
  busyflag = 0;
}

void Form1::prog_stagedemoend() {
  pic_demowin.set_visible(false);
  if (stage < 6) {
    scene = kv::scene_play;
    prog_gamestart();
  } else {
    prog_ending();
  }
}
