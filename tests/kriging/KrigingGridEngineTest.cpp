// Tests of the grid engine: block partition, block windows and cells, the block and whole-data
// passes on one thread and on several, failure reporting, progress, cancel and the worker thread.
#include "kriging/KrigingGridEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdint>
#include <thread>
#include <vector>

#include "KrigingTestPoints.h"
#include "TestSupport.h"

namespace {

using kriging::KrigingGridEngine;
using kriging_test::Points;
using testing_support::Bits;

// Points with the corners of [0, 1]^2 among them, so that the data bounds are exactly the unit square.
Points UnitSquare(int n, unsigned seed = 21) {
  Points points = kriging_test::Scattered(n - 4, seed, 0.01, 0.99, 0.01, 0.99);
  points.Add(0, 0, 1.5);
  points.Add(1, 0, 1.2);
  points.Add(0, 1, 1.8);
  points.Add(1, 1, 1.1);
  return points;
}

int SetData(KrigingGridEngine& engine, const Points& points) {
  return engine.SetData(points.Count(), points.x.data(), points.y.data(), points.z.data());
}

std::vector<double> Values(const KrigingGridEngine& engine) {
  std::vector<double> values(static_cast<std::size_t>(engine.GetGridValueCount()));
  EXPECT_EQ(engine.GetValues(values.data()), 0);
  return values;
}

void WaitUntilFinished(const KrigingGridEngine& engine) {
  while (engine.IsFinished() == 0) std::this_thread::yield();
}

TEST(KrigingGridEngineBlocks, PartitionSizeFollowsThePointCount) {
  struct Case {
    int n;
    int blocks;
  };
  const Case cases[] = {{201, 4}, {239, 4}, {240, 9}, {2399, 841}, {2400, 900}, {5000, 900}};
  for (const Case& c : cases) {
    KrigingGridEngine engine;
    engine.SetBlockMode(1);
    EXPECT_EQ(SetData(engine, UnitSquare(c.n)), c.n) << c.n;
    EXPECT_EQ(engine.GetBlockCount(), c.blocks) << c.n;
    EXPECT_EQ(engine.GetMaxProgress(), 1000 * c.blocks) << c.n;
  }
}

TEST(KrigingGridEngineBlocks, UpTo200PointsFormOneWholeDataSystem) {
  Points points = UnitSquare(199);
  points.Add(points.x[0], points.y[0], 50.0);  // a duplicate: 200 given, 199 kept
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  EXPECT_EQ(SetData(engine, points), 199);
  EXPECT_EQ(engine.GetBlockCount(), 0);
  EXPECT_EQ(engine.GetMaxProgress(), 1000);
  EXPECT_EQ(engine.GetPointCount(), 199);
  EXPECT_EQ(engine.SetData(0, nullptr, nullptr, nullptr), -1);
}

TEST(KrigingGridEngineBlocks, WindowsHoldTheNeighbouringCells) {
  const Points points = UnitSquare(240);
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  ASSERT_EQ(SetData(engine, points), 240);
  ASSERT_EQ(engine.GetBlockCount(), 9);
  const double dx = 1.0 / 3.0;
  // Block 0 (bottom left): window from far away up to two cells; block 4 (centre): the unit square.
  int inFirstWindow = 0;
  for (int i = 0; i < points.Count(); ++i) {
    if (points.x[i] <= dx + dx && points.y[i] <= dx + dx) ++inFirstWindow;
  }
  EXPECT_EQ(engine.SelectBlock(0), inFirstWindow);
  EXPECT_NEAR(engine.GetRange(), std::sqrt(2.0), 1e-12);
  EXPECT_EQ(engine.SelectBlock(4), 240);
  EXPECT_EQ(engine.SelectBlock(9), -1);
  EXPECT_EQ(engine.SelectBlock(-1), -1);
}

TEST(KrigingGridEngineBlocks, SparseWindowsAreWidenedUntilTheyHoldTwoPoints) {
  // Everything but one corner point lies in the bottom-left cell of a 3 x 3 partition.
  Points points = kriging_test::Scattered(238, 4, 0.05, 0.3, 0.05, 0.3);
  points.Add(0, 0, 1.0);
  points.Add(1, 1, 2.0);
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  ASSERT_EQ(SetData(engine, points), 240);
  ASSERT_EQ(engine.GetBlockCount(), 9);
  // Top-right window [1/3, 4/3]^2 holds only (1, 1): widened once to [0, 5/3]^2.
  engine.SelectBlock(8);
  EXPECT_NEAR(engine.GetRange(), std::sqrt(2.0) * 5.0 / 3.0, 1e-12);
  EXPECT_GE(engine.GetPointCount(), 239);
  // Bottom-left window [-1/3, 2/3]^2 holds the cluster: not widened.
  EXPECT_EQ(engine.SelectBlock(0), 239);
  EXPECT_NEAR(engine.GetRange(), std::sqrt(2.0), 1e-12);
}

TEST(KrigingGridEngineBlocks, EveryNodeTakesTheLastBlockWhoseClosedCellHoldsIt) {
  const Points points = UnitSquare(240);
  const double dx = 1.0 / 3.0;
  const std::vector<double> axis{-0.2, 0.0, 0.2, dx, 0.5, dx + dx, 0.8, 1.0, 1.3};
  const int na = static_cast<int>(axis.size());
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  engine.SetModel(1);
  ASSERT_EQ(SetData(engine, points), 240);
  ASSERT_EQ(engine.GetBlockCount(), 9);
  ASSERT_EQ(engine.SetGridCoordinates(na, axis.data(), na, axis.data()), na * na);
  ASSERT_EQ(engine.Run(), 0);
  const std::vector<double> values = Values(engine);

  // The cell index along one axis, the later cell winning on a shared edge.
  auto cellOf = [&](double v) { return v >= dx + dx ? 2 : (v >= dx ? 1 : 0); };
  KrigingGridEngine reference;
  reference.SetBlockMode(1);
  reference.SetModel(1);
  SetData(reference, points);
  std::vector<std::vector<double>> byBlock(9, std::vector<double>(values.size()));
  for (int b = 0; b < 9; ++b) {
    reference.SelectBlock(b);
    reference.ComputeDistances();
    reference.FillSystem();
    ASSERT_EQ(reference.InvertSystem(), reference.GetPointCount() + 1) << b;
    for (int iy = 0; iy < na; ++iy) {
      for (int ix = 0; ix < na; ++ix) byBlock[b][iy * na + ix] = reference.Estimate(axis[ix], axis[iy]);
    }
  }
  bool edgeDiscriminates = false;
  for (int iy = 0; iy < na; ++iy) {
    for (int ix = 0; ix < na; ++ix) {
      const int block = cellOf(axis[iy]) * 3 + cellOf(axis[ix]);
      const int index = iy * na + ix;
      EXPECT_EQ(Bits(values[index]), Bits(byBlock[block][index])) << axis[ix] << "," << axis[iy];
      if (axis[ix] == dx && std::fabs(byBlock[block][index] - byBlock[block - 1][index]) > 1e-6) {
        edgeDiscriminates = true;
      }
    }
  }
  EXPECT_TRUE(edgeDiscriminates) << "the blocks on both sides of an edge give the same estimate";
}

// A window that reaches the first or last cell holds the points on the data's edge, also where the
// sums of cell widths that make its edges fall short of the extent by a rounding (these extents
// are chosen so that they do). With two cells per axis every window, and with three the middle
// one, holds all points.
TEST(KrigingGridEngineBlocks, WindowsReachingTheEdgeCellsHoldTheEdgePoints) {
  struct Case {
    double lo, hi;
    int n, cellsPerAxis, block;
  };
  const Case cases[] = {{0.1, 0.7, 220, 2, 0}, {0.1, 0.7, 220, 2, 1}, {0.1, 0.7, 220, 2, 3},
                        {0.3, 1.0, 220, 2, 0}, {0.3, 1.0, 220, 2, 2}, {0.3, 1.0, 250, 3, 4},
                        {0.2, 0.9, 250, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.lo << ", " << c.hi << "] n " << c.n << " block " << c.block);
    Points points = kriging_test::Scattered(c.n - 4, 5, c.lo + 0.01, c.hi - 0.01, c.lo + 0.01, c.hi - 0.01);
    points.Add(c.lo, c.lo, 1.0);
    points.Add(c.hi, c.lo, 2.0);
    points.Add(c.lo, c.hi, 3.0);
    points.Add(c.hi, c.hi, 4.0);
    KrigingGridEngine engine;
    engine.SetBlockMode(1);
    ASSERT_EQ(SetData(engine, points), c.n);
    ASSERT_EQ(engine.GetBlockCount(), c.cellsPerAxis * c.cellsPerAxis);
    EXPECT_EQ(engine.SelectBlock(c.block), c.n);
  }
}

// With two cells per axis every window reaches over the whole data extent: the four blocks share
// one system, which the pass solves once. Each cell's values must still be those of its own block
// solved afresh, and the nodes of a cell must not keep the estimates of an earlier block.
TEST(KrigingGridEngineBlocks, BlocksWithTheSameSystemGiveTheirOwnSolvesValues) {
  const Points points = UnitSquare(220);
  const std::vector<double> axis{-0.1, 0.1, 0.3, 0.5, 0.7, 0.9, 1.1};
  const int na = static_cast<int>(axis.size());
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  engine.SetModel(2);
  ASSERT_EQ(SetData(engine, points), 220);
  ASSERT_EQ(engine.GetBlockCount(), 4);
  ASSERT_EQ(engine.SetGridCoordinates(na, axis.data(), na, axis.data()), na * na);
  ASSERT_EQ(engine.Run(), 0);
  const std::vector<double> values = Values(engine);

  KrigingGridEngine reference;
  reference.SetBlockMode(1);
  reference.SetModel(2);
  SetData(reference, points);
  for (int iy = 0; iy < na; ++iy) {
    for (int ix = 0; ix < na; ++ix) {
      const int block = (axis[iy] >= 0.5 ? 2 : 0) + (axis[ix] >= 0.5 ? 1 : 0);
      ASSERT_EQ(reference.SelectBlock(block), 220);
      reference.ComputeDistances();
      reference.FillSystem();
      ASSERT_EQ(reference.InvertSystem(), 221);
      double expected = 0.0;
      ASSERT_EQ(reference.EstimateInBlock(axis[ix], axis[iy], &expected), 0);
      EXPECT_EQ(values[iy * na + ix], expected) << axis[ix] << "," << axis[iy];
    }
  }
}

TEST(KrigingGridEngineBlocks, BlockPassWritesEveryCell) {
  const std::vector<double> axisX = kriging_test::Axis(30, 0.0, 3.0);
  const std::vector<double> axisY = kriging_test::Axis(25, -1.0, 1.0);
  const Points lattice = kriging_test::LatticeSubset(axisX, axisY, 500);
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  ASSERT_EQ(SetData(engine, lattice), 500);
  ASSERT_EQ(engine.GetBlockCount(), 36);
  engine.SetGridCoordinates(30, axisX.data(), 25, axisY.data());
  ASSERT_EQ(engine.Run(), 0);
  const std::vector<double> values = Values(engine);
  // Data on grid nodes come back exactly; the other nodes hold interpolated values, none left at 0.
  for (int k = 0; k < lattice.Count(); ++k) {
    const auto ix = std::find(axisX.begin(), axisX.end(), lattice.x[k]) - axisX.begin();
    const auto iy = std::find(axisY.begin(), axisY.end(), lattice.y[k]) - axisY.begin();
    EXPECT_NEAR(values[iy * 30 + ix], lattice.z[k], 1e-9) << ix << "," << iy;
  }
  for (double v : values) EXPECT_GT(v, 0.5);
}

TEST(KrigingGridEngineBlocks, ConstantDataGiveAConstantGridInBlockAndWholeMode) {
  Points points = UnitSquare(300);
  std::fill(points.z.begin(), points.z.end(), 4.25);
  const std::vector<double> axis = kriging_test::Axis(21, -0.5, 1.5);
  for (int blockMode : {0, 1}) {
    KrigingGridEngine engine;
    engine.SetBlockMode(blockMode);
    if (blockMode != 0) {
      SetData(engine, points);
    } else {
      engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    }
    engine.SetGridCoordinates(21, axis.data(), 21, axis.data());
    ASSERT_EQ(engine.Run(), 0) << blockMode;
    for (double v : Values(engine)) EXPECT_NEAR(v, 4.25, 1e-9) << blockMode;
  }
}

TEST(KrigingGridEngineBlocks, PointsOnOneLineFallBackToTheWholeData) {
  Points points;
  for (int i = 0; i < 300; ++i) points.Add(i * 0.01, 2.0, 1.0 + std::sin(i * 0.1));
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  EXPECT_EQ(SetData(engine, points), 300);
  EXPECT_EQ(engine.GetBlockCount(), 0);
  EXPECT_EQ(engine.GetMaxProgress(), 1000);
  const double gx[] = {points.x[10], points.x[150], points.x[299], 1.234};
  const double gy[] = {2.0, 2.5};
  engine.SetGridCoordinates(4, gx, 2, gy);
  ASSERT_EQ(engine.Run(), 0);
  const std::vector<double> values = Values(engine);
  EXPECT_NEAR(values[0], points.z[10], 1e-9);
  EXPECT_NEAR(values[1], points.z[150], 1e-9);
  EXPECT_NEAR(values[2], points.z[299], 1e-9);
  for (double v : values) EXPECT_GT(v, 0.0);
}

TEST(KrigingGridEngineBlocks, BlockModeAfterTheDataRunsTheWholeDataPath) {
  const Points points = UnitSquare(250);
  const std::vector<double> axis = kriging_test::Axis(6, 0.0, 1.0);
  KrigingGridEngine engine;
  engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  engine.SetBlockMode(1);
  EXPECT_EQ(engine.GetBlockCount(), 0);
  engine.SetGridCoordinates(6, axis.data(), 6, axis.data());
  ASSERT_EQ(engine.Run(), 0);
  const std::vector<double> values = Values(engine);
  EXPECT_EQ(engine.GetPointCount(), 250);
  for (int iy = 0; iy < 6; ++iy) {
    for (int ix = 0; ix < 6; ++ix) {
      EXPECT_DOUBLE_EQ(values[iy * 6 + ix], engine.Estimate(axis[ix], axis[iy]));
    }
  }
}

TEST(KrigingGridEngineFailure, SingularSystemsLeaveNoValues) {
  const std::vector<double> axis = kriging_test::Axis(5, 0.0, 1.0);
  for (int blockMode : {0, 1}) {
    KrigingGridEngine engine;
    engine.SetBlockMode(blockMode);
    engine.SetModel(7);
    const Points points = UnitSquare(blockMode != 0 ? 300 : 50);
    if (blockMode != 0) {
      SetData(engine, points);
      ASSERT_EQ(engine.GetBlockCount(), 9);
    } else {
      engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    }
    engine.SetGridCoordinates(5, axis.data(), 5, axis.data());
    EXPECT_EQ(engine.Run(), -1) << blockMode;
    EXPECT_NE(engine.IsFinished(), 0) << blockMode;
    std::vector<double> values(25);
    EXPECT_EQ(engine.GetValues(values.data()), -1) << blockMode;
  }
}

TEST(KrigingGridEngineFailure, NoPointsLeaveNoValues) {
  KrigingGridEngine engine;
  const double axis[] = {0.0, 1.0};
  engine.SetGridCoordinates(2, axis, 2, axis);
  EXPECT_EQ(engine.Run(), -1);
  EXPECT_NE(engine.IsFinished(), 0);
  double values[4];
  EXPECT_EQ(engine.GetValues(values), -1);
}

TEST(KrigingGridEngineWorker, ProgressReachesTheFullScaleAndNeverPassesIt) {
  const std::vector<double> axis = kriging_test::Axis(60, 0.0, 1.0);
  for (int blockMode : {0, 1}) {
    KrigingGridEngine engine;
    engine.SetBlockMode(blockMode);
    const Points points = UnitSquare(blockMode != 0 ? 1000 : 150);
    if (blockMode != 0) {
      SetData(engine, points);
    } else {
      engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
    }
    engine.SetGridCoordinates(60, axis.data(), 60, axis.data());
    const int full = engine.GetMaxProgress();
    EXPECT_EQ(full, blockMode != 0 ? 144000 : 1000);
    ASSERT_EQ(engine.StartWorker(), 0);
    int highest = 0;
    while (engine.IsFinished() == 0) {
      highest = std::max(highest, engine.GetCurrentProgress());
      std::this_thread::yield();
    }
    EXPECT_LE(highest, full) << blockMode;
    EXPECT_EQ(engine.GetCurrentProgress(), full) << blockMode;
    EXPECT_EQ(Values(engine).size(), 3600u);
  }
}

// The block progress is the base of finished blocks plus the running block's progress. A query
// that read the running progress of a block and then the base after that block had been added to
// it would count the block twice, and past the full scale at the last one. The window is a few
// instructions wide, so many short block runs are each polled by several threads at once, which
// the scheduler interrupts at arbitrary instructions. The pollers of a run live within it.
TEST(KrigingGridEngineWorker, ProgressPolledDuringShortBlockRunsNeverPassesTheScale) {
  const Points points = UnitSquare(201);
  const std::vector<double> axis = kriging_test::Axis(4, 0.0, 1.0);
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  ASSERT_EQ(SetData(engine, points), 201);
  engine.SetGridCoordinates(4, axis.data(), 4, axis.data());
  const int full = engine.GetMaxProgress();
  ASSERT_EQ(full, 4000);
  constexpr int kPollers = 4;
  constexpr int kRuns = 150;
  int highest = 0;
  long polls = 0;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_EQ(engine.StartWorker(), 0);
    std::vector<int> seen(kPollers, 0);
    std::vector<long> counts(kPollers, 0);
    std::vector<std::thread> pollers;
    for (int t = 0; t < kPollers; ++t) {
      pollers.emplace_back([&engine, &seen, &counts, t] {
        while (engine.IsFinished() == 0) {
          seen[static_cast<std::size_t>(t)] = std::max(seen[static_cast<std::size_t>(t)], engine.GetCurrentProgress());
          ++counts[static_cast<std::size_t>(t)];
        }
      });
    }
    for (std::thread& poller : pollers) poller.join();
    engine.WaitForWorker();
    ASSERT_EQ(engine.GetCurrentProgress(), full) << run;
    for (int t = 0; t < kPollers; ++t) {
      highest = std::max(highest, seen[static_cast<std::size_t>(t)]);
      polls += counts[static_cast<std::size_t>(t)];
    }
  }
  EXPECT_GT(polls, 0);
  EXPECT_LE(highest, full);
  EXPECT_GE(highest, full - 1000) << "the pollers never saw the last block running";
}

