// Mouse and keys: a drag turns with the left button and shifts with the right (the physical button
// asked of the host), the 2-D cursor follows the mouse, the keys change lighting, zoom and rotation
// through the setters or apply a preset view, and every event reaches the host; interaction paints
// at once whatever AutoRefresh says.
#include <gtest/gtest.h>

#include <functional>

#include "FrameFixture.h"
#include "control/render/MLibGDI.h"

using namespace bksurface;
using frame_test::WindowedSurface;

namespace {

/// The host's answer to "is this mouse button down", while it lives.
class HeldButtons {
public:
  HeldButtons(bool left, bool right) {
    MLibGDI::KeyStateHook hook;
    hook.keyDown = [left, right](int32_t code) {
      return (code == MLibGDI::kLeftButton && left) || (code == MLibGDI::kRightButton && right);
    };
    previous_ = MLibGDI::SetKeyStateHook(std::move(hook));
  }
  ~HeldButtons() { MLibGDI::SetKeyStateHook(std::move(previous_)); }
  HeldButtons(const HeldButtons&) = delete;
  HeldButtons& operator=(const HeldButtons&) = delete;

private:
  MLibGDI::KeyStateHook previous_;
};

std::array<int32_t, 3> Angles(Surface& s) { return {s.RotationX(), s.RotationY(), s.RotationZ()}; }

/// Whether the window shows the background colour at its top left corner.
bool ShowsBackground(const Surface& s, OleColor colour) {
  return s.Window().PixelColor(1, 1) == static_cast<int32_t>(colour);
}

}  // namespace

TEST(Interaction, ALeftDragTurnsAndARightDragShiftsByTheZoom) {
  WindowedSurface s(200, 150);
  s.SetZoom(2.0);
  s.Refresh();
  const auto home = Angles(s);
  {
    HeldButtons held(true, false);
    s.OnMouseDown(1, 0, 100, 75);
    s.OnMouseMove(1, 0, 100, 75);  // no change of position: nothing turns
    EXPECT_EQ(Angles(s), home);
    s.OnMouseMove(1, 0, 140, 75);
    EXPECT_NE(Angles(s), home);
    EXPECT_EQ(s.LastMouseX(), 140.0f);
    EXPECT_EQ(s.OffsetHorizontal(), 0.0);
  }
  {
    HeldButtons held(false, true);
    s.OnMouseDown(2, 0, 50, 50);
    s.OnMouseMove(2, 0, 100, 70);  // 50 right, 20 down at zoom 2
    EXPECT_DOUBLE_EQ(s.OffsetHorizontal(), 0.25);
    EXPECT_DOUBLE_EQ(s.OffsetVertical(), -0.1);
  }
  {
    // Both held: the left button wins and turns; the offsets stay.
    HeldButtons held(true, true);
    const auto before = Angles(s);
    s.OnMouseMove(3, 0, 100, 120);
    EXPECT_NE(Angles(s), before);
    EXPECT_DOUBLE_EQ(s.OffsetHorizontal(), 0.25);
  }
  {
    // The window reports a button the host no longer holds: nothing turns or shifts, the position moves.
    HeldButtons held(false, false);
    const auto before = Angles(s);
    s.OnMouseMove(3, 0, 10, 10);
    EXPECT_EQ(Angles(s), before);
    EXPECT_DOUBLE_EQ(s.OffsetHorizontal(), 0.25);
    EXPECT_EQ(s.LastMouseX(), 10.0f);
  }
}

TEST(Interaction, MovingWithoutButtonsPaintsOnlyFor2DWithAVisibleCursor) {
  WindowedSurface s(200, 150);
  s.Refresh();
  std::vector<std::array<float, 2>> moves;
  s.MouseMove.Subscribe([&](int16_t&, int16_t&, float& x, float& y) { moves.push_back({x, y}); });
  s.SetContainerScale(2.0, 4.0);  // pixels per container unit
  // A change that marks nothing (AutoRefresh off) shows only when something paints.
  s.SetBackColor(0x00FF00);
  s.OnMouseMove(0, 0, 30, 40);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], (std::array<float, 2>{15.0f, 10.0f}));
  EXPECT_FALSE(ShowsBackground(s, 0x00FF00));  // 3-D: nothing painted
  EXPECT_EQ(s.LastMouseX(), 0.0f);

  s.SetPlotType(bkcPlotType2D);
  s.OnMouseMove(0, 0, 30, 40);
  EXPECT_FALSE(ShowsBackground(s, 0x00FF00));  // the cursor is hidden
  s.Cursor().SetVisible(true);
  s.SetBackColor(0x0000FF);
  s.OnMouseMove(0, 0, 60, 80);
  EXPECT_TRUE(ShowsBackground(s, 0x0000FF));
  EXPECT_EQ(s.LastMouseX(), 60.0f);
  EXPECT_EQ(s.LastMouseY(), 80.0f);
  EXPECT_EQ(moves.size(), 3u);
}

