// Shared by the render tests: an off-screen surface made current with one unit per pixel, pixel
// look-ups, and the pinned font file every texture-font test draws with.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/render/MSurface.h"
#include "control/render/SystemFont.h"

namespace render_test {

/// A complete surface, current while the object lives, with an orthographic projection of one
/// unit per pixel (origin at the bottom left) and a black picture.
class CurrentSurface {
public:
  CurrentSurface(int32_t width, int32_t height) {
    bksurface::MSurface::CreateDibSurface(width, height, surface_);
    ready_ = surface_.IsComplete() && bksurface::MSurface::MakeCurrent(surface_);
    if (!ready_) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, width, 0.0, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  ~CurrentSurface() { bksurface::MSurface::MakeNoneCurrent(); }
  CurrentSurface(const CurrentSurface&) = delete;
  CurrentSurface& operator=(const CurrentSurface&) = delete;

  /// Whether the surface could be made and made current; the reason for a failure.
  ::testing::AssertionResult Ready() const {
    if (ready_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no off-screen OpenGL surface: " << bksurface::MSurface::GraphicsBackend();
  }
  bksurface::DibSurface& Surface() { return surface_; }
  /// Reads the picture back; true when it could.
  bool ReadBack() { return bksurface::MSurface::ReadBackPixels(surface_); }
  /// Colour 0x00BBGGRR of the pixel at (x, y), y from the bottom, from the last read-back.
  int32_t At(int32_t x, int32_t y) const { return bksurface::MSurface::PixelColor(surface_, x, y); }
  /// Red byte of the pixel.
  int32_t RedAt(int32_t x, int32_t y) const { return At(x, y) & 0xFF; }

private:
  bksurface::DibSurface surface_;
  bool ready_ = false;
};

/// The pinned font file: Liberation Sans Regular, as fonts-liberation2 installs it. Empty, with
/// the reason, when it is not there.
inline std::string PinnedFontFile(std::string& reason) {
  const std::string debianPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  if (std::filesystem::exists(debianPath)) return debianPath;
  // Elsewhere: ask fontconfig where the package put the same file.
  std::string found;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans:style=Regular"))) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
          std::filesystem::path(reinterpret_cast<const char*>(file)).filename() == "LiberationSans-Regular.ttf")
        found = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  if (found.empty()) reason = "LiberationSans-Regular.ttf not found (install fonts-liberation2)";
  return found;
}

/// Every font is made from the pinned file while the object lives.
class PinnedFont {
public:
  PinnedFont() {
    file_ = PinnedFontFile(reason_);
    const std::string file = file_;
    previous_ = bksurface::MLibFontUtils::SetFontFileLocator(
        [file](const bksurface::Font&, std::string& path, int32_t& index) {
          path = file;
          index = 0;
          return !file.empty();
        });
  }
  ~PinnedFont() { bksurface::MLibFontUtils::SetFontFileLocator(std::move(previous_)); }
  PinnedFont(const PinnedFont&) = delete;
  PinnedFont& operator=(const PinnedFont&) = delete;

  ::testing::AssertionResult Ready() const {
    if (!file_.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << reason_;
  }
  const std::string& File() const { return file_; }

private:
  std::string file_, reason_;
  bksurface::MLibFontUtils::FontFileLocator previous_;
};

}  // namespace render_test
