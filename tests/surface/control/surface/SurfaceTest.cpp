// The control's object tree, defaults and public members: checks, clamps, container
// notifications under the persisted names, automatic refresh, Reset and the mouse events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SurfaceFixture.h"
#include "TestSupport.h"
#include "platform/MousePointer.h"

using namespace bksurface;
using surface_test::DefaultSurface;
using surface_test::Notifications;
using testing_support::Catch;
using Names = std::vector<std::string>;

// The rotation getters answer the trackball's own reading, so the expected angles come from a
// second trackball put at 60, 0, 30 and not from those three numbers.
TEST(Surface, DefaultsOfANewControl) {
  DefaultSurface s;
  EXPECT_EQ(s.Appearance(), bkcFlat);
  EXPECT_FALSE(s.AutoRefresh());
  EXPECT_EQ(s.BackColor(), 0xFFFFFF);
  EXPECT_EQ(s.BorderStyle(), bkcNone);
  EXPECT_EQ(s.ForeColor(), 0);
  EXPECT_FALSE(s.LightingOn());
  EXPECT_EQ(s.OffsetHorizontal(), 0.0);
  EXPECT_EQ(s.OffsetVertical(), 0.0);
  EXPECT_EQ(s.PlotType(), bkcPlotType3D);
  EXPECT_EQ(s.Zoom(), 1.0);
  EXPECT_EQ(s.LightingMaterialShininess(), 0.5);
  EXPECT_EQ(s.LightingIntensitySpotlight(), 1.0);
  EXPECT_EQ(s.LightingIntensityAmbient(), 0.5);
  EXPECT_EQ(s.Trackball().TrackballSize(), 1.5);
  CTrackball expected;
  expected.SetTrackballPositionAsAngles(60, 0, 30);
  EXPECT_EQ(s.RotationX(), expected.XRotation());
  EXPECT_EQ(s.RotationY(), expected.YRotation());
  EXPECT_EQ(s.RotationZ(), expected.ZRotation());
  EXPECT_EQ(s.DataSets().Count(), 1);
  EXPECT_EQ(s.Axes().XAxis().Title(), "X");
  EXPECT_TRUE(s.Faces().UseMasterProperties());
  EXPECT_EQ(s.Cursor().Mode(), bkcCursorModeTrackMouse);
  EXPECT_EQ(s.Header().Font().Name(), "Arial");
  // The tree is made once: the same children every time, and a new control's flags set.
  EXPECT_EQ(&s.Axes(), &s.Axes());
  // Positions 0 to 2 are the plots there are. An index on either side of that range answers null
  // and raises nothing, so a caller has to test the pointer.
  EXPECT_EQ(s.GetPlot(0)->Position(), 0);
  EXPECT_EQ(s.GetPlot(2)->Position(), 2);
  EXPECT_EQ(s.GetPlot(3), nullptr);
  EXPECT_EQ(s.GetPlot(-1), nullptr);
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_TRUE(s.ContourLevelsDirty());
  EXPECT_TRUE(s.Fonts().Dirty());
  EXPECT_TRUE(s.BorderStylePending());
  EXPECT_FALSE(s.IsDesignMode());
}

// A let notifies even when it is given the value already stored, as the second SetPlotType shows.
// The name it sends is the persisted one, which differs from the member's name for the offsets,
// the plot type and the rotations: SetOffsetHorizontal sends "HorizontalOffset".
TEST(Surface, EveryLetNotifiesItsPersistedName) {
  DefaultSurface s;
  Notifications n(s);
  const std::pair<std::function<void()>, std::string> lets[] = {
      {[&] { s.SetAppearance(bkc3d); }, "Appearance"},
      {[&] { s.SetAutoRefresh(false); }, "AutoRefresh"},
      {[&] { s.SetBackColor(255); }, "BackColor"},
      {[&] { s.SetBorderStyle(bkcFixedSingle); }, "BorderStyle"},
      {[&] { s.SetEnabled(false); }, "Enabled"},
      {[&] { s.SetForeColor(255); }, "ForeColor"},
      {[&] { s.SetLightingIntensityAmbient(0.2); }, "LightingIntensityAmbient"},
      {[&] { s.SetLightingIntensitySpotlight(0.2); }, "LightingIntensitySpotlight"},
      {[&] { s.SetLightingMaterialShininess(0.2); }, "LightingMaterialShininess"},
      {[&] { s.SetLightingOn(true); }, "LightingOn"},
      {[&] { s.SetOffsetHorizontal(-3); }, "HorizontalOffset"},
      {[&] { s.SetOffsetVertical(4); }, "VerticalOffset"},
      {[&] { s.SetPlotType(bkcPlotType2D); }, "ViewType"},
      {[&] { s.SetPlotType(bkcPlotType2D); }, "ViewType"},  // the current value again
      {[&] { s.SetRotationX(10); }, "XRotation"},
      {[&] { s.SetRotationY(10); }, "YRotation"},
      {[&] { s.SetRotationZ(10); }, "ZRotation"},
      {[&] { s.SetZoom(2); }, "Zoom"},
  };
  for (const auto& [let, name] : lets) {
    // Take empties the record after every let, so a let that notifies twice, or under a wrong
    // name, fails at its own entry and does not disturb the next one.
    let();
    EXPECT_EQ(n.Take(), Names{name});
  }
  EXPECT_FALSE(s.Enabled());
  EXPECT_EQ(s.OffsetHorizontal(), -3);
}

