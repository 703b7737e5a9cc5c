// PNG encoding of a surface into memory through libpng.
#include "control/render/PngPicture.h"

#include <png.h>

#include <vector>

#include "control/render/MSurface.h"
#include "platform/Error.h"

namespace bksurface::MSurface {

namespace {

// Encodes a surface's bottom-up blue, green, red bitmap as an 8-bit RGB PNG held in a string.
// EncodePng checks that there is a picture, gives libpng the string as its output through Append,
// then feeds it one converted row at a time from the top of the picture down. A libpng error jumps
// back into EncodePng, which frees the write structures on success and failure alike before it
// raises.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is left to flush: Append has already put the bytes in the string.
void Flush(png_structp) {}

}  // namespace

std::string EncodePng(const DibSurface& surface) {
  const int32_t width = surface.Width(), height = surface.Height();
  if (!surface.Bits || width <= 0 || height <= 0)
    platform::Raise(platform::err::kInvalidProcedureCall, "bkSurface.Surface", "There is no picture: nothing has been drawn");
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;
  // Built before setjmp, so that a jump out of libpng does not bypass its destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, &Append, &Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto stride = static_cast<std::size_t>(surface.Stride());
    for (int32_t y = height - 1; y >= 0; --y) {  // the bitmap's last row is the top
      const uint8_t* source = surface.Bits + static_cast<std::size_t>(y) * stride;
      for (int32_t x = 0; x < width; ++x) {
        const auto k = static_cast<std::size_t>(x) * 3;
        // Exchanges blue and red: stored bytes 10, 20, 30 go out as 30, 20, 10.
        row[k] = source[k + 2];
        row[k + 1] = source[k + 1];
        row[k + 2] = source[k];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    // Reached when a structure could not be made and when libpng jumped back.
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) platform::Raise(platform::err::kOutOfMemory, "bkSurface.Surface", "The picture could not be encoded as PNG");
  return out;
}

}  // namespace bksurface::MSurface
