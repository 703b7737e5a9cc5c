// Contour labels placed along the contour lines of each view: spacing along the lines, level
// skipping, texts in data units, repeatability, views without labels and the cap per view.
#include <gtest/gtest.h>

#include <cmath>

#include "SurfaceFixture.h"
#include "control/labels/ContourLabels.h"

using namespace bksurface;
using surface_test::DefaultSurface;

namespace {

// A plane rising along X, 0 ... 10 by 0 ... 10 with heights 0 ... 1000, with contour levels
// every 100 from 50 (the lines run straight across Y at x = 0.5 ... 8.5, between the grid nodes).
struct PlaneSurface : DefaultSurface {
  PlaneSurface() {
    platform::DoubleArray x({0, 10}), y({0, 10}), z({0, 10}, {0, 10});
    for (int i = 0; i <= 10; ++i) {
      x(i) = i;
      y(i) = i;
      for (int j = 0; j <= 10; ++j) z(i, j) = 100.0 * i;
    }
    DataSets().Item(0).DataAsRectangularGridSet(x, 11, y, 11, z);
    Contouring().SetAutoSetContoursType(bkcAutoSetOff);
    Contours& c = Contouring().Contours();
    c.RemoveAll();
    for (int k = 0; k < 9; ++k) c.Add(100.0 * k + 50, -1, -1);
    Axes().ZAxis().SetLabelsFormat("0");  // the masters govern: through the master format
    Axes().SetLabelsFormatMaster("0");
    Refresh();
  }
  DataSet& Data() { return DataSets().Item(0); }
};

int32_t Counted(const LabelGroupArray& labels) {
  int32_t n = 0;
  for (const auto& g : labels)
    if (g) n += static_cast<int32_t>(g->size());
  return n;
}

}  // namespace

TEST(LabelPlacement, LabelsFollowEachLineAtTheSpacingWithTheLevelsValue) {
  PlaneSurface s;
  DataSet& d = s.Data();
  ASSERT_FALSE(d.ContourLabelsDirty());
  const LabelGroupArray& labels = d.GetContourLabels(PlotPosition::Main);
  ASSERT_EQ(labels.size(), d.ContourLines().size());
  EXPECT_EQ(d.GetContourLabelCount(PlotPosition::Main), Counted(labels));
  // Density 4 over the unit box (aspect 1 : 1): a spacing of sqrt(2) / 4 along lines of length 1.
  const double spacing = std::sqrt(2.0) / 4;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(labels[k], nullptr);
    const LabelGroup& g = *labels[k];
    ASSERT_GE(g.size(), 2u);
    EXPECT_LE(g.size(), 3u);
    const double level = 100.0 * k + 50;
    for (std::size_t i = 0; i < g.size(); ++i) {
      const CLabel& l = *g[i];
      EXPECT_EQ(l.Text, std::to_string(static_cast<int>(level)));  // data units, not normalised
      EXPECT_NEAR(l.X, level / 1000.0, 1e-9);                          // on the line x = level / 100
      EXPECT_NEAR(l.Z, level / 1000.0, 1e-9);
      EXPECT_TRUE(l.Rotate);
      EXPECT_EQ(l.Margin, 0);  // no font map: height 0, no margin
      ASSERT_NE(l.Line, nullptr);
      if (i > 0) {
        EXPECT_NEAR(std::fabs(l.Y - g[i - 1]->Y), spacing, 1e-9);
      }
    }
  }
}

