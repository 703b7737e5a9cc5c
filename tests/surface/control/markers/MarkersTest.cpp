// Data markers: solid shapes sized in the axis box (aspect kept, axis zooms divided out, no
// marker for a zero divisor), flat shapes in window pixels at the input points that lie in the box
// and are not hidden, the marker pass over the plot positions, and the five flat shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "FrameFixture.h"
#include "control/axes/CCoordMapper.h"
#include "control/plot/Plot.h"

using namespace bksurface;
using frame_test::CountColor;
using frame_test::WindowedSurface;

namespace {

constexpr OleColor kRed = 0x0000FF;
constexpr OleColor kBlue = 0xFF0000;

/// Scattered points (x, y, z).
void SetPoints(DataSet& d, std::initializer_list<std::array<double, 3>> points) {
  const auto n = static_cast<int32_t>(points.size());
  platform::DoubleArray x({0, n - 1}), y({0, n - 1}), z({0, n - 1});
  int32_t k = 0;
  for (const auto& p : points) x(k) = p[0], y(k) = p[1], z(k) = p[2], ++k;
  d.DataAsSparseGridSet(n, x, y, z);
}

/// Flat markers of one shape on the Main view, the surface itself hidden.
void ShowMarkers(DataSet& d, int32_t shape, OleColor fill, double size, bool edge = false) {
  View& v = d.ViewMain();
  v.SetContourFillVisible(false);
  Marker& m = v.DataMarkersMaster();
  m.SetVisible(true);
  m.SetShape(shape);
  m.SetFillColor(fill);
  m.SetFillVisible(true);
  m.SetEdgeVisible(edge);
  m.SetSize(size);
}

/// The colour at the window position of a data point, as the last frame projected it.
int32_t ColorAt(const Surface& s, const DataSet& d, double x, double y, double z) {
  CCoordMapper mapper;
  mapper.Init(d, s.Axes());
  double wx = 0, wy = 0, wz = 0;
  if (!s.ProjectPoint(mapper.CXEVToGNEV(x), mapper.CYEVToGNEV(y), mapper.CZEVToGNEV(z), wx, wy, wz)) return -1;
  return s.Window().PixelColor(static_cast<int32_t>(wx), s.Window().Height() - 1 - static_cast<int32_t>(wy));
}

class Markers : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(pinned_.Ready()); }
  render_test::PinnedFont pinned_;
};

}  // namespace

