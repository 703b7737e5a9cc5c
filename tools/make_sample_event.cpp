// velmora-make-sample: builds the sample event (a modern hybrid single-seater on a 4.6 km road course)
// with the engine's own setters, validates every module and writes the event with its own writers into
// the folder given. The sample kept in samples/single-seater/ is this program's output.
//
//   velmora-make-sample <folder>
//   velmora-make-sample --help
//
// The files name each other by bare file names, so the folder can be moved; numbers are written with "."
// whatever the user's locale, so the output is the same byte for byte on every machine.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/Positions.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "powertrain/PowertrainType.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using platform::Bounds;
using platform::DoubleArray;

namespace {

constexpr double kPi = 3.14159265358979323846;
/// The track integrates grade [deg] along the length as a slope in radians per degree.
constexpr double kTrackRadiansPerDegree = 0.017453293;

// --- file names ---------------------------------------------------------------------------------------

constexpr const char* kEventFile = "sample.evt";
constexpr const char* kAeroFile = "aero.aro";
constexpr const char* kChassisFile = "chassis.cha";
constexpr const char* kEnergyFile = "hybrid.egy";
constexpr const char* kEngineFile = "engine.eng";
constexpr const char* kEnvironmentFile = "ambient.env";
constexpr const char* kGearboxFile = "gearbox.gbx";
constexpr const char* kSuspensionFile = "suspension.sus";
constexpr const char* kTrackFile = "circuit.trk";
constexpr const char* kTyreSetFile = "tyres.tyr";
// Component file titles (the event's writer adds their extensions).
constexpr const char* kAeroMapTitle = "aero-map";
constexpr const char* kTyreTitle[2] = {"tyre-front", "tyre-rear"};
constexpr const char* kGeometryTitle[2] = {"geometry-front", "geometry-rear"};
constexpr const char* kBumpRubberTitle[2] = {"bump-rubber-front", "bump-rubber-rear"};

/// 0 for the front axle's corners, 1 for the rear's.
int AxleIndex(int32_t corner) { return corner == ePosFL || corner == ePosFR ? 0 : 1; }

// --- the car's main figures ------------------------------------------------------------------------------

// Masses as weighed ready to run with driver [kg]: 700 kg, 45.5 % on the front axle.
constexpr double kCornerMass[2] = {159.25, 190.75};
constexpr double kUnsprungCornerMass[2] = {17.0, 19.0};
constexpr double kWheelbase = 3400;  // [mm]
constexpr double kTrackWidth[2] = {1600, 1550};  // [mm]

// Suspension at setup, per axle: strut length [mm], wheel over strut velocity ratio and its change per mm of
// strut length, spring [N/mm], travels from setup [mm], setup ride height [mm] and camber [deg].
constexpr double kStrutLengthSetup[2] = {250, 245};
constexpr double kVelocityRatio[2] = {1.70, 1.50};
constexpr double kVelocityRatioSlope[2] = {0.004, 0.003};
constexpr double kSpringRate[2] = {435, 315};
constexpr double kBumpTravel[2] = {20, 24};
constexpr double kDroopTravel[2] = {4.5, 7.0};
constexpr double kDamperPreload = 150;  // [N]
constexpr double kRideHeightSetup[2] = {45, 80};
constexpr double kCamberSetup[2] = {-3.0, -1.5};
// Anti-roll bars: torsional rate [N.m/deg]; bar twist per mm of wheel travel [deg/mm]. Their ratio in the
// geometry tables is the bar's effective lever [m], 0.18 / (pi x twist per mm).
constexpr double kBarRate[2] = {35, 18};
constexpr double kBarTwistPerWheelMm = 0.382;

// --- circuit --------------------------------------------------------------------------------------------

/// One element of the circuit as a driver would describe it: a straight of a length or an arc of a radius
/// (positive turns left) through an angle, with the elevation [m] at its end, its bank magnitude [deg]
/// (banked into the turn) and the energy function that starts there.
struct Section {
  double length;    ///< straight [m]; kFree: solved so that the circuit closes
  double radius;    ///< 0 for a straight [m]
  double angle;     ///< arc [deg]; kFree on the last arc: closes the heading
  double zEnd;      ///< elevation at the end [m]
  double bank;      ///< [deg], applied with the sign of the turn
  int32_t energy;   ///< energy-function code (1 boost on, 1000 boost off)
};
constexpr double kFree = -1;
constexpr double kBoostPower = 120000;  // [W], the boost demanded at each boost onset

// Clockwise, start and finish on the main straight heading +X.
const std::vector<Section>& CircuitSections() {
  static const std::vector<Section> sections = {
      {kFree, 0, 0, -2.0, 0, 1},         // main straight (boost on)
      {0, -40, 90, -3.0, 2, 1000},       // T1, slow right (boost off)
      {380, 0, 0, -16.0, 0, 1},          // downhill run (boost on)
      {0, 70, 90, -18.0, 0, 1000},       // T2, medium left
      {250, 0, 0, -22.0, 0, 0},
      {0, -120, 40, -24.0, 0, 0},        // T3, fast right
      {0, 120, 40, -24.0, 0, 0},         // T4, fast left
      {320, 0, 0, -20.0, 0, 0},
      {0, -17, 90, -19.5, 3, 0},         // T5, hairpin (two quarters)
      {0, -17, 90, -19.0, 3, 0},
      {600, 0, 0, -10.0, 0, 1},          // back straight (boost on)
      {0, 35, 30, -9.6, 0, 1000},        // T6, chicane left
      {0, -35, 30, -9.2, 0, 0},          // T7, chicane right
      {800, 0, 0, 6.0, 0, 1},            // uphill straight (boost on)
      {0, -110, 80, 10.0, 0, 1000},      // T8, fast right
      {60, 0, 0, 11.0, 0, 0},
      {0, 60, 75, 14.0, 0, 0},           // T9, medium left over the crest
      {150, 0, 0, 13.0, 0, 0},
      {0, -100, 80, 9.0, 1, 0},          // T10, fast right
      {kFree, 0, 0, 7.0, 0, 0},
      {0, -250, 30, 4.0, 0, 0},          // T11, flat-out sweeper
      {80, 0, 0, 2.0, 0, 0},
      {0, -30, kFree, 0.0, 1.5, 0},      // T12, slow final corner
  };
  return sections;
}

struct Pose {
  double x = 0, y = 0, heading = 0;  // [m], [rad]
};

/// Walks the sections with the two free straights of the given lengths; `ends` gets each element's end point.
Pose Walk(double free1, double free2, double closingAngle, std::vector<Pose>* ends) {
  Pose p;
  int freeIndex = 0;
  for (const Section& s : CircuitSections()) {
    if (s.radius == 0) {
      const double length = s.length == kFree ? (freeIndex++ == 0 ? free1 : free2) : s.length;
      p.x += length * std::cos(p.heading);
      p.y += length * std::sin(p.heading);
    } else {
      const double turn = (s.angle == kFree ? closingAngle : s.angle) * kPi / 180 * (s.radius > 0 ? 1 : -1);
      const double cx = p.x - s.radius * std::sin(p.heading);
      const double cy = p.y + s.radius * std::cos(p.heading);
      p.heading += turn;
      p.x = cx + s.radius * std::sin(p.heading);
      p.y = cy - s.radius * std::cos(p.heading);
    }
    if (ends != nullptr) ends->push_back(p);
  }
  return p;
}

/// Length [m] of a section between end points a chord [m] apart, as the track measures it: the chord of a
/// straight, the arc of the section's radius over it otherwise.
double SectionLength(const Section& s, double chord) {
  if (s.radius == 0) return chord;
  const double r = std::abs(s.radius);
  return 2 * r * std::asin(std::min(1.0, chord / (2 * r)));
}

/// The circuit's element table: the last arc closes the heading (one clockwise turn) and the two free straights
/// close the position, end points to the millimetre; grades give each element's elevation change.
DoubleArray CircuitElementTable() {
  const std::vector<Section>& sections = CircuitSections();
  double known = 0;
  for (const Section& s : sections)
    if (s.radius != 0 && s.angle != kFree) known += s.radius > 0 ? s.angle : -s.angle;
  // One clockwise turn in all; the last arc turns what is left, in its own direction.
  const double closingAngle = std::abs(-360 - known);
  if ((-360 - known > 0) != (sections.back().radius > 0))
    platform::Raise(platform::err::kInvalidProcedureCall, "SampleEvent.Circuit", "The last arc cannot close the lap");
  // The end point is linear in the two free lengths: solve for a closed lap.
  const Pose p0 = Walk(0, 0, closingAngle, nullptr);
  const Pose p1 = Walk(1, 0, closingAngle, nullptr);
  const Pose p2 = Walk(0, 1, closingAngle, nullptr);
  const double a11 = p1.x - p0.x, a12 = p2.x - p0.x, a21 = p1.y - p0.y, a22 = p2.y - p0.y;
  const double det = a11 * a22 - a12 * a21;
  const double free1 = (-p0.x * a22 + p0.y * a12) / det;
  const double free2 = (-p0.y * a11 + p0.x * a21) / det;
  std::vector<Pose> ends;
  Walk(free1, free2, closingAngle, &ends);

  const int32_t count = static_cast<int32_t>(sections.size());
  DoubleArray table(Bounds{0, count - 1}, Bounds{0, 15});
  double zStart = 0;
  double xStart = 0, yStart = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Section& s = sections[static_cast<std::size_t>(i)];
    const auto index = static_cast<std::size_t>(i);
    const bool last = i == count - 1;
    const double x = last ? 0.0 : std::round(ends[index].x * 1000) / 1000;
    const double y = last ? 0.0 : std::round(ends[index].y * 1000) / 1000;
    const double length = SectionLength(s, std::hypot(x - xStart, y - yStart));
    table(i, Track::eColX) = x;
    table(i, Track::eColY) = y;
    table(i, Track::eColRadius) = s.radius;
    table(i, Track::eColGrade) = std::round((s.zEnd - zStart) / length / kTrackRadiansPerDegree * 1e6) / 1e6;
    table(i, Track::eColBank) = s.radius > 0 ? s.bank : -s.bank;
    table(i, Track::eColGrip) = 1;
    table(i, Track::eColEnergyFunction) = s.energy;
    table(i, Track::eColEnergyData) = s.energy % 1000 == 1 ? kBoostPower : 0;
    // Elevation as the track will integrate it, so that rounding the grade cannot open the lap vertically.
    zStart += table(i, Track::eColGrade) * length * kTrackRadiansPerDegree;
    xStart = x;
    yStart = y;
  }
  // The last element takes whatever elevation is left, so that the lap ends where it started.
  const double lastLength =
      SectionLength(sections.back(), std::hypot(table(count - 2, Track::eColX), table(count - 2, Track::eColY)));
  const double closingGrade = table(count - 1, Track::eColGrade) - zStart / lastLength / kTrackRadiansPerDegree;
  table(count - 1, Track::eColGrade) = std::round(closingGrade * 1e6) / 1e6;
  return table;
}

