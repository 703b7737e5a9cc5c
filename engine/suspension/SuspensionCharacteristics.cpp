// The suspension characteristics the vertical, planar and steering solvers ask for: anti values,
// kinematic camber, trail, velocity and steering ratios, compliance, installation deflection and the
// forces of the anti-roll bars and axle centre springs, each from a fixed value or the geometry.
#include "external/ExtGeneric.h"
#include "external/MGenericDll.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspSteering.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"

#include <cmath>

namespace velmora {

namespace {

// Queries that depend on geometry branch on isFixedCharacteristics: a stored value or short
// formula answers when it is set, otherwise a geometry lookup at the given strut length and rack
// travel does. The struts are indexed by position and include axle entries, which supply the
// centre elements for the centre spring force, while stiffness and bar rates are indexed by axle.
// AntiRollBarLookup prepares the tables ForceAntiRollBar would read for one corner and rack
// travel, and Rebind then pairs them with other partner strut lengths. External hooks, when
// available, add to the bar and centre spring forces. A rejected position raises and never returns
// a value.
[[noreturn]] void RaiseInvalidPosition() {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, kApplicationName,
                  "Invalid position argument");
}

// A negative position would wrap to a huge subscript, so it has to be ruled out before the result
// is used.
std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }

// Accepts the axle position as well as its two corners, so axle-level callers pass the same check.
bool IsFrontPosition(int32_t p) noexcept { return p == ePosF || p == ePosFL || p == ePosFR; }
bool IsRearPosition(int32_t p) noexcept { return p == ePosR || p == ePosRL || p == ePosRR; }
bool IsLeftCorner(int32_t p) noexcept { return p == ePosFL || p == ePosRL; }

// Sign of the lateral force and moment at a corner: +1 on the left, -1 on the right.
double SideSign(int32_t corner) noexcept { return IsLeftCorner(corner) ? 1.0 : -1.0; }

// pi as the engine's geometry takes it; the anti-roll bar's fixed-characteristics factor pi / 0.18 turns
// degrees per mm into radians per metre.
constexpr double kPi = 3.141592654;

// A compliance term: force over stiffness, nothing in an infinitely stiff (zero) direction.
double Term(double load, double stiffness) noexcept { return stiffness == 0 ? 0.0 : load / stiffness; }

}  // namespace

double Suspension::AntiDive(int32_t anPosition, double strutLength, double rackTravel) const {
  // The check precedes the fixed branch, so a rear position raises even though the fixed value
  // ignores position.
  if (!IsFrontPosition(anPosition)) RaiseInvalidPosition();
  if (data_.isFixedCharacteristics) return data_.antiDiveFixed;
  return struts_[Index(anPosition)]->SuspVariable().AntiDive(strutLength, rackTravel);
}

double Suspension::AntiLift(int32_t anPosition, double strutLength, double rackTravel) const {
  if (!IsFrontPosition(anPosition)) RaiseInvalidPosition();
  if (data_.isFixedCharacteristics) return data_.antiLiftFixed;
  return struts_[Index(anPosition)]->SuspVariable().AntiLift(strutLength, rackTravel);
}

double Suspension::AntiRise(int32_t anPosition, double strutLength, double rackTravel) const {
  if (!IsRearPosition(anPosition)) RaiseInvalidPosition();
  if (data_.isFixedCharacteristics) return data_.antiRiseFixed;
  return struts_[Index(anPosition)]->SuspVariable().AntiRise(strutLength, rackTravel);
}

double Suspension::AntiSquat(int32_t anPosition, double strutLength, double rackTravel) const {
  if (!IsRearPosition(anPosition)) RaiseInvalidPosition();
  if (data_.isFixedCharacteristics) return data_.antiSquatFixed;
  return struts_[Index(anPosition)]->SuspVariable().AntiSquat(strutLength, rackTravel);
}

double Suspension::AntiRoll(int32_t anPosition, double strutLength, double rackTravel) const {
  // Both axles qualify here, but a position belonging to neither still raises.
  if (!IsFrontPosition(anPosition) && !IsRearPosition(anPosition)) RaiseInvalidPosition();
  if (data_.isFixedCharacteristics) return antiRollFixed_;
  return struts_[Index(anPosition)]->SuspVariable().AntiRoll(strutLength, rackTravel);
}

double Suspension::CamberKinematic(double strutLength, double rackTravel, int32_t anPosition) const {
  if (data_.isFixedCharacteristics) return CamberSetup(anPosition);
  // The geometry gives camber from travel alone; the setup offset shifts the whole curve by the
  // same amount at every strut length. In the fixed case camber stays at its setup value whatever
  // the travel.
  const double offset = CamberSetupOffset(anPosition);
  return struts_[Index(anPosition)]->SuspVariable().CamberAngle(strutLength, rackTravel) + offset;
}

