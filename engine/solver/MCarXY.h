// The car's planar mechanics for one steady vehicle state: the compliance of the four corners, the
// yaw moment of the tyre forces about the centre of mass, the wheel positions it is taken with, the
// hand-wheel torque, the planar balance that finds the steering and slip angles at which the axles
// give their lateral demand, and the conversion between longitudinal force and acceleration.
//
// Units: angles [deg], the car's geometry [mm], forces [N], yaw moments [N·mm], path curvature
// [1/m], masses [kg]. Tables are indexed by EPosition (axles 1-2, corners 4-7, sides 8-9).
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "solver/GripTables.h"
#include "solver/StateRequest.h"
#include "solver/StateRow.h"
#include "solver/VerticalContext.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"
#include "utilities/Common.h"
#include "vehicle/Tyre.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

class Chassis;
class MPowertrain;
class SimEvent;

/// What ended an axle's search.
enum class EAxleOutcome : int32_t {
  None = 0,          ///< the search goes on
  Ok = 1,            ///< "ok": the axle's lateral force meets its demand
  Saturated = 2,     ///< "saturated": the tyres cannot give more
  SlipAngleLimited = 3  ///< "slip_angle_limited": both tyres run beyond the axle's peak slip angle
};

/// How an axle's search goes over its search variable.
enum class EAxleSearch : int32_t {
  /// The walk's own trials, skipping those it can pass over: out along the coarse grid in growing strides
  /// until a trial ends the walk (every grid step about a peak of the force), then the first ending step of
  /// the coarse and of the fine grid by interpolation and bisection
  Bracketing = 0,
  /// Every coarse step from the kinematic position, then every fine step after the error changed sign
  Walk = 1,
  /// The bracketing search, ended as soon as a refusal is certain: where the force has turned short of the demand
  /// and no grid step about its peak meets it (beyond which the bracketing search, striding on, takes the force to
  /// fall short of the demand), the search ends there "saturated", its error and capacity those of
  /// its last trial, instead of going on to where the tyres run out of slip angle. What a refusal is read for, the
  /// outcome not "ok" and the most force reached, is as the bracketing search finds it; the trial ended on is not.
  BracketingToRefusal = 2
};

/// The outcome's text ("" while the search goes on).
const char* AxleOutcomeText(EAxleOutcome outcome) noexcept;

/// Where the centre of mass and the wheels lie [mm, front mass share].
struct CarGeometry {
  double wheelbase = 0.0;
  double trackF = 0.0;
  double trackR = 0.0;
  double massPropFront = 0.0;  ///< Front share of the total mass as run

  static CarGeometry FromChassis(const Chassis& chassis);
  /// Centre of mass to front axle, a = (1 - f) × W.
  double ToFront() const noexcept { return (1.0 - massPropFront) * wheelbase; }
  /// Centre of mass to rear axle, b = f × W.
  double ToRear() const noexcept { return massPropFront * wheelbase; }
};

/// Wheel positions about the centre of mass in a frame turned by an angle: [axle 1-2][side 8-9][1 along, 2 across].
struct WheelPositionTable {
  std::array<double, 8> values{};
  double& At(int32_t axle, int32_t side, int32_t coordinate) { return values[Index(axle, side, coordinate)]; }
  double At(int32_t axle, int32_t side, int32_t coordinate) const { return values[Index(axle, side, coordinate)]; }

private:
  static std::size_t Index(int32_t axle, int32_t side, int32_t coordinate);
};

class AxleTrialMemo;

/// The cosine and sine of the last angle [deg] asked, kept with the angle's bits: asked again at the same angle, the
/// same values bit for bit; an angle that differs in any bit finds its own.
class KeptCosSin {
public:
  void Of(double angle, double& cs, double& sn) noexcept {
    if (!known_ || std::bit_cast<uint64_t>(angle) != angle_) {
      const double radians = angle * kDegToRad;
      cos_ = std::cos(radians);
      sin_ = std::sin(radians);
      angle_ = std::bit_cast<uint64_t>(angle);
      known_ = true;
    }
    cs = cos_;
    sn = sin_;
  }

private:
  bool known_ = false;
  uint64_t angle_ = 0;
  double cos_ = 0.0;
  double sin_ = 0.0;
};

