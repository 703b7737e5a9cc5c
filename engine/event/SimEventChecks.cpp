// The event's validity (its own settings, and the whole event with the rules joining modules), its
// comparison with another event, its unsaved changes, and its copies.
#include <memory>
#include <utility>

#include "event/EventFileNames.h"
#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/EngineContext.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/Positions.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

using namespace event_files;
using platform::Variant;

namespace {

constexpr int32_t kCompareFailed = 1000;

[[noreturn]] void RaiseCompareFailed(const char* source) {
  const platform::Error e = platform::CurrentError();
  platform::Raise(kCompareFailed, source,
                  std::string("An error occurred while comparing data values") + kCrLf + "Error was: " + e.Description() +
                      kCrLf);
}

std::string Corner(int32_t p) { return MLibDataClass::PositionName(p, false); }

}  // namespace

// --- validity --------------------------------------------------------------------------------------------

void SimEvent::Validate(std::string& problems) const {
  using MLibDataClass::CheckInBounds;
  constexpr int32_t kGreater = bku::evcGreaterThan;
  constexpr int32_t kAtLeast = bku::evcGreaterThan | bku::evcInclusive;
  constexpr int32_t kNotEqual = bku::evcNotEqual;
  const Data& d = data_;
  switch (d.variable) {
    case 0:
      CheckInBounds(Variant(d.speedStep), "Speed accel step", problems, kNotEqual, Variant(0.0));
      CheckInBounds(Variant(d.speedMax), "Max speed [m/s]", problems, kGreater, Variant(d.speedMin));
      CheckInBounds(Variant(d.speedMax), "Max speed [m/s]", problems, kGreater, Variant(0.0));
      break;
    case 1:
      CheckInBounds(Variant(d.latStep), "Lat accel step", problems, kNotEqual, Variant(0.0));
      CheckInBounds(Variant(d.latMax), "Max lat accel", problems, kGreater, Variant(d.latMin));
      break;
    case 2:
      CheckInBounds(Variant(d.longStep), "Long accel step", problems, kNotEqual, Variant(0.0));
      CheckInBounds(Variant(d.longMax), "Max long accel", problems, kGreater, Variant(d.longMin));
      break;
    default:
      break;
  }
  CheckInBounds(Variant(d.rollingStartSpeed), ".Rolling start speed", problems, kAtLeast, Variant(0.0));
  CheckInBounds(Variant(d.speedwayLapsMax), "Max speedway laps", problems, kGreater, Variant(0));
  CheckInBounds(Variant(d.axTolerance), "AX iteration tolerance", problems, kGreater, Variant(0.0));
  CheckInBounds(Variant(d.scTolerance), "SC iteration tolerance", problems, kGreater, Variant(0.0));
  CheckInBounds(Variant(d.minimumCornerSpeed), "Minimum allowed corner speed", problems, kGreater, Variant(0.0));
  CheckInBounds(Variant(d.equilibriumLoops), "Equilibrium looop", problems, kGreater, Variant(0));
  CheckInBounds(Variant(d.rhToleranceAdjustments), "RH tolerance adjustments", problems, kAtLeast, Variant(0));
  CheckInBounds(Variant(d.slipAngleTolerance), "Slip angle tolerance", problems, kGreater, Variant(0.0));
  CheckInBounds(Variant(d.speedwayWarmUpTolerance), "Speedway warmup tolerance", problems, kGreater, Variant(0.0));
}

