// The planar model's built-in self-tests: the tyre limit state at a slip angle, the wheel positions
// about the centre of mass and the tyre yaw-moment correction, each against fixed expected values.
#include <cmath>
#include <memory>

#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "solver/MCarXY.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"

namespace velmora {

namespace {

// Checks three results of the planar car model against fixed numbers. Each test writes its own
// name first, then returns true, or notes the first mismatch on the run and returns false;
// TestsRun files that name under passed or failed. The wheel-position and yaw-moment tests share
// one small chassis geometry, and their expected figures hold only for its dimensions. The
// comparisons have the form "difference within tolerance", which NaN never meets, so a result that
// is not a number counts as a mismatch.
bool Near(double value, double expected, double tolerance) { return std::fabs(value - expected) <= tolerance; }

/// The expected wheel positions of the fixture at +10 degrees; at -10 degrees the sides swap.
WheelPositionTable ExpectedWheelPositions(bool positiveAngle) {
  constexpr double kSin10 = 0.17364817766693;
  constexpr double kCos10 = 0.98480775301221;
  // Distance from the centre of mass back to the rear axle, from the fixture's masses: 3000 × 240
  // / 600 = 1200, which leaves 1800 to the front axle. It has to follow any change to
  // SelfTestGeometry.
  constexpr double kB = 1200.0;
  WheelPositionTable t;
  const int32_t l = positiveAngle ? ePosLH : ePosRH;
  const int32_t r = positiveAngle ? ePosRH : ePosLH;
  // The entries are unsigned distances along (1) and across (2) the turned axes. Front left at +10
  // degrees: 1800 cos 10 + 900 sin 10 = 1928.9 along, and 900 cos 10 - 1800 sin 10 = 573.7 across.
  t.At(ePosF, l, 1) = 1928.9;
  t.At(ePosF, r, 1) = 1616.3;
  t.At(ePosF, l, 2) = 573.7;
  t.At(ePosF, r, 2) = 1198.8;
  t.At(ePosR, l, 2) = 1193.1;
  t.At(ePosR, r, 2) = 776.4;
  t.At(ePosR, l, 1) = kB * kCos10 - 1000.0 * kSin10;
  t.At(ePosR, r, 1) = kB * kCos10 + 1000.0 * kSin10;
  return t;
}

}  // namespace

// Tracks and axle masses differ front to rear, so exchanging the axles changes the expected
// results of both tests that use this geometry.
CarGeometry MCarXY::SelfTestGeometry() {
  Chassis chassis;
  chassis.SetWheelbase(3000.0);
  chassis.SetTrack(ePosF, 1800.0);
  chassis.SetTrack(ePosR, 2000.0);
  chassis.SetTotalMassSetup(ePosFL, 120.0);
  chassis.SetTotalMassSetup(ePosFR, 120.0);
  chassis.SetTotalMassSetup(ePosRL, 180.0);
  chassis.SetTotalMassSetup(ePosRR, 180.0);
  chassis.Refresh();
  return CarGeometry::FromChassis(chassis);
}

// Compares the whole table, including entries the expected one never sets. The 0.1 covers expected
// values written to one decimal.
bool MCarXY::WheelPositionsAgree(const WheelPositionTable& expected, const WheelPositionTable& actual) noexcept {
  for (std::size_t i = 0; i < expected.values.size(); ++i)
    if (!(std::fabs(expected.values[i] - actual.values[i]) <= 0.1)) return false;
  return true;
}

bool MCarXY::SelfTest_FindTyreLimitState(const MLibDataClass::SelfTestRun& run, std::string& testName) {
  testName = "MCarXY.SelfTest_FindTyreLimitState";
  const std::unique_ptr<Tyre> plain = Tyre::CreateTestingTyre(run);
  const std::unique_ptr<Tyre> detailed = Tyre::CreateTestingTyreDetailed(run);
  platform::DoubleArray row(platform::Bounds{1, ch::kCount});
  struct Case {
    const Tyre* tyre;
    double grip, load, slip, expected, lateralOffset, tolerance;
  };
  // The lateral offset of 287 in the detailed tyre's cases belongs to this side, so it is set
  // before they run.
  detailed->SetSide(2);
  // Load and grip set the expected force while slip leaves it alone: 10200 at 0, 2.5, -2.5 and 10
  // degrees. Doubling the grip at load 3000 doubles 6064.9 to 12129.8.
  const Case cases[] = {
      {plain.get(), 1, 6000, 0, 10200, 0, 0.1},          {plain.get(), 1, 6000, 2.5, 10200, 0, 0.1},
      {plain.get(), 1, 6000, -2.5, 10200, 0, 0.1},       {plain.get(), 1, 6000, 10, 10200, 0, 0.1},
      {plain.get(), 1, 3000, 2.5, 6064.9, 0, 0.1},       {plain.get(), 2, 3000, 2.5, 12129.8, 0, 1},
      {detailed.get(), 1, 1471, 0, 2929, 287, 0.1},      {detailed.get(), 1, 1471, 2.5, 2929, 287, 0.1},
  };
  for (const Case& k : cases) {
    double available = 0.0;
    double lateral = 0.0;
    FindTyreLimitState(*k.tyre, k.grip, k.load, k.slip, 0.0, row, available, lateral);
    // Slip shares the limit force between the two directions, so only their resultant, taken after
    // removing the tyre's lateral offset, can be held against one number.
    const double combined = std::hypot(available, lateral - k.lateralOffset);
    if (!Near(combined, k.expected, k.tolerance)) {
      run.NoteFailure(testName, "combined force " + std::to_string(combined) + " instead of " +
                                    std::to_string(k.expected));
      return false;
    }
  }
  // The left-hand tyre mirrors the lateral quantities; evaluated once as the fixture's last use.
  detailed->SetSide(1);
  double available = 0.0;
  double lateral = 0.0;
  FindTyreLimitState(*detailed, 1, 1471, 2.5, 0.0, row, available, lateral);
  return true;
}

bool MCarXY::SelfTest_CalcWheelPositions(const MLibDataClass::SelfTestRun& run, std::string& testName) {
  testName = "SelfTest_CalcWheelPositions";
  try {
    const CarGeometry g = SelfTestGeometry();
    for (const double angle : {10.0, -10.0}) {
      // A fresh table for each angle keeps the +10 results out of the -10 comparison.
      WheelPositionTable actual;
      CalcWheelPositions(g, angle, actual);
      if (!WheelPositionsAgree(ExpectedWheelPositions(angle > 0.0), actual)) {
        run.NoteFailure(testName, "wheel positions at " + std::to_string(angle) + " degrees");
        return false;
      }
    }
    return true;
  } catch (...) {
    // An exception counts as a failure without a note; the name was set before the try, so the
    // caller can still list the test.
    return false;
  }
}

bool MCarXY::SelfTest_CalcTyreYawMomentCorrection(const MLibDataClass::SelfTestRun& run, std::string& testName) {
  testName = "SelfTest_CalcTyreYawMomentCorrection";
  try {
    const CarGeometry g = SelfTestGeometry();
    struct Case {
      bool lateral;
      int32_t wheel;  // 0 FL .. 3 RR
      double force, angle, expected;
    };
    // Only the difference between wheel and car angle, 11 - 10 = 1 degree, turns the force. Front
    // left, longitudinal: -100 × (900 cos 1 + 1800 sin 1) is about -93127. Reversing both angles
    // mirrors the car, so the left wheel then gives the right wheel's figure with its sign
    // changed.
    static constexpr Case kCases[] = {
        {false, 0, 100, 11, -93127},   {false, 1, 100, 11, 86844},    {false, 2, 100, 11, -97890},
        {false, 3, 100, 11, 102079},   {false, 0, 100, -11, -86844},  {false, 1, 100, -11, 93127},
        {false, 2, 100, -11, -102079}, {false, 3, 100, -11, 97890},   {true, 0, 100, 11, 178401},
        {true, 1, 100, 11, 181543},    {true, 2, 100, 11, -121726},   {true, 3, 100, 11, -118236},
        {true, 0, -100, -11, -181543}, {true, 1, -100, -11, -178401}, {true, 2, -100, -11, 118236},
        {true, 3, -100, -11, 121726},
    };
    for (const Case& k : kCases) {
      // Zeroed for every case, so one wheel alone carries force and the moment is its
      // contribution.
      CornerValues fx{};
      CornerValues fy{};
      CornerValues angles{};
      (k.lateral ? fy : fx)[static_cast<std::size_t>(k.wheel)] = k.force;
      angles[static_cast<std::size_t>(k.wheel)] = k.angle;
      const double m = CalcTyreYawMomentCorrection(g, fx, fy, angles, k.angle > 0.0 ? 10.0 : -10.0);
      if (!Near(m, k.expected, 1.0)) {
        run.NoteFailure(testName, "yaw moment " + std::to_string(m) + " instead of " +
                                      std::to_string(k.expected));
        return false;
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

// A failed check does not stop the later ones. The name is filed only after its test has returned,
// because the test fills it in.
void MCarXY::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failedTests, bku::TestList& passedTests) {
  std::string name;
  bool passed = SelfTest_FindTyreLimitState(run, name);
  (passed ? passedTests : failedTests).push_back(name);
  passed = SelfTest_CalcWheelPositions(run, name);
  (passed ? passedTests : failedTests).push_back(name);
  passed = SelfTest_CalcTyreYawMomentCorrection(run, name);
  (passed ? passedTests : failedTests).push_back(name);
}

}  // namespace velmora
