// Text at window positions and contour label boxes, measured in the pixels they leave.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <optional>

#include "FrameFixture.h"
#include "control/render/FontMap.h"
#include "platform/Numbers.h"

using namespace bksurface;

namespace {

constexpr int32_t kW = 200, kH = 100;

// A control that draws into the current 200 x 100 target with its whole viewport captured.
struct TextTarget {
  TextTarget() {
    s.InitProperties();
    s.Fonts().Rebuild(DeviceContext{}, s.Axes(), s.Header());
    s.SetTargetSize(kW, kH);
    glViewport(0, 0, kW, kH);
    s.Projection().CaptureMatrices();
  }
  Surface s;
};

// Leftmost and rightmost columns holding the colour, -1 without any; the white of text counts
// where its red byte is above 128 (the glyphs' edges are blended).
void InkColumns(render_test::CurrentSurface& target, int32_t color, int32_t& first, int32_t& last) {
  target.ReadBack();
  first = last = -1;
  for (int32_t x = 0; x < kW; ++x)
    for (int32_t y = 0; y < kH; ++y)
      if (color == 0xFFFFFF ? target.RedAt(x, y) > 128 : target.At(x, y) == color) {
        if (first < 0) first = x;
        last = x;
        break;
      }
}

// The pinned font, a current 200 x 100 target and a control drawing into it.
class Text : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pinned.Ready());
    ASSERT_TRUE(target.Ready());
    control.emplace();
  }
  Surface& surface() { return control->s; }
  render_test::PinnedFont pinned;
  render_test::CurrentSurface target{kW, kH};
  std::optional<TextTarget> control;
};

}  // namespace

TEST_F(Text, AlignmentAndOffsetsPlaceTheTextAroundItsAnchor) {
  CFontMap* map = surface().Fonts().Labels();
  ASSERT_NE(map, nullptr);
  int32_t w = 0, h = 0;
  map->GetTextExtent("HHH", w, h);
  ASSERT_GT(w, 10);
  const struct {
    int32_t hAlign, hOffset;
    double left;  // first ink column relative to the anchor
  } cases[] = {{1, 5, 5}, {1, 0, 0}, {2, 5, -(w + 5.0)}, {0, 0, platform::RoundHalfEven(-w / 2.0)}, {0, 6, platform::RoundHalfEven(6 - w / 2.0)}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 255, 255);
    surface().Renderer().DrawTextAtWindow("HHH", map, 100, 50, 0, c.hAlign, 1, c.hOffset, 0, 0.0);
    int32_t first = 0, last = 0;
    InkColumns(target, 0xFFFFFF, first, last);
    EXPECT_NEAR(first, 100 + c.left, 1.5) << c.hAlign << " " << c.hOffset;
    EXPECT_NEAR(last - first + 1, w, 2.5);
  }
}

TEST_F(Text, AnAnchorOnTheViewportBorderIsDrawnAndOnePixelBeyondItIsNot) {
  const struct {
    double x, y;
    bool drawn;
  } cases[] = {{200, 50, true}, {200.4, 50, true}, {200.6, 50, false}, {201, 50, false}, {-0.4, 50, true},
               {-1, 50, false},  {100, 100, true}, {100, 101, false}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 255, 255);
    // Text ending at the anchor on the right border, starting there on the left one.
    surface().Renderer().DrawTextAtWindow("HH", surface().Fonts().Labels(), c.x, c.y, 0, c.x > 150 ? 2 : 1, 2, 0, 0,
                                          0.0);
    int32_t first = 0, last = 0;
    InkColumns(target, 0xFFFFFF, first, last);
    EXPECT_EQ(first >= 0, c.drawn) << c.x << ", " << c.y;
  }
}

