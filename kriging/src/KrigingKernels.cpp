// Vectorised kernels of the kriging engine. Each loop runs over fixed blocks of kBlock points, so
// that the compiler turns a block into SIMD instructions without run-time checks, then over the
// last few points one by one with the same arithmetic. This file is built without contraction
// of multiply and add (the fused levels fuse exactly where the code says so), without errno from
// the square root and without trapping arithmetic: none of these changes a value.
#include "kriging/KrigingKernels.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "kriging/KrigingEngine.h"

#if defined(__x86_64__)
#define KRIGING_KERNELS_X86 1
#endif

namespace kriging {

namespace {

// Points per SIMD block: two AVX-512 vectors, four AVX2 vectors.
constexpr std::size_t kBlock = 16;

// Below this the exponential is held at e^kExpFloor, the smallest value whose scale 2^k is normal.
constexpr double kExpFloor = -708.0;
constexpr double kLog2E = 1.4426950408889634;
// ln 2 split in two: the high part has trailing zero bits, so k * kLn2High is exact for |k| < 2^20.
constexpr double kLn2High = 0x1.62e42feep-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
// Adding 1.5 * 2^52 rounds to an integer and leaves it in the low bits of the sum.
constexpr double kRoundShift = 0x1.8p52;

template <bool kFused>
[[gnu::always_inline]] inline double MulAdd(double a, double b, double c) {
  if constexpr (kFused) {
    return std::fma(a, b, c);
  } else {
    return a * b + c;
  }
}

// e^x for x <= 0: x = k ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor polynomial of degree 13
// (truncation below 5e-18) in Horner's scheme, 2^k put into the exponent bits. The blocks keep
// enough independent polynomials in flight to hide the chain's latency. A NaN stays a NaN. In
// steps, so that a loop may reduce one block's arguments while it takes the polynomials of another:
// the reduction gives r and the shifted sum whose low bits hold k.
struct ReducedExp {
  double r;
  double shifted;
};

[[gnu::always_inline]] inline ReducedExp ReduceExp(double x) {
  x = x < kExpFloor ? kExpFloor : x;
  const double shifted = x * kLog2E + kRoundShift;
  const double k = shifted - kRoundShift;
  return {(x - k * kLn2High) - k * kLn2Low, shifted};
}

template <bool kFused>
[[gnu::always_inline]] inline double ExpPolynomial(double r) {
  double p = 1.0 / 6227020800.0;
  p = MulAdd<kFused>(p, r, 1.0 / 479001600.0);
  p = MulAdd<kFused>(p, r, 1.0 / 39916800.0);
  p = MulAdd<kFused>(p, r, 1.0 / 3628800.0);
  p = MulAdd<kFused>(p, r, 1.0 / 362880.0);
  p = MulAdd<kFused>(p, r, 1.0 / 40320.0);
  p = MulAdd<kFused>(p, r, 1.0 / 5040.0);
  p = MulAdd<kFused>(p, r, 1.0 / 720.0);
  p = MulAdd<kFused>(p, r, 1.0 / 120.0);
  p = MulAdd<kFused>(p, r, 1.0 / 24.0);
  p = MulAdd<kFused>(p, r, 1.0 / 6.0);
  p = MulAdd<kFused>(p, r, 0.5);
  p = MulAdd<kFused>(p, r, 1.0);
  return MulAdd<kFused>(p, r, 1.0);
}

// e^r 2^k from e^r and the shifted sum.
[[gnu::always_inline]] inline double ScaleExp(double p, double shifted) {
  // The low 12 bits of the shifted sum hold k (two's complement); k + 1023 is the exponent of 2^k.
  const std::uint64_t scale = (std::bit_cast<std::uint64_t>(shifted) << 52) + (std::uint64_t{1023} << 52);
  return p * std::bit_cast<double>(scale);
}

template <bool kFused>
[[gnu::always_inline]] inline double NegativeExp(double x) {
  const ReducedExp reduced = ReduceExp(x);
  return ScaleExp(ExpPolynomial<kFused>(reduced.r), reduced.shifted);
}

[[gnu::always_inline]] inline double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The exponential's argument of the two models that take one.
template <int Model>
[[gnu::always_inline]] inline double ExpArgument(const VariogramParameters& p, double h) {
  const double r = h * p.reciprocalRange;
  if constexpr (Model == kModelExponential) {
    return -3.0 * r;
  } else {
    return -3.0 * r * r;
  }
}

// The semivariogram of the two exponential models at distance h from the exponential.
template <int Model>
[[gnu::always_inline]] inline double ExpGammaOf(const VariogramParameters& p, double h, double e) {
  const double value = p.c0 + p.c * (1.0 - e);
  if constexpr (Model == kModelExponential) {
    return h <= 0.0 ? 0.0 : value;
  } else {
    return value;
  }
}

// The semivariogram of one model at distance h; every branch is a choice between computed values.
template <bool kFused, int Model>
[[gnu::always_inline]] inline double Gamma(const VariogramParameters& p, double h) {
  const double r = h * p.reciprocalRange;
  if constexpr (Model == kModelLinear) {
    const double inside = p.c0 + p.c * r;
    return h < p.range ? inside : p.sill;
  } else if constexpr (Model == kModelSpherical) {
    const double inside = p.c0 + p.c * (1.5 * r - 0.5 * r * r * r);
    return h < p.range ? inside : p.sill;
  } else {
    return ExpGammaOf<Model>(p, h, NegativeExp<kFused>(ExpArgument<Model>(p, h)));
  }
}

template <bool kFused>
[[gnu::always_inline]] inline void ExpBody(const double* __restrict x, double* __restrict out, std::size_t count) {
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) out[i + k] = NegativeExp<kFused>(x[i + k]);
  }
  for (; i < count; ++i) out[i] = NegativeExp<kFused>(x[i]);
}

