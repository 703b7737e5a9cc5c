// The cornering search hands the lap context back as it found it: its states and its tests of the accelerating
// away start their hub searches cold while it runs, and the context's switch for that is what it was before once
// the search has found its limit (from the cap or from a guess) or raised (early, for its tolerance, or after its
// trials, for a speed at the minimum corner speed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "LapSolverFixture.h"
#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "solver/LapState.h"

namespace ch = velmora::ch;

namespace {

class CornerSearchContext : public solver_testing::LapSolverTest {
protected:
  static constexpr double kR = 100;  // [m]

  /// A straight, half a circle of radius kR and a straight, in 10 m segments.
  void SetUp() override {
    LapSolverTest::SetUp();
    if (HasFatalFailure()) return;
    const double quarter = 3.14159265358979 / 2 * kR;
    BuildTrack({{300, 0}, {quarter, kR}, {quarter, kR}, {300, 0}}, 10);
    MakeSolver();
    const velmora::Track& track = Event().TrackModule();
    for (int32_t s = 2; s <= track.SegmentCount() && arc_ == 0; ++s)
      if (std::fabs(track.SegmentInvRadius(s) - 1 / kR) < 1e-9 && std::fabs(track.SegmentInvRadius(s - 5) - 1 / kR) < 1e-9)
        arc_ = s;
    ASSERT_GT(arc_, 0);
  }

  int32_t arc_ = 0;  ///< a segment five segments into the arc
};

TEST_F(CornerSearchContext, TheHubStartSwitchIsWhatItWasAfterASearchFoundItsLimitOrRaised) {
  const double tolerance = Event().SSSCIterationTolerance();
  struct Case {
    const char* what;
    double guess;  ///< [m/s], 0 for the search from the cap
    double mu;
    double tolerance;
    bool raises;
  };
  for (const Case& c : {Case{"limit from the cap", 0.0, kMu, tolerance, false},
                        Case{"limit from a guess", 0.9 * FrictionLimit(kR), kMu, tolerance, false},
                        Case{"no grip, refused after its trials", 0.0, 0.005, tolerance, true},
                        Case{"no tolerance, refused before its trials", 0.0, kMu, 0.0, true}}) {
    for (const bool before : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (before ? ", hubs seeded before" : ", hubs cold before"));
      for (int32_t p = velmora::ePosFL; p <= velmora::ePosRR; ++p) SetFriction(Event().TyreSetModule().Tyres(p), c.mu);
      Event().TyreSetModule().Refresh();
      Event().SetSSSCIterationTolerance(c.tolerance);
      context_->Refresh();
      context_->hubStartsSeeded = before;
      results_(ch::QSEN, arc_) = -1;
      const auto r = testing_support::Catch([&] { solver_->SegmentCorner(arc_, 0, 0, results_, c.guess, 0.0); });
      EXPECT_EQ(context_->hubStartsSeeded, before);
      if (c.raises) {
        EXPECT_EQ(r.number, velmora::err::kDerivedTablesFailed) << r.description;
      } else {
        EXPECT_EQ(r.number, 0) << r.description;
        EXPECT_EQ(results_(ch::QSEN, arc_), velmora::eSenseCornering) << "the search wrote its row";
        EXPECT_GT(results_(ch::SP, arc_), 0.9 * FrictionLimit(kR));
      }
    }
  }
}

}  // namespace
