// Pictures a developer can open: a surface's bitmap written as a PNG file (top row first, every
// padded row read with the bitmap's stride), and read back for the check of that writing. Tests
// save what they drew under "pictures/" of their working folder.
#pragma once

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/render/MSurface.h"

namespace render_test {

/// Writes the surface's pixels as an 8-bit RGB PNG; false when it cannot.
inline bool WritePng(const bksurface::DibSurface& surface, const std::string& path) {
  if (!surface.Bits || surface.Width() <= 0 || surface.Height() <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  std::vector<png_byte> row(static_cast<std::size_t>(surface.Width()) * 3);
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()), static_cast<png_uint_32>(surface.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = surface.Height() - 1; y >= 0; --y) {  // the bitmap's last row is the top
      const uint8_t* source = surface.Bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface.Stride());
      for (int32_t x = 0; x < surface.Width(); ++x) {
        row[static_cast<std::size_t>(x) * 3 + 0] = source[x * 3 + 2];
        row[static_cast<std::size_t>(x) * 3 + 1] = source[x * 3 + 1];
        row[static_cast<std::size_t>(x) * 3 + 2] = source[x * 3 + 0];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  std::fclose(file);
  return ok;
}

/// Reads an 8-bit RGB PNG: width, height and the rows, top first, three bytes a pixel.
inline bool ReadPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  width = static_cast<int32_t>(image.width);
  height = static_cast<int32_t>(image.height);
  return true;
}

/// Saves the surface as pictures/<name>.png of the working folder; the path, empty when it could not.
inline std::string SavePicture(const bksurface::DibSurface& surface, const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories("pictures", ignored);
  const std::string path = "pictures/" + name + ".png";
  return WritePng(surface, path) ? path : std::string();
}

}  // namespace render_test
