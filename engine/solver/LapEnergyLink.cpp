// Energy management as the lap solver's state evaluation asks it, and the lap solver as energy
// management asks it.
#include "solver/LapEnergyLink.h"

#include "event/SimEvent.h"
#include "external/RunEnvironment.h"
#include "solver/LapSegment.h"

namespace velmora {

// Only references are held, so the energy model and the run's context must outlive the link.
MEnergyLapLink::MEnergyLapLink(MEnergy& energy, LapContext& context)
    : energy_(energy), track_(context.event.TrackModule()), units_(context.engine.Units()), restart_(context.restart) {
  energy_.SetLapLink(this);
}

// Detaches before the link's storage goes, so that energy management is not left calling a
// destroyed object.
MEnergyLapLink::~MEnergyLapLink() { energy_.SetLapLink(nullptr); }

void MEnergyLapLink::CalcEnergyState(double storedEnergy, StateRow& row) { energy_.CalcEnergyState(storedEnergy, row); }

void MEnergyLapLink::RefreshSegmentEnergyFunction(int32_t segment, double segmentTime, SegmentEnergyState& record) {
  energy_.RefreshSegmentEnergyFunction(segment, segmentTime, record);
}

// The record is value-initialised first, then filled by a static MEnergy function, so nothing of
// this run's energy state enters it.
SegmentEnergyState MEnergyLapLink::NewSegmentEnergyState() {
  SegmentEnergyState record{};
  MEnergy::NewSegmentEnergyState(record);
  return record;
}

// Nothing restarts here: the lap pass acts later, in HonourRestart, and only if `segment` is the
// one being solved and `restartSegment` already holds a solved row.
bool MEnergyLapLink::RequestRestart(int32_t segment, int32_t restartSegment, const std::string& reason) {
  return restart_.Request(segment, restartSegment, reason);
}

std::string MEnergyLapLink::SegmentReferenceText(int32_t segment, int32_t rangeEnd) {
  return Lap::SegmentReferenceText(units_, track_, segment, rangeEnd);
}

}  // namespace velmora