TEST(SolidMarkers, HalfSizesFollowTheBoxTheAspectAndTheAxisZooms) {
  const struct {
    const char* what;
    bool keep;
    double xSpan, ySpan, zZoom;
    bool drawn;
    double hx, hy, hz;
  } cases[] = {
      {"plain", false, 10, 20, 1, true, 0.05, 0.05, 0.05},
      {"Y longer", true, 10, 20, 1, true, 0.10, 0.05, 0.05},
      {"X longer", true, 20, 10, 1, true, 0.05, 0.10, 0.05},
      {"equal spans", true, 10, 10, 1, true, 0.05, 0.05, 0.05},
      {"Z zoom 2", false, 10, 10, 2, true, 0.05, 0.05, 0.025},
      {"Z zoom 0", false, 10, 10, 0, false, 0, 0, 0},
      {"zero X span kept square", true, 0, 10, 1, false, 0, 0, 0},
      {"zero X span, no aspect", false, 0, 10, 1, true, 0.05, 0.05, 0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Axes axes;
    axes.ApplyDefaults();
    axes.SetKeepXYAspectRatio(c.keep);
    for (Axis* a : {&axes.XAxis(), &axes.YAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
    axes.XAxis().SetMin(0);
    axes.XAxis().SetMax(c.xSpan);
    axes.YAxis().SetMin(5);
    axes.YAxis().SetMax(5 + c.ySpan);
    axes.ZAxis().SetZoom(c.zZoom);
    double hx = -1, hy = -1, hz = -1;
    ASSERT_EQ(Plot::SolidMarkerHalfSizes(axes, 10.0, hx, hy, hz), c.drawn);
    if (!c.drawn) continue;
    EXPECT_DOUBLE_EQ(hx, c.hx);
    EXPECT_DOUBLE_EQ(hy, c.hy);
    EXPECT_DOUBLE_EQ(hz, c.hz);
  }
  EXPECT_TRUE(Plot::IsMarkerShape2D(12));
  EXPECT_FALSE(Plot::IsMarkerShape2D(0));
  EXPECT_FALSE(Plot::IsMarkerShape2D(15));
  EXPECT_FALSE(Plot::IsMarkerShape2D(9));
}

TEST_F(Markers, FlatMarkersStandAtTheInputPointsInsideTheBox) {
  WindowedSurface s(400, 300);
  s.SetPlotType(bkcPlotType2D);
  DataSet& d = s.DataSets().Item(0);
  // The axes are fixed at 0 ... 10; two points lie beyond X = 10, by 1e-15 and by 1e-12 of the span.
  for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis(), &s.Axes().ZAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMin(0), s.Axes().XAxis().SetMax(10);
  s.Axes().YAxis().SetMin(0), s.Axes().YAxis().SetMax(10);
  s.Axes().ZAxis().SetMin(0), s.Axes().ZAxis().SetMax(10);
  SetPoints(d, {{{2, 2, 1}}, {{8, 3, 2}}, {{5, 8, 3}}, {{10 + 1e-14, 5, 4}}, {{10 + 1e-10, 8, 5}}});
  ShowMarkers(d, bkcMarkerShape2DSquare, kRed, 6);
  s.Refresh();
  EXPECT_EQ(ColorAt(s, d, 2, 2, 1), static_cast<int32_t>(kRed));
  EXPECT_EQ(ColorAt(s, d, 8, 3, 2), static_cast<int32_t>(kRed));
  EXPECT_EQ(ColorAt(s, d, 5, 8, 3), static_cast<int32_t>(kRed));
  EXPECT_EQ(ColorAt(s, d, 10, 5, 4), static_cast<int32_t>(kRed));
  EXPECT_NE(ColorAt(s, d, 10, 8, 5), static_cast<int32_t>(kRed));
  // Size 6 at 400 x 300: f = 500 / 200 = 2.5, P = Trunc(2.5 x 6 x 0.75) = 11 pixels a side.
  const int64_t red = CountColor(s.Window(), static_cast<int32_t>(kRed));
  EXPECT_GE(red, 4 * 10 * 10);
  EXPECT_LE(red, 4 * 11 * 11);
  // A marker keeps its size in pixels whatever the zoom.
  s.SetZoom(2.0);
  s.Refresh();
  EXPECT_LE(CountColor(s.Window(), static_cast<int32_t>(kRed)), 4 * 11 * 11);
  EXPECT_GE(CountColor(s.Window(), static_cast<int32_t>(kRed)), 1 * 10 * 10);
}

TEST_F(Markers, WithAResamplerTheMarkersStayAtTheInputPoints) {
  WindowedSurface s(400, 300);
  s.SetPlotType(bkcPlotType2D);
  DataSet& d = s.DataSets().Item(0);
  SetPoints(d, {{{0, 0, 0}}, {{10, 0, 1}}, {{0, 10, 2}}, {{10, 10, 3}}, {{3, 7, 1.5}}});
  d.Resampling().SetResamplerType(bkcResamplerTypeInverseDistance);
  ShowMarkers(d, bkcMarkerShape2DCircle, kRed, 4);
  s.Refresh();
  ASSERT_EQ(d.InternalType(), bkcDataTypeRectangularGrid);
  ASSERT_GT(d.GridX().Count(), 5);
  EXPECT_EQ(ColorAt(s, d, 3, 7, 1.5), static_cast<int32_t>(kRed));
  EXPECT_EQ(ColorAt(s, d, 10, 0, 1), static_cast<int32_t>(kRed));
  // A node of the resampled grid away from every input point carries none.
  const double gx = d.GridX()(d.GridX().Count() / 2), gy = d.GridY()(1);
  EXPECT_NE(ColorAt(s, d, gx, gy, 0), static_cast<int32_t>(kRed));
}

TEST_F(Markers, AMarkerBehindTheSurfaceIsNotDrawn) {
  WindowedSurface s(400, 300);
  s.SetRotationX(0);  // looking down the Z axis
  s.SetRotationZ(0);
  s.DataSets().SetCount(2);
  // An opaque plane at z = 5 over the middle of the box, and markers above and below it.
  frame_test::SetGridSurface(s.DataSets().Item(0), 3, [](double, double) { return 5.0; });
  DataSet& points = s.DataSets().Item(1);
  SetPoints(points, {{{5, 5, 10}}, {{5.5, 5, 0}}, {{0, 10, 10}}, {{0.2, 9.5, 0}}});
  ShowMarkers(points, bkcMarkerShape2DSquare, kRed, 3);
  s.Refresh();
  EXPECT_EQ(ColorAt(s, points, 5, 5, 10), static_cast<int32_t>(kRed));
  EXPECT_NE(ColorAt(s, points, 5.5, 5, 0), static_cast<int32_t>(kRed));
  EXPECT_EQ(ColorAt(s, points, 0, 10, 10), static_cast<int32_t>(kRed));
}

TEST_F(Markers, TheFlattenedPositionsShowMarkersOnlyOnTheFarZFace) {
  WindowedSurface s(400, 300);
  DataSet& d = s.DataSets().Item(0);
  SetPoints(d, {{{1, 1, 0}}, {{9, 2, 4}}, {{5, 9, 8}}, {{4, 4, 2}}});
  d.ViewMain().SetVisible(false);
  for (auto [view, colour] : {std::pair{&d.ViewTop(), kRed}, std::pair{&d.ViewBottom(), kBlue}}) {
    view->SetVisible(true);
    view->SetContourFillVisible(false);
    Marker& m = view->DataMarkersMaster();
    m.SetVisible(true);
    m.SetShape(bkcMarkerShape2DSquare);
    m.SetFillColor(colour);
    m.SetEdgeVisible(false);
    m.SetSize(4);
  }
  for (int32_t rotationX : {60, 120}) {
    SCOPED_TRACE(rotationX);
    s.SetRotationX(rotationX);
    s.Refresh();
    const bool bottomFar = s.FarFaceAtZMin();
    EXPECT_EQ(CountColor(s.Window(), static_cast<int32_t>(kBlue)) > 0, bottomFar);
    EXPECT_EQ(CountColor(s.Window(), static_cast<int32_t>(kRed)) > 0, !bottomFar);
    EXPECT_EQ(bottomFar, rotationX == 60);
  }
}

TEST_F(Markers, SolidShapesAreGeometryAndFlatShapesOverlays) {
  WindowedSurface s(400, 300);
  DataSet& d = s.DataSets().Item(0);
  SetPoints(d, {{{1, 1, 0}}, {{9, 2, 4}}, {{5, 9, 8}}});
  // A cube: drawn in the display list, so a flat-marker pass adds nothing, and it is there in 2-D too.
  ShowMarkers(d, bkcMarkerShape3DCube, kRed, 10);
  s.Refresh();
  const int64_t cubes = CountColor(s.Window(), static_cast<int32_t>(kRed));
  EXPECT_GT(cubes, 300);
  // With a zero Z zoom the solid size would divide by zero: no marker, and the frame is whole.
  s.Axes().ZAxis().SetZoom(0.0);
  s.Scaling().InvalidateAllPlots();
  s.Refresh();
  EXPECT_EQ(CountColor(s.Window(), static_cast<int32_t>(kRed)), 0);
  s.Axes().ZAxis().SetZoom(1.0);
  // A circle: no solid marker, flat ones only (a few pixels each at this size).
  d.ViewMain().DataMarkersMaster().SetShape(bkcMarkerShape2DCircle);
  d.ViewMain().DataMarkersMaster().SetSize(2);
  s.Refresh();
  const int64_t circles = CountColor(s.Window(), static_cast<int32_t>(kRed));
  EXPECT_GT(circles, 0);
  EXPECT_LT(circles, cubes / 2);
  // Both fill and edge off: nothing to see.
  d.ViewMain().DataMarkersMaster().SetFillVisible(false);
  s.Refresh();
  EXPECT_EQ(CountColor(s.Window(), static_cast<int32_t>(kRed)), 0);
}

TEST_F(Markers, AVerySmallControlDrawsOnePixelMarkers) {
  WindowedSurface s(40, 30);
  s.SetPlotType(bkcPlotType2D);
  s.Legend().SetVisible(false);  // its strip would leave no plot at this size
  DataSet& d = s.DataSets().Item(0);
  SetPoints(d, {{{0, 0, 0}}, {{10, 0, 1}}, {{5, 10, 2}}});
  // Size 3: f = 50 / 200 = 0.25 and P = Trunc(0.5625) = 0, so N = 1. The outline of a one-pixel
  // box covers a pixel or few; the fill of a box without area none.
  ShowMarkers(d, bkcMarkerShape2DSquare, kBlue, 3, true);
  d.ViewMain().DataMarkersMaster().EdgeLine().SetColor(kRed);
  d.ViewMain().DataMarkersMaster().EdgeLine().SetWidth(1);
  s.Refresh();
  const int64_t red = CountColor(s.Window(), static_cast<int32_t>(kRed));
  EXPECT_GE(red, 1);
  EXPECT_LE(red, 3 * 4);
}

TEST_F(Markers, TheFiveFlatShapesMatchTheirReference) {
  WindowedSurface s(400, 300);
  s.SetPlotType(bkcPlotType2D);
  s.DataSets().SetCount(5);
  const OleColor colours[5] = {kRed, 0x00AA00, kBlue, 0x00A5FF, 0x800080};
  for (int32_t i = 0; i < 5; ++i) {
    DataSet& d = s.DataSets().Item(i);
    const double x = 1 + 2 * i;
    SetPoints(d, {{{x, 1, 0}}, {{x + 0.5, 5, 5}}, {{x, 9, 10}}});
    ShowMarkers(d, bkcMarkerShape2DSquare + i, colours[i], 8, true);
    Line& edge = d.ViewMain().DataMarkersMaster().EdgeLine();
    edge.SetColor(i >= 3 ? colours[i] : 0);
    edge.SetWidth(2);
  }
  s.Header().SetText("Square, triangle, circle, plus, cross");
  s.Refresh();
  for (int32_t i = 0; i < 5; ++i) EXPECT_GT(CountColor(s.Window(), static_cast<int32_t>(colours[i])), 10) << i;
  EXPECT_TRUE(frame_test::MatchesReference(s.Window(), "markers-flat"));
}

TEST_F(Markers, TheCursorCrossesTheBoxAtItsPointOnlyInsideTheRanges) {
  WindowedSurface s(400, 300);
  frame_test::SetGridSurface(s.DataSets().Item(0), 5, [](double x, double) { return x; });
  s.DataSets().Item(0).ViewMain().SetContourFillVisible(false);
  for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis(), &s.Axes().ZAxis()}) a->SetAutoRangeType(bkcAutoRangeOff);
  for (Axis* a : {&s.Axes().XAxis(), &s.Axes().YAxis(), &s.Axes().ZAxis()}) a->SetMin(0), a->SetMax(10);
  bksurface::Cursor& c = s.Cursor();
  c.SetMode(bkcCursorModeManual);
  c.SetVisible(true);
  c.Line().SetColor(kRed);
  c.Line().SetWidth(2);
  const struct {
    const char* what;
    double x, y, z;
    int32_t width;
    bool drawn;
  } cases[] = {
      {"inside", 5, 5, 5, 2, true},
      {"on the maximum", 10, 10, 10, 2, true},
      {"on the minimum", 0, 3, 0, 2, true},
      {"just beyond the maximum", 10 + 1e-12, 5, 5, 2, false},
      {"below the minimum", 5, -0.001, 5, 2, false},
      {"a line of width 0", 5, 5, 5, 0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    c.SetXValue(k.x), c.SetYValue(k.y), c.SetZValue(k.z);
    c.Line().SetWidth(k.width);
    s.Refresh();
    EXPECT_EQ(CountColor(s.Window(), static_cast<int32_t>(kRed)) > 100, k.drawn);
    if (!k.drawn) {
      EXPECT_EQ(CountColor(s.Window(), static_cast<int32_t>(kRed)), 0);
    }
  }
  // 2-D, following the mouse: the vertical line of the cursor runs through the mouse's column
  // (within a pixel), not through the manual position.
  c.SetXValue(1), c.SetYValue(1);
  c.SetMode(bkcCursorModeTrackMouse);
  c.Line().SetWidth(1);
  s.SetPlotType(bkcPlotType2D);
  s.Refresh();
  s.OnMouseMove(0, 0, 120, 100);
  int64_t inColumn = 0;
  for (int32_t x = 119; x <= 121; ++x)
    for (int32_t y = 0; y < 300; ++y) inColumn += s.Window().PixelColor(x, y) == static_cast<int32_t>(kRed) ? 1 : 0;
  EXPECT_GT(inColumn, 50);
}
