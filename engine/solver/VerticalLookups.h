// What the corner solver of one vertical state looks up again and again at the state's speed, rack travel and
// cambers: each corner's travel limits, free tyre radius and wheel-lift height, and its strut, tyre and
// anti-roll bar lookups prepared for them. Built once per state on the stack (no allocation); every value
// is the component's own answer bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/MMaths.h"
#include "solver/MChassis.h"
#include "solver/VerticalContext.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"
#include "vehicle/Tyre.h"

namespace velmora {

/// What a corner's lookups hold that depends on the rack travel alone (with the suspension's built struts).
struct CornerRackPart {
  /// `barRowsChecked`: the caller has found that the strut-length ordinates of the corner's bar pages rise strictly
  /// (BarRowsRise), and the geometry has not changed since.
  CornerRackPart(const VerticalContext& c, int32_t corner, double rackTravel, bool barRowsChecked = false);
  /// Whether the strut-length ordinates of both bar pages of a corner's geometry rise strictly.
  static bool BarRowsRise(const VerticalContext& c, int32_t corner);

  double hubDroop;          ///< Hub position at full droop [mm]
  double hubBump;           ///< Hub position at full bump [mm]
  double lengthMax;         ///< Strut length at full droop [mm]
  double offset;            ///< Ride-height offset of the strut tables [mm]
  double installationRate;  ///< Vertical installation rate [N/mm]
  double setupHubDisp;      ///< Hub displacement [mm] at the strut's set-up length, within the travel
  CDSusStrut::StrutLengthLookup strutLength;
  MMaths::RowLookup wheelForce;
  Suspension::AntiRollBarLookup antiRollBar;
  /// The velocity ratio of a corner whose parts do not change with the rack travel (Suspension::VelRatio's
  /// answers bit for bit); none for the others.
  std::optional<MMaths::RowLookup> velocityRatio;
  /// The anti-geometry angles [deg] by strut length of a corner whose parts do not change with the rack travel:
  /// Suspension::AntiRoll's and AntiLift and AntiDive's (front corners) or AntiSquat and AntiRise's (rear corners)
  /// answers bit for bit; none for the others.
  struct AntiLookups {
    MMaths::RowLookup roll;
    MMaths::RowLookup liftOrSquat;  ///< anti-lift (front), anti-squat (rear)
    MMaths::RowLookup diveOrRise;   ///< anti-dive (front), anti-rise (rear)
  };
  std::optional<AntiLookups> anti;

