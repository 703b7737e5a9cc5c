// Builds a complete event on disk for tests and benchmarks: every module (and the components they
// name) written by its own writer into one folder, and the event file naming them. Header-only, so
// that test and benchmark programs of any engine folder can use it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "event/SimEvent.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace testing_support {

/// What the event on disk holds.
struct EventFileOptions {
  /// Segments aimed at for the 5 km circuit (its Resolution).
  int32_t trackSegments = 200;
  /// Ride-height points of the aero map in each direction (0: fixed aero, no map file).
  int32_t aeroMapPoints = 0;
  /// Every corner names the bump rubber "rubber" (written as "rubber.rub").
  bool bumpRubbers = false;
  /// The powertrain type (an energy file is written whatever the type).
  int32_t powertrainType = 0;
};

/// The file names the builder gives the modules.
struct EventFileNames {
  static constexpr const char* kEvent = "event.evt";
  static constexpr const char* kAero = "aero.aro";
  static constexpr const char* kChassis = "chassis.cha";
  static constexpr const char* kEnergy = "energy.egy";
  static constexpr const char* kEngine = "engine.eng";
  static constexpr const char* kEnvironment = "environment.env";
  static constexpr const char* kGearbox = "gearbox.gbx";
  static constexpr const char* kSuspension = "suspension.sus";
  static constexpr const char* kTrack = "track.trk";
  static constexpr const char* kTyreSet = "tyreset.tyr";
  static constexpr const char* kTyre = "tyre.td1";
  static constexpr const char* kAeroMap = "map.ext";
  static constexpr const char* kBumpRubber = "rubber.rub";
};

namespace event_files {

/// A closed 5 km stadium circuit: two straights of 10 elements and two half circles of radius 200 m in
/// 20 arcs each, with grade, bank and grip on every element.
inline void BuildCircuit(velmora::Track& track, int32_t segments) {
  constexpr double kRadius = 200;
  constexpr double kPi = 3.14159265358979;
  const double straight = (5000 - 2 * kPi * kRadius) / 2;
  std::vector<std::vector<double>> rows;  // x, y, radius
  for (int i = 1; i <= 10; ++i) rows.push_back({straight * i / 10, 0, 0});
  for (int i = 1; i <= 20; ++i) {
    const double a = -kPi / 2 + kPi * i / 20;
    rows.push_back({straight + kRadius * std::cos(a), kRadius + kRadius * std::sin(a), kRadius});
  }
  for (int i = 1; i <= 10; ++i) rows.push_back({straight * (10 - i) / 10, 2 * kRadius, 0});
  for (int i = 1; i <= 20; ++i) {
    const double a = kPi / 2 + kPi * i / 20;
    rows.push_back({kRadius * std::cos(a), kRadius + kRadius * std::sin(a), kRadius});
  }
  rows.back() = {0, 0, kRadius};
  platform::DoubleArray table(platform::Bounds{0, static_cast<int32_t>(rows.size()) - 1}, platform::Bounds{0, 15});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto i = static_cast<int32_t>(r);
    table(i, velmora::Track::eColX) = rows[r][0];
    table(i, velmora::Track::eColY) = rows[r][1];
    table(i, velmora::Track::eColRadius) = rows[r][2];
    table(i, velmora::Track::eColGrade) = 0.5 * std::sin(0.3 * i);
    table(i, velmora::Track::eColBank) = rows[r][2] != 0 ? 3 : 0;
    table(i, velmora::Track::eColGrip) = 1;
  }
  track.SetElementDataTable(table);
  track.SetResolution(segments);
}

/// One element of a short level, unbanked course: its length [m], turn radius [m] (0 straight, positive
/// anticlockwise), grip factor and energy-function code (1 boost on, 1000 boost off) with its data.
struct CoursePiece {
  double length;
  double radius;
  double grip = 1;
  int32_t energy = 0;
  double energyData = 0;
};

