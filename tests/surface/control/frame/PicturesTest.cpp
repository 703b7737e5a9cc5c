// Fixed scenes of the whole control compared with their reference pictures (pinned font, 400 x 300).
#include <gtest/gtest.h>

#include "FrameFixture.h"

using namespace bksurface;
using frame_test::WindowedSurface;

namespace {

// Each scene starts from the same hill and header and sets only what differs. The setters just
// mark the change, so a scene must call Refresh before its window is compared.
class Pictures : public ::testing::Test {
protected:
  // A fatal failure here skips the test body, so no scene is compared without the pinned font.
  void SetUp() override {
    ASSERT_TRUE(pinned_.Ready());
    frame_test::SetGridSurface(s.DataSets().Item(0), 25, frame_test::Hill);
    s.Header().SetText("Hill and saddle");
  }
  // Declared before the control, so the font is pinned before the control is built and outlives
  // it.
  render_test::PinnedFont pinned_;
  WindowedSurface s{400, 300};
};

// Corners (5, 1), (9, 5), (5, 9) and (1, 5), given without repeating the first.
void UserHullDiamond(DataSet& d) {
  platform::DoubleArray x({0, 3}), y({0, 3});
  const double px[4] = {5, 9, 5, 1}, py[4] = {1, 5, 9, 5};
  for (int32_t i = 0; i < 4; ++i) x(i) = px[i], y(i) = py[i];
  d.UserHullSet(4, x, y);
}

}  // namespace

TEST_F(Pictures, GridSurfaceLitAndUnlit) {
  s.SetLightingOn(true);
  s.Refresh();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "grid-lit"));
  // Same control as above: the second picture differs by both the lighting and the mesh.
  s.SetLightingOn(false);
  s.DataSets().Item(0).ViewMain().SetMeshVisible(true);
  s.Refresh();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "grid-unlit-mesh"));
}

TEST_F(Pictures, MapWithLegendHeaderAndContourLabels) {
  s.SetPlotType(bkcPlotType2D);
  View& v = s.DataSets().Item(0).ViewMain();
  v.SetContourLabelsVisible(true);
  v.SetContourLabelsFillVisible(true);
  v.SetContourLabelsEdgeVisible(true);
  s.Axes().XAxis().SetTitle("Speed");
  s.Axes().YAxis().SetTitle("Load");
  s.Refresh();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "map-2d"));
}

TEST_F(Pictures, TransparentSurfaceOverAnOpaqueOne) {
  // The first data set is transparent, the second (a plane through the hill) opaque: the plane is
  // compiled first, so the transparent hill is laid over it wherever it lies.
  s.DataSets().SetCount(2);
  // Rises from -0.6 at x = 0 through 0 at x = 6, the same for every y.
  frame_test::SetGridSurface(s.DataSets().Item(1), 5, [](double x, double) { return 0.1 * x - 0.6; });
  View& v = s.DataSets().Item(0).ViewMain();
  v.SetTransparencyOn(true);
  // Works as opacity: 0.5 gives an alpha of about 128, 1 is opaque and 0 invisible.
  v.SetTransparency(0.5);
  s.Refresh();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "transparency"));
}

TEST_F(Pictures, UserHullWithClipping) {
  DataSet& d = s.DataSets().Item(0);
  UserHullDiamond(d);
  d.ViewMain().SetUserHullVisible(true);
  // Leaves out the fill triangles flagged outside the hull and breaks line strips there.
  d.ViewMain().SetUserHullClipping(true);
  d.ViewMain().SetDataHullVisible(true);
  s.Refresh();
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "user-hull-clipped"));
}

TEST_F(Pictures, ThreeRotations) {
  s.SetLightingOn(true);
  const struct {
    int32_t key;
    const char* name;
  } views[] = {{33, "rotation-page-up"}, {34, "rotation-page-down"}, {35, "rotation-end"}};
  // One control takes the presets in turn, so anything left by an earlier one would show in the
  // next picture.
  for (const auto& view : views) {
    s.ApplyViewPreset(view.key);
    s.Refresh();
    EXPECT_TRUE(frame_test::MatchesReference(s.Window(), view.name));
  }
}
