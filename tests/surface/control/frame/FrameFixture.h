// Shared by the frame tests: a control with a window of its own, sized and pinned to the test
// font, grid surfaces for its data sets, and the comparison of a picture with its reference PNG.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../render/RenderFixture.h"
#include "control/Surface.h"
#include "platform/SafeArray.h"

namespace frame_test {

/// A control as a container makes it (created, defaults given), with its window at a size.
struct WindowedSurface : bksurface::Surface {
  WindowedSurface(int32_t width, int32_t height) {
    InitProperties();
    Resize(width, height);
  }
};

/// An n x n grid over x, y in [0, 10] with z = f(x, y).
template <class F>
void SetGridSurface(bksurface::DataSet& d, int32_t n, F f) {
  platform::DoubleArray x({0, n - 1}), y({0, n - 1}), z({0, n - 1}, {0, n - 1});
  for (int32_t i = 0; i < n; ++i) {
    x(i) = 10.0 * i / (n - 1);
    y(i) = 10.0 * i / (n - 1);
  }
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) z(i, j) = f(x(i), y(j));
  d.DataAsRectangularGridSet(x, n, y, n, z);
}

/// A smooth hill with a saddle: z from about -1 to 1.
inline double Hill(double x, double y) {
  return std::sin(x / 3.0) * std::cos(y / 4.0);
}

/// Writes a device picture (rows from the top, padded) as an RGB PNG.
inline bool WritePng(const bksurface::DeviceImage& image, const std::string& path) {
  if (image.Width() <= 0 || image.Height() <= 0) return false;
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.Width());
  out.height = static_cast<png_uint_32>(image.Height());
  out.format = PNG_FORMAT_BGR;
  return png_image_write_to_file(&out, path.c_str(), 0, image.Row(0), image.Stride(), nullptr) != 0;
}

inline bool ReadPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& bgr) {
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, path.c_str())) return false;
  in.format = PNG_FORMAT_BGR;
  bgr.resize(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, bgr.data(), 0, nullptr)) return false;
  width = static_cast<int32_t>(in.width);
  height = static_cast<int32_t>(in.height);
  return true;
}

/// Pixels whose colour differs from the other picture's by more than `channel` in some channel.
inline int64_t DifferingPixels(const bksurface::DeviceImage& image, const std::vector<uint8_t>& bgr, int32_t channel) {
  int64_t n = 0;
  for (int32_t y = 0; y < image.Height(); ++y) {
    const uint8_t* row = image.Row(y);
    const uint8_t* ref = bgr.data() + static_cast<std::size_t>(y) * image.Width() * 3;
    for (int32_t x = 0; x < image.Width() * 3; x += 3) {
      bool differs = false;
      for (int c = 0; c < 3; ++c) differs = differs || std::abs(row[x + c] - ref[x + c]) > channel;
      n += differs ? 1 : 0;
    }
  }
  return n;
}

/// The picture matches references/<name>.png: at most 0.5 % of its pixels differ by more than 40
/// in a channel (rasterisers may place an edge pixel differently). The picture is saved under
/// pictures/ of the working folder either way; with VELMORA_UPDATE_PICTURES=1 it becomes the reference.
inline ::testing::AssertionResult MatchesReference(const bksurface::DeviceImage& image, const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories("pictures", ignored);
  WritePng(image, "pictures/" + name + ".png");
  const std::string reference = std::string(VELMORA_FRAME_REFERENCES) + "/" + name + ".png";
  const char* update = std::getenv("VELMORA_UPDATE_PICTURES");
  if (update && std::string(update) == "1") {
    if (!WritePng(image, reference)) return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess();
  }
  int32_t w = 0, h = 0;
  std::vector<uint8_t> bgr;
  if (!ReadPng(reference, w, h, bgr)) return ::testing::AssertionFailure() << "no reference " << reference;
  if (w != image.Width() || h != image.Height())
    return ::testing::AssertionFailure() << name << ": " << image.Width() << " x " << image.Height()
                                         << ", the reference " << w << " x " << h;
  const int64_t differing = DifferingPixels(image, bgr, 40);
  const int64_t allowed = static_cast<int64_t>(image.Width()) * image.Height() / 200;
  if (differing > allowed)
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ (at most " << allowed
                                         << "); see pictures/" << name << ".png";
  return ::testing::AssertionSuccess();
}

/// How many pixels of the picture have the colour (0x00BBGGRR).
inline int64_t CountColor(const bksurface::DeviceImage& image, int32_t color) {
  int64_t n = 0;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) n += image.PixelColor(x, y) == color ? 1 : 0;
  return n;
}

}  // namespace frame_test
