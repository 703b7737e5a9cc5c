// Pictures of the host's devices, the copy into them, and the clipboard hook.
#include "control/render/DeviceImage.h"

#include <algorithm>
#include <cstring>

#include "control/render/MSurface.h"

namespace bksurface {

// Keeps a top-down 24-bit picture in memory and copies bottom-up off-screen bitmaps into it, row
// by row, after clipping them to its edges. Buffer, size and stride change together here, and
// pixel access relies on their agreement: row start plus three bytes per column. The clipboard
// part keeps one hook in shared state and turns a missing or throwing hook into false.
void DeviceImage::Resize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) width = height = 0;
  const int64_t stride = MSurface::DibStride(width);
  bits_.assign(static_cast<std::size_t>(stride * height), 0);
  width_ = width;
  height_ = height;
  stride_ = static_cast<int32_t>(stride);
}

int32_t DeviceImage::PixelColor(int32_t x, int32_t y) const noexcept {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
  // Bytes 10 20 30 hex, blue first, give 0x102030, with red in the low byte.
  return p[2] | (p[1] << 8) | (p[0] << 16);
}

namespace MSurface {

void CopySurfaceToDevice(const DibSurface& surface, DeviceImage& device, int32_t x, int32_t y) noexcept {
  if (!surface.Bits || surface.Width() <= 0 || surface.Height() <= 0) return;
  const int64_t w = surface.Width(), h = surface.Height();
  // Clips in 64 bits, so that x + w cannot overflow. With x = -2, a width of 10 and a device 5
  // wide, columns 0 to 4 are filled from source column 2 on.
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t{x} + w, device.Width());
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t{y} + h, device.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const auto stride = static_cast<std::size_t>(surface.Stride());
  for (int64_t row = y0; row < y1; ++row) {
    // The bitmap's rows run bottom-up: the device's top row of the copy is its last row.
    const int64_t sourceRow = h - 1 - (row - y);
    const uint8_t* source = surface.Bits + static_cast<std::size_t>(sourceRow) * stride +
                            static_cast<std::size_t>(x0 - x) * 3;
    std::memcpy(device.Row(static_cast<int32_t>(row)) + static_cast<std::size_t>(x0) * 3, source,
                static_cast<std::size_t>(x1 - x0) * 3);
  }
}

namespace {

ClipboardHook& Clipboard() {
  static ClipboardHook hook;
  return hook;
}

}  // namespace

ClipboardHook SetClipboardHook(ClipboardHook hook) {
  ClipboardHook previous = std::move(Clipboard());
  Clipboard() = std::move(hook);
  return previous;
}

bool PutBitmapOnClipboard(const std::vector<uint8_t>& packedDib) noexcept {
  const ClipboardHook& hook = Clipboard();
  if (!hook) return false;
  try {
    return hook(packedDib);
  } catch (...) {
    // An exception leaving a noexcept function would end the program, so it counts as a refusal.
    return false;
  }
}

}  // namespace MSurface

}  // namespace bksurface
