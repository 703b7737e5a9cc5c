// The sample data's picture, headless at 400 x 300 with the pinned font, against its reference.
#include <gtest/gtest.h>

#include "FrameFixture.h"

using namespace bksurface;

TEST(SampleDataPicture, TheSampleSurfaceMatchesItsReference) {
  render_test::PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  frame_test::WindowedSurface s(400, 300);
  s.ShowSampleData();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "sample-data"));
  // The 2-D map of the same data with its hull.
  s.SetPlotType(bkcPlotType2D);
  s.DataSets().Item(0).ViewMain().SetUserHullVisible(true);
  s.Refresh();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "sample-data-2d"));
}
