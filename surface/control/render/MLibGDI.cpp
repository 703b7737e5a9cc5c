// Colour bytes and key state.
#include "control/render/MLibGDI.h"

#include <utility>

namespace bksurface {

namespace MLibGDI {

namespace {

// Splits packed colours into bytes and answers key queries through one process-wide hook, a local
// static built on first use, which SetKeyStateHook exchanges and IsKeyDown reads.
KeyStateHook& Hook() {
  static KeyStateHook hook;
  return hook;
}

}  // namespace

uint8_t ColorRed(OleColor color) noexcept { return static_cast<uint8_t>(color & 0xFF); }

// The mask clears the neighbouring bytes before the division moves green down: 0x332211 gives
// 0x2200 / 256 = 0x22.
uint8_t ColorGreen(OleColor color) noexcept { return static_cast<uint8_t>((color & 0xFF00) / 256); }

uint8_t ColorBlue(OleColor color) noexcept { return static_cast<uint8_t>((color & 0xFF0000) / 65536); }

KeyStateHook SetKeyStateHook(KeyStateHook hook) { return std::exchange(Hook(), std::move(hook)); }

bool IsKeyDown(int32_t virtualKey) {
  const KeyStateHook& hook = Hook();
  int32_t code = virtualKey;
  if ((code == kLeftButton || code == kRightButton) && hook.buttonsSwapped && hook.buttonsSwapped())
    code = code == kLeftButton ? kRightButton : kLeftButton;
  return hook.keyDown && hook.keyDown(code);
}

}  // namespace MLibGDI

}  // namespace bksurface