double Suspension::CasterTrail(double strutLength, double rackTravel, int32_t anPosition) const {
  // Without geometry there is no trail to evaluate, so it is zero and the position is not
  // examined.
  if (data_.isFixedCharacteristics) return 0;
  return SuspVariable(anPosition).CasterOffset(strutLength, rackTravel);
}

double Suspension::KingpinOffset(double strutLength, double rackTravel, int32_t anPosition) const {
  if (data_.isFixedCharacteristics) return 0;
  return SuspVariable(anPosition).KingpinOffset(strutLength, rackTravel);
}

double Suspension::VelRatio(double strutLength, double rackTravel, int32_t anPosition) const {
  // An axle position takes the fixed ratio even when geometry is in use, so only corner-level
  // requests go on to the range check and the strut lookup.
  if (data_.isFixedCharacteristics || anPosition == ePosF || anPosition == ePosR) return VelocityRatioFixed(anPosition);
  // Position 3's strut carries a default geometry, whose ratio is 0.
  if (anPosition < ePosT || anPosition > ePosRR) RaiseInvalidPosition();
  return struts_[Index(anPosition)]->SuspVariable().VelocityRatio(strutLength, rackTravel);
}

double Suspension::SteeringRatio(int32_t side, double strutLength, double rackTravel) const {
  // A ratio of 1 leaves any steering quantity it multiplies unchanged, and steering_ is not
  // touched in this case.
  if (data_.isFixedCharacteristics) return 1;
  return steering_->SteeringRatio(side, strutLength, rackTravel);
}

double Suspension::InstallationDeflection(double force, int32_t anPosition) const {
  const double rate = VerticalInstallationRate(anPosition, eUCSpringRate_N_per_mm);
  // A zero rate stands for a rigid installation, giving no deflection instead of a division by
  // zero. A force of 3000 at a rate of 1500 deflects 2.
  return rate == 0 ? 0.0 : force / rate;
}

// Sums four independent force-over-stiffness terms, with both corners of an axle sharing one set
// of stiffnesses. For example, forceY 2000 over 4000 contributes +0.5 on the left and -0.5 on the
// right, while forceX 1000 over 2000 contributes +0.5 on both.
double Suspension::CompliancePart(const AxisTable& force, const PositionTable& moment, double forceX, double forceY,
                                  double forceZ, double momentValue, int32_t anPosition) const {
  const int32_t axle = MServices::AxleOfCorner(anPosition);
  if (axle == 0) platform::RaiseSubscriptOutOfRange();
  const std::size_t a = Index(axle);
  const double s = SideSign(anPosition);
  // The lateral force and the moment act with opposite signs on the two sides of the car.
  return Term(forceX, force[0][a]) + s * Term(forceY, force[1][a]) + Term(forceZ, force[2][a]) +
         s * Term(momentValue, moment[a]);
}

double Suspension::CamberCompliance(double forceX, double forceY, double forceZ, double moment,
                                    int32_t anPosition) const {
  return CompliancePart(data_.camberStiffnessForce, data_.camberStiffnessMoment, forceX, forceY, forceZ, moment, anPosition);
}

double Suspension::ToeCompliance(double forceX, double forceY, double forceZ, double moment, int32_t anPosition) const {
  return CompliancePart(data_.toeStiffnessForce, data_.toeStiffnessMoment, forceX, forceY, forceZ, moment, anPosition);
}

// Bar twist is right minus left, so equal displacements give no bar force. barInput is an output,
// written before any hook runs and not altered by the hook's force.
double Suspension::ForceAntiRollBar(int32_t anPosition, double leftDisplacement, double rightDisplacement,
                                    double& barInput, platform::DoubleArray& state, double leftStrutLength,
                                    double rightStrutLength, double rackTravel) const {
  const int32_t axle = MServices::AxleOfCorner(anPosition);
  if (axle == 0) RaiseInvalidPosition();
  const double rate = arbTorsionalRateInUse_[Index(axle)];
  double force = 0;
  if (data_.isFixedCharacteristics) {
    const double ratio = data_.arbRatio[Index(axle)];
    barInput = (rightDisplacement - leftDisplacement) * ratio;
    // The ratio enters twice, once to turn displacement into bar angle and once to turn bar torque
    // into strut force. With displacements 0 and 10, ratio 0.5 and rate 2, barInput is 5 and the
    // force 5 * pi / 0.18, about 87.3, before the side sign.
    force = rate * barInput * ratio * kPi / 0.18;
  } else {
    const velmora::SuspVariable& geometry = struts_[Index(anPosition)]->SuspVariable();
    // This corner's own geometry evaluates both lengths. AntiRollBarLookup does the same, so the
    // two must stay in step.
    barInput = geometry.ARBInputAngle(rightStrutLength, rackTravel) - geometry.ARBInputAngle(leftStrutLength, rackTravel);
    // The ratio is taken at this corner's length, so left and right forces can differ in size when
    // the struts are at different lengths.
    const double ownLength = IsLeftCorner(anPosition) ? leftStrutLength : rightStrutLength;
    force = platform::CheckedDivide(rate * barInput, geometry.ARBRatio(ownLength, rackTravel));
  }
  // The twist has the same sign for both corners, so the left one is flipped to make the bar push
  // the two sides in opposite directions.
  if (IsLeftCorner(anPosition)) force = -force;
  // A negative left length skips the hook. Its force is added after the flip above, so it must
  // already carry this corner's sign, and it counts only when the call reports success.
  if (extGeneric_ != nullptr && leftStrutLength >= 0 && extGeneric_->AntiRollBarHookAvailable()) {
    double hookForce = 0;
    if (extGeneric_->Library()->CallAntiRollBarHook(anPosition, leftStrutLength, rightStrutLength, rackTravel, state,
                                                    hookForce))
      force += hookForce;
  }
  return force;
}

