// Block partition of large data sets, the block pass over the grid, and the worker thread that
// runs a grid calculation while the caller polls.
#include "kriging/KrigingGridEngine.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "KrigingThreads.h"

namespace kriging {

namespace {

// Cell widths below this mean all points lie on one vertical or horizontal line.
constexpr double kMinimumCellSize = 1e-30;
// The outer edges of the border cells and windows.
constexpr double kFarAway = 1e30;

}  // namespace

bool KrigingBlockList::Add(const KrigingBlock& block) {
  try {
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.capacity() + kGrowthStep);
    blocks_.push_back(block);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void KrigingBlockList::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
}

KrigingGridEngine::~KrigingGridEngine() {
  RequestCancel();
  WaitForWorker();
}

void KrigingGridEngine::ReleaseBlocks() {
  blocks_.Clear();
  cellCount_ = 0;
  cellColumns_ = 0;
  cellRows_ = 0;
  currentBlock_ = -1;
  allX_.clear();
  allX_.shrink_to_fit();
  allY_.clear();
  allY_.shrink_to_fit();
  allZ_.clear();
  allZ_.shrink_to_fit();
  allPointCount_ = 0;
}

std::int32_t KrigingGridEngine::SetData(std::int32_t n, const double* x, const double* y, const double* z) {
  windowFilter_ = 0;
  ReleaseBlocks();
  // The points of an earlier data set must not survive into this one.
  ReleasePoints();
  if (n < 1) return -1;
  try {
    allX_.assign(x, x + n);
    allY_.assign(y, y + n);
    allZ_.assign(z, z + n);
  } catch (const std::bad_alloc&) {
    ReleaseBlocks();
    return -1;
  }
  dataXMin_ = dataXMax_ = x[0];
  dataYMin_ = dataYMax_ = y[0];
  for (std::int32_t k = 0; k < n; ++k) {
    if (x[k] < dataXMin_) dataXMin_ = x[k];
    if (x[k] > dataXMax_) dataXMax_ = x[k];
    if (y[k] < dataYMin_) dataYMin_ = y[k];
    if (y[k] > dataYMax_) dataYMax_ = y[k];
  }
  allPointCount_ = n;
  if (n > kBlockThreshold) {
    BuildBlocks();
    if (blocks_.Count() > 0) return n;
    // No partition (all points on one line): krige the whole data set instead of leaving the
    // engine without points, which would end in a grid of zeros.
  }
  return SetPoints(n, x, y, z);
}

void KrigingGridEngine::BuildBlocks() {
  blocks_.Clear();
  cellCount_ = 0;
  cellColumns_ = 0;
  cellRows_ = 0;
  if (kPointsPerCell < 2) return;
  const std::int32_t k = std::min(allPointCount_ / kPointsPerCell, kMaxCellsPerAxis);
  cellColumns_ = k;
  cellRows_ = k;
  cellCount_ = k * k;
  if (cellCount_ < 2) return;
  const double dx = (dataXMax_ - dataXMin_) / k;
  const double dy = (dataYMax_ - dataYMin_) / k;
  if (!(dx >= kMinimumCellSize) || !(dy >= kMinimumCellSize)) return;

  double y0 = dataYMin_;
  for (std::int32_t i = 0; i < k; ++i) {
    double x0 = dataXMin_;
    for (std::int32_t j = 0; j < k; ++j) {
      KrigingBlock block;
      block.cellXMin = x0;
      block.cellXMax = x0 + dx;
      block.cellYMin = y0;
      block.cellYMax = y0 + dy;
      block.windowXMin = block.cellXMin - dx;
      block.windowXMax = block.cellXMax + dx;
      block.windowYMin = block.cellYMin - dy;
      block.windowYMax = block.cellYMax + dy;
      // The window reaches `reach` cells beyond its own on every side.
      std::int32_t reach = 1;
      auto clampToData = [&] {
        // A window that reaches the first or last cell holds the data up to its edge: the sums of
        // cell widths that make its edges can fall short of the extent by a rounding and lose the
        // points on the edge.
        if (j - reach <= 0) block.windowXMin = std::min(block.windowXMin, dataXMin_);
        if (j + reach >= k - 1) block.windowXMax = std::max(block.windowXMax, dataXMax_);
        if (i - reach <= 0) block.windowYMin = std::min(block.windowYMin, dataYMin_);
        if (i + reach >= k - 1) block.windowYMax = std::max(block.windowYMax, dataYMax_);
      };
      clampToData();
      while (!WindowHasEnoughPoints(block)) {
        // Once the window holds the whole data extent, widening cannot find more points.
        if (block.windowXMin <= dataXMin_ && block.windowXMax >= dataXMax_ && block.windowYMin <= dataYMin_ &&
            block.windowYMax >= dataYMax_) {
          break;
        }
        block.windowXMin -= dx;
        block.windowXMax += dx;
        block.windowYMin -= dy;
        block.windowYMax += dy;
        ++reach;
        clampToData();
      }
      // The diagonal of 2 reach + 1 cells each way, the same for every window of that reach.
      const double wx = (2 * reach + 1) * dx;
      const double wy = (2 * reach + 1) * dy;
      block.range = std::sqrt(wx * wx + wy * wy);
      if (j == 0) block.cellXMin = block.windowXMin = -kFarAway;
      if (j == k - 1) block.cellXMax = block.windowXMax = kFarAway;
      if (i == 0) block.cellYMin = block.windowYMin = -kFarAway;
      if (i == k - 1) block.cellYMax = block.windowYMax = kFarAway;
      blocks_.Add(block);
      x0 += dx;
    }
    y0 += dy;
  }
}

bool KrigingGridEngine::WindowHasEnoughPoints(const KrigingBlock& block) const {
  if (allPointCount_ < kMinimumPointsPerWindow) return true;
  std::int32_t count = 0;
  for (std::size_t k = 0; k < allX_.size(); ++k) {
    if (block.windowXMin <= allX_[k] && allX_[k] <= block.windowXMax && block.windowYMin <= allY_[k] &&
        allY_[k] <= block.windowYMax) {
      if (++count >= kMinimumPointsPerWindow) return true;
    }
  }
  return false;
}

std::int32_t KrigingGridEngine::SelectBlock(std::int32_t index) {
  currentBlock_ = -1;
  windowFilter_ = 1;
  // The progress query reads the block mode while a block pass runs: write it only when it changes.
  if (blockMode_ == 0) blockMode_ = 1;
  if (index < 0 || index >= blocks_.Count()) return -1;
  const KrigingBlock& block = blocks_.Item(index);
  SetWindow(block.windowXMin, block.windowYMin, block.windowXMax, block.windowYMax);
  const std::int32_t loaded = SetPoints(allPointCount_, allX_.data(), allY_.data(), allZ_.data());
  SetRange(block.range);
  currentBlock_ = index;
  return loaded;
}

std::int32_t KrigingGridEngine::EstimateInBlock(double x, double y, double* value) const {
  if (currentBlock_ < 0) return -1;
  const KrigingBlock& block = blocks_.Item(currentBlock_);
  if (x < block.cellXMin || x > block.cellXMax || y < block.cellYMin || y > block.cellYMax) return -1;
  *value = Estimate(x, y);
  return 0;
}

namespace {

// Work of a block pass (node-point pairs, with a solve counted as its order cubed over four and
// the window filter as the points it looks at) that pays for one more thread, and the node-point
// pairs of one task of estimates.
constexpr double kBlockWorkPerThread = 1.0e6;
constexpr double kEstimatePairsPerTask = 131072.0;

// Whether v lies in the closed interval [lo, hi] as the cell tests compare (a NaN lies in every one).
inline bool InClosed(double v, double lo, double hi) { return !(v < lo || v > hi); }

}  // namespace

// One block pass: runs of consecutive blocks that share a system are solved (the last run in the
// engine itself, the others in engines of the threads), and each solved run's cells are cut into
// tasks of estimates. A thread takes a waiting task first, else the next run to solve, else waits
// for the solves under way; so the blocks finish about in order and a cancel leaves the cells of
// the first blocks done.
class KrigingGridEngine::BlockPass {
public:
  explicit BlockPass(KrigingGridEngine& engine) : engine_(engine) {
    model_ = engine.GetModel();
    engine.GetSill(&c0_, &c_);
  }