[[gnu::always_inline]] inline void DistanceBody(double x0, double y0, const double* __restrict x,
                                                const double* __restrict y, std::size_t count,
                                                double* __restrict out) {
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) out[i + k] = Distance(x[i + k] - x0, y[i + k] - y0);
  }
  for (; i < count; ++i) out[i] = Distance(x[i] - x0, y[i] - y0);
}

// Block by block, every point of a block compared before the block's answer is looked at.
[[gnu::always_inline]] inline bool NearBody(const double* __restrict x, const double* __restrict y,
                                            std::size_t count, double x0, double y0, double tolerance) {
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    // An integer of the lane width: the compiler keeps the comparisons in vector masks.
    std::int64_t near = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      const bool nearX = std::fabs(x[i + k] - x0) < tolerance;
      const bool nearY = std::fabs(y[i + k] - y0) < tolerance;
      near |= static_cast<std::int64_t>(nearX & nearY);
    }
    if (near != 0) return true;
  }
  for (; i < count; ++i) {
    if (std::fabs(x[i] - x0) < tolerance && std::fabs(y[i] - y0) < tolerance) return true;
  }
  return false;
}

// The distances from a node to the points, a block or one at a time: from the points themselves...
struct PointDistancesFrom {
  const double* __restrict x;
  const double* __restrict y;
  double x0;
  double y0;
  [[gnu::always_inline]] double One(std::size_t i) const { return Distance(x[i] - x0, y[i] - y0); }
  [[gnu::always_inline]] void Block(std::size_t i, double* __restrict out) const {
    for (std::size_t k = 0; k < kBlock; ++k) out[k] = Distance(x[i + k] - x0, y[i + k] - y0);
  }
};

// ... or from the squared offsets in x and y computed beforehand: the same distances, bit for bit.
struct SquaredOffsetDistances {
  const double* __restrict dx2;
  const double* __restrict dy2;
  [[gnu::always_inline]] double One(std::size_t i) const { return std::sqrt(dx2[i] + dy2[i]); }
  [[gnu::always_inline]] void Block(std::size_t i, double* __restrict out) const {
    for (std::size_t k = 0; k < kBlock; ++k) out[k] = std::sqrt(dx2[i + k] + dy2[i + k]);
  }
};

// ... or given.
struct GivenDistances {
  const double* __restrict h;
  [[gnu::always_inline]] double One(std::size_t i) const { return h[i]; }
  [[gnu::always_inline]] void Block(std::size_t i, double* __restrict out) const {
    for (std::size_t k = 0; k < kBlock; ++k) out[k] = h[i + k];
  }
};

