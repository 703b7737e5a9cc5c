// Labels on screen: the rectangles and their overlap, thinning along a line and across lines
// (the grid of cells against a test of every pair), contour labels per plot position, axis label
// sets, the title offset, and both pixel-visibility tests forced with a drawn surface.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <random>

#include "../render/RenderFixture.h"
#include "SurfaceFixture.h"
#include "TestSupport.h"
#include "control/render/FontMap.h"
#include "gridding/MLibCoordGeom.h"
#include "platform/Numbers.h"

using namespace bksurface;
using surface_test::DefaultSurface;

namespace {

// Builds a label from its screen fields alone, in pixels, leaving the data anchor and the line as
// the constructor sets them. Depth is window depth, so a smaller value is nearer the viewer.
std::shared_ptr<CLabel> At(double x, double y, int32_t width = 40, int32_t height = 10, int32_t margin = 2,
                           double depth = 0.5) {
  auto l = std::make_shared<CLabel>();
  l->ScreenX = x, l->ScreenY = y, l->ScreenZ = depth;
  l->TextWidth = width, l->TextHeight = height, l->Margin = margin;
  return l;
}

std::vector<bool> Hidden(const LabelGroup& g) {
  std::vector<bool> h;
  for (const auto& l : g) h.push_back(l->Hide);
  return h;
}

}  // namespace

