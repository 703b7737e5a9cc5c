// A lap for the energy-management tests: the hand-figure powertrain car on a square track of equal
// straight elements, one segment each, whose energy-function codes the test names, with a lap
// results table the test fills row by row. Header-only, shared by the energy tests and benchmark.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PowertrainTestCar.h"
#include "TestEngine.h"
#include "event/SimEvent.h"
#include "foundation/ChannelIndex.h"
#include "platform/SafeArray.h"
#include "powertrain/Energy.h"
#include "powertrain/PowertrainType.h"
#include "solver/LapResults.h"
#include "solver/MEnergy.h"
#include "track/Track.h"

namespace testing_support {

/// One segment's energy function on the test track.
struct EnergyCode {
  int32_t code = 0;
  double data = 0;
};

class EnergyTestLap {
public:
  /// Segment length [m] of the square track.
  static constexpr double kSegmentLength = 10;

  /// A lap of `segments` (a multiple of 4) straight segments with the codes given (the rest 0), the car
  /// boosting through the engine powertrain: a 4 MJ store starting at half charge (minimum 10 %, maximum
  /// 90 %), lossless, boost of 1 s duration, 1 s interval, 10 s and 5 activations per lap.
  explicit EnergyTestLap(int32_t segments, const std::vector<std::pair<int32_t, EnergyCode>>& codes = {},
                         int32_t powertrainType = velmora::ePowertrainBoostThroughEngine) {
    using namespace velmora;
    event = std::make_unique<SimEvent>(engine);
    PowertrainTestCar::Fill(*event);
    SetCodes(segments, codes);
    event->SetPowertrainType(powertrainType);
    Energy& e = energy();
    e.SetStoredEnergyMax(eUCEnergy_J, 4e6);
    e.SetStoredChargeInitial(0.5);
    e.SetStoredChargeMin(0.1);
    e.SetStoredChargeMax(0.9);
    e.SetFixedChargeEfficiency(1);
    e.SetFixedDischargeEfficiency(1);
    e.SetBoostDuration(1);
    e.SetBoostInterval(1);
    e.SetBoostSecondsMax(10);
    e.SetBoostActivations(5);
    e.SetBoostTorqueMax(eUCTorque_N_m, 100);
    e.SetBoostPowerMax(eUCPower_W, 120000);
    e.Refresh();
    model = std::make_unique<MEnergy>(engine.Run(), *event);
  }

  velmora::Energy& energy() const { return event->EnergyModule(); }
  velmora::Track& track() const { return event->TrackModule(); }

  /// Rebuilds the track with `segments` segments and the codes given per segment (1-based).
  void SetCodes(int32_t segments, const std::vector<std::pair<int32_t, EnergyCode>>& codes) {
    using velmora::Track;
    const int32_t side = segments / 4;
    platform::DoubleArray t(platform::Bounds{0, segments - 1}, platform::Bounds{0, Track::kElementColumns - 1});
    for (int32_t i = 0; i < segments; ++i) {
      const int32_t k = i % side + 1;
      const double l = kSegmentLength;
      const double end = side * l;
      double x = 0, y = 0;
      switch (i / side) {
        case 0: x = k * l; y = 0; break;
        case 1: x = end; y = k * l; break;
        case 2: x = end - k * l; y = end; break;
        default: x = 0; y = end - k * l; break;
      }
      t(i, Track::eColX) = x;
      t(i, Track::eColY) = y;
      t(i, Track::eColGrip) = 1;
    }
    for (const auto& [segment, c] : codes) {
      t(segment - 1, Track::eColEnergyFunction) = c.code;
      t(segment - 1, Track::eColEnergyData) = c.data;
    }
    track().SetElementDataTable(t);
    track().SetResolution(segments);
    track().Refresh();
  }

  /// A results table of the lap with every segment unsolved.
  velmora::LapResultsTable Table() const {
    velmora::LapResultsTable table;
    velmora::PrepareLapResults(table, track().SegmentCount());
    return table;
  }

  /// The row of a segment, addressed by channel.
  static double* Row(velmora::LapResultsTable& table, int32_t segment) {
    return velmora::LapResultsRow(table, segment) - 1;
  }

  /// Writes a record into a segment's row as the lap solver does when the state is stored.
  void WriteRecord(velmora::LapResultsTable& table, int32_t segment, const velmora::SegmentEnergyState& r,
                   double sense, double segmentTime) const {
    namespace ch = velmora::ch;
    double* row = Row(table, segment);
    row[ch::QSEG] = segment;
    row[ch::QSEN] = sense;
    row[ch::QTI] = segmentTime;
    row[ch::EFUN] = r.ActiveFunctions;
    const int32_t type = model->BoostDemandType();
    row[ch::EFBT] = type == 0 ? r.BoostDemand : 0;
    row[ch::EFBP] = type == 1 ? r.BoostDemand : 0;
    row[ch::EFBM] = type == 2 ? r.BoostDemand : 0;
    row[ch::EFLT] = r.LiftOffDemand;
    row[ch::EFRP] = model->RegenDemandType() == 1 ? r.RegenDemand : 0;
    row[ch::EFRT] = model->RegenDemandType() == 2 ? r.RegenDemand : 0;
    row[ch::EFBL] = r.BoostLevel;
    row[ch::EFMC] = r.MotorControl;
    row[ch::EFBD] = r.BoostTimeLeft;
    row[ch::EFBI] = r.TimeSinceBoost;
    row[ch::EFBS] = r.BoostStatus;
    row[ch::ETBO] = r.BoostTorque;
    row[ch::ETRE] = r.RegenExtraTorque;
    row[ch::EMEM] = r.MotorMap;
    row[ch::EMET] = r.MotorTorque;
  }

  /// Drives the lap forward from segment 1 as the forward pass does: each segment prepared, its record
  /// stored in its row with the segment time `segmentTime` [s] and stored energy `storedEnergy` [J].
  void DriveForward(velmora::LapResultsTable& table, double segmentTime, double storedEnergy = 2e6,
                    int32_t last = -1) const {
    const int32_t n = last < 0 ? track().SegmentCount() : last;
    for (int32_t s = 1; s <= n; ++s) {
      velmora::SegmentEnergyState r;
      model->PrepareAccelerateSegment(s, table, r);
      WriteRecord(table, s, r, velmora::eSenseAccelerating, segmentTime);
      Row(table, s)[velmora::ch::ESOE] = storedEnergy;
    }
  }

  testing_support::TestEngine engine;  // the lap's own engine state
  std::unique_ptr<velmora::SimEvent> event;
  std::unique_ptr<velmora::MEnergy> model;
};

}  // namespace testing_support
