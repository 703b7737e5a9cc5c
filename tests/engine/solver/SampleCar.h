// The sample single-seater opened as the engine's current event with its struts built, and a vertical
// state request at a speed and accelerations with the start values the steady-state sweep uses.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestEngine.h"
#include "event/SimEvent.h"
#include "foundation/Positions.h"
#include "solver/MCarZ.h"
#include "suspension/CDSusStrut.h"
#include "suspension/Suspension.h"

namespace solver_testing {

inline constexpr double kG = 9.80665;

class SampleCar : public ::testing::Test {
protected:
  void SetUp() override {
    event_ = std::make_shared<velmora::SimEvent>(engine_);
    std::string status;
    ASSERT_TRUE(event_->DataReadAll(std::string(VELMORA_SAMPLES_DIR) + "/single-seater/sample.evt", status)) << status;
    event_->Refresh();
    engine_.SetCurrentEvent(event_);
    event_->BecameCurrent();
    ASSERT_NO_THROW(velmora::MCarZ::PrepareVirtualStruts(*event_));
  }

  velmora::SimEvent& Event() { return *event_; }
  velmora::VerticalContext Context() { return velmora::VerticalContext::FromEvent(engine_.Run(), *event_); }

  /// A request as the sweep makes it: static ride heights, set-up cambers and strut lengths, no tyre forces.
  velmora::MCarZ::VerticalStateInputs Request(double speed, double ax, double ay) {
    velmora::MCarZ::VerticalStateInputs in;
    in.speed = speed;
    in.ax = ax;
    in.ay = ay;
    velmora::Suspension& s = event_->SuspensionModule();
    for (int32_t i = velmora::ePosFL; i <= velmora::ePosRR; ++i) {
      in.rideHeight[i] = s.Strut(i).RideHeightStatic();
      in.camber[i] = s.CamberSetup(i);
      in.strutLength[i] = s.Strut(i).StrutLengthSetup();
    }
    return in;
  }

  testing_support::TestEngine engine_;  // the test's own engine state, declared first so that it outlives the event
  std::shared_ptr<velmora::SimEvent> event_;
};

}  // namespace solver_testing
