// Painting the window, resizing it, drawing into a caller's picture and the clipboard copy.
#include <gtest/gtest.h>

#include <cstring>

#include "FrameFixture.h"
#include "platform/Error.h"

using namespace bksurface;
using frame_test::CountColor;
using frame_test::WindowedSurface;

namespace {

class Paint : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(pinned_.Ready()); }
  render_test::PinnedFont pinned_;
};

// A plain picture: no data, no strips, so that every pixel shows the back colour.
void Plain(Surface& s, OleColor back) {
  s.Legend().SetVisible(false);
  s.Header().SetText("");
  s.SetBackColor(back);
}

// Installs a clipboard for the life of the object, keeping what it was given.
struct FakeClipboard {
  explicit FakeClipboard(bool accepts) {
    previous = MSurface::SetClipboardHook([this, accepts](const std::vector<uint8_t>& dib) {
      received = dib;
      return accepts;
    });
  }
  ~FakeClipboard() { MSurface::SetClipboardHook(std::move(previous)); }
  std::vector<uint8_t> received;
  MSurface::ClipboardHook previous;
};

}  // namespace

TEST_F(Paint, APaintWithoutChangesOnlyCopiesTheLastFrame) {
  WindowedSurface s(90, 60);
  Plain(s, 0x0000FF);
  s.Refresh();
  EXPECT_EQ(CountColor(s.Window(), 0x0000FF), 90 * 60);
  EXPECT_FALSE(s.RedrawNeeded());

  // The host wipes its window; a new colour is only marked (no automatic refresh).
  s.Window().Resize(90, 60);
  s.SetBackColor(0x00FF00);
  s.Paint();
  EXPECT_EQ(CountColor(s.Window(), 0x0000FF), 90 * 60);  // copied again, not drawn afresh
  s.Refresh();
  EXPECT_EQ(CountColor(s.Window(), 0x00FF00), 90 * 60);
}

TEST_F(Paint, AResizeRebuildsFontMapsAndDisplayListsBeforeTheNextFrame) {
  WindowedSurface s(90, 60);
  frame_test::SetGridSurface(s.DataSets().Item(0), 5, frame_test::Hill);
  s.Refresh();
  ASSERT_TRUE(s.GetPlot(0)->DisplayListValid());
  ASSERT_FALSE(s.Fonts().Dirty());
  s.Resize(130, 70);
  EXPECT_TRUE(s.Fonts().Dirty());
  EXPECT_FALSE(s.GetPlot(0)->DisplayListValid());
  EXPECT_EQ(s.GetPlot(0)->DisplayList(), 0u);
  s.Paint();  // the size differs from the last frame's: drawn afresh
  EXPECT_EQ(s.TargetWidth(), 130);
  EXPECT_FALSE(s.Fonts().Dirty());
  EXPECT_TRUE(s.GetPlot(0)->DisplayListValid());
  EXPECT_LT(CountColor(s.Window(), s.BackColor()), 130 * 70);
  EXPECT_EQ(s.Window().Width(), 130);
}

TEST_F(Paint, DrawToDCDrawsAtItsOwnSizeAndOffsetThenRedrawsTheWindow) {
  WindowedSurface s(80, 50);
  Plain(s, 0x0000FF);
  s.Refresh();
  // Widths whose rows need padding (101 x 3 bytes is not a multiple of 4), placed inside and
  // across the edges of the caller's picture.
  const struct {
    int32_t left, top, width, height;
  } cases[] = {{20, 10, 101, 37}, {-5, -3, 33, 21}, {190, 110, 30, 30}, {0, 0, 0, 40}};
  for (const auto& c : cases) {
    DeviceImage page(200, 120);
    s.DrawToDC(page, c.left, c.top, c.width, c.height);
    int64_t inside = 0;
    for (int32_t y = 0; y < page.Height(); ++y)
      for (int32_t x = 0; x < page.Width(); ++x) {
        const bool in = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
        ASSERT_EQ(page.PixelColor(x, y), in ? 0x0000FF : 0) << x << ", " << y << " of " << c.width;
        inside += in;
      }
    // The control's window is drawn again at its own size afterwards.
    EXPECT_EQ(s.TargetWidth(), 80);
    EXPECT_EQ(s.TargetHeight(), 50);
    EXPECT_EQ(CountColor(s.Window(), 0x0000FF), 80 * 50);
  }
}

