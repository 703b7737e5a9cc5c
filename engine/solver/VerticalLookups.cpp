// The vertical state's prepared corner lookups.
#include "solver/VerticalLookups.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "external/ExtGeneric.h"
#include "platform/Error.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "vehicle/TyreSet.h"

namespace velmora {

VerticalLookups::Corner::Corner(const VerticalContext& c, int32_t corner, const Tyre& t, double speed, double camber,
                                double rackTravel, platform::DoubleArray& vector)
    : Corner(nullptr, &c, corner, rackTravel, t, speed, camber, vector, nullptr, nullptr) {}

VerticalLookups::Corner::Corner(const CornerRackPart& rack, const Tyre& t, double speed, double camber,
                                platform::DoubleArray& vector)
    : Corner(&rack, nullptr, 0, 0.0, t, speed, camber, vector, nullptr, nullptr) {}

VerticalLookups::Corner::Corner(const CornerRackPart& rack, const Tyre& t, double speed, double camber,
                                platform::DoubleArray& vector, MMaths::Table3dPageKeep& radiusKeep)
    : Corner(&rack, nullptr, 0, 0.0, t, speed, camber, vector, &radiusKeep, nullptr) {}

VerticalLookups::Corner::Corner(const CornerRackPart& rack, const Tyre& t, double speed, double camber,
                                platform::DoubleArray& vector, MMaths::Table3dPageKeep& radiusKeep,
                                const FreeRadiusLookup* freeRadius)
    : Corner(&rack, nullptr, 0, 0.0, t, speed, camber, vector, &radiusKeep, freeRadius) {}

namespace {

/// Whether a corner's rack parts hold the same values at every rack travel: its geometry has one rack-travel
/// column (every lookup of its strut, wheel-force and bar tables then reads that column whatever the rack
/// travel), and no external bar hook is handed the rack travel.
bool RackFree(const VerticalContext& c, int32_t corner) {
  if (c.fixedCharacteristics) return false;
  if (c.generic != nullptr && c.generic->AntiRollBarHookAvailable()) return false;
  return c.suspension->Strut(corner).SuspVariable().RackCount() == 1;
}

}  // namespace

bool CornerRackPart::BarRowsRise(const VerticalContext& c, int32_t corner) {
  const SuspVariable& geometry = c.suspension->Strut(corner).SuspVariable();
  return geometry.PageRowsRise(eSVPageARBInputAngle) && geometry.PageRowsRise(eSVPageARBRatio);
}

namespace {

/// The strut's hub positions at full droop and full bump at a rack travel, found together.
std::pair<double, double> HubEnds(const CDSusStrut& strut, double rackTravel) {
  std::pair<double, double> ends{0.0, 0.0};
  strut.HubPositionsFull(rackTravel, ends.first, ends.second);
  return ends;
}

}  // namespace

CornerRackPart::SuspensionFacts CornerRackPart::SuspensionFacts::Of(const VerticalContext& c, int32_t corner) {
  SuspensionFacts f;
  f.barRowsChecked = BarRowsRise(c, corner);
  const SuspVariable& geometry = c.suspension->Strut(corner).SuspVariable();
  f.barPagesShared = geometry.PagesShareOrdinates(eSVPageARBInputAngle, eSVPageARBRatio);
  f.rackFree = RackFree(c, corner);
  f.installationRate = c.suspension->VerticalInstallationRate(corner, eUCSpringRate_N_per_mm);
  return f;
}

CornerRackPart::CornerRackPart(const VerticalContext& c, int32_t corner, double rackTravel, bool barRowsChecked)
    : CornerRackPart(c, corner, rackTravel,
                     SuspensionFacts{barRowsChecked, RackFree(c, corner),
                                     c.suspension->VerticalInstallationRate(corner, eUCSpringRate_N_per_mm)}) {}

CornerRackPart::CornerRackPart(const VerticalContext& c, int32_t corner, double rackTravel,
                               const SuspensionFacts& facts)
    : CornerRackPart(c, corner, rackTravel, facts, HubEnds(c.suspension->Strut(corner), rackTravel)) {}

CornerRackPart::CornerRackPart(const VerticalContext& c, int32_t corner, double rackTravel,
                               const SuspensionFacts& facts, std::pair<double, double> hubEnds)
    : hubDroop(hubEnds.first),
      hubBump(hubEnds.second),
      lengthMax(c.suspension->Strut(corner).StrutLengthMax()),
      offset(c.suspension->Strut(corner).RideHeightOffset()),
      installationRate(facts.installationRate),
      setupHubDisp(std::clamp(c.suspension->Strut(corner).HubPositionSetup() - hubDroop, 0.0, hubBump - hubDroop)),
      strutLength(c.suspension->Strut(corner), rackTravel),
      wheelForce(c.suspension->Strut(corner).WheelForceLookup(rackTravel)),
      antiRollBar(*c.suspension, corner, rackTravel, facts.barRowsChecked, facts.barPagesShared) {
  // One rack-travel column: the pages' lookups answer at every rack travel, so they are prepared once for all the
  // states (a corner whose parts change with the rack travel reads them from the suspension, as preparing them
  // for each rack travel would cost more than the reads). The anti-geometry pages that cannot be prepared are left
  // to the suspension too, which meets their errors where it reads them.
  if (!facts.rackFree) return;
  const SuspVariable& geometry = c.suspension->Strut(corner).SuspVariable();
  velocityRatio.emplace(geometry.PageLookup(eSVPageVelocityRatio, rackTravel));
  try {
    const bool front = corner == ePosFL || corner == ePosFR;
    anti.emplace(AntiLookups{geometry.PageLookup(eSVPageAntiRoll, rackTravel),
                             geometry.PageLookup(front ? eSVPageAntiLift : eSVPageAntiSquat, rackTravel),
                             geometry.PageLookup(front ? eSVPageAntiDive : eSVPageAntiRise, rackTravel)});
  } catch (const platform::Error&) {
    anti.reset();
  }
}


SuspensionFixedParts::SuspensionFixedParts(const VerticalContext& c) {
  const Suspension& susp = *c.suspension;
  for (int32_t p : {ePosF, ePosR}) {
    travelLessRubber[p] = susp.BumpTravel(p) + susp.DroopTravel(p) - susp.BumpRubber(p).FreeHeight();
    droopGapCentre[p] = susp.DroopGapCentre(p);
    centreEngages[p] = susp.CentreSpringEngages(p);
  }
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    const CDSusStrut& strut = susp.Strut(p);
    travelLessRubber[p] = strut.BumpTravel() + strut.DroopTravel() - strut.BumpRubber().FreeHeight();
    camberSetup[p] = susp.CamberSetup(p);
  }
}

