// Pictures a developer can open: a surface's bitmap written as a PNG file (top row first, every
// padded row read with the bitmap's stride), and read back for the check of that writing. Tests
// save what they drew under "pictures/" of their working folder.
#pragma once

#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/render/MSurface.h"
#include "control/render/PngPicture.h"

namespace render_test {

/// Writes the surface's pixels as an 8-bit RGB PNG (the control's own encoder); false when it cannot.
inline bool WritePng(const bksurface::DibSurface& surface, const std::string& path) {
  std::string bytes;
  try {
    bytes = bksurface::MSurface::EncodePng(surface);
  } catch (...) {
    return false;  // no bitmap, or the encoder failed
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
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