TEST(Labels, RectanglesOverlapWhenTheyTouchAndNotAcrossAGap) {
  // Half sizes 22 x 7 with margin 2: a second label 44 pixels along touches the first.
  struct Case {
    // Offset of the second label's centre from the first's. Overlap needs both directions to meet,
    // and the limit itself counts: 7 + 7 = 14 overlaps vertically, 15 does not.
    double dx, dy;
    bool overlap;
  } cases[] = {{10, 0, true}, {44, 0, true}, {45, 0, false}, {0, 14, true}, {0, 15, false},
               {44, 14, true}, {45, 15, false}, {-44, -14, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    const auto a = At(100, 100), b = At(100 + c.dx, 100 + c.dy);
    EXPECT_EQ(CLabelsManager::LabelsOverlap(*a, *b), c.overlap);
    // Swapping the arguments must give the same answer, since the thinning may meet a pair in
    // either order.
    EXPECT_EQ(CLabelsManager::LabelsOverlap(*b, *a), c.overlap);
  }
  // A label turned upright by 90 degrees is tested turned: it now reaches 22 pixels up.
  const auto a = At(100, 100), b = At(100, 128);
  // Upright, the first label reaches up to 107 and the second down to 128 - 7 = 121, so they are
  // apart. Turned, the first reaches 100 + 22 = 122 and crosses that edge.
  EXPECT_FALSE(CLabelsManager::LabelsOverlap(*a, *b));
  a->Rotate = true;
  a->Angle = 90;
  EXPECT_TRUE(CLabelsManager::LabelsOverlap(*a, *b));
  std::array<double, 4> x{}, y{};
  CLabelsManager::GetLabelCorners(*a, x, y);
  EXPECT_NEAR(x[0], 107, 1e-5);  // (-22, -7) turned by 90 degrees: (7, -22)
  EXPECT_NEAR(y[0], 78, 1e-5);
}

TEST(Labels, AlongALineEachLabelIsComparedWithTheLastOneKept) {
  LabelGroup line = {At(0, 0), At(10, 0), At(60, 0)};
  CLabelsManager::LabelsFilterAlongLine(line);
  EXPECT_EQ(Hidden(line), (std::vector<bool>{false, true, false}));  // d = 42: 10 < 42; the third is compared with the first

  // A hidden label is never the reference ... unless it was hidden before (off screen).
  LabelGroup second = {At(0, 0), At(30, 0), At(60, 0)};
  // The third label is 30 from the hidden second but 60 from the kept first. It stays shown only
  // because the hidden one is passed over as the reference.
  CLabelsManager::LabelsFilterAlongLine(second);
  EXPECT_EQ(Hidden(second), (std::vector<bool>{false, true, false}));
  LabelGroup offscreen = {At(0, 0), At(45, 0), At(60, 0)};
  // Hidden before the call, this label still serves as the reference: the third is 60 from the
  // first, which would keep it, but only 15 from this one.
  offscreen[1]->Hide = true;
  CLabelsManager::LabelsFilterAlongLine(offscreen);
  EXPECT_EQ(Hidden(offscreen), (std::vector<bool>{false, true, true}));  // the third overlaps the second


  // A level without labels is a null group, which the filter has to step over before reaching the
  // second one.
  LabelGroupArray lines = {nullptr, std::make_shared<LabelGroup>(LabelGroup{At(0, 0), At(5, 0)})};
  CLabelsManager::LabelsFilterAlongLines(lines);
  EXPECT_TRUE((*lines[1])[1]->Hide);
}

TEST(Labels, AcrossLinesTheFirstVisitedOrTheNearerWins) {
  // One group of five labels all overlapping label 0 at equal depth: 0 stays and hides 1 ... 4.
  auto group = std::make_shared<LabelGroup>(LabelGroup{At(0, 0), At(3, 0), At(6, 0), At(9, 0), At(12, 0)});
  // The array is a temporary, but the groups and labels are shared pointers, so the Hide flags set
  // by the filter are seen through the test's own group.
  CLabelsManager::LabelsFilter({group});
  EXPECT_EQ(Hidden(*group), (std::vector<bool>{false, true, true, true, true}));

  // Groups are visited 0, 2, ..., 1, 3, ...: group 2's label hides group 1's at equal depth.
  auto g0 = std::make_shared<LabelGroup>(LabelGroup{At(0, 0)});
  auto g1 = std::make_shared<LabelGroup>(LabelGroup{At(500, 0)});
  auto g2 = std::make_shared<LabelGroup>(LabelGroup{At(505, 0)});
  // The label at 0 is far from the other two, which lie 5 pixels apart. Visiting order is g0, g2,
  // g1, so g2 hides g1 before g1 gets its turn.
  CLabelsManager::LabelsFilter({g0, g1, g2});
  EXPECT_FALSE((*g2)[0]->Hide);
  EXPECT_TRUE((*g1)[0]->Hide);

  // The nearer of two overlapping labels stays shown whichever comes first.
  for (bool nearFirst : {true, false}) {
    // Depth 0.3 is nearer than 0.6. If the far label is visited first it may not hide the near
    // one, because 0.6 - 0.3 exceeds the depth tolerance; the near label then hides it on its own
    // turn.
    auto nearLabel = At(0, 0, 40, 10, 2, 0.3), farLabel = At(10, 0, 40, 10, 2, 0.6);
    auto g = std::make_shared<LabelGroup>(nearFirst ? LabelGroup{nearLabel, farLabel} : LabelGroup{farLabel, nearLabel});
    CLabelsManager::LabelsFilter({g});
    EXPECT_FALSE(nearLabel->Hide);
    EXPECT_TRUE(farLabel->Hide);
  }
}

namespace {

// Every pair tested, as the thinning is defined.
void ReferenceFilter(const LabelGroupArray& labels) {
  // Lets one label hide each other shown label that overlaps it and is not nearer by more than a
  // tiny tolerance. Equal depths pass this test, so between equals the label visited first wins.
  const auto hideOverlapped = [&](const CLabel& l) {
    // The squares are formed in 64 bits. For a 40 x 10 label with margin 2 the padded box is 44 x
    // 14, so d2, its squared diagonal, is 1936 + 196 = 2132.
    const int64_t w = l.TextWidth + 2 * l.Margin, h = l.TextHeight + 2 * l.Margin;
    const double d2 = static_cast<double>(w * w + h * h);
    for (const auto& g : labels)
      for (const auto& m : *g)
        if (m.get() != &l && !m->Hide && l.ScreenZ - m->ScreenZ <= 2.2204460492503102e-14 &&
            CLabelsManager::IsNearLabel(d2, l.ScreenX, l.ScreenY, *m) && CLabelsManager::LabelsOverlap(*m, l))
          m->Hide = true;
  };
  const std::size_t n = labels.size();
  // Even indices are visited first and odd ones second: five groups go 0, 2, 4, 1, 3. The order
  // decides the result, because a label already hidden at its turn hides nothing itself.
  for (std::size_t p = 0; p < (n < 2 ? 1u : 2u); ++p)
    for (std::size_t i = p; i < n; i += 2) {
      const std::size_t m = labels[i]->size();
      // Labels within a group follow the same even-then-odd order, and the whole group is finished
      // before the next one starts.
      for (std::size_t q = 0; q < (m < 2 ? 1u : 2u); ++q)
        for (std::size_t k = q; k < m; k += 2)
          if (!(*labels[i])[k]->Hide) hideOverlapped(*(*labels[i])[k]);
    }
}

// Everything is drawn from one generator started from the seed, so a failing case can be repeated
// from the seed and extent in the trace.
LabelGroupArray RandomLabels(uint32_t seed, int groups, int perGroup, double extent) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> pos(0, extent), depth(0.2, 0.8), angle(-90, 90);
  std::uniform_int_distribution<int> width(5, 80), height(6, 20), margin(0, 3), turned(0, 3), flat(0, 4);
  LabelGroupArray all;
  for (int g = 0; g < groups; ++g) {
    auto group = std::make_shared<LabelGroup>();
    for (int k = 0; k < perGroup; ++k) {
      // About one label in five gets a depth of exactly 0.5. Such ties exercise the rule that the
      // first visited wins, which purely random depths would hardly ever reach.
      auto l = At(pos(rng), pos(rng), width(rng), height(rng), margin(rng), flat(rng) == 0 ? 0.5 : depth(rng));
      if (turned(rng) == 0) {
        l->Rotate = true;
        l->Angle = angle(rng);
      }
      // Both draws must be 0, so about one label in twenty starts hidden. These must neither hide
      // others nor be shown again.
      l->Hide = flat(rng) == 0 && turned(rng) == 0;  // some hidden before the thinning
      group->push_back(l);
    }
    all.push_back(group);
  }
  return all;
}

// Copies the labels themselves, not just the pointers: both filters write Hide into the labels, so
// shared ones would carry the first result into the second. The groups must not be null.
LabelGroupArray Copy(const LabelGroupArray& a) {
  LabelGroupArray c;
  for (const auto& g : a) {
    auto group = std::make_shared<LabelGroup>();
    for (const auto& l : *g) group->push_back(std::make_shared<CLabel>(*l));
    c.push_back(group);
  }
  return c;
}

}  // namespace