const SuspensionFixedParts& CornerRackKeep::FixedParts(const VerticalContext& c) {
  if (!fixed_ || fixedSuspension_ != c.suspension) {
    fixed_.reset();
    fixed_.emplace(c);
    fixedSuspension_ = c.suspension;
  }
  return *fixed_;
}

namespace {

/// The page weight at or below which Interpolate3dTableDbl reads the lower page alone.
constexpr double kPageWeightThreshold = 1e-6;

}  // namespace

FreeRadiusLookup::FreeRadiusLookup(const Tyre& tyre, bool bounded) : tyre_(&tyre) {
  if (!bounded || tyre.AltTyreUse() || tyre.IsFixedSpringRate()) return;
  // In the internal units the table is the tyre's own, bit for bit.
  table_ = tyre.LoadedRadiusDataTable();
  const Tyre::TableCounts n = tyre.LoadedRadiusCounts();
  const int32_t maxPage = std::max(n.pages, 1);
  if (table_.Rank() != 3 || !table_.Contains(0, 0, 1) ||
      !table_.Contains(std::max(n.rows, 1), std::max(n.cols, 1), maxPage))
    return;
  nPages_ = n.pages;
  ordinates_.reserve(static_cast<std::size_t>(maxPage));
  pages_.reserve(static_cast<std::size_t>(maxPage));
  for (int32_t k = 1; k <= maxPage; ++k) {
    ordinates_.push_back(table_.data()[table_.OffsetUnchecked(0, 0, k)]);
    pages_.emplace_back(table_, k, 0.0, n.rows, n.cols);
  }
}

