// Inverse-distance interpolator.
//
// The grid evaluates eight nodes of one grid row at a time, the nodes in the lanes of vectors as wide
// as the processor level handles (two, four or eight doubles), and
// each lane summing the points in their order with the same operations as Estimate, so every node
// of the grid equals Estimate at its coordinates, on every processor level and with any number of
// worker threads. The file is built without contraction of products and sums (CMakeLists.txt), the
// condition for the vector lanes and the scalar evaluation to round alike.
#include "gridding/CInterpolatorInverseDistance.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "gridding/ResampledGridAxes.h"
#include "gridding/Resampling.h"

namespace bksurface {

namespace {

constexpr double kSame = 2.2204460492503102e-14;

// How the weight's denominator follows from the squared distance r2.
enum class Power { kTwo, kOne, kZero, kOther };

Power PowerKind(double power) {
  return power == 2.0 ? Power::kTwo : (power == 1.0 ? Power::kOne : (power == 0.0 ? Power::kZero : Power::kOther));
}

inline double Denominator(double r2, Power kind, double power) {
  switch (kind) {
    case Power::kTwo: return r2 * r2;
    case Power::kOne: return r2;
    case Power::kZero: return 1.0;
    case Power::kOther: break;
  }
  return std::pow(r2, power);
}

constexpr int kLanes = 8;

// The nodes of a block go into vectors of the width a level handles natively (2, 4 or 8 doubles):
// wider generic vectors have their comparisons and masks taken apart lane by lane.
template <int Width>
struct VectorOf {
  typedef double Lanes __attribute__((vector_size(Width * sizeof(double))));
  typedef long long Masks __attribute__((vector_size(Width * sizeof(long long))));
};

// The sums of one block of nodes at (x[k], y): per lane the numerator s, the weight w, and whether a
// point lies within kSame of the node (then the node is evaluated alone, by Estimate).
template <Power kind, int Width>
__attribute__((always_inline)) inline void SumBlockBody(const double* x, double y, int32_t n, const double* px,
                                                        const double* py, const double* pz, double power, double* s,
                                                        double* w, bool* near) {
  using Lanes = typename VectorOf<Width>::Lanes;
  using Masks = typename VectorOf<Width>::Masks;
  constexpr int kGroups = kLanes / Width;
  Lanes nx[kGroups];
  std::memcpy(&nx, x, sizeof nx);
  Lanes sums[kGroups] = {}, weights[kGroups] = {};
  Masks nearAny[kGroups] = {};
  const Lanes zero = {};
  for (int32_t i = 0; i < n; ++i) {
    const double dy = py[i] - y;
    const bool nearY = dy < kSame && dy > -kSame;
    // Unrolled, so that every group's sums stay in registers.
#pragma GCC unroll 8
    for (int g = 0; g < kGroups; ++g) {
      const Lanes dx = px[i] - nx[g];
      if (nearY) nearAny[g] |= (dx < kSame) & (dx > -kSame);
      const Lanes r2 = dx * dx + dy * dy;
      Lanes d;
      if constexpr (kind == Power::kTwo) {
        d = r2 * r2;
      } else if constexpr (kind == Power::kOne) {
        d = r2;
      } else if constexpr (kind == Power::kZero) {
        d = zero + 1.0;
      } else {
        for (int k = 0; k < Width; ++k) d[k] = std::pow(r2[k], power);
      }
      const Lanes inv = 1.0 / d;
      const Masks counted = d != zero;
      sums[g] += reinterpret_cast<Lanes>(reinterpret_cast<Masks>(pz[i] * inv) & counted);
      weights[g] += reinterpret_cast<Lanes>(reinterpret_cast<Masks>(inv) & counted);
    }
  }
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < Width; ++k) {
      s[g * Width + k] = sums[g][k];
      w[g * Width + k] = weights[g][k];
      near[g * Width + k] = nearAny[g][k] != 0;
    }
}

using SumBlockFunction = void (*)(const double*, double, int32_t, const double*, const double*, const double*, double,
                                  double*, double*, bool*);

template <Power kind>
void SumBlockBaseline(const double* x, double y, int32_t n, const double* px, const double* py, const double* pz,
                      double power, double* s, double* w, bool* near) {
  SumBlockBody<kind, 2>(x, y, n, px, py, pz, power, s, w, near);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define IDW_LEVELS_X86 1
template <Power kind>
__attribute__((target("avx2,fma"))) void SumBlockAvx2(const double* x, double y, int32_t n, const double* px,
                                                       const double* py, const double* pz, double power, double* s,
                                                       double* w, bool* near) {
  SumBlockBody<kind, 4>(x, y, n, px, py, pz, power, s, w, near);
}
template <Power kind>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void SumBlockAvx512(const double* x, double y, int32_t n,
                                                                         const double* px, const double* py,
                                                                         const double* pz, double power, double* s,
                                                                         double* w, bool* near) {
  SumBlockBody<kind, 8>(x, y, n, px, py, pz, power, s, w, near);
}
#endif

template <Power kind>
SumBlockFunction SumBlockFor() {
#ifdef IDW_LEVELS_X86
  static const int level = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
      return 2;
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 1 : 0;
  }();
  if (level == 2) return &SumBlockAvx512<kind>;
  if (level == 1) return &SumBlockAvx2<kind>;
#endif
  return &SumBlockBaseline<kind>;
}

SumBlockFunction SumBlock(Power kind) {
  switch (kind) {
    case Power::kTwo: return SumBlockFor<Power::kTwo>();
    case Power::kOne: return SumBlockFor<Power::kOne>();
    case Power::kZero: return SumBlockFor<Power::kZero>();
    case Power::kOther: break;
  }
  return SumBlockFor<Power::kOther>();
}

// Processors this thread may run on.
int32_t UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

double CInterpolatorInverseDistance::Estimate(double x, double y, int32_t n, const double* px, const double* py,
                                              const double* pz, double power) noexcept {
  const Power kind = PowerKind(power);
  double s = 0.0, w = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double dx = px[i] - x, dy = py[i] - y;
    if (std::fabs(dx) < kSame && std::fabs(dy) < kSame) return pz[i];
    const double r2 = dx * dx + dy * dy;
    const double d = Denominator(r2, kind, power);
    if (d != 0.0) {
      const double inv = 1.0 / d;
      s += pz[i] * inv;
      w += inv;
    }
  }
  return w == 0.0 ? 0.0 : s / w;
}

