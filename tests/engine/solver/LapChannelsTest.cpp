// The lap's derived channels on the sample car: the track channels of every row on tracks whose geometry
// is known by hand (a circle, a straight, a bend the other way), the chassis and wheel paths against that
// geometry and the car's dimensions, and the post-processing of a small table filled by hand (sums of
// time, distance, energy and fuel, the time difference, ride heights at the measurement points,
// bookkeeping, hidden channels, the zero-time warning).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SampleCar.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "foundation/ResultsInfo.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "powertrain/PowertrainType.h"
#include "solver/LapChannels.h"
#include "solver/LapResults.h"
#include "solver/LapRows.h"
#include "solver/MChassis.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "utilities/CLog.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using namespace velmora;

namespace {

constexpr double kPi = 3.14159265358979;

/// One element of a hand-made track: end point, radius (0 straight), and what else the test sets.
struct Element {
  double x, y, radius;
  double verticalRadius = 0, grade = 0, bank = 0, energyFunction = 0, energyData = 0;
};

class LapChannels : public solver_testing::SampleCar {
protected:
  Track& TrackModule() { return Event().TrackModule(); }

  /// Replaces the sample's circuit by the elements (each starting where the one before ends; the first
  /// from the last) cut into `segments` segments.
  void UseTrack(const std::vector<Element>& elements, int32_t segments) {
    platform::DoubleArray table(platform::Bounds{0, static_cast<int32_t>(elements.size()) - 1},
                                platform::Bounds{0, 15});
    for (std::size_t r = 0; r < elements.size(); ++r) {
      const auto i = static_cast<int32_t>(r);
      const Element& e = elements[r];
      table(i, Track::eColX) = e.x;
      table(i, Track::eColY) = e.y;
      table(i, Track::eColRadius) = e.radius;
      table(i, Track::eColVerticalRadius) = e.verticalRadius;
      table(i, Track::eColGrade) = e.grade;
      table(i, Track::eColBank) = e.bank;
      table(i, Track::eColGrip) = 1;
      table(i, Track::eColEnergyFunction) = e.energyFunction;
      table(i, Track::eColEnergyData) = e.energyData;
    }
    TrackModule().SetElementDataTable(table);
    TrackModule().SetResolution(segments);
    TrackModule().SetStartElement(1);
    TrackModule().Refresh();
  }
  /// A closed circle of radius r [m] about (0, r), anticlockwise from the origin, in `arcs` elements.
  void UseCircle(double r, int32_t arcs, int32_t segments) {
    std::vector<Element> elements;
    for (int32_t i = 1; i <= arcs; ++i) {
      const double a = -kPi / 2 + 2 * kPi * i / arcs;
      elements.push_back({r * std::cos(a), r + r * std::sin(a), r});
    }
    elements.back().x = 0;
    elements.back().y = 0;
    UseTrack(elements, segments);
  }
  /// A lap table of the track's segments.
  LapResultsTable Table() {
    LapResultsTable t;
    PrepareLapResults(t, TrackModule().SegmentCount());
    return t;
  }
};

// --- track channels -------------------------------------------------------------------------------

TEST_F(LapChannels, OnACircleTheDistanceRunsToTheCircumferenceAndEveryRadiusIsTheCircles) {
  constexpr double r = 150;
  UseCircle(r, 24, 240);
  const int32_t n = TrackModule().SegmentCount();
  ASSERT_GT(n, 100);
  LapResultsTable t = Table();
  t(ch::LDIS, n) = 12345;  // a stale lap distance in the last row does not start the sum
  Lap::PreProcessTrackResults(TrackModule(), t);

  EXPECT_NEAR(t(ch::LDIS, n), 2 * kPi * r, 0.01 * r) << "the last row holds the lap length";
  EXPECT_NEAR(t(ch::LDIS, n), TrackModule().TrackLength(), 1e-6);
  EXPECT_GT(t(ch::LDIS, 1), 0) << "the distance at the end of segment 1, not 0";
  for (int32_t i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(t(ch::TR_R, i), r, 1e-6 * r);
    EXPECT_EQ(t(ch::TR_V, i), Lap::kStraightRadius) << "no change of grade";
    if (i > 1) {
      EXPECT_NEAR(t(ch::LDIS, i) - t(ch::LDIS, i - 1), TrackModule().SegmentLength(i), 1e-9);
    }
  }
  // Run again on the same table: the same values.
  const LapResultsTable first = t;
  Lap::PreProcessTrackResults(TrackModule(), t);
  for (int32_t i = 1; i <= n; ++i) ASSERT_EQ(t(ch::LDIS, i), first(ch::LDIS, i));
}

TEST_F(LapChannels, StraightsReadThirtyKilometresAndABendTheOtherWayANegativeRadius) {
  // A straight, a crest of vertical radius -800 m with bank, grade and an energy function, and a right
  // hander of radius 60 m, closed by straights.
  UseTrack({{200, 0, 0},
            {300, 0, 0, -800, 1.5, 4, 2, 7.5},
            {360, -60, -60},
            {360, -300, 0},
            {0, -300, 0},
            {0, 0, 0}},
           400);
  const Track& track = TrackModule();
  LapResultsTable t = Table();
  Lap::PreProcessTrackResults(track, t);
  bool straight = false, crest = false, rightHander = false;
  int energyRows = 0;
  for (int32_t i = 1; i <= track.SegmentCount(); ++i) {
    SCOPED_TRACE(i);
    const double d = t(ch::LDIS, i) - 0.5 * track.SegmentLength(i);  // the middle of the segment
    if (d < 200) {
      straight = true;
      EXPECT_EQ(t(ch::TR_R, i), 30000.0);
      EXPECT_EQ(t(ch::TR_V, i), 30000.0);
      EXPECT_EQ(t(ch::TR_EF, i), 0);
    } else if (d < 300) {
      crest = true;
      EXPECT_EQ(t(ch::TR_R, i), 30000.0);
      EXPECT_NEAR(t(ch::TR_V, i), -800, 1e-6);
      EXPECT_EQ(t(ch::TR_B, i), 4);
      EXPECT_EQ(t(ch::TR_G, i), 1.5);
      // The element's energy function starts with its first segment.
      if (t(ch::TR_EF, i) != 0) {
        ++energyRows;
        EXPECT_EQ(t(ch::TR_EF, i), 2);
        EXPECT_EQ(t(ch::TR_ED, i), 7.5);
      }
    } else if (d < 300 + kPi * 60 / 2) {
      rightHander = true;
      EXPECT_NEAR(t(ch::TR_R, i), -60, 1e-6);
      EXPECT_NEAR(t(ch::TR_H, i), track.SegmentHeading(i), 0);
    }
  }
  EXPECT_TRUE(straight && crest && rightHander);
  EXPECT_EQ(energyRows, 1);
}

TEST_F(LapChannels, RowsBeyondTheTrackAreSkippedAndTheOthersStillWritten) {
  UseCircle(100, 12, 60);
  const int32_t n = TrackModule().SegmentCount();
  LapResultsTable t;
  PrepareLapResults(t, n + 3);
  t(ch::TR_R, n + 2) = 7;
  EXPECT_NO_THROW(Lap::PreProcessTrackResults(TrackModule(), t));
  EXPECT_NEAR(t(ch::TR_R, n), 100, 1e-6);
  EXPECT_NEAR(t(ch::LDIS, n), TrackModule().TrackLength(), 1e-6);
  EXPECT_EQ(t(ch::TR_R, n + 2), 7) << "a row without a segment keeps what it held";
  EXPECT_EQ(t(ch::LDIS, n + 1), 0);

  // A track of one segment: its distance is its own length.
  UseTrack({{500, 0, 0}}, 1);
  ASSERT_EQ(TrackModule().SegmentCount(), 1);
  LapResultsTable one = Table();
  Lap::PreProcessTrackResults(TrackModule(), one);
  EXPECT_NEAR(one(ch::LDIS, 1), TrackModule().SegmentLength(1), 1e-9);
}

// --- chassis and wheel paths ----------------------------------------------------------------------

/// A solved-looking row: ride heights, tyre deflections, steer angle; wheel roll and pitch preset.
void FillRow(LapResultsTable& t, int32_t i) {
  t(ch::RH_F, i) = 30;
  t(ch::RH_R, i) = 55;
  for (int32_t c = ch::DT_FL; c <= ch::DT_RR; ++c) t(c, i) = 4 + (c - ch::DT_FL);
  t(ch::ST, i) = 5;
  for (const int32_t c : {ch::WFL_RX, ch::WFL_RY, ch::WFR_RX, ch::WFR_RY, ch::WRL_RX, ch::WRL_RY, ch::WRR_RX,
                          ch::WRR_RY})
    t(c, i) = 7;
}

TEST_F(LapChannels, TheChassisFollowsTheCircleAndItsYawRunsOnThroughNorth) {
  constexpr double r = 120;
  UseCircle(r, 24, 96);
  const Track& track = TrackModule();
  const int32_t n = track.SegmentCount();
  LapResultsTable t = Table();
  for (int32_t i = 1; i <= n; ++i) FillRow(t, i);
  Lap::CalcChassisAndWheelPaths(engine_.Run(), Event(), t);

  const VerticalContext c = Context();
  const double h = MChassis::SprungCGHeight(c, 30, 55);
  for (int32_t i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    // The reference point on the circle in plan, h above the road.
    EXPECT_NEAR(std::hypot(t(ch::CH_X, i), t(ch::CH_Y, i) - r * 1000), r * 1000, 1.0);
    EXPECT_NEAR(t(ch::CH_Z, i) - 1000 * track.SegmentZ(i), h, 1e-9);
    // No roll of the reference plane and no rake: the chassis lies as the road does.
    EXPECT_NEAR(t(ch::CH_RX, i), track.SegmentBanking(i), 1e-12);
    EXPECT_NEAR(t(ch::CH_RY, i), track.SegmentGradient(i), 1e-12);
    if (i > 1) {
      // Anticlockwise a little at every segment, never a jump of a whole turn where the circle passes north.
      EXPECT_GE(t(ch::CH_RZ, i) - t(ch::CH_RZ, i - 1), -1e-6);
      EXPECT_LE(t(ch::CH_RZ, i) - t(ch::CH_RZ, i - 1), 10.0);
    }
  }
  EXPECT_GT(t(ch::CH_RZ, n) - t(ch::CH_RZ, 1), 350.0) << "a whole turn over the lap, less its last step";
  EXPECT_LE(t(ch::CH_RZ, n) - t(ch::CH_RZ, 1), 360.0);
}

TEST_F(LapChannels, TheWheelsStandWhereTheCarsDimensionsPutThem) {
  UseCircle(200, 12, 24);
  Chassis& chassis = Event().ChassisModule();
  TyreSet& tyres = Event().TyreSetModule();
  const double toe[4] = {0.2, 0.3, 0.1, 0.4};
  for (int32_t k = 0; k < 4; ++k) tyres.SetToeIn(ePosFL + k, toe[k]);
  const double wb = chassis.Wheelbase(), tf = chassis.Track(ePosF), tr = chassis.Track(ePosR);
  const double fT = chassis.MassPropFrontGrid();
  ASSERT_GT(fT, 0.2);
  ASSERT_LT(fT, 0.8);
  platform::DoubleArray zeros(platform::Bounds{1, ch::kCount});
  const double r0FL = tyres.Tyres(ePosFL).LoadedRadius(0, 0, Event().SuspensionModule().CamberSetup(ePosFL), zeros);

  LapResultsTable t = Table();
  FillRow(t, 3);
  t(ch::DT_FL, 3) = r0FL;                          // the FL wheel's centre on the road
  t(ch::AR_F, 3) = tf * std::tan(2 * kDegToRad);   // the reference plane rolled 2 degrees
  t(ch::RH_RA, 3) = wb * std::tan(1 * kDegToRad);  // and pitched 1 degree nose down
  Lap::CalcChassisAndWheelPaths(engine_.Run(), Event(), t);
  const Track& track = TrackModule();

  EXPECT_NEAR(t(ch::CH_RX, 3), track.SegmentBanking(3) - 2, 1e-6);
  EXPECT_NEAR(t(ch::CH_RY, 3), track.SegmentGradient(3) - 1, 1e-6);
  // Longitudinally: the wheelbase apart, balanced about the centre of mass.
  EXPECT_NEAR(t(ch::WFL_X, 3) - t(ch::WRL_X, 3), wb, 1e-9);
  EXPECT_NEAR(t(ch::WFR_X, 3) - t(ch::WRR_X, 3), wb, 1e-9);
  EXPECT_NEAR(fT * t(ch::WFL_X, 3) + (1 - fT) * t(ch::WRL_X, 3), 0, 1e-9);
  // Laterally: left negative, the track apart.
  EXPECT_NEAR(t(ch::WFR_Y, 3) - t(ch::WFL_Y, 3), tf, 1e-9);
  EXPECT_NEAR(t(ch::WRR_Y, 3) - t(ch::WRL_Y, 3), tr, 1e-9);
  EXPECT_NEAR(t(ch::WRR_Y, 3) + t(ch::WRL_Y, 3), 0, 1e-9);
  EXPECT_LT(t(ch::WRL_Y, 3), 0);
  // Heights: a wheel deflected by its whole radius has its centre on the road, h below the reference point.
  const double h = t(ch::CH_Z, 3) - 1000 * track.SegmentZ(3);
  EXPECT_NEAR(t(ch::WFL_Z, 3), -h, 1e-9);
  const double r0FR = tyres.Tyres(ePosFR).LoadedRadius(0, 0, Event().SuspensionModule().CamberSetup(ePosFR), zeros);
  EXPECT_GT(r0FR, 200);
  EXPECT_NEAR(t(ch::WFR_Z, 3), r0FR - t(ch::DT_FR, 3) - h, 1e-9) << "its radius less its deflection above the road";
  // Yaw: steer with toe-in, rear wheels toe only.
  EXPECT_NEAR(t(ch::WFL_RZ, 3), 5 - 0.2, 1e-12);
  EXPECT_NEAR(t(ch::WFR_RZ, 3), 5 + 0.3, 1e-12);
  EXPECT_NEAR(t(ch::WRL_RZ, 3), -0.1, 1e-12);
  EXPECT_NEAR(t(ch::WRR_RZ, 3), 0.4, 1e-12);
  for (const int32_t c : {ch::WFL_RX, ch::WFL_RY, ch::WFR_RX, ch::WFR_RY, ch::WRL_RX, ch::WRL_RY, ch::WRR_RX,
                          ch::WRR_RY})
    EXPECT_EQ(t(c, 3), 7) << "wheel roll and pitch are not the paths'";
}

TEST_F(LapChannels, APathFailureEndsTheRoutineAndTheRowsBeforeKeepTheirPaths) {
  UseCircle(100, 12, 24);
  const int32_t n = TrackModule().SegmentCount();
  LapResultsTable t;
  PrepareLapResults(t, n + 2);
  t(ch::CH_X, n + 2) = 3;
  EXPECT_EQ(testing_support::Catch([&] { Lap::CalcChassisAndWheelPaths(engine_.Run(), Event(), t); }).number, 9);
  EXPECT_NE(t(ch::CH_X, n / 2), 0);
  EXPECT_NE(t(ch::WFL_X, n), 0);
  EXPECT_EQ(t(ch::CH_X, n + 2), 3) << "a row after the failure keeps what it held";
}

TEST_F(LapChannels, TheCellsOfALapTableAreItsElementsAndAnyOtherRowOrShapeGoesThroughItsChecks) {
  // Rows from 1 and every channel: each cell is the table's element; a row outside raises as the table does.
  // Fewer channels, or rows from 0: every cell is still the table's element and the checks still raise.
  struct Shape {
    const char* name;
    platform::Bounds channels, rows;
  };
  const Shape shapes[] = {{"a lap table", {1, ch::kCount}, {1, 4}},
                          {"fewer channels", {1, ch::QTIS}, {1, 4}},
                          {"rows from 0", {1, ch::kCount}, {0, 3}}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    LapResultsTable t(shape.channels, shape.rows);
    const Lap::rows::LapCells cells(t);
    for (int32_t i = shape.rows.lower; i <= shape.rows.upper; ++i)
      for (const int32_t k : {int32_t{1}, int32_t{ch::QTI}, shape.channels.upper}) {
        cells(k, i) = 100.0 * i + k;
        EXPECT_EQ(&cells(k, i), &t(k, i)) << "channel " << k << " row " << i;
        EXPECT_EQ(t(k, i), 100.0 * i + k);
      }
    for (const int32_t row : {shape.rows.lower - 1, shape.rows.upper + 1}) {
      EXPECT_EQ(testing_support::Catch([&] { cells(ch::QTI, row) = 1; }).number, 9) << "row " << row;
    }
    if (shape.channels.upper < ch::kCount) {
      EXPECT_EQ(testing_support::Catch([&] { cells(ch::kCount, 1) = 1; }).number, 9) << "a channel it lacks";
    }
  }
}

}  // namespace