/// The cosines and sines of many angles [deg], each kept with its angle's bits in a direct-mapped table: an angle
/// asked again (and not pushed out by another of its slot since) is answered with the values found for it, bit for
/// bit; any other angle finds its own and takes the slot. Every slot holds an angle with its values, so there is no
/// empty slot to mistake for one (the slots start at +0).
class KeptCosSinTable {
public:
  KeptCosSinTable();
  /// The cosine and sine of an angle [deg], as std::cos and std::sin give them at the angle in radians.
  void Of(double angle, double& cs, double& sn) noexcept {
    const uint64_t bits = std::bit_cast<uint64_t>(angle);
    Entry& e = entries_[Slot(bits)];
    if (e.angle != bits) {
      const double radians = angle * kDegToRad;
      e.cos = std::cos(radians);
      e.sin = std::sin(radians);
      e.angle = bits;
    }
    cs = e.cos;
    sn = e.sin;
  }
  static constexpr int kSlotBits = 12;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  /// The slot of an angle's bits (one of kSlots).
  static std::size_t Slot(uint64_t bits) noexcept {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }

private:
  struct Entry {
    uint64_t angle;
    double cos;
    double sin;
  };
  std::vector<Entry> entries_;
};

/// The same for cosines alone.
class KeptCosTable {
public:
  KeptCosTable();
  /// The cosine of an angle [deg], as std::cos gives it at the angle in radians.
  double Of(double angle) noexcept {
    const uint64_t bits = std::bit_cast<uint64_t>(angle);
    Entry& e = entries_[KeptCosSinTable::Slot(bits)];
    if (e.angle != bits) {
      e.cos = std::cos(angle * kDegToRad);
      e.angle = bits;
    }
    return e.cos;
  }

private:
  struct Entry {
    uint64_t angle;
    double cos;
  };
  std::vector<Entry> entries_;
};

/// The road angles [deg] a planar balance turns its forces by, with their sines and cosines as last found: a
/// state's balances, and a segment's states, ask them again at the same angles.
class PlanarRoadTrig {
public:
  /// The cosine and sine of the bank [deg].
  void Bank(double bank, double& cosBank, double& sinBank) const noexcept { bank_.Of(bank, cosBank, sinBank); }
  /// The sine of the grade [deg].
  double GradeSine(double grade) const noexcept {
    double cosGrade = 0.0;
    double sinGrade = 0.0;
    grade_.Of(grade, cosGrade, sinGrade);
    return sinGrade;
  }

private:
  mutable KeptCosSin bank_;
  mutable KeptCosSin grade_;
};

/// A row lookup of one geometry table kept at the last rack travel it was asked at (by its bits). A rack travel met
/// for the first time is answered by the caller as the suspension answers it: preparing a lookup costs more than
/// one answer, and pays only for a run at one rack travel. The second asking there prepares the lookup, the
/// table's row ordinates checked once (no build changes them while the keep serves).
class RackTravelLookupKeep {
public:
  /// The lookup at a rack travel [mm], prepared by `prepare(rowsRise)` with `rowsRise()` found once; nullptr at a
  /// rack travel met for the first time.
  template <class RowsRise, class Prepare>
  const MMaths::RowLookup* At(double rackTravel, RowsRise&& rowsRise, Prepare&& prepare) {
    const uint64_t rack = std::bit_cast<uint64_t>(rackTravel);
    if (!made_ || rack_ != rack) {
      if (!seen_ || rack_ != rack) {
        made_ = false;
        seen_ = true;
        rack_ = rack;
        return nullptr;
      }
      if (!rowsFound_) {
        rowsRise_ = rowsRise();
        rowsFound_ = true;
      }
      lookup_ = prepare(rowsRise_);
      made_ = true;
    }
    return &lookup_;
  }

private:
  bool seen_ = false;       // `rack_` holds the last rack travel asked at
  bool made_ = false;       // `lookup_` is prepared at `rack_`
  bool rowsFound_ = false;  // `rowsRise_` is found
  bool rowsRise_ = false;   // the table's row ordinates rise strictly
  uint64_t rack_ = 0;
  MMaths::RowLookup lookup_;
};

/// What the planar model reads of the event for one state: the vertical model's context (components and
/// the row view the component queries take), the event's settings and the car's geometry, taken once.
struct PlanarContext {
  const VerticalContext* vertical = nullptr;
  SimEvent* event = nullptr;
  CarGeometry geometry;
  double totalMass = 0.0;  ///< Total mass as run [kg]
  mutable int64_t tyreCalls = 0;  ///< Tyre lateral-limit evaluations, for the solver's counters
  /// The axle trials kept for a balance asked again at the same wheel inputs (nullptr: none kept). The
  /// owner of the context owns it; it is used only while no external model reads the state row.
  AxleTrialMemo* memo = nullptr;
  /// The last balance's road angles and their sines and cosines.
  PlanarRoadTrig road;
  /// Each corner's last compliance force angle [deg] with its cosine and sine.
  mutable std::array<KeptCosSin, 4> forceAngles;
  /// Each corner's kinematic camber lookup at the last rack travel it was asked at, prepared for many strut
  /// lengths on the second asking there (a segment's states often hold one rack travel), with the corner's camber
  /// set-up offset [deg] it was prepared with. Of the suspension's tables as they stood when the context was taken;
  /// a context taken again forgets them.
  struct KeptCamberLookup {
    RackTravelLookupKeep lookup;
    double offset = 0.0;
    /// The page at any rack travel, which answers a rack travel met for the first time (made on the first such
    /// asking), with the camber set-up offset it was made with.
    SuspVariable::PageCells cells;
    bool cellsMade = false;
    double cellsOffset = 0.0;
  };
  mutable std::array<KeptCamberLookup, 4> camberLookups{};