TEST(KrigingGridEngineWorker, CancelDuringTheWholeDataPassKeepsTheNodesDone) {
  const Points points = kriging_test::Scattered(100);
  const std::vector<double> axis = kriging_test::Axis(2000, 0.0, 1.0);
  KrigingGridEngine engine;
  engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  engine.SetGridCoordinates(2000, axis.data(), 2000, axis.data());
  ASSERT_EQ(engine.StartWorker(), 0);
  while (engine.GetProgress() <= 500 && engine.IsFinished() == 0) std::this_thread::yield();
  engine.RequestCancel();
  WaitUntilFinished(engine);
  EXPECT_EQ(engine.GetProgress(), 1000);
  const std::vector<double> values = Values(engine);
  EXPECT_GT(values.front(), 0.5);
  EXPECT_EQ(values.back(), 0.0);
}

// On one thread the blocks finish in order: the first block's cell is done and the last block's
// is not. On several, blocks finish about in order; every node holds either its full run's value
// or nothing, and at least the two blocks the cancel waited for are there.
TEST(KrigingGridEngineWorker, CancelDuringTheBlockPassStopsBeforeTheLastBlock) {
  const Points points = UnitSquare(5000);
  const std::vector<double> axis = kriging_test::Axis(400, 0.0, 1.0);
  KrigingGridEngine full;
  full.SetBlockMode(1);
  SetData(full, points);
  full.SetGridCoordinates(400, axis.data(), 400, axis.data());
  ASSERT_EQ(full.Run(), 0);
  const std::vector<double> complete = Values(full);
  for (int threads : {1, 0}) {
    // The cancel is asked for once two blocks are done; on a loaded machine this thread may not run again before
    // the worker has done every block, and then a new engine runs again (a few times at most).
    std::unique_ptr<KrigingGridEngine> run;
    for (int attempt = 0; attempt < 5; ++attempt) {
      run = std::make_unique<KrigingGridEngine>();
      run->SetThreadLimit(threads);
      run->SetBlockMode(1);
      SetData(*run, points);
      run->SetGridCoordinates(400, axis.data(), 400, axis.data());
      ASSERT_EQ(run->StartWorker(), 0);
      while (run->GetCurrentProgress() < 2000 && run->IsFinished() == 0) std::this_thread::yield();
      run->RequestCancel();
      WaitUntilFinished(*run);
      if (run->GetCurrentProgress() < run->GetMaxProgress()) break;
    }
    KrigingGridEngine& engine = *run;
    EXPECT_LT(engine.GetCurrentProgress(), engine.GetMaxProgress()) << threads;
    const std::vector<double> values = Values(engine);
    std::size_t done = 0;
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (Bits(values[k]) == Bits(complete[k])) {
        ++done;
      } else if (values[k] != 0.0) {
        ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0u) << threads;
    EXPECT_GE(done, 2u) << threads;
    EXPECT_EQ(values.back(), 0.0) << threads;  // last block's cell
    if (threads == 1) {
      EXPECT_GT(values.front(), 0.5);  // first block's cell
    }
  }
}