/// The element table of the pieces, one after the other from the origin heading along +x.
inline platform::DoubleArray CourseElementTable(const std::vector<CoursePiece>& pieces) {
  using velmora::Track;
  platform::DoubleArray table(platform::Bounds{0, static_cast<int32_t>(pieces.size()) - 1}, platform::Bounds{0, 15});
  double x = 0, y = 0, heading = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const CoursePiece& p = pieces[k];
    if (p.radius == 0) {
      x += p.length * std::cos(heading);
      y += p.length * std::sin(heading);
    } else {
      const double turn = p.length / p.radius;
      x += p.radius * (std::sin(heading + turn) - std::sin(heading));
      y -= p.radius * (std::cos(heading + turn) - std::cos(heading));
      heading += turn;
    }
    const auto i = static_cast<int32_t>(k);
    table(i, Track::eColX) = x;
    table(i, Track::eColY) = y;
    table(i, Track::eColRadius) = p.radius;
    table(i, Track::eColGrip) = p.grip;
    table(i, Track::eColEnergyFunction) = p.energy;
    table(i, Track::eColEnergyData) = p.energyData;
  }
  return table;
}

/// One piece of the road course below: a straight of a length, or a corner of `arcs` arcs whose radius
/// runs linearly from its entry to its apex (over the first `apexAt` of the turn) and on to its exit.
struct CourseSection {
  double length;       ///< straight [m] (split into pieces of at most 20 m); -1: solved to close the lap
  double entryRadius;  ///< 0 for a straight [m]
  double apexRadius;
  double exitRadius;
  double angle;        ///< turn [deg], positive left; 0 on the last corner: closes the heading
  double apexAt;       ///< share of the turn before the apex
  int32_t arcs;
  int32_t energy;      ///< energy-function code on the first element (1 boost on, 1000 boost off)
};