  /// What a corner's parts take of the suspension alone, the same at every rack travel.
  struct SuspensionFacts {
    bool barRowsChecked = false;    ///< as the public constructor's
    bool rackFree = false;          ///< the parts do not change with the rack travel
    double installationRate = 0.0;  ///< Suspension::VerticalInstallationRate [N/mm]
    bool barPagesShared = false;    ///< the bar ratio page holds the bar input angle page's ordinates
    /// The corner's facts, the bar pages' rows checked with BarRowsRise and their ordinates compared.
    static SuspensionFacts Of(const VerticalContext& c, int32_t corner);
  };
  /// The same parts with the suspension's facts of the corner found before (bit for bit the same parts).
  CornerRackPart(const VerticalContext& c, int32_t corner, double rackTravel, const SuspensionFacts& facts);

private:
  /// With the hub positions at full droop and full bump found for the rack travel.
  CornerRackPart(const VerticalContext& c, int32_t corner, double rackTravel, const SuspensionFacts& facts,
                 std::pair<double, double> hubEnds);
};

/// What a vertical state reads of the suspension alone, the same at every state: each strut's travel less its
/// bump rubber's free height (the corners' and the centre struts') and the centre droop gaps [mm], whether each
/// axle's centre spring engages, and each corner's set-up camber.
struct SuspensionFixedParts {
  std::array<double, 8> travelLessRubber{};  ///< positions 1, 2 (centre struts) and 4 to 7
  std::array<double, 3> droopGapCentre{};    ///< axles 1 and 2
  std::array<bool, 3> centreEngages{};       ///< axles 1 and 2: Suspension::CentreSpringEngages
  std::array<double, 8> camberSetup{};       ///< corners 4 to 7: Suspension::CamberSetup [deg]
  /// The parts of the context's suspension.
  explicit SuspensionFixedParts(const VerticalContext& c);
};

/// Tyre::LoadedRadius at no load (the free radius) of a tyre that answers from its loaded-radius table, bit for bit,
/// on a copy of that table taken once: each camber page's lookup at no load is prepared once
/// (`MMaths::RowLookup` at the no-load column), so an answer brackets its camber among the page ordinates and reads
/// its speed on one page, or two where it blends them, each row search starting where that page's last one ended.
/// It serves only a tyre whose answers at no load cannot raise (Tyre::FreeRadiusRange bounds them) and that answers
/// from its table (no external model, no fixed spring rate); an answer that is not finite is the tyre's own. The
/// tyre's table must not change while the lookup is kept.
class FreeRadiusLookup {
public:
  /// `bounded`: Tyre::FreeRadiusRange bounds the tyre's answers at no load.
  FreeRadiusLookup(const Tyre& tyre, bool bounded);
  FreeRadiusLookup(const FreeRadiusLookup&) = delete;
  FreeRadiusLookup& operator=(const FreeRadiusLookup&) = delete;
  /// Whether it answers (else the tyre must).
  bool Serves() const noexcept { return !pages_.empty(); }
  /// The loaded radius [mm] at speed [m/s], no load and camber [deg]; only while it serves.
  double operator()(double speed, double camber, platform::DoubleArray& sv) const;

private:
  const Tyre* tyre_;
  platform::DoubleArray table_;            ///< the tyre's loaded-radius table
  std::vector<double> ordinates_;          ///< the camber ordinate of each page, 1 to n at 0 to n - 1
  std::vector<MMaths::RowLookup> pages_;   ///< each page's lookup at no load, likewise (none: it does not serve)
  int32_t nPages_ = 0;                     ///< the table's page count, as the lookup brackets its pages
};

/// The four corners' rack parts at the last few rack travels asked for, kept across states: a state that asks at
/// one of them (bit for bit) with the same suspension takes them as they were found; the parts of a corner whose
/// geometry has no rack-travel axis (the rear, mostly) are found once for all rack travels. A lap's states often
/// come back to a rack travel met a few states before, so the parts of the rack travels asked for last are kept,
/// the one asked for longest ago giving way to a new one. What each
/// corner takes of the suspension alone (CornerRackPart::SuspensionFacts) is found once for the suspension. The
/// owner forgets them (`Clear`) whenever the suspension's struts are built again. Room for them is made once.
class CornerRackKeep {
public:
  /// How many rack travels' parts are kept.
  static constexpr std::size_t kKeptRacks = 8;
  /// The corners' rack parts at one rack travel (indexed by corner, 4 to 7).
  using Parts = std::array<const CornerRackPart*, 8>;
  /// The corners' rack parts at this rack travel: the kept ones, else found and kept in place of those asked
  /// for longest ago. What the components raise passes on, and nothing is kept then. The parts stay where they
  /// are until they give way to another rack travel's or `Clear`: a state's corners read them there, so no
  /// state may ask for parts while another one's corners still read them.
  const Parts& At(const VerticalContext& c, double rackTravel);
  /// The suspension's fixed parts, found once for it and kept until `Clear`.
  const SuspensionFixedParts& FixedParts(const VerticalContext& c);
  /// Forgets the kept parts.
  void Clear() noexcept {
    suspension_ = nullptr;
    if (racks_) {
      for (std::size_t k = 0; k < kKeptRacks; ++k) racks_[k].used = false;
    }
    fixed_.reset();
    for (RadiusRange& r : radii_) r.Reset();
  }
  /// How many times the parts were found (not kept).
  int64_t Finds() const noexcept { return finds_; }
  /// How many corners' parts were found: at a rack travel not kept only those of the corners whose geometry has a
  /// rack-travel axis are found (the others hold the same values at every rack travel).
  int64_t CornerFinds() const noexcept { return cornerFinds_; }
  /// Tyre::FreeRadiusRange of a corner's tyre, found once for it and kept until `Clear`; false where the tyre
  /// gives none.
  bool FreeRadiusRange(int32_t corner, const Tyre& tyre, double& lowest, double& highest) {
    const RadiusRange& r = RadiusOf(corner, tyre);
    lowest = r.lowest;
    highest = r.highest;
    return r.bounded;
  }
  /// The free-radius lookup of a corner's tyre, made once for it and kept until `Clear`; null where it does not
  /// serve the tyre.
  const FreeRadiusLookup* FreeRadius(int32_t corner, const Tyre& tyre) {
    const RadiusRange& r = RadiusOf(corner, tyre);
    return r.lookup->Serves() ? &*r.lookup : nullptr;
  }

private:
  int64_t finds_ = 0;
  int64_t cornerFinds_ = 0;
  /// The suspension the facts and the rack-free corners' parts were found for (none: not found).
  const Suspension* suspension_ = nullptr;
  std::array<CornerRackPart::SuspensionFacts, 8> facts_{};
  std::array<std::optional<CornerRackPart>, 8> rackFree_;  // the parts of the corners whose parts are rack free
  /// One rack travel's parts of the corners whose parts change with it.
  struct Rack {
    bool used = false;
    uint64_t rack = 0;     ///< the rack travel's bits
    uint64_t lastAsk = 0;  ///< when it was last asked for (`asks_`)
    std::array<std::optional<CornerRackPart>, 8> corners;
    Parts parts{};  ///< where each corner's parts at the rack travel lie: here, or with the rack-free ones
  };
  std::unique_ptr<Rack[]> racks_;  ///< kKeptRacks of them, made at the first ask
  std::size_t last_ = 0;           ///< the rack asked for last
  uint64_t asks_ = 0;
  std::optional<SuspensionFixedParts> fixed_;
  const Suspension* fixedSuspension_ = nullptr;
  struct RadiusRange {
    const Tyre* tyre = nullptr;  ///< the tyre it was found for (none: not found)
    bool bounded = false;
    double lowest = 0.0;
    double highest = 0.0;
    std::optional<FreeRadiusLookup> lookup;
    void Reset() noexcept {
      tyre = nullptr;
      bounded = false;
      lowest = highest = 0.0;
      lookup.reset();
    }
  };
  /// A corner's radius range and lookup for this tyre, found again where they were found for another (or not yet).
  const RadiusRange& RadiusOf(int32_t corner, const Tyre& tyre) {
    const RadiusRange& r = radii_[static_cast<std::size_t>(corner)];
    return r.tyre == &tyre ? r : Radius(corner, tyre);
  }
  const RadiusRange& Radius(int32_t corner, const Tyre& tyre);
  std::array<RadiusRange, 8> radii_{};
};

struct VerticalLookups {
  /// One corner at the state's speed, rack travel and camber.
  struct Corner {
    /// The corner with parts at its rack travel of its own.
    Corner(const VerticalContext& c, int32_t corner, const Tyre& tyre, double speed, double camber, double rackTravel,
           platform::DoubleArray& vector);
    /// The same with the parts at its rack travel found before: their lookups are read where they are kept (each
    /// row search starting where the last state's ended), so they must outlive the corner.
    Corner(const CornerRackPart& rack, const Tyre& tyre, double speed, double camber, platform::DoubleArray& vector);
    /// The same, the free radius's loaded-radius pages kept in `radiusKeep` for the state's other asks at its
    /// speed and no load (the wheel-lift height's).
    Corner(const CornerRackPart& rack, const Tyre& tyre, double speed, double camber, platform::DoubleArray& vector,
           MMaths::Table3dPageKeep& radiusKeep);
    /// The same, the free radius answered by the tyre's kept lookup `freeRadius` where one is given (its pages
    /// are not read then, and `radiusKeep` keeps none).
    Corner(const CornerRackPart& rack, const Tyre& tyre, double speed, double camber, platform::DoubleArray& vector,
           MMaths::Table3dPageKeep& radiusKeep, const FreeRadiusLookup* freeRadius);
    Corner(const Corner&) = delete;
    Corner& operator=(const Corner&) = delete;

