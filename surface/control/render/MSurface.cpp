// Off-screen surface: creation, release, pixel format and read-back.
#include "control/render/MSurface.h"

#include <GL/gl.h>

#include <cstring>
#include <limits>
#include <new>

#include "control/render/GLBackend.h"
#include "gridding/ParallelChunks.h"
#include "platform/Error.h"

namespace bksurface {

// Carries a picture from OpenGL into a 24-bit bitmap in memory whose first row is the bottom one.
// CreateDibSurface opens the device, allocates the bitmap, chooses a pixel format and then makes
// the context, which needs that format. MakeCurrent refuses an incomplete surface, so a failed
// step shows there. After drawing, and with the context still current, ReadBackPixels fills Bits;
// PackedDib and PixelColor then read that memory and need no context.
DibSurface::DibSurface() = default;

DibSurface::~DibSurface() { MSurface::ReleaseDibSurface(*this); }

int32_t DibSurface::Stride() const noexcept { return static_cast<int32_t>(MSurface::DibStride(Width())); }

namespace {

// A picture of this many pixels a chunk or more has its colour bytes taken out on threads, in at
// most so many chunks of rows.
constexpr int64_t kPixelsPerChunk = 1 << 17;
constexpr int32_t kMostChunks = 8;

// The blue, green and red bytes of rows [first, last) of four-byte pixels into the bitmap's rows
// (their padding left as it is). Each pixel but a row's last is moved as four bytes, the fourth
// written over by the next pixel.
void TakeColourBytes(const uint8_t* four, uint8_t* bits, int64_t width, int64_t stride, int64_t first, int64_t last) {
  for (int64_t y = first; y < last; ++y) {
    const uint8_t* from = four + y * width * 4;
    uint8_t* to = bits + y * stride;
    for (int64_t x = 0; x + 1 < width; ++x, from += 4, to += 3) std::memcpy(to, from, 4);
    // Three bytes only: with a width of 4 the stride is 12 and leaves no padding, so a fourth byte
    // would land in the next row, which another chunk may be writing, or past the end of the
    // bitmap.
    std::memcpy(to, from, 3);
  }
}

}  // namespace

namespace MSurface {

// Rounds three bytes per pixel up to a multiple of four: width 5 gives (15 + 3) / 4 * 4 = 16.
int64_t DibStride(int64_t width) noexcept { return width <= 0 ? 0 : (width * 3 + 3) / 4 * 4; }

void CreateDibSurface(int32_t width, int32_t height, DibSurface& surface) {
  constexpr int64_t kLongMax = std::numeric_limits<int32_t>::max();
  const int64_t stride = DibStride(width);
  const int64_t image = height > 0 ? stride * height : 0;
  // Tested before the release below, so a size that is too large raises with the old surface
  // intact. 40000 x 20000 has a stride of 120000 and an image of 2400000000 bytes, over the limit
  // of 2147483647.
  if (stride > kLongMax || image > kLongMax) platform::Raise(platform::err::kOverflow, "bkSurface.MSurface");

  ReleaseDibSurface(surface);
  BitmapInfoHeader& h = surface.BitmapInfo.bmiHeader;
  h.biSize = sizeof(BitmapInfoHeader);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<uint32_t>(image);
  // A surface without pixels is an empty surface: no device, no bitmap, no context.
  if (width <= 0 || height <= 0) return;

  surface.hDC = glbackend::OpenDevice();
  if (!surface.hDC) return;
  // The trailing () zeroes the bitmap, so it is black until the first read-back. A failed
  // allocation gives null, and the readers of Bits test for that.
  surface.hBitmap.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(image)]());
  surface.Bits = surface.hBitmap.get();
  if (!SetupPixelFormat(surface)) return;
  surface.hRC = glbackend::CreateContext(*surface.hDC);
}

void ReleaseDibSurface(DibSurface& surface) noexcept {
  surface.hBitmap.reset();
  // Swapping with an empty vector gives the memory back; clear would keep the capacity.
  std::vector<uint8_t>().swap(surface.ReadRows);
  surface.Bits = nullptr;
  // The device's deleter unbinds its drawable if that is current; the context's deleter needs
  // nothing from the device, so it may follow.
  surface.hDC.reset();
  surface.hRC.reset();
}

bool SetupPixelFormat(DibSurface& surface) noexcept {
  if (!surface.hDC) return false;
  PixelFormatDescriptor wanted;
  wanted.nSize = 40;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_STEREO_DONTCARE;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = 24;
  wanted.cDepthBits = 32;
  wanted.iLayerType = PFD_MAIN_PLANE;
  // Leave no earlier error pending, in whatever context is current (never without one).
  if (glbackend::CurrentContext()) glGetError();
  return glbackend::ChooseFormat(*surface.hDC, surface.Width(), surface.Height());
}