bool SimEvent::IsValidAll(std::string& asStatus) const {
  std::string report;
  try {
    const auto module = [&report](const DataComponent& object) {
      std::string status;
      if (!object.IsValid(status)) report += status + kCrLf + kCrLf;
    };
    const auto corner = [&report](const DataComponent& object, int32_t p) {
      std::string status;
      if (!object.IsValid(status)) report += Corner(p) + kCrLf + status + kCrLf + kCrLf;
    };
    module(*this);
    module(*aero_);
    if (!aero_->IsFixedAero()) module(aero_->AeroVariable());
    module(*chassis_);
    module(*environment_);
    module(*suspension_);
    const Suspension& suspension = *suspension_;
    if (suspension.HasSuspInventory()) module(suspension.SuspInventory());
    for (int32_t p = ePosFL; p <= ePosRR; ++p) {
      if (!suspension.IsFixedCharacteristics()) corner(suspension.SuspVariable(p), p);
      if (!IsNoComponent(suspension.BumpRubberComponentName(p))) corner(suspension.BumpRubber(p), p);
    }
    module(*tyreSet_);
    for (int32_t p = ePosFL; p <= ePosRR; ++p) corner(tyreSet_->Tyres(p), p);
    std::string boost;
    if (EngineState().RunMode() == 4) {
      if (data_.powertrainType != 0) {
        module(*energy_);
        if (track_->BoostDemandType() == 2 && !energy_->UsesMotorMaps())
          boost = std::string("* Track with Boost demand = 'Map' must have powertrain with MGU motor (All-electric or "
                              "ICE + Full MGU)") +
                  kCrLf + kCrLf;
      }
      module(*engine_);
      module(*gearbox_);
      module(*track_);
    }
    if (data_.extGenericUse) {
      std::string status;
      if (!generic_->IsValid(status)) report += status + kCrLf + kCrLf;
    }
    if (!suspension.IsFixedCharacteristics()) {
      if (suspension.SuspVariable(ePosFL).SteeringGeometryType() != suspension.SuspVariable(ePosFR).SteeringGeometryType())
        report += std::string("* Both front SuspVar components must have the same SteeringGeometryType") + kCrLf;
      if (suspension.SuspVariable(ePosRL).SteeringGeometryType() != suspension.SuspVariable(ePosRR).SteeringGeometryType())
        report += std::string("* Both rear SuspVar components must have the same SteeringGeometryType") + kCrLf;
    }
    report += boost;
  } catch (...) {
    asStatus = report + "An error occurred while testing input data for validity" + kCrLf + "Error was: " +
               platform::CurrentError().Description() + kCrLf;
    return false;
  }
  asStatus = report;
  return report.empty();
}

// --- comparison and unsaved changes --------------------------------------------------------------------

bool SimEvent::IsDifferent(const SimEvent& aoRefObject, std::string& asStatus) const {
  try {
    asStatus = std::string("Event Module") + kCrLf;
    if (Description() != aoRefObject.Description() || Fields().Differs(data_, aoRefObject.data_)) return true;
    asStatus.clear();
    return false;
  } catch (...) {
    RaiseCompareFailed("SimEvent.IsDifferent");
  }
}

bool SimEvent::IsDifferent(const DataComponent& aoRefObject) const {
  const auto* other = dynamic_cast<const SimEvent*>(&aoRefObject);
  if (other == nullptr) {
    try {
      platform::Raise(platform::err::kTypeMismatch, "", "Compared with an object that is no SimEvent");
    } catch (...) {
      RaiseCompareFailed("SimEvent.IsDifferent");
    }
  }
  std::string status;
  return IsDifferent(*other, status);
}

bool SimEvent::IsDifferentAll(const SimEvent& aoRefObject, std::string& asStatus) const {
  std::string status;
  try {
    IsDifferent(aoRefObject, status);
    const auto line = [&status](bool differs, const std::string& what) {
      if (differs) status += what + kCrLf;
    };
    const SimEvent& ref = aoRefObject;
    line(aero_->IsDifferent(*ref.aero_), "Aero Module");
    if (!aero_->IsFixedAero())
      line(aero_->AeroVariable().IsDifferent(ref.aero_->AeroVariable()), "Aero Variable Component");
    line(aero_->AeroTrimSet().IsDifferent(ref.aero_->AeroTrimSet()), "Aero Trim Component");
    line(chassis_->IsDifferent(*ref.chassis_), "Chassis Module");
    line(energy_->IsDifferent(*ref.energy_), "Energy Module");
    line(engine_->IsDifferent(*ref.engine_), "Engine Module");
    line(environment_->IsDifferent(*ref.environment_), "Environment Module");
    // Both events reach the one generic library: its unsaved changes are what can differ.
    if (data_.extGenericUse) line(generic_->IsDirty(), "ExtGeneric Module");
    line(gearbox_->IsDifferent(*ref.gearbox_), "Gearbox Module");
    line(suspension_->IsDifferent(*ref.suspension_), "Suspension Module");
    for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
      line(suspension_->BumpRubber(p).IsDifferent(ref.suspension_->BumpRubber(p)), Corner(p) + " BumpRubber Component");
    if (!suspension_->IsFixedCharacteristics())
      for (int32_t p = ePosFL; p <= ePosRR; ++p)
        line(suspension_->SuspVariable(p).IsDifferent(ref.suspension_->SuspVariable(p)),
             Corner(p) + " SuspVariable Component");
    line(tyreSet_->IsDifferent(*ref.tyreSet_), "Tyreset Module");
    for (int32_t p = ePosFL; p <= ePosRR; ++p)
      line(tyreSet_->Tyres(p).IsDifferent(ref.tyreSet_->Tyres(p)), Corner(p) + " Tyre Component");
    line(track_->IsDifferent(*ref.track_), "Track Module");
  } catch (...) {
    RaiseCompareFailed("SimEvent.IsDifferentAll");
  }
  asStatus = status;
  return !status.empty();
}