void BuildCircuit(Track& track) {
  track.SetDescription("Sample road course, 4.6 km clockwise: twelve corners from a 17 m hairpin to fast sweepers, "
                       "38 m of elevation");
  track.SetElementDataTable(CircuitElementTable());
  track.SetResolution(1000);
  track.SetStartElement(1);
  track.SetBoostDemandType(1);  // boost onsets demand a power [W]
  track.SetUseRegenTorqueDemand(false);
  track.Refresh();
}

void BuildEnvironment(Environment& environment) {
  environment.SetDescription("Dry summer afternoon: 20 degC, 1013 mbar, 50 % relative humidity, no wind");
  environment.SetUseAltitude(false);
  environment.SetPressure(1013);
  environment.SetTemperature(20);
  environment.SetRelativeHumidity(0.5);
  environment.SetWindSpeed(0);
  environment.SetWindDirection(0);
  environment.Refresh();
}

// --- chassis -----------------------------------------------------------------------------------------------

void BuildChassis(Chassis& chassis) {
  chassis.SetDescription("Hybrid single-seater, 700 kg with driver, 45.5 % front");
  for (int32_t p = ePosFL; p <= ePosRR; ++p) chassis.SetTotalMassSetup(p, kCornerMass[AxleIndex(p)]);
  chassis.SetUnsprungMassSetup(ePosFL, kUnsprungCornerMass[0]);
  chassis.SetUnsprungMassSetup(ePosRL, kUnsprungCornerMass[1]);
  chassis.SetUnsprungMassDelta(ePosFL, 0);
  chassis.SetUnsprungMassDelta(ePosRL, 0);
  chassis.SetSprungMassDelta(ePosF, 0);
  chassis.SetSprungMassDelta(ePosR, 0);
  chassis.SetSetupWheelsAreUsed(false);
  chassis.SetWheelbase(kWheelbase);
  chassis.SetTrack(ePosF, kTrackWidth[0]);
  chassis.SetTrack(ePosR, kTrackWidth[1]);
  chassis.SetSprungMassCGHeightRef(290);
  chassis.SetUnsprungMassCGHeight(ePosF, 335);
  chassis.SetUnsprungMassCGHeight(ePosR, 335);
  chassis.SetAxleInertia(ePosF, 1.8);  // two wheels, tyres, discs [kg.m2]
  chassis.SetAxleInertia(ePosR, 2.4);  // the same with drive shafts
  // Ride heights are measured on the axle lines under the wheels.
  for (const int32_t axle : {ePosF, ePosR}) {
    chassis.SetRHMeasurementPointX(axle, 0);
    chassis.SetRHMeasurementPointY(axle, 0);
  }
  chassis.SetFuelDensity(0.745);  // [kg/l]
  chassis.SetFuelMassPropFront(0.40);
  chassis.SetFuelVolumeDelta(0);  // weighed with the fuel it runs with
  chassis.SetBrakingAuthorityMax(45000);
  chassis.SetBrakingPropFront(0.57);
  chassis.SetBrakingRollOffRate(400000);
  chassis.SetBrakingMinThrottle(0);
  chassis.SetIsABS(false);
  chassis.SetThrottleRollOnRate(6);
  chassis.SetDriveType(Chassis::kDriveRearWheel);
  chassis.SetLazyGearChange(false);
  chassis.Refresh();
}

