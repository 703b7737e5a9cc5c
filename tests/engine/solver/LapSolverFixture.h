// The sample single-seater made hand-calculable for the lap's solvers: no energy system, fixed aero
// coefficients, a flat engine torque, a fixed rolling radius and tyres whose friction does not depend on
// load or camber, on a small track built for the test (a straight, a circle, an oval). The run's powertrain
// model, lap context and solver are made on it, with a results table holding the track channels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EventFiles.h"
#include "SampleCar.h"
#include "TestSupport.h"
#include "foundation/ChannelIndex.h"
#include "foundation/Positions.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "solver/LapChannels.h"
#include "solver/LapSegment.h"
#include "solver/LapSolver.h"
#include "solver/LapState.h"
#include "solver/StateRequest.h"
#include "solver/MCarZ.h"
#include "solver/MPowertrain.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CLog.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace solver_testing {

/// One element of a test track: its length, turn radius and grip modifier.
using TrackPiece = testing_support::event_files::CoursePiece;

class LapSolverTest : public SampleCar {
public:
  // The car's figures for hand calculations.
  static constexpr double kCdA = 1.12;       ///< drag area [m²]
  static constexpr double kClA = 3.9;        ///< downforce area [m²]
  static constexpr double kRefArea = 1.5;    ///< [m²]
  static constexpr double kTorque = 480;     ///< engine torque at any speed, full throttle [N·m]
  static constexpr double kRadius = 330;     ///< rolling radius [mm]
  static constexpr double kMu = 1.5;         ///< tyre friction, any load and camber

  void SetUp() override {
    SampleCar::SetUp();
    if (HasFatalFailure()) return;
    using namespace velmora;
    bku::CLog& log = engine_.RunLog();
    log.Initialise(dir_.File("log.txt"), 500000, false, false, platform::Variant("test"));
    log.StartLogging();
    SimEvent& event = Event();
    event.SetPowertrainType(0);
    event.EnergyModule().Refresh();
    Aero& aero = event.AeroModule();
    aero.SetIsFixedAero(true);
    aero.SetRefArea(kRefArea);
    aero.SetFixedCx(kCdA / kRefArea);
    aero.SetFixedCz(kClA / kRefArea);
    aero.SetFixedBalance(45);
    aero.Refresh();
    SetTorque(kTorque);
    for (int32_t p = ePosFL; p <= ePosRR; ++p) {
      Tyre& tyre = event.TyreSetModule().Tyres(p);
      tyre.SetIsFixedRollingRadius(true);
      tyre.SetRollingRadius(kRadius);
      SetFriction(tyre, kMu);
    }
    event.TyreSetModule().Refresh();
  }

  /// A flat engine torque [N·m] from 0 to 20000 rpm.
  void SetTorque(double torque) {
    velmora::Engine& engine = Event().EngineModule();
    engine.SetNoEnvCompensation(true);
    engine.SetOutputModifier(1);
    platform::DoubleArray map(platform::Bounds{0, 3}, platform::Bounds{0, 2});
    map(0, 1) = 0;
    map(0, 2) = 1;
    const double rpm[] = {0, 0, 10000, 20000};
    for (int32_t r = 1; r <= 3; ++r) {
      map(r, 0) = rpm[r];
      map(r, 1) = 0;
      map(r, 2) = torque;
    }
    engine.SetTorqueDataTable(velmora::eUCTorque_N_m, map);
    engine.Refresh();
  }

  /// Lateral force -load x mu x tanh(slip / 1 deg) at every load and camber of the tyre's own table.
  static void SetFriction(velmora::Tyre& tyre, double mu) {
    platform::DoubleArray t = tyre.LateralForceDataTable();
    for (int32_t k = t.LBound(3) + 1; k <= t.UBound(3); ++k)
      for (int32_t i = t.LBound(1) + 1; i <= t.UBound(1); ++i)
        for (int32_t j = t.LBound(2) + 1; j <= t.UBound(2); ++j)
          t(i, j, k) = -t(0, j, k) * mu * std::tanh(t(i, 0, k) / 1.0);
    tyre.SetLateralForceDataTable(t);
    tyre.Refresh();
  }

  /// Replaces the track by the pieces, one after the other from the origin heading along +x, cut into
  /// segments of about `segmentLength` metres; level and unbanked.
  void BuildTrack(const std::vector<TrackPiece>& pieces, double segmentLength) {
    double total = 0;
    for (const TrackPiece& p : pieces) total += p.length;
    const platform::DoubleArray table = testing_support::event_files::CourseElementTable(pieces);
    velmora::Track& track = Event().TrackModule();
    track.SetElementDataTable(table);
    track.SetStartElement(1);
    track.SetResolution(static_cast<int32_t>(std::lround(total / segmentLength)));
    track.Refresh();
  }

