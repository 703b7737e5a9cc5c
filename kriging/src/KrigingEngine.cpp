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
#include <system_error>
#include <thread>

#include "KrigingLu.h"
#include "KrigingThreads.h"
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

// Node-point pairs of the grid's estimates that pay for one more thread, and the pairs of one
// run of nodes that a thread takes at a time (short enough to spread the nodes evenly over
// threads that a busy machine runs unevenly, and to look at the cancel flag often).
constexpr double kEstimatePairsPerThread = 1.0e6;
constexpr std::int64_t kEstimatePairsPerRun = 1 << 17;
constexpr std::int64_t kLeastNodesPerRun = 16;
// Most squared offsets of the points from the grid's columns that the estimates keep (32 MiB):
// computed once, they spare every node of a column its share of the distances' arithmetic.
constexpr std::size_t kColumnOffsetsMost = std::size_t{1} << 22;
// Matrix entries (distances, variogram values, sums) that pay for one more thread, and the columns
// a thread takes at a time.
constexpr double kMatrixEntriesPerThread = 2.5e5;
constexpr std::size_t kColumnsPerRun = 8;

// The magnitudes of a column's entries summed from the first row down, as LAPACK's DLANGE sums them.
double ColumnMagnitudeSum(const double* column, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += std::fabs(column[i]);
  return sum;
}

// The largest of the column sums in column order, a NaN kept for good, as DLANGE keeps it.
double LargestSum(const std::vector<double>& sums) {
  double value = 0.0;
  for (const double sum : sums) {
    if (value < sum || std::isnan(sum)) value = sum;
  }
  return value;
}

// The estimate from a solved system's arrays: the weighted variogram sum plus the multiplier's term.
inline double EstimateFrom(KernelLevel level, std::int32_t model, const VariogramParameters& p, const double* x,
                           const double* y, const double* weights, std::size_t n, double x0, double y0) {
  return WeightedVariogramSum(level, model, p, x, y, weights, n, x0, y0) + weights[n];
}

}  // namespace

double KrigingSolution::Estimate(double x0, double y0) const {
  return EstimateFrom(level, model, parameters, x.data(), y.data(), weights.data(), x.size(), x0, y0);
}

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
  matrix_.Release();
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
    if (AnyPointNear(kernelLevel_, x_.data(), y_.data(), x_.size(), xk, yk, kDuplicateTolerance)) continue;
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
  matrix_.Release();
  rhs_.clear();
  weights_.clear();
  dataWeights_.clear();
  hasSystem_ = false;
  solved_ = false;
  matrixHoldsDistances_ = false;
  normCurrent_ = false;
  if (n < 0 || n == std::numeric_limits<std::int32_t>::max()) {
    n_ = 0;
    m_ = 0;
    return -2;
  }
  n_ = n;
  m_ = n + 1;
  const auto m = static_cast<std::size_t>(m_);
  try {
    // The fill writes every entry: the storage of a released system serves, its pages touched already.
    if (m > std::numeric_limits<std::size_t>::max() / m || !matrix_.ResetForOverwrite(m * m)) throw std::bad_alloc();
    rhs_.assign(m, 0.0);
    weights_.assign(m, 0.0);
    dataWeights_.assign(m, 0.0);
  } catch (const std::bad_alloc&) {
    matrix_.Release();
    rhs_.clear();
    weights_.clear();
    dataWeights_.clear();
    return -2;
  }
  // The border's ones wait for the first factorisation or fill: written here, they would be the
  // first touch of every column's pages on this thread alone, which the fill's threads share.
  borderWritten_ = false;
  interiorWritten_ = matrix_.HoldsZeros();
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

std::int32_t KrigingEngine::ComputeDistancesInFill() {
  hasDistances_ = false;
  if (!hasPoints_ || !hasSystem_ || x_.size() != static_cast<std::size_t>(n_)) return -1;
  hasDistances_ = true;
  matrixHoldsDistances_ = false;
  solved_ = false;
  return n_;
}

std::int32_t KrigingEngine::ThreadsForColumns(std::size_t count, double workPerColumn) const {
  const std::int32_t threads =
      ThreadsFor(static_cast<double>(count) * workPerColumn, kMatrixEntriesPerThread);
  return threadLimit_ > 0 ? std::min(threads, threadLimit_) : threads;
}

template <class Column>
void KrigingEngine::ShareColumns(std::size_t count, std::size_t columnsPerRun, std::int32_t threads,
                                 Column&& column) const {
  ShareRuns(threads, count, columnsPerRun, [&](std::int32_t, std::size_t j0, std::size_t j1) {
    for (std::size_t j = j0; j < j1; ++j) column(j);
  });
}

