// Colour bytes and the key state through the host's hook.
#include <gtest/gtest.h>

#include <set>

#include "control/render/MLibGDI.h"

using namespace bksurface;

// Checks how MLibGDI splits a colour into its red, green and blue bytes, and how IsKeyDown answers
// through a replaceable key-state hook. The hook is shared by the whole process and
// SetKeyStateHook hands back the one it replaces, so each test that installs its own puts the
// earlier one back when it ends.
TEST(MLibGDI, ColourBytesAreTheBytesOfTheColour) {
  struct Case { OleColor color; uint8_t red, green, blue; };
  const Case cases[] = {
      {0x00123456, 0x56, 0x34, 0x12},
      {static_cast<OleColor>(0xFF000000u), 0, 0, 0},  // the high byte is ignored
      {static_cast<OleColor>(0xFFFFFFFFu), 255, 255, 255},
      {0x000000FF, 255, 0, 0},
      {0x0000FF00, 0, 255, 0},
      {0x00FF0000, 0, 0, 255},
      {16748574, 30, 144, 255},  // dodger blue
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MLibGDI::ColorRed(c.color), c.red) << std::hex << c.color;
    EXPECT_EQ(MLibGDI::ColorGreen(c.color), c.green) << std::hex << c.color;
    EXPECT_EQ(MLibGDI::ColorBlue(c.color), c.blue) << std::hex << c.color;
  }
}

namespace {

/// A keyboard and mouse with some keys down, buttons swapped or not; records what it was asked.
struct FakeKeys {
  std::set<int32_t> down;
  bool swapped = false;
  std::vector<int32_t> asked;
  MLibGDI::KeyStateHook previous;
  FakeKeys() {
    // Both functions capture this object, so they must not stay installed after it is gone; the
    // destructor takes them out while the members still exist.
    previous = MLibGDI::SetKeyStateHook({[this](int32_t code) {
                                           asked.push_back(code);
                                           return down.count(code) > 0;
                                         },
                                         [this] { return swapped; }});
  }
  ~FakeKeys() { MLibGDI::SetKeyStateHook(std::move(previous)); }
};

}  // namespace

TEST(MLibGDI, MouseButtonsAreLogicalAndSwappedButtonsAreExchanged) {
  FakeKeys keys;
  // Only code 1 and shift are held. With swapped buttons, asking for 1 therefore looks up 2 and
  // finds it up, while asking for 2 looks up 1 and finds it down.
  keys.down = {MLibGDI::kLeftButton, 16 /* shift */};
  struct Case { bool swapped; int32_t code; int32_t asksFor; bool down; };
  const Case cases[] = {
      {false, 1, 1, true}, {false, 2, 2, false}, {true, 1, 2, false}, {true, 2, 1, true},
      {true, 16, 16, true}, {true, 4, 4, false},  // other codes are never exchanged
  };
  for (const Case& c : cases) {
    keys.swapped = c.swapped;
    // Cleared for each case so that the size check proves exactly one look-up per call.
    keys.asked.clear();
    EXPECT_EQ(MLibGDI::IsKeyDown(c.code), c.down) << c.code << (c.swapped ? " swapped" : "");
    ASSERT_EQ(keys.asked.size(), 1u);
    EXPECT_EQ(keys.asked[0], c.asksFor) << c.code << (c.swapped ? " swapped" : "");
  }
}

TEST(MLibGDI, WithoutHookNothingIsDown) {
  // Kept for the last line to restore. The checks between are EXPECTs, which carry on after a
  // failure, so the restoring call is still reached.
  const MLibGDI::KeyStateHook previous = MLibGDI::SetKeyStateHook({});
  for (int32_t code : {1, 2, 16, 65}) EXPECT_FALSE(MLibGDI::IsKeyDown(code)) << code;
  MLibGDI::SetKeyStateHook({[](int32_t) { return true; }, {}});  // no swap hook: not swapped
  EXPECT_TRUE(MLibGDI::IsKeyDown(1));
  MLibGDI::SetKeyStateHook(previous);
}