// --- post-processing ------------------------------------------------------------------------------

namespace {

/// The sample car on a circle of 5 segments, with a run log whose lines the test collects.
class LapPostProcess : public LapChannels {
protected:
  void SetUp() override {
    LapChannels::SetUp();
    UseCircle(100, 5, 5);
    ASSERT_EQ(TrackModule().SegmentCount(), 5);
    bku::CLog& log = engine_.RunLog();
    log.Initialise(dir_.File("log.txt"), 50000, true, false, platform::Variant("test"));
    log.StartLogging();
    log.EntryLogged.Subscribe([this](const std::string& line, bku::ELogAction level) {
      if (level == bku::logException) warnings.push_back(line);
    });
    MDataChannels::Init(engine_.Channels());  // the catalogue as the engine's start-up makes it
    engine_.SetRunMode(4);
  }
  /// A solved-looking lap: segment times, engine speed and torque, throttle, rev limiter on rows 2 and 5.
  LapResultsTable SolvedLap() {
    LapResultsTable t = Table();
    const double qti[5] = {1.5, 0.75, 2.0, 1.25, 0.5};
    const double rpm[5] = {9000, 10500, 7000, 8000, 11000};
    const double et[5] = {250, 230, 180, 0, 210};
    for (int32_t i = 1; i <= 5; ++i) {
      t(ch::QTI, i) = qti[i - 1];
      t(ch::RPM, i) = rpm[i - 1];
      t(ch::ET, i) = et[i - 1];
      t(ch::THR, i) = et[i - 1] > 0 ? 1.0 : 0.0;
      t(ch::LMT, i) = (i == 2 || i == 5) ? 1 : 0;
      t(ch::SA_F, i) = 1.0 + i;
      t(ch::SA_R, i) = 0.25 * i;
    }
    return t;
  }
  void Run(LapResultsTable& t, const LapResultsTable& reference = LapResultsTable()) {
    EXPECT_NO_THROW(Lap::PostProcessLapResults(engine_.Run(), Event(), t, reference));
  }