void CInterpolatorInverseDistance::EstimateGrid(int32_t nx, const double* gx, int32_t ny, const double* gy, int32_t n,
                                                const double* px, const double* py, const double* pz, double power,
                                                double* gz, int32_t threads) {
  if (nx <= 0 || ny <= 0) return;
  const SumBlockFunction sum = SumBlock(PowerKind(power));
  // One grid row (fixed y, x varying fastest, as gz is stored) at a time.
  auto row = [&](int32_t iy) {
    double x[kLanes], s[kLanes], w[kLanes];
    bool near[kLanes];
    double* out = gz + static_cast<std::ptrdiff_t>(iy) * nx;
    for (int32_t ix = 0; ix < nx; ix += kLanes) {
      const int32_t count = std::min(kLanes, nx - ix);
      // A short last block repeats its last node in the spare lanes.
      for (int k = 0; k < kLanes; ++k) x[k] = gx[ix + std::min(k, count - 1)];
      sum(x, gy[iy], n, px, py, pz, power, s, w, near);
      for (int k = 0; k < count; ++k)
        out[ix + k] = near[k] ? Estimate(x[k], gy[iy], n, px, py, pz, power) : (w[k] == 0.0 ? 0.0 : s[k] / w[k]);
    }
  };
  std::atomic<int32_t> next{0};
  auto work = [&] {
    for (int32_t iy; (iy = next.fetch_add(1, std::memory_order_relaxed)) < ny;) row(iy);
  };
  std::vector<std::thread> workers;
  const int32_t extra = std::min(threads, ny) - 1;
  for (int32_t t = 0; t < extra; ++t) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the rows go to the threads that started and to this one
    }
  }
  work();
  for (std::thread& t : workers) t.join();
}

int32_t CInterpolatorInverseDistance::GridThreads(int32_t nodes, int32_t points) {
  // Below about a million node-point pairs a grid takes a millisecond or less: one thread.
  constexpr double kPairsPerThread = 1.0e6;
  constexpr int32_t kMostThreads = 8;
  const double pairs = static_cast<double>(nodes) * points;
  const int32_t wanted = static_cast<int32_t>(std::min<double>(kMostThreads, std::floor(pairs / kPairsPerThread)));
  return std::clamp(std::min(wanted, UsableProcessors()), 1, kMostThreads);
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
  double xv = settings.XMin();
  for (int32_t ix = 0; ix <= nxLast; ++ix) {
    gx(ix) = xv;
    xv += settings.XInterval();
  }
  double yv = settings.YMin();
  for (int32_t iy = 0; iy <= nyLast; ++iy) {
    gy(iy) = yv;
    yv += settings.YInterval();
  }
  const int32_t nodes = (nxLast + 1) * (nyLast + 1);
  EstimateGrid(nxLast + 1, gx.data(), nyLast + 1, gy.data(), n, n > 0 ? &px(0) : nullptr, n > 0 ? &py(0) : nullptr,
               n > 0 ? &pz(0) : nullptr, power, gz.data(), GridThreads(nodes, n));
  gridX_ = std::move(gx);
  gridY_ = std::move(gy);
  gridZ_ = std::move(gz);
  outOfDate_ = false;
}

}  // namespace bksurface