  static PlanarContext FromEvent(SimEvent& event, const VerticalContext& vertical);
};

/// What one axle search's end turned on, where only its lateral demand decides whether a search at the same
/// inputs ends on the same trial: the demand's side (the sign of the first trial's error), and the forces of the
/// trials about the end, each of which a search at another demand classes anew. Known only for a search that
/// ended "ok" past its first trial, on the coarse step that met the demand or on a fine step up to it.
struct AxleSearchEnd {
  bool known = false;
  bool atFine = false;   ///< ended on the fine grid (else on the coarse step that met the demand)
  bool fineOnly = false; ///< the fine step was no finer than the coarse one (no fine stage)
  int32_t direction = 0; ///< the demand's side of the first trial: -1 or 1
  /// [N] the first trial's force (where the search did not make it, that of the coarse step below the one that met
  /// the demand: on the same side of any demand a later search meets at the same end)
  double origin = 0.0;
  double belowCoarse = 0.0; ///< [N] the force at the coarse step below the one that met the demand
  double coarse = 0.0;      ///< [N] the force at the coarse step that met the demand
  double belowFine = 0.0;   ///< [N] the force at the fine step below the end (the coarse step below where that is it)
  double fine = 0.0;        ///< [N] the force at the fine step the search ended on
  /// [N/deg] the force's slope over the step below the end (its force less the one below, over the step)
  double slope = 0.0;
  /// The force of the trial the search ended on [N].
  double Force() const noexcept { return atFine ? fine : coarse; }
};

/// The working tables of one planar solution, by position, but for the tyres' friction ellipses.
struct PlanarSolution {
  std::array<double, 3> demand{};      ///< axles 1-2: lateral force demand [N]
  std::array<double, 3> loadL{}, loadR{};      ///< axles 1-2: left and right wheel load [N]
  std::array<double, 3> camberL{}, camberR{};  ///< axles 1-2: left and right camber [deg]
  PositionValues strut{};              ///< corners: strut length [mm]
  PositionValues toe{};                ///< corners: total toe [deg] (input)
  PositionValues forceX{};             ///< corners: longitudinal tyre force [N] (input)
  PositionValues wheelSteer{};         ///< corners: road-wheel steer including toe [deg]
  PositionValues heading{};            ///< corners: rear slip angle plus wheel steer [deg]
  PositionValues slip{};               ///< 1 front, 2 rear search variable; corners: tyre slip angle [deg]
  PositionValues lateral{};            ///< corners: lateral tyre force (sign reversed) × grip factor [N]
  PositionValues availableX{};         ///< corners: longitudinal force still available × grip factor [N]
  std::array<double, 3> capacity{};    ///< axles 1-2: available longitudinal force along the path [N]
  PositionValues scrub{};              ///< corners: drag component of the lateral force [N]
  std::array<double, 3> error{};       ///< axles 1-2: demand minus produced lateral force [N]
  /// axles 1-2: the most lateral force toward the demand any trial of the axle's search produced that the walk makes
  /// (none with both wheels beyond the axle's peak slip angle but the search's last) [N] (where the search fails, the
  /// demand less this is how far the axle fell short of it)
  std::array<double, 3> reached{};
  std::array<EAxleOutcome, 3> outcome{};
  int64_t trials = 0;                  ///< Axle trials of the solution
  /// axles 1-2: what each search's end turned on (the searches of a written balance)
  std::array<AxleSearchEnd, 3> ends{};
  double gradeForce = 0.0;  ///< the grade's resistance the written balance counted [N]
  double rolling = 0.0;     ///< the tyres' rolling resistance the written balance counted [N]
};