  // 0, or -1 when a block's system failed.
  std::int32_t Run() {
    const std::int32_t count = engine_.blocks_.Count();
    for (std::int32_t b = 0; b < count; ++b) {
      if (!runs_.empty() && engine_.SameSystem(engine_.blocks_.Item(runs_.back().first), engine_.blocks_.Item(b))) {
        runs_.back().last = b;
      } else {
        SystemRun run;
        run.first = run.last = b;
        runs_.push_back(std::move(run));
      }
    }
    if (runs_.empty()) return 0;
    estimates_ = engine_.hasGridValues_ && engine_.hasGridCoordinates_;
    if (estimates_) FindNodes();
    blockTasksLeft_.assign(static_cast<std::size_t>(count), 0);

    // Every system is solved on one thread: the pass has threads enough of its own.
    const std::int32_t limit = engine_.threadLimit_;
    engine_.threadLimit_ = 1;
    std::int32_t threads = ThreadsFor(Work(), kBlockWorkPerThread);
    if (limit > 0) threads = std::min(threads, limit);
    try {
      RunOnThreads(threads, [this] { Take(); });
    } catch (...) {
      engine_.threadLimit_ = limit;
      throw;
    }
    engine_.threadLimit_ = limit;
    if (failed_) {
      LeaveAsAtFailure();
      return -1;
    }
    engine_.progress_.store(0, std::memory_order_relaxed);
    if (lastSolved_) engine_.currentBlock_ = count - 1;
    return 0;
  }

private:
  // Consecutive blocks [first, last] with one system, and its solution while their cells are estimated.
  struct SystemRun {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t blocksLeft = 0;  // blocks of the run not yet done
    KrigingSolution solution;
  };
  // Estimates of the node rows [row0, row1) of one block's cell.
  struct Task {
    std::int32_t run = 0;
    std::int32_t block = 0;
    std::size_t row0 = 0;
    std::size_t row1 = 0;
  };

