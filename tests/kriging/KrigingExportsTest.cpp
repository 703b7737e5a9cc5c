// Tests of the exported functions of libkriging.so, driven as the plot control drives them: the
// answers without an instance, result codes, a threaded grid calculation, cancel, failure and delete.
#include "kriging/Kriging.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "KrigingTestPoints.h"

namespace {

using kriging_test::Points;

// Each test starts and ends without an instance.
class KrigingExports : public ::testing::Test {
protected:
  // The result is ignored because a delete without an instance answers 2. TearDown also runs after
  // an ASSERT has left a test early, so an instance abandoned there does not make the next test's
  // KrigingCreate answer 1.
  void SetUp() override { KrigingDelete(); }
  void TearDown() override { KrigingDelete(); }
};

int SetData(const Points& points) {
  return KrigingSetData(points.Count(), points.x.data(), points.y.data(), points.z.data());
}

// Call this after a calculation has been started: a new instance answers 0 to KrigingIsFinish, so
// the loop would spin forever. Without an instance the answer is 1 and the loop ends at once.
void WaitUntilFinished() {
  while (KrigingIsFinish() == 0) std::this_thread::yield();
}

std::string LibraryPath() {
  char path[PATH_MAX] = {};
  // readlink writes no terminating zero, so the string is built from the returned length. If it
  // fails, the length is -1, the folder stays empty, rfind gives npos, npos + 1 wraps to 0, and
  // the bare library name is left for dlopen to search for.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string folder(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return folder.substr(0, folder.rfind('/') + 1) + "libkriging.so";
}

TEST_F(KrigingExports, LibraryExportsEveryFunctionByItsPlainName) {
  // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
  // load and not a later call.
  void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const char* names[] = {"KrigingCreate",         "KrigingDelete",           "KrigingSetData",
                         "KrigingSetGridCoordinate", "KrigingSetModel",      "KrigingGetModel",
                         "KrigingSetRange",       "KrigingGetRange",         "KrigingSetSill",
                         "KrigingGetSill",        "KrigingSetBlockKriging",  "KrigingCalculate",
                         "KrigingGetEstimation",  "KrigingCalculateInThread", "KrigingGetCurrentProgress",
                         "KrigingGetMaxProgressBar", "KrigingCancel",        "KrigingIsFinish",
                         "KrigingGetValues"};
  // dlsym compares names literally, so a function exported with C++ linkage would be missing under
  // its plain name.
  for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
  // The engine classes stay inside the library.
  EXPECT_EQ(dlsym(library, "_ZN7kriging13KrigingEngine9SetPointsEiPKdS2_S2_"), nullptr);
  dlclose(library);
}

TEST_F(KrigingExports, AnswersWithoutAnInstance) {
  // The sevens here and the nines below are markers: a call that fails for want of an instance
  // must leave the caller's buffers as they were.
  double values[4] = {7, 7, 7, 7};
  const double axis[] = {0.0, 1.0};
  double c0 = 9.0;
  double c = 9.0;
  EXPECT_EQ(KrigingDelete(), 2);
  EXPECT_EQ(KrigingSetData(2, axis, axis, axis), -1);
  EXPECT_EQ(KrigingSetGridCoordinate(2, axis, 2, axis), -1);
  EXPECT_EQ(KrigingSetModel(2), 0);
  EXPECT_EQ(KrigingGetModel(), -1);
  EXPECT_EQ(KrigingSetRange(4.0), 0.0);
  EXPECT_EQ(KrigingGetRange(), 0.0);
  EXPECT_EQ(KrigingSetSill(1.0, 2.0), 0.0);
  EXPECT_EQ(KrigingGetSill(&c0, &c), 0.0);
  EXPECT_EQ(c0, 9.0);
  EXPECT_EQ(c, 9.0);
  EXPECT_EQ(KrigingSetBlockKriging(1), -1);
  EXPECT_EQ(KrigingCalculate(), -1);
  EXPECT_EQ(KrigingGetEstimation(0.5, 0.5), 0.0);
  EXPECT_EQ(KrigingCalculateInThread(), -1);
  EXPECT_EQ(KrigingGetCurrentProgress(), 0);
  EXPECT_EQ(KrigingGetMaxProgressBar(), 0);
  EXPECT_EQ(KrigingCancel(), 0);
  // Answering 1 without an instance lets a caller's polling loop end even if the instance has
  // gone.
  EXPECT_EQ(KrigingIsFinish(), 1);
  EXPECT_EQ(KrigingGetValues(values), -1);
  EXPECT_EQ(values[0], 7.0);
}

TEST_F(KrigingExports, CreateDeleteAndDefaults) {
  EXPECT_EQ(KrigingCreate(), 0);
  EXPECT_EQ(KrigingCreate(), 1);
  EXPECT_EQ(KrigingGetModel(), 0);
  EXPECT_EQ(KrigingGetRange(), 1.0);
  double c0 = 0.0;
  double c = 0.0;
  // The result is the sum of the two parts, 1.0 + 2.0 = 3.0, while the parts come back through the
  // pointers.
  EXPECT_EQ(KrigingGetSill(&c0, &c), 3.0);
  EXPECT_EQ(c0, 1.0);
  EXPECT_EQ(c, 2.0);
  EXPECT_EQ(KrigingGetMaxProgressBar(), 1000);
  EXPECT_EQ(KrigingIsFinish(), 0);

  // The setters for model, range and block mode answer with the value that held before the call,
  // so the second call here returns the 2 set by the first.
  EXPECT_EQ(KrigingSetModel(2), 0);
  EXPECT_EQ(KrigingSetModel(3), 2);
  EXPECT_EQ(KrigingSetRange(5.0), 1.0);
  // A range of zero is refused: the answer is the current 5.0, which stays in force.
  EXPECT_EQ(KrigingSetRange(0.0), 5.0);
  EXPECT_EQ(KrigingGetRange(), 5.0);
  // Unlike the other setters, this one answers with the new sum, 1.0 - 0.5 = 0.5, and not with the
  // previous 3.0.
  EXPECT_EQ(KrigingSetSill(1.0, -0.5), 0.5);
  EXPECT_EQ(KrigingSetBlockKriging(1), 0);
  EXPECT_EQ(KrigingSetBlockKriging(0), 1);
  // With an instance the answer is 1 even though nothing is running; 0 means that there is no
  // instance.
  EXPECT_EQ(KrigingCancel(), 1);

  EXPECT_EQ(KrigingDelete(), 0);
  EXPECT_EQ(KrigingDelete(), 2);
  // A new instance starts from the defaults again.
  EXPECT_EQ(KrigingCreate(), 0);
  EXPECT_EQ(KrigingGetModel(), 0);
  EXPECT_EQ(KrigingGetRange(), 1.0);
}

TEST_F(KrigingExports, SetDataResults) {
  // The count is held apart from the points so that a case can pass a negative count with empty
  // arrays.
  struct Case {
    const char* name;
    int blockMode;
    Points points;
    int n;
    int expected;
    int maxProgress;
  };
  // The third point repeats the first one's position with another value. Two points are kept,
  // hence the expected result 2.
  Points withDuplicate;
  withDuplicate.Add(0, 0, 1);
  withDuplicate.Add(1, 0, 2);
  withDuplicate.Add(0, 0, 3);
  const Case cases[] = {
      {"duplicate, block off", 0, withDuplicate, 3, 2, 1000},
      {"duplicate, block on", 1, withDuplicate, 3, 2, 1000},
      {"no points, block off", 0, Points{}, 0, 0, 1000},
      {"negative count, block off", 0, Points{}, -1, -2, 1000},
      {"no points, block on", 1, Points{}, 0, -1, 1000},
      {"negative count, block on", 1, Points{}, -3, -1, 1000},
      {"150 points, block on", 1, kriging_test::Scattered(150), 150, 150, 1000},
      {"300 points, block on", 1, kriging_test::Scattered(300), 300, 300, 9000},
      {"300 points, block off", 0, kriging_test::Scattered(300), 300, 300, 1000},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(KrigingCreate(), 0) << c.name;
    // The mode has to be set before the data, because the data call makes the block partition. 300
    // points give 3 x 3 blocks of 1000 progress steps, so 9000; 150 points stay one system with
    // 1000.
    KrigingSetBlockKriging(c.blockMode);
    EXPECT_EQ(KrigingSetData(c.n, c.points.x.data(), c.points.y.data(), c.points.z.data()), c.expected) << c.name;
    EXPECT_EQ(KrigingGetMaxProgressBar(), c.maxProgress) << c.name;
    EXPECT_EQ(KrigingDelete(), 0) << c.name;
  }
}

TEST_F(KrigingExports, GridCoordinateResults) {
  ASSERT_EQ(KrigingCreate(), 0);
  const std::vector<double> axis = kriging_test::Axis(7, 0.0, 1.0);
  EXPECT_EQ(KrigingSetGridCoordinate(7, axis.data(), 3, axis.data()), 21);
  EXPECT_EQ(KrigingSetGridCoordinate(-1, axis.data(), 3, axis.data()), -2);
  // INT_MAX * 3 does not fit an int. The size must be refused before the axis is read, since the
  // array holds just 7 values.
  EXPECT_EQ(KrigingSetGridCoordinate(INT_MAX, axis.data(), 3, axis.data()), -2);
}

// The plot control's sequence: create, block mode, data, grid, model, range, sill, worker, poll,
// values, delete.
TEST_F(KrigingExports, ThreadedGridCalculationAsThePlotControlDrivesIt) {
  const std::vector<double> axisX = kriging_test::Axis(31, -1.0, 2.0);
  const std::vector<double> axisY = kriging_test::Axis(21, 0.0, 4.0);
  // The data lie on grid nodes, so the grid must reproduce them there, and the exact comparisons
  // of std::find below can locate them.
  const Points lattice = kriging_test::LatticeSubset(axisX, axisY, 300);
  for (int blockMode : {1, 0}) {
    ASSERT_EQ(KrigingCreate(), 0);
    KrigingSetBlockKriging(blockMode);
    ASSERT_EQ(SetData(lattice), 300);
    ASSERT_EQ(KrigingSetGridCoordinate(31, axisX.data(), 21, axisY.data()), 651);
    KrigingSetModel(1);
    // This range serves the whole-data pass; in block mode a block takes its window's diagonal as
    // its range.
    KrigingSetRange(5.0);
    KrigingSetSill(0.5, 1.5);
    const int full = KrigingGetMaxProgressBar();
    EXPECT_EQ(full, blockMode != 0 ? 9000 : 1000);
    ASSERT_EQ(KrigingCalculateInThread(), 0);
    while (KrigingIsFinish() == 0) {
      EXPECT_LE(KrigingGetCurrentProgress(), full);
      std::this_thread::yield();
    }
    EXPECT_EQ(KrigingGetCurrentProgress(), full);
    std::vector<double> values(651, -1.0);
    ASSERT_EQ(KrigingGetValues(values.data()), 0);
    for (int k = 0; k < lattice.Count(); ++k) {
      const auto ix = std::find(axisX.begin(), axisX.end(), lattice.x[k]) - axisX.begin();
      const auto iy = std::find(axisY.begin(), axisY.end(), lattice.y[k]) - axisY.begin();
      // Values are stored row by row with x running fastest: ix = 2, iy = 3 is at 3 * 31 + 2 = 95.
      EXPECT_NEAR(values[iy * 31 + ix], lattice.z[k], 1e-9) << "block " << blockMode;
    }
    for (double v : values) EXPECT_GT(v, 0.5) << "block " << blockMode;
    // Point estimates use the system solved last. In whole-data mode that one system covers the
    // full grid, so the two ways must agree; after a block pass it would belong to a single block.
    // The result 301 is the system's order, 300 points plus one.
    if (blockMode == 0) {
      // The same system through the synchronous calculation and point estimates.
      ASSERT_EQ(KrigingCalculate(), 301);
      for (int iy = 0; iy < 21; iy += 4) {
        for (int ix = 0; ix < 31; ix += 3) {
          EXPECT_NEAR(KrigingGetEstimation(axisX[ix], axisY[iy]), values[iy * 31 + ix], 1e-12);
        }
      }
    }
    EXPECT_EQ(KrigingDelete(), 0);
  }
}

TEST_F(KrigingExports, PointEstimatesWithoutAGrid) {
  ASSERT_EQ(KrigingCreate(), 0);
  const Points points = kriging_test::Scattered(25);
  ASSERT_EQ(SetData(points), 25);
  KrigingSetModel(2);
  KrigingSetRange(0.6);
  KrigingSetSill(0.0, 1.0);
  // No grid is needed to solve the system; 26 is again the point count plus one.
  ASSERT_EQ(KrigingCalculate(), 26);
  for (int i = 0; i < points.Count(); ++i) EXPECT_NEAR(KrigingGetEstimation(points.x[i], points.y[i]), points.z[i], 1e-9);
}

TEST_F(KrigingExports, CancelEndsARunningCalculation) {
  ASSERT_EQ(KrigingCreate(), 0);
  const Points points = kriging_test::Scattered(100);
  // Four million nodes keep the worker busy long enough for the cancel to arrive before the last
  // node.
  const std::vector<double> axis = kriging_test::Axis(2000, 0.0, 1.0);
  ASSERT_EQ(SetData(points), 100);
  KrigingSetGridCoordinate(2000, axis.data(), 2000, axis.data());
  ASSERT_EQ(KrigingCalculateInThread(), 0);
  while (KrigingGetCurrentProgress() <= 500 && KrigingIsFinish() == 0) std::this_thread::yield();
  // The cancel is a request and the worker may still be running afterwards, so the test waits
  // before it reads anything. Waiting for progress above 500 first ensures that some nodes have
  // been estimated.
  EXPECT_EQ(KrigingCancel(), 1);
  WaitUntilFinished();
  EXPECT_EQ(KrigingGetCurrentProgress(), 1000);
  std::vector<double> values(4000000, -1.0);
  // A cancelled run still counts as a success, unlike a failed one: nodes already done keep their
  // estimates, nodes not reached hold 0, and progress goes to full scale.
  ASSERT_EQ(KrigingGetValues(values.data()), 0);
  EXPECT_GT(values.front(), 0.5);
  EXPECT_EQ(values.back(), 0.0);

  // The cancel request of that run does not stop a later calculation.
  EXPECT_EQ(KrigingCalculate(), 101);
  EXPECT_NEAR(KrigingGetEstimation(points.x[3], points.y[3]), points.z[3], 1e-9);
}

TEST_F(KrigingExports, SingularCalculationsReportFailure) {
  const std::vector<double> axis = kriging_test::Axis(8, 0.0, 1.0);
  for (int blockMode : {0, 1}) {
    ASSERT_EQ(KrigingCreate(), 0);
    KrigingSetBlockKriging(blockMode);
    ASSERT_GT(SetData(kriging_test::Scattered(blockMode != 0 ? 300 : 40)), 0);
    KrigingSetGridCoordinate(8, axis.data(), 8, axis.data());
    // Model 7 lies outside the models 0 to 3 and is accepted here; the failure shows up when the
    // system is solved.
    KrigingSetModel(7);
    if (blockMode == 0) {
      EXPECT_EQ(KrigingCalculate(), -1);
    }
    // Starting the worker succeeds even when its calculation will fail. The failure is reported
    // later, by KrigingGetValues answering -1.
    ASSERT_EQ(KrigingCalculateInThread(), 0);
    WaitUntilFinished();
    std::vector<double> values(64);
    EXPECT_EQ(KrigingGetValues(values.data()), -1) << blockMode;
    // A failed run leaves kriging usable: the instance goes and a new one can be made.
    EXPECT_EQ(KrigingDelete(), 0);
    EXPECT_EQ(KrigingCreate(), 0);
    EXPECT_EQ(KrigingDelete(), 0);
  }
  // Coincident points to rounding make the system singular too.
  ASSERT_EQ(KrigingCreate(), 0);
  // 1e-20 differs from 0.0, so the duplicate check keeps all four points. Yet 1.0 - 1e-20 rounds
  // to 1.0, so the first two points have equal distances to the others and their rows in the
  // system coincide.
  const double x[] = {0.0, 1e-20, 1.0, 0.0};
  const double y[] = {0.0, 0.0, 0.0, 1.0};
  const double z[] = {1.0, 2.0, 3.0, 4.0};
  ASSERT_EQ(KrigingSetData(4, x, y, z), 4);
  EXPECT_EQ(KrigingCalculate(), -1);
}

TEST_F(KrigingExports, DeleteDuringARunEndsTheWorkerAndFreesTheInstance) {
  ASSERT_EQ(KrigingCreate(), 0);
  const Points points = kriging_test::Scattered(200);
  // Nine million nodes make it very likely that the delete comes while the worker is still
  // estimating.
  const std::vector<double> axis = kriging_test::Axis(3000, 0.0, 1.0);
  ASSERT_EQ(SetData(points), 200);
  KrigingSetGridCoordinate(3000, axis.data(), 3000, axis.data());
  ASSERT_EQ(KrigingCalculateInThread(), 0);
  EXPECT_EQ(KrigingDelete(), 0);
  // This is the answer without an instance. The create that follows returns 0 and not 1, which
  // shows that the old instance is gone.
  EXPECT_EQ(KrigingIsFinish(), 1);
  EXPECT_EQ(KrigingCreate(), 0);
}

TEST_F(KrigingExports, DataCallsWaitForARunningWorker) {
  ASSERT_EQ(KrigingCreate(), 0);
  const Points points = kriging_test::Scattered(100);
  const std::vector<double> axis = kriging_test::Axis(300, 0.0, 1.0);
  SetData(points);
  KrigingSetGridCoordinate(300, axis.data(), 300, axis.data());
  ASSERT_EQ(KrigingCalculateInThread(), 0);
  // Reading the values without polling first waits for the worker: the grid is complete.
  std::vector<double> values(90000, 0.0);
  ASSERT_EQ(KrigingGetValues(values.data()), 0);
  EXPECT_NE(KrigingIsFinish(), 0);
  // The last node is the telling one: had the values been copied before the worker finished, it
  // would still hold 0.
  EXPECT_GT(values.back(), 0.5);
}

}  // namespace