TEST(Labels, TheGridOfCellsHidesExactlyWhatTestingEveryPairHides) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    // The same 480 labels per case are spread over a crowded square of 300 pixels and a sparse one
    // of 3000, so the cells are tried both densely filled and mostly empty.
    for (double extent : {300.0, 3000.0}) {
      SCOPED_TRACE(testing::Message() << seed << " " << extent);
      const LabelGroupArray a = RandomLabels(seed, 12, 40, extent);
      // The copy has to be taken before either filter runs, so that both start from the same Hide
      // flags.
      const LabelGroupArray b = Copy(a);
      CLabelsManager::LabelsFilter(a);
      ReferenceFilter(b);
      int hidden = 0;
      for (std::size_t g = 0; g < a.size(); ++g)
        for (std::size_t k = 0; k < a[g]->size(); ++k) {
          EXPECT_EQ((*a[g])[k]->Hide, (*b[g])[k]->Hide) << g << "/" << k;
          hidden += (*a[g])[k]->Hide;
        }
      EXPECT_GT(hidden, 0);
    }
  }
}

TEST(Labels, TextSizesBeyondThirtyTwoBitsAreAnOverflow) {
  // The padded width 2000000004 still fits in 32 bits, yet its square does not. The filter must
  // raise error 6 instead of going on with a wrapped number.
  auto g = std::make_shared<LabelGroup>(LabelGroup{At(0, 0, 2000000000, 10, 2), At(5, 0)});
  EXPECT_EQ(testing_support::Catch([&] { CLabelsManager::LabelsFilter({g}); }).number, 6);
  // The first width plus its two margins is 2147483640, just inside the 32-bit limit of
  // 2147483647. The two text widths together make 2147483700, which is beyond it.
  LabelGroup line = {At(0, 0, 2147483600, 10, 20), At(5, 0, 100, 10, 20)};
  EXPECT_EQ(testing_support::Catch([&] { CLabelsManager::LabelsFilterAlongLine(line); }).number, 6);
}