// The variogram values of the whole blocks 0 .. blocks - 1 at the distances, handed to
// take(block, k, value) for the points k of a block, block by block in order. The steps of a value (the distance, the
// exponential's reduction, its polynomial, the value) are taken on consecutive blocks at once, each
// block's results kept in small buffers of the loop's own until its next step: a block's chain of
// dependent operations (the square root's long latency, then the polynomial's) is cut into pieces
// that run beside each other, short enough for the processor to keep its units busy, where one
// block's whole chain at a time leaves them waiting. The same operations on the same values as one
// block at a time: the same bits.
template <bool kFused, int Model, class Distances, class Take>
[[gnu::always_inline]] inline void BlockValues(const VariogramParameters& p, std::size_t blocks,
                                               const Distances& distances, Take&& take) {
  if constexpr (Model == kModelExponential || Model == kModelGaussian) {
    // Four steps in flight: the distances three blocks ahead, the exponential's reduction two
    // blocks ahead, its polynomial one block ahead and the variogram value of the block itself.
    alignas(64) double h[4][kBlock];
    alignas(64) double r[2][kBlock];
    alignas(64) double shifted[3][kBlock];
    alignas(64) double poly[2][kBlock];
    auto reduce = [&](std::size_t b) __attribute__((always_inline)) {
      const double* __restrict hb = h[b & 3];
      double* __restrict rb = r[b & 1];
      double* __restrict sb = shifted[b % 3];
      for (std::size_t k = 0; k < kBlock; ++k) {
        const ReducedExp reduced = ReduceExp(ExpArgument<Model>(p, hb[k]));
        rb[k] = reduced.r;
        sb[k] = reduced.shifted;
      }
    };
    auto polynomial = [&](std::size_t b) __attribute__((always_inline)) {
      const double* __restrict rb = r[b & 1];
      double* __restrict pb = poly[b & 1];
      for (std::size_t k = 0; k < kBlock; ++k) pb[k] = ExpPolynomial<kFused>(rb[k]);
    };
    for (std::size_t b = 0; b < 3 && b < blocks; ++b) distances.Block(b * kBlock, h[b]);
    if (blocks > 0) reduce(0);
    if (blocks > 1) reduce(1);
    if (blocks > 0) polynomial(0);
    for (std::size_t b = 0; b < blocks; ++b) {
      if (b + 3 < blocks) distances.Block((b + 3) * kBlock, h[(b + 3) & 3]);
      if (b + 2 < blocks) reduce(b + 2);
      if (b + 1 < blocks) polynomial(b + 1);
      const double* __restrict hb = h[b & 3];
      const double* __restrict pb = poly[b & 1];
      const double* __restrict sb = shifted[b % 3];
      for (std::size_t k = 0; k < kBlock; ++k) take(b, k, ExpGammaOf<Model>(p, hb[k], ScaleExp(pb[k], sb[k])));
    }
  } else {
    // The distances a block ahead.
    alignas(64) double h[2][kBlock];
    if (blocks > 0) distances.Block(0, h[0]);
    for (std::size_t b = 0; b < blocks; ++b) {
      const double* __restrict current = h[b & 1];
      if (b + 1 < blocks) distances.Block((b + 1) * kBlock, h[(b + 1) & 1]);
      for (std::size_t k = 0; k < kBlock; ++k) take(b, k, Gamma<kFused, Model>(p, current[k]));
    }
  }
}

// The weighted sum of the variogram values at the distances. Lane k of the block accumulates the
// points k, k + kBlock, ...; the lanes are added in order.
template <bool kFused, int Model, class Distances>
[[gnu::always_inline]] inline double WeightedSumLoop(const VariogramParameters& parameters,
                                                     const double* __restrict w, std::size_t count,
                                                     const Distances distances) {
  const VariogramParameters p = parameters;
  double lanes[kBlock] = {};
  const std::size_t blocks = count / kBlock;
  BlockValues<kFused, Model>(p, blocks, distances,
                             [&](std::size_t b, std::size_t k, double value)
                                 __attribute__((always_inline)) { lanes[k] += w[b * kBlock + k] * value; });
  const std::size_t i = blocks * kBlock;
  for (std::size_t k = 0; i + k < count; ++k) {
    lanes[k] += w[i + k] * Gamma<kFused, Model>(p, distances.One(i + k));
  }
  double sum = 0.0;
  for (std::size_t k = 0; k < kBlock; ++k) sum += lanes[k];
  return sum;
}