/// A closed 5.3 km road course of 528 elements in the manner of a Grand Prix circuit, clockwise: corners
/// that tighten into a late apex (the first corner, the hairpin, the long right before the last straight),
/// corners that open after an early apex, esses, a fast sweeper, and straights of 20 m pieces. Boost
/// onsets (120 kW) on the main and back straights. The two free straights and the last corner's turn
/// close the lap.
inline platform::DoubleArray GrandPrixElementTable() {
  constexpr double kPi = 3.14159265358979;
  constexpr double kFree = -1;
  const std::vector<CourseSection> sections = {
      {kFree, 0, 0, 0, 0, 0, 0, 1},              // main straight (boost on)
      {0, -140, -35, -45, 90, 0.75, 48, 1000},   // T1: tightens into a late apex
      {300, 0, 0, 0, 0, 0, 0, 0},
      {0, 50, 50, 160, 70, 0.2, 36, 0},          // T2: opens after an early apex
      {400, 0, 0, 0, 0, 0, 0, 0},
      {0, -70, -17, -30, 170, 0.7, 72, 0},       // T3: hairpin, tightening
      {900, 0, 0, 0, 0, 0, 0, 1},                // back straight (boost on)
      {0, 60, 45, 70, 60, 0.5, 28, 1000},        // T4, T5: esses
      {0, -55, -40, -90, 80, 0.4, 32, 0},
      {300, 0, 0, 0, 0, 0, 0, 0},
      {0, -320, -180, -300, 60, 0.5, 40, 0},     // T6: fast sweeper
      {700, 0, 0, 0, 0, 0, 0, 0},
      {0, -110, -25, -40, 100, 0.8, 52, 0},      // T7: long tightening right
      {kFree, 0, 0, 0, 0, 0, 0, 0},
      {0, 80, 60, 130, 70, 0.4, 32, 0},          // T8
      {200, 0, 0, 0, 0, 0, 0, 0},
      {0, -90, -45, -110, 0, 0.5, 39, 0},        // T9: last corner, its turn closes the lap
  };
  double known = 0;
  for (const CourseSection& s : sections) known += s.angle;
  const double closing = -360 - known;  // the last corner is a right-hander: negative
  struct Piece {
    double length, radius, turn;  // [m], [m] signed, [rad]
    int32_t energy;
  };
  // The pieces for two free straights of lengths f1 and f2.
  const auto pieces = [&](double f1, double f2) {
    std::vector<Piece> out;
    int32_t free = 0;
    for (const CourseSection& s : sections) {
      if (s.entryRadius == 0) {
        const double length = s.length == kFree ? (free++ == 0 ? f1 : f2) : s.length;
        const int32_t n = std::max(1, static_cast<int32_t>(std::ceil(length / 20.0)));
        for (int32_t k = 0; k < n; ++k) out.push_back({length / n, 0, 0, k == 0 ? s.energy : 0});
        continue;
      }
      const double angle = (s.angle == 0 ? closing : s.angle) * kPi / 180;
      for (int32_t k = 0; k < s.arcs; ++k) {
        const double u = (k + 0.5) / s.arcs;
        const double r = u < s.apexAt ? s.entryRadius + (s.apexRadius - s.entryRadius) * u / s.apexAt
                                      : s.apexRadius + (s.exitRadius - s.apexRadius) * (u - s.apexAt) / (1 - s.apexAt);
        const double turn = angle / s.arcs;
        out.push_back({std::fabs(r * turn), r, turn, k == 0 ? s.energy : 0});
      }
    }
    return out;
  };
  struct Pose {
    double x = 0, y = 0, heading = 0;
  };
  const auto walk = [](const std::vector<Piece>& ps, std::vector<Pose>* ends) {
    Pose p;
    for (const Piece& piece : ps) {
      if (piece.radius == 0) {
        p.x += piece.length * std::cos(p.heading);
        p.y += piece.length * std::sin(p.heading);
      } else {
        const double cx = p.x - piece.radius * std::sin(p.heading);
        const double cy = p.y + piece.radius * std::cos(p.heading);
        p.heading += piece.turn;
        p.x = cx + piece.radius * std::sin(p.heading);
        p.y = cy - piece.radius * std::cos(p.heading);
      }
      if (ends != nullptr) ends->push_back(p);
    }
    return p;
  };
  // The end point is linear in the free lengths (the piece counts fixed at those of a first guess).
  double f1 = 770, f2 = 470;
  for (int32_t pass = 0; pass < 3; ++pass) {
    const auto at = [&](double a, double b) {
      // The free straights' pieces scaled without changing how many there are.
      std::vector<Piece> ps = pieces(f1, f2);
      int32_t free = 0;
      std::size_t i = 0;
      for (const CourseSection& s : sections) {
        if (s.entryRadius == 0) {
          const double length = s.length == kFree ? (free++ == 0 ? f1 : f2) : s.length;
          const int32_t n = std::max(1, static_cast<int32_t>(std::ceil(length / 20.0)));
          const double scaled = s.length == kFree ? (free == 1 ? a : b) : length;
          for (int32_t k = 0; k < n; ++k) ps[i++].length = scaled / n;
        } else {
          i += static_cast<std::size_t>(s.arcs);
        }
      }
      return walk(ps, nullptr);
    };
    const Pose p0 = at(0, 0), p1 = at(1, 0), p2 = at(0, 1);
    const double a11 = p1.x - p0.x, a12 = p2.x - p0.x, a21 = p1.y - p0.y, a22 = p2.y - p0.y;
    const double det = a11 * a22 - a12 * a21;
    f1 = (-p0.x * a22 + p0.y * a12) / det;
    f2 = (-p0.y * a11 + p0.x * a21) / det;
  }
  const std::vector<Piece> ps = pieces(f1, f2);
  std::vector<Pose> ends;
  walk(ps, &ends);
  const auto count = static_cast<int32_t>(ps.size());
  platform::DoubleArray table(platform::Bounds{0, count - 1}, platform::Bounds{0, 15});
  for (int32_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const bool last = i == count - 1;
    table(i, velmora::Track::eColX) = last ? 0.0 : ends[k].x;
    table(i, velmora::Track::eColY) = last ? 0.0 : ends[k].y;
    table(i, velmora::Track::eColRadius) = ps[k].radius;
    table(i, velmora::Track::eColGrade) = 1.2 * std::sin(2 * kPi * i / count);  // one hill over the lap [deg]
    table(i, velmora::Track::eColBank) = ps[k].radius > 0 ? 1 : (ps[k].radius < 0 ? -1 : 0);
    table(i, velmora::Track::eColGrip) = 1;
    table(i, velmora::Track::eColEnergyFunction) = ps[k].energy;
    table(i, velmora::Track::eColEnergyData) = ps[k].energy == 1 ? 120000 : 0;
  }
  return table;
}