// --- aero --------------------------------------------------------------------------------------------------

constexpr double kAeroRefArea = 1.5;  // [m2]

/// Downforce area ClA [m2] of the map at front and rear ride heights [mm]: best near 18 mm front and 65 mm
/// rear, falling away quickly below 12 mm at the front where the floor stalls.
double MapClA(double front, double rear) {
  double cla = 4.15 - 0.0003 * (front - 18) * (front - 18) - 0.00012 * (rear - 65) * (rear - 65);
  if (front < 12) cla -= 0.025 * (12 - front) * (12 - front);
  return cla;
}
/// Drag area CdA [m2]: a base, the drag induced by the downforce and the rake's own part.
double MapCdA(double front, double rear) { return 0.60 + 0.13 * MapClA(front, rear) + 0.0008 * (rear - 65); }
/// Front share of the downforce [%]: forward as the front comes down or the rear goes up, rearward in the stall.
double MapBalance(double front, double rear) {
  double balance = 45 - 0.12 * (front - 45) + 0.05 * (rear - 80);
  if (front < 12) balance -= 0.8 * (12 - front);
  return balance;
}

void BuildAero(Aero& aero) {
  aero.SetDescription("Ground-effect aero, map over front and rear ride height; reference area 1.5 m2");
  aero.SetRefArea(kAeroRefArea);
  // The fixed values are the map's at the setup ride heights, for runs without the map.
  aero.SetFixedCz(std::round(MapClA(kRideHeightSetup[0], kRideHeightSetup[1]) / kAeroRefArea * 1e5) / 1e5);
  aero.SetFixedCx(std::round(MapCdA(kRideHeightSetup[0], kRideHeightSetup[1]) / kAeroRefArea * 1e5) / 1e5);
  aero.SetFixedBalance(std::round(MapBalance(kRideHeightSetup[0], kRideHeightSetup[1]) * 100) / 100);
  aero.SetIsFixedAero(false);
  const std::vector<double> fronts = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70};
  const std::vector<double> rears = {30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
  const auto rows = static_cast<int32_t>(fronts.size());
  const auto cols = static_cast<int32_t>(rears.size());
  DoubleArray t(Bounds{0, rows}, Bounds{0, cols}, Bounds{0, 3});
  for (int32_t page = 1; page <= 3; ++page) {
    for (int32_t i = 1; i <= rows; ++i) t(i, 0, page) = fronts[static_cast<std::size_t>(i - 1)];
    for (int32_t j = 1; j <= cols; ++j) t(0, j, page) = rears[static_cast<std::size_t>(j - 1)];
    for (int32_t i = 1; i <= rows; ++i) {
      for (int32_t j = 1; j <= cols; ++j) {
        const double f = fronts[static_cast<std::size_t>(i - 1)];
        const double r = rears[static_cast<std::size_t>(j - 1)];
        const double value = page == 1 ? MapClA(f, r) / kAeroRefArea
                             : page == 2 ? MapCdA(f, r) / kAeroRefArea
                                         : MapBalance(f, r);
        t(i, j, page) = std::round(value * 1e5) / 1e5;
      }
    }
  }
  AeroVariable& map = aero.AeroVariable();
  map.SetDescription("Ride-height map: Cz, Cx and front share of downforce in % on 1.5 m2");
  map.SetAeroDataTables(t);
  map.SetFrontWingAngleRef(0);
  map.SetFrontWingCzfRate(0.017);   // per degree of front flap
  map.SetFrontWingCzrRate(-0.003);
  map.SetFrontWingCxRate(0.0025);
  map.Refresh();
  aero.SetFrontWingAngle(0);
  aero.SetAeroVariableComponentName(kAeroMapTitle);
  aero.SetAeroVariablePending(false);
}

// --- tyres ---------------------------------------------------------------------------------------------------