template <bool kFused, int Model>
[[gnu::always_inline]] inline void GammaLoop(const VariogramParameters& parameters, const double* __restrict h,
                                             double* __restrict gamma, std::size_t count) {
  const VariogramParameters p = parameters;
  std::size_t i = 0;
  if constexpr (Model == kModelExponential || Model == kModelGaussian) {
    // The exponential's steps on consecutive blocks at once; the other models' short chains need not.
    const std::size_t blocks = count / kBlock;
    BlockValues<kFused, Model>(p, blocks, GivenDistances{h},
                               [&](std::size_t b, std::size_t k, double value)
                                   __attribute__((always_inline)) { gamma[b * kBlock + k] = value; });
    i = blocks * kBlock;
  } else {
    for (; i + kBlock <= count; i += kBlock) {
      for (std::size_t k = 0; k < kBlock; ++k) gamma[i + k] = Gamma<kFused, Model>(p, h[i + k]);
    }
  }
  for (; i < count; ++i) gamma[i] = Gamma<kFused, Model>(p, h[i]);
}

template <bool kFused>
[[gnu::always_inline]] inline void VariogramBody(std::int32_t model, const VariogramParameters& p,
                                                 const double* h, double* gamma, std::size_t count) {
  switch (model) {
    case kModelLinear:
      GammaLoop<kFused, kModelLinear>(p, h, gamma, count);
      return;
    case kModelSpherical:
      GammaLoop<kFused, kModelSpherical>(p, h, gamma, count);
      return;
    case kModelExponential:
      GammaLoop<kFused, kModelExponential>(p, h, gamma, count);
      return;
    case kModelGaussian:
      GammaLoop<kFused, kModelGaussian>(p, h, gamma, count);
      return;
    default:
      for (std::size_t i = 0; i < count; ++i) gamma[i] = 0.0;
      return;
  }
}

template <bool kFused, int Model>
[[gnu::always_inline]] inline double SumLoop(const VariogramParameters& p, const double* x, const double* y,
                                             const double* w, std::size_t count, double x0, double y0) {
  return WeightedSumLoop<kFused, Model>(p, w, count, PointDistancesFrom{x, y, x0, y0});
}

template <bool kFused, int Model>
[[gnu::always_inline]] inline double SquaresSumLoop(const VariogramParameters& p, const double* dx2,
                                                    const double* dy2, const double* w, std::size_t count) {
  return WeightedSumLoop<kFused, Model>(p, w, count, SquaredOffsetDistances{dx2, dy2});
}

template <bool kFused>
[[gnu::always_inline]] inline double SquaresSumBody(std::int32_t model, const VariogramParameters& p,
                                                    const double* dx2, const double* dy2, const double* w,
                                                    std::size_t count) {
  switch (model) {
    case kModelLinear:
      return SquaresSumLoop<kFused, kModelLinear>(p, dx2, dy2, w, count);
    case kModelSpherical:
      return SquaresSumLoop<kFused, kModelSpherical>(p, dx2, dy2, w, count);
    case kModelExponential:
      return SquaresSumLoop<kFused, kModelExponential>(p, dx2, dy2, w, count);
    case kModelGaussian:
      return SquaresSumLoop<kFused, kModelGaussian>(p, dx2, dy2, w, count);
    default:
      return 0.0;
  }
}

[[gnu::always_inline]] inline void SquaresBody(const double* __restrict x, std::size_t count, double x0,
                                               double* __restrict out) {
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) out[i + k] = (x[i + k] - x0) * (x[i + k] - x0);
  }
  for (; i < count; ++i) out[i] = (x[i] - x0) * (x[i] - x0);
}

template <bool kFused>
[[gnu::always_inline]] inline double SumBody(std::int32_t model, const VariogramParameters& p, const double* x,
                                             const double* y, const double* w, std::size_t count, double x0,
                                             double y0) {
  switch (model) {
    case kModelLinear:
      return SumLoop<kFused, kModelLinear>(p, x, y, w, count, x0, y0);
    case kModelSpherical:
      return SumLoop<kFused, kModelSpherical>(p, x, y, w, count, x0, y0);
    case kModelExponential:
      return SumLoop<kFused, kModelExponential>(p, x, y, w, count, x0, y0);
    case kModelGaussian:
      return SumLoop<kFused, kModelGaussian>(p, x, y, w, count, x0, y0);
    default:
      return 0.0;
  }
}

// One entry per kernel and level: the baseline build, then the two x86-64 levels.