// The checks run before anything is stored or announced. NaN is among the zooms because every
// ordered comparison with it is false: a check written as "zoom <= 0" would let it through.
TEST(Surface, RefusedValuesRaiseErrorFiveAndChangeNothing) {
  DefaultSurface s;
  Notifications n(s);
  const std::function<void()> refused[] = {
      [&] { s.SetPlotType(2); },        [&] { s.SetPlotType(-1); },          [&] { s.SetAppearance(2); },
      [&] { s.SetBorderStyle(5); },     [&] { s.SetZoom(0); },               [&] { s.SetZoom(-1); },
      [&] { s.SetZoom(std::nan("")); },
  };
  for (const auto& let : refused) {
    const auto raised = Catch(let);
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "bkSurface.Surface");
    EXPECT_EQ(raised.description, "Invalid procedure call or argument");
  }
  EXPECT_TRUE(n.names.empty());
  EXPECT_EQ(s.PlotType(), bkcPlotType3D);
  EXPECT_EQ(s.Zoom(), 1.0);
  // There is no lower limit other than zero itself: a very small positive zoom is stored as given,
  // not clamped.
  s.SetZoom(0.001);
  EXPECT_EQ(s.Zoom(), 0.001);
}

// Two values are in play for appearance and border: the stored one, and the one the window took at
// the last Refresh. The lets compare the new value with the window's, not with the stored one, so
// the outcome of a let depends on whether a Refresh has come in between.
TEST(Surface, AppearanceAndBorderCompareWithWhatTheWindowShows) {
  DefaultSurface s;
  s.Refresh();  // the window shows the stored values
  Notifications n(s);
  s.SetAppearance(bkc3d);
  EXPECT_EQ(s.Appearance(), bkc3d);
  EXPECT_TRUE(s.AppearancePending());
  // The window still shows flat: going back to flat changes nothing, not even the stored value.
  s.SetAppearance(bkcFlat);
  EXPECT_EQ(s.Appearance(), bkc3d);
  EXPECT_EQ(n.Take(), Names{"Appearance"});
  // Refresh settles the pending appearance even though the window stays flat, so afterwards the
  // stored value is 3D while the window's is flat. That is why the same SetAppearance(bkc3d)
  // counts as a change again further down.
  s.Refresh();
  EXPECT_FALSE(s.AppearancePending());
  EXPECT_EQ(s.WindowAppearance(), bkcFlat);  // without a border the appearance is not applied
  s.SetBorderStyle(bkcFixedSingle);
  s.SetAppearance(bkc3d);  // the window shows flat still: stored and pending again
  s.Refresh();
  EXPECT_EQ(s.WindowBorderStyle(), bkcFixedSingle);
  EXPECT_EQ(s.WindowAppearance(), bkc3d);
  s.SetBorderStyle(bkcFixedSingle);  // what the window shows: nothing
  // Only two of the three lets since the last Take were changes against the window: the border
  // going to single and the appearance going to 3D. The repeated border let came after the Refresh
  // and adds no name.
  EXPECT_EQ(n.Take(), (Names{"BorderStyle", "Appearance"}));
}

// Values outside 0 to 1 are moved to the nearer end and raise no error, unlike the zoom. NaN has
// no nearer end and is stored as 0.
TEST(Surface, LightingValuesAreClampedToTheUnitRange) {
  DefaultSurface s;
  const std::pair<double, double> cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}, {0.25, 0.25}, {1.0, 1.0}};
  for (auto [given, stored] : cases) {
    s.SetLightingIntensityAmbient(given);
    s.SetLightingIntensitySpotlight(given);
    s.SetLightingMaterialShininess(given);
    EXPECT_EQ(s.LightingIntensityAmbient(), stored);
    EXPECT_EQ(s.LightingIntensitySpotlight(), stored);
    EXPECT_EQ(s.LightingMaterialShininess(), stored);
  }
}