/// The trial values of an axle search along a grid, from its first value by an increment: each the one before
/// it plus the increment, as the walk sums them. Started again at the same first value and increment (bit for
/// bit), it keeps the values it has summed.
struct AxleSearchGrid {
  void Start(double from, double by) noexcept {
    const uint64_t f = std::bit_cast<uint64_t>(from);
    const uint64_t b = std::bit_cast<uint64_t>(by);
    if (known_ > 0 && f == from_ && b == by_) return;
    from_ = f;
    by_ = b;
    increment_ = by;
    values_[0] = from;
    known_ = 1;
  }
  /// The value k steps on.
  double operator()(int64_t k) noexcept {
    const auto n = static_cast<int64_t>(values_.size());
    for (; known_ <= k && known_ < n; ++known_) {
      const auto i = static_cast<std::size_t>(known_);
      values_[i] = values_[i - 1] + increment_;
    }
    if (k < n) return values_[static_cast<std::size_t>(k)];
    double x = values_[values_.size() - 1];
    for (int64_t i = n - 1; i < k; ++i) x += increment_;
    return x;
  }

private:
  uint64_t from_ = 0;
  uint64_t by_ = 0;
  double increment_ = 0.0;          // with the direction's sign
  std::array<double, 256> values_;  // filled as far as `known_`
  int64_t known_ = 0;
};

/// The cosines and sines a tyre yaw moment last took, each with the angle [deg] it is of: the position angle's and
/// each wheel's (FL, FR, RL, RR). The balances of a state's yaw-moment iteration settle on the same slip angles
/// and wheel headings, bit for bit, again and again; an angle that differs in any bit finds its own.
class TyreYawMomentKeep {
public:
  /// The cosine and sine of an angle [deg] at a slot (0 to 3: the wheels, 4: the position angle).
  void CosSin(std::size_t slot, double angle, double& cs, double& sn) noexcept { slots_[slot].Of(angle, cs, sn); }

private:
  std::array<KeptCosSin, 5> slots_{};
};

/// The front wheels' kingpin-offset, caster-trail and steering-ratio lookups of the hand-wheel torque at the last
/// rack travel each was asked at, prepared for many strut lengths: the rows of a lap often hold one rack travel, bit
/// for bit, over runs of rows, and each row of a run after its first then locates only its strut lengths. Every
/// answer is the suspension's own bit for bit (Suspension::KingpinOffset, CasterTrail and SteeringRatio). For one
/// suspension, whose tables it reads in place: it must outlive no build of them.
class HandWheelTorqueKeep {
public:
  enum Kind { kKingpinOffset = 0, kCasterTrail = 1, kSteeringRatio = 2 };
  /// The kind's value of a front side (ePosLH or ePosRH) at a strut length and rack travel [mm], with a geometry
  /// of the suspension's own (no fixed characteristics; a steering ratio only from tables of 2 or more columns).
  double Value(const Suspension& suspension, int32_t side, Kind kind, double strutLength, double rackTravel);
  /// How many lookups were prepared (at the second row in a run at one rack travel, for each side and kind).
  int64_t Made() const noexcept { return made_; }

private:
  std::array<std::array<RackTravelLookupKeep, 3>, 2> kept_{};  // by side (left, right) and kind
  int64_t made_ = 0;
  // By side: the lookups at any rack travel that answer a rack travel met for the first time, made on the first
  // such asking of their kind (kingpin offset and caster trail, then the steering ratio).
  std::array<std::array<bool, 3>, 2> cellsMade_{};
  std::array<std::array<SuspVariable::PageCells, 2>, 2> pageCells_{};
  std::array<MMaths::CellLookup, 2> ratioCells_{};
};

/// The working tables of one planar solution, by position.
struct PlanarTables : PlanarSolution {
  /// corners: the tyre's friction ellipse at its load and camber, found on an axle search's first computed trial
  /// where the search has no memo (a memo holds the ellipses its searches find)
  std::array<Tyre::Ellipse, 8> ellipse{};
  /// Each axle's last coarse and fine search grids (front, rear), kept across solutions.
  std::array<AxleSearchGrid, 2> coarseGrids{};
  std::array<AxleSearchGrid, 2> fineGrids{};
  /// The search variable [deg] near which each axle's search (front, rear) is expected to end, kept across
  /// solutions (not a number: none). The bracketing search looks first about it (about where the axle's kept end
  /// moves to with the demand and load, where it is that end's slip angle at another load: `keptEnds`); where the
  /// outcome of the walk's trials changes once it ends where it ends from any start, so this sets only how many
  /// trials it makes.
  std::array<double, 2> searchNear{std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN()};
  /// An axle search's end as its search recorded it (`AxleSearchEnd`): the slip angle, the force and the slope there,
  /// and the axle's load (both wheels') [deg, N, N/deg, N].
  struct KeptEnd {
    bool known = false;
    double slip = 0.0;
    double force = 0.0;
    double slope = 0.0;
    double load = 0.0;
  };
  /// Each axle's (front, rear) last search end, kept across solutions while the axle's searches after it record
  /// theirs (unknown after one that records none).
  std::array<KeptEnd, 2> keptEnds{};
  /// Each axle's (front, rear) slip angle [deg] where its last search that ran out of slip angle on the coarse grid
  /// ended (not a number: none), kept across solutions: beyond the force's peak the searches after it stride no
  /// further than it, and try the step below it next; they end as from anywhere else.
  std::array<double, 2> keptLimits{std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::quiet_NaN()};
  /// Where an axle search refused found the force's peak: the grid step's slip angle and force, and the axle's load
  /// (both wheels') [deg, N, N].
  struct KeptPeak {
    bool known = false;
    double slip = 0.0;
    double force = 0.0;
    double load = 0.0;
  };
  /// Each axle's peak of its last search ended once refused on the coarse grid toward either side (front toward
  /// negative and positive force, then rear), kept across solutions: a search told to end once refused that expects to be (its demand, taken at that search's loads,
  /// beyond the force found there) looks about that slip angle first; it ends as from anywhere else.
  std::array<KeptPeak, 4> keptPeaks{};
  /// The cosines and sines of the last tyre yaw moment of a balance's wheels, kept across solutions.
  TyreYawMomentKeep yawMoment;