TEST(KrigingGridEngineWorker, RestartedWorkerRepeatsTheResult) {
  const Points points = UnitSquare(400);
  const std::vector<double> axis = kriging_test::Axis(15, 0.0, 1.0);
  KrigingGridEngine engine;
  engine.SetBlockMode(1);
  SetData(engine, points);
  engine.SetGridCoordinates(15, axis.data(), 15, axis.data());
  ASSERT_EQ(engine.StartWorker(), 0);
  WaitUntilFinished(engine);
  const std::vector<double> first = Values(engine);
  ASSERT_EQ(engine.StartWorker(), 0);
  WaitUntilFinished(engine);
  EXPECT_EQ(Values(engine), first);
}

// Most points packed into one corner, a tenth spread over the square, some given twice: the
// windows of the empty cells are widened and the corner's hold several hundred points.
Points Clustered(int n, unsigned seed) {
  const Points spread = kriging_test::Scattered(n / 10, seed);
  const Points packed = kriging_test::Scattered(n - n / 10, seed + 1, 0.0, 0.2, 0.0, 0.15);
  Points points;
  for (int i = 0; i < packed.Count(); ++i) {
    points.Add(packed.x[i], packed.y[i], packed.z[i]);
    if (i % 37 == 5) points.Add(packed.x[i], packed.y[i], 9.0);
    if (i < spread.Count()) points.Add(spread.x[i], spread.y[i], spread.z[i]);
  }
  return points;
}