TEST(Interaction, KeysGoThroughTheSettersAndEveryKeyPaints) {
  WindowedSurface s(200, 150);
  const struct {
    const char* what;
    std::function<void(Surface&)> before;
    int16_t key;
    std::function<double(Surface&)> read;
    double expected;
  } cases[] = {
      {"S at the top", [](Surface&) {}, 83, [](Surface& s) { return s.LightingIntensitySpotlight(); }, 1.0},
      {"D", [](Surface&) {}, 68, [](Surface& s) { return s.LightingIntensitySpotlight(); }, 0.9},
      {"Q", [](Surface&) {}, 81, [](Surface& s) { return s.LightingIntensityAmbient(); }, 0.6},
      {"W", [](Surface&) {}, 87, [](Surface& s) { return s.LightingIntensityAmbient(); }, 0.4},
      {"O", [](Surface&) {}, 79, [](Surface& s) { return s.LightingMaterialShininess(); }, 0.6},
      {"P at the bottom", [](Surface& s) { s.SetLightingMaterialShininess(0.05); }, 80,
       [](Surface& s) { return s.LightingMaterialShininess(); }, 0.0},
      {"keypad plus", [](Surface&) {}, 107, [](Surface& s) { return s.Zoom(); }, 1.2},
      {"keypad minus from 0.9", [](Surface& s) { s.SetZoom(0.9); }, 109, [](Surface& s) { return s.Zoom(); }, 1.0},
      {"keypad minus from 3", [](Surface& s) { s.SetZoom(3.0); }, 109, [](Surface& s) { return s.Zoom(); }, 2.5},
      {"up from 357", [](Surface& s) { s.SetRotationX(357); }, 38, [](Surface& s) { return s.RotationX(); }, 2},
      {"right", [](Surface& s) { s.SetRotationZ(30); }, 39, [](Surface& s) { return s.RotationZ(); }, 35},
      {"left from 2", [](Surface& s) { s.SetRotationZ(2); }, 37, [](Surface& s) { return s.RotationZ(); }, 357},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.Reset();
    c.before(s);
    s.OnKeyDown(c.key, 0);
    EXPECT_NEAR(c.read(s), c.expected, 1e-12);
  }
  // A key that is not in the table still paints.
  s.Reset();
  s.SetBackColor(0x00FF00);
  ASSERT_FALSE(ShowsBackground(s, 0x00FF00));
  s.OnKeyDown(70, 0);
  EXPECT_TRUE(ShowsBackground(s, 0x00FF00));
}

TEST(Interaction, PresetViewsResetZoomAndOffsetsAndSetTheAngles) {
  WindowedSurface s(200, 150);
  std::vector<std::string> notices;
  s.ContainerPropertyChanged.Subscribe([&](const std::string& n) { notices.push_back(n); });
  const struct {
    int16_t key;
    int32_t x, y, z;
  } presets[] = {{33, 120, 0, 30}, {34, 120, 0, 210}, {35, 60, 0, 210}, {36, 60, 0, 30}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.key);
    s.SetZoom(3.0);
    s.SetOffsetHorizontal(0.4);
    s.SetOffsetVertical(-0.2);
    notices.clear();
    s.OnKeyDown(p.key, 0);
    EXPECT_EQ(s.Zoom(), 1.0);
    EXPECT_EQ(s.OffsetHorizontal(), 0.0);
    EXPECT_EQ(s.OffsetVertical(), 0.0);
    CTrackball expected;
    expected.SetTrackballPositionAsAngles(p.x, p.y, p.z);
    EXPECT_EQ(Angles(s), (std::array<int32_t, 3>{expected.XRotation(), expected.YRotation(), expected.ZRotation()}));
    EXPECT_TRUE(notices.empty());  // set directly, without notices
  }
}
