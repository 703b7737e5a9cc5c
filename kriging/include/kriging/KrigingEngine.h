// Ordinary kriging of scattered (x, y, z) points: the data points, four semivariogram models, the
// bordered kriging system with its LU factors, the kriged estimate at any point and the output grid.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kriging/KrigingKernels.h"
#include "kriging/ZeroedArray.h"

namespace kriging {

/// Semivariogram models, numbered as the plot control passes them.
enum KrigingModel : std::int32_t {
  kModelLinear = 0,       ///< linear up to the range, then the sill
  kModelSpherical = 1,    ///< spherical up to the range, then the sill
  kModelExponential = 2,  ///< exponential, no cut at the range
  kModelGaussian = 3,     ///< gaussian, no cut at the range
};

/// What an estimate needs of a solved system: the kept points, the solution of the transposed
/// system for the data values, the model and its parameters. Its estimates are the engine's own,
/// bit for bit; it holds no matrix, so that many solved systems can be kept at once.
struct KrigingSolution {
  std::vector<double> x;        ///< kept x [data units]
  std::vector<double> y;        ///< kept y [data units]
  std::vector<double> weights;  ///< the data values' solution, n + 1 entries
  std::int32_t model = 0;       ///< semivariogram model
  VariogramParameters parameters;
  KernelLevel level = KernelLevel::kBaseline;

  /// The kriged estimate at (x0, y0), as `KrigingEngine::Estimate` gives it.
  double Estimate(double x0, double y0) const;
};

/// Ordinary kriging engine over one set of points. One thread at a time uses it; while a worker
/// runs, another thread may only read the progress and the finished flag and request a cancel.
class KrigingEngine {
public:
  /// Full scale of the progress counter of one system (one data set or one block).
  static constexpr std::int32_t kProgressScale = 1000;

  /// An engine with model 0, range 1, nugget 1, partial sill 2, no points and no grid.
  KrigingEngine();
  /// Releases every array.
  virtual ~KrigingEngine();
  KrigingEngine(const KrigingEngine&) = delete;
  KrigingEngine& operator=(const KrigingEngine&) = delete;

  /// Keeps the points (inside the window when the window filter is on), dropping repeated x, y
  /// (the first stays) and allocates a fresh system; the number kept, or -2 when memory ran out.
  std::int32_t SetPoints(std::int32_t n, const double* x, const double* y, const double* z);
  /// Allocates the bordered system of order n + 1 with its ones and zero corner; n, or -2.
  std::int32_t AllocateSystem(std::int32_t n);
  /// Stores the semivariogram model (any value) and returns the previous one.
  std::int32_t SetModel(std::int32_t model);
  /// The semivariogram model.
  std::int32_t GetModel() const { return model_; }
  /// Stores the range [data units] unless it is not above 1e-30; returns the previous range.
  double SetRange(double range);
  /// The variogram range [data units].
  double GetRange() const { return range_; }
  /// Stores nugget c0 and partial sill c [z units squared] unchecked; returns the sill c0 + c.
  double SetSill(double c0, double c);
  /// Writes nugget and partial sill into the receivers and returns the sill.
  double GetSill(double* c0, double* c) const;
  /// Point-to-point distances of the kept points, into the lower triangle of the system matrix
  /// (no matrix of their own); n, or -1 without points.
  std::int32_t ComputeDistances();
  /// What `ComputeDistances` checks and returns, the distances left to the next `FillSystem`,
  /// which computes each column's as it fills it: the system of the two steps in one pass over
  /// the matrix instead of two.
  std::int32_t ComputeDistancesInFill();
  /// The semivariogram at distance h [data units]; 0 for an unknown model.
  double Variogram(double h) const;
  /// Fills the system from the distances (computed again when a fill or a factorisation has
  /// overwritten them); n, or -1 without a system or before `ComputeDistances`.
  std::int32_t FillSystem();
  /// Factorises the system in place (LU, progress 250) and solves it once for the data values
  /// (progress 500); no inverse is formed. The LAPACK library is loaded by the first call, and its
  /// routines run on the calling thread whatever thread count OpenBLAS was given: the factors of a
  /// system are the same on every run and every machine load. m, or -1 when the system is singular
  /// or too badly conditioned to solve (reciprocal condition below the machine epsilon), memory ran
  /// out, a cancel was requested or no LAPACK library could be loaded.
  std::int32_t InvertSystem();
  /// Kriged estimate at (x, y) from the last solve: the data values' solution dotted with the
  /// variogram values to (x, y), in SIMD blocks; no allocation. 0 before a successful solve.
  double Estimate(double x, double y) const;
  /// Copies what an estimate needs into the receiver after a successful solve; false (nothing
  /// copied) before one or when memory ran out.
  bool CopySolution(KrigingSolution& solution) const;
  /// The same estimate the long way: solves the factorised system for the right-hand side at
  /// (x, y) and sums z times the kriging weights. 0 before a successful solve.
  double EstimateFromWeights(double x, double y);
  /// Number of points kept.
  std::int32_t GetPointCount() const { return n_; }
  /// Sets the closed window that the window filter keeps [data units].
  void SetWindow(double xMin, double yMin, double xMax, double yMax);
  /// Selects block kriging (non-zero) or whole-data kriging (0).
  void SetBlockMode(std::int32_t flag) { blockMode_ = flag; }
  /// The block mode flag as last set.
  std::int32_t GetBlockMode() const { return blockMode_; }
  /// Turns the window filter of `SetPoints` on (non-zero) or off.
  void SetWindowFilter(std::int32_t flag) { windowFilter_ = flag; }
  /// Most threads one calculation of this engine shares its work with (0: as many as the
  /// processors and the work call for). The values are the same with any number.
  void SetThreadLimit(std::int32_t threads) { threadLimit_ = threads; }