double FreeRadiusLookup::operator()(double speed, double camber, platform::DoubleArray& sv) const {
  // The page bracket as Interpolate3dTableDbl finds it: the first page ordinate not below the camber ends it; at or
  // below the first ordinate, and above the last (or not a number), one end page answers alone.
  std::size_t lower = 0;
  double w = 0.0;
  if (nPages_ > 1 && !(camber <= ordinates_[0])) {
    lower = static_cast<std::size_t>(nPages_ - 1);
    for (std::size_t k = 1; k < static_cast<std::size_t>(nPages_); ++k) {
      if (camber <= ordinates_[k]) {
        w = (camber - ordinates_[k - 1]) / (ordinates_[k] - ordinates_[k - 1]);
        lower = k - 1;
        break;
      }
    }
  }
  const double low = pages_[lower](speed);
  if (std::fabs(w) <= kPageWeightThreshold) return low;
  const double v = low + w * (pages_[lower + 1](speed) - low);
  return std::isfinite(v) ? v : tyre_->LoadedRadius(speed, 0.0, camber, sv);
}

const CornerRackKeep::RadiusRange& CornerRackKeep::Radius(int32_t corner, const Tyre& tyre) {
  RadiusRange& r = radii_[static_cast<std::size_t>(corner)];
  r.Reset();
  r.bounded = tyre.FreeRadiusRange(r.lowest, r.highest);
  r.lookup.emplace(tyre, r.bounded);
  r.tyre = &tyre;
  return r;
}

const CornerRackKeep::Parts& CornerRackKeep::At(const VerticalContext& c, double rackTravel) {
  const uint64_t rack = std::bit_cast<uint64_t>(rackTravel);
  if (!racks_) racks_ = std::make_unique<Rack[]>(kKeptRacks);
  bool found = false;  // the call has counted its find
  if (suspension_ != c.suspension) {
    // Another suspension (or none found yet): its facts and its rack-free corners' parts first, and no rack
    // travel's parts kept for the one before. The suspension is taken only once all are found.
    suspension_ = nullptr;
    for (std::size_t k = 0; k < kKeptRacks; ++k) racks_[k].used = false;
    ++finds_;
    found = true;
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      facts_[i] = CornerRackPart::SuspensionFacts::Of(c, i);
      rackFree_[i].reset();
      if (!facts_[i].rackFree) continue;
      rackFree_[i].emplace(c, i, rackTravel, facts_[i]);
      ++cornerFinds_;
    }
    suspension_ = c.suspension;
  }
  // The rack travel asked for last, then the others kept.
  std::size_t at = kKeptRacks;
  if (racks_[last_].used && racks_[last_].rack == rack) {
    at = last_;
  } else {
    for (std::size_t k = 0; k < kKeptRacks; ++k) {
      if (racks_[k].used && racks_[k].rack == rack) {
        at = k;
        break;
      }
    }
  }
  if (at == kKeptRacks) {
    // Found in the room of a rack travel not in use, else of the one asked for longest ago.
    at = 0;
    for (std::size_t k = 0; k < kKeptRacks; ++k) {
      if (!racks_[k].used) {
        at = k;
        break;
      }
      if (racks_[k].lastAsk < racks_[at].lastAsk) at = k;
    }
    Rack& r = racks_[at];
    r.used = false;
    if (!found) ++finds_;
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      if (facts_[i].rackFree) {
        r.parts[i] = &*rackFree_[i];
        continue;
      }
      r.corners[i].emplace(c, i, rackTravel, facts_[i]);
      r.parts[i] = &*r.corners[i];
      ++cornerFinds_;
    }
    r.used = true;
    r.rack = rack;
  }
  Rack& r = racks_[at];
  r.lastAsk = ++asks_;
  last_ = at;
  return r.parts;
}