  testing_support::ScratchFolder dir_;
  std::vector<std::string> warnings;
};

TEST_F(LapPostProcess, TimeDistanceEnergyAndFuelAccumulateToTheirHandSums) {
  Event().EnergyModule().SetPowertrainType(ePowertrainConventional);
  LapResultsTable t = SolvedLap();
  t(ch::QTIS, 5) = 99;  // a stale time sum in the last row does not start the sum
  Run(t);
  double time = 0, energy = 0, fuel = 0, revLimit = 0;
  for (int32_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    time += t(ch::QTI, i);
    EXPECT_NEAR(t(ch::QTIS, i), time, 1e-12);
    const double power = 2 * kPi * t(ch::RPM, i) / 60 * t(ch::ET, i);  // torque times angular speed
    EXPECT_NEAR(t(ch::EP, i), power, 1e-6 * power + 1e-9);
    energy += power * t(ch::QTI, i);
    EXPECT_NEAR(t(ch::EE, i), energy, 1e-6 * energy);
    // Fuel over the row is its rate (kg/h) for the row's time.
    fuel += t(ch::FCR, i) * t(ch::QTI, i) / 3600;
    EXPECT_NEAR(t(ch::FCT, i), fuel, 1e-12 + 1e-9 * fuel);
    if (t(ch::LMT, i) != 0) revLimit += t(ch::QTI, i);
    EXPECT_EQ(t(ch::QSEG, i), i);
    EXPECT_EQ(t(ch::QTCK, i), i % 2 == 1 ? 1 : 0);
    EXPECT_NEAR(t(ch::SA_D, i), t(ch::SA_F, i) - t(ch::SA_R, i), 1e-15);
  }
  EXPECT_NEAR(t(ch::LDIS, 5), TrackModule().TrackLength(), 1e-9);
  EXPECT_NEAR(engine_.Results().TimeOnRevLimit(), revLimit, 1e-15);
  EXPECT_NEAR(revLimit, 0.75 + 0.5, 1e-15);
  EXPECT_GT(t(ch::FCR, 1), 0) << "an engine under power burns fuel";
  EXPECT_GT(t(ch::FCR, 1), t(ch::FCR, 3)) << "and more at more power";
  EXPECT_EQ(t(ch::FCR, 4), 0) << "none without power";
  EXPECT_GT(t(ch::FCT, 5), 0);
  // The car's figures lie in a racing engine's band: 200 to 400 g/kWh at full power.
  const double bsfc = t(ch::FCR, 1) / (t(ch::EP, 1) / 1000) * 1000;
  EXPECT_GT(bsfc, 150);
  EXPECT_LT(bsfc, 450);
}

TEST_F(LapPostProcess, AnAllElectricCarBurnsNoFuelButItsPowerAndEnergyAreStillDerived) {
  Event().EnergyModule().SetPowertrainType(ePowertrainAllElectric);
  LapResultsTable t = SolvedLap();
  Run(t);
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(t(ch::FCT, i), 0);
    EXPECT_EQ(t(ch::FCR, i), 0);
  }
  EXPECT_GT(t(ch::EP, 1), 0);
  EXPECT_GT(t(ch::EE, 5), t(ch::EE, 1));
}