  /// Stores the grid axes (x fastest in the values); nx * ny, or -2 when memory ran out.
  std::int32_t SetGridCoordinates(std::int32_t nx, const double* gridX, std::int32_t ny, const double* gridY);
  /// Releases the grid axes; nx = ny = 0. The grid values stay.
  void ReleaseGrid();
  /// A fresh grid of nx * ny zeros; the count, or -1 when memory ran out.
  std::int32_t AllocateGrid();
  /// Whole-data pass over the grid (distances and fill done): inverts and estimates every node,
  /// the nodes shared out in runs to threads where they are many (each node's value is written
  /// by the one thread that estimates it, so the grid is the one thread's, bit for bit).
  /// 0, or -1 when the system could not be inverted (the grid values are then released).
  std::int32_t CalculateGrid();
  /// Copies the grid values, row by row with x fastest; 0, or -1 when there are none.
  std::int32_t GetValues(double* values) const;
  /// Number of grid values (nx * ny of the last allocation).
  std::int32_t GetGridValueCount() const { return gridValueCount_; }

  /// Progress of the running calculation, 0 to 1000 per system.
  std::int32_t GetProgress() const { return progress_.load(std::memory_order_relaxed); }
  /// Asks the running calculation to stop at its next check point; returns 1.
  std::int32_t RequestCancel();
  /// Clears a cancel request.
  void ClearCancel() { cancelRequested_.store(0, std::memory_order_relaxed); }
  /// Whether a cancel was requested.
  bool CancelRequested() const { return cancelRequested_.load(std::memory_order_relaxed) != 0; }
  /// The finished flag: non-zero once a threaded calculation has ended (values then readable).
  std::int32_t IsFinished() const { return finished_.load(std::memory_order_acquire); }

protected:
  /// Publishes the end of a calculation after its last grid value was written.
  void SetFinished() { finished_.store(1, std::memory_order_release); }
  /// Drops the grid values, so that reading them reports failure.
  void ReleaseGridValues();
  /// Drops the kept points and the system.
  void ReleasePoints();
  /// The variogram parameters as the kernels take them.
  VariogramParameters Parameters() const;
  /// Writes the distances into the lower triangle of the matrix.
  void WriteDistances();
  /// Threads for the estimates over the grid.
  std::int32_t EstimateThreads() const;
  /// Estimates every grid node from the solved system on `threads` threads, progress rising from
  /// where it is to 1000; stops early when the check (a condition check running beside) refuses.
  template <class Check>
  void EstimateGrid(std::int32_t threads, const Check& check);
  /// Raises the progress to at least `progress` (threads finishing out of order never lower it).
  void RaiseProgress(std::int32_t progress);
  /// The steps of `InvertSystem`: the factorisation (progress 250; false on failure or cancel),
  /// whose 1-norm of the matrix goes to the receiver; the condition check of the factors; the solve
  /// for the data values (progress 500; false on failure or cancel).
  bool FactorSystem(double& norm);
  bool WellConditioned(double norm) const;
  bool SolveForData();
  /// Drops the data values' solution after a refused system: estimates are 0 again.
  void ForgetSolution();
  /// The 1-norm of the system matrix, bit for bit LAPACK's DLANGE (the fill's sums while they hold).
  double OneNorm() const;
  /// The border's row and column of ones and its zero corner.
  void WriteBorder();
  /// Threads for a pass over `count` columns of about `workPerColumn` entries each.
  std::int32_t ThreadsForColumns(std::size_t count, double workPerColumn) const;
  /// Runs column(j) for j = 0 .. count - 1 on `threads` threads, runs of columnsPerRun at a time.
  template <class Column>
  void ShareColumns(std::size_t count, std::size_t columnsPerRun, std::int32_t threads, Column&& column) const;