// The getters answer the trackball's own reading of what the lets handed it.
TEST(Surface, RotationsAreBroughtIntoOneTurnBeforeTheTrackball) {
  // The axis is 0 for X, 1 for Y and anything else for Z; given is what the let receives and
  // handed is what must reach the trackball. Whole turns keep their sign's end: 360 and 720 are
  // handed on as 360, but -720 as 0. Other angles lose their full turns, so 725 becomes 5 and -30
  // becomes 330.
  struct Case {
    int axis, given, handed;
  } cases[] = {{2, -30, 330}, {0, 725, 5}, {1, 360, 360}, {0, -720, 0}, {2, 720, 360}, {1, -1, 359}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // A new control and a new reference trackball for every case, both at 60, 0, 30, keep the
    // rotation of one case out of the next.
    DefaultSurface s;
    CTrackball expected;
    expected.SetTrackballPositionAsAngles(60, 0, 30);
    switch (c.axis) {
      case 0: s.SetRotationX(c.given), expected.SetXRotation(c.handed); break;
      case 1: s.SetRotationY(c.given), expected.SetYRotation(c.handed); break;
      default: s.SetRotationZ(c.given), expected.SetZRotation(c.handed); break;
    }
    EXPECT_EQ(s.Trackball().CurrentRotation(), expected.CurrentRotation());
    EXPECT_EQ(s.RotationX(), expected.XRotation());
    EXPECT_EQ(s.RotationZ(), expected.ZRotation());
  }
}

// The scaling flag serves as the probe: it is set on a new control and a Refresh clears it, so as
// long as it is set no Refresh has run.
TEST(Surface, ChangesRefreshOnlyWithAutoRefreshInUserMode) {
  DefaultSurface s;
  surface_test::SetGrid(s.DataSets().Item(0), 0, 10, 0, 5, 0, 1);
  EXPECT_TRUE(s.ScalingDirty());  // AutoRefresh is off: nothing recomputed
  s.SetLightingOn(true);
  EXPECT_TRUE(s.ScalingDirty());

  s.SetAmbientUserMode(false);  // designing: no automatic refresh
  s.SetAutoRefresh(true);
  EXPECT_TRUE(s.IsDesignMode());
  EXPECT_TRUE(s.ScalingDirty());

  // Going back to user mode does not refresh either, although AutoRefresh is on by now; it takes a
  // change that asks for it.
  s.SetAmbientUserMode(true);
  s.SetLightingOn(false);  // never refreshes by itself
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_FALSE(s.GetPlot(0)->DisplayListValid());
  // This is the first let with AutoRefresh on and user mode on that refreshes. It brings in
  // everything still outstanding, so the axes now take the grid's extent of 0 to 10 and 0 to 5.
  s.SetBackColor(0);
  EXPECT_FALSE(s.ScalingDirty());
  EXPECT_EQ(s.Axes().XAxis().Max(), 10);
  EXPECT_EQ(s.Axes().YAxis().Max(), 5);
}

TEST(Surface, ChildEventsReachTheContainerUnderTheirNames) {
  DefaultSurface s;
  // A new control has its flags set already. Refreshing first clears them, so that the flags found
  // set below come from the data change.
  s.Refresh();
  Notifications n(s);
  surface_test::SetGrid(s.DataSets().Item(0), 0, 1, 0, 1, 0, 1);
  EXPECT_EQ(n.names.back(), "DataSet0");
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_TRUE(s.ContourLevelsDirty());
  n.Take();
  s.DataSets().Item(0).ViewMain().SetVisible(false);
  EXPECT_EQ(n.Take(), Names{"Main_Visible"});
  s.Axes().SetKeepXYAspectRatio(true);
  s.Axes().LabelsFontMaster().SetItalic(true);
  // One call with many notifications: setting the master fill colour announces four properties for
  // each of the three faces, twelve names, before its own "FillColorMaster".
  s.Faces().SetFillColorMaster(0);
  s.Legend().SetVisible(false);
  s.Cursor().SetVisible(true);
  Names expected{"KeepXYAspectRatio", "Italic"};
  for (const char* face : {"XYFace.", "XZFace.", "YZFace."})
    for (const char* p : {"EdgeVisible", "MajorGridVisible", "FillColor", "FillVisible"}) expected.push_back(std::string(face) + p);
  // The legend and the cursor both send a plain "Visible" without a prefix, so the two can be told
  // apart only by their order here.
  expected.insert(expected.end(), {"FillColorMaster", "Visible", "Visible"});
  EXPECT_EQ(n.Take(), expected);
  EXPECT_TRUE(s.Fonts().Dirty());
  EXPECT_TRUE(s.RedrawNeeded());

  // Clears the flags again, so that the interval count alone accounts for both being set
  // afterwards. The contour levels are marked as well because they follow the Z axis.
  s.Refresh();
  s.Axes().ZAxis().SetMajorIntervalCount(4);
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_TRUE(s.ContourLevelsDirty());
  EXPECT_EQ(n.Take().back(), "MajorIntervalCount");
}

