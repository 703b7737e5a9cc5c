// The sample data set.
#include "control/SampleData.h"

#include <cmath>

#include "control/Surface.h"
#include "platform/SafeArray.h"

namespace bksurface {

namespace MSurface {

// Samples the function on a square grid, then feeds it to the control in a fixed order: reset,
// titles and data, hull and formatting, one refresh. Reset has to come first because it restores
// the defaults, which would wipe anything set earlier. It also turns AutoRefresh off, so the
// setters in between run no refresh of their own and the closing call does the work once.
void LoadSampleData(Surface& surface) {
  constexpr int32_t kCount = 30;
  // Thirty points span 29 gaps, so the last index gives 29 * 4 / 29 = 4, the far edge.
  const double step = 4.0 / 29.0;
  platform::DoubleArray x({0, kCount - 1}), y({0, kCount - 1}), z({0, kCount - 1}, {0, kCount - 1});
  for (int32_t i = 0; i < kCount; ++i) {
    x(i) = i * step;
    for (int32_t j = 0; j < kCount; ++j) {
      y(j) = j * step;
      z(i, j) = 0.3 * std::sin(x(i) + y(j));
    }
  }
  // Symmetric about X = Y, with two notches.
  const platform::DoubleArray hullX = platform::DoubleArray::FromList({0.0, 3.0, 2.2, 4.0, 4.0, 2.6, 0.8, 0.0});
  // Paired by index with hullX: the notch corners are (2.2, 0.8) and (0.8, 2.2), mirror images of
  // each other.
  const platform::DoubleArray hullY = platform::DoubleArray::FromList({0.0, 0.0, 0.8, 2.6, 4.0, 4.0, 2.2, 3.0});

  surface.Reset();
  surface.Axes().XAxis().SetTitle("X");
  surface.Axes().YAxis().SetTitle("Y");
  surface.Axes().ZAxis().SetTitle("Z");
  surface.Axes().ZAxis().SetAutoRangeType(bkcAutoRangeRounded);
  surface.Axes().ZAxis().SetMajorInterval(10.0);
  surface.DataSets().Item(0).DataAsRectangularGridSet(x, kCount, y, kCount, z);
  surface.DataSets().Item(0).UserHullClear();
  // The count must equal the length of both hull lists.
  surface.DataSets().Item(0).UserHullSet(8, hullX, hullY);
  surface.Contouring().SetInterpolateColors(true);
  surface.Axes().ZAxis().SetZoom(0.3);
  surface.Header().SetText("Z = 0.3 * sin(X + Y)");
  surface.Refresh();
}

}  // namespace MSurface

void Surface::ShowSampleData() { MSurface::LoadSampleData(*this); }

}  // namespace bksurface