namespace {

// The control with the unit box seen from above onto a 100 x 100 viewport.
void TopView(Surface& s) {
  // Needs a current GL context. With this projection x and y in 0 ... 1 become pixels 0 ... 100
  // and window depth is (1 - z) / 2, so z = 0.5 gives 0.25 and z = -0.5 gives 0.75.
  glViewport(0, 0, 100, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Must come last, because it captures the viewport and matrices set above for later projections.
  s.Projection().CaptureMatrices();
}

}  // namespace

TEST(Labels, ContourLabelsGetTheirScreenPlaceInBoxCoordinatesAndKeepTheirLines) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  TopView(s);
  surface_test::SetGrid(s.DataSets().Item(0), 0, 10, 0, 10, 0, 1);
  s.Refresh();  // axes 0 ... 10
  auto label = At(0, 0);
  label->X = 0.5, label->Y = 0.25, label->Z = 0;
  label->Rotate = true;
  // The line is given in data set coordinates while the anchor is in box coordinates. Both axes
  // have the same range, so the diagonal keeps its 45 degrees on screen.
  label->Line->X1 = 0.2, label->Line->Y1 = 0.2, label->Line->X2 = 0.0, label->Line->Y2 = 0.0;  // data set coordinates
  auto offscreen = At(0, 0);
  offscreen->X = 0.5, offscreen->Y = 0.5, offscreen->Z = 5;  // outside the depth range still projects
  s.DataSets().Item(0).SetContourLabels(0, {std::make_shared<LabelGroup>(LabelGroup{label}), nullptr});
  s.UpdateContourLabelsScreenInfo(0);
  EXPECT_DOUBLE_EQ(label->ScreenX, 50);
  EXPECT_DOUBLE_EQ(label->ScreenY, 25);
  EXPECT_NEAR(label->Angle, 45, 1e-9);
  EXPECT_FALSE(label->Hide);
  EXPECT_EQ(label->Line->X1, 0.2);  // put back

  // Without a projection (nothing captured) the anchor does not project: hidden, values kept.
  DefaultSurface blank;
  surface_test::SetGrid(blank.DataSets().Item(0), 0, 10, 0, 10, 0, 1);
  // A marker value: the failed projection must hide the label without overwriting its earlier
  // screen position.
  label->ScreenX = 7;
  blank.DataSets().Item(0).SetContourLabels(0, {std::make_shared<LabelGroup>(LabelGroup{label})});
  blank.UpdateContourLabelsScreenInfo(0);
  EXPECT_TRUE(label->Hide);
  EXPECT_EQ(label->ScreenX, 7);
}