Suspension::AntiRollBarLookup::AntiRollBarLookup(const Suspension& suspension, int32_t corner, double rackTravel)
    : AntiRollBarLookup(suspension, corner, rackTravel, false) {}

Suspension::AntiRollBarLookup::AntiRollBarLookup(const Suspension& suspension, int32_t corner, double rackTravel,
                                                 bool barRowsChecked)
    : AntiRollBarLookup(suspension, corner, rackTravel, barRowsChecked, false) {}

// Fetches the input angle and ratio tables at one rack travel. The early returns leave fast_
// unset, because fixed characteristics need no tables and a hook must see both lengths and the
// state on each call. ready_ is not set here, since no partner length is known yet.
Suspension::AntiRollBarLookup::AntiRollBarLookup(const Suspension& suspension, int32_t corner, double rackTravel,
                                                 bool barRowsChecked, bool barPagesShared)
    : suspension_(&suspension), partnerLength_(0), rackTravel_(rackTravel), corner_(corner) {
  tables_ = &own_;
  const int32_t axle = MServices::AxleOfCorner(corner);
  if (axle == 0 || suspension.data_.isFixedCharacteristics) return;
  const ExtGeneric* generic = suspension.extGeneric_;
  if (generic != nullptr && generic->AntiRollBarHookAvailable()) return;
  const velmora::SuspVariable& geometry = suspension.struts_[Index(corner)]->SuspVariable();
  left_ = IsLeftCorner(corner);
  rate_ = suspension.arbTorsionalRateInUse_[Index(axle)];
  // Sharing pages needs both flags; barPagesShared alone falls through to the separate lookups.
  if (barRowsChecked && barPagesShared) {
    geometry.SharedPageLookups(eSVPageARBInputAngle, eSVPageARBRatio, rackTravel, own_.own);
    own_.partner = own_.own.First();
    fast_ = true;
    return;
  }
  const MMaths::RowLookup input = geometry.PageLookup(eSVPageARBInputAngle, rackTravel, barRowsChecked);
  own_.own = MMaths::RowLookupPair(input, geometry.PageLookup(eSVPageARBRatio, rackTravel, barRowsChecked));
  // The partner side needs only the input angle, so it reuses that lookup and leaves out the
  // ratio.
  own_.partner = input;
  fast_ = true;
}

Suspension::AntiRollBarLookup::AntiRollBarLookup(const Suspension& suspension, int32_t corner, double partnerStrutLength,
                                                 double rackTravel)
    : AntiRollBarLookup(suspension, corner, rackTravel) {
  partnerLength_ = partnerStrutLength;
  if (fast_) partnerInput_ = tables_->partner(partnerStrutLength);  // ARBInputAngle at the partner's length
  ready_ = fast_;
}

// Borrows the source's tables through the pointer instead of copying them, so whichever lookup
// owns them must outlive this one. Only the partner's input angle is evaluated again.
Suspension::AntiRollBarLookup::AntiRollBarLookup(const AntiRollBarLookup& source, double partnerStrutLength)
    : suspension_(source.suspension_),
      partnerLength_(partnerStrutLength),
      rackTravel_(source.rackTravel_),
      corner_(source.corner_),
      fast_(source.fast_),
      ready_(source.fast_),
      left_(source.left_),
      rate_(source.rate_),
      tables_(source.tables_) {
  if (fast_) partnerInput_ = tables_->partner(partnerStrutLength);  // ARBInputAngle at the partner's length
}