// What a pass leaves: its result, every value and the engine's state after it.
struct PassResult {
  int result = 0;
  std::vector<double> values;
  int progress = 0;
  int pointCount = 0;
  std::uint64_t range = 0;
  std::uint64_t estimate = 0;
};

PassResult RunPass(const Points& points, int blockMode, int model, const std::vector<double>& axis, int threads) {
  KrigingGridEngine engine;
  engine.SetThreadLimit(threads);
  engine.SetBlockMode(blockMode);
  if (blockMode != 0) {
    SetData(engine, points);
  } else {
    engine.SetPoints(points.Count(), points.x.data(), points.y.data(), points.z.data());
  }
  const int count = static_cast<int>(axis.size());
  engine.SetGridCoordinates(count, axis.data(), count, axis.data());
  engine.SetModel(model);
  engine.SetSill(0.1 * model, 1.0 + model);
  // A gaussian is solvable only with a short range for this many points.
  engine.SetRange(model == 3 ? 0.05 : 0.3 + 0.1 * model);
  PassResult pass;
  pass.result = engine.Run();
  pass.values.resize(static_cast<std::size_t>(engine.GetGridValueCount()));
  if (engine.GetValues(pass.values.data()) != 0) pass.values.clear();
  pass.progress = engine.GetCurrentProgress();
  pass.pointCount = engine.GetPointCount();
  pass.range = Bits(engine.GetRange());
  pass.estimate = Bits(engine.Estimate(0.37, 0.61));
  return pass;
}