  private:
    Corner(const CornerRackPart* kept, const VerticalContext* c, int32_t corner, double rackTravel, const Tyre& tyre,
           double speed, double camber, platform::DoubleArray& vector, MMaths::Table3dPageKeep* radiusKeep,
           const FreeRadiusLookup* freeRadius);
    std::optional<CornerRackPart> ownRack_;  ///< the parts when none are kept
    const CornerRackPart& rack_;             ///< the parts read: the kept ones or its own

  public:
    /// The parts at the state's rack travel.
    const CornerRackPart& Rack() const noexcept { return rack_; }
    const Tyre* tyre;
    double hubDroop;       ///< Hub position at full droop [mm]
    double hubBump;        ///< Hub position at full bump [mm]
    double lengthMax;      ///< Strut length at full droop [mm]
    double offset;         ///< Ride-height offset of the strut tables [mm]
    double freeRadius;     ///< Tyre radius under no load at the corner's camber [mm]
    double installationRate;  ///< Vertical installation rate [N/mm]; 0: no installation deflection
    double setupHubDisp;   ///< Hub displacement [mm] at the strut's set-up length, within the travel
    /// Ride height above which the wheel hangs free (set-up camber) [mm], set by the set where it is found at
    /// once (`liftKnown`). Otherwise it lies in [liftLow, liftHigh] and is found when a ride height between them
    /// asks (Lifted).
    mutable double liftHeight = 0;
    mutable bool liftKnown = true;
    double liftLow = 0;
    double liftHigh = 0;
    double setupCamber = 0;  ///< [deg]
    /// The corner's velocity ratio at a strut length where its parts hold one (null: Suspension::VelRatio).
    const MMaths::RowLookup* velocityRatio;
    /// Rate [N/mm] of the corner's residual in hub height as its last solution measured it (0: none yet): the
    /// next hub search of the state starts its Newton steps on it.
    mutable double rate = 0;
    /// The hub height [mm] and ride height [mm] of the corner's last solution in the state, and how far the hub
    /// height followed the ride height between its last two solutions (0 to 1; 1: the hub keeps its place
    /// under the body): the next hub search starts where they say.
    mutable bool solved = false;
    mutable double lastHubHeight = 0;
    mutable double lastRideHeight = 0;
    mutable double follow = 1;
    /// The link and unsprung loads [N] the corner's last solution carried.
    mutable double lastLoads = 0;
    /// The corner's stiffnesses as the balance last measured them (`stiffnessKnown`): the hub's own rate
    /// [N/mm] (spring and bar) and the bar's part of it, and how much a load at the hub moves the residual
    /// of the hub search through the installation (1 without installation deflection).
    mutable bool stiffnessKnown = false;
    mutable double hubRate = 0;
    mutable double barRate = 0;
    mutable double installationFactor = 1;
    /// Where the corner's next hub search starts (`predicted`), set for an axle's first pass from both
    /// corners' moves since their last solutions.
    mutable bool predicted = false;
    mutable double predictedHubHeight = 0;
    /// Whether the state started the corner's hub from its seed's (a first hub search without a rate then takes
    /// one from the corner's own stiffnesses).
    mutable bool hubSeeded = false;
    /// Where the corner's next hub search starts at a ride height [mm], once it has been solved in the state:
    /// the predicted hub height, else its last hub height moved as far as the hub followed the body.
    double NextHubHeight(double rideHeight) const {
      return predicted ? predictedHubHeight : lastHubHeight + follow * (rideHeight - lastRideHeight);
    }
    /// The corner's last evaluation in the state: what it was given (hub height, ride height, partner strut
    /// length and the partner's hub displacement it was found at, link and unsprung loads) and what it gave. An
    /// axle whose corners have stopped moving asks again at the same point; the answer is taken from here, the
    /// same bit for bit. One asked at the same hub and ride heights after its partner moved takes the strut
    /// length (`length`) and the wheel force from here.
    struct Evaluation {
      bool valid = false;
      double hubHeight, rideHeight, otherLength, otherHubDisp, forceLink, forceUnspr;
      double hubDisp, length, fVstrut, forceARB, arbAngle, vStrutDisp, installDisp, tyreDisp, loadedRadius, forceTotal;
      double residual;
    };
    mutable Evaluation last;
    const CDSusStrut::StrutLengthLookup& strutLength;
    const MMaths::RowLookup& wheelForce;
    Tyre::ForceLookup tyreForce;
    const Suspension::AntiRollBarLookup& antiRollBar;  ///< prepared for no partner length: bound per corner solution
  };

