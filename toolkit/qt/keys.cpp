/*
 * Translates a Qt key code into the virtual-key code the game compares against, giving 0 for a key
 * it does not know. Ranges with a fixed offset are computed first, and the switch handles the rest
 * one by one.
 */
#include "toolkit/keys.h"

#include <Qt>

namespace tk {

int vk_from_qt_key(int qt_key) {
  // Letters and digits have the same codes; the keypad's digits come as the same Qt keys.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return qt_key;
  // Lower-case codes fold to capitals: 'b' is 98, and 98 - 97 + 65 gives 66, the code of 'B'.
  if (qt_key >= 'a' && qt_key <= 'z') return qt_key - 'a' + 'A';
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return qt_key;
  // Relies on both sets numbering the function keys without gaps: F5 lies 4 past F1 in each.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return vk::kF1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Left:
      return vk::kLeft;
    case Qt::Key_Up:
      return vk::kUp;
    case Qt::Key_Right:
      return vk::kRight;
    case Qt::Key_Down:
      return vk::kDown;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::kReturn;
    case Qt::Key_Space:
      return vk::kSpace;
    case Qt::Key_Shift:
      return vk::kShift;
    case Qt::Key_Control:
      return vk::kControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return vk::kMenu;
    case Qt::Key_Escape:
      return vk::kEscape;
    case Qt::Key_Backspace:
      return vk::kBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, so without this case Tab would be lost while Shift is held.
    case Qt::Key_Backtab:
      return vk::kTab;
    case Qt::Key_PageUp:
      return vk::kPrior;
    case Qt::Key_PageDown:
      return vk::kNext;
    case Qt::Key_End:
      return vk::kEnd;
    case Qt::Key_Home:
      return vk::kHome;
    case Qt::Key_Insert:
      return vk::kInsert;
    case Qt::Key_Delete:
      return vk::kDelete;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_CapsLock:
      return 20;
    case Qt::Key_Print:
      return 44;
    case Qt::Key_NumLock:
      return 144;
    case Qt::Key_ScrollLock:
      return 145;
    default:
      return 0;
  }
}

}  // namespace tk