bool SimEvent::IsDirtyAll(std::string& asStatus) const {
  std::string status;
  try {
    const auto line = [&status](bool dirty, const std::string& what) {
      if (dirty) status += what + kCrLf;
    };
    line(IsDirty(), "Event Module");
    aero_->IsDirtyAll(status);
    line(chassis_->IsDirty(), "Chassis Module");
    line(energy_->IsDirty(), "Energy Module");
    line(engine_->IsDirty(), "Engine Module");
    line(environment_->IsDirty(), "Environment Module");
    if (data_.extGenericUse) line(generic_->IsDirty(), "ExtGeneric Module");
    line(gearbox_->IsDirty(), "Gearbox Module");
    line(suspension_->IsDirty(), "Suspension Module");
    for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR})
      line(suspension_->BumpRubber(p).IsDirty(), Corner(p) + " BumpRubber Component");
    if (!suspension_->IsFixedCharacteristics())
      for (int32_t p = ePosFL; p <= ePosRR; ++p)
        line(suspension_->SuspVariable(p).IsDirty(), Corner(p) + " SuspVariable Component");
    tyreSet_->IsDirtyAll(status);
    line(track_->IsDirty(), "Track Module");
  } catch (...) {
    RaiseCompareFailed("SimEvent.IsDirtyAll");
  }
  asStatus = status;
  return !status.empty();
}

// --- copies ---------------------------------------------------------------------------------------------------

std::unique_ptr<SimEvent> SimEvent::Clone() const {
  auto copy = std::make_unique<SimEvent>(EngineState());
  const auto step = [](auto&& f) {
    try {
      f();
    } catch (const platform::Error& e) {
      if (e.Number() != err::kExternalModelNotAvailable) throw;
    }
  };
  step([&] { copy->SetState(State()); });
  step([&] { copy->Refresh(); });
  step([&] { copy->SetIsDirty(IsDirty()); });
  return copy;
}

std::unique_ptr<DataComponent> SimEvent::CloneComponent() const { return Clone(); }

namespace {

/// A copy of a suspension with copies of its components, made without reading a component file: the
/// copy reads only what the original had not read yet.
std::unique_ptr<Suspension> CopySuspension(const Suspension& original) {
  auto copy = std::make_unique<Suspension>();
  copy->SetHoldComponentsRead(true);
  copy->SetState(original.State());
  for (int32_t p = ePosFL; p <= ePosRR; ++p) {
    copy->Strut(p).SetSuspVariable(std::shared_ptr<SuspVariable>(original.SuspVariable(p).Clone()));
    copy->SetSuspVariableChanged(p, original.SuspVariableChanged(p));
  }
  for (const int32_t p : {ePosF, ePosR, ePosFL, ePosFR, ePosRL, ePosRR}) {
    copy->Strut(p).SetBumpRubber(std::shared_ptr<SuspBumpRubber>(original.BumpRubber(p).Clone()));
    copy->SetBumpRubberChanged(p, original.BumpRubberChanged(p));
  }
  copy->SetSuspInventory(original.SuspInventory().Clone());
  copy->SetSuspInventoryChanged(original.SuspInventoryChanged());
  try {
    copy->Refresh();  // from the copied components only; derived values that cannot be built stay unbuilt
  } catch (...) {
  }
  copy->SetHoldComponentsRead(original.HoldComponentsRead());
  copy->SetIsDirty(original.IsDirty());
  return copy;
}

}  // namespace

std::unique_ptr<SimEvent> SimEvent::CloneAll() const {
  std::unique_ptr<SimEvent> copy = Clone();
  // Every module, whatever the run mode, so that a copy of a steady-state event loses nothing.
  copy->SetAeroModule(aero_->Clone());
  copy->SetChassisModule(chassis_->Clone());
  copy->SetEnergyModule(energy_->Clone());
  copy->SetEngineModule(engine_->Clone());
  copy->SetEnvironmentModule(environment_->Clone());
  copy->SetGearboxModule(gearbox_->Clone());
  copy->SetSuspensionModule(CopySuspension(*suspension_));
  copy->SetTrackModule(track_->Clone());
  copy->SetTyreSetModule(tyreSet_->Clone());
  return copy;
}

}  // namespace velmora