VerticalLookups::Corner::Corner(const CornerRackPart* kept, const VerticalContext* c, int32_t corner, double rackTravel,
                                const Tyre& t, double speed, double camber, platform::DoubleArray& vector,
                                MMaths::Table3dPageKeep* radiusKeep, const FreeRadiusLookup* freeLookup)
    : ownRack_(kept != nullptr ? std::nullopt : std::optional<CornerRackPart>(std::in_place, *c, corner, rackTravel)),
      rack_(kept != nullptr ? *kept : *ownRack_),
      tyre(&t),
      hubDroop(rack_.hubDroop),
      hubBump(rack_.hubBump),
      lengthMax(rack_.lengthMax),
      offset(rack_.offset),
      freeRadius(freeLookup != nullptr   ? (*freeLookup)(speed, camber, vector)
                 : radiusKeep != nullptr ? tyre->LoadedRadius(speed, 0.0, camber, vector, *radiusKeep)
                                         : tyre->LoadedRadius(speed, 0.0, camber, vector)),
      installationRate(rack_.installationRate),
      setupHubDisp(rack_.setupHubDisp),
      velocityRatio(rack_.velocityRatio ? &*rack_.velocityRatio : nullptr),
      strutLength(rack_.strutLength),
      wheelForce(rack_.wheelForce),
      tyreForce(*tyre, speed, camber, vector),
      antiRollBar(rack_.antiRollBar) {}

VerticalLookups::VerticalLookups(const VerticalContext& c, double s, double rack, const PositionValues& cam)
    : speed(s), rackTravel(rack), camber(cam) {
  if (c.mirrorRow || c.suspension == nullptr || c.tyres == nullptr || c.stateVector == nullptr) return;
  try {
    const CornerRackKeep::Parts* parts = c.rackKeep != nullptr ? &c.rackKeep->At(c, rack) : nullptr;
    const SuspensionFixedParts* fixed = c.rackKeep != nullptr ? &c.rackKeep->FixedParts(c) : nullptr;
    for (int32_t i = ePosFL; i <= ePosRR; ++i) {
      const Tyre& tyre = c.tyres->Tyres(i);
      // The free radius and the lift height ask the tyre at the same speed and no load, at two cambers: the
      // pages the first reads answer the second where it reads them too.
      MMaths::Table3dPageKeep radiusKeep;
      // The free radius is the keep's lookup's where it serves the tyre.
      Corner& k = parts != nullptr ? corners[i].emplace(*(*parts)[i], tyre, s, cam[i], *c.stateVector, radiusKeep,
                                                        c.rackKeep->FreeRadius(i, tyre))
                                   : corners[i].emplace(c, i, tyre, s, cam[i], rack, *c.stateVector);
      const double setupCamber = fixed != nullptr ? fixed->camberSetup[i] : c.suspension->CamberSetup(i);
      k.setupCamber = setupCamber;
      double lowest = 0.0;
      double highest = 0.0;
      if (c.rackKeep != nullptr && c.rackKeep->FreeRadiusRange(i, tyre, lowest, highest)) {
        // As the lift height's arithmetic, which no rounding turns about: the bounds of every lift height.
        k.liftLow = lowest - k.hubDroop - k.offset;
        k.liftHigh = highest - k.hubDroop - k.offset;
        k.liftKnown = false;
      } else {
        const double liftRadius = parts != nullptr
                                      ? tyre.LoadedRadius(s, 0.0, setupCamber, *c.stateVector, radiusKeep)
                                      : tyre.LoadedRadius(s, 0.0, setupCamber, *c.stateVector);
        k.liftHeight = liftRadius - k.hubDroop - k.offset;
        k.liftKnown = true;
      }
    }
    vector = c.stateVector;
    if (fixed != nullptr) {
      centreEngages = fixed->centreEngages;
    } else {
      for (int32_t axle : {ePosF, ePosR}) centreEngages[axle] = c.suspension->CentreSpringEngages(axle);
    }
    ready = true;
  } catch (const platform::Error&) {
    // The solver asks the components, and meets the error inside the equilibrium.
  }
}

}  // namespace velmora