/// Peak lateral friction of the front (0) or rear (1) tyre at a vertical load [N] and camber [deg]: falling with
/// load, the front more than the wider rear, best at 2.5 deg of negative camber.
double PeakMu(int axle, double load, double camber) {
  const double slope = axle == 0 ? 0.042 : 0.034;  // per kN
  return (1.86 - slope * load / 1000) * (1 - 0.005 * (camber + 2.5) * (camber + 2.5));
}
/// Slip angle [deg] of the peak, growing with load.
double PeakSlip(int axle, double load) { return (axle == 0 ? 5.0 : 5.5) + 0.25 * load / 1000; }
/// Lateral force [N] in the SAE convention (positive slip, negative force): a sine-arctangent curve that falls
/// about 10 % beyond the peak.
double LateralForce(int axle, double slip, double load, double camber) {
  const double b = std::tan(kPi / 3) / PeakSlip(axle, load);
  return -load * PeakMu(axle, load, camber) * std::sin(1.5 * std::atan(b * slip));
}
/// Unloaded radius [mm] and vertical stiffness at light load [N/mm].
constexpr double kFreeRadius = 340;
constexpr double kVerticalStiffness[2] = {340, 380};
/// Loaded radius [mm]: progressive stiffness, growth with speed [m/s], a little less with camber [deg].
double LoadedRadius(int axle, double speed, double load, double camber) {
  const double stiffness = kVerticalStiffness[axle] * (1 + 0.2 * load / 10000);
  return kFreeRadius + 0.0006 * speed * speed - load / stiffness - 0.15 * std::abs(camber);
}

void BuildTyre(Tyre& tyre, int axle) {
  tyre.SetDescription(axle == 0 ? "Front slick, 18 in, warm, peak friction 1.79 at 1.5 kN falling to 1.44 at 10 kN"
                                : "Rear slick, 18 in, warm, peak friction 1.81 at 1.5 kN falling to 1.52 at 10 kN");
  const std::vector<double> loads = {500, 1500, 3000, 4500, 6000, 8000, 10000};
  const std::vector<double> cambers = {-4, -2, 0};
  constexpr int32_t kSlips = 31;  // -15 to 15 deg
  const auto nLoad = static_cast<int32_t>(loads.size());
  const auto nCamber = static_cast<int32_t>(cambers.size());
  DoubleArray lateral(Bounds{0, kSlips}, Bounds{0, nLoad}, Bounds{0, nCamber});
  DoubleArray aligning(Bounds{0, kSlips}, Bounds{0, nLoad}, Bounds{0, nCamber});
  for (int32_t k = 1; k <= nCamber; ++k) {
    const double camber = cambers[static_cast<std::size_t>(k - 1)];
    lateral(0, 0, k) = camber;
    aligning(0, 0, k) = camber;
    for (int32_t j = 1; j <= nLoad; ++j) {
      lateral(0, j, k) = loads[static_cast<std::size_t>(j - 1)];
      aligning(0, j, k) = loads[static_cast<std::size_t>(j - 1)];
    }
    for (int32_t i = 1; i <= kSlips; ++i) {
      const double slip = -15.0 + (i - 1);
      lateral(i, 0, k) = slip;
      aligning(i, 0, k) = slip;
      for (int32_t j = 1; j <= nLoad; ++j) {
        const double load = loads[static_cast<std::size_t>(j - 1)];
        const double fy = LateralForce(axle, slip, load, camber);
        // Pneumatic trail [m]: 30 mm growing with the contact patch, gone at twice the peak slip, then a little
        // negative.
        const double trail0 = 0.030 * (1 + 0.3 * load / 10000);
        const double trail = trail0 * std::max(-0.3, 1 - std::abs(slip) / (2 * PeakSlip(axle, load)));
        lateral(i, j, k) = std::round(fy * 10) / 10;
        aligning(i, j, k) = std::round(-fy * trail * 100) / 100;
      }
    }
  }
  tyre.SetLateralForceDataTable(lateral);
  tyre.SetAligningTorqueDataTable(aligning);

  const std::vector<double> speeds = {0, 40, 80};
  const std::vector<double> radiusLoads = {0, 1500, 3000, 4500, 6000, 8000, 10000, 12000};
  const auto nSpeed = static_cast<int32_t>(speeds.size());
  const auto nRadiusLoad = static_cast<int32_t>(radiusLoads.size());
  DoubleArray radius(Bounds{0, nSpeed}, Bounds{0, nRadiusLoad}, Bounds{0, nCamber});
  for (int32_t k = 1; k <= nCamber; ++k) {
    const double camber = cambers[static_cast<std::size_t>(k - 1)];
    radius(0, 0, k) = camber;
    for (int32_t j = 1; j <= nRadiusLoad; ++j) radius(0, j, k) = radiusLoads[static_cast<std::size_t>(j - 1)];
    for (int32_t i = 1; i <= nSpeed; ++i) {
      radius(i, 0, k) = speeds[static_cast<std::size_t>(i - 1)];
      for (int32_t j = 1; j <= nRadiusLoad; ++j)
        radius(i, j, k) = std::round(LoadedRadius(axle, speeds[static_cast<std::size_t>(i - 1)],
                                                  radiusLoads[static_cast<std::size_t>(j - 1)], camber) *
                                     100) /
                          100;
    }
  }
  tyre.SetIsFixedSpringRate(false);
  tyre.SetSpringRate(kVerticalStiffness[axle]);  // the table's stiffness at light load, for runs without it
  tyre.SetLoadedRadiusDataTable(radius);
  tyre.SetIsFixedRollingRadius(true);
  tyre.SetRollingRadius(330);
  tyre.SetIsFixedFEShapeFactor(true);
  tyre.SetFEShapeFactorFixed(0.95);
  tyre.SetFELossCoefficient(-0.1);
  tyre.SetRollingResistanceCoeff(0.012);
  tyre.SetSlipRatioFixed(0.03);
  tyre.SetSlipAngleModifier(1);
}

