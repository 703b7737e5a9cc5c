// A suspension geometry for the suspension editors' tests: three strut lengths by three rack travels on
// each of the twelve pages, values with more digits than any display format shows, and a steering table.
#pragma once

#include <memory>

#include "platform/SafeArray.h"
#include "suspension/SuspVariable.h"

namespace editor_testing {

inline std::unique_ptr<velmora::SuspVariable> SampleGeometry() {
  using platform::Bounds;
  const double lengths[] = {195, 200, 205}, racks[] = {-20, 0, 20};
  platform::DoubleArray t(Bounds{0, 3}, Bounds{0, 3}, Bounds{0, 12});
  for (int32_t k = 1; k <= 12; ++k) {
    for (int32_t i = 1; i <= 3; ++i) t(i, 0, k) = lengths[i - 1];
    for (int32_t j = 1; j <= 3; ++j) t(0, j, k) = racks[j - 1];
    for (int32_t i = 1; i <= 3; ++i)
      for (int32_t j = 1; j <= 3; ++j)
        t(i, j, k) = k == 1 ? (205 - lengths[i - 1]) * 1.2345678901 + 0.05 * racks[j - 1] : 1.0 + 0.0123456789 * k * i;
  }
  platform::DoubleArray steer(Bounds{0, 3}, Bounds{0, 3});
  for (int32_t i = 1; i <= 3; ++i) steer(i, 0) = lengths[i - 1];
  for (int32_t j = 1; j <= 3; ++j) steer(0, j) = racks[j - 1];
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) steer(i, j) = 0.1234567 * racks[j - 1] + 0.001 * i;
  auto g = std::make_unique<velmora::SuspVariable>();
  g->SetSuspensionDataTables(t);
  g->SetSteerDataTable(steer);
  g->Refresh();
  return g;
}

}  // namespace editor_testing