  /// Prepares every corner (with the rack parts the context keeps, when it keeps them). Not when an external model reads the state row (its answers may change from trial
  /// to trial) nor when a component fails to answer: then `ready` stays false and the solver asks the
  /// components (and meets their errors where it would have met them).
  VerticalLookups(const VerticalContext& c, double speed, double rackTravel, const PositionValues& camber);

  /// Whether the lookups serve a corner solution at this speed, rack travel and camber with this tyre.
  bool Serve(int32_t corner, double s, double rack, double cam, const Tyre& t) const {
    return ready && s == speed && rack == rackTravel && cam == camber[corner] && corners[corner]->tyre == &t;
  }
  /// Whether they serve the wheel-lift check at this speed and rack travel.
  bool ServeLift(double s, double rack) const { return ready && s == speed && rack == rackTravel; }
  /// Whether a corner's wheel hangs free at a ride height [mm] (above its lift height); only while they serve the
  /// wheel-lift check. A lift height not yet found is looked up only where its bounds cannot tell.
  bool Lifted(int32_t corner, double rideHeight) const {
    const Corner& k = *corners[corner];
    if (!k.liftKnown) {
      if (rideHeight <= k.liftLow) return false;  // at or below every lift height the tyre can give
      if (rideHeight > k.liftHigh) return true;
      // The tyre's range says its lookup at no load cannot raise here.
      k.liftHeight = k.tyre->LoadedRadius(speed, 0.0, k.setupCamber, *vector) - k.hubDroop - k.offset;
      k.liftKnown = true;
    }
    return rideHeight > k.liftHeight;
  }