/// The Grand Prix course above cut into `segments` segments.
inline void BuildGrandPrixCircuit(velmora::Track& track, int32_t segments) {
  track.SetElementDataTable(GrandPrixElementTable());
  track.SetResolution(segments);
}

/// An aero map of n by n ride heights (10 mm apart from 10 and 20 mm) whose coefficients vary smoothly.
inline void BuildAeroMap(velmora::AeroVariable& map, int32_t n) {
  platform::DoubleArray t(platform::Bounds{0, n}, platform::Bounds{0, n}, platform::Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t i = 1; i <= n; ++i) t(i, 0, p) = 10.0 * i;
    for (int32_t j = 1; j <= n; ++j) t(0, j, p) = 10.0 * (j + 1);
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j) t(i, j, p) = p == 3 ? 40 + 0.3 * i - 0.2 * j : p * (3.0 - 0.01 * i - 0.02 * j);
  }
  map.SetAeroDataTables(t);
}

/// A tyre with a lateral-force table (29 slip angles, 3 loads, 3 cambers) and a loaded-radius table.
inline void BuildTyre(velmora::Tyre& tyre) {
  constexpr int32_t kSlips = 29, kLoads = 3, kCambers = 3;
  platform::DoubleArray lateral({0, kSlips}, {0, kLoads}, {0, kCambers});
  const double loads[kLoads] = {2000, 4000, 6000};
  for (int32_t k = 1; k <= kCambers; ++k) {
    lateral(0, 0, k) = -2.0 + 2.0 * (k - 1);
    for (int32_t j = 1; j <= kLoads; ++j) lateral(0, j, k) = loads[j - 1];
    for (int32_t i = 1; i <= kSlips; ++i) {
      const double alpha = -14.0 + (i - 1);
      lateral(i, 0, k) = alpha;
      for (int32_t j = 1; j <= kLoads; ++j)
        lateral(i, j, k) = -loads[j - 1] * (1.6 - 0.05 * j) * std::tanh(alpha / 5.0) * (1 + 0.02 * k);
    }
  }
  platform::DoubleArray radius({0, 3}, {0, 5}, {0, kCambers});
  for (int32_t k = 1; k <= kCambers; ++k) {
    radius(0, 0, k) = -2.0 + 2.0 * (k - 1);
    for (int32_t j = 1; j <= 5; ++j) radius(0, j, k) = 2000.0 * (j - 1);
    for (int32_t i = 1; i <= 3; ++i) {
      radius(i, 0, k) = 30.0 * (i - 1);
      for (int32_t j = 1; j <= 5; ++j) radius(i, j, k) = 330 + i - 0.004 * 2000.0 * (j - 1) * (1 + 0.05 * k);
    }
  }
  tyre.SetLateralForceDataTable(lateral);
  tyre.SetIsFixedSpringRate(false);
  tyre.SetLoadedRadiusDataTable(radius);
  tyre.SetFEShapeFactorFixed(0.9);
  tyre.SetFELossCoefficient(-0.2);
}

}  // namespace event_files