TEST(Surface, ResetEmptiesTheDataAndRestoresEveryDefault) {
  DefaultSurface s;
  surface_test::SetGrid(s.DataSets().Item(0), 0, 10, 0, 5, 0, 1);
  s.DataSets().SetCount(2);
  s.SetZoom(3);
  s.SetRotationZ(100);
  s.SetPlotType(bkcPlotType2D);
  s.Axes().SetUseMasterProperties(false);
  s.Faces().SetFillColorMaster(0);
  s.Cursor().SetVisible(true);
  s.Refresh();
  s.Reset();
  EXPECT_EQ(s.DataSets().Count(), 2);  // the collection keeps its data sets, each emptied
  for (int32_t i = 0; i < s.DataSets().Count(); ++i) {
    EXPECT_EQ(s.DataSets().Item(i).InputPointCount(), 0);
    // An emptied data set is recognised by its inverted extent, with the maximum below the
    // minimum, and not by zeros.
    EXPECT_LT(s.DataSets().Item(i).XMax(), s.DataSets().Item(i).XMin());
  }
  EXPECT_EQ(s.Zoom(), 1.0);
  EXPECT_EQ(s.PlotType(), bkcPlotType3D);
  // A new control supplies the expected angles, since the getters do not promise to answer the 60,
  // 0, 30 that were set.
  DefaultSurface fresh;
  EXPECT_EQ(s.RotationZ(), fresh.RotationZ());
  EXPECT_EQ(s.RotationX(), fresh.RotationX());
  EXPECT_TRUE(s.Axes().UseMasterProperties());
  EXPECT_EQ(s.Faces().FillColorMaster(), 0xFFFFFF);
  EXPECT_FALSE(s.Cursor().Visible());
  EXPECT_FALSE(s.ScalingDirty());  // Reset ends with a Refresh
}

// MouseDown passes the position on as it came, while MouseMove divides it by the container scale:
// 10 / 2 = 5 across and 20 / 4 = 5 down. The last mouse position stays in the unscaled units.
TEST(Surface, MouseEventsCarryThePositionInTheirUnits) {
  DefaultSurface s;
  s.SetContainerScale(2.0, 4.0);
  std::vector<float> down, move;
  int clicks = 0;
  s.MouseDown.Subscribe([&](int16_t& b, int16_t&, float& x, float& y) { down = {float(b), x, y}; });
  s.MouseMove.Subscribe([&](int16_t& b, int16_t&, float& x, float& y) { move = {float(b), x, y}; });
  s.DblClick.Subscribe([&] { ++clicks; });
  s.OnMouseDown(1, 0, 10.0f, 20.0f);
  s.OnMouseMove(2, 0, 10.0f, 20.0f);
  s.OnDblClick();
  EXPECT_EQ(down, (std::vector<float>{1, 10, 20}));
  EXPECT_EQ(move, (std::vector<float>{2, 5, 5}));
  EXPECT_EQ(s.LastMouseX(), 10.0f);
  EXPECT_EQ(s.LastMouseY(), 20.0f);
  EXPECT_EQ(clicks, 1);
}

// The axes taking their new scale inside a refresh mark the scaling again; with automatic refresh
// that must not start a second refresh from inside the first, and the refresh ends up to date.
TEST(Surface, ARefreshStartsNoSecondOneFromItsOwnChanges) {
  DefaultSurface s;
  surface_test::SetGrid(s.DataSets().Item(0), 0, 10, 0, 5, 0, 1);
  int mouse = 0;
  // The hook counts how often the pointer is set to 11, which a refresh does once, so a nested
  // refresh would make it 2. The lambda refers to the local counter, so the previous hook has to
  // be put back before this test returns.
  platform::MousePointerHook previous = platform::SetMousePointerHook({[] { return 0; }, [&](int32_t p) { mouse += p == 11; }});
  // A new control is in user mode, so turning AutoRefresh on starts the refresh right here, while
  // the hook is in place.
  s.SetAutoRefresh(true);
  platform::SetMousePointerHook(previous);
  EXPECT_EQ(mouse, 1);
  EXPECT_FALSE(s.ScalingDirty());
  EXPECT_EQ(s.Axes().XAxis().Max(), 10);
}