void BuildTyreSet(TyreSet& tyres) {
  tyres.SetDescription("Slicks, front and rear constructions");
  tyres.SetGripModifierGlobal(1);
  tyres.SetGripModifierAxle(ePosF, 1);
  tyres.SetGripModifierAxle(ePosR, 1);
  tyres.SetCorneringDragFactor(0);
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    const int axle = AxleIndex(p);
    BuildTyre(tyres.Tyres(p), axle);
    tyres.SetToeIn(p, axle == 0 ? -0.05 : 0.20);
    tyres.SetTyreComponentName(p, kTyreTitle[axle]);
    tyres.SetTyrePending(p, false);
  }
  tyres.Refresh();
  for (int32_t p = ePosFL; p <= ePosRR; ++p) tyres.Tyres(p).Refresh();
}

// --- suspension -------------------------------------------------------------------------------------------------

/// Velocity ratio (wheel over strut displacement) of an axle's corner at a strut length [mm]: falling in bump, so
/// that the wheel rate rises.
double VelocityRatioAt(int axle, double strutLength) {
  return kVelocityRatio[axle] + kVelocityRatioSlope[axle] * (strutLength - kStrutLengthSetup[axle]);
}
/// Hub position [mm] relative to setup at a strut length [mm]: the integral of the velocity ratio, rising in bump.
double HubPositionAt(int axle, double strutLength) {
  const double d = strutLength - kStrutLengthSetup[axle];
  return -(kVelocityRatio[axle] * d + 0.5 * kVelocityRatioSlope[axle] * d * d);
}

/// The geometry of a corner of an axle, measured on the left-hand side: twelve pages over strut length and rack
/// travel, and for the front the road-wheel steer angle.
void BuildGeometry(SuspVariable& geometry, int axle) {
  geometry.SetDescription(axle == 0 ? "Front push-rod double wishbone, left-hand side"
                                    : "Rear pull-rod double wishbone, left-hand side");
  geometry.SetHand(ePosLH);
  const double setup = kStrutLengthSetup[axle];
  std::vector<double> struts;
  for (double l = setup - 25; l <= setup + 15 + 1e-9; l += 5) struts.push_back(l);
  const std::vector<double> racks = axle == 0 ? std::vector<double>{-40, -20, 0, 20, 40} : std::vector<double>{0};
  const auto n = static_cast<int32_t>(struts.size());
  const auto m = static_cast<int32_t>(racks.size());
  // Roll-centre heights at setup [mm] as anti-roll angles over the half track.
  const double rollCentre = axle == 0 ? 40 : 70;
  const double antiRoll0 = std::atan(rollCentre / (kTrackWidth[axle] / 2)) * 180 / kPi;
  const double barLever = 0.18 / (kPi * kBarTwistPerWheelMm);  // [m]
  DoubleArray t(Bounds{0, n}, Bounds{0, m}, Bounds{0, eSVPageCount});
  for (int32_t page = 1; page <= eSVPageCount; ++page) {
    for (int32_t i = 1; i <= n; ++i) t(i, 0, page) = struts[static_cast<std::size_t>(i - 1)];
    for (int32_t j = 1; j <= m; ++j) t(0, j, page) = racks[static_cast<std::size_t>(j - 1)];
    for (int32_t i = 1; i <= n; ++i) {
      const double l = struts[static_cast<std::size_t>(i - 1)];
      const double hub = HubPositionAt(axle, l);
      double v = 0;
      switch (page) {
        case eSVPageHubPosition: v = hub; break;
        case eSVPageVelocityRatio: v = VelocityRatioAt(axle, l); break;
        case eSVPageCamber: v = kCamberSetup[axle] - (axle == 0 ? 0.025 : 0.015) * hub; break;
        case eSVPageAntiDive: v = axle == 0 ? 12 : 0; break;
        case eSVPageAntiLift: v = axle == 0 ? 2 : 0; break;
        case eSVPageAntiRise: v = axle == 0 ? 0 : 8; break;
        case eSVPageAntiSquat: v = axle == 0 ? 0 : 20; break;
        case eSVPageAntiRoll: v = antiRoll0 - 0.02 * hub; break;  // the roll centre falls in bump
        case eSVPageCasterOffset: v = axle == 0 ? 22 : 0; break;
        case eSVPageKingpinOffset: v = axle == 0 ? 12 : 15; break;
        case eSVPageARBRatio: v = barLever; break;
        case eSVPageARBInputAngle: v = kBarTwistPerWheelMm * hub; break;
        default: break;
      }
      for (int32_t j = 1; j <= m; ++j) t(i, j, page) = std::round(v * 1e6) / 1e6;
    }
  }
  geometry.SetSuspensionDataTables(t);
  if (axle == 0) {
    // Road-wheel angle of the left wheel: 0.32 deg per mm of rack with a little Ackermann (more lock on the inner
    // wheel); no bump steer.
    geometry.SetSteeringGeometryType(eSteeringGeometryUserDefined);
    const std::vector<double> steerStruts = {setup - 25, setup, setup + 15};
    DoubleArray steer(Bounds{0, 3}, Bounds{0, 9});
    for (int32_t j = 1; j <= 9; ++j) steer(0, j) = -40.0 + 10.0 * (j - 1);
    for (int32_t i = 1; i <= 3; ++i) {
      steer(i, 0) = steerStruts[static_cast<std::size_t>(i - 1)];
      for (int32_t j = 1; j <= 9; ++j) {
        const double rack = steer(0, j);
        steer(i, j) = std::round((0.32 * rack + 0.0004 * rack * rack) * 1e6) / 1e6;
      }
    }
    geometry.SetSteerDataTable(steer);
  } else {
    geometry.SetSteeringGeometryType(eSteeringGeometryParallel);
  }
  geometry.Refresh();
}

/// Progressive bump rubber of an axle: free height [mm] and force [N] against compression [mm].
void BuildBumpRubber(SuspBumpRubber& rubber, int axle) {
  rubber.SetDescription(axle == 0 ? "Front packer, 16 mm free" : "Rear packer, 20 mm free");
  rubber.SetFreeHeight(axle == 0 ? 16 : 20);
  const std::array<double, 5> compression = {1, 2, 3, 4, 6};
  const std::array<double, 5> frontForce = {300, 900, 2000, 3600, 8500};
  const std::array<double, 5> rearForce = {250, 750, 1600, 2900, 7000};
  DoubleArray t(Bounds{0, 5}, Bounds{0, 1});
  for (int32_t i = 1; i <= 5; ++i) {
    t(i, 0) = (axle == 0 ? frontForce : rearForce)[static_cast<std::size_t>(i - 1)];
    t(i, 1) = compression[static_cast<std::size_t>(i - 1)];
  }
  rubber.SetForceDisplacementTable(t);
}

