// The widget's translation of Qt input to the plot control's codes: key codes as the control's
// key table numbers them (letters and digits their upper-case character, 33 to 40 the page,
// end, home and arrow keys, 107 and 109 the numeric keypad's plus and minus), shift bits (1 shift,
// 2 control, 4 alt) and button bits (1 left, 2 right, 4 middle).
#pragma once

#include <Qt>
#include <cstdint>

namespace bksurface::widget {

/// The control's code of a Qt key; the keypad's keys only with the keypad modifier (plus 107,
/// minus 109, digits 96 to 105, "*" 106, "." 110, "/" 111). 0 for a key without a code.
int16_t KeyCode(int qtKey, Qt::KeyboardModifiers modifiers) noexcept;
/// Shift 1, control 2, alt 4.
int16_t ShiftBits(Qt::KeyboardModifiers modifiers) noexcept;
/// Left 1, right 2, middle 4; other buttons none.
int16_t ButtonBits(Qt::MouseButtons buttons) noexcept;

}  // namespace bksurface::widget