TEST_F(Paint, DrawToDCOfAPlotMatchesTheWindowOfThatSize) {
  WindowedSurface s(160, 120);
  frame_test::SetGridSurface(s.DataSets().Item(0), 8, frame_test::Hill);
  s.Refresh();
  WindowedSurface other(120, 90);
  frame_test::SetGridSurface(other.DataSets().Item(0), 8, frame_test::Hill);
  other.Refresh();
  DeviceImage page(130, 100);
  s.DrawToDC(page, 10, 10, 120, 90);
  int64_t differing = 0;
  for (int32_t y = 0; y < 90; ++y)
    for (int32_t x = 0; x < 120; ++x) differing += page.PixelColor(x + 10, y + 10) != other.Window().PixelColor(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(Paint, TheClipboardGetsTheLastFrameWithItsPaddedRows) {
  WindowedSurface s(101, 7);
  Plain(s, 0x332211);
  EXPECT_FALSE(s.CopyToClipboard());  // no clipboard at all
  s.Refresh();
  {
    FakeClipboard clipboard(true);
    ASSERT_TRUE(s.CopyToClipboard());
    const std::vector<uint8_t>& dib = clipboard.received;
    ASSERT_EQ(dib.size(), 40u + 304u * 7u);
    BitmapInfoHeader h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 101);
    EXPECT_EQ(h.biHeight, 7);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biSizeImage, 304u * 7u);
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 101; ++x) {
        const uint8_t* p = dib.data() + 40 + y * 304 + x * 3;
        ASSERT_EQ(p[0] | p[1] << 8 | p[2] << 16, 0x112233) << x << ", " << y;  // blue, green, red
      }
  }
  FakeClipboard busy(false);  // held by another program
  EXPECT_FALSE(s.CopyToClipboard());
}

TEST_F(Paint, APaintRaisesNothingAndRefreshKeepsTheMarksOfAFailedRescale) {
  WindowedSurface s(90, 60);
  frame_test::SetGridSurface(s.DataSets().Item(0), 5, frame_test::Hill);
  s.Refresh();
  Axis& x = s.Axes().XAxis();
  x.SetAutoRangeType(bkcAutoRangeOff);
  x.SetMin(20);  // above its maximum: the range check fails
  try {
    s.Refresh();
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), Surface::kAxisRangeError);
  }
  EXPECT_TRUE(s.ScalingDirty());
  // A paint that must rebuild the font maps runs the data sets' refresh too: the error stays inside.
  s.Resize(90, 60);
  s.Paint();
  EXPECT_TRUE(s.ScalingDirty());
  EXPECT_EQ(s.Window().Width(), 90);
  x.SetMin(0);
  s.Refresh();
  EXPECT_FALSE(s.ScalingDirty());
}

namespace {

// Counts the contour stages a control runs.
struct CountingSurface : WindowedSurface {
  CountingSurface() : WindowedSurface(320, 240) {}
  int lines = 0, fill = 0, labels = 0;
  void RefreshContourLines(DataSet& d, const Contours& c) override {
    ++lines;
    WindowedSurface::RefreshContourLines(d, c);
  }
  void RefreshContourFill(DataSet& d, const Contours& c) override {
    ++fill;
    WindowedSurface::RefreshContourFill(d, c);
  }
  void RefreshContourLabels(DataSet& d) override {
    ++labels;
    WindowedSurface::RefreshContourLabels(d);
  }
  void Show() {
    frame_test::SetGridSurface(DataSets().Item(0), 31, frame_test::Hill);
    DataSets().Item(0).ViewMain().SetContourLabelsVisible(true);
    lines = fill = labels = 0;
  }
};

}  // namespace

// The font maps a refresh builds for the window serve its paint: the first frame computes the
// contour lines, fill and labels once, as does a refresh after a font change, and draws what a
// paint that builds the maps again (and so runs every contour stage again) draws.
TEST_F(Paint, TheFirstFrameComputesEachContourStageOnce) {
  CountingSurface s;
  s.SetAutoRefresh(false);
  s.Show();
  s.Refresh();
  EXPECT_EQ(s.lines, 1);
  EXPECT_EQ(s.fill, 1);
  EXPECT_EQ(s.labels, 1);
  EXPECT_FALSE(s.Fonts().Dirty());

  const double size = s.Axes().LabelsFontMaster().Size() + 4;
  s.Axes().LabelsFontMaster().SetSize(size);
  EXPECT_TRUE(s.Fonts().Dirty());
  s.lines = s.fill = s.labels = 0;
  s.Refresh();
  EXPECT_EQ(s.lines, 1);
  EXPECT_EQ(s.labels, 1);
  EXPECT_FALSE(s.Fonts().Dirty());

  // The same control whose maps are dropped before its paint: the paint builds them again and
  // runs the contour stages once more, to the same picture.
  CountingSurface again;
  again.SetAutoRefresh(false);
  again.Show();
  again.Axes().LabelsFontMaster().SetSize(size);
  again.Refresh();
  again.Fonts().Reset();
  again.lines = 0;
  again.SetRedrawNeeded(true);
  again.Paint();
  EXPECT_EQ(again.lines, 1);
  ASSERT_EQ(again.Window().Height(), s.Window().Height());
  for (int32_t y = 0; y < s.Window().Height(); ++y)
    ASSERT_EQ(std::memcmp(s.Window().Row(y), again.Window().Row(y), static_cast<std::size_t>(3 * s.Window().Width())), 0)
        << "row " << y;
}