  /// Clears the tables for a new solution. The ellipses (large, with their prepared lateral tables) are only
  /// marked unknown: each axle search starts its wheels' from nothing before its first trial.
  void Clear() noexcept {
    static_cast<PlanarSolution&>(*this) = PlanarSolution{};
    for (Tyre::Ellipse& e : ellipse) e.known = false;
  }
};

/// The trials of one axle's searches at one set of wheel inputs. A trial is a function of the axle's inputs
/// (grip factor, path curvature, kinematic steer, and each wheel's load, camber, strut length, toe and
/// longitudinal force), the rear slip angle and the search variable alone, so a search asked again at the same
/// inputs (the tyre yaw-moment iteration of a state changes only the lateral demand) answers the trials it has
/// made from what they found, bit for bit. Inputs that differ in any bit forget the axle's trials. Made once
/// with its room; keeping and finding allocate nothing, and a trial beyond its room is simply not kept.
class AxleTrialMemo {
public:
  /// What a trial depends on besides the rear slip angle and the search variable.
  struct Inputs {
    std::array<double, 13> values{};
  };
  /// What a trial found (CalcAxleTrialState's outputs; the wheels left, then right).
  struct Result {
    double rackTravel = 0.0;
    double force = 0.0;
    double capacity = 0.0;
    bool ok = false;
    std::array<double, 2> wheelSteer{}, heading{}, slip{}, availableX{}, lateral{}, scrub{};
  };