bool GetPixelFormatDescription(const DibSurface& surface, PixelFormatDescriptor& descriptor) noexcept {
  glbackend::FormatBits bits;
  if (!surface.hDC || !glbackend::DescribeFormat(*surface.hDC, bits)) return false;
  PixelFormatDescriptor d;
  d.nSize = 40;
  d.nVersion = 1;
  d.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
  d.iPixelType = PFD_TYPE_RGBA;
  // Alpha is left out of the sum: 8 + 8 + 8 = 24, also for a drawable with 8 bits of alpha.
  d.cColorBits = static_cast<uint8_t>(bits.red + bits.green + bits.blue);
  d.cRedBits = static_cast<uint8_t>(bits.red);
  d.cGreenBits = static_cast<uint8_t>(bits.green);
  d.cBlueBits = static_cast<uint8_t>(bits.blue);
  d.cAlphaBits = static_cast<uint8_t>(bits.alpha);
  d.cDepthBits = static_cast<uint8_t>(bits.depth);
  d.cStencilBits = static_cast<uint8_t>(bits.stencil);
  d.iLayerType = PFD_MAIN_PLANE;
  // Copied at the end, so the caller's descriptor is untouched when the answer is false.
  descriptor = d;
  return true;
}

bool HasStencilBuffer(const DibSurface& surface) noexcept {
  PixelFormatDescriptor d;
  if (!GetPixelFormatDescription(surface, d)) return false;
  return d.cStencilBits != 0;
}

bool MakeCurrent(DibSurface& surface) noexcept {
  if (surface.IsComplete() && glbackend::MakeCurrent(*surface.hDC, *surface.hRC)) return true;
  // After a failure nothing stays current, so drawing that follows cannot end up in another
  // surface.
  glbackend::MakeNoneCurrent();
  return false;
}

void MakeNoneCurrent() noexcept { glbackend::MakeNoneCurrent(); }

bool IsCurrent(const DibSurface& surface) noexcept {
  return surface.hRC && glbackend::CurrentContext() == glbackend::Identity(*surface.hRC);
}

const void* CurrentRenderContext() noexcept { return glbackend::CurrentContext(); }

bool ReadBackPixels(DibSurface& surface) noexcept {
  if (!surface.Bits || !IsCurrent(surface)) return false;
  // The pack settings belong to the caller and are restored on both paths below. An alignment of 4
  // makes OpenGL pad rows just as DibStride does, so the direct read fits the bitmap.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
  glbackend::FormatBits bits;
  const int64_t width = surface.Width(), height = surface.Height(), pixels = width * height;
  bool four = surface.hDC && glbackend::DescribeFormat(*surface.hDC, bits) && bits.alpha == 8;
  if (four) {
    try {
      surface.ReadRows.resize(static_cast<std::size_t>(pixels) * 4);
    } catch (...) {
      // Without memory for the four-byte rows the direct three-byte read below still does the job.
      four = false;
    }
  }
  if (!four) {
    glReadPixels(0, 0, surface.Width(), surface.Height(), GL_BGR, GL_UNSIGNED_BYTE, surface.Bits);
    glPopClientAttrib();
    return true;
  }
  // Rows of four-byte pixels are multiples of four already, so they arrive without padding, as
  // TakeColourBytes expects when it steps by width * 4.
  glReadPixels(0, 0, surface.Width(), surface.Height(), GL_BGRA, GL_UNSIGNED_BYTE, surface.ReadRows.data());
  glPopClientAttrib();
  const int64_t stride = DibStride(width);
  const int32_t chunks = ChunkCount(pixels, kPixelsPerChunk, kMostChunks);
  const auto rows = [&](int32_t c) {
    // A chunk ends at the row where the next one starts, so no two chunks write the same row and
    // no lock is needed.
    TakeColourBytes(surface.ReadRows.data(), surface.Bits, width, stride, ChunkStart(height, chunks, c),
                    ChunkStart(height, chunks, c + 1));
  };
  try {
    // If this throws with some chunks done, the loop below copies them again from the unchanged
    // ReadRows and writes the same bytes.
    RunChunks(chunks, rows);
  } catch (...) {
    // Work that could not be handed out is done here: the copy itself raises nothing.
    for (int32_t c = 0; c < chunks; ++c) rows(c);
  }
  return true;
}

std::vector<uint8_t> PackedDib(const DibSurface& surface) {
  std::vector<uint8_t> block;
  if (!surface.Bits) return block;
  const BitmapInfoHeader& h = surface.BitmapInfo.bmiHeader;
  // The pixels follow the header directly, since a 24-bit bitmap needs no colour table.
  block.resize(sizeof(BitmapInfoHeader) + h.biSizeImage);
  std::memcpy(block.data(), &h, sizeof(BitmapInfoHeader));
  std::memcpy(block.data() + sizeof(BitmapInfoHeader), surface.Bits, h.biSizeImage);
  return block;
}

int32_t PixelColor(const DibSurface& surface, int32_t x, int32_t y) noexcept {
  if (!surface.Bits || x < 0 || y < 0 || x >= surface.Width() || y >= surface.Height()) return 0;
  // y counts from the bottom row. At width 5, pixel (2, 1) starts at 1 * 16 + 2 * 3 = 22.
  const uint8_t* p = surface.Bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.Stride()) +
                     static_cast<std::size_t>(x) * 3;
  // The bytes lie as blue, green, red and come back as 0x00BBGGRR: 0x11, 0x22, 0x33 give 0x112233.
  // The 0 returned for a point outside is also the value of black.
  return p[2] | (p[1] << 8) | (p[0] << 16);
}

std::string GraphicsBackend() { return glbackend::Describe(); }

}  // namespace MSurface

}  // namespace bksurface