void KrigingEngine::WriteDistances() {
  // Column i of the matrix from its diagonal down: the distances from point i to the points i .. n - 1.
  const auto n = static_cast<std::size_t>(n_);
  const auto m = static_cast<std::size_t>(m_);
  // Storage taken over from another system gets the zeros above the diagonal that fresh storage has.
  const bool zeroAbove = !interiorWritten_;
  ShareColumns(n, kColumnsPerRun, ThreadsForColumns(n, 0.5 * static_cast<double>(n)), [&](std::size_t i) {
    if (zeroAbove) std::fill(matrix_.data() + i * m, matrix_.data() + i + i * m, 0.0);
    PointDistances(kernelLevel_, x_[i], y_[i], x_.data() + i, y_.data() + i, n - i, matrix_.data() + i + i * m);
  });
  interiorWritten_ = true;
  matrixHoldsDistances_ = true;
  normCurrent_ = false;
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
  // Without the distances in the matrix (a fill or a factorisation has overwritten them, or they
  // were left to the fill) each column computes its own.
  const bool distancesHere = matrixHoldsDistances_;
  matrixHoldsDistances_ = false;
  normCurrent_ = false;
  solved_ = false;
  const auto m = static_cast<std::size_t>(m_);
  const VariogramParameters p = Parameters();
  const std::int32_t threads = ThreadsForColumns(n, 0.5 * static_cast<double>(n));
  // Each column's distances pass through a scratch array of the thread and come back as variogram
  // values; then the column's entry in the border's row (an earlier factorisation overwrote the
  // border in place) and the sum of its magnitudes for the 1-norm, while it is in the cache.
  std::vector<std::vector<double>> scratches(static_cast<std::size_t>(threads), std::vector<double>(n));
  double* a = matrix_.data();
  std::vector<double> sums(m);
  if (threads > 1) {
    // On several threads each column is computed whole, its part above the diagonal too (the
    // mirror's values bit for bit: the distance from point i to point j is the one from j to i):
    // twice the variogram values of a mirror of the lower triangle, but no thread waits for the
    // columns of another. On a machine whose processors are all busy, such a wait lasts until the
    // last of the threads that the scheduler set aside in the middle of its columns has its
    // processor again.
    SharedPieces columns(n, kColumnsPerRun);
    RunHoldingCaller(threads, [&](std::int32_t slot, bool caller) {
      std::vector<double>& scratch = scratches[static_cast<std::size_t>(slot)];
      columns.Take([&](std::size_t j0, std::size_t j1) {
        for (std::size_t j = j0; j < j1; ++j) {
          double* column = a + j * m;
          if (distancesHere) {
            std::copy(column + j, column + n, scratch.data() + j);
            PointDistances(kernelLevel_, x_[j], y_[j], x_.data(), y_.data(), j, scratch.data());
          } else {
            PointDistances(kernelLevel_, x_[j], y_[j], x_.data(), y_.data(), n, scratch.data());
          }
          VariogramValues(kernelLevel_, model_, p, scratch.data(), column, n);
          column[n] = 1.0;
          sums[j] = ColumnMagnitudeSum(column, m);
        }
      });
      if (caller) columns.Await();
    });
  } else {
    // On one thread the lower triangle's values, then the upper triangle mirrors them, tile by
    // tile so that both sides stay in the cache.
    std::vector<double>& scratch = scratches[0];
    for (std::size_t i = 0; i < n; ++i) {
      double* column = a + i + i * m;
      if (distancesHere) {
        std::copy(column, column + (n - i), scratch.data());
      } else {
        PointDistances(kernelLevel_, x_[i], y_[i], x_.data() + i, y_.data() + i, n - i, scratch.data());
      }
      VariogramValues(kernelLevel_, model_, p, scratch.data(), column, n - i);
    }
    for (std::size_t j0 = 0; j0 < n; j0 += kMirrorTile) {
      const std::size_t j1 = std::min(n, j0 + kMirrorTile);
      for (std::size_t i0 = 0; i0 <= j0; i0 += kMirrorTile) {
        const std::size_t i1 = std::min(n, i0 + kMirrorTile);
        for (std::size_t j = j0; j < j1; ++j) {
          for (std::size_t i = i0; i < std::min(i1, j); ++i) a[i + j * m] = a[j + i * m];
        }
      }
      for (std::size_t j = j0; j < j1; ++j) {
        a[n + j * m] = 1.0;
        sums[j] = ColumnMagnitudeSum(a + j * m, m);
      }
    }
  }
  interiorWritten_ = true;
  // The border's column: ones and the zero corner.
  std::fill(a + n * m, a + n * m + n, 1.0);
  a[n + n * m] = 0.0;
  borderWritten_ = true;
  sums[n] = ColumnMagnitudeSum(a + n * m, m);
  norm_ = LargestSum(sums);
  normCurrent_ = true;
  return n_;
}