  AxleTrialMemo();
  /// Makes the axle's kept trials those of these inputs: the same inputs (bit for bit) keep them, others forget them.
  void Arm(int32_t axle, const Inputs& inputs) noexcept;
  /// The kept trial of the axle at this rear slip angle and search variable (bit for bit), or nullptr; when
  /// it is not kept, the hash slot where `Keep` would keep it (valid until the next keep).
  const Result* Find(int32_t axle, double rearSlip, double trial, std::size_t& emptySlot) const noexcept;
  /// Whether the axle's trial at this rear slip angle and search variable (bit for bit) is kept: whether a search at
  /// these inputs made it.
  bool Kept(int32_t axle, double rearSlip, double trial) const noexcept;
  /// Room for a trial of the axle at the hash slot the last `Find` of this trial gave, kept once the caller
  /// has filled it in (nullptr when the room is full). The trial must not be kept already, and nothing else
  /// may be kept or found for the axle before it is filled.
  Result* Keep(int32_t axle, double rearSlip, double trial, std::size_t emptySlot) noexcept;
  /// The friction ellipses (with their prepared lateral tables) of the axle's wheels, left then right, which the
  /// axle's searches at these inputs read and find in place: the first computed trial finds them, the trials after
  /// it (of that search and the others at the same inputs) take them as found.
  std::array<Tyre::Ellipse, 2>& Ellipses(int32_t axle) noexcept { return axles_[axle == ePosF ? 0 : 1].ellipses; }
  /// Whether a search at these inputs has found the axle's ellipses (`Ellipses`) since the inputs were armed.
  bool EllipsesKept(int32_t axle) const noexcept { return axles_[axle == ePosF ? 0 : 1].ellipsesKept; }
  /// Marks the axle's ellipses found at these inputs.
  void KeepEllipses(int32_t axle) noexcept { axles_[axle == ePosF ? 0 : 1].ellipsesKept = true; }
  /// The rear wheels' path angles (CalcWheelPathAngles of the rear axle) at a rear slip angle on a path
  /// curvature, kept across searches and states: a rear search's trials on one curvature are the same angles
  /// every time. Found and kept on the first asking; the geometry they are taken with forgets them when it changes.
  void RearPathAngles(const CarGeometry& g, double rearSlip, double curvature, std::array<double, 10>& angles) noexcept;
  /// The same once the geometry has been taken (by a RearPathAngles call with it since the last Clear, and no
  /// other geometry since): a rear search asks so on its trials, after its own first asking.
  void RearPathAnglesOfGeometry(const CarGeometry& g, double rearSlip, double curvature,
                                std::array<double, 10>& angles) noexcept;
  /// The front steering lookups at the front struts' lengths [mm] (the rack's at their mean), kept across
  /// searches and states while the steering and both lengths are the same, bit for bit; at other lengths of the
  /// same steering only their rows are found again (its tables passed their checks when they were first made).
  const SuspSteering::FrontLookup& FrontSteering(const SuspSteering& steering, double strutFL, double strutFR);
  /// Forgets every trial, path angle and steering lookup.
  void Clear() noexcept;
  /// The rear wheels' heading angles' cosines and sines, and their slip angles' cosines, kept across searches and
  /// states: the rear searches step their slip angle on grids they take again, and their wheels' steer and toe
  /// move seldom, so the same angles come back though the loads have changed. They depend on the angle alone and
  /// are never forgotten.
  KeptCosSinTable& RearHeadingTrig() noexcept { return rearHeadings_; }
  KeptCosTable& RearSlipCos() noexcept { return rearSlips_; }
  /// The front wheels' heading angles' cosines and sines, kept in the same way: they come back where a front
  /// search holds a rear slip angle held before.
  KeptCosSinTable& FrontHeadingTrig() noexcept { return frontHeadings_; }

private:
  static constexpr std::size_t kRoom = 512;         ///< Trials kept per axle
  static constexpr std::size_t kSlots = 2 * kRoom;  ///< Hash slots per axle (a power of two)
  struct Entry {
    uint64_t rearSlip = 0;
    uint64_t trial = 0;
    Result result;
  };
  /// A hash slot: the entry's index, valid while its generation is the axle's.
  struct Slot {
    uint32_t generation = 0;
    uint32_t index = 0;
  };
  struct Axle {
    bool armed = false;
    Inputs inputs;
    std::size_t count = 0;
    uint32_t generation = 1;  // slots of other generations are empty
    bool ellipsesKept = false;
    std::array<Tyre::Ellipse, 2> ellipses{};
    std::vector<Entry> entries;  // kRoom
    std::vector<Slot> slots;     // kSlots
  };
  static std::size_t Hash(uint64_t rearSlip, uint64_t trial) noexcept;
  static void Forget(Axle& axle) noexcept;
  std::array<Axle, 2> axles_;  // front, rear
  /// One kept set of rear path angles (a slot of a direct-mapped table).
  struct Path {
    bool kept = false;
    uint64_t rearSlip = 0;
    uint64_t curvature = 0;
    double left = 0.0;   ///< entry ePosLH of the angles
    double right = 0.0;  ///< entry ePosRH
  };
  static constexpr std::size_t kPathSlots = 4096;  ///< A power of two
  std::vector<Path> paths_;
  std::array<double, 4> pathGeometry_{};
  /// The kept front steering lookups, with the steering and the strut lengths' bits they were built at.
  std::optional<SuspSteering::FrontLookup> front_;
  const SuspSteering* frontOf_ = nullptr;
  uint64_t frontFL_ = 0;
  uint64_t frontFR_ = 0;
  KeptCosSinTable rearHeadings_;
  KeptCosTable rearSlips_;
  KeptCosSinTable frontHeadings_;
};

class MCarXY {
public:
  /// Lateral force tolerance of an axle search [N].
  static constexpr double kLateralForceTolerance = 2.0;
  /// Smallest coarse step of an axle search [deg].
  static constexpr double kMinCoarseStep = 0.1;
  /// Smallest fine step [deg]: a slip-angle tolerance of 0 or below refines at this step.
  static constexpr double kMinFineStep = 0.001;
  /// Trials one axle search may make before it ends as saturated.
  static constexpr int32_t kMaxAxleTrials = 20000;