TEST_F(LapPostProcess, TheTimeDifferenceIsTakenOnlyAgainstACompletedLapOfAsManySegments) {
  LapResultsTable reference;
  PrepareLapResults(reference, 5);
  for (int32_t i = 1; i <= 5; ++i) reference(ch::QTIS, i) = 1.0 * i;
  LapResultsTable shorter;
  PrepareLapResults(shorter, 4);
  LapResultsTable longer;
  PrepareLapResults(longer, 6);
  for (int32_t i = 1; i <= 4; ++i) shorter(ch::QTIS, i) = 1.0 * i;
  for (int32_t i = 1; i <= 6; ++i) longer(ch::QTIS, i) = 1.0 * i;
  struct Case {
    const char* what;
    const LapResultsTable* reference;
    bool dataGood;
    bool written;
  };
  const LapResultsTable empty;
  for (const Case c : {Case{"same segments", &reference, true, true}, Case{"no reference", &empty, true, false},
                       Case{"fewer segments", &shorter, true, false}, Case{"more segments", &longer, true, false},
                       Case{"lap not good", &reference, false, false}}) {
    SCOPED_TRACE(c.what);
    engine_.SetDataGood(c.dataGood);
    LapResultsTable t = SolvedLap();
    Run(t, *c.reference);
    for (int32_t i = 1; i <= 5; ++i)
      EXPECT_NEAR(t(ch::TDIFF, i), c.written ? t(ch::QTIS, i) - 1.0 * i : 0.0, 1e-12) << i;
  }
}

