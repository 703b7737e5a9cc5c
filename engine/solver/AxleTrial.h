// One trial of an axle search (the wheels' steer, heading and slip angles at a value of the search variable, and
// the axle's lateral force and available longitudinal force there) and the memo's lookups of kept trials and rear
// path angles, inline in the searches, which make one on every step, and in MCarXY.cpp.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "solver/MCarXY.h"
#include "suspension/SuspSteering.h"
#include "suspension/Suspension.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

inline std::size_t AxleTrialMemo::Hash(uint64_t rearSlip, uint64_t trial) noexcept {
  uint64_t h = trial * 0x9E3779B97F4A7C15ull;
  h ^= (rearSlip + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

// Inline in the rear search's trials, which come here once the search's first asking has taken the geometry.
[[gnu::always_inline]] inline void AxleTrialMemo::RearPathAnglesOfGeometry(const CarGeometry& g, double rearSlip,
                                                                          double curvature,
                                                                          std::array<double, 10>& angles) noexcept {
  const uint64_t r = std::bit_cast<uint64_t>(rearSlip);
  const uint64_t k = std::bit_cast<uint64_t>(curvature);
  Path& p = paths_[Hash(r, k) & (kPathSlots - 1)];
  if (!p.kept || p.rearSlip != r || p.curvature != k) {
    MCarXY::CalcWheelPathAngles(g, rearSlip, ePosR, curvature, angles);
    p.kept = true;
    p.rearSlip = r;
    p.curvature = k;
    p.left = angles[ePosLH];
    p.right = angles[ePosRH];
    return;
  }
  angles[ePosLH] = p.left;
  angles[ePosRH] = p.right;
}

// Inline in the one search that asks it, on every trial.
[[gnu::always_inline]] inline const AxleTrialMemo::Result* AxleTrialMemo::Find(int32_t axle, double rearSlip,
                                                                              double trial,
                                                                              std::size_t& emptySlot) const noexcept {
  const Axle& a = axles_[axle == ePosF ? 0 : 1];
  const uint64_t r = std::bit_cast<uint64_t>(rearSlip);
  const uint64_t x = std::bit_cast<uint64_t>(trial);
  for (std::size_t slot = Hash(r, x) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
    const Slot& s = a.slots[slot];
    if (s.generation != a.generation) {
      emptySlot = slot;
      return nullptr;
    }
    const Entry& e = a.entries[s.index];
    if (e.trial == x && e.rearSlip == r) return &e.result;
  }
}

namespace planar_detail {

inline double Rad(double degrees) noexcept { return degrees * kDegToRad; }

/// MCarXY::FindTyreLimitState within a search, inline in the axle trials that make two of them on every step.
[[gnu::always_inline]] inline ETyreStatus TyreLimitState(const Tyre& tyre, double gripFactor, double load,
                                                         double slipAngle, double camber, Tyre::Ellipse& ellipse,
                                                         platform::DoubleArray& sv, double& availableX,
                                                         double& lateral) {
  double fy = 0.0;
  double fx = 0.0;
  const ETyreStatus status = tyre.FindLatLongMaxForces(slipAngle, load, camber, ellipse, sv, fy, fx);
  lateral = -fy * gripFactor;
  availableX = fx * gripFactor;
  return status;
}

/// MCarXY::CalcAxleTrialState, inline in the axle searches that make a trial of it on every step.
[[gnu::always_inline]] inline bool AxleTrial(const PlanarContext& c, double gripFactor, double curvature, int32_t axle,
                                             double rearSlip, double trial, double kinematicSteer, const StateRow& row,
                                             PlanarTables& t, double& rackTravel, double& axleForce, double& capacity,
                                             const std::array<double, 10>* knownPath,
                                             const std::array<double, 2>* knownRearSteer,
                                             const SuspSteering::FrontLookup* frontSteering,
                                             const std::array<const Tyre*, 2>* knownTyres, AxleTrialMemo* memo,
                                             const std::array<Tyre::Ellipse*, 2>& ellipses) {
  const VerticalContext& v = *c.vertical;
  const SuspSteering& steering = v.suspension->Steering();
  int32_t left = 0;
  int32_t right = 0;
  MServices::CornersOfAxle(axle, left, right);
  bool clipRack = false;
  bool clipL = false;
  bool clipR = false;
  double steerL = 0.0;
  double steerR = 0.0;
  if (axle == ePosF && frontSteering != nullptr) {
    const double target = trial + kinematicSteer - rearSlip;
    rackTravel = frontSteering->RackTravelForSteer(target, clipRack);
    steerL = frontSteering->WheelSteerAngle(left, rackTravel, clipL);
    steerR = frontSteering->WheelSteerAngle(right, rackTravel, clipR);
  } else if (axle == ePosF) {
    const double target = trial + kinematicSteer - rearSlip;
    rackTravel = steering.RackTravelForSteer((t.strut[left] + t.strut[right]) / 2.0, target, clipRack);
    steerL = steering.WheelSteerAngle(left, t.strut[left], rackTravel, clipL);
    steerR = steering.WheelSteerAngle(right, t.strut[right], rackTravel, clipR);
  } else if (knownRearSteer != nullptr) {
    rackTravel = 0.0;
    steerL = (*knownRearSteer)[0];
    steerR = (*knownRearSteer)[1];
  } else {
    rackTravel = 0.0;
    bool unused = false;
    steerL = steering.WheelSteerAngle(left, t.strut[left], 0.0, unused);
    steerR = steering.WheelSteerAngle(right, t.strut[right], 0.0, unused);
  }
  t.wheelSteer[left] = steerL - t.toe[left];
  t.wheelSteer[right] = steerR + t.toe[right];

  std::array<double, 10> found;  // filled only where no path is known
  if (knownPath == nullptr) {
    found.fill(0.0);
    MCarXY::CalcWheelPathAngles(c.geometry, rearSlip, axle, curvature, found);
  }
  const std::array<double, 10>& path = knownPath != nullptr ? *knownPath : found;
  t.heading[left] = rearSlip + t.wheelSteer[left];
  t.heading[right] = rearSlip + t.wheelSteer[right];
  t.slip[left] = path[ePosLH] + t.heading[left];
  t.slip[right] = path[ePosRH] + t.heading[right];
  t.slip[axle] = trial;

  platform::DoubleArray& sv = v.Vector(row);
  const double loadL = t.loadL[axle];
  const double loadR = t.loadR[axle];
  c.tyreCalls += 2;
  const Tyre& tyreL = knownTyres != nullptr ? *(*knownTyres)[0] : v.tyres->Tyres(left);
  const Tyre& tyreR = knownTyres != nullptr ? *(*knownTyres)[1] : v.tyres->Tyres(right);
  const ETyreStatus statusL = TyreLimitState(tyreL, gripFactor, loadL, t.slip[left], t.camberL[axle], *ellipses[0],
                                              sv, t.availableX[left], t.lateral[left]);
  const ETyreStatus statusR = TyreLimitState(tyreR, gripFactor, loadR, t.slip[right], t.camberR[axle], *ellipses[1],
                                              sv, t.availableX[right], t.lateral[right]);
  double cosHL = 0.0;
  double sinHL = 0.0;
  double cosHR = 0.0;
  double sinHR = 0.0;
  double cosSL = 0.0;
  double cosSR = 0.0;
  if (memo != nullptr && axle == ePosR) {
    // The rear trials' angles come back from search to search: their cosines and sines are kept.
    memo->RearHeadingTrig().Of(t.heading[left], cosHL, sinHL);
    memo->RearHeadingTrig().Of(t.heading[right], cosHR, sinHR);
    cosSL = memo->RearSlipCos().Of(t.slip[left]);
    cosSR = memo->RearSlipCos().Of(t.slip[right]);
  } else if (memo != nullptr) {
    // The front wheels' headings come back where the held rear slip angle does, their slip angles seldom enough
    // that keeping their cosines costs more than it saves: the headings' cosines and sines alone are kept.
    memo->FrontHeadingTrig().Of(t.heading[left], cosHL, sinHL);
    memo->FrontHeadingTrig().Of(t.heading[right], cosHR, sinHR);
    cosSL = std::cos(Rad(t.slip[left]));
    cosSR = std::cos(Rad(t.slip[right]));
  } else {
    const double hL = Rad(t.heading[left]);
    const double hR = Rad(t.heading[right]);
    cosHL = std::cos(hL);
    sinHL = std::sin(hL);
    cosHR = std::cos(hR);
    sinHR = std::sin(hR);
    cosSL = std::cos(Rad(t.slip[left]));
    cosSR = std::cos(Rad(t.slip[right]));
  }
  capacity = cosHL * t.availableX[left] + cosHR * t.availableX[right];
  axleForce = cosSL * t.lateral[left] + cosSR * t.lateral[right] + sinHL * t.forceX[left] + sinHR * t.forceX[right];
  t.scrub[left] = std::fabs(sinHL * t.lateral[left]);
  t.scrub[right] = std::fabs(sinHR * t.lateral[right]);

  if (statusL != eTyreStatusOk && statusR != eTyreStatusOk) return false;
  if (axle == ePosF && clipL && clipR) return false;
  if (axle == ePosF && clipRack) return false;
  return true;
}

}  // namespace planar_detail

}  // namespace velmora