void ExpBaseline(const double* x, double* out, std::size_t count) { ExpBody<false>(x, out, count); }
void DistancesBaseline(double x0, double y0, const double* x, const double* y, std::size_t count, double* out) {
  DistanceBody(x0, y0, x, y, count, out);
}
void VariogramBaseline(std::int32_t model, const VariogramParameters& p, const double* h, double* gamma,
                       std::size_t count) {
  VariogramBody<false>(model, p, h, gamma, count);
}
double SquaresSumBaseline(std::int32_t model, const VariogramParameters& p, const double* dx2, const double* dy2,
                          const double* w, std::size_t count) {
  return SquaresSumBody<false>(model, p, dx2, dy2, w, count);
}
void SquaresBaseline(const double* x, std::size_t count, double x0, double* out) { SquaresBody(x, count, x0, out); }
bool NearBaseline(const double* x, const double* y, std::size_t count, double x0, double y0, double tolerance) {
  return NearBody(x, y, count, x0, y0, tolerance);
}
double SumBaseline(std::int32_t model, const VariogramParameters& p, const double* x, const double* y,
                   const double* w, std::size_t count, double x0, double y0) {
  return SumBody<false>(model, p, x, y, w, count, x0, y0);
}

#ifdef KRIGING_KERNELS_X86
#define KRIGING_AVX2 __attribute__((target("arch=x86-64-v3")))
#define KRIGING_AVX512 __attribute__((target("arch=x86-64-v4")))

KRIGING_AVX2 void ExpAvx2(const double* x, double* out, std::size_t count) { ExpBody<true>(x, out, count); }
KRIGING_AVX2 void DistancesAvx2(double x0, double y0, const double* x, const double* y, std::size_t count,
                                double* out) {
  DistanceBody(x0, y0, x, y, count, out);
}
KRIGING_AVX2 void VariogramAvx2(std::int32_t model, const VariogramParameters& p, const double* h, double* gamma,
                                std::size_t count) {
  VariogramBody<true>(model, p, h, gamma, count);
}
KRIGING_AVX2 double SquaresSumAvx2(std::int32_t model, const VariogramParameters& p, const double* dx2,
                                   const double* dy2, const double* w, std::size_t count) {
  return SquaresSumBody<true>(model, p, dx2, dy2, w, count);
}
KRIGING_AVX2 void SquaresAvx2(const double* x, std::size_t count, double x0, double* out) {
  SquaresBody(x, count, x0, out);
}
KRIGING_AVX2 bool NearAvx2(const double* x, const double* y, std::size_t count, double x0, double y0,
                           double tolerance) {
  return NearBody(x, y, count, x0, y0, tolerance);
}
KRIGING_AVX2 double SumAvx2(std::int32_t model, const VariogramParameters& p, const double* x, const double* y,
                            const double* w, std::size_t count, double x0, double y0) {
  return SumBody<true>(model, p, x, y, w, count, x0, y0);
}

KRIGING_AVX512 void ExpAvx512(const double* x, double* out, std::size_t count) { ExpBody<true>(x, out, count); }
KRIGING_AVX512 void DistancesAvx512(double x0, double y0, const double* x, const double* y, std::size_t count,
                                    double* out) {
  DistanceBody(x0, y0, x, y, count, out);
}
KRIGING_AVX512 void VariogramAvx512(std::int32_t model, const VariogramParameters& p, const double* h,
                                    double* gamma, std::size_t count) {
  VariogramBody<true>(model, p, h, gamma, count);
}
KRIGING_AVX512 double SquaresSumAvx512(std::int32_t model, const VariogramParameters& p, const double* dx2,
                                       const double* dy2, const double* w, std::size_t count) {
  return SquaresSumBody<true>(model, p, dx2, dy2, w, count);
}
KRIGING_AVX512 void SquaresAvx512(const double* x, std::size_t count, double x0, double* out) {
  SquaresBody(x, count, x0, out);
}
KRIGING_AVX512 bool NearAvx512(const double* x, const double* y, std::size_t count, double x0, double y0,
                               double tolerance) {
  return NearBody(x, y, count, x0, y0, tolerance);
}
KRIGING_AVX512 double SumAvx512(std::int32_t model, const VariogramParameters& p, const double* x, const double* y,
                                const double* w, std::size_t count, double x0, double y0) {
  return SumBody<true>(model, p, x, y, w, count, x0, y0);
}
#endif