TEST(LabelPlacement, LevelSkippingAndDensityOne) {
  PlaneSurface s;
  DataSet& d = s.Data();
  const std::pair<int32_t, std::vector<bool>> cases[] = {
      {0, {1, 1, 1, 1, 1, 1, 1, 1, 1}}, {1, {1, 0, 1, 0, 1, 0, 1, 0, 1}}, {2, {1, 0, 0, 1, 0, 0, 1, 0, 0}},
      {-1, {1, 1, 1, 1, 1, 1, 1, 1, 1}}};
  for (const auto& [skipping, labelled] : cases) {
    SCOPED_TRACE(skipping);
    LabelGroupArray labels;
    int32_t count = -1;
    PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 4, skipping, false, 0, labels, count);
    ASSERT_EQ(labels.size(), labelled.size());
    for (std::size_t k = 0; k < labels.size(); ++k) EXPECT_EQ(labels[k] != nullptr, labelled[k]) << k;
    EXPECT_EQ(count, Counted(labels));
  }
  // Density 1: the spacing is the box diagonal, longer than every line; at most one label each.
  LabelGroupArray labels;
  int32_t count = -1;
  PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 1, 0, false, 0, labels, count);
  for (const auto& g : labels) {
    if (g) {
      EXPECT_EQ(g->size(), 1u);
    }
  }
  EXPECT_LE(count, 9);
  // A density below 1 writes nothing.
  labels.clear();
  count = -1;
  PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 0, 0, false, 0, labels, count);
  EXPECT_TRUE(labels.empty());
  EXPECT_EQ(count, -1);
}

TEST(LabelPlacement, TheSamePlacementEveryTime) {
  PlaneSurface s;
  DataSet& d = s.Data();
  LabelGroupArray a, b;
  int32_t ca = 0, cb = 0;
  PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 7, 0, false, 0, a, ca);
  PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 7, 0, false, 0, b, cb);
  ASSERT_EQ(ca, cb);
  for (std::size_t k = 0; k < a.size(); ++k)
    for (std::size_t i = 0; i < a[k]->size(); ++i) {
      EXPECT_EQ((*a[k])[i]->X, (*b[k])[i]->X);
      EXPECT_EQ((*a[k])[i]->Y, (*b[k])[i]->Y);
    }
}

TEST(LabelPlacement, ViewsWithoutLabelsAndUnusableAxes) {
  PlaneSurface s;
  DataSet& d = s.Data();
  // The Top and Bottom views are hidden by default: one empty element, count 0.
  for (int32_t p : {PlotPosition::Top, PlotPosition::Bottom}) {
    ASSERT_EQ(d.GetContourLabels(p).size(), 1u);
    EXPECT_EQ(d.GetContourLabels(p)[0], nullptr);
    EXPECT_EQ(d.GetContourLabelCount(p), 0);
  }
  EXPECT_GT(d.GetContourLabelCount(PlotPosition::Main), 0);

  // An X axis without a usable interval: every level empty, sized to the lines.
  s.Axes().XAxis().SetAutoRangeType(bkcAutoRangeOff);
  s.Axes().XAxis().SetMajorIntervalType(bkcIntervalTypeByInterval);
  s.Axes().XAxis().SetMajorInterval(0);
  LabelGroupArray labels;
  int32_t count = -1;
  PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 4, 0, false, 0, labels, count);
  EXPECT_EQ(labels.size(), 9u);
  EXPECT_EQ(count, 0);
  for (const auto& g : labels) EXPECT_EQ(g, nullptr);
  // Aspect scales not yet worked out (0) give no labels instead of a walk that stands still.
  PlaneSurface fresh;
  PlaceContourLabels(fresh.Data(), fresh.Axes(), 0, 0, nullptr, 4, 0, false, 0, labels, count);
  EXPECT_EQ(count, 0);
}

TEST(LabelPlacement, AHugeDensityIsCappedPerView) {
  PlaneSurface s;
  DataSet& d = s.Data();
  LabelGroupArray labels;
  int32_t count = 0;
  PlaceContourLabels(d, s.Axes(), 1, 1, nullptr, 2147483647, 0, false, 0, labels, count);
  EXPECT_EQ(count, kMaxContourLabelsPerView);
  EXPECT_EQ(Counted(labels), count);
  // The lines would take about 10^10 labels at this density; the last level reached stops short.
  EXPECT_EQ(labels.back(), nullptr);
}
