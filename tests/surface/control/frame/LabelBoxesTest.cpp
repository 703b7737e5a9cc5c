// Contour label boxes read by their pixels on a map whose contour lines run in every direction
// (rings round a cone), in 2-D and in 3-D at several rotations: every box drawn is one rectangle
// where its label record puts it, turned by the label's angle, and its text reads upright on
// screen (judged against the line's direction, not against the label's own angle).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "gridding/CLabel.h"

using namespace bksurface;
using frame_test::WindowedSurface;

namespace {

constexpr OleColor kFill = 0xFF00FF;  // magenta, 0x00BBGGRR: a colour nothing else on the map has
constexpr double kPi = 3.14159265358979323846;

struct Measured {
  int inside = 0, insideNotBox = 0;  // pixels well inside the rectangle, and those not of the box
  int insideFill = 0;                // those of the fill colour
  int ring = 0, ringFill = 0;        // pixels of a band just outside it, and those of the fill colour
};

// Whether a pixel could be part of a box: the fill colour, the text's black or a blend of the two.
bool BoxLike(const DeviceImage& image, int32_t x, int32_t row) {
  const uint8_t* p = image.Row(row) + 3 * x;  // blue, green, red
  return p[1] == 0 && std::abs(int(p[0]) - int(p[2])) <= 2;
}

struct Box {
  double cx, cy, c, s, hw, hh;  // centre (window pixels, y up), cos and sin of the angle, half sizes
  int32_t w, h;                 // the text's extent
  double ax, ay;                // the anchor the box is drawn about: the window position truncated
  bool Contains(double x, double y, double grow) const {
    const double qx = c * (x - cx) + s * (y - cy), qy = -s * (x - cx) + c * (y - cy);
    return std::fabs(qx) <= hw + grow && std::fabs(qy) <= hh + grow;
  }
  // The window point of a point of the text given from the text's bottom left, turned with it.
  void At(double u, double v, double& x, double& y) const {
    const double lu = u - std::trunc(w / 2.0), lv = v - std::trunc(h / 2.0);
    x = ax + c * lu - s * lv;
    y = ay + s * lu + c * lv;
  }
};

// The rectangle the box of a label covers: the text's extent and margin about the label's window
// position (truncated to whole pixels), turned by its angle.
Box ExpectedBox(const CLabel& l) {
  const double a = l.Angle * kPi / 180.0;
  Box b{0, 0, std::cos(a), std::sin(a), l.TextWidth / 2.0 + l.Margin, l.TextHeight / 2.0 + l.Margin,
        l.TextWidth, l.TextHeight, std::trunc(l.ScreenX), std::trunc(l.ScreenY)};
  b.At(l.TextWidth / 2.0, l.TextHeight / 2.0, b.cx, b.cy);
  return b;
}

// Where the text is dark: 1 for the text's black, 0 for the fill; by the red channel, which the
// fill has full and the text none.
double Darkness(const DeviceImage& image, double x, double y) {
  const auto px = static_cast<int32_t>(std::floor(x)), py = static_cast<int32_t>(std::floor(y));
  if (px < 0 || py < 0 || px >= image.Width() || py >= image.Height()) return 0.0;
  return 1.0 - image.Row(image.Height() - 1 - py)[3 * px + 2] / 255.0;
}

// The text of a box read back into a frame turned by `frame` degrees about the box's centre, w x h
// samples at the pixel centres from the bottom left of that frame.
std::vector<double> TextSamples(const DeviceImage& image, const Box& box, double frame) {
  const double a = frame * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  std::vector<double> samples;
  for (int32_t j = 0; j < box.h; ++j)
    for (int32_t i = 0; i < box.w; ++i) {
      const double u = i + 0.5 - box.w / 2.0, v = j + 0.5 - box.h / 2.0;
      samples.push_back(Darkness(image, box.cx + c * u - s * v, box.cy + s * u + c * v));
    }
  return samples;
}

// Normalised correlation of two sample sets, the second read forwards or turned half round.
double Correlation(const std::vector<double>& a, const std::vector<double>& b, bool turned) {
  const std::size_t n = a.size();
  double ma = 0, mb = 0;
  for (std::size_t k = 0; k < n; ++k) ma += a[k], mb += b[k];
  ma /= n, mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double da = a[k] - ma, db = b[turned ? n - 1 - k : k] - mb;
    ab += da * db, aa += da * da, bb += db * db;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

Measured Measure(const DeviceImage& image, const Box& box, const std::vector<Box>& others) {
  Measured m;
  const int32_t h = image.Height();
  const double reach = std::hypot(box.hw, box.hh) + 5.0;
  for (int32_t y = static_cast<int32_t>(box.cy - reach); y <= static_cast<int32_t>(box.cy + reach); ++y) {
    for (int32_t x = static_cast<int32_t>(box.cx - reach); x <= static_cast<int32_t>(box.cx + reach); ++x) {
      if (x < 0 || y < 0 || x >= image.Width() || y >= h) continue;
      const double px = x + 0.5, py = y + 0.5;
      const int32_t row = h - 1 - y;
      if (box.Contains(px, py, -1.5)) {
        ++m.inside;
        if (!BoxLike(image, x, row)) ++m.insideNotBox;
        if (image.PixelColor(x, row) == static_cast<int32_t>(kFill)) ++m.insideFill;
      } else if (!box.Contains(px, py, 1.5) && box.Contains(px, py, 4.0)) {
        bool elsewhere = false;
        for (const Box& o : others) elsewhere = elsewhere || (&o != &box && o.Contains(px, py, 1.5));
        if (elsewhere) continue;
        ++m.ring;
        if (image.PixelColor(x, row) == static_cast<int32_t>(kFill)) ++m.ringFill;
      }
    }
  }
  return m;
}

// The map: rings round a cone, so that the contour lines run in every direction, with magenta
// label boxes without edges. `rotate` turns the texts along the lines.
void RingMap(WindowedSurface& s, int32_t plotType, int32_t rotationX, int32_t rotationZ, bool rotate) {
  frame_test::SetGridSurface(s.DataSets().Item(0), 41, [](double x, double y) { return std::hypot(x - 5, y - 5); });
  s.SetPlotType(plotType);
  s.SetRotationX(rotationX);
  s.SetRotationZ(rotationZ);
  View& view = s.DataSets().Item(0).ViewMain();
  view.SetContourLabelsVisible(true);
  view.SetContourLabelsRotation(rotate);
  view.SetContourLabelsFillVisible(true);
  view.SetContourLabelsFillColor(kFill);
  view.SetContourLabelsEdgeVisible(false);
  s.Refresh();
}

std::vector<const CLabel*> ShownLabels(const Surface& s) {
  std::vector<const CLabel*> shown;
  for (const auto& group : const_cast<Surface&>(s).DataSets().Item(0).GetContourLabels(0)) {
    if (!group) continue;
    for (const auto& label : *group)
      if (label && !label->Hide) shown.push_back(label.get());
  }
  return shown;
}

}  // namespace

// Every box drawn is one whole rectangle where its label says, turned by the label's angle, with
// no piece of it beside; a label whose anchor the pixel test finds hidden has no box at all. Its
// text, read back into the text's own frame, matches the same text drawn unturned far better
// than that text turned half round: it reads upright.
TEST(LabelBoxes, BoxesAreWholeAndTextsUprightOnRingsInEveryView) {
  render_test::PinnedFont pinned;
  ASSERT_TRUE(pinned.Ready());
  // The texts drawn unturned, as the references.
  std::map<std::string, std::vector<double>> upright;
  {
    WindowedSurface flat{640, 560};
    RingMap(flat, bkcPlotType2D, 0, 0, false);
    for (const CLabel* l : ShownLabels(flat)) {
      ASSERT_EQ(l->Angle, 0.0);
      const Box box = ExpectedBox(*l);
      if (Measure(flat.Window(), box, {}).insideNotBox == 0) upright.emplace(l->Text, TextSamples(flat.Window(), box, 0.0));
    }
  }
  ASSERT_GE(upright.size(), 6u);

  struct ViewCase {
    int32_t plotType, rotationX, rotationZ;
  };
  const ViewCase views[] = {{bkcPlotType2D, 0, 0},    {bkcPlotType2D, 0, 150},  {bkcPlotType3D, 60, 30},
                            {bkcPlotType3D, 60, 120}, {bkcPlotType3D, 60, 210}, {bkcPlotType3D, 60, 300},
                            {bkcPlotType3D, 120, 75}, {bkcPlotType3D, 300, 250}};
  for (const ViewCase& v : views) {
    SCOPED_TRACE(::testing::Message() << (v.plotType == bkcPlotType2D ? "2-D" : "3-D") << " rotation "
                                      << v.rotationX << ", " << v.rotationZ);
    WindowedSurface s{640, 560};
    RingMap(s, v.plotType, v.rotationX, v.rotationZ, true);
    const std::vector<const CLabel*> shown = ShownLabels(s);
    std::vector<Box> boxes;
    for (const CLabel* l : shown) boxes.push_back(ExpectedBox(*l));
    int drawn = 0, turned = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const CLabel& l = *shown[i];
      SCOPED_TRACE(::testing::Message() << "\"" << l.Text << "\" at " << l.ScreenX << ", " << l.ScreenY << " angle "
                                        << l.Angle);
      const Measured m = Measure(s.Window(), boxes[i], boxes);
      ASSERT_GT(m.inside, 20);
      // Drawn whole, or not at all when the pixel test finds its anchor hidden (no fill then).
      if (m.insideFill < m.inside / 3) {
        EXPECT_EQ(m.insideFill, 0) << "a piece of a box among " << m.inside << " pixels";
        continue;
      }
      EXPECT_EQ(m.insideNotBox, 0) << "of " << m.inside << " pixels inside the box";
      ++drawn;
      EXPECT_EQ(m.ringFill, 0) << "of " << m.ring << " pixels around the box";
      const auto reference = upright.find(l.Text);
      if (reference == upright.end()) continue;
      // The frame of the line's direction that reads upright on screen: turned by less than a
      // quarter either way. A line straight up or down may be read either way.
      double frame = std::fmod(std::fmod(l.Angle, 180.0) + 180.0, 180.0);
      if (frame > 90.0) frame -= 180.0;
      if (std::fabs(std::fabs(frame) - 90.0) < 3.0) continue;
      const std::vector<double> text = TextSamples(s.Window(), boxes[i], frame);
      const double along = Correlation(text, reference->second, false);
      const double across = Correlation(text, reference->second, true);
      EXPECT_GT(along, across + 0.2) << "upright " << along << ", turned half round " << across;
      if (std::fabs(frame) > 5.0) ++turned;
    }
    EXPECT_GE(drawn, 8);
    if (v.plotType == bkcPlotType3D || v.rotationZ == 0) {
      EXPECT_GE(turned, 4) << "too few turned labels to tell";
    }
  }
}
