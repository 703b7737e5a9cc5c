// DeviceImage: a device context the host owns, as the plot control draws into it: the control's
// window, a printer page, any picture handed to DrawToDC. It holds 24-bit pixels in rows from the
// top (blue, green, red; each row padded to a multiple of 4 bytes, as a bitmap row is) and the
// device's resolution. CopySurfaceToDevice is the unstretched bit-block copy of an off-screen
// surface into it; the clipboard hook takes a finished frame as a packed bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "control/render/DeviceContext.h"

namespace bksurface {

struct DibSurface;

class DeviceImage {
public:
  DeviceImage() = default;
  DeviceImage(int32_t width, int32_t height) { Resize(width, height); }

  /// New size, every pixel black; a size of 0 or less on either side gives an empty picture.
  void Resize(int32_t width, int32_t height);
  int32_t Width() const noexcept { return width_; }
  int32_t Height() const noexcept { return height_; }
  /// Bytes from one row to the next.
  int32_t Stride() const noexcept { return stride_; }
  /// Row 0 is the top row.
  const uint8_t* Row(int32_t y) const noexcept { return bits_.data() + static_cast<std::size_t>(y) * stride_; }
  uint8_t* Row(int32_t y) noexcept { return bits_.data() + static_cast<std::size_t>(y) * stride_; }
  /// Colour 0x00BBGGRR of the pixel at column x, row y from the top; 0 outside the picture.
  int32_t PixelColor(int32_t x, int32_t y) const noexcept;
  /// The device's resolution, for the fonts drawn for it.
  DeviceContext Device;

private:
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint8_t> bits_;
};

namespace MSurface {

/// Copies the surface's bitmap unstretched into the device with its top left at (x, y), reading
/// each row with the bitmap's padded stride; what falls outside the device is left out. Nothing
/// is copied from a surface without bitmap.
void CopySurfaceToDevice(const DibSurface& surface, DeviceImage& device, int32_t x, int32_t y) noexcept;

/// The host's clipboard: opens it, takes a packed device-independent bitmap (the 40-byte header,
/// then the padded rows) and closes it; false when it cannot be opened or refuses the bitmap.
/// Must not raise.
using ClipboardHook = std::function<bool(const std::vector<uint8_t>& packedDib)>;
/// Installs the host's clipboard (an empty hook: there is none); returns the previous one.
ClipboardHook SetClipboardHook(ClipboardHook hook);
/// Hands the bitmap to the clipboard; false without hook or when the hook says so.
bool PutBitmapOnClipboard(const std::vector<uint8_t>& packedDib) noexcept;

}  // namespace MSurface

}  // namespace bksurface