  /// The run's models on the event as it is now, taking the shortcuts given, and a results table with the track
  /// channels.
  void MakeSolver(const velmora::LapShortcuts& shortcuts = {}) {
    using namespace velmora;
    MCarZ::PrepareVirtualStruts(Event());
    powertrain_ = std::make_unique<MPowertrain>(engine_.Run(), Event());
    powertrain_->InitPowertrain();
    context_ = std::make_unique<LapContext>(engine_.Run(), Event(), *powertrain_, nullptr, shortcuts);
    solver_ = std::make_unique<Lap::LapSolver>(*context_, nullptr);
    PrepareLapResults(results_, Event().TrackModule().SegmentCount());
    Lap::PreProcessTrackResults(Event().TrackModule(), results_);
  }

  /// The highest speed [m/s] on radius r at which each axle carries its share of the centripetal force
  /// (by the mass distribution) within mu times its weight and downforce (downforce area clA, split 45 %
  /// front); the driven rear also carries the thrust against drag and rolling resistance within the same
  /// friction circle.
  double FrictionLimit(double r, double clA = kClA) const {
    const velmora::Chassis& chassis = Event().ChassisModule();
    const double m = Mass();
    const double front = chassis.TotalMassGrid(velmora::ePosF) / m;
    const double lift = 0.5 * Density() * clA;
    const double drag = 0.5 * Density() * kCdA;
    const double crr = RollingResistance();
    const auto holds = [&](double v) {
      const double v2 = v * v;
      const double fy = m * v2 / r;
      const double zF = front * m * kG + 0.45 * lift * v2;
      const double zR = (1 - front) * m * kG + 0.55 * lift * v2;
      const double fx = drag * v2 + crr * (zF + zR);
      return front * fy <= kMu * zF && std::hypot((1 - front) * fy, fx) <= kMu * zR;
    };
    double lo = 1, hi = 150;
    while (hi - lo > 1e-6) (holds((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
    return lo;
  }
  /// The highest speed [m/s] on radius r at which each axle carries its share of the centripetal force (by
  /// the mass distribution) within mu times its weight and downforce, with no longitudinal force asked of
  /// the tyres: no car on those tyres is on the curve any faster, whatever it does with its brakes.
  double LateralLimit(double r, double clA = kClA) const {
    const velmora::Chassis& chassis = Event().ChassisModule();
    const double m = Mass();
    const double front = chassis.TotalMassGrid(velmora::ePosF) / m;
    const double lift = 0.5 * Density() * clA;
    // Front share f of m v^2 / r within mu (f m g + 0.45 lift v^2): v^2 (f m / r - 0.45 mu lift) <= mu f m g.
    const auto axle = [&](double share, double aeroShare) {
      const double denominator = share * m / r - aeroShare * kMu * lift;
      return denominator > 0 ? std::sqrt(kMu * share * m * kG / denominator) : 1e9;
    };
    return std::min(axle(front, 0.45), axle(1 - front, 0.55));
  }
  /// The car's own steady cornering limit on a segment: the highest speed at which its cornering state,
  /// settled (seeded with itself twenty times), holds the speed with no longitudinal deceleration.
  double SteadyLimit(int32_t segment) {
    const auto holds = [&](double v) {
      velmora::StateRequest request = velmora::Lap::FillCorneringRequest(segment, 0);
      request.Speed = v;
      request.DrivenWheelSpeed = v;
      velmora::StateRow row{};
      for (int32_t k = 0; k < 20; ++k) {
        if (k > 0) velmora::Lap::SeedStateRequest(row, request);
        if (!velmora::Lap::CalcState(*context_, request, row)) return false;
      }
      return row[velmora::ch::AX] >= -0.001;
    };
    double lo = 5, hi = 120;
    while (hi - lo > 1e-4) (holds(0.5 * (lo + hi)) ? lo : hi) = 0.5 * (lo + hi);
    return lo;
  }

  /// Speeds at a row's start and end [m/s] from its own kinematics (a braking row holds its start speed).
  std::pair<double, double> EntryExit(int32_t s) const {
    const double sp = results_(velmora::ch::SP, s);
    const double ax = results_(velmora::ch::AX, s);
    const double length = Event().TrackModule().SegmentLength(s);
    if (std::lround(results_(velmora::ch::QSEN, s)) == velmora::eSenseBraking)
      return {sp, std::sqrt(std::max(0.0, sp * sp + 2 * ax * length))};
    return {std::sqrt(std::max(0.0, sp * sp - 2 * ax * length)), sp};
  }

  velmora::SimEvent& Event() const { return *event_; }
  double Mass() const { return Event().ChassisModule().TotalMassGrid(velmora::ePosT); }
  double Density() const { return Event().EnvironmentModule().Density(); }
  double RollingResistance() const { return Event().TyreSetModule().Tyres(velmora::ePosFL).RollingResistanceCoeff(); }

  testing_support::ScratchFolder dir_;
  std::unique_ptr<velmora::MPowertrain> powertrain_;
  std::unique_ptr<velmora::LapContext> context_;
  std::unique_ptr<velmora::Lap::LapSolver> solver_;
  velmora::LapResultsTable results_;
};

}  // namespace solver_testing