TEST(Labels, FlatPositionsAreThinnedOnlyOnTheFarFace) {
  DefaultSurface s;
  surface_test::SetGrid(s.DataSets().Item(0), 0, 10, 0, 10, 0, 1);
  s.Refresh();
  DataSet& d = s.DataSets().Item(0);
  for (int32_t p = 0; p < 3; ++p) {
    d.GetView(p)->SetVisible(true);
    d.GetView(p)->SetContourLabelsVisible(true);
    // Two labels 5 pixels apart overlap, so in every position that is thinned the second one
    // becomes hidden. An untouched flag shows that the position was skipped.
    d.SetContourLabels(p, {std::make_shared<LabelGroup>(LabelGroup{At(0, 0), At(5, 0)})});
    d.SetContourLabelCount(p, 2);
  }
  s.SetFarFaceAtZMin(false);
  EXPECT_TRUE(s.Labels().ContourLabelsShown(0));
  EXPECT_TRUE(s.Labels().ContourLabelsShown(1));
  EXPECT_FALSE(s.Labels().ContourLabelsShown(2));
  s.Labels().FilterContourLabels();
  EXPECT_TRUE((*d.GetContourLabels(1)[0])[1]->Hide);
  EXPECT_FALSE((*d.GetContourLabels(2)[0])[1]->Hide);
  // Flipping the far face swaps which of positions 1 and 2 is shown; position 0 depends on its own
  // view's settings instead.
  s.SetFarFaceAtZMin(true);
  EXPECT_FALSE(s.Labels().ContourLabelsShown(1));
  EXPECT_TRUE(s.Labels().ContourLabelsShown(2));
  d.ViewMain().SetContourLabelsVisible(false);
  EXPECT_FALSE(s.Labels().ContourLabelsShown(0));
}

TEST(Labels, AcrossLevelsNeedsAUsableXAxis) {
  DefaultSurface s;
  DataSet& d = s.DataSets().Item(0);
  d.ViewMain().SetContourLabelsVisible(true);
  // The overlapping labels sit in separate groups, so thinning along a single line could not hide
  // either of them; only the pass across levels can.
  auto a = std::make_shared<LabelGroup>(LabelGroup{At(0, 0)});
  auto b = std::make_shared<LabelGroup>(LabelGroup{At(5, 0)});
  d.SetContourLabels(0, {a, b});
  d.SetContourLabelCount(0, 2);
  s.Labels().FilterContourLabelsAcrossLevels();  // X axis 0 ... 0: nothing
  EXPECT_FALSE((*b)[0]->Hide);
  s.Axes().XAxis().SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMax(1);
  s.Labels().FilterContourLabelsAcrossLevels();
  EXPECT_TRUE((*b)[0]->Hide);
}

/// The default plot seen from the top, drawn into a 100 x 100 surface with the pinned font, its x axis on a
/// fixed range.
class AxisLabels : public testing::Test {
protected:
  void SetUp() override {
    // The font and the target are checked before anything else, since the view setup makes GL
    // calls and the fonts are rebuilt for the labels to be measured.
    ASSERT_TRUE(pinned_.Ready());
    ASSERT_TRUE(target_.Ready());
    TopView(s);
    s.Fonts().Rebuild(DeviceContext{}, s.Axes(), s.Header());
    s.Axes().XAxis().SetAutoRangeType(bkcAutoRangeOff);
  }

  // Members are destroyed in reverse order, so the control goes first, while the target and the
  // pinned font still exist.
  render_test::PinnedFont pinned_;
  render_test::CurrentSurface target_{100, 100};
  DefaultSurface s;
};

