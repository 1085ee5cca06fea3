// The version window: the title line, the version, a notice and the rights line, and OK.
#include "windows/form2.h"

#include <utility>

namespace {

constexpr const char* kNotice =
    "本ソフトウェアの使用により生じた損害について、\r\n作者は一切の責任を負いません。";

const tk::Font kTitle{"Century", 12, true, false};
const tk::Font kRights{"Century", 9, false, false};
const tk::Font kDefault{"ＭＳ Ｐゴシック", 9, false, false};
constexpr auto C = tk::Align::Center;

// lbl_version(0) to (3): caption, left, top, width, height, font, colour, alignment. The notice (3) stands
// above the rights line (2).
const tk::LabelSpec kVersion[4] = {
    {"KOSTRAVE VEZAD for Windows", 120, 120, 4575, 495, kTitle, tk::syscolor::kWindowText, C},
    {"ver.1.10", 120, 360, 4575, 495, kTitle, tk::syscolor::kWindowText, C},
    {"(C) 2026 QUILM WORKS  All rights reserved.", 120, 1560, 4575, 375, kRights, tk::syscolor::kWindowText,
     C},
    {kNotice, 120, 1080, 4575, 480, kDefault, tk::syscolor::kWindowText, C},
};

}  // namespace

Form2::Form2(tk::Platform& sys, std::function<void()> on_closed)
    : win(sys), on_closed_(std::move(on_closed)) {
  win.create({.caption = "バージョン情報",
              .style = tk::WindowStyle::Dialog,
              .client_width = 4845,
              .client_height = 2775,
              .back = tk::syscolor::kHighlightText});
  win.set_icon(tk::Picture::from_resource("icon.png"));
  tk::create_labels(win, lbl_version, kVersion);
  cmb_version.create(win, {.caption = "OK",
                           .left = 1680,
                           .top = 2280,
                           .width = 1455,
                           .height = 420,
                           .font = {"ＭＳ Ｐゴシック", 11.25, true, false},
                           .enabled = false,
                           .is_default = true});
  cmb_version.on_click = [this] { cmb_version_Click(); };
  win.on_close_request = [this] { unload(); };
}

Form2::~Form2() = default;

void Form2::Form_Load() { cmb_version.set_enabled(true); }

void Form2::cmb_version_Click() {
  cmb_version.set_enabled(false);
  unload();
}

void Form2::Form_Unload(int& /*Cancel: left as it is, so the window always closes*/) {
  cmb_version.set_enabled(false);
}

void Form2::unload() {
  int Cancel = 0;
  Form_Unload(Cancel);
  on_closed_();
}