double KrigingEngine::OneNorm() const {
  // As LAPACK's DLANGE forms it: each column's magnitudes summed from the first row down, the
  // largest sum kept, a NaN sum kept for good. The columns are independent, so threads may sum
  // them; a fill has summed them already.
  const auto m = static_cast<std::size_t>(m_);
  if (m == 0) return 0.0;
  if (normCurrent_) return norm_;
  std::vector<double> sums(m);
  ShareColumns(m, kColumnsPerRun, ThreadsForColumns(m, static_cast<double>(m)),
               [&](std::size_t j) { sums[j] = ColumnMagnitudeSum(matrix_.data() + j * m, m); });
  return LargestSum(sums);
}

void KrigingEngine::WriteBorder() {
  const auto n = static_cast<std::size_t>(n_);
  const auto m = static_cast<std::size_t>(m_);
  double* a = matrix_.data();
  std::fill(a + n * m, a + n * m + n, 1.0);
  ShareColumns(n, kColumnsPerRun, ThreadsForColumns(n, static_cast<double>(m)),
               [&](std::size_t j) { a[n + j * m] = 1.0; });
  a[n + n * m] = 0.0;
  borderWritten_ = true;
}

bool KrigingEngine::FactorSystem(double& norm) {
  solved_ = false;
  matrixHoldsDistances_ = false;
  const int m = m_;
  std::fill(dataWeights_.begin(), dataWeights_.end(), 0.0);
  try {
    pivots_.resize(static_cast<std::size_t>(m));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const lapack::Routines* const lapack = lapack::Get();
  if (lapack == nullptr) return false;
  // A system factorised before any fill or distances is the zeros of fresh storage and the border.
  if (!interiorWritten_) {
    std::fill(matrix_.data(), matrix_.data() + matrix_.size(), 0.0);
    interiorWritten_ = true;
    borderWritten_ = false;
  }
  if (!borderWritten_) WriteBorder();
  norm = OneNorm();
  // The factors replace the matrix whose norm this was.
  normCurrent_ = false;
  int info = 0;
  // Up to kSerialLuMaxOrder our own factorisation; above it LAPACK's, on this thread too.
  if (m <= kSerialLuMaxOrder) {
    info = FactorLu(kernelLevel_, matrix_.data(), m, pivots_.data());
  } else {
    const lapack::SingleThreadScope oneThread(*lapack);
    // Held on its processor as through the fill (KrigingThreads.h): where the processors are all
    // busy, the scheduler can then only give this thread its processor back by moving the other
    // task away from it, never move it onto another processor to share that one instead.
    const ProcessorHold hold;
    lapack->dgetrf(&m, &m, matrix_.data(), &m, pivots_.data(), &info);
  }
  progress_.store(kProgressFactorised, std::memory_order_relaxed);
  return info == 0 && !CancelRequested();
}

bool KrigingEngine::WellConditioned(double norm) const {
  // A system singular to working precision gives a solution of rounding noise: refuse it.
  const int m = m_;
  std::vector<int> integerWork;
  std::vector<double> work;
  try {
    integerWork.resize(static_cast<std::size_t>(m));
    work.resize(4 * static_cast<std::size_t>(m));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const lapack::Routines* const lapack = lapack::Get();
  const lapack::SingleThreadScope oneThread(*lapack);
  const char oneNorm = '1';
  double reciprocalCondition = 0.0;
  int info = 0;
  lapack->dgecon(&oneNorm, &m, matrix_.data(), &m, &norm, &reciprocalCondition, work.data(), integerWork.data(),
                 &info, 1);
  return info == 0 && reciprocalCondition >= std::numeric_limits<double>::epsilon();
}

bool KrigingEngine::SolveForData() {
  // The estimate is (z, 0) . A^-1 . rhs = w . rhs with A^T w = (z, 0): one solve with the factors
  // gives w, so that each estimate is one dot product with the right-hand side.
  const int m = m_;
  std::copy(z_.begin(), z_.begin() + n_, weights_.begin());
  weights_[static_cast<std::size_t>(n_)] = 0.0;
  const lapack::Routines* const lapack = lapack::Get();
  const lapack::SingleThreadScope oneThread(*lapack);
  const char transposed = 'T';
  const int one = 1;
  int info = 0;
  lapack->dgetrs(&transposed, &m, &one, matrix_.data(), &m, pivots_.data(), weights_.data(), &m, &info, 1);
  progress_.store(kProgressSolved, std::memory_order_relaxed);
  if (info != 0 || CancelRequested()) return false;
  std::copy(weights_.begin(), weights_.end(), dataWeights_.begin());
  solved_ = true;
  return true;
}

void KrigingEngine::ForgetSolution() {
  solved_ = false;
  std::fill(dataWeights_.begin(), dataWeights_.end(), 0.0);
}

std::int32_t KrigingEngine::InvertSystem() {
  if (!hasSystem_) return -1;
  double norm = 0.0;
  if (!FactorSystem(norm) || !WellConditioned(norm) || !SolveForData()) return -1;
  return m_;
}

double KrigingEngine::Estimate(double x, double y) const {
  if (!hasSystem_ || x_.size() < static_cast<std::size_t>(n_)) return 0.0;
  return EstimateFrom(kernelLevel_, model_, Parameters(), x_.data(), y_.data(), dataWeights_.data(),
                      static_cast<std::size_t>(n_), x, y);
}

bool KrigingEngine::CopySolution(KrigingSolution& solution) const {
  if (!hasSystem_ || !solved_ || x_.size() < static_cast<std::size_t>(n_)) return false;
  const auto n = static_cast<std::size_t>(n_);
  try {
    solution.x.assign(x_.begin(), x_.begin() + static_cast<std::ptrdiff_t>(n));
    solution.y.assign(y_.begin(), y_.begin() + static_cast<std::ptrdiff_t>(n));
    solution.weights.assign(dataWeights_.begin(), dataWeights_.begin() + static_cast<std::ptrdiff_t>(n + 1));
  } catch (const std::bad_alloc&) {
    solution = KrigingSolution();
    return false;
  }
  solution.model = model_;
  solution.parameters = Parameters();
  solution.level = kernelLevel_;
  return true;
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

namespace {

// The condition check of a factorised system, on a thread of its own beside the solve and the
// estimates where those have threads to spare (it decides only whether their results stand), else
// at once on the calling thread.
class ConditionCheck {
public:
  template <class Check>
  ConditionCheck(bool beside, Check check) {
    if (beside) {
      try {
        thread_ = std::thread([this, check] { verdict_.store(check() ? kPassed : kRefused, std::memory_order_release); });
        return;
      } catch (const std::system_error&) {
      }
    }
    verdict_.store(check() ? kPassed : kRefused, std::memory_order_relaxed);
  }
  ~ConditionCheck() { Wait(); }
  ConditionCheck(const ConditionCheck&) = delete;
  ConditionCheck& operator=(const ConditionCheck&) = delete;

  /// Whether the check has its own thread.
  bool Beside() const { return thread_.joinable(); }
  /// Whether the check has ended and refused the system (the work beside it may stop).
  bool Refused() const { return verdict_.load(std::memory_order_relaxed) == kRefused; }
  /// Waits for the check; whether it passed.
  bool Wait() {
    if (thread_.joinable()) thread_.join();
    return verdict_.load(std::memory_order_acquire) == kPassed;
  }

private:
  static constexpr int kRunning = 0;
  static constexpr int kPassed = 1;
  static constexpr int kRefused = 2;
  std::atomic<int> verdict_{kRunning};
  std::thread thread_;
};

}  // namespace

std::int32_t KrigingEngine::EstimateThreads() const {
  const double pairs = static_cast<double>(nx_) * static_cast<double>(ny_) * (static_cast<double>(n_) + 1.0);
  const std::int32_t threads = ThreadsFor(pairs, kEstimatePairsPerThread);
  return threadLimit_ > 0 ? std::min(threads, threadLimit_) : threads;
}

std::int32_t KrigingEngine::CalculateGrid() {
  std::int32_t result = 0;
  if (hasGridCoordinates_) {
    // Factorised, checked and solved as InvertSystem does it, except that the condition check,
    // which decides only whether the solution stands, runs beside the solve and the estimates.
    double norm = 0.0;
    if (!hasSystem_ || !FactorSystem(norm)) {
      if (!CancelRequested()) result = -1;
    } else {
      const std::int32_t threads = EstimateThreads();
      ConditionCheck check(threads > 1, [this, norm] { return WellConditioned(norm); });
      if (check.Refused() || !SolveForData()) {
        if (!CancelRequested()) result = -1;
      } else if (!CancelRequested()) {
        if (blockMode_ == 0) AllocateGrid();
        if (hasGridValues_) EstimateGrid(check.Beside() ? std::max(1, threads - 1) : threads, check);
      }
      if (!check.Wait()) {
        ForgetSolution();
        if (!CancelRequested()) result = -1;
      }
    }
  }
  if (result < 0) ReleaseGridValues();
  progress_.store(kProgressScale, std::memory_order_relaxed);
  if (blockMode_ == 0) SetFinished();
  return result;
}

template <class Check>
void KrigingEngine::EstimateGrid(std::int32_t threads, const Check& check) {
  const std::int64_t nodes = static_cast<std::int64_t>(nx_) * ny_;
  const double step = static_cast<double>(kProgressScale - kProgressSolved) / static_cast<double>(nodes);
  const auto start = static_cast<double>(progress_.load(std::memory_order_relaxed));
  const std::int64_t pairsPerNode = static_cast<std::int64_t>(n_) + 1;
  const std::int64_t run = std::max(kLeastNodesPerRun, kEstimatePairsPerRun / pairsPerNode);
  const auto nx = static_cast<std::int64_t>(nx_);
  const auto n = static_cast<std::size_t>(n_);
  const VariogramParameters p = Parameters();
  // The squared x offsets of the points from each grid column, and of each thread the squared y
  // offsets from the row of its nodes: every node's sum as Estimate forms it, bit for bit.
  // Without the memory for them the nodes go the long way.
  std::vector<double> columnOffsets;
  std::vector<std::vector<double>> rowOffsets;
  bool offsets = n > 0 && static_cast<std::size_t>(nx_) <= kColumnOffsetsMost / n;
  try {
    if (offsets) {
      columnOffsets.resize(static_cast<std::size_t>(nx_) * n);
      rowOffsets.assign(static_cast<std::size_t>(std::max(1, threads)), std::vector<double>(n));
    }
  } catch (const std::bad_alloc&) {
    offsets = false;
    columnOffsets = {};
    rowOffsets = {};
  }
  if (offsets) {
    for (std::size_t ix = 0; ix < static_cast<std::size_t>(nx_); ++ix) {
      SquaredOffsets(kernelLevel_, x_.data(), n, gridX_[ix], columnOffsets.data() + ix * n);
    }
  }
  std::atomic<std::size_t> nextRowOffsets{0};
  std::atomic<std::int64_t> next{0};
  std::atomic<std::int64_t> done{0};
  // The runs of nodes are taken in node order, so that a cancel leaves the nodes from the first on done.
  RunOnThreads(threads, [&] {
    std::vector<double>* rowOffset = nullptr;
    std::int64_t row = -1;
    if (offsets) rowOffset = &rowOffsets[nextRowOffsets.fetch_add(1, std::memory_order_relaxed)];
    for (;;) {
      if (CancelRequested() || check.Refused()) return;
      const std::int64_t k0 = next.fetch_add(run, std::memory_order_relaxed);
      if (k0 >= nodes) return;
      const std::int64_t k1 = std::min(nodes, k0 + run);
      for (std::int64_t k = k0; k < k1; ++k) {
        const auto ix = static_cast<std::size_t>(k % nx);
        const auto iy = static_cast<std::size_t>(k / nx);
        if (!offsets) {
          gridValues_[static_cast<std::size_t>(k)] = Estimate(gridX_[ix], gridY_[iy]);
          continue;
        }
        if (static_cast<std::int64_t>(iy) != row) {
          SquaredOffsets(kernelLevel_, y_.data(), n, gridY_[iy], rowOffset->data());
          row = static_cast<std::int64_t>(iy);
        }
        gridValues_[static_cast<std::size_t>(k)] =
            WeightedVariogramSumOfSquares(kernelLevel_, model_, p, columnOffsets.data() + ix * n, rowOffset->data(),
                                          dataWeights_.data(), n) +
            dataWeights_[n];
      }
      const std::int64_t total = done.fetch_add(k1 - k0, std::memory_order_relaxed) + (k1 - k0);
      RaiseProgress(static_cast<std::int32_t>(
          std::min(start + step * static_cast<double>(total), static_cast<double>(kProgressScale))));
    }
  });
}

void KrigingEngine::RaiseProgress(std::int32_t progress) {
  std::int32_t seen = progress_.load(std::memory_order_relaxed);
  while (seen < progress && !progress_.compare_exchange_weak(seen, progress, std::memory_order_relaxed)) {
  }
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