TEST_F(AxisLabels, SetsAreOffsetByTheirCodesAndTitlesClearThem) {
  Axis& x = s.Axes().XAxis();
  x.SetMax(1);
  x.SetMajorIntervalCount(2);
  const double ax[3] = {0, 0.5, 1}, ay[3] = {0.5, 0.5, 0.5}, az[3] = {0, 0, 0};
  // The last two arguments are the horizontal and vertical codes. Code 2 puts the label left of
  // its tick with a 2 pixel gap: a width of 20 moves the centre by -10 - 2 = -12, from 50 to 38.
  // Vertical code 1 leaves it centred on the tick.
  const LabelGroup labels = s.Labels().BuildAxisLabelSet(x, ax, ay, az, 3, 2, 1);
  ASSERT_EQ(labels.size(), 3u);
  int32_t w = 0, h = 0;
  s.Fonts().Labels()->GetTextExtent("0.50", w, h);
  EXPECT_EQ(labels[1]->Text, "0.50");
  EXPECT_EQ(labels[1]->TextWidth, w);
  EXPECT_EQ(labels[1]->ScreenX, 50 + platform::RoundHalfEven(-w / 2.0 - 2));
  EXPECT_EQ(labels[1]->ScreenY, 50);
  EXPECT_FALSE(labels[1]->Hide);
  EXPECT_EQ(labels[1]->Line->X2, 0.0);
  // Vertical code 0 lifts the label above the tick by half its height plus 2, rounded half to
  // even: a height of 13 gives 8.5, which becomes 8.
  const LabelGroup above = s.Labels().BuildAxisLabelSet(x, ax, ay, az, 3, 0, 0);
  EXPECT_EQ(above[0]->ScreenY, 50 + platform::RoundHalfEven(h / 2.0 + 2));
  EXPECT_TRUE(s.Labels().BuildAxisLabelSet(x, ax, ay, az, 0, 0, 0).empty());

  // The largest label width and height used below come from this measurement, so it has to run
  // before the title offsets are compared.
  s.Scaling().MeasureAxisLabels();
  const int32_t g = s.Scaling().GetTickLabelGap();
  EXPECT_EQ(s.Labels().GetAxisTitleOffset(0, false), 10);
  // A title at angle 0 has to clear the label height, one at 90 degrees the label width. With the
  // second argument false, the offset is a flat 10.
  EXPECT_EQ(s.Labels().GetAxisTitleOffset(0, true), s.Scaling().MaxLabelHeight() + g + 4);
  EXPECT_EQ(s.Labels().GetAxisTitleOffset(90, true), s.Scaling().MaxLabelWidth() + g + 4);
}

TEST_F(AxisLabels, ThoseThatWouldRunIntoTheLastShownAreLeftOut) {
  Axis& x = s.Axes().XAxis();
  x.SetMax(100);
  struct Case {
    int32_t ticks;
    bool crowded;
  };
  // 11 ticks over 100 pixels run together ("0.0010.0020.00..."); 3 do not.
  for (const Case& c : {Case{10, true}, Case{2, false}}) {
    SCOPED_TRACE(c.ticks);
    x.SetMajorIntervalCount(c.ticks);
    std::vector<double> ax, ay, az;
    for (int32_t i = 0; i <= c.ticks; ++i) {
      // Ticks are spread evenly over the box, so on screen they stand 10 pixels apart with ten
      // intervals and 50 apart with two.
      ax.push_back(static_cast<double>(i) / c.ticks);
      ay.push_back(0.5);
      az.push_back(0);
    }
    const LabelGroup labels = s.Labels().BuildAxisLabelSet(x, ax.data(), ay.data(), az.data(), c.ticks + 1, 0, 0);
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.ticks + 1));
    EXPECT_FALSE(labels.front()->Hide) << "the first stays";
    std::vector<const CLabel*> shown;
    for (const auto& l : labels)
      if (!l->Hide) shown.push_back(l.get());
    if (c.crowded) {
      EXPECT_LT(shown.size(), labels.size());
      EXPECT_GE(shown.size(), 2u) << "no more left out than needed";
    } else {
      EXPECT_EQ(shown.size(), labels.size());
    }
    // Shown neighbours need at least 2 pixels between their edges. For widths 24 and 30 the
    // centres must be 27 + 2 = 29 pixels apart.
    for (std::size_t i = 1; i < shown.size(); ++i)
      EXPECT_GE(shown[i]->ScreenX - shown[i - 1]->ScreenX, (shown[i]->TextWidth + shown[i - 1]->TextWidth) / 2.0 + 2)
          << shown[i - 1]->Text << " and " << shown[i]->Text << " apart";
  }
}

namespace {

// A red square at depth 0.5 (z = 0) over the middle of a 100 x 100 picture, depth test on.
void DrawCover() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Clearing the stencil too gives the visibility tests a known start of 0, and outside the square
  // the depth stays at the far value.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColor3ub(255, 0, 0);
  glBegin(GL_QUADS);
  glVertex3d(0.25, 0.25, 0);
  glVertex3d(0.75, 0.25, 0);
  glVertex3d(0.75, 0.75, 0);
  glVertex3d(0.25, 0.75, 0);
  glEnd();
}

GLubyte StencilAt(int x, int y) {
  GLubyte v = 0;
  glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &v);
  return v;
}

}  // namespace

