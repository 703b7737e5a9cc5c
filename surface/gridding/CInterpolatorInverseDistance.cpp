// Inverse-distance interpolator.
#include "gridding/CInterpolatorInverseDistance.h"

#include <cmath>

#include "gridding/ResampledGridAxes.h"
#include "gridding/Resampling.h"

namespace bksurface {

double CInterpolatorInverseDistance::Estimate(double x, double y, int32_t n, const double* px, const double* py,
                                              const double* pz, double power) noexcept {
  constexpr double kSame = 2.2204460492503102e-14;
  double s = 0.0, w = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double dx = std::fabs(px[i] - x), dy = std::fabs(py[i] - y);
    if (dx < kSame && dy < kSame) return pz[i];
    const double r2 = dx * dx + dy * dy;
    // The usual powers without the general power function.
    const double d = power == 2.0 ? r2 * r2 : (power == 1.0 ? r2 : (power == 0.0 ? 1.0 : std::pow(r2, power)));
    if (d != 0.0) {
      s += pz[i] / d;
      w += 1.0 / d;
    }
  }
  return w == 0.0 ? 0.0 : s / w;
}

void CInterpolatorInverseDistance::RefreshGrid() {
  Resampling& settings = Settings();
  const int32_t nxLast = ResampledLastIndex(settings, 0, kSource);
  const int32_t nyLast = ResampledLastIndex(settings, 1, kSource);
  int32_t n = 0;
  platform::DoubleArray px, py, pz;
  Holder().GetInputData(n, px, py, pz);
  const double power = settings.InverseDistance().WeightingPower();
  platform::DoubleArray gx(platform::Bounds{0, nxLast}), gy(platform::Bounds{0, nyLast});
  platform::DoubleArray gz(platform::Bounds{0, nxLast}, platform::Bounds{0, nyLast});
  const double* x = n > 0 ? &px(0) : nullptr;
  const double* y = n > 0 ? &py(0) : nullptr;
  const double* z = n > 0 ? &pz(0) : nullptr;
  double xv = settings.XMin();
  for (int32_t ix = 0; ix <= nxLast; ++ix) {
    gx(ix) = xv;
    double yv = settings.YMin();
    for (int32_t iy = 0; iy <= nyLast; ++iy) {
      gy(iy) = yv;
      gz(ix, iy) = Estimate(xv, yv, n, x, y, z, power);
      yv += settings.YInterval();
    }
    xv += settings.XInterval();
  }
  gridX_ = std::move(gx);
  gridY_ = std::move(gy);
  gridZ_ = std::move(gz);
  outOfDate_ = false;
}

}  // namespace bksurface