  /// Room for one corner's lookups, filled by `emplace` and read only once filled. Unlike std::optional it
  /// leaves the room unwritten until then: the lookups are built for every state the solvers try.
  class CornerSlot {
  public:
    CornerSlot() noexcept {}
    CornerSlot(const CornerSlot&) = delete;
    CornerSlot& operator=(const CornerSlot&) = delete;
    ~CornerSlot() {
      if (filled_) value_.~Corner();
    }
    template <class... Args>
    Corner& emplace(Args&&... args) {
      if (filled_) value_.~Corner();
      filled_ = false;
      ::new (static_cast<void*>(&value_)) Corner(std::forward<Args>(args)...);
      filled_ = true;
      return value_;
    }
    const Corner& operator*() const noexcept { return value_; }
    const Corner* operator->() const noexcept { return &value_; }

  private:
    union {
      Corner value_;
    };
    bool filled_ = false;
  };

  bool ready = false;
  double speed = 0.0;
  double rackTravel = 0.0;
  PositionValues camber{};
  std::array<CornerSlot, 8> corners;  ///< corners 4 to 7
  platform::DoubleArray* vector = nullptr;  ///< the row view the component queries take
  std::array<bool, 3> centreEngages{};           ///< axles 1 and 2: Suspension::CentreSpringEngages
  /// What the chassis loads of the state's trial attitudes share (kept with the inputs it was found at).
  mutable MChassis::TrialKeep chassis;
};

}  // namespace velmora
