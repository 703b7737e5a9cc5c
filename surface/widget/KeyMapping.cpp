// Qt keys, modifiers and buttons to the control's codes.
#include "widget/KeyMapping.h"

namespace bksurface::widget {

// Translates Qt keys, modifiers and mouse buttons into the control's numeric codes by range
// arithmetic and fixed tables. KeyCode tries the keypad first, then the contiguous letter, digit
// and function key ranges, then single keys, while the two bit functions add up independent flags.
// Nothing here holds state.
int16_t KeyCode(int qtKey, Qt::KeyboardModifiers modifiers) noexcept {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (keypad) {
    // Qt reports the same key value for both sets of digits, so only the modifier tells them
    // apart: keypad 5 gives 101, the main keyboard's 5 gives 53.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<int16_t>(96 + (qtKey - Qt::Key_0));
    switch (qtKey) {
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Period:
      // Some keyboard layouts put a comma on the keypad's decimal key.
      case Qt::Key_Comma: return 110;
      case Qt::Key_Slash: return 111;
      default: break;  // the keypad's arrows, home, end and pages are the keys themselves
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<int16_t>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<int16_t>('0' + (qtKey - Qt::Key_0));
  // F1 gives 112 and F24 gives 135.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<int16_t>(112 + (qtKey - Qt::Key_F1));
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    // Qt's name for the keypad's enter key, which falls through the keypad switch and shares the
    // code of Return.
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // The main keyboard's plus and minus are not the keypad's.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 187;
    case Qt::Key_Minus: return 189;
    default: return 0;
  }
}

// Flags combine by addition: shift with alt gives 5.
int16_t ShiftBits(Qt::KeyboardModifiers modifiers) noexcept {
  int16_t bits = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) bits |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) bits |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) bits |= 4;
  return bits;
}

// Takes a single button as well as a set of held ones; left and right together give 3.
int16_t ButtonBits(Qt::MouseButtons buttons) noexcept {
  int16_t bits = 0;
  if (buttons.testFlag(Qt::LeftButton)) bits |= 1;
  if (buttons.testFlag(Qt::RightButton)) bits |= 2;
  if (buttons.testFlag(Qt::MiddleButton)) bits |= 4;
  return bits;
}

}  // namespace bksurface::widget
