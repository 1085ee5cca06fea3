// The ending: fourteen lines of dialogue, one at a time on 100 ms ticks over the ending music, then the
// closing line with the last picture and a blinking prompt; Z opens the ranking.
#include "shell/form1.h"

namespace {

const tk::Font kLine{"ＭＳ Ｐゴシック", 9.75, false, false};
const tk::Font kClosing{"ＭＳ Ｐゴシック", 14.25, false, false};
constexpr auto C = tk::Align::Center;

// lbl_endingmes(0) to (13): caption, left, top, width, height, font, colour, alignment, shown, opaque,
// background, border. Lines on the left, answers in corner brackets on the right, the closing line last.
const tk::LabelSpec kLines[14] = {
    {"ねえ、どこから来たの？", 600, 360, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue,
     true},
    {"「さあね…」", 4440, 720, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"じゃあ、あなたのお名前は？", 600, 1080, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue,
     true},
    {"「さあね…」", 4440, 1440, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"さあね、ばっかり！", 600, 1800, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"「……」", 4440, 2280, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"今どき秘密主義とか？", 600, 2640, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"「……さあね」", 4440, 3120, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"もうっ！……フフフッ♪", 600, 3480, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"「……？」", 4440, 3960, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"最高よ、あなたって…。", 600, 4200, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue,
     true},
    {"「…まあな…」", 4440, 4680, 2775, 255, kLine, kv::highlight_text, C, false, true, kv::blue, true},
    {"でも…今夜だけはずっといっしょにいてね…。", 600, 2760, 6615, 255, kLine, kv::highlight_text, C, false,
     true, kv::blue, true},
    {"KOSTRAVE VEZAD …　「おしまい」", 1080, 3960, 5535, 375, kClosing, kv::highlight_text, C, false, true,
     kv::blue, true},
};

constexpr int kLastLine = 13;
// Ticks of a line's cycle: shown at the 10th, hidden at the 40th (the closing line at the 100th).
constexpr int kShowTick = 10;
constexpr int kHideTick = 40;
constexpr int kLastHideTick = 100;

}  // namespace

void Form1::build_ending() {
  tk::create_labels(pic_ending, lbl_endingmes, kLines);
  lbl_ending.create(pic_ending, {.caption = "HIT 'Z' KEY!",
                                 .left = 4920,
                                 .top = 5760,
                                 .width = 2415,
                                 .height = 375,
                                 .font = {"Century", 11.25, true, false},
                                 .fore = kv::highlight_text,
                                 .align = tk::Align::Right,
                                 .visible = false});
  pic_endinglast.create(pic_ending,
                        {.left = 2400, .top = 1320, .width = 3000, .height = 2370, .visible = false});
  pic_endinglast.set_picture(tk::Picture::from_resource("endinglast.png"));
}

void Form1::prog_ending() {
  scene = kv::scene_ending;
  keyflag = 0;
  busyflag = 1;
  prog_bgmplay(kv::bgm_ending);
  // An earlier Z may have left a line or the picture set visible on the hidden screen.
  for (auto& line : lbl_endingmes) line.set_visible(false);
  lbl_ending.set_visible(false);
  pic_endinglast.set_visible(false);
  pic_ending.set_visible(true);
  endingmes_count = 0;
  endingmes_no = 0;
  tim_endingmes.set_enabled(true);
}

void Form1::tim_endingmes_Timer() {
  tim_endingmes.set_enabled(false);
  if (scene != kv::scene_ending) return;
  endingmes_count = static_cast<std::int16_t>(endingmes_count + 1);
  if (endingmes_count == kShowTick && endingmes_no == kLastLine) {
    tim_ending.set_enabled(true);
    busyflag = 0;
    keyflag = 1;
  }
  if (endingmes_count == kShowTick) {
    lbl_endingmes[endingmes_no].set_visible(true);
    if (endingmes_no == kLastLine) pic_endinglast.set_visible(true);
  }
  if (endingmes_count == (endingmes_no == kLastLine ? kLastHideTick : kHideTick)) {
    lbl_endingmes[endingmes_no].set_visible(false);
    endingmes_count = 0;
    endingmes_no = endingmes_no + 1;
    if (endingmes_no == 14) {
      pic_endinglast.set_visible(false);
      return;
    }
  }
  tim_endingmes.set_enabled(true);
}

void Form1::tim_ending_Timer() {
  tim_ending.set_enabled(false);
  if (scene != kv::scene_ending) return;
  lbl_ending.set_visible(!lbl_ending.visible());
  tim_ending.set_enabled(true);
}