  // --- planar balance ---
  /// Solves the rear axle, then the front, for the state's lateral acceleration [m/s²], bank and grade
  /// [deg], path curvature [1/m] and tyre yaw moment [N·mm], with each wheel's total toe and longitudinal
  /// force. True when both axles end "ok": then the steering, slip-angle, lateral tyre force, axle grip-used
  /// and resistance channels are written. False otherwise, and no channel of the row is written. The two
  /// output tables hold the last trial's values in either case (on a refusal, of the last trial made: the searches
  /// end as soon as the refusal is certain, EAxleSearch::BracketingToRefusal).
  static bool CalcPlanarState(const PlanarContext& c, const StateRequest& request, StateRow& row, double ay,
                              double bank, double grade, double curvature, double yawMoment,
                              const PositionValues& toe, const PositionValues& forceX, AxleGripTable& capacity,
                              CornerGripTable& availableX, PlanarTables* tablesOut = nullptr);
  /// The balance at another tyre yaw moment [N·mm] made from the last one the tables hold (the same state's,
  /// at the same lateral acceleration and bank) where the two axle searches would end on the trials they ended
  /// on, bit for bit: the demand at the new moment lies, for each axle, on the same side of every trial about
  /// its search's end. The row and tables are then those the balance itself writes (the slip angles, wheels and
  /// grip as they stand; the demand, its errors, the grip used and the resistances anew) and it is true. False
  /// otherwise, and nothing is written: the balance must be made in full.
  static bool RebalancePlanarState(const PlanarContext& c, StateRow& row, double ay, double bank, double yawMoment,
                                   PlanarTables& t);
  /// Sets the slip angles the next balance's axle searches look near (the tables' `searchNear`) where the balance
  /// the tables hold recorded its searches' ends: each axle's slip angle moved by the change of its demand at the
  /// new tyre yaw moment [N·mm] over its search's slope at its end. The searches end as from anywhere else.
  static void ForecastSearchNear(const PlanarContext& c, double ay, double bank, double yawMoment, PlanarTables& t);
  /// Whether an axle search at the same inputs and this lateral demand [N] ends on the trial the search that
  /// `end` records ended on.
  static bool EndsAlike(const AxleSearchEnd& end, double demand) noexcept;
  /// Each wheel's friction used: its combined tyre force over its load (none without load). Made once the
  /// row's longitudinal tyre forces are final, after the drive and brakes are shared out.
  static void CalcWheelFrictionUse(StateRow& row);
  /// The two axle searches in order, rear first, each ended as soon as a refusal is certain
  /// (EAxleSearch::BracketingToRefusal); the tables must hold the wheel values.
  static bool SolveAxleLimitStates(const PlanarContext& c, double yawMoment, const StateRequest& request,
                                   double curvature, double ay, double bank, const StateRow& row, PlanarTables& t,
                                   double& kinematicSteer, double& rackTravel, double& totalError);
  /// The lateral force each axle must produce: the mass across the banked path plus the yaw moment shared
  /// as a couple over the wheelbase.
  static void CalcAxleLateralDemand(const PlanarContext& c, double yawMoment, double ay, double bank,
                                    std::array<double, 3>& demand);
  /// The search over one axle's search variable (rear: rear slip angle; front: front slip angle), an
  /// AxleLimitSearch run once (solver/AxleLimitSearch.h). The bracketing search ends on the walk's last trial
  /// (the same value, bit for bit) wherever the outcome of the walk's trials changes once between two trials it
  /// makes; it looks first near the tables' `searchNear` for the axle where that is a number, which changes only
  /// the trials it makes.
  static void FindAxleLimitState(const PlanarContext& c, int32_t segment, int32_t axle, double heldRearSlip,
                                 double curvature, const StateRow& row, PlanarTables& t, double& kinematicSteer,
                                 double& rackTravel, double& error, EAxleOutcome& outcome,
                                 EAxleSearch search = EAxleSearch::Bracketing);
  /// One trial of an axle search; false when neither tyre answers "ok" or the steering lookups clip.
  /// `knownPath`, when given, holds the wheel path angles (CalcWheelPathAngles) of this axle at `rearSlip`;
  /// `knownRearSteer`, on the rear axle, the left and right road-wheel angles at the struts' lengths (rack at 0);
  /// `frontSteering`, on the front axle, the steering lookups prepared at the struts' lengths; `knownTyres`
  /// the axle's left and right tyres as the event's tyre set gives them.
  static bool CalcAxleTrialState(const PlanarContext& c, double gripFactor, double curvature, int32_t axle,
                                 double rearSlip, double trial, double kinematicSteer, const StateRow& row,
                                 PlanarTables& t, double& rackTravel, double& axleForce, double& capacity,
                                 const std::array<double, 10>* knownPath = nullptr,
                                 const std::array<double, 2>* knownRearSteer = nullptr,
                                 const SuspSteering::FrontLookup* frontSteering = nullptr,
                                 const std::array<const Tyre*, 2>* knownTyres = nullptr);
  /// The angle [deg] of each wheel's path relative to the car (entries 8 and 9) at a rear slip angle.
  static void CalcWheelPathAngles(const CarGeometry& g, double rearSlip, int32_t axle, double curvature,
                                  std::array<double, 10>& angles);
  /// The tyre's lateral force (sign reversed) and remaining longitudinal force, each × the grip factor.
  static ETyreStatus FindTyreLimitState(const Tyre& tyre, double gripFactor, double load, double slipAngle,
                                        double camber, platform::DoubleArray& sv, double& availableX,
                                        double& lateral);
  /// The same within a search at one load and camber, `ellipse` found on the first call and reused.
  static ETyreStatus FindTyreLimitState(const Tyre& tyre, double gripFactor, double load, double slipAngle,
                                        double camber, Tyre::Ellipse& ellipse, platform::DoubleArray& sv,
                                        double& availableX, double& lateral);
  /// Weight component along a grade [deg]: total mass × g × sin(grade) [N].
  static double GradeForce(double totalMass, double grade);
  /// Rolling resistance of the four tyres at a speed [m/s] with each corner's load [N] and camber [deg].
  static double RollingResistanceTotal(const PlanarContext& c, double speed, const PositionValues& load,
                                       const PositionValues& camber, const StateRow& row);