TEST_F(LapPostProcess, RideHeightsMoveAlongThePlaneOfTheCarToTheMeasurementPoints) {
  Chassis& chassis = Event().ChassisModule();
  const double wb = chassis.Wheelbase(), tf = chassis.Track(ePosF), tr = chassis.Track(ePosR);
  // The car's underside as a plane: height at x forward of the front axle and y to the right [mm].
  const auto plane = [](double x, double y) { return 30 + 0.01 * x + 0.02 * y; };
  const auto fill = [&](LapResultsTable& t) {
    t(ch::RH_F, 2) = plane(0, 0);
    t(ch::RH_R, 2) = plane(-wb, 0);
    t(ch::RH_FL, 2) = plane(0, -tf / 2);
    t(ch::RH_FR, 2) = plane(0, tf / 2);
    t(ch::RH_RL, 2) = plane(-wb, -tr / 2);
    t(ch::RH_RR, 2) = plane(-wb, tr / 2);
  };
  struct Case {
    const char* what;
    double xF, xR, yF, yR;
  };
  for (const Case c : {Case{"at the axles, no lateral correction", 0, 0, 0, 0},
                       Case{"ahead and behind, inboard", 150, -80, 200, 300},
                       Case{"half the track: no lateral change", -100, 120, tf / 2, tr / 2}}) {
    SCOPED_TRACE(c.what);
    chassis.SetRHMeasurementPointX(ePosF, c.xF);
    chassis.SetRHMeasurementPointX(ePosR, c.xR);
    chassis.SetRHMeasurementPointY(ePosF, c.yF);
    chassis.SetRHMeasurementPointY(ePosR, c.yR);
    LapResultsTable t = SolvedLap();
    fill(t);
    Run(t);
    // Y of 0 means no lateral correction: the corner keeps its own lateral place.
    const double yFL = c.yF != 0 ? -c.yF : -tf / 2, yRL = c.yR != 0 ? -c.yR : -tr / 2;
    EXPECT_NEAR(t(ch::RH_F, 2), plane(c.xF, 0), 1e-9);
    EXPECT_NEAR(t(ch::RH_R, 2), plane(-wb + c.xR, 0), 1e-9);
    EXPECT_NEAR(t(ch::RH_FL, 2), plane(c.xF, yFL), 1e-9);
    EXPECT_NEAR(t(ch::RH_FR, 2), plane(c.xF, -yFL), 1e-9);
    EXPECT_NEAR(t(ch::RH_RL, 2), plane(-wb + c.xR, yRL), 1e-9);
    EXPECT_NEAR(t(ch::RH_RR, 2), plane(-wb + c.xR, -yRL), 1e-9);
  }
}