  // The grid columns and rows inside each block's closed cell, and each node's owner: the last
  // block in list order whose cell holds it, whose estimate a pass in order would leave there.
  void FindNodes() {
    const std::int32_t count = engine_.blocks_.Count();
    const auto nx = static_cast<std::size_t>(engine_.nx_);
    const auto ny = static_cast<std::size_t>(engine_.ny_);
    xStart_.assign(static_cast<std::size_t>(count) + 1, 0);
    yStart_.assign(static_cast<std::size_t>(count) + 1, 0);
    for (std::int32_t b = 0; b < count; ++b) {
      const KrigingBlock& block = engine_.blocks_.Item(b);
      for (std::size_t ix = 0; ix < nx; ++ix) {
        if (InClosed(engine_.gridX_[ix], block.cellXMin, block.cellXMax)) xs_.push_back(ix);
      }
      for (std::size_t iy = 0; iy < ny; ++iy) {
        if (InClosed(engine_.gridY_[iy], block.cellYMin, block.cellYMax)) ys_.push_back(iy);
      }
      xStart_[static_cast<std::size_t>(b) + 1] = xs_.size();
      yStart_[static_cast<std::size_t>(b) + 1] = ys_.size();
    }
    owner_.assign(nx * ny, -1);
    for (std::int32_t b = 0; b < count; ++b) {
      const auto ub = static_cast<std::size_t>(b);
      for (std::size_t r = yStart_[ub]; r < yStart_[ub + 1]; ++r) {
        for (std::size_t c = xStart_[ub]; c < xStart_[ub + 1]; ++c) owner_[ys_[r] * nx + xs_[c]] = b;
      }
    }
  }

  // A rough measure of the pass's work, to choose between one thread and many.
  double Work() const {
    const auto all = static_cast<double>(engine_.allPointCount_);
    const double cells = std::max(1.0, static_cast<double>(engine_.cellCount_));
    // A window holds about nine cells' points.
    const double window = std::min(all, 9.0 * all / cells);
    const double nodes = static_cast<double>(engine_.nx_) * static_cast<double>(engine_.ny_);
    const auto runs = static_cast<double>(runs_.size());
    return runs * (all + window * window * window / 4.0) + (estimates_ ? nodes * window : 0.0);
  }

  bool Stopped() const { return failed_ || engine_.CancelRequested(); }

  // A pass in order stops at the first block whose system fails, holding that block's points and
  // range, its finished predecessors in the block progress. Runs are taken in order and a solve
  // under way is finished even after another failed, so the first failed run is known; its
  // system is loaded and solved again here, failing as it did.
  void LeaveAsAtFailure() {
    const std::int32_t block = runs_[static_cast<std::size_t>(firstFailedRun_)].first;
    engine_.blockProgressBase_.store(kProgressScale * block, std::memory_order_relaxed);
    engine_.progress_.store(0, std::memory_order_relaxed);
    engine_.SolveBlock(block);
  }