TEST(PixelVisibility, TheStencilTestSeesPointsInFrontAndLeavesNoMark) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  TopView(s);
  DrawCover();
  CPixelVisibilityStencil test;
  // The point tests run between Begin and End, and the picture is read back only after End.
  test.BeginPixelTests();
  // In front of the square (z = 0.5 is nearer), behind it (z = -0.5), beside it behind nothing.
  EXPECT_TRUE(test.PixelVisible(0.5, 0.5, 0.5, 50.5, 50.5));
  EXPECT_FALSE(test.PixelVisible(0.5, 0.5, -0.5, 50.5, 50.5));
  EXPECT_TRUE(test.PixelVisible(0.1, 0.1, -0.5, 10.5, 10.5));
  // The whole 3 x 3 block around each tested point is read, so a mark left on a neighbouring pixel
  // would be noticed as well.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      EXPECT_EQ(StencilAt(50 + dx, 50 + dy), 0);
      EXPECT_EQ(StencilAt(10 + dx, 10 + dy), 0);
    }
  EXPECT_FALSE(test.PixelVisible(2, 2, 0, 200, 200));  // outside the picture
  test.EndPixelTests();
  ASSERT_TRUE(target.ReadBack());
  EXPECT_EQ(target.At(50, 50), Rgb(255, 0, 0));  // colour writes were off
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(PixelVisibility, TheColourTestSeesPointsInFrontAndPutsThePixelBack) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  TopView(s);
  DrawCover();
  CPixelVisibilityRGB test;
  test.BeginPixelTests();
  EXPECT_TRUE(test.PixelVisible(0.5, 0.5, 0.5, 50.5, 50.5));
  EXPECT_FALSE(test.PixelVisible(0.5, 0.5, -0.5, 50.5, 50.5));
  EXPECT_TRUE(test.PixelVisible(0.1, 0.1, -0.5, 10.5, 10.5));
  test.EndPixelTests();
  ASSERT_TRUE(target.ReadBack());
  EXPECT_EQ(target.At(50, 50), Rgb(255, 0, 0));
  // This point was found visible against the background, so its pixel must be back to the cleared
  // black.
  EXPECT_EQ(target.At(10, 10), 0);
}

TEST(PixelVisibility, TheControlChoosesTheStencilTestWhenItsSurfaceHasStencilBits) {
  DefaultSurface s;
  // The surface has to exist before the choice is made, because the choice depends on its stencil
  // bits. Both outcomes are accepted as long as they match what the surface reports.
  MSurface::CreateDibSurface(16, 16, s.OffscreenSurface());
  s.CreatePixelVisibility();
  ASSERT_NE(s.PixelVisibility(), nullptr);
  const bool stencil = MSurface::HasStencilBuffer(s.OffscreenSurface());
  EXPECT_EQ(dynamic_cast<CPixelVisibilityStencil*>(s.PixelVisibility()) != nullptr, stencil);
  EXPECT_EQ(dynamic_cast<CPixelVisibilityRGB*>(s.PixelVisibility()) != nullptr, !stencil);
}

TEST(Labels, LabelsHiddenByDepthWhenTheirAnchorIsCovered) {
  render_test::CurrentSurface target(100, 100);
  ASSERT_TRUE(target.Ready());
  DefaultSurface s;
  TopView(s);
  DrawCover();
  // Equal depth counts as visible: the first label lies exactly at the square's 0.5 and the last
  // at the cleared 1.0, and both stay. Only 0.9 behind the square is hidden.
  auto onTop = At(50, 50, 10, 10, 0, 0.5), below = At(50, 50, 10, 10, 0, 0.9), open = At(10, 10, 10, 10, 0, 1.0);
  CLabelsManager::LabelsFilterHidden({std::make_shared<LabelGroup>(LabelGroup{onTop, below, open}), nullptr});
  EXPECT_FALSE(onTop->Hide);
  EXPECT_TRUE(below->Hide);
  EXPECT_FALSE(open->Hide);
}
