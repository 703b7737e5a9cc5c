// The plot control's off-screen surface, painting, drawing into a caller's device and the clipboard.
#include <GL/gl.h>

#include "control/Surface.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Runs one step of a paint; an error skips only that step.
template <class Step>
void PaintStep(Step step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

void Surface::RecreateSurface() {
  ReleaseSurface();
  MSurface::CreateDibSurface(ScaleWidth(), ScaleHeight(), offscreen_);
  CreatePixelVisibility();
}

void Surface::ReleaseSurface() noexcept {
  // The font maps and the display lists live in the surface's context: they go with it.
  // Without a context of its own the control leaves whatever context the thread holds alone.
  const bool current =
      offscreen_.IsComplete() && (MSurface::IsCurrent(offscreen_) || MSurface::MakeCurrent(offscreen_));
  fonts_.Reset();
  DeletePlotDisplayLists();
  if (current) MSurface::MakeNoneCurrent();
  MSurface::ReleaseDibSurface(offscreen_);
}

void Surface::DeletePlotDisplayLists() noexcept {
  plotMain_.DeleteDisplayList();
  plotTop_.DeleteDisplayList();
  plotBottom_.DeleteDisplayList();
}

void Surface::PaintTo(DeviceImage& hDC, DibSurface& surface, int32_t x, int32_t y) noexcept {
  // Without a context nothing can be built or drawn: the flags stay for a paint that can, and
  // whatever context the thread holds is not the control's to release.
  if (!surface.IsComplete()) {
    MSurface::CopySurfaceToDevice(surface, hDC, x, y);
    return;
  }
  // A change the data sets' refresh makes here starts no refresh: a paint never calls Refresh.
  const FlagScope painting(refreshing_);
  const bool current = MSurface::MakeCurrent(surface);
  renderTarget_ = &surface;
  if (current) {
    // Maps the refresh built for a device of this resolution in this context stand as they are:
    // built again they would be the same, and so would the data sets' labels measured with them.
    if (fonts_.Dirty() && fonts_.BuiltFor(hDC.Device)) fonts_.MarkBuilt();
    if (fonts_.Dirty())
      PaintStep([&] {
        fonts_.Rebuild(hDC.Device, axes_, header_);
        dataSets_.InvalidateContourLines();
        RefreshDataSets();
      });
    if (redrawNeeded_) {
      redrawNeeded_ = false;
      PaintStep([&] { renderer_.RenderFrame(); });
    }
    glFlush();
    MSurface::ReadBackPixels(surface);
  }
  MSurface::CopySurfaceToDevice(surface, hDC, x, y);
  renderTarget_ = nullptr;
  MSurface::MakeNoneCurrent();
}

void Surface::Paint() noexcept {
  const int32_t w = ScaleWidth(), h = ScaleHeight();
  if (w != width_ || h != height_) redrawNeeded_ = true;
  SetTargetSize(w, h);
  PaintTo(window_, offscreen_, 0, 0);
}

void Surface::Resize(int32_t width, int32_t height) {
  window_.Resize(width, height);
  try {
    RecreateSurface();
  } catch (...) {
    // A surface that could not be made is left as the creation left it.
  }
}

void Surface::DrawToDC(DeviceImage& hDC, int32_t left, int32_t top, int32_t width, int32_t height) {
  redrawNeeded_ = true;
  fonts_.Reset();
  scaling_.InvalidateAllPlots();
  {
    DibSurface target;
    MSurface::CreateDibSurface(width, height, target);
    SetTargetSize(width, height);
    PaintTo(hDC, target, left, top);
    // What was built in the temporary context goes with it.
    if (MSurface::MakeCurrent(target)) {
      fonts_.Reset();
      DeletePlotDisplayLists();
      MSurface::MakeNoneCurrent();
    }
  }
  fonts_.Reset();
  scaling_.InvalidateAllPlots();
  Refresh();
}

bool Surface::CopyToClipboard() {
  // The block carries the header and the padded rows the header's image size counts.
  const std::vector<uint8_t> block = MSurface::PackedDib(offscreen_);
  if (block.empty()) return false;
  return MSurface::PutBitmapOnClipboard(block);
}

}  // namespace bksurface