// What the processor runs, asked once.
struct ProcessorLevels {
  bool avx2 = false;
  bool avx512 = false;
};

const ProcessorLevels& Processor() {
  static const ProcessorLevels levels = [] {
    ProcessorLevels found;
#ifdef KRIGING_KERNELS_X86
    __builtin_cpu_init();
    // The levels by their features, which every compiler we build with can ask for (not all know the
    // level names); every processor with these also has the level's smaller extensions (F16C, LZCNT, MOVBE).
    found.avx2 = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("sse4.2") &&
                 __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                 __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    found.avx512 = found.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512vl");
#endif
    return found;
  }();
  return levels;
}

// A level the processor lacks runs the baseline.
KernelLevel Usable(KernelLevel level) { return KernelLevelSupported(level) ? level : KernelLevel::kBaseline; }

}  // namespace

bool KernelLevelSupported(KernelLevel level) {
  switch (level) {
    case KernelLevel::kBaseline:
      return true;
    case KernelLevel::kAvx2:
      return Processor().avx2;
    case KernelLevel::kAvx512:
      return Processor().avx512;
  }
  return false;
}

KernelLevel BestKernelLevel() {
  if (Processor().avx512) return KernelLevel::kAvx512;
  if (Processor().avx2) return KernelLevel::kAvx2;
  return KernelLevel::kBaseline;
}

void NegativeExponentials(KernelLevel level, const double* x, double* out, std::size_t count) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return ExpAvx512(x, out, count);
    case KernelLevel::kAvx2:
      return ExpAvx2(x, out, count);
#endif
    default:
      return ExpBaseline(x, out, count);
  }
}

void PointDistances(KernelLevel level, double x0, double y0, const double* x, const double* y, std::size_t count,
                    double* out) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return DistancesAvx512(x0, y0, x, y, count, out);
    case KernelLevel::kAvx2:
      return DistancesAvx2(x0, y0, x, y, count, out);
#endif
    default:
      return DistancesBaseline(x0, y0, x, y, count, out);
  }
}

void VariogramValues(KernelLevel level, std::int32_t model, const VariogramParameters& p, const double* h,
                     double* gamma, std::size_t count) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return VariogramAvx512(model, p, h, gamma, count);
    case KernelLevel::kAvx2:
      return VariogramAvx2(model, p, h, gamma, count);
#endif
    default:
      return VariogramBaseline(model, p, h, gamma, count);
  }
}

void SquaredOffsets(KernelLevel level, const double* x, std::size_t count, double x0, double* out) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return SquaresAvx512(x, count, x0, out);
    case KernelLevel::kAvx2:
      return SquaresAvx2(x, count, x0, out);
#endif
    default:
      return SquaresBaseline(x, count, x0, out);
  }
}

double WeightedVariogramSumOfSquares(KernelLevel level, std::int32_t model, const VariogramParameters& p,
                                     const double* dx2, const double* dy2, const double* coefficients,
                                     std::size_t count) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return SquaresSumAvx512(model, p, dx2, dy2, coefficients, count);
    case KernelLevel::kAvx2:
      return SquaresSumAvx2(model, p, dx2, dy2, coefficients, count);
#endif
    default:
      return SquaresSumBaseline(model, p, dx2, dy2, coefficients, count);
  }
}

bool AnyPointNear(KernelLevel level, const double* x, const double* y, std::size_t count, double x0, double y0,
                  double tolerance) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return NearAvx512(x, y, count, x0, y0, tolerance);
    case KernelLevel::kAvx2:
      return NearAvx2(x, y, count, x0, y0, tolerance);
#endif
    default:
      return NearBaseline(x, y, count, x0, y0, tolerance);
  }
}

double WeightedVariogramSum(KernelLevel level, std::int32_t model, const VariogramParameters& p, const double* x,
                            const double* y, const double* coefficients, std::size_t count, double x0, double y0) {
  switch (Usable(level)) {
#ifdef KRIGING_KERNELS_X86
    case KernelLevel::kAvx512:
      return SumAvx512(model, p, x, y, coefficients, count, x0, y0);
    case KernelLevel::kAvx2:
      return SumAvx2(model, p, x, y, coefficients, count, x0, y0);
#endif
    default:
      return SumBaseline(model, p, x, y, coefficients, count, x0, y0);
  }
}

}  // namespace kriging