TEST_F(Text, ALabelBoxFillsItsMarginLessOneAndOutlinesTheWholeMargin) {
  CFontMap* map = surface().Fonts().Labels();
  int32_t w = 0, h = 0;
  map->GetTextExtent("HHHH", w, h);
  Line edge;
  edge.SetColor(0x00FF00);
  edge.SetWidth(1);
  const double x0 = 100 + platform::RoundHalfEven(-std::trunc(w / 2.0));
  const struct {
    bool fill, edge;
    int32_t margin;
    int32_t fillLeft, edgeLeft;  // first column of each colour relative to the text's start, 99 without
  } cases[] = {{true, true, 3, -2, -3}, {true, false, 3, -3, 99}, {false, true, 3, 99, -3}, {true, false, 1, -1, 99}};
  for (const auto& c : cases) {
    glClear(GL_COLOR_BUFFER_BIT);
    surface().Renderer().DrawLabelBox("HHHH", map, 100.7, 50.2, 0, 0, 1, 0, 0, 0.0, c.fill, 0x0000FF, c.edge, edge,
                                      c.margin);
    int32_t first = 0, last = 0;
    InkColumns(target, 0x0000FF, first, last);
    if (c.fillLeft == 99) {
      EXPECT_EQ(first, -1);
    } else {
      EXPECT_EQ(first, x0 + c.fillLeft) << c.margin << " fill";
      EXPECT_EQ(last, x0 + w - 1 - c.fillLeft) << c.margin << " fill";
    }
    InkColumns(target, 0x00FF00, first, last);
    if (c.edgeLeft == 99)
      EXPECT_EQ(first, -1);
    else
      EXPECT_EQ(first, x0 + c.edgeLeft) << c.margin << " edge";
  }
}

// Everything a label box draws (fill, edge of any width, text) lies within the reach it returns,
// at any angle and alignment, and the reach is not much more than the box; a box outside the
// viewport draws nothing and has no reach.
TEST_F(Text, ALabelBoxDrawsOnlyWithinItsReach) {
  CFontMap* map = surface().Fonts().Labels();
  ASSERT_NE(map, nullptr);
  int32_t w = 0, h = 0;
  map->GetTextExtent("-12.5", w, h);
  const struct {
    bool fill, edge;
    int32_t edgeWidth, margin, hAlign, vAlign;
  } boxes[] = {{true, true, 1, 3, 0, 1}, {false, true, 5, 2, 1, 0}, {true, true, 6, 9, 0, 1}, {false, false, 1, 0, 2, 2}, {true, false, 1, 6, 0, 1}};
  for (const auto& b : boxes) {
    for (const double angle : {0.0, 33.0, 90.0, 135.0, 201.0, 300.0}) {
      SCOPED_TRACE(::testing::Message() << "edge width " << b.edgeWidth << ", margin " << b.margin << ", angle " << angle);
      glClearColor(0.25f, 0.25f, 0.25f, 1);  // neither the fill, the edge nor the text
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      target.ReadBack();
      const int32_t background = target.At(0, 0);
      Line edge;
      edge.SetColor(0x00FF00);
      edge.SetWidth(b.edgeWidth);
      const WindowReach reach = surface().Renderer().DrawLabelBox("-12.5", map, 100.7, 50.2, 0, b.hAlign, b.vAlign, 0,
                                                                  0, angle, b.fill, 0x0000FF, b.edge, edge, b.margin);
      ASSERT_GE(reach.radius, 0.0);
      EXPECT_LE(reach.radius, std::hypot(w + 2.0 * b.margin, h + 2.0 * b.margin) + b.edgeWidth + 10.0);
      target.ReadBack();
      int64_t drawn = 0;
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          if (target.At(x, y) == background) continue;
          ++drawn;
          EXPECT_LE(std::hypot(x + 0.5 - reach.x, y + 0.5 - reach.y), reach.radius) << x << "," << y;
        }
      EXPECT_GT(drawn, 20);
    }
  }
  Line edge;
  glClear(GL_COLOR_BUFFER_BIT);
  const auto reachAt = [&](double x) {
    return surface().Renderer().DrawLabelBox("-12.5", map, x, 50.0, 0, 0, 1, 0, 0, 0.0, true, 0x0000FF, true, edge, 2);
  };
  EXPECT_LT(reachAt(kW + 30.0).radius, 0.0);
  EXPECT_LT(reachAt(std::nan("")).radius, 0.0);
}
