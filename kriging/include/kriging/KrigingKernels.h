// Vectorised kernels of the kriging engine: distances from one point to many, the semivariogram
// of many distances, the weighted variogram sum of an estimate and the exponential they rest on.
// Each kernel works in fixed blocks of points that the compiler turns into SIMD code, built once
// for the baseline instruction set and once each for AVX2 with FMA and for AVX-512; the engine
// uses the best level the processor has. Every level gives the same values to within rounding:
// no value-changing floating-point options are used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kriging {

/// Parameters of the semivariogram: nugget c0, partial sill c, sill c0 + c, range a and 1 / a.
struct VariogramParameters {
  double c0 = 0.0;
  double c = 0.0;
  double sill = 0.0;
  double range = 1.0;
  double reciprocalRange = 1.0;
};

/// Instruction-set levels the kernels are built for.
enum class KernelLevel : std::int32_t {
  kBaseline = 0,  ///< the build's own target (SSE2 on x86-64)
  kAvx2 = 1,      ///< x86-64-v3: AVX2 with fused multiply-add
  kAvx512 = 2,    ///< x86-64-v4: AVX-512
};

/// Whether this processor runs the kernels of a level.
bool KernelLevelSupported(KernelLevel level);
/// The fastest level this processor runs (decided once).
KernelLevel BestKernelLevel();

/// out[i] = e^x[i] for x[i] <= 0, to about one unit in the last place; below -708 the result is
/// the smallest value the reduction reaches (about 3.3e-308) instead of the denormal or zero.
void NegativeExponentials(KernelLevel level, const double* x, double* out, std::size_t count);
/// out[i] = distance from (x0, y0) to (x[i], y[i]).
void PointDistances(KernelLevel level, double x0, double y0, const double* x, const double* y, std::size_t count,
                    double* out);
/// Whether some point i < count lies closer than `tolerance` to (x0, y0) in x and in y alike
/// (|x[i] - x0| < tolerance and |y[i] - y0| < tolerance; a NaN is near nothing).
bool AnyPointNear(KernelLevel level, const double* x, const double* y, std::size_t count, double x0, double y0,
                  double tolerance);
/// gamma[i] = semivariogram of model at distance h[i]; 0 for an unknown model. The arrays must
/// not overlap.
void VariogramValues(KernelLevel level, std::int32_t model, const VariogramParameters& p, const double* h,
                     double* gamma, std::size_t count);
/// Sum over i < count of coefficients[i] * semivariogram(distance from (x0, y0) to point i); 0 for
/// an unknown model.
double WeightedVariogramSum(KernelLevel level, std::int32_t model, const VariogramParameters& p, const double* x,
                            const double* y, const double* coefficients, std::size_t count, double x0, double y0);

/// out[i] = (x[i] - x0) * (x[i] - x0), the squared offsets that `WeightedVariogramSumOfSquares` takes.
void SquaredOffsets(KernelLevel level, const double* x, std::size_t count, double x0, double* out);
/// `WeightedVariogramSum` from the squared offsets of the points from the node, dx2[i] in x and
/// dy2[i] in y (from `SquaredOffsets`): the same value bit for bit, without the offsets' arithmetic
/// per node where many nodes share a column or a row.
double WeightedVariogramSumOfSquares(KernelLevel level, std::int32_t model, const VariogramParameters& p,
                                     const double* dx2, const double* dy2, const double* coefficients,
                                     std::size_t count);

}  // namespace kriging