void BuildSuspension(Suspension& suspension) {
  suspension.SetDescription("Race setup: springs 435 / 315 N/mm, bars 35 / 18 N.m/deg, ride heights 45 / 80 mm");
  suspension.SetIsFixedCharacteristics(false);
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    const int axle = AxleIndex(p);
    suspension.SetStrutLengthSetup(p, kStrutLengthSetup[axle]);
    suspension.SetSpringRate(p, kSpringRate[axle]);
    suspension.SetBumpTravel(p, kBumpTravel[axle]);
    suspension.SetDroopTravel(p, kDroopTravel[axle]);
    suspension.SetDamperPreload(p, kDamperPreload);
    suspension.SetSpringPreload(p, 0);
    suspension.SetVerticalInstallationRate(p, 0);  // rigid mounts
    suspension.SetCamberSetup(p, kCamberSetup[axle]);
    // Values for runs with fixed characteristics, the geometry's at setup.
    suspension.SetVelocityRatioFixed(p, kVelocityRatio[axle]);
    if (p != ePosRR) suspension.SetRideHeightSetup(p, kRideHeightSetup[axle]);
    BuildGeometry(suspension.SuspVariable(p), axle);
    suspension.SetSuspVariableComponentName(p, kGeometryTitle[axle]);
    suspension.SetSuspVariableChanged(p, false);
    BuildBumpRubber(suspension.BumpRubber(p), axle);
    suspension.SetBumpRubberComponentName(p, kBumpRubberTitle[axle]);
    suspension.SetBumpRubberChanged(p, false);
  }
  for (const int32_t axle : {ePosF, ePosR}) {
    const int a = axle == ePosF ? 0 : 1;
    suspension.SetARBTorsionalRate(axle, kBarRate[a]);
    suspension.SetARBRatio(axle, kBarTwistPerWheelMm);
    suspension.SetRollCentreHeightRef(axle, a == 0 ? 40 : 70);
    // No third spring: the axles' centre elements carry nothing.
    suspension.SetSpringRate(axle, 0);
    suspension.SetVelocityRatioFixed(axle, 1);
  }
  suspension.SetAntiDiveFixed(12);
  suspension.SetAntiLiftFixed(2);
  suspension.SetAntiRiseFixed(8);
  suspension.SetAntiSquatFixed(20);
  suspension.SetRackRatio(4.5);  // hand-wheel degrees per mm of rack
  suspension.Refresh();
}

// --- powertrain ------------------------------------------------------------------------------------------------

/// Full-load power [kW] of the 1.6 l turbocharged V6 at an engine speed [rpm]: fuel-flow limited, flat from
/// 11000 to 12000 rpm, 550 kW at 11500 rpm.
double FullLoadPower(double rpm) {
  static const std::array<std::array<double, 2>, 13> curve = {{{4000, 160}, {5000, 220}, {6000, 285}, {7000, 350},
                                                               {8000, 412}, {9000, 468}, {10000, 515}, {10500, 535},
                                                               {11000, 547}, {11500, 550}, {12000, 547},
                                                               {12500, 538}, {13000, 520}}};
  for (std::size_t i = 1; i < curve.size(); ++i) {
    if (rpm <= curve[i][0]) {
      const double w = (rpm - curve[i - 1][0]) / (curve[i][0] - curve[i - 1][0]);
      return curve[i - 1][1] + w * (curve[i][1] - curve[i - 1][1]);
    }
  }
  return curve.back()[1];
}