  // --- compliance, yaw moment, wheel positions, hand-wheel torque ---
  /// Compliant and total camber and toe of the four corners from their tyre forces (tables 4-7), the
  /// aligning torque, load and strut length of each corner (FL..RR), the rack travel, each force's angle
  /// and the front and rear reference-plane roll [mm]. Outputs by corner FL..RR, the total toe by position.
  static void CalcCompliance(const PlanarContext& c, const PositionValues& forceX, const PositionValues& forceY,
                             const CornerValues& aligningTorque, const CornerValues& load,
                             const CornerValues& strutLength, double rackTravel, const PositionValues& forceAngle,
                             double rollF, double rollR, CornerValues& totalCamber, CornerValues& compliantCamber,
                             PositionValues& totalToe, CornerValues& compliantToe);
  /// One corner of CalcCompliance.
  static void CalcCornerCompliance(const PlanarContext& c, int32_t corner, double forceX, double forceY, double load,
                                   double aligningTorque, double strutLength, double rackTravel, double forceAngle,
                                   double roll, double track, double& totalCamber, double& compliantCamber,
                                   double& totalToe, double& compliantToe);
  /// (x, y) turned by an angle [deg].
  static void RotateVector(double x, double y, double angle, double& xOut, double& yOut) noexcept;
  /// Yaw moment [N·mm] of the tyres' longitudinal and lateral forces (FL, FR, RL, RR) at their wheel angles
  /// [deg] about the centre of mass, the wheel positions taken at the position angle [deg]; the cosines and sines
  /// taken from `keep` where one is given (bit for bit the same moment).
  static double CalcTyreYawMomentCorrection(const CarGeometry& g, const CornerValues& forceX,
                                            const CornerValues& forceY, const CornerValues& wheelAngle,
                                            double positionAngle, TyreYawMomentKeep* keep = nullptr);
  /// The wheel positions about the centre of mass in a frame turned by the angle [deg].
  static void CalcWheelPositions(const CarGeometry& g, double angle, WheelPositionTable& positions);
  /// Hand-wheel torque [N·m] of the front axle; the suspension's lookups read through `keep` where one is given
  /// (bit for bit the same torque).
  static double CalcHandWheelTorque(const Suspension& suspension, double rackTravel, double strutFL, double strutFR,
                                    double steerFL, double steerFR, double forceXFL, double forceXFR,
                                    double forceYFL, double forceYFR, double aligningFL, double aligningFR,
                                    HandWheelTorqueKeep* keep = nullptr);
  /// The torque one front wheel (side 8 or 9) puts on the hand wheel [N·m].
  static double CalcSideSteeringTorque(const Suspension& suspension, int32_t side, double strutLength,
                                       double rackTravel, double wheelSteer, double forceX, double forceY,
                                       double aligningTorque);

  // --- force and acceleration ---
  /// Acceleration [m/s²] a force [N] gives in a gear (rounded, halves to even): force over the total mass
  /// as run plus the undriven axle's equivalent mass. Error 11 when the two masses sum to 0.
  static double AccelFromForce(const MPowertrain& powertrain, double gear, double force);
  /// Force [N] that gives the acceleration [m/s²] in a gear: the same masses times the acceleration.
  static double ForceFromAccel(const MPowertrain& powertrain, double gear, double accel);

  // --- self-tests ---
  static bool SelfTest_FindTyreLimitState(const MLibDataClass::SelfTestRun& run, std::string& testName);
  static bool SelfTest_CalcWheelPositions(const MLibDataClass::SelfTestRun& run, std::string& testName);
  static bool SelfTest_CalcTyreYawMomentCorrection(const MLibDataClass::SelfTestRun& run, std::string& testName);
  /// The wheel-position check of the self-test: every entry within 0.1 mm of the expected table.
  static bool WheelPositionsAgree(const WheelPositionTable& expected, const WheelPositionTable& actual) noexcept;
  /// The chassis the wheel-position and yaw-moment self-tests use.
  static CarGeometry SelfTestGeometry();
  static void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failedTests, bku::TestList& passedTests);
};

}  // namespace velmora
