// The event's validity (its own settings, and the whole event with the rules joining modules), its
// comparison with another event, its unsaved changes, and its copies.
#include <memory>
#include <utility>

#include "event/EventFileNames.h"
#include "event/SimEvent.h"
#include "event/SimEventModules.h"
#include "external/ExtGeneric.h"
#include "external/EngineServices.h"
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

// Error number shared by the comparison and unsaved-changes methods below, so a caller sees one
// number whatever went wrong underneath.
constexpr int32_t kCompareFailed = 1000;

// Reads the current error for its text, so call it from inside a catch block. It never returns,
// which lets the callers end their handlers without a return value.
[[noreturn]] void RaiseCompareFailed(const char* source) {
  const platform::Error e = platform::CurrentError();
  platform::Raise(kCompareFailed, source,
                  std::string("An error occurred while comparing data values") + kCrLf + "Error was: " + e.Description() +
                      kCrLf);
}

}  // namespace

// --- validity --------------------------------------------------------------------------------------------

void SimEvent::Validate(std::string& problems) const {
  using MLibDataClass::CheckInBounds;
  constexpr int32_t kGreater = bku::evcGreaterThan;
  // The two flags are combined as bits so that a value equal to the bound passes: a rolling start
  // speed of 0 is accepted, while a tolerance of 0, tested with kGreater, is reported.
  constexpr int32_t kAtLeast = bku::evcGreaterThan | bku::evcInclusive;
  constexpr int32_t kNotEqual = bku::evcNotEqual;
  const Data& d = data_;
  // Only the range of the chosen sweep variable is tested; values left over for the other two
  // cannot make the event invalid. Any variable other than 0, 1 or 2 has no range to test.
  switch (d.variable) {
    case 0:
      // Only zero is refused, so a negative step passes this test.
      CheckInBounds(Variant(d.speedStep), "Speed accel step", problems, kNotEqual, Variant(0.0));
      CheckInBounds(Variant(d.speedMax), "Max speed [m/s]", problems, kGreater, Variant(d.speedMin));
      // Needed besides the test against the minimum: a range from -5 to -1 passes that one and is
      // caught only here.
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

// Collects every message into one report instead of stopping at the first problem; the event is
// valid exactly when the report stays empty. Unlike the comparisons below, a failure here is not
// raised to the caller but turned into a result of false.
bool SimEvent::IsValidAll(std::string& asStatus) const {
  std::string report;
  try {
    std::string status;
    if (!IsValid(status)) report += status + kCrLf + kCrLf;
    // Run mode 4 is the lap run; in other modes the lap-only modules and the track boost rule are
    // left out.
    const bool lap = Services().RunMode() == 4;
    for (const ModuleKind kind : ReadOrder()) {
      const ModuleRow& row = Row(kind);
      // A row without an inUse function counts as always in use.
      if ((row.info.lapOnly && !lap) || (row.inUse != nullptr && !row.inUse(*this))) continue;
      row.validity(*this, report);
    }
    // The rules joining modules.
    const Suspension& suspension = *suspension_;
    // With fixed characteristics the SuspVar components are not consulted, so left and right need
    // not agree.
    if (!suspension.IsFixedCharacteristics()) {
      if (suspension.SuspVariable(ePosFL).SteeringGeometryType() != suspension.SuspVariable(ePosFR).SteeringGeometryType())
        report += std::string("* Both front SuspVar components must have the same SteeringGeometryType") + kCrLf;
      if (suspension.SuspVariable(ePosRL).SteeringGeometryType() != suspension.SuspVariable(ePosRR).SteeringGeometryType())
        report += std::string("* Both rear SuspVar components must have the same SteeringGeometryType") + kCrLf;
    }
    // The order of the tests matters: track_ and energy_ are dereferenced only in a lap run with a
    // non-zero powertrain type.
    if (lap && data_.powertrainType != 0 && track_->BoostDemandType() == 2 && !energy_->UsesMotorMaps())
      report += std::string("* Track with Boost demand = 'Map' must have powertrain with MGU motor (All-electric or "
                            "ICE + Full MGU)") +
                kCrLf + kCrLf;
  } catch (...) {
    // Messages gathered before the failure are kept ahead of the error text.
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
    // The heading is set before comparing and cleared only when both events match, so a non-empty
    // status goes with a result of true.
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
    // Raised and caught on the spot so that a wrong type reaches the caller as the same comparison
    // error as any other failure, with the mismatch in its text.
    try {
      platform::Raise(platform::err::kTypeMismatch, "", "Compared with an object that is no SimEvent");
    } catch (...) {
      RaiseCompareFailed("SimEvent.IsDifferent");
    }
  }
  std::string status;
  return IsDifferent(*other, status);
}

// Whether a module is in use is decided by this event, not by the reference. The caller's status
// is assigned only at the end, so it keeps its old value if a comparison raises an error.
bool SimEvent::IsDifferentAll(const SimEvent& aoRefObject, std::string& asStatus) const {
  std::string status;
  try {
    // The result can be ignored because status is left empty when the event's own data match, and
    // the final answer is read from status.
    IsDifferent(aoRefObject, status);
    for (const ModuleKind kind : ReportOrder()) {
      const ModuleRow& row = Row(kind);
      if (row.inUse == nullptr || row.inUse(*this)) row.differences(*this, aoRefObject, status);
    }
  } catch (...) {
    RaiseCompareFailed("SimEvent.IsDifferentAll");
  }
  asStatus = status;
  return !status.empty();
}

// Follows the same scheme as IsDifferentAll: the module rows write into one status, and any text
// in it means unsaved changes.
bool SimEvent::IsDirtyAll(std::string& asStatus) const {
  std::string status;
  try {
    if (IsDirty()) status += std::string("Event Module") + kCrLf;
    for (const ModuleKind kind : ReportOrder()) {
      const ModuleRow& row = Row(kind);
      if (row.inUse == nullptr || row.inUse(*this)) row.dirtiness(*this, status);
    }
  } catch (...) {
    RaiseCompareFailed("SimEvent.IsDirtyAll");
  }
  asStatus = status;
  return !status.empty();
}

// --- copies ---------------------------------------------------------------------------------------------------

std::unique_ptr<SimEvent> SimEvent::Clone() const {
  auto copy = std::make_unique<SimEvent>(Services());
  // Runs one part of the copy and ignores only the error for an unavailable external model; any
  // other error leaves Clone, and the unfinished copy is freed. Each part has its own call so that
  // an ignored error does not skip the parts after it.
  const auto step = [](auto&& f) {
    try {
      f();
    } catch (const platform::Error& e) {
      if (e.Number() != err::kExternalModelNotAvailable) throw;
    }
  };
  step([&] { copy->SetState(State()); });
  step([&] { copy->Refresh(); });
  // Kept last so that the copy ends with this event's flag, whatever the two steps before did to
  // it.
  step([&] { copy->SetIsDirty(IsDirty()); });
  return copy;
}

// A separate method is needed because unique_ptr return types are not covariant; the result of
// Clone converts to the base pointer.
std::unique_ptr<DataComponent> SimEvent::CloneComponent() const { return Clone(); }

// Starts from Clone and lets each row's clone function add its module to the copy; rows without
// one are passed over. Unlike in Clone, an unavailable external model raised by a module's clone
// function is not ignored here.
std::unique_ptr<SimEvent> SimEvent::CloneAll() const {
  std::unique_ptr<SimEvent> copy = Clone();
  // Every module, whatever the run mode, so that a copy of a steady-state event loses nothing.
  for (const ModuleInfo& info : ModuleTable())
    if (const auto clone = Row(info.kind).clone) clone(*this, *copy);
  return copy;
}

}  // namespace velmora
