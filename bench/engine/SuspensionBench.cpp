// Speed of the strut-table lookups the vertical solver makes thousands of times per vehicle state: the
// wheel force at a strut length and rack travel, and the strut length that puts the hub at a position
// (the corner hub search), on a corner built from 21 x 9 geometry tables. Each reports the heap
// allocations it made per lookup, which must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "AllocationCounter.h"
#include "TestEngine.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace {

using platform::Bounds;
using platform::DoubleArray;

constexpr int32_t kLengths = 21;  // strut lengths 170 to 250 mm
constexpr int32_t kRacks = 9;     // rack travels -40 to 40 mm

// Hub falling about 1.3 mm per mm of strut length with some curvature, a little bump steer with rack.
DoubleArray Geometry() {
  DoubleArray t(Bounds{0, kLengths}, Bounds{0, kRacks}, Bounds{0, 12});
  for (int32_t k = 1; k <= 12; ++k) {
    for (int32_t i = 1; i <= kLengths; ++i) t(i, 0, k) = 170 + 4.0 * (i - 1);
    for (int32_t j = 1; j <= kRacks; ++j) t(0, j, k) = -40 + 10.0 * (j - 1);
    for (int32_t i = 1; i <= kLengths; ++i)
      for (int32_t j = 1; j <= kRacks; ++j) {
        const double length = t(i, 0, k);
        const double rack = t(0, j, k);
        const double fromTop = 250 - length;
        t(i, j, k) = k == 1 ? 1.3 * fromTop + 0.002 * fromTop * fromTop + 0.01 * rack
                     : k == 2 ? 1.3 + 0.004 * fromTop
                              : 1.0;
      }
  }
  return t;
}

struct Corner {
  Corner() {
    for (int32_t c = velmora::ePosFL; c <= velmora::ePosRR; ++c) {
      suspension.SetBumpTravel(c, 50);
      suspension.SetDroopTravel(c, 25);
      suspension.SetSpringRate(c, 150);
      suspension.SetStrutLengthSetup(c, 210);
      suspension.SetVerticalInstallationRate(c, 4000);
      suspension.SuspVariable(c).SetSuspensionDataTables(Geometry());
      tyres.Tyres(c).SetIsFixedSpringRate(true);
      tyres.Tyres(c).SetRollingRadius(300);
      tyres.Tyres(c).SetSpringRate(250);
    }
    suspension.SetRideHeightSetup(velmora::ePosFL, 30);
    suspension.SetRideHeightSetup(velmora::ePosFR, 30);
    suspension.SetRideHeightSetup(velmora::ePosRL, 40);
    suspension.SetIsFixedCharacteristics(false);
    suspension.Refresh();
    suspension.Build(*chassis, tyres, false);
  }
  velmora::Suspension suspension;
  velmora::TyreSet tyres;
  std::unique_ptr<velmora::Chassis> chassis = velmora::Chassis::CreateSuspensionTestChassis();
  const velmora::CDSusStrut& Strut() const { return suspension.Strut(velmora::ePosFL); }
};

// Strut lengths, hub positions and rack travels spread over the tables, so that the searches stop at
// different places.
constexpr double kStrutLengths[] = {186.5, 203.2, 219.9, 232.1};
constexpr double kHubPositions[] = {8.5, 31.2, 55.7, 84.9};
constexpr double kRackTravels[] = {-33.0, -6.5, 12.2, 38.0};

void BM_StrutWheelForce(benchmark::State& state) {
  const Corner corner;
  const velmora::CDSusStrut& strut = corner.Strut();
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(strut.WheelForce(kStrutLengths[n & 3], kRackTravels[(n >> 2) & 3]));
    ++n;
  }
  state.counters["allocs/lookup"] = static_cast<double>(allocation_counter::Count() - before) / static_cast<double>(n);
}
BENCHMARK(BM_StrutWheelForce);

void BM_StrutLengthAtHubPosition(benchmark::State& state) {
  const Corner corner;
  const velmora::CDSusStrut& strut = corner.Strut();
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(strut.StrutLengthAtHubPosition(kHubPositions[n & 3], kRackTravels[(n >> 2) & 3]));
    ++n;
  }
  state.counters["allocs/lookup"] = static_cast<double>(allocation_counter::Count() - before) / static_cast<double>(n);
}
BENCHMARK(BM_StrutLengthAtHubPosition);

void BM_StrutHubPositionFullBump(benchmark::State& state) {
  const Corner corner;
  const velmora::CDSusStrut& strut = corner.Strut();
  std::size_t n = 0;
  const std::size_t before = allocation_counter::Count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(strut.HubPositionFullBump(kRackTravels[n & 3]));
    ++n;
  }
  state.counters["allocs/lookup"] = static_cast<double>(allocation_counter::Count() - before) / static_cast<double>(n);
}
BENCHMARK(BM_StrutHubPositionFullBump);

}  // namespace