// The passes share their blocks' solves and their nodes out to threads: the grid and the state
// left behind are those of one thread, bit for bit, for two cells per axis (one system for all
// blocks), evenly spread points, packed points with widened windows and repeated points, and
// whole data; the axis puts nodes outside the data and on the cells' edges. (A block's range is
// its window's diagonal, far too long for a gaussian's systems to be solvable: the blocks run the
// other three models.)
TEST(KrigingGridEngineBlocks, ThreadedPassesGiveTheOneThreadsGridAndState) {
  struct Case {
    const char* name;
    Points points;
    int blockMode;
  };
  const Case cases[] = {{"two cells per axis", UnitSquare(230), 1},
                        {"spread", UnitSquare(2600), 1},
                        {"packed", Clustered(900, 8), 1},
                        {"whole data", UnitSquare(300), 0}};
  std::vector<double> axis = kriging_test::Axis(121, -0.1, 1.1);
  for (double edge : {1.0 / 3.0, 0.5, 0.2, 0.25}) axis.push_back(edge);
  for (const Case& c : cases) {
    for (int model = 0; model < (c.blockMode != 0 ? 3 : 4); ++model) {
      SCOPED_TRACE(::testing::Message() << c.name << ", model " << model);
      const PassResult one = RunPass(c.points, c.blockMode, model, axis, 1);
      const PassResult many = RunPass(c.points, c.blockMode, model, axis, 0);
      ASSERT_EQ(one.result, 0);
      ASSERT_EQ(many.result, 0);
      ASSERT_EQ(one.values.size(), many.values.size());
      std::size_t differing = 0;
      for (std::size_t k = 0; k < one.values.size(); ++k) differing += Bits(one.values[k]) != Bits(many.values[k]);
      EXPECT_EQ(differing, 0u);
      EXPECT_EQ(many.progress, one.progress);
      EXPECT_EQ(many.pointCount, one.pointCount);
      EXPECT_EQ(many.range, one.range);
      EXPECT_EQ(many.estimate, one.estimate);
    }
  }
}

