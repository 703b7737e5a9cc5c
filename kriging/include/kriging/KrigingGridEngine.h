// Grid calculation on top of the kriging engine: block kriging of large data sets (the data extent
// cut into at most 30 x 30 cells, each kriged from the points of a window around it) and the worker
// thread that runs a calculation while the caller polls progress, cancel and finished.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "kriging/KrigingEngine.h"

namespace kriging {

/// One cell of the block partition with the window whose points form its system.
struct KrigingBlock {
  double windowXMin = 0.0;  ///< points inside this closed window form the system [data units]
  double windowYMin = 0.0;  ///< window lower y [data units]
  double windowXMax = 0.0;  ///< window upper x [data units]
  double windowYMax = 0.0;  ///< window upper y [data units]
  double cellXMin = 0.0;    ///< grid nodes inside this closed cell are estimated [data units]
  double cellYMin = 0.0;    ///< cell lower y [data units]
  double cellXMax = 0.0;    ///< cell upper x [data units]
  double cellYMax = 0.0;    ///< cell upper y [data units]
  double range = 0.0;       ///< variogram range of the block: the window's diagonal [data units]
};

/// The blocks of a partition in partition order (rows of rising y, columns of rising x).
class KrigingBlockList {
public:
  /// Capacity growth step [entries].
  static constexpr std::size_t kGrowthStep = 1000;

  KrigingBlockList() = default;
  virtual ~KrigingBlockList() = default;
  /// Appends a block; false when memory ran out (the block is then not added).
  bool Add(const KrigingBlock& block);
  /// Releases every block.
  void Clear();
  /// Number of blocks.
  std::int32_t Count() const { return static_cast<std::int32_t>(blocks_.size()); }
  /// Block at a 0-based index (no check).
  const KrigingBlock& Item(std::int32_t index) const { return blocks_[static_cast<std::size_t>(index)]; }

private:
  std::vector<KrigingBlock> blocks_;
};

/// Kriging engine with the output grid, the block partition and the worker thread.
class KrigingGridEngine : public KrigingEngine {
public:
  /// More points than this are partitioned into blocks.
  static constexpr std::int32_t kBlockThreshold = 200;
  /// The partition aims at this many points per cell.
  static constexpr std::int32_t kPointsPerCell = 80;
  /// Most cells along each axis.
  static constexpr std::int32_t kMaxCellsPerAxis = 30;
  /// A window is widened until it holds this many points.
  static constexpr std::int32_t kMinimumPointsPerWindow = 2;

  KrigingGridEngine() = default;
  /// Cancels and joins a running worker, then releases everything.
  ~KrigingGridEngine() override;

  /// Keeps every point for block kriging and partitions more than 200 of them; with 200 or fewer,
  /// or when no partition can be built, loads them as one whole-data system. -1 when n < 1 or
  /// memory ran out, n when partitioned, else the number of points kept (or -2).
  std::int32_t SetData(std::int32_t n, const double* x, const double* y, const double* z);
  /// Releases the blocks and the unfiltered points.
  void ReleaseBlocks();
  /// Builds the block partition of the points given to `SetData`.
  void BuildBlocks();
  /// Whether the block's window holds at least two of all points (duplicates counted).
  bool WindowHasEnoughPoints(const KrigingBlock& block) const;
  /// Number of blocks of the partition.
  std::int32_t GetBlockCount() const { return blocks_.Count(); }
  /// Loads the points of a block's window and its range; the number loaded, or -1 without block.
  std::int32_t SelectBlock(std::int32_t index);
  /// Writes the estimate when (x, y) lies in the current block's closed cell and returns 0, else -1.
  std::int32_t EstimateInBlock(double x, double y, double* value) const;
  /// Block pass over the grid; 0, or -1 when a block's system failed (values then released).
  /// Consecutive blocks whose windows hold the same points share one solve. The systems are
  /// solved and the cells estimated on threads where the work is large enough; each node is
  /// written only by the last block whose closed cell holds it, so the grid is the one of a
  /// single pass over the blocks in order, bit for bit. The last block's system is solved in this
  /// engine, which holds it afterwards.
  std::int32_t CalculateBlocks();
  /// Worker body: the block pass, or the whole-data pass; ends by setting the finished flag.
  /// 0, or -1 on failure (the grid values then are released, so reading them reports -1).
  std::int32_t Run();
  /// Clears finished, cancel and progress and starts the worker; 0, or -1 (finished set) when no
  /// thread could be started. Waits first for a worker still running.
  std::int32_t StartWorker();
  /// Waits until the worker (when there is one) has ended.
  void WaitForWorker();
  /// Progress of the whole calculation: in block mode the blocks done plus the running block.
  std::int32_t GetCurrentProgress() const;
  /// Full scale of `GetCurrentProgress`: 1000 per block in block mode with blocks, else 1000.
  std::int32_t GetMaxProgress() const;

private:
  /// Whether the windows of two blocks hold the same points and their ranges agree, so that both
  /// blocks have the same system.
  bool SameSystem(const KrigingBlock& a, const KrigingBlock& b) const;
  /// The state of one block pass, shared by its threads.
  class BlockPass;

  /// Loads, fills and solves the system of a block; false when a step failed or was cancelled.
  bool SolveBlock(std::int32_t b);
  /// Thread entry: clears the finished flag and runs `Run`; nothing without an engine.
  static void WorkerEntry(KrigingGridEngine* engine);

  std::atomic<std::int32_t> blockProgressBase_{0};  ///< 1000 per block finished in the running pass
  std::int32_t cellCount_ = 0;                      ///< columns * rows of the partition
  std::int32_t cellColumns_ = 0;                    ///< cells along x
  std::int32_t cellRows_ = 0;                       ///< cells along y
  std::int32_t allPointCount_ = 0;                  ///< points given to `SetData`
  std::vector<double> allX_;                        ///< every point given, unfiltered [data units]
  std::vector<double> allY_;
  std::vector<double> allZ_;
  double dataXMin_ = 0.0;                           ///< bounds of all points [data units]
  double dataXMax_ = 0.0;
  double dataYMin_ = 0.0;
  double dataYMax_ = 0.0;
  KrigingBlockList blocks_;                         ///< the partition
  std::int32_t currentBlock_ = -1;                  ///< index of the loaded block, -1 for none
  std::thread worker_;                              ///< the calculation thread, joined before reuse
};

}  // namespace kriging
