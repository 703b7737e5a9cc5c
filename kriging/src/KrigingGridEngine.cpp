// Block partition of large data sets, the block pass over the grid, and the worker thread that
// runs a grid calculation while the caller polls.
#include "kriging/KrigingGridEngine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>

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

std::int32_t KrigingGridEngine::CalculateBlocks() {
  blockProgressBase_.store(0, std::memory_order_relaxed);
  std::int32_t result = 0;
  const std::int32_t count = blocks_.Count();
  const double nodeCount = static_cast<double>(nx_) * static_cast<double>(ny_);
  std::int32_t solvedBlock = -1;
  for (std::int32_t b = 0; b < count; ++b) {
    progress_.store(0, std::memory_order_relaxed);
    if (CancelRequested()) break;
    if (solvedBlock >= 0 && SameSystem(blocks_.Item(solvedBlock), blocks_.Item(b))) {
      // The window holds the same points as the block solved last and the range is the same: its
      // factors and solution are this block's. Few cells per axis make whole-extent windows.
      currentBlock_ = b;
    } else if (!SolveBlock(b)) {
      if (!CancelRequested()) result = -1;
      break;
    } else {
      solvedBlock = b;
    }
    if (CancelRequested()) break;
    EstimateBlock(b, nodeCount);
    if (CancelRequested()) break;
    // The finished block moves from the running progress into the base. The running progress is
    // cleared first and the base published with release order; the progress query reads the base
    // first with acquire order, so a sum it forms never holds a block twice.
    progress_.store(0, std::memory_order_relaxed);
    blockProgressBase_.fetch_add(kProgressScale, std::memory_order_release);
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
  if (ComputeDistances() < 0) return false;
  if (CancelRequested()) return false;
  if (FillSystem() < 0) return false;
  if (CancelRequested()) return false;
  // A singular block would leave its cell without estimates: the grid would be wrong.
  return InvertSystem() >= 0;
}

void KrigingGridEngine::EstimateBlock(std::int32_t b, double nodeCount) {
  if (!hasGridValues_ || !hasGridCoordinates_) return;
  // Every node of the grid counts towards the progress; a row outside the cell's closed y range
  // holds none of the cell's nodes and is passed over whole.
  const KrigingBlock& block = blocks_.Item(b);
  const double start = static_cast<double>(progress_.load(std::memory_order_relaxed));
  const double step = (static_cast<double>(kProgressScale) - start) / nodeCount;
  const auto nx = static_cast<std::size_t>(nx_);
  for (std::int32_t iy = 0; iy < ny_; ++iy) {
    if (CancelRequested()) break;
    const double gy = gridY_[static_cast<std::size_t>(iy)];
    if (!(gy < block.cellYMin || gy > block.cellYMax)) {
      double* row = gridValues_.data() + static_cast<std::size_t>(iy) * nx;
      for (std::size_t ix = 0; ix < nx; ++ix) EstimateInBlock(gridX_[ix], gy, row + ix);
    }
    const double visited = static_cast<double>(iy + 1) * static_cast<double>(nx_);
    progress_.store(static_cast<std::int32_t>(std::min(start + step * visited, static_cast<double>(kProgressScale))),
                    std::memory_order_relaxed);
  }
}

std::int32_t KrigingGridEngine::Run() {
  try {
    if (AllocateGrid() < 0) {
      SetFinished();
      return -1;
    }
    if (blockMode_ != 0 && blocks_.Count() >= 1) return CalculateBlocks();
    if (ComputeDistances() < 0 || FillSystem() < 0) {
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
