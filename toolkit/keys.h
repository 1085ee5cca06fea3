// Windows virtual-key codes, which is what the game's key handlers receive.
#pragma once

namespace tk::vk {
constexpr int kBack = 8;
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kMenu = 18;  // Alt
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kPrior = 33;
constexpr int kNext = 34;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kInsert = 45;
constexpr int kDelete = 46;
constexpr int k0 = 48;  // '0'..'9' are 48..57
constexpr int kA = 65;  // 'A'..'Z' are 65..90
constexpr int kC = 67;
constexpr int kG = 71;
constexpr int kX = 88;
constexpr int kZ = 90;
constexpr int kF1 = 112;  // F1..F24 are 112..135
}  // namespace tk::vk

namespace tk {

// Shift-state bits as Form_KeyDown receives them.
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 4;

struct KeyPress {
  int vk = 0;
  int shift = 0;  // kShiftMask | kCtrlMask | kAltMask
};

// Maps a Qt key (Qt::Key value) to a virtual-key code; 0 when it has none.
int vk_from_qt_key(int qt_key);

}  // namespace tk
