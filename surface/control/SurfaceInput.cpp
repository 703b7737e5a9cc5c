// Mouse and keys: turning with the left button, shifting with the right, the 2-D cursor under the
// mouse, lighting, zoom and rotation keys with the four preset views, and the events to the host.
// Interaction changes the view and paints at once, whatever AutoRefresh says.
#include "control/Surface.h"
#include "control/render/MLibGDI.h"

namespace bksurface {

namespace {

enum KeyCode : int16_t {
  kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
  kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
  kKeyD = 68, kKeyO = 79, kKeyP = 80, kKeyQ = 81, kKeyS = 83, kKeyW = 87,
  kKeypadPlus = 107, kKeypadMinus = 109,
};

constexpr int16_t kLeftBit = 1, kRightBit = 2;

}  // namespace

void Surface::OnMouseMove(int16_t button, int16_t shift, float x, float y) {
  if ((button & (kLeftBit | kRightBit)) != 0) {
    const float dx = x - lastMouseX_, dy = y - lastMouseY_;
    if (dx != 0.0f || dy != 0.0f) {
      if ((button & kLeftBit) != 0 && MLibGDI::IsKeyDown(MLibGDI::kLeftButton)) {
        const double w = width_, h = height_;
        Trackball().IncrementTrackballPositionByLine(lastMouseX_, lastMouseY_, x, y, h * (w / h), w);
        redrawNeeded_ = true;
        Paint();
      } else if ((button & kRightBit) != 0 && MLibGDI::IsKeyDown(MLibGDI::kRightButton)) {
        // A zoom loaded as 0 or less pans nothing rather than to infinity.
        if (zoom_ > 0.0) {
          offsetHorizontal_ += dx / (zoom_ * 100.0);
          offsetVertical_ -= dy / (zoom_ * 100.0);
        }
        redrawNeeded_ = true;
        Paint();
      }
      lastMouseX_ = x;
      lastMouseY_ = y;
    }
  } else if (plotType_ == bkcPlotType2D && cursor_.Visible()) {
    // The render pass turns the last position into the cursor's.
    lastMouseX_ = x;
    lastMouseY_ = y;
    redrawNeeded_ = true;
    Paint();
  }
  float ux = static_cast<float>(x / pixelsPerUnitX_);
  float uy = static_cast<float>(y / pixelsPerUnitY_);
  MouseMove.Raise(button, shift, ux, uy);
}

void Surface::OnKeyDown(int16_t keyCode, int16_t /*shift*/) {
  switch (keyCode) {
    case kKeyS: SetLightingIntensitySpotlight(lightingIntensitySpotlight_ + 0.1); break;
    case kKeyD: SetLightingIntensitySpotlight(lightingIntensitySpotlight_ - 0.1); break;
    case kKeyQ: SetLightingIntensityAmbient(lightingIntensityAmbient_ + 0.1); break;
    case kKeyW: SetLightingIntensityAmbient(lightingIntensityAmbient_ - 0.1); break;
    case kKeyO: SetLightingMaterialShininess(lightingMaterialShininess_ + 0.1); break;
    case kKeyP: SetLightingMaterialShininess(lightingMaterialShininess_ - 0.1); break;
    case kKeypadPlus: SetZoom(zoom_ * 1.2); break;
    case kKeypadMinus: SetZoom(zoom_ / 1.2 < 1.0 ? 1.0 : zoom_ / 1.2); break;
    case kUp: SetRotationX(NormaliseAngle(RotationX() + 5)); break;
    case kDown: SetRotationX(NormaliseAngle(RotationX() - 5)); break;
    case kLeft: SetRotationZ(NormaliseAngle(RotationZ() - 5)); break;
    case kRight: SetRotationZ(NormaliseAngle(RotationZ() + 5)); break;
    case kPageUp:
    case kPageDown:
    case kEnd:
    case kHome: ApplyViewPreset(keyCode); break;
    default: break;
  }
  redrawNeeded_ = true;
  Paint();
}

}  // namespace bksurface
