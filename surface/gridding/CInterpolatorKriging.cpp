// Kriging interpolator.
#include "gridding/CInterpolatorKriging.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "gridding/ResampledGridAxes.h"
#include "gridding/Resampling.h"
#include "kriging/Kriging.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Runs the kriging library through one calculation and turns its estimates into the interpolator's
// grid. The library functions take no handle, so everything between create and delete concerns one
// shared instance, and the steps must keep their order. Axes, input points and estimates are
// gathered in local arrays, and the members are replaced only once the values have arrived. A
// failure on the way raises an error through this helper and leaves the previous grid arrays
// untouched.
[[noreturn]] void Fail(const std::string& description) {
  platform::Raise(platform::err::kInvalidProcedureCall, CInterpolatorKriging::kSource, description);
}

// Deletes the library's instance when the calculation leaves, whichever way.
struct InstanceGuard {
  ~InstanceGuard() { KrigingDelete(); }
};

}  // namespace

void CInterpolatorKriging::RefreshGrid() {
  Resampling& settings = Settings();
  Kriging& kriging = settings.Kriging();
  if (kriging.AutoSetRange()) {
    const double dx = settings.XMax() - settings.XMin(), dy = settings.YMax() - settings.YMin();
    kriging.SetRange(std::sqrt(dy * dy + dx * dx));
  }
  const int32_t nxLast = ResampledLastIndex(settings, 0, kSource);
  const int32_t nyLast = ResampledLastIndex(settings, 1, kSource);
  platform::DoubleArray gx(platform::Bounds{0, nxLast}), gy(platform::Bounds{0, nyLast});
  platform::DoubleArray gz(platform::Bounds{0, nxLast}, platform::Bounds{0, nyLast});
  double v = settings.XMin();
  for (int32_t i = 0; i <= nxLast; ++i, v += settings.XInterval()) gx(i) = v;
  v = settings.YMin();
  for (int32_t j = 0; j <= nyLast; ++j, v += settings.YInterval()) gy(j) = v;
  int32_t n = 0;
  platform::DoubleArray px, py, pz;
  Holder().GetInputData(n, px, py, pz);
  // Tested before the addresses of element 0 are taken below, which need at least one point.
  if (n < 1) Fail("Kriging has no input points");

  const int created = KrigingCreate();
  if (created == 1) Fail("Kriging could not start: another kriging calculation is under way");
  if (created != 0) Fail("Kriging could not start: out of memory");
  // Set up only after both checks of the create result: a guard placed above them would delete the
  // instance of the other calculation that is under way.
  const InstanceGuard guard;
  KrigingSetBlockKriging(kriging.BlockMode() ? 1 : 0);
  if (KrigingSetData(n, &px(0), &py(0), &pz(0)) <= 0) Fail("Kriging found no usable input points");
  if (KrigingSetGridCoordinate(nxLast + 1, &gx(0), nyLast + 1, &gy(0)) < 0) Fail("Kriging ran out of memory for the grid");
  KrigingSetModel(static_cast<int>(kriging.ModelSemiVariogram()));
  KrigingSetRange(kriging.Range());
  // The library takes the nugget and the rise above it separately: a nugget of 2 and a sill of 10
  // are passed as 2 and 8.
  KrigingSetSill(kriging.Nugget(), kriging.Sill() - kriging.Nugget());
  if (KrigingCalculateInThread() != 0) Fail("Kriging could not start its calculation");
  while (KrigingIsFinish() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (KrigingGetValues(&gz(0, 0)) != 0)
    Fail("Kriging gave no estimates: its system is singular for these points and settings, or it was cancelled");
  gridX_ = std::move(gx);
  gridY_ = std::move(gy);
  gridZ_ = std::move(gz);
  outOfDate_ = false;
}

}  // namespace bksurface
