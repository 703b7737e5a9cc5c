// The sample single-seater with its powertrain prepared, a lap context on it and an energy management
// stand-in that records what the state evaluation asks of it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "SampleCar.h"
#include "foundation/ChannelIndex.h"
#include "solver/LapSegment.h"
#include "solver/LapState.h"
#include "powertrain/Energy.h"
#include "solver/MPowertrain.h"
#include "vehicle/TyreSet.h"
#include "track/Track.h"

namespace solver_testing {

/// Records the energy calls; a restart may be requested from the refresh (into the lap run's record `restart`).
class RecordingEnergy : public velmora::LapEnergy {
public:
  void CalcEnergyState(double storedEnergy, velmora::StateRow& row) override {
    ++states;
    lastStoredEnergy = storedEnergy;
    row[velmora::ch::ESOE] = storedEnergy;
  }
  void RefreshSegmentEnergyFunction(int32_t segment, double, velmora::SegmentEnergyState&) override {
    ++refreshes;
    if (requestRestart && restart != nullptr) restart->Request(segment, segment - 1, "boost");
  }
  velmora::SegmentEnergyState NewSegmentEnergyState() override { return {}; }

  int32_t states = 0;
  int32_t refreshes = 0;
  double lastStoredEnergy = 0;
  bool requestRestart = false;
  velmora::Lap::RestartPending* restart = nullptr;
};

class LapStateTest : public SampleCar {
public:
  void SetUp() override {
    SampleCar::SetUp();
    if (HasFatalFailure()) return;
    powertrain_ = std::make_unique<velmora::MPowertrain>(engine_.Run(), Event());
    ASSERT_NO_THROW(powertrain_->InitPowertrain());
    context_ = std::make_unique<velmora::LapContext>(engine_.Run(), Event(), *powertrain_, &energy_);
    energy_.restart = &context_->restart;
    const velmora::Track& track = Event().TrackModule();
    double flattest = 1e9;
    for (int32_t s = 1; s <= track.SegmentCount(); ++s) {
      // The straight of least grade (the sample circuit has no level one).
      const double grade = std::fabs(track.SegmentGradient(s)) + std::fabs(track.SegmentBanking(s));
      if (track.SegmentInvRadius(s) == 0 && track.SegmentBanking(s) == 0 && grade < flattest) {
        flattest = grade;
        straight_ = s;
      }
      if (curve_ == 0 && std::fabs(1.0 / track.SegmentInvRadius(s)) < 150 && std::fabs(track.SegmentBanking(s)) < 1e-9)
        curve_ = s;
    }
    ASSERT_GT(straight_, 0) << "the sample circuit has an unbanked straight";
    ASSERT_GT(curve_, 0) << "the sample circuit has an unbanked corner";
  }

  /// A request as the solvers start it from an empty neighbour, with the set-up seeds of the sweep.
  velmora::StateRequest Request(int32_t segment, int32_t sense, double speed, double ax = 0) {
    velmora::StateRequest r = sense == velmora::eSenseCornering ? velmora::Lap::FillCorneringRequest(segment, 0)
                                                                : velmora::StateRequest{};
    r.Segment = segment;
    r.Sense = sense;
    r.Speed = speed;
    r.AX = ax;
    const velmora::MCarZ::VerticalStateInputs start = SampleCar::Request(speed, ax, 0);
    for (std::size_t k = 0; k < 4; ++k) {
      r.RideHeight[k] = start.rideHeight[velmora::ePosFL + k];
      r.Camber[k] = start.camber[velmora::ePosFL + k];
      r.StrutLength[k] = start.strutLength[velmora::ePosFL + k];
    }
    return r;
  }

  velmora::LapContext& Context() { return *context_; }

  RecordingEnergy energy_;
  std::unique_ptr<velmora::MPowertrain> powertrain_;
  std::unique_ptr<velmora::LapContext> context_;
  int32_t straight_ = 0;
  int32_t curve_ = 0;
};

}  // namespace solver_testing