TEST_F(LapPostProcess, ChannelsHiddenInTheRunModeReadMinus99AndThePathsComeLast) {
  for (const int32_t mode : {4, 2}) {
    SCOPED_TRACE(mode);
    engine_.SetRunMode(mode);
    LapResultsTable t = SolvedLap();
    Run(t);
    int32_t hidden = 0;
    for (const auto& channel : engine_.Channels()) {
      const int32_t c = channel->Index();
      if (c > ch::kCount) continue;
      if (!channel->IsVisible()) {
        ++hidden;
        for (int32_t i = 1; i <= 5; ++i) ASSERT_EQ(t(c, i), Lap::kHiddenChannel) << c << " row " << i;
      } else {
        EXPECT_NE(t(c, 1), Lap::kHiddenChannel) << c;
      }
    }
    if (mode == 4) {
      EXPECT_EQ(hidden, 0) << "the lap simulation shows every channel";
    }
    if (mode == 2) {
      EXPECT_GT(hidden, 20) << "the sweep hides the lap's own channels";
      EXPECT_EQ(t(ch::LDIS, 1), Lap::kHiddenChannel);
    }
    EXPECT_NE(t(ch::CH_X, 2), Lap::kHiddenChannel);
    EXPECT_NE(t(ch::CH_X, 2), 0) << "the paths are written after the fill";
  }
}

