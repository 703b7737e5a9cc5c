// DeviceContext: what the drawing code asks of the device a picture is drawn for (the window, a
// printer, the temporary target of DrawToDC): its resolution, from which a font's point size
// becomes pixels.
#pragma once

#include <cstdint>

namespace bksurface {

struct DeviceContext {
  /// Resolution of a target without a screen [pixels per inch].
  static constexpr int32_t kHeadlessPixelsPerInch = 96;
  /// Vertical resolution [pixels per logical inch].
  int32_t LogPixelsY = kHeadlessPixelsPerInch;
};

}  // namespace bksurface