void BuildEngine(Engine& engine) {
  engine.SetDescription("1.6 l turbocharged V6, 550 kW at 11500 rpm, fuel-flow limited");
  engine.SetMinRpm(4000);
  engine.SetMaxRpm(13000);
  engine.SetInertiaEngine(eUCRotationalInertia_kg_m2, 0.05);
  engine.SetAirboxEfficiency(0);       // the turbocharger holds the intake pressure
  engine.SetNoEnvCompensation(true);   // and so the power whatever the air
  engine.SetOutputModifier(1);
  const std::vector<double> throttles = {0, 0.2, 0.4, 0.6, 0.8, 1};
  const auto nThrottle = static_cast<int32_t>(throttles.size());
  constexpr int32_t kRpmRows = 19;  // 4000 to 13000 rpm
  DoubleArray map(Bounds{0, kRpmRows}, Bounds{0, nThrottle}, Bounds{0, 1});
  map(0, 0, 1) = 1;
  for (int32_t t = 1; t <= nThrottle; ++t) map(0, t, 1) = throttles[static_cast<std::size_t>(t - 1)];
  for (int32_t r = 1; r <= kRpmRows; ++r) {
    const double rpm = 4000.0 + 500.0 * (r - 1);
    map(r, 0, 1) = rpm;
    const double full = FullLoadPower(rpm) * 1000 / (rpm * 2 * kPi / 60);
    const double overrun = -(15 + 0.004 * rpm);
    for (int32_t t = 1; t <= nThrottle; ++t) {
      const double x = throttles[static_cast<std::size_t>(t - 1)];
      // Progressive pedal map: more torque early in the travel.
      map(r, t, 1) = std::round((overrun + (full - overrun) * x * (2 - x)) * 100) / 100;
    }
  }
  engine.SetTorqueDataTables(eUCTorque_N_m, map);
  // Brake-specific fuel consumption [g/kW.h]: about 100 kg/h at peak power; no fuel on the overrun.
  const std::vector<double> bsfcRpm = {4000, 7000, 10000, 13000};
  const std::vector<double> bsfcThrottle = {0, 0.25, 0.5, 0.75, 1};
  const std::array<std::array<double, 5>, 4> bsfc = {{{0, 330, 262, 222, 200},
                                                      {0, 318, 250, 210, 188},
                                                      {0, 312, 244, 204, 182},
                                                      {0, 320, 252, 212, 190}}};
  DoubleArray fuel(Bounds{0, 4}, Bounds{0, 5});
  for (int32_t j = 1; j <= 5; ++j) fuel(0, j) = bsfcThrottle[static_cast<std::size_t>(j - 1)];
  for (int32_t i = 1; i <= 4; ++i) {
    fuel(i, 0) = bsfcRpm[static_cast<std::size_t>(i - 1)];
    for (int32_t j = 1; j <= 5; ++j)
      fuel(i, j) = bsfc[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  }
  engine.SetBSFCDataTable(eUCBSFC_g_per_kW_h, fuel);
  engine.Refresh();
}

// Gear pairs (teeth in, teeth out) of the eight change gears, then the input, transfer (bevel) and final drive
// pairs: overall ratios from 15.9 to 4.43, 94 km/h in first and 350 km/h in eighth at the change-up speeds.
constexpr std::array<std::array<int32_t, 2>, 8> kGearTeeth = {
    {{14, 65}, {16, 58}, {24, 71}, {22, 54}, {31, 64}, {28, 49}, {30, 45}, {27, 35}}};
constexpr std::array<int32_t, 2> kInputTeeth = {31, 31};
constexpr std::array<int32_t, 2> kTransferTeeth = {23, 23};
constexpr std::array<int32_t, 2> kFinalDriveTeeth = {12, 41};

void BuildGearbox(Gearbox& gearbox) {
  gearbox.SetDescription("Seamless-shift 8-speed, longitudinal, 1:1 bevel, 12:41 final drive");
  gearbox.SetIsCVT(false);
  gearbox.SetChangeGearCount(8);
  for (int32_t g = 1; g <= 8; ++g) {
    gearbox.SetChangeGearTeethIn(g, kGearTeeth[static_cast<std::size_t>(g - 1)][0]);
    gearbox.SetChangeGearTeethOut(g, kGearTeeth[static_cast<std::size_t>(g - 1)][1]);
    gearbox.SetChangeUpRPM(g, g < 8 ? 12300 : 12800);
    gearbox.SetChangeDownRPM(g, 11000);
    if (g > 1) gearbox.SetChangeTimes(g, 0.04);
  }
  gearbox.SetInputGearTeethIn(kInputTeeth[0]);
  gearbox.SetInputGearTeethOut(kInputTeeth[1]);
  gearbox.SetTransferTeethIn(kTransferTeeth[0]);
  gearbox.SetTransferTeethOut(kTransferTeeth[1]);
  gearbox.SetFinalDriveTeethIn(kFinalDriveTeeth[0]);
  gearbox.SetFinalDriveTeethOut(kFinalDriveTeeth[1]);
  gearbox.SetChangeDelay(0.25);
  gearbox.SetMechanicalEfficiency(0.94);
  gearbox.Refresh();
}

/// Torque [N.m] of the 120 kW motor-generator at the crankshaft at an engine speed [rpm]: 250 N.m up to the
/// power limit.
double MotorTorqueLimit(double rpm) { return std::min(250.0, 120000 / (rpm * 2 * kPi / 60)); }

void BuildEnergy(Energy& energy) {
  energy.SetDescription("120 kW motor-generator on the crankshaft, 4 MJ usable store; boost 33 s per lap, rear "
                        "brake recovery");
  // The machine, referred to the crankshaft.
  energy.SetMotorInertia(eUCRotationalInertia_kg_m2, 0.01);
  energy.SetMotorMaxRpm(13000);
  std::vector<double> rpms;
  for (double r = 1000; r <= 13000; r += 1000) rpms.push_back(r);
  const auto nRpm = static_cast<int32_t>(rpms.size());
  DoubleArray motor(Bounds{0, nRpm}, Bounds{0, 2});
  motor(0, 1) = 0;
  motor(0, 2) = 1;
  DoubleArray generator(Bounds{0, nRpm - 1}, Bounds{0, 1});
  for (int32_t i = 1; i <= nRpm; ++i) {
    const double rpm = rpms[static_cast<std::size_t>(i - 1)];
    const double limit = std::round(MotorTorqueLimit(rpm) * 100) / 100;
    motor(i, 0) = rpm;
    motor(i, 1) = 0;
    motor(i, 2) = limit;
    generator(i - 1, 0) = rpm;
    generator(i - 1, 1) = -limit;
  }
  energy.SetMotorTorqueTable(eUCTorque_N_m, motor);
  energy.SetGeneratorTorqueTable(eUCTorque_N_m, generator);
  energy.SetUseMotorWhenPowerLimited(false);
  energy.SetIndependentOverallGearRatio(1);
  energy.SetIndependentPowerDeliveryTorqueSplit(0);
  // Machine and inverter losses [W]: 300 W standing plus 5 % of the mechanical power.
  const std::vector<double> lossRpm = {1000, 5000, 9000, 13000};
  const std::vector<double> lossTorque = {-250, -125, 0, 125, 250};
  DoubleArray loss(Bounds{0, 4}, Bounds{0, 5});
  for (int32_t j = 1; j <= 5; ++j) loss(0, j) = lossTorque[static_cast<std::size_t>(j - 1)];
  for (int32_t i = 1; i <= 4; ++i) {
    const double rpm = lossRpm[static_cast<std::size_t>(i - 1)];
    loss(i, 0) = rpm;
    for (int32_t j = 1; j <= 5; ++j)
      loss(i, j) = std::round(300 + 0.05 * std::abs(lossTorque[static_cast<std::size_t>(j - 1)]) * rpm * 2 * kPi / 60);
  }
  energy.SetMGUPowerLossTable(eUCTorque_N_m, eUCPower_W, loss);
  // Recovery from the rear brakes, within the generator limit.
  energy.SetUseAxleRecovery(ePosF, false);
  energy.SetUseAxleRecovery(ePosR, true);
  energy.SetUseBrakeRecoveryModel(false);
  // Store: 5 MJ of which 10 % to 90 % is used, full at the start of the lap.
  energy.SetStoredEnergyMax(eUCEnergy_J, 5.0e6);
  energy.SetStoredChargeMax(0.9);
  energy.SetStoredChargeMin(0.1);
  energy.SetStoredChargeInitial(0.9);
  energy.SetUseBatteryModel(false);
  energy.SetFixedChargeEfficiency(0.95);
  energy.SetFixedDischargeEfficiency(0.95);
  // Boost rules: 120 kW, at most 4 activations of 10 s and 33 s (4 MJ) per lap, 4 s apart.
  energy.SetBoostPowerMax(eUCPower_W, 120000);
  energy.SetBoostTorqueMax(eUCTorque_N_m, 250);
  energy.SetBoostSecondsMax(33);
  energy.SetBoostActivations(4);
  energy.SetBoostDuration(10);
  energy.SetBoostInterval(4);
  energy.SetBoostActivationCanWait(false);
  energy.SetBoostDurationCanSplit(false);
  energy.SetCancelBoostWhenGripLimited(true);
  energy.SetCancelRegenWhenBraking(false);
  energy.Refresh();
}

// --- the event -----------------------------------------------------------------------------------------------

void BuildEvent(SimEvent& event) {
  event.SetDescription("Sample event: hybrid single-seater, flying lap of a 4.6 km road course");
  event.SetPowertrainType(ePowertrainBoostThroughEngine);
  event.SetRPLapType(eLapRoadCourseFlying);
  BuildEnvironment(event.EnvironmentModule());
  BuildCircuit(event.TrackModule());
  BuildChassis(event.ChassisModule());
  BuildAero(event.AeroModule());
  BuildTyreSet(event.TyreSetModule());
  BuildSuspension(event.SuspensionModule());
  BuildEngine(event.EngineModule());
  BuildGearbox(event.GearboxModule());
  BuildEnergy(event.EnergyModule());
}

/// The problems of the event and of the suspension's setup build, "" when there are none.
std::string Check(SimEvent& event) {
  std::string problems;
  if (std::string status; !event.IsValidAll(status)) problems += status;
  // The setup build relates springs, rubbers and geometry to the car's weight: a droop travel the spring cannot
  // hold, or a spring that would be extended at setup, is a fault of the sample.
  try {
    event.BuildSuspension(false);
    const Suspension& suspension = event.SuspensionModule();
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      if (suspension.Strut(p).DroopTravel() != suspension.DroopTravel(p))
        problems += "* The setup build shortened the droop travel of corner " + std::to_string(p) + "\r\n";
  } catch (const platform::Error& e) {
    problems += "* The suspension's setup build failed: " + e.Description() + "\r\n";
  }
  return problems;
}

}  // namespace

