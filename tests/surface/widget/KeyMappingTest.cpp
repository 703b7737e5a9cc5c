// Qt keys, modifiers and buttons in the control's codes: the keys of the control's table, the
// keypad's plus and minus only with the keypad modifier.
#include <gtest/gtest.h>

#include "widget/KeyMapping.h"

using namespace bksurface::widget;

// The keypad modifier decides the code of plus, minus and the digit 5: plus is 107 with it and 187
// without, whether or not Shift is held. Right and Home are given with it and still take their
// navigation codes, 39 and 36. A key that has no code, here Eacute, must answer 0.
TEST(SurfaceWidgetKeys, QtKeysTakeTheControlsCodes) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int16_t code;
  } cases[] = {
      {Qt::Key_S, Qt::NoModifier, 83},          {Qt::Key_D, Qt::ShiftModifier, 68},
      {Qt::Key_Q, Qt::NoModifier, 81},          {Qt::Key_W, Qt::NoModifier, 87},
      {Qt::Key_O, Qt::NoModifier, 79},          {Qt::Key_P, Qt::NoModifier, 80},
      {Qt::Key_Plus, Qt::KeypadModifier, 107},  {Qt::Key_Minus, Qt::KeypadModifier, 109},
      {Qt::Key_Plus, Qt::NoModifier, 187},      {Qt::Key_Minus, Qt::NoModifier, 189},
      {Qt::Key_Plus, Qt::ShiftModifier, 187},   {Qt::Key_Up, Qt::NoModifier, 38},
      {Qt::Key_Down, Qt::NoModifier, 40},       {Qt::Key_Left, Qt::NoModifier, 37},
      {Qt::Key_Right, Qt::KeypadModifier, 39},  {Qt::Key_PageUp, Qt::NoModifier, 33},
      {Qt::Key_PageDown, Qt::NoModifier, 34},   {Qt::Key_End, Qt::NoModifier, 35},
      {Qt::Key_Home, Qt::KeypadModifier, 36},   {Qt::Key_5, Qt::NoModifier, 53},
      {Qt::Key_5, Qt::KeypadModifier, 101},     {Qt::Key_F1, Qt::NoModifier, 112},
      {Qt::Key_Escape, Qt::NoModifier, 27},     {Qt::Key_Eacute, Qt::NoModifier, 0},
  };
  // The message names the failing row by its Qt key in hex, the form in which Qt writes these
  // values.
  for (const auto& c : cases) EXPECT_EQ(KeyCode(c.key, c.modifiers), c.code) << std::hex << c.key;
}

TEST(SurfaceWidgetKeys, ShiftAndButtonBits) {
  EXPECT_EQ(ShiftBits(Qt::NoModifier), 0);
  // Shift is 1 and Alt is 4, so the two together are 5. The keypad modifier adds no bit, which
  // leaves Control at its 2.
  EXPECT_EQ(ShiftBits(Qt::ShiftModifier | Qt::AltModifier), 5);
  EXPECT_EQ(ShiftBits(Qt::ControlModifier | Qt::KeypadModifier), 2);
  EXPECT_EQ(ButtonBits(Qt::LeftButton), 1);
  EXPECT_EQ(ButtonBits(Qt::LeftButton | Qt::RightButton), 3);
  EXPECT_EQ(ButtonBits(Qt::MiddleButton), 4);
  EXPECT_EQ(ButtonBits(Qt::BackButton), 0);
}