  // Loads, fills and solves the system of run r, and keeps what its estimates need.
  bool Solve(std::int32_t r, std::unique_ptr<KrigingEngine>& helper) {
    SystemRun& run = runs_[static_cast<std::size_t>(r)];
    if (static_cast<std::size_t>(r) + 1 == runs_.size()) {
      // The last run: the engine is left holding the last block's system, as after a pass in order.
      if (!engine_.SolveBlock(run.first) || !engine_.CopySolution(run.solution)) return false;
      // The block progress of the threads holds this block's share from now on.
      engine_.progress_.store(0, std::memory_order_relaxed);
      lastSolved_ = true;
      return true;
    }
    if (!helper) {
      helper = std::make_unique<KrigingEngine>();
      helper->SetThreadLimit(1);
      helper->SetModel(model_);
      helper->SetSill(c0_, c_);
      helper->SetWindowFilter(1);
    }
    const KrigingBlock& block = engine_.blocks_.Item(run.first);
    helper->SetWindow(block.windowXMin, block.windowYMin, block.windowXMax, block.windowYMax);
    helper->SetPoints(engine_.allPointCount_, engine_.allX_.data(), engine_.allY_.data(), engine_.allZ_.data());
    helper->SetRange(block.range);
    if (helper->ComputeDistancesInFill() < 0 || engine_.CancelRequested()) return false;
    if (helper->FillSystem() < 0 || engine_.CancelRequested()) return false;
    return helper->InvertSystem() >= 0 && helper->CopySolution(run.solution);
  }

  // Under the lock: the estimate tasks of a solved run's blocks.
  void QueueTasks(std::int32_t r) {
    SystemRun& run = runs_[static_cast<std::size_t>(r)];
    run.blocksLeft = run.last - run.first + 1;
    const double pairsPerNode = static_cast<double>(run.solution.x.size()) + 1.0;
    for (std::int32_t b = run.first; b <= run.last; ++b) {
      const auto ub = static_cast<std::size_t>(b);
      std::int32_t tasks = 0;
      if (estimates_) {
        const std::size_t rows = yStart_[ub + 1] - yStart_[ub];
        const std::size_t columns = xStart_[ub + 1] - xStart_[ub];
        if (columns > 0) {
          const double rowPairs = static_cast<double>(columns) * pairsPerNode;
          const auto rowsPerTask = static_cast<std::size_t>(std::max(1.0, kEstimatePairsPerTask / rowPairs));
          for (std::size_t row0 = 0; row0 < rows; row0 += rowsPerTask) {
            ready_.push_back(Task{r, b, row0, std::min(rows, row0 + rowsPerTask)});
            ++tasks;
          }
        }
      }
      blockTasksLeft_[ub] = tasks;
      if (tasks == 0) BlockDone(r);
    }
  }

  // Under the lock: a block's cell is estimated.
  void BlockDone(std::int32_t r) {
    engine_.blockProgressBase_.fetch_add(kProgressScale, std::memory_order_release);
    SystemRun& run = runs_[static_cast<std::size_t>(r)];
    if (--run.blocksLeft == 0) run.solution = KrigingSolution();
  }

  void Estimate(const Task& task) const {
    const KrigingSolution& solution = runs_[static_cast<std::size_t>(task.run)].solution;
    const auto ub = static_cast<std::size_t>(task.block);
    const auto nx = static_cast<std::size_t>(engine_.nx_);
    double* values = engine_.gridValues_.data();
    for (std::size_t r = yStart_[ub] + task.row0; r < yStart_[ub] + task.row1; ++r) {
      const std::size_t row = ys_[r] * nx;
      const double gy = engine_.gridY_[ys_[r]];
      for (std::size_t c = xStart_[ub]; c < xStart_[ub + 1]; ++c) {
        const std::size_t k = row + xs_[c];
        if (owner_[k] == task.block) values[k] = solution.Estimate(engine_.gridX_[xs_[c]], gy);
      }
    }
  }

  // The body of every thread of the pass.
  void Take() {
    std::unique_ptr<KrigingEngine> helper;
    const auto runCount = static_cast<std::int32_t>(runs_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return Stopped() || !ready_.empty() || nextRun_ < runCount || solving_ == 0; });
      if (Stopped()) break;
      if (!ready_.empty()) {
        const Task task = ready_.front();
        ready_.pop_front();
        lock.unlock();
        Estimate(task);
        lock.lock();
        if (--blockTasksLeft_[static_cast<std::size_t>(task.block)] == 0) BlockDone(task.run);
        continue;
      }
      if (nextRun_ >= runCount) break;  // nothing left to solve and no solve under way
      const std::int32_t r = nextRun_++;
      ++solving_;
      lock.unlock();
      bool solved = false;
      try {
        solved = Solve(r, helper);
      } catch (const std::bad_alloc&) {
        solved = false;
      }
      lock.lock();
      --solving_;
      if (solved) {
        try {
          QueueTasks(r);
        } catch (const std::bad_alloc&) {
          solved = false;
        }
      }
      if (!solved && !engine_.CancelRequested()) {
        if (!failed_ || r < firstFailedRun_) firstFailedRun_ = r;
        failed_ = true;
      }
      wake_.notify_all();
    }
    wake_.notify_all();
  }

  KrigingGridEngine& engine_;
  std::int32_t model_ = 0;
  double c0_ = 0.0;
  double c_ = 0.0;
  std::vector<SystemRun> runs_;
  bool estimates_ = false;
  std::vector<std::size_t> xs_;      // grid columns of the cells, block after block
  std::vector<std::size_t> ys_;      // grid rows of the cells, block after block
  std::vector<std::size_t> xStart_;  // per block and one more: where its columns begin in xs_
  std::vector<std::size_t> yStart_;  // the same for its rows in ys_
  std::vector<std::int32_t> owner_;  // per node: the last block whose cell holds it, or -1
  std::mutex mutex_;                 // guards what follows
  std::condition_variable wake_;
  std::deque<Task> ready_;
  std::vector<std::int32_t> blockTasksLeft_;
  std::int32_t nextRun_ = 0;
  std::int32_t solving_ = 0;
  bool failed_ = false;
  std::int32_t firstFailedRun_ = 0;  // the first run in order whose solve failed, once failed_
  bool lastSolved_ = false;
};

