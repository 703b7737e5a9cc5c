// The setup build of the suspension: the ride-height reference plane from the chassis's measurement
// points, the spring loads at setup with the droop-travel checks, the hub heights from the tyres and
// the installation, and every corner's strut tables, taken into use only when the whole build succeeds.
#include <array>
#include <cmath>

#include "external/ComponentEnvironment.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CLog.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

// Standard gravity [m/s2].
constexpr double kGravity = 9.80665;
// A setup spring force down to this [N] counts as a spring just touching its seat.
constexpr double kSpringForceTolerance = -1.0;

std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }


const char* CornerText(int32_t corner) noexcept {
  switch (corner) {
    case ePosFL: return "Front left corner";
    case ePosFR: return "Front right corner";
    case ePosRL: return "Rear left corner";
    default: return "Rear right corner";
  }
}

}  // namespace

void Suspension::CalcRHSetupRefFromUser(const Chassis& chassis) {
  const double track1 = chassis.Track(ePosF, eUCDisplacement_mm);
  const double track2 = chassis.Track(ePosR, eUCDisplacement_mm);
  const double wheelbase = chassis.Wheelbase(eUCDisplacement_mm);
  const double x1 = chassis.RHMeasurementPointX(ePosF, eUCDisplacement_mm);
  const double y1 = chassis.RHMeasurementPointY(ePosF, eUCDisplacement_mm);
  const double x2 = chassis.RHMeasurementPointX(ePosR, eUCDisplacement_mm);
  const double y2 = chassis.RHMeasurementPointY(ePosR, eUCDisplacement_mm);
  // Three points of the ride-height plane (x forward from the front axle, y to the left): the measurement
  // points, a lateral distance of 0 standing for the wheel's own half track.
  const double xA = x1, yA = y1 == 0 ? track1 / 2 : y1, zA = struts_[Index(ePosFL)]->RideHeightSetup();
  const double xB = x1, yB = y1 == 0 ? -track1 / 2 : -y1, zB = struts_[Index(ePosFR)]->RideHeightSetup();
  const double xC = x2 - wheelbase, yC = y2 == 0 ? track2 / 2 : y2, zC = struts_[Index(ePosRL)]->RideHeightSetup();
  const double a = zA * (yC - yB) + zB * (yA - yC) + zC * (yB - yA);
  const double b = xA * (zC - zB) + xB * (zA - zC) + xC * (zB - zA);
  const double c = xA * (yB - yC) + xB * (yC - yA) + xC * (yA - yB);
  const double d = -(a * xA + b * yA + c * zA);
  const struct {
    int32_t corner;
    double x, y;
  } wheels[] = {{ePosFL, 0, track1 / 2}, {ePosFR, 0, -track1 / 2}, {ePosRL, -wheelbase, track2 / 2},
                {ePosRR, -wheelbase, -track2 / 2}};
  double refs[4];
  for (int i = 0; i < 4; ++i) refs[i] = platform::CheckedDivide(-d - a * wheels[i].x - b * wheels[i].y, c);
  for (int i = 0; i < 4; ++i) struts_[Index(wheels[i].corner)]->SetRideHeightSetupRef(refs[i]);
}

double Suspension::CheckCentreDroopTravel(const Chassis& chassis, int32_t anPosition) const {
  const int32_t other = anPosition == ePosF ? ePosR : ePosF;
  // The other axle's centre-spring deflection at setup, which the external generic model takes beside this one's.
  const double otherTravel = DroopTravel(other) - DroopGapCentre(other);
  double deflection = 0;
  const double centreForce = ForceCentreSpring(anPosition, 0, 0, otherTravel, true, deflection);
  const double sprungWeight =
      (chassis.TotalMassSetup(anPosition, eUCMass_kg) - chassis.UnsprungMassSetup(anPosition, eUCMass_kg)) * kGravity;
  if (sprungWeight < centreForce) {
    platform::Raise(err::kDerivedTablesFailed, "Suspension.CheckCentreDroopTravel",
                    MLibDataClass::PositionName(anPosition, false) +
                        " centre strut force under setup conditions is greater than axle weight. Try decreasing the "
                        "droop travel, increasing the spring gap at droop or, if you are using a bump rubber, "
                        "increasing the bump travel.");
  }
  return centreForce;
}

void Suspension::CheckCornerDroopTravel(double droopPossible, int32_t anPosition, std::string& message) {
  CDSusStrut& strut = Strut(anPosition);
  if (strut.DroopTravel() <= droopPossible) return;
  const UnitsConverter& units = Units();
  const std::string unitsName = units.UnitsName(eUCDisplacement);
  message += std::string("Droop travel entered for ") + CornerText(anPosition) + " = " +
             units.CExtStr(platform::Variant(strut.DroopTravel()), eUCDisplacement) + unitsName + "\r" +
             "Droop travel possible before spring is loose = " +
             units.CExtStr(platform::Variant(droopPossible), eUCDisplacement) + unitsName + "\r\r";
  // Down to the 0.1 mm below; the suspension keeps the value entered, which the next Refresh copies in again.
  strut.SetDroopTravel(std::floor(droopPossible * 10) / 10);
}