  std::atomic<std::int32_t> progress_{0};         ///< 0 to 1000, written by the worker
  std::atomic<std::int32_t> cancelRequested_{0};  ///< written by the caller, read by the worker
  std::atomic<std::int32_t> finished_{0};         ///< written by the worker with release order
  std::int32_t gridValueCount_ = 0;               ///< nx * ny of the allocated values
  std::vector<double> gridValues_;                ///< estimates, x index fastest
  bool hasGridValues_ = false;                    ///< whether grid values exist
  std::vector<double> gridX_;                     ///< grid x coordinates [data units]
  std::vector<double> gridY_;                     ///< grid y coordinates [data units]
  bool hasGridCoordinates_ = false;               ///< whether the grid axes exist
  std::int32_t nx_ = 0;                           ///< grid size along x
  std::int32_t ny_ = 0;                           ///< grid size along y
  std::int32_t blockMode_ = 0;                    ///< block kriging selected
  std::int32_t windowFilter_ = 0;                 ///< `SetPoints` keeps only points in the window
  std::int32_t threadLimit_ = 0;                  ///< most threads of one calculation, 0 for no limit

private:
  std::int32_t n_ = 0;              ///< number of points kept
  std::int32_t m_ = 0;              ///< order of the system, n + 1
  ZeroedArray matrix_;              ///< m x m system (column-major), then its LU factors in place; its
                                    ///< storage may be a released system's, every entry written before use
  std::vector<int> pivots_;         ///< row interchanges of the LU factorisation
  std::vector<double> rhs_;         ///< variogram values to the estimation point, then 1
  std::vector<double> weights_;     ///< kriging weights and the Lagrange multiplier
  std::vector<double> dataWeights_; ///< solution of the transposed system for (z, 0): estimate = dot with rhs
  bool hasSystem_ = false;          ///< whether matrix, right-hand side and weights exist
  bool solved_ = false;             ///< whether the factors and the data values' solution are current
  KernelLevel kernelLevel_ = BestKernelLevel();  ///< instruction-set level of the kernels
  std::int32_t model_ = kModelLinear;
  double range_ = 1.0;              ///< range a [data units]
  double rangeSquared_ = 1.0;       ///< a * a
  double reciprocalRange_ = 1.0;    ///< 1 / a
  bool hasDistances_ = false;       ///< whether the distances of the kept points were computed
  bool matrixHoldsDistances_ = false;  ///< whether the matrix's lower triangle holds them (until a fill)
  bool borderWritten_ = false;      ///< whether the matrix's border has been written since its allocation
  bool interiorWritten_ = false;    ///< whether the matrix's entries off the border are defined (zeros
                                    ///< of fresh storage, or written since the allocation)
  bool normCurrent_ = false;        ///< whether norm_ is the 1-norm of the matrix as it stands
  double norm_ = 0.0;               ///< the 1-norm the last fill summed
  std::vector<double> x_;           ///< kept x [data units]
  std::vector<double> y_;           ///< kept y [data units]
  std::vector<double> z_;           ///< kept z [z units]
  bool hasPoints_ = false;          ///< whether x, y and z exist
  double c0_ = 1.0;                 ///< nugget
  double c_ = 2.0;                  ///< partial sill
  double sill_ = 3.0;               ///< c0 + c
  double windowXMin_ = 0.0;         ///< window of the filter [data units]
  double windowXMax_ = 0.0;
  double windowYMin_ = 0.0;
  double windowYMax_ = 0.0;
};

}  // namespace kriging