std::int32_t KrigingGridEngine::CalculateBlocks() {
  blockProgressBase_.store(0, std::memory_order_relaxed);
  progress_.store(0, std::memory_order_relaxed);
  std::int32_t result = -1;
  try {
    BlockPass pass(*this);
    result = pass.Run();
  } catch (const std::exception&) {
    result = -1;
  }
  if (result < 0) ReleaseGridValues();
  SetFinished();
  return result;
}

bool KrigingGridEngine::SameSystem(const KrigingBlock& a, const KrigingBlock& b) const {
  if (a.range != b.range) return false;
  for (std::size_t k = 0; k < allX_.size(); ++k) {
    const double x = allX_[k];
    const double y = allY_[k];
    const bool inA = a.windowXMin <= x && x <= a.windowXMax && a.windowYMin <= y && y <= a.windowYMax;
    const bool inB = b.windowXMin <= x && x <= b.windowXMax && b.windowYMin <= y && y <= b.windowYMax;
    if (inA != inB) return false;
  }
  return true;
}

bool KrigingGridEngine::SolveBlock(std::int32_t b) {
  SelectBlock(b);
  if (ComputeDistancesInFill() < 0) return false;
  if (CancelRequested()) return false;
  if (FillSystem() < 0) return false;
  if (CancelRequested()) return false;
  // A singular block would leave its cell without estimates: the grid would be wrong.
  return InvertSystem() >= 0;
}

std::int32_t KrigingGridEngine::Run() {
  try {
    if (AllocateGrid() < 0) {
      SetFinished();
      return -1;
    }
    if (blockMode_ != 0 && blocks_.Count() >= 1) return CalculateBlocks();
    if (ComputeDistancesInFill() < 0 || FillSystem() < 0) {
      ReleaseGridValues();
      SetFinished();
      return -1;
    }
    const std::int32_t result = CalculateGrid();
    SetFinished();
    return result;
  } catch (...) {
    ReleaseGridValues();
    SetFinished();
    return -1;
  }
}

void KrigingGridEngine::WorkerEntry(KrigingGridEngine* engine) {
  if (engine == nullptr) return;
  engine->finished_.store(0, std::memory_order_relaxed);
  engine->Run();
}

std::int32_t KrigingGridEngine::StartWorker() {
  WaitForWorker();
  finished_.store(0, std::memory_order_relaxed);
  cancelRequested_.store(0, std::memory_order_relaxed);
  progress_.store(0, std::memory_order_relaxed);
  blockProgressBase_.store(0, std::memory_order_relaxed);
  try {
    worker_ = std::thread(&KrigingGridEngine::WorkerEntry, this);
  } catch (const std::system_error&) {
    SetFinished();
    return -1;
  }
  return 0;
}

void KrigingGridEngine::WaitForWorker() {
  if (worker_.joinable()) worker_.join();
}

std::int32_t KrigingGridEngine::GetCurrentProgress() const {
  if (blockMode_ == 0) return progress_.load(std::memory_order_relaxed);
  // The base first: once it holds a finished block, the acquire load makes the cleared running
  // progress of that block visible, so the sum never passes the full scale.
  const std::int32_t base = blockProgressBase_.load(std::memory_order_acquire);
  return base + progress_.load(std::memory_order_relaxed);
}

std::int32_t KrigingGridEngine::GetMaxProgress() const {
  if (blockMode_ != 0 && blocks_.Count() > 0) return kProgressScale * blocks_.Count();
  return kProgressScale;
}

}  // namespace kriging