TEST_F(LapPostProcess, KeptTrackChannelsAreLeftAsTheRowsHoldThemAndEveryOtherChannelIsDerivedAlike) {
  // The solved lap with stale track channels in every row: written again, they are the track's; kept, they
  // stay as they were (the last row's distance too, which the written sum starts from 0), and no other
  // channel of any row differs between the two.
  LapResultsTable stale = SolvedLap();
  for (int32_t i = 1; i <= 5; ++i)
    for (int32_t k = ch::LDIS; k <= ch::TR_ED; ++k) stale(k, i) = 1000.0 * k + i;
  LapResultsTable track = Table();
  Lap::PreProcessTrackResults(TrackModule(), track);
  LapResultsTable written = stale, kept = stale;
  EXPECT_NO_THROW(Lap::PostProcessLapResults(engine_.Run(), Event(), written, LapResultsTable()));
  EXPECT_NO_THROW(Lap::PostProcessLapResults(engine_.Run(), Event(), kept, LapResultsTable(), Lap::eTrackChannelsKept));
  for (int32_t i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    for (int32_t k = 1; k <= ch::kCount; ++k) {
      if (k >= ch::LDIS && k <= ch::TR_ED) {
        EXPECT_EQ(written(k, i), track(k, i)) << "written, channel " << k;
        EXPECT_EQ(kept(k, i), stale(k, i)) << "kept, channel " << k;
      } else {
        EXPECT_EQ(kept(k, i), written(k, i)) << "channel " << k;
      }
    }
  }
  EXPECT_NEAR(written(ch::LDIS, 5), TrackModule().TrackLength(), 1e-9);
  EXPECT_GT(kept(ch::CH_X, 2), 0) << "the paths still come last";
}