/// Fills an event's modules in memory with a complete car on the 5 km circuit (module names empty; no
/// file is written).
inline void FillEvent(velmora::SimEvent& event, const EventFileOptions& options = {}) {
  event.SetDescription("test event");
  velmora::Aero& aero = event.AeroModule();
  aero.SetRefArea(1.2);
  aero.SetFixedCz(3.1);
  aero.SetFixedCx(1.05);
  aero.SetFixedBalance(45);
  if (options.aeroMapPoints > 0) {
    aero.SetIsFixedAero(false);
    event_files::BuildAeroMap(aero.AeroVariable(), options.aeroMapPoints);
  }
  event.ChassisModule().SetState(velmora::Chassis::CreateSampleChassis()->State());
  event.EngineModule().SetState(velmora::Engine::CreateSampleEngine()->State());
  event.GearboxModule().SetState(velmora::Gearbox::CreateSampleGearbox()->State());
  event.EnvironmentModule().SetTemperature(21.5);
  event_files::BuildCircuit(event.TrackModule(), options.trackSegments);
  for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) event_files::BuildTyre(event.TyreSetModule().Tyres(p));
  event.SetPowertrainType(options.powertrainType);
  event.SetRPLapType(velmora::eLapRoadCourseFlying);
  event.SetRPSpeedMax(80);
}

/// Writes a complete event into `folder` (ending in "/"): every module through its own DataWrite, the
/// components it names (tyre "tyre.td1" at every corner, the aero map "map.ext", the bump rubber
/// "rubber.rub"), then the event file "event.evt". Returns the event file's path. The event written is
/// left in `event` when given.
inline std::string WriteEventFiles(const std::string& folder, const EventFileOptions& options = {},
                                   velmora::SimEvent* event = nullptr) {
  using N = EventFileNames;
  std::optional<testing_support::TestEngine> ownEngine;  // the state of an event made here, declared first to outlive it
  std::unique_ptr<velmora::SimEvent> own;
  if (event == nullptr) {
    own = std::make_unique<velmora::SimEvent>(ownEngine.emplace());
    event = own.get();
  }
  FillEvent(*event, options);
  velmora::Aero& aero = event->AeroModule();
  if (options.aeroMapPoints > 0) {
    aero.AeroVariable().DataWrite(folder + N::kAeroMap);
    aero.SetAeroVariableComponentName("map");
    aero.SetAeroVariablePending(false);
  }
  velmora::TyreSet& tyres = event->TyreSetModule();
  tyres.Tyres(velmora::ePosFL).DataWrite(folder + N::kTyre);
  for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
    tyres.SetTyreComponentName(p, "tyre");
    tyres.SetTyrePending(p, false);
    tyres.Tyres(p).DataWrite(folder + N::kTyre);
  }
  velmora::Suspension& suspension = event->SuspensionModule();
  if (options.bumpRubbers) {
    velmora::SuspBumpRubber::CreateSampleMetric()->DataWrite(folder + N::kBumpRubber);
    for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) {
      suspension.SetBumpRubberComponentName(p, "rubber");
      suspension.BumpRubber(p).DataRead(folder + N::kBumpRubber);
      suspension.SetBumpRubberChanged(p, false);
    }
  }
  aero.DataWrite(folder + N::kAero);
  event->ChassisModule().DataWrite(folder + N::kChassis);
  event->EnergyModule().DataWrite(folder + N::kEnergy);
  event->EngineModule().DataWrite(folder + N::kEngine);
  event->EnvironmentModule().DataWrite(folder + N::kEnvironment);
  event->GearboxModule().DataWrite(folder + N::kGearbox);
  suspension.DataWrite(folder + N::kSuspension);
  event->TrackModule().DataWrite(folder + N::kTrack);
  tyres.DataWrite(folder + N::kTyreSet);
  event->DataWrite(folder + N::kEvent);
  return folder + N::kEvent;
}

}  // namespace testing_support
