// Energy management as the lap solver's state evaluation asks it, and the lap solver as energy
// management asks it.
#include "solver/LapEnergyLink.h"

#include "solver/LapSegment.h"

namespace velmora {

MEnergyLapLink::MEnergyLapLink(MEnergy& energy, const Track& track) : energy_(energy), track_(track) {
  energy_.SetLapLink(this);
}

MEnergyLapLink::~MEnergyLapLink() { energy_.SetLapLink(nullptr); }

void MEnergyLapLink::CalcEnergyState(double storedEnergy, StateRow& row) { energy_.CalcEnergyState(storedEnergy, row); }

void MEnergyLapLink::RefreshSegmentEnergyFunction(int32_t segment, double segmentTime, SegmentEnergyState& record) {
  energy_.RefreshSegmentEnergyFunction(segment, segmentTime, record);
}

SegmentEnergyState MEnergyLapLink::NewSegmentEnergyState() {
  SegmentEnergyState record{};
  MEnergy::NewSegmentEnergyState(record);
  return record;
}

bool MEnergyLapLink::RequestRestart(int32_t segment, int32_t restartSegment, const std::string& reason) {
  return Lap::RequestRestart(segment, restartSegment, reason);
}

std::string MEnergyLapLink::SegmentReferenceText(int32_t segment, int32_t rangeEnd) {
  return Lap::SegmentReferenceText(track_, segment, rangeEnd);
}

}  // namespace velmora