TEST_F(LapPostProcess, AZeroSegmentTimeIsReportedOnceWhileTheEngineIsLoaded) {
  LapResultsTable t = SolvedLap();
  t(ch::QTI, 3) = 0;
  t(ch::QTI, 4) = 0;
  Run(t);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Time taken for segment 3 = 0. This indicates a problem in the simulation. This "
                             "warning will not be repeated."),
            std::string::npos)
      << warnings[0];
  EXPECT_NEAR(t(ch::QTIS, 5), 1.5 + 0.75 + 0.5, 1e-12) << "the rows are still processed";
  LapResultsTable next = SolvedLap();
  next(ch::QTI, 1) = 0;
  Run(next);
  EXPECT_EQ(warnings.size(), 1u) << "a later lap writes nothing more";
}

TEST_F(LapPostProcess, AZeroSegmentTimeWarnedByOneEngineIsStillWarnedByAnotherBesideIt) {
  testing_support::TestEngine other;  // a second engine, its run log open as a run opens it
  std::vector<std::string> otherWarnings;
  bku::CLog& log = other.RunLog();
  log.Initialise(dir_.File("other log.txt"), 50000, true, false, platform::Variant("test"));
  log.StartLogging();
  log.EntryLogged.Subscribe([&](const std::string& line, bku::ELogAction level) {
    if (level == bku::logException) otherWarnings.push_back(line);
  });
  MDataChannels::Init(other.Channels());
  LapResultsTable t = SolvedLap();
  t(ch::QTI, 2) = 0;
  Run(t);
  ASSERT_EQ(warnings.size(), 1u);
  LapResultsTable u = SolvedLap();
  u(ch::QTI, 4) = 0;
  EXPECT_NO_THROW(Lap::PostProcessLapResults(other.Run(), Event(), u, LapResultsTable()));
  ASSERT_EQ(otherWarnings.size(), 1u) << "the first engine's warning does not silence the other's";
  EXPECT_NE(otherWarnings[0].find("Time taken for segment 4 = 0."), std::string::npos) << otherWarnings[0];
  EXPECT_EQ(warnings.size(), 1u) << "the other engine writes to its own log";
  LapResultsTable again = SolvedLap();
  again(ch::QTI, 1) = 0;
  EXPECT_NO_THROW(Lap::PostProcessLapResults(other.Run(), Event(), again, LapResultsTable()));
  EXPECT_EQ(otherWarnings.size(), 1u) << "each engine warns once";
}

}  // namespace
