// MLibGDI: the byte components of a colour for OpenGL's byte colour calls, and whether a key or
// mouse button is held down now. The keyboard and mouse belong to the host: it installs a hook
// (the windowed program answers from Qt); without one no key is down.
#pragma once

#include <cstdint>
#include <functional>

#include "format/FormatTypes.h"

namespace bksurface {

namespace MLibGDI {

/// Virtual-key codes of the two mouse buttons.
inline constexpr int32_t kLeftButton = 1;
inline constexpr int32_t kRightButton = 2;

/// Red byte (bits 0 to 7) of a colour 0x00BBGGRR.
uint8_t ColorRed(OleColor color) noexcept;
/// Green byte (bits 8 to 15).
uint8_t ColorGreen(OleColor color) noexcept;
/// Blue byte (bits 16 to 23).
uint8_t ColorBlue(OleColor color) noexcept;

/// The host's keyboard and mouse. `keyDown` answers whether the key or button of a virtual-key
/// code is down at this moment, the mouse buttons counted physically (1 the left-hand button,
/// 2 the right-hand one); `buttonsSwapped` whether the user swapped the mouse buttons. A host that
/// only knows logical buttons (Qt) answers 1 for the primary button and says the buttons are not
/// swapped. Either may be empty (nothing down, not swapped). Hooks must not raise errors.
struct KeyStateHook {
  std::function<bool(int32_t)> keyDown;
  std::function<bool()> buttonsSwapped;
};

/// Installs the host's hook (an empty hook: nothing is down); returns the previous one.
KeyStateHook SetKeyStateHook(KeyStateHook hook);

/// True when the key or button is down now. Codes 1 and 2 speak of the logical buttons: with
/// swapped buttons 1 asks for the right-hand button and 2 for the left-hand one.
bool IsKeyDown(int32_t virtualKey);

}  // namespace MLibGDI

}  // namespace bksurface
