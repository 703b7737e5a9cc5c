// MSurface: the off-screen surface every picture of the plot control is rendered into, whether for
// its window, for DrawToDC or for the clipboard. A surface is a 24-bit bottom-up bitmap (a packed
// device-independent bitmap: the 40-byte header, then rows of blue, green, red bytes padded to a
// multiple of 4) with a device in the graphics system and an OpenGL rendering context of its own.
// A rendering pass makes the context current, draws, reads the pixels back into the bitmap and
// makes no context current; the host then copies the bitmap, row stride and all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "control/render/GLHandles.h"

namespace bksurface {

/// The standard 40-byte bitmap header, little-endian as stored.
struct BitmapInfoHeader {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  /// Positive: the rows are stored bottom-up.
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  /// Stride x height [bytes].
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

/// The header followed by one colour-table entry that stays zero.
struct DibInfo {
  BitmapInfoHeader bmiHeader;
  uint32_t bmiColors[1] = {0};
};

/// Uncompressed pixels.
inline constexpr uint32_t BI_RGB = 0;

/// Flags of a pixel format.
inline constexpr uint32_t PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr uint32_t PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr uint32_t PFD_STEREO_DONTCARE = 0x80000000;
inline constexpr uint8_t PFD_TYPE_RGBA = 0;
inline constexpr uint8_t PFD_MAIN_PLANE = 0;

/// A pixel format: the one a surface asks for, or the one it was given.
struct PixelFormatDescriptor {
  uint16_t nSize = 0;
  uint16_t nVersion = 0;
  uint32_t dwFlags = 0;
  uint8_t iPixelType = 0;
  uint8_t cColorBits = 0;
  uint8_t cRedBits = 0;
  uint8_t cGreenBits = 0;
  uint8_t cBlueBits = 0;
  uint8_t cAlphaBits = 0;
  uint8_t cDepthBits = 0;
  uint8_t cStencilBits = 0;
  uint8_t iLayerType = 0;
};

/// One off-screen surface. Empty (nothing held) when made and after release; with a device but
/// no context after a pixel-format failure; complete with both. A zero or negative size gives an
/// empty surface. Releases what it holds when it goes.
struct DibSurface {
  /// First byte of the pixel rows (bottom row first, blue, green, red, rows padded to 4 bytes);
  /// null without bitmap. Filled by ReadBackPixels.
  uint8_t* Bits = nullptr;
  /// The bitmap header, left as it was by a release.
  DibInfo BitmapInfo;
  /// The pixel memory (biSizeImage bytes, zero when made).
  std::unique_ptr<uint8_t[]> hBitmap;
  /// The device: its pixel format and drawable.
  glbackend::DeviceHandle hDC;
  /// The OpenGL rendering context made for the device.
  glbackend::ContextHandle hRC;
  /// Rows of four bytes a pixel as a drawable with alpha hands them over, kept from one read-back
  /// to the next (made at the first, freed with the bitmap).
  std::vector<uint8_t> ReadRows;

  DibSurface();
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  int32_t Width() const noexcept { return BitmapInfo.bmiHeader.biWidth; }
  int32_t Height() const noexcept { return BitmapInfo.bmiHeader.biHeight; }
  /// Bytes from one pixel row to the next.
  int32_t Stride() const noexcept;
  /// A device and a context: the surface can be rendered into.
  bool IsComplete() const noexcept { return hDC != nullptr && hRC != nullptr; }
};

namespace MSurface {

/// Bytes of one row of 24-bit pixels: the smallest multiple of 4 not below width x 3 (0 for width <= 0).
int64_t DibStride(int64_t width) noexcept;

/// Builds a surface of width x height pixels into the record (releasing what it held): header,
/// device, zero-filled bitmap, pixel format and context, each step only when the one before it
/// worked (the bitmap excepted: without it the rest is still made). No context is made current.
/// Error 6 when the image size does not fit 32-bit signed arithmetic; nothing is made then.
void CreateDibSurface(int32_t width, int32_t height, DibSurface& surface);
/// Frees whatever the record holds: the bitmap (Bits becomes null), the device and the context;
/// a context that is current is made not current first. The header keeps its values.
void ReleaseDibSurface(DibSurface& surface) noexcept;
/// Chooses the closest pixel format to the one the surface asks for (24-bit colour, 32-bit depth,
/// drawing to a bitmap with OpenGL) and sets it on the surface's device, with a drawable of the
/// header's size; true when it was set.
bool SetupPixelFormat(DibSurface& surface) noexcept;
/// The pixel format set on the surface's device; false, with the descriptor untouched, when it has none.
bool GetPixelFormatDescription(const DibSurface& surface, PixelFormatDescriptor& descriptor) noexcept;
/// True when the surface's pixel format has stencil bits; false without pixel format.
bool HasStencilBuffer(const DibSurface& surface) noexcept;

/// Makes the surface's context current on its device for this thread; false, with no context
/// current, when the surface is not complete or the graphics system refuses.
bool MakeCurrent(DibSurface& surface) noexcept;
/// Makes no context current on this thread.
void MakeNoneCurrent() noexcept;
/// True when the surface's context is the one current on this thread.
bool IsCurrent(const DibSurface& surface) noexcept;
/// Identity of the context current on this thread (null when none is); OpenGL objects belong to it.
const void* CurrentRenderContext() noexcept;

/// With the surface's context current: finishes drawing and reads the picture into Bits (bottom
/// row first, blue, green, red, padded rows). A drawable with 8 bits of alpha hands its rows over
/// as they are (blue, green, red, alpha: a copy in the graphics library) and their colour bytes are
/// taken out here, on threads for a large picture; a drawable without alpha is read as 24-bit
/// rows. False, reading nothing, without bitmap or when the surface's context is not the current one.
bool ReadBackPixels(DibSurface& surface) noexcept;
/// The packed bitmap of the surface: the 40-byte header followed by biSizeImage bytes of pixels
/// (every padded row), as the clipboard carries it; empty without bitmap.
std::vector<uint8_t> PackedDib(const DibSurface& surface);
/// Colour of the pixel at column x, row y counted from the bottom (0x00BBGGRR); 0 outside the
/// bitmap or without one.
int32_t PixelColor(const DibSurface& surface, int32_t x, int32_t y) noexcept;

/// Which graphics back end renders, and whether it can ("EGL 1.5 (surfaceless): Mesa Project", or why not).
std::string GraphicsBackend();

}  // namespace MSurface

}  // namespace bksurface