void Suspension::BuildCorner(const Chassis& chassis, const TyreSet& tyreSet, int32_t corner, bool writeDumps,
                               std::string& message) {
  const int32_t axle = MServices::AxleOfCorner(corner);
  CDSusStrut& strut = *struts_[Index(corner)];
  // Kinematic camber then equals the setup camber at the setup strut length.
  camberSetupOffset_[Index(corner)] =
      data_.isFixedCharacteristics
          ? 0.0
          : data_.camberSetup[Index(corner)] - strut.SuspVariable().CamberAngle(data_.strutLengthSetup[Index(corner)], 0);
  const double vr = VelRatio(strut.StrutLengthSetup(), 0, corner);
  const double centreForce = CheckCentreDroopTravel(chassis, axle);

  // Spring load at setup: the sprung weight at the wheel, less the centre spring's share, through the ratio.
  const double wheelLoad =
      (chassis.TotalMassSetup(corner, eUCMass_kg) - chassis.UnsprungMassSetup(corner, eUCMass_kg)) * kGravity -
      centreForce;
  const double strutForceSetup = vr * wheelLoad;
  // The rubber is compressed at setup when its free height exceeds the bump travel.
  const SuspBumpRubber& rubber = strut.BumpRubber();
  const double rubberForce = rubber.FindForce(rubber.FreeHeight() - strut.BumpTravel());
  const double springForceSetup = strutForceSetup - rubberForce - strut.DamperPreload();
  if (springForceSetup < kSpringForceTolerance) {
    platform::Raise(err::kDerivedTablesFailed, "Suspension.Build",
                    "Setup spring force is too high - spring will be extended. Reduce bump rubber stiffness or free "
                    "height, or reduce centre spring contribution");
  }
  const double droopPossible =
      strut.SpringPreload() == 0 ? platform::CheckedDivide(springForceSetup, strut.SpringRate()) : 0.0;
  CheckCornerDroopTravel(droopPossible, corner, message);
  const double springForceAtFullDroop =
      strut.SpringPreload() + springForceSetup - strut.SpringRate() * strut.DroopTravel();

  // Hub height above the ground at setup and on the grid: loaded tyre radius less installation deflection.
  const double gridLoad = chassis.TotalMassGrid(corner, eUCMass_kg) * kGravity;
  const double setupLoad = chassis.TotalMassSetup(corner, eUCMass_kg) * kGravity;
  const double deflectionGrid = InstallationDeflection(gridLoad, corner);
  const double deflectionSetup = InstallationDeflection(setupLoad, corner);
  const Tyre& tyre = tyreSet.Tyres(corner);
  platform::DoubleArray row(platform::Bounds{1, DataChannels::kBuiltInCount});
  const double camber = data_.camberSetup[Index(corner)];
  const double radiusGrid = tyre.LoadedRadius(0, gridLoad, camber, row);
  const double radiusSetup = chassis.SetupWheelsAreUsed() ? chassis.SetupWheelRadius(axle, eUCDisplacement_mm)
                                                          : tyre.LoadedRadius(0, setupLoad, camber, row);
  const double hubSetup = radiusSetup - deflectionSetup;
  const double hubGrid = radiusGrid - deflectionGrid;
  strut.SetRideHeightStatic(strut.RideHeightSetupRef() - (hubSetup - hubGrid));
  strut.BuildStrutTable(*this, hubSetup, springForceAtFullDroop, data_.velocityRatioFixed[Index(corner)], writeDumps);
}

void Suspension::Build(const Chassis& chassis, const TyreSet& tyreSet, bool writeDumps) {
  // The run log may not be open (outside a run), which is no error of the build.
  wired::LogRunEntry(WiredEnvironment(), "into Suspension.Build", bku::logDiagnostic);
  // What the build changes, so that a failure leaves the suspension as it found it.
  std::array<CDSusStrut::BuildState, 8> saved;
  for (int32_t p = ePosF; p <= ePosRR; ++p) saved[Index(p)] = struts_[Index(p)]->SaveBuildState();
  const PositionTable savedOffsets = camberSetupOffset_;
  try {
    CalcRHSetupRefFromUser(chassis);
    std::string message;
    for (int32_t corner = ePosFL; corner <= ePosRR; ++corner) BuildCorner(chassis, tyreSet, corner, writeDumps, message);
    for (int32_t axle = ePosF; axle <= ePosR; ++axle) {
      int32_t left = 0;
      int32_t right = 0;
      MServices::CornersOfAxle(axle, left, right);
      CDSusStrut& l = *struts_[Index(left)];
      CDSusStrut& r = *struts_[Index(right)];
      l.SetCentreTravelRef(l.StrutLengthMax() - data_.strutLengthSetup[Index(left)]);
      r.SetCentreTravelRef(r.StrutLengthMax() - data_.strutLengthSetup[Index(right)]);
      struts_[Index(axle)]->SetCentreTravelRef((l.CentreTravelRef() + r.CentreTravelRef()) / 2);
    }
    if (!message.empty())
      wired::LogRunEntry(WiredEnvironment(), message + "\rEntered values have been altered to match possible values",
                         bku::logNormal);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    for (int32_t p = ePosF; p <= ePosRR; ++p) struts_[Index(p)]->RestoreBuildState(std::move(saved[Index(p)]));
    camberSetupOffset_ = savedOffsets;
    if (e.Number() == err::kRunCancelled) throw e;
    platform::Raise(err::kDerivedTablesFailed, "Suspension.Build",
                    "There was an error initialising the suspension data. Error was: " + e.Description());
  }
}

}  // namespace velmora
