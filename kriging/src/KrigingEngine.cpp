// Ordinary kriging engine: points, distances and semivariograms filled into the bordered system,
// the system factorised and solved once for the data values, estimates, and the output grid with
// the whole-data pass.
#include "kriging/KrigingEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "KrigingLu.h"
#include "Lapack.h"

namespace kriging {

namespace {

// Two x or two y closer than this are the same coordinate.
constexpr double kDuplicateTolerance = 1e-30;
// A range not above this is ignored.
constexpr double kMinimumRange = 1e-30;
// Progress after the factorisation and after the solve for the data values.
constexpr std::int32_t kProgressFactorised = 250;
constexpr std::int32_t kProgressSolved = 500;

// Tile edge of the cache-friendly mirror of the lower triangle into the upper one.
constexpr std::size_t kMirrorTile = 64;

}  // namespace

KrigingEngine::KrigingEngine() = default;

KrigingEngine::~KrigingEngine() = default;

void KrigingEngine::ReleasePoints() {
  x_.clear();
  y_.clear();
  z_.clear();
  x_.shrink_to_fit();
  y_.shrink_to_fit();
  z_.shrink_to_fit();
  hasPoints_ = false;
  matrix_.clear();
  matrix_.shrink_to_fit();
  rhs_.clear();
  weights_.clear();
  dataWeights_.clear();
  pivots_.clear();
  hasSystem_ = false;
  solved_ = false;
  hasDistances_ = false;
  matrixHoldsDistances_ = false;
  n_ = 0;
  m_ = 0;
}

std::int32_t KrigingEngine::SetPoints(std::int32_t n, const double* x, const double* y, const double* z) {
  ReleasePoints();
  if (n < 0) return -2;
  try {
    x_.reserve(static_cast<std::size_t>(n));
    y_.reserve(static_cast<std::size_t>(n));
    z_.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    ReleasePoints();
    return -2;
  }
  hasPoints_ = true;
  for (std::int32_t k = 0; k < n; ++k) {
    const double xk = x[k];
    const double yk = y[k];
    if (windowFilter_ != 0 &&
        (xk < windowXMin_ || xk > windowXMax_ || yk < windowYMin_ || yk > windowYMax_)) {
      continue;
    }
    bool duplicate = false;
    for (std::size_t i = 0; i < x_.size(); ++i) {
      if (std::fabs(x_[i] - xk) < kDuplicateTolerance && std::fabs(y_[i] - yk) < kDuplicateTolerance) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) continue;
    x_.push_back(xk);
    y_.push_back(yk);
    z_.push_back(z[k]);
  }
  const auto kept = static_cast<std::int32_t>(x_.size());
  if (AllocateSystem(kept) < 0) {
    ReleasePoints();
    return -2;
  }
  return kept;
}

std::int32_t KrigingEngine::AllocateSystem(std::int32_t n) {
  matrix_.clear();
  rhs_.clear();
  weights_.clear();
  dataWeights_.clear();
  hasSystem_ = false;
  solved_ = false;
  matrixHoldsDistances_ = false;
  if (n < 0 || n == std::numeric_limits<std::int32_t>::max()) {
    n_ = 0;
    m_ = 0;
    return -2;
  }
  n_ = n;
  m_ = n + 1;
  const auto m = static_cast<std::size_t>(m_);
  try {
    matrix_.assign(m * m, 0.0);
    rhs_.assign(m, 0.0);
    weights_.assign(m, 0.0);
    dataWeights_.assign(m, 0.0);
  } catch (const std::bad_alloc&) {
    matrix_.clear();
    matrix_.shrink_to_fit();
    rhs_.clear();
    weights_.clear();
    dataWeights_.clear();
    return -2;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(n_); ++i) {
    matrix_[i + static_cast<std::size_t>(n_) * m] = 1.0;
    matrix_[static_cast<std::size_t>(n_) + i * m] = 1.0;
  }
  hasSystem_ = true;
  return n_;
}

std::int32_t KrigingEngine::SetModel(std::int32_t model) {
  const std::int32_t previous = model_;
  model_ = model;
  return previous;
}

double KrigingEngine::SetRange(double range) {
  const double previous = range_;
  if (range > kMinimumRange) {
    range_ = range;
    rangeSquared_ = range * range;
    reciprocalRange_ = 1.0 / range;
  }
  return previous;
}

double KrigingEngine::SetSill(double c0, double c) {
  c0_ = c0;
  c_ = c;
  sill_ = c0 + c;
  return sill_;
}

double KrigingEngine::GetSill(double* c0, double* c) const {
  *c0 = c0_;
  *c = c_;
  return sill_;
}

std::int32_t KrigingEngine::ComputeDistances() {
  hasDistances_ = false;
  if (!hasPoints_ || !hasSystem_ || x_.size() != static_cast<std::size_t>(n_)) return -1;
  WriteDistances();
  hasDistances_ = true;
  return n_;
}

void KrigingEngine::WriteDistances() {
  // Column i of the matrix from its diagonal down: the distances from point i to the points i .. n - 1.
  const auto n = static_cast<std::size_t>(n_);
  const auto m = static_cast<std::size_t>(m_);
  for (std::size_t i = 0; i < n; ++i) {
    PointDistances(kernelLevel_, x_[i], y_[i], x_.data() + i, y_.data() + i, n - i, matrix_.data() + i + i * m);
  }
  matrixHoldsDistances_ = true;
  solved_ = false;
}

VariogramParameters KrigingEngine::Parameters() const { return {c0_, c_, sill_, range_, reciprocalRange_}; }

double KrigingEngine::Variogram(double h) const {
  double gamma = 0.0;
  VariogramValues(kernelLevel_, model_, Parameters(), &h, &gamma, 1);
  return gamma;
}

std::int32_t KrigingEngine::FillSystem() {
  if (!hasSystem_) return -1;
  const auto n = static_cast<std::size_t>(n_);
  if (!hasDistances_ || x_.size() != n) return -1;
  // A fill or a factorisation since the distances were computed has overwritten them.
  if (!matrixHoldsDistances_) WriteDistances();
  matrixHoldsDistances_ = false;
  solved_ = false;
  const auto m = static_cast<std::size_t>(m_);
  const VariogramParameters p = Parameters();
  // Each column's distances pass through the weights as scratch and come back as variogram values.
  double* scratch = weights_.data();
  for (std::size_t i = 0; i < n; ++i) {
    double* column = matrix_.data() + i + i * m;
    std::copy(column, column + (n - i), scratch);
    VariogramValues(kernelLevel_, model_, p, scratch, column, n - i);
  }
  // The upper triangle mirrors the lower one, tile by tile so that both sides stay in the cache.
  double* a = matrix_.data();
  for (std::size_t j0 = 0; j0 < n; j0 += kMirrorTile) {
    const std::size_t j1 = std::min(n, j0 + kMirrorTile);
    for (std::size_t i0 = 0; i0 <= j0; i0 += kMirrorTile) {
      const std::size_t i1 = std::min(n, i0 + kMirrorTile);
      for (std::size_t j = j0; j < j1; ++j) {
        for (std::size_t i = i0; i < std::min(i1, j); ++i) a[i + j * m] = a[j + i * m];
      }
    }
  }
  // An earlier factorisation overwrote the border in place: restore the ones and the zero corner.
  for (std::size_t i = 0; i < n; ++i) {
    matrix_[i + n * m] = 1.0;
    matrix_[n + i * m] = 1.0;
  }
  matrix_[n + n * m] = 0.0;
  return n_;
}

std::int32_t KrigingEngine::InvertSystem() {
  if (!hasSystem_) return -1;
  solved_ = false;
  matrixHoldsDistances_ = false;
  const int m = m_;
  const auto mm = static_cast<std::size_t>(m);
  std::fill(dataWeights_.begin(), dataWeights_.end(), 0.0);
  std::vector<int> integerWork;
  std::vector<double> work;
  try {
    pivots_.resize(mm);
    integerWork.resize(mm);
    work.resize(4 * mm);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const lapack::Routines* const lapack = lapack::Get();
  if (lapack == nullptr) return -1;
  const lapack::SingleThreadScope oneThread(*lapack);
  const char oneNorm = '1';
  const double norm = lapack->dlange(&oneNorm, &m, &m, matrix_.data(), &m, work.data(), 1);

  int info = 0;
  // Up to kSerialLuMaxOrder our own factorisation; above it LAPACK's, on this thread too.
  if (m <= kSerialLuMaxOrder) {
    info = FactorLu(kernelLevel_, matrix_.data(), m, pivots_.data());
  } else {
    lapack->dgetrf(&m, &m, matrix_.data(), &m, pivots_.data(), &info);
  }
  progress_.store(kProgressFactorised, std::memory_order_relaxed);
  if (info != 0 || CancelRequested()) return -1;

  // A system singular to working precision gives a solution of rounding noise: refuse it.
  double reciprocalCondition = 0.0;
  lapack->dgecon(&oneNorm, &m, matrix_.data(), &m, &norm, &reciprocalCondition, work.data(), integerWork.data(),
                 &info, 1);
  if (info != 0 || !(reciprocalCondition >= std::numeric_limits<double>::epsilon())) return -1;

  // The estimate is (z, 0) . A^-1 . rhs = w . rhs with A^T w = (z, 0): one solve with the factors
  // gives w, so that each estimate is one dot product with the right-hand side.
  std::copy(z_.begin(), z_.begin() + n_, weights_.begin());
  weights_[static_cast<std::size_t>(n_)] = 0.0;
  const char transposed = 'T';
  const int one = 1;
  lapack->dgetrs(&transposed, &m, &one, matrix_.data(), &m, pivots_.data(), weights_.data(), &m, &info, 1);
  progress_.store(kProgressSolved, std::memory_order_relaxed);
  if (info != 0 || CancelRequested()) return -1;
  std::copy(weights_.begin(), weights_.end(), dataWeights_.begin());
  solved_ = true;
  return m_;
}

double KrigingEngine::Estimate(double x, double y) const {
  if (!hasSystem_ || x_.size() < static_cast<std::size_t>(n_)) return 0.0;
  const auto n = static_cast<std::size_t>(n_);
  return WeightedVariogramSum(kernelLevel_, model_, Parameters(), x_.data(), y_.data(), dataWeights_.data(), n, x,
                              y) +
         dataWeights_[n];
}

double KrigingEngine::EstimateFromWeights(double x, double y) {
  if (!hasSystem_ || !solved_ || x_.size() < static_cast<std::size_t>(n_)) return 0.0;
  const auto n = static_cast<std::size_t>(n_);
  PointDistances(kernelLevel_, x, y, x_.data(), y_.data(), n, weights_.data());
  VariogramValues(kernelLevel_, model_, Parameters(), weights_.data(), rhs_.data(), n);
  rhs_[n] = 1.0;
  std::copy(rhs_.begin(), rhs_.end(), weights_.begin());
  // Solved, so the library is loaded.
  const lapack::Routines* const lapack = lapack::Get();
  const lapack::SingleThreadScope oneThread(*lapack);
  const int m = m_;
  const char plain = 'N';
  const int one = 1;
  int info = 0;
  lapack->dgetrs(&plain, &m, &one, matrix_.data(), &m, pivots_.data(), weights_.data(), &m, &info, 1);
  double estimate = 0.0;
  for (std::size_t i = 0; i < n; ++i) estimate += z_[i] * weights_[i];
  return estimate;
}

void KrigingEngine::SetWindow(double xMin, double yMin, double xMax, double yMax) {
  windowXMin_ = xMin;
  windowYMin_ = yMin;
  windowXMax_ = xMax;
  windowYMax_ = yMax;
}

std::int32_t KrigingEngine::SetGridCoordinates(std::int32_t nx, const double* gridX, std::int32_t ny,
                                               const double* gridY) {
  ReleaseGrid();
  if (nx < 0 || ny < 0) return -2;
  const std::int64_t count = static_cast<std::int64_t>(nx) * ny;
  if (count > std::numeric_limits<std::int32_t>::max()) return -2;
  try {
    gridX_.assign(gridX, gridX + nx);
    gridY_.assign(gridY, gridY + ny);
  } catch (const std::bad_alloc&) {
    ReleaseGrid();
    return -2;
  }
  nx_ = nx;
  ny_ = ny;
  hasGridCoordinates_ = true;
  return static_cast<std::int32_t>(count);
}

void KrigingEngine::ReleaseGrid() {
  gridX_.clear();
  gridX_.shrink_to_fit();
  gridY_.clear();
  gridY_.shrink_to_fit();
  hasGridCoordinates_ = false;
  nx_ = 0;
  ny_ = 0;
}

void KrigingEngine::ReleaseGridValues() {
  gridValues_.clear();
  gridValues_.shrink_to_fit();
  hasGridValues_ = false;
  gridValueCount_ = 0;
}

std::int32_t KrigingEngine::AllocateGrid() {
  ReleaseGridValues();
  const std::int32_t count = nx_ * ny_;
  try {
    gridValues_.assign(static_cast<std::size_t>(count), 0.0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  gridValueCount_ = count;
  hasGridValues_ = true;
  return count;
}

std::int32_t KrigingEngine::CalculateGrid() {
  std::int32_t result = 0;
  if (hasGridCoordinates_) {
    if (InvertSystem() < 0) {
      if (!CancelRequested()) result = -1;
    } else if (!CancelRequested()) {
      if (blockMode_ == 0) AllocateGrid();
      if (hasGridValues_) {
        const double step = static_cast<double>(kProgressScale - kProgressSolved) /
                            (static_cast<double>(nx_) * static_cast<double>(ny_));
        double progress = static_cast<double>(progress_.load(std::memory_order_relaxed));
        bool cancelled = false;
        for (std::int32_t iy = 0; iy < ny_ && !cancelled; ++iy) {
          const std::size_t row = static_cast<std::size_t>(iy) * static_cast<std::size_t>(nx_);
          for (std::int32_t ix = 0; ix < nx_; ++ix) {
            progress += step;
            progress_.store(static_cast<std::int32_t>(progress), std::memory_order_relaxed);
            if (CancelRequested()) {
              cancelled = true;
              break;
            }
            gridValues_[row + static_cast<std::size_t>(ix)] = Estimate(gridX_[static_cast<std::size_t>(ix)],
                                                                       gridY_[static_cast<std::size_t>(iy)]);
          }
          if (CancelRequested()) cancelled = true;
        }
      }
    }
  }
  if (result < 0) ReleaseGridValues();
  progress_.store(kProgressScale, std::memory_order_relaxed);
  if (blockMode_ == 0) SetFinished();
  return result;
}

std::int32_t KrigingEngine::GetValues(double* values) const {
  if (!hasGridValues_) return -1;
  std::copy(gridValues_.begin(), gridValues_.end(), values);
  return 0;
}

std::int32_t KrigingEngine::RequestCancel() {
  cancelRequested_.store(1, std::memory_order_relaxed);
  return 1;
}

}  // namespace kriging