// A pass stops at the first block, in order, whose system fails: it holds that block's points
// and range, and its progress counts the blocks before it and the failed factorisation, however
// many threads solved blocks beyond it first.
TEST(KrigingGridEngineFailure, AFailedBlockPassHoldsTheFirstFailingBlock) {
  // A gaussian without nugget and with a long range: the systems of the denser windows are
  // refused by the condition check, the sparse ones at the start are not.
  Points points = kriging_test::Scattered(1800, 31, 0.0, 1.0, 0.0, 1.0);
  for (int i = 0; i < 600; ++i) points.x[static_cast<std::size_t>(i)] *= 0.3;
  const std::vector<double> axis = kriging_test::Axis(60, 0.0, 1.0);
  auto prepare = [&](KrigingGridEngine& engine) {
    engine.SetBlockMode(1);
    SetData(engine, points);
    engine.SetModel(3);
    engine.SetSill(0.0, 1.0);
    engine.SetRange(0.5);
    engine.SetGridCoordinates(60, axis.data(), 60, axis.data());
  };
  KrigingGridEngine reference;
  prepare(reference);
  int failing = -1;
  for (int b = 0; b < reference.GetBlockCount() && failing < 0; ++b) {
    reference.SelectBlock(b);
    reference.ComputeDistances();
    reference.FillSystem();
    if (reference.InvertSystem() < 0) failing = b;
  }
  ASSERT_GT(failing, 0) << "the fixture must fail at a block after the first";
  for (int threads : {1, 0}) {
    KrigingGridEngine engine;
    engine.SetThreadLimit(threads);
    prepare(engine);
    EXPECT_EQ(engine.Run(), -1) << threads;
    EXPECT_EQ(engine.GetCurrentProgress(), 1000 * failing + reference.GetProgress()) << threads;
    EXPECT_EQ(engine.GetPointCount(), reference.GetPointCount()) << threads;
    EXPECT_EQ(Bits(engine.GetRange()), Bits(reference.GetRange())) << threads;
    std::vector<double> values(3600);
    EXPECT_EQ(engine.GetValues(values.data()), -1) << threads;
  }
}

}  // namespace