// An owning source has its tables copied, and the pointer must then aim at this object's own_, or
// it would dangle once the source is gone. A borrowing source passes on the same borrowed pointer.
Suspension::AntiRollBarLookup::AntiRollBarLookup(const AntiRollBarLookup& other)
    : suspension_(other.suspension_),
      partnerLength_(other.partnerLength_),
      rackTravel_(other.rackTravel_),
      corner_(other.corner_),
      fast_(other.fast_),
      ready_(other.ready_),
      left_(other.left_),
      rate_(other.rate_),
      partnerInput_(other.partnerInput_),
      tables_(other.Owns() ? &own_ : other.tables_),
      own_(other.own_) {}

Suspension::AntiRollBarLookup& Suspension::AntiRollBarLookup::operator=(const AntiRollBarLookup& other) {
  if (this == &other) return *this;
  suspension_ = other.suspension_;
  corner_ = other.corner_;
  partnerLength_ = other.partnerLength_;
  rackTravel_ = other.rackTravel_;
  fast_ = other.fast_;
  ready_ = other.ready_;
  left_ = other.left_;
  rate_ = other.rate_;
  partnerInput_ = other.partnerInput_;
  // This overwrites the tables in place, so lookups rebound from this object would read the new
  // tables alongside their old partner angle. Assign only when none of them is still in use.
  own_ = other.own_;
  tables_ = other.Owns() ? &own_ : other.tables_;
  return *this;
}

Suspension::AntiRollBarLookup Suspension::AntiRollBarLookup::Rebind(double partnerStrutLength) const {
  return AntiRollBarLookup(*this, partnerStrutLength);
}

// Applies the same tests as the early zero returns in ForceCentreSpring, so a change to one has to
// be made in both.
bool Suspension::CentreSpringEngages(int32_t anPosition) const {
  if (anPosition != ePosF && anPosition != ePosR) RaiseInvalidPosition();
  const std::size_t axle = Index(anPosition);
  if (data_.velocityRatioFixed[axle] <= 0) return false;
  const CDSusStrut& strut = *struts_[axle];
  return !(strut.BumpRubber().FreeHeight() <= 0 && strut.SpringRate() <= 0);
}

// Returns the force for each corner strut of the axle. The early zero returns skip the hook and
// leave deflection as the caller had it.
double Suspension::ForceCentreSpring(int32_t anPosition, double leftCompression, double rightCompression,
                                     double otherDeflection, bool atSetup, double& deflection) const {
  if (anPosition != ePosF && anPosition != ePosR) RaiseInvalidPosition();
  const std::size_t axle = Index(anPosition);
  const double vr = data_.velocityRatioFixed[axle];
  if (vr <= 0) return 0;
  const CDSusStrut& strut = *struts_[axle];
  const double k = strut.SpringRate();
  const double freeHeight = strut.BumpRubber().FreeHeight();
  if (freeHeight <= 0 && k <= 0) return 0;
  // Mean displacement of the axle's corner struts from their setup compressions, and from it the centre
  // element's compression from its own full droop.
  const double s = atSetup ? 0.0 : (leftCompression + rightCompression) / 2 - strut.CentreTravelRef();
  // Dividing by the ratio converts corner strut travel to centre element travel. With compressions
  // 20 and 10, a reference of 5 and ratio 0.5, s is 10 and c is 20 plus the droop travel; at setup
  // c is the droop travel alone.
  const double c = s / vr + strut.DroopTravel();
  deflection = c - data_.droopGapCentre[axle];  // the spring engages once the gap has closed
  double rubberForce = 0;
  if (c > 0 && freeHeight > 0) {
    // The bracket is the travel left before full bump, and the rubber is squeezed once that falls
    // below its free height. With bump travel 25, droop travel 15, c 35 and free height 10, 5
    // remains and the rubber compresses by 5.
    const double rubberCompression = freeHeight - (data_.bumpTravel[axle] + strut.DroopTravel() - c);
    if (rubberCompression > 0) rubberForce = strut.BumpRubber().FindForce(rubberCompression);
  }
  // The spring only pushes; an open gap gives a negative deflection and no force.
  const double springForce = deflection > 0 ? k * deflection : 0.0;
  double extForce = 0;
  if (extGeneric_ != nullptr && extGeneric_->CentreSpringHookAvailable()) {
    // The hook expects front then rear whichever axle is asked for, so the two deflections are
    // ordered here and the matching force is picked afterwards.
    const double front = anPosition == ePosF ? deflection : otherDeflection;
    const double rear = anPosition == ePosF ? otherDeflection : deflection;
    double frontForce = 0;
    double rearForce = 0;
    if (extGeneric_->Library()->CallCentreSpringHook(front, rear, frontForce, rearForce))
      extForce = anPosition == ePosF ? frontForce : rearForce;
  }
  // The centre force is split between two struts and scaled by the same ratio that converted
  // travel, which keeps the work done equal. A total of 3000 at ratio 0.5 gives 3000 per strut.
  return (rubberForce + springForce + extForce) / (2 * vr);
}

}  // namespace velmora
