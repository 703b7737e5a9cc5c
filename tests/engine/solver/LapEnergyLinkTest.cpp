// The state evaluation with the sample car's energy management behind the link: a state's energy
// channels come from MEnergy, and energy management's restart requests and place names reach the lap
// solver's.
#include <gtest/gtest.h>

#include <cmath>

#include "LapStateFixture.h"
#include "powertrain/Energy.h"
#include "solver/LapEnergyLink.h"
#include "solver/MEnergy.h"

namespace ch = velmora::ch;
using solver_testing::LapStateTest;

namespace {

class LapEnergyLinkTest : public LapStateTest {
protected:
  void SetUp() override {
    LapStateTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Event().EnergyModule().IsInUse()) << "the sample car is a hybrid";
    energyManagement_ = std::make_unique<velmora::MEnergy>(engine_.Run(), Event());
    energyManagement_->AttachPowertrain(*powertrain_);
    ASSERT_NO_THROW(energyManagement_->InitEnergyManagement());
    context_ = std::make_unique<velmora::LapContext>(engine_.Run(), Event(), *powertrain_);
    link_ = std::make_unique<velmora::MEnergyLapLink>(*energyManagement_, *context_);
    context_->energy = link_.get();
  }
  std::unique_ptr<velmora::MEnergy> energyManagement_;
  std::unique_ptr<velmora::MEnergyLapLink> link_;
};

TEST_F(LapEnergyLinkTest, StateEnergyChannelsComeFromEnergyManagement) {
  velmora::StateRequest r = Request(straight_, velmora::eSenseCornering, 40);
  r.StoredEnergy = 2.5e6;
  velmora::StateRow row{};
  ASSERT_TRUE(velmora::Lap::CalcState(Context(), r, row));
  velmora::StateRow expected = row;
  energyManagement_->CalcEnergyState(2.5e6, expected);
  EXPECT_EQ(row, expected) << "the state's energy channels are MEnergy's for the request's stored energy";
  EXPECT_GT(row[ch::ESOE], 0);
}

TEST_F(LapEnergyLinkTest, RestartRequestsAndPlaceNamesReachTheLapSolver) {
  velmora::EnergyLapLink& asked = *link_;
  EXPECT_FALSE(Context().restart.pending);
  EXPECT_TRUE(asked.RequestRestart(40, 31, "priority boost"));
  EXPECT_TRUE(Context().restart.pending);
  EXPECT_EQ(Context().restart.restartSegment, 31);
  EXPECT_FALSE(asked.RequestRestart(41, 30, "another"));
  // Another run's record is its own: a second context takes no part in this run's request.
  velmora::LapContext other(engine_.Run(), Event(), *powertrain_);
  EXPECT_FALSE(other.restart.pending);
  Context().restart.ClearPending();
  EXPECT_EQ(asked.SegmentReferenceText(7, -1), velmora::Lap::SegmentReferenceText(engine_.Units(), Event().TrackModule(), 7));
}

}  // namespace