namespace {

constexpr const char* kUsage =
    "Usage: velmora-make-sample FOLDER\n"
    "       velmora-make-sample --help | -h\n"
    "\n"
    "Writes the sample event (a hybrid single-seater on a 4.6 km road course) into FOLDER, made when\n"
    "missing: every module and component file and the event file sample.evt, the same byte for byte on\n"
    "every machine. Files of the same names in FOLDER are replaced. An argument that begins with \"-\" is\n"
    "taken for a switch: give a folder of such a name as ./-name.\n"
    "\n"
    "Switches:\n"
    "  -h, --help  print this text and end\n"
    "\n"
    "Example:\n"
    "  velmora-make-sample samples/single-seater\n";

}  // namespace

int main(int argc, char** argv) {
  // Only its own switches are taken; anything else that reads like a switch is refused rather than taken
  // for the name of a folder to write into.
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!argument.empty() && argument[0] == '-') {
      std::fprintf(stderr, "velmora-make-sample: unknown switch %s\n\n%s", argument.c_str(), kUsage);
      return 2;
    }
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  platform::SetMessageSink([](const platform::MessageRequest& r) {
    std::fprintf(stderr, "%s: %s\n", r.title.c_str(), r.prompt.c_str());
    return platform::DefaultButton(r.style);
  });
  // Files written the same way whatever the user's number format.
  platform::SetUserDecimalSeparator('.');
  try {
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    // The files are written by bare names from inside the folder, so that the paths they record are bare too.
    std::filesystem::current_path(folder);

    velmora::EngineServices engine;  // the generator's own engine services
    SimEvent event{engine};
    BuildEvent(event);
    event.Refresh();
    if (const std::string problems = Check(event); !problems.empty()) {
      std::fprintf(stderr, "The sample event is not valid:\n%s\n", problems.c_str());
      return 1;
    }

    // Each module is saved once by its own writer, which gives it its file name; the event's writer then saves
    // the components they name and the event file.
    const std::vector<std::pair<DataComponent*, const char*>> modules = {
        {&event.AeroModule(), kAeroFile},           {&event.ChassisModule(), kChassisFile},
        {&event.EnergyModule(), kEnergyFile},       {&event.EngineModule(), kEngineFile},
        {&event.EnvironmentModule(), kEnvironmentFile}, {&event.GearboxModule(), kGearboxFile},
        {&event.SuspensionModule(), kSuspensionFile},   {&event.TrackModule(), kTrackFile},
        {&event.TyreSetModule(), kTyreSetFile}};
    for (const auto& [module, file] : modules) {
      if (!module->DataWrite(file)) {
        std::fprintf(stderr, "Could not write %s\n", file);
        return 1;
      }
    }
    std::string status;
    bool optional = false;
    if (!event.DataWriteAll(kEventFile, true, status, optional)) {
      std::fprintf(stderr, "Could not write the event:\n%s\n", status.c_str());
      return 1;
    }

    // What was written opens again as a valid event.
    SimEvent reopened{engine};
    if (!reopened.DataReadAll((folder / kEventFile).string(), status)) {
      std::fprintf(stderr, "The written event does not open again:\n%s\n", status.c_str());
      return 1;
    }
    reopened.Refresh();
    if (const std::string problems = Check(reopened); !problems.empty()) {
      std::fprintf(stderr, "The written event is not valid:\n%s\n", problems.c_str());
      return 1;
    }
    std::printf("Sample event written to %s (track %.1f m)\n", (folder / kEventFile).string().c_str(),
                reopened.TrackModule().TrackLength());
    return 0;
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "error %d in %s: %s\n", e.Number(), e.Source().c_str(), e.Description().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return 1;
}
