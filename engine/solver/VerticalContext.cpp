// The vertical model's view of the event.
#include "solver/VerticalContext.h"

#include "event/SimEvent.h"
#include "external/ExtGeneric.h"
#include "external/RunEnvironment.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/Chassis.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

/// The row handed to the component queries: channels 1 to ch::kCount, allocated once per thread.
platform::DoubleArray& ThreadStateVector() {
  // Contexts built on one thread share this buffer, so a row mirrored through one replaces the row
  // mirrored through another. The pointer they hold is good only while the thread lives.
  thread_local platform::DoubleArray vector(platform::Bounds{1, ch::kCount});
  return vector;
}

}  // namespace

void VerticalContext::Log(const std::string& text, bku::ELogAction level) const {
  if (log == nullptr) return;
  if (level == bku::logDiagnostic && !log->LogDiagnostics()) return;
  log->AddEntry(text, level);
}

// The context borrows the modules and the log, so the event and the engine must outlive it.
// Numbers and flags are copied: a later change to the chassis or settings shows only in a newly
// built context. The lookups and both keeps stay null for the caller to set.
VerticalContext VerticalContext::FromEvent(RunEnvironment& engine, SimEvent& event) {
  VerticalContext c;
  c.chassis = &event.ChassisModule();
  c.suspension = &event.SuspensionModule();
  c.tyres = &event.TyreSetModule();
  c.aero = &event.AeroModule();
  c.track = &event.TrackModule();
  c.generic = &event.ExtGenericModule();
  bku::CLog& log = engine.RunLog();
  c.log = log.Filepath().empty() ? nullptr : &log;  // a log not yet initialised takes no entries
  c.equilibriumLoops = event.SSEquilibriumLoops();
  c.toleranceAdjustments = event.SSRHToleranceAdjustments();
  c.retryFromStatic = event.SSRetryFromStatic();
  c.vNorm = engine.Units().VNorm();

  const Chassis& ch = *c.chassis;
  c.wheelbase = ch.Wheelbase();
  c.trackF = ch.Track(ePosF);
  c.trackR = ch.Track(ePosR);
  c.massPropFront = ch.MassPropFrontGrid();
  c.sprungPropFront = ch.SprungMassPropFrontGrid();
  c.sprungMass = ch.SprungMassGrid(ePosT);
  // Relies on the four corners being consecutive positions, 4 to 7; entries 0 to 3 stay zero.
  for (int32_t i = ePosFL; i <= ePosRR; ++i) c.unsprungMass[i] = ch.UnsprungMassGrid(i);
  c.unsprungCGHeightF = ch.UnsprungMassCGHeight(ePosF);
  c.unsprungCGHeightR = ch.UnsprungMassCGHeight(ePosR);
  c.sprungCGHeightRef = ch.SprungMassCGHeightRef();
  c.fixedCharacteristics = c.suspension->IsFixedCharacteristics();
  c.centreSpringHook = c.generic->CentreSpringHookAvailable();
  c.chassisHook = c.generic->ChassisHookAvailable();

  c.stateVector = &ThreadStateVector();
  // One external model is enough to set this. Vector() then copies the row on each call, and
  // VerticalLookups prepares nothing; otherwise the buffer does not follow the state.
  c.mirrorRow = c.tyres->AltTyreUse() || c.aero->AltAeroUse() || c.generic->InUse();
  return c;
}

}  // namespace velmora
