// The link between the lap solver's state evaluation and energy management: the energy calls of a
// vehicle state go to an MEnergy, and energy management's restart requests and place names go to the
// lap solver's restart request and segment reference text.
#pragma once

#include <string>

#include "solver/LapState.h"
#include "solver/MEnergy.h"

namespace velmora {

class LapContext;
class Track;
class UnitsConverter;
namespace Lap {
struct RestartPending;
}

/// Both directions of the link for one run; it installs itself as the energy management's lap link
/// and takes it back when it goes. Restart requests go to the run's own record (LapContext::restart), place
/// names are in the units of the run's environment.
class MEnergyLapLink final : public LapEnergy, public EnergyLapLink {
public:
  MEnergyLapLink(MEnergy& energy, LapContext& context);
  ~MEnergyLapLink() override;
  MEnergyLapLink(const MEnergyLapLink&) = delete;
  MEnergyLapLink& operator=(const MEnergyLapLink&) = delete;

  // LapEnergy
  void CalcEnergyState(double storedEnergy, StateRow& row) override;
  void RefreshSegmentEnergyFunction(int32_t segment, double segmentTime, SegmentEnergyState& record) override;
  SegmentEnergyState NewSegmentEnergyState() override;
  // EnergyLapLink
  bool RequestRestart(int32_t segment, int32_t restartSegment, const std::string& reason) override;
  std::string SegmentReferenceText(int32_t segment, int32_t rangeEnd) override;

private:
  MEnergy& energy_;
  const Track& track_;
  const UnitsConverter& units_;
  Lap::RestartPending& restart_;
};

}  // namespace velmora
