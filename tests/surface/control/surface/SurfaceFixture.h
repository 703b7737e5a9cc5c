// Shared by the control tests: a control with its defaults and grid data for its data sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/Surface.h"
#include "platform/SafeArray.h"

namespace surface_test {

/// A control as a container makes it: created, then given its defaults.
struct DefaultSurface : bksurface::Surface {
  DefaultSurface() { InitProperties(); }
};

/// A 2 x 2 grid spanning x0 ... x1, y0 ... y1 with heights z0 ... z1 (z0 at the first corner).
inline void SetGrid(bksurface::DataSet& d, double x0, double x1, double y0, double y1, double z0, double z1) {
  platform::DoubleArray x({0, 1}), y({0, 1}), z({0, 1}, {0, 1});
  x(0) = x0, x(1) = x1, y(0) = y0, y(1) = y1;
  z(0, 0) = z0, z(1, 0) = (z0 + z1) / 2, z(0, 1) = (z0 + z1) / 2, z(1, 1) = z1;
  d.DataAsRectangularGridSet(x, 2, y, 2, z);
}

/// Records the container notifications.
struct Notifications {
  explicit Notifications(bksurface::Surface& s) {
    s.ContainerPropertyChanged.Subscribe([this](const std::string& name) { names.push_back(name); });
  }
  std::vector<std::string> names;
  std::vector<std::string> Take() { return std::exchange(names, {}); }
};

}  // namespace surface_test
