// Contouring: automatic levels, the built-in and the user's colour maps, the fill colour of a Z
// value, and the settings, levels and maps in the bag.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "Recorder.h"
#include "TestSupport.h"
#include "format/Contouring.h"
#include "format/PropertyBag.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

using Rgb3 = std::tuple<int, int, int>;

// Splits a colour into red, green and blue, so that a failed comparison prints channel values and
// not one packed number.
Rgb3 Bytes(OleColor c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }

std::vector<double> ValuesOf(const Contouring& c) {
  std::vector<double> v;
  for (int32_t i = 0; i < c.Contours().Count(); ++i) v.push_back(c.Contours().Item(i)->Value());
  return v;
}

std::vector<Rgb3> ColorsOf(const Contouring& c) {
  std::vector<Rgb3> v;
  for (int32_t i = 0; i < c.Contours().Count(); ++i) v.push_back(Bytes(c.Contours().Item(i)->Color()));
  return v;
}

std::vector<Rgb3> ColorsBelowOf(const Contouring& c) {
  std::vector<Rgb3> v;
  for (int32_t i = 0; i < c.Contours().Count(); ++i) v.push_back(Bytes(c.Contours().Item(i)->ColorBelow()));
  return v;
}

// A contouring object with the defaults and the given settings.
struct Settings {
  // These initial values are the ones ApplyDefaults sets, so a test names only the settings it
  // changes, in this order.
  int32_t autoType = bkcAutoSetByIntervalCount;
  double interval = 1.0;
  int32_t count = 10;
  int32_t colorMap = bkcColorMapRainbow;
};

// The settings as a saved control holds them: values read from a bag are stored unchecked, so
// types outside their enumerations reach the control only this way.
void Configure(Contouring& c, const Settings& s) {
  // Defaults go first because they also empty the levels and the working map, which lets one
  // object be configured a second time. InterpolateColors is then written from that default, so it
  // is off until a test turns it on.
  c.ApplyDefaults();
  PropertyBag bag;
  bag.WriteLong("AutoSetContoursType", s.autoType);
  bag.WriteDouble("AutoSetInterval", s.interval);
  bag.WriteLong("AutoSetIntervalCount", s.count);
  bag.WriteLong("ColorMap", s.colorMap);
  bag.WriteBoolean("InterpolateColors", c.InterpolateColors());
  c.ReadProperties("", bag);
}

// The number of intervals is the range divided by the step, rounded to the nearest whole number
// with halves to even. The step is kept and the end is not: with step 6 over 0 to 10, 1.67 rounds
// to 2 and the last level, 12, lies above the maximum. A step of zero or less gives no levels.
TEST(Contouring, AutomaticLevelsByIntervalStartAtZMinAndAccumulateTheStep) {
  struct Case {
    double interval;
    std::vector<double> levels;
  };
  const Case cases[] = {
      {3, {0, 3, 6, 9}},
      {4, {0, 4, 8}},  // 10 / 4 = 2.5 rounds to 2
      {6, {0, 6, 12}},
      {10, {0, 10}},
      {20, {}},  // 0.5 rounds to 0
      {0, {}},
      {-1, {}},
  };
  for (const Case& k : cases) {
    Contouring c;
    Configure(c, {bkcAutoSetByInterval, k.interval});
    c.AutoSetContours(0, 10);
    EXPECT_EQ(ValuesOf(c), k.levels) << "interval " << k.interval;
  }
  Contouring c;
  Configure(c, {bkcAutoSetByInterval, 0.1});
  c.AutoSetContours(0, 1);
  ASSERT_EQ(c.Contours().Count(), 11);
  // Repeats the additions the levels go through, so the comparison can be exact. Ten additions of
  // 0.1 do not give the same double as 10 * 0.1.
  double sum = 0;
  for (int k = 0; k < 10; ++k) sum += 0.1;
  EXPECT_EQ(c.Contours().Item(10)->Value(), sum);  // added step by step (0.9999999999999999), not 10 x 0.1
  EXPECT_NE(c.Contours().Item(10)->Value(), 10 * 0.1);
}

// By count the step is the range divided by the count, so 4 over -2 to 2 gives step 1 and five
// levels, one more than the intervals.
TEST(Contouring, AutomaticLevelsByCountAndSettingsThatGiveNone) {
  struct Case {
    int32_t type;
    int32_t count;
    double zMin, zMax;
    std::vector<double> levels;
  };
  const Case cases[] = {
      {bkcAutoSetByIntervalCount, 10, 0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {bkcAutoSetByIntervalCount, 4, -2, 2, {-2, -1, 0, 1, 2}},
      {bkcAutoSetByIntervalCount, 0, 0, 10, {}},
      {bkcAutoSetByIntervalCount, -3, 0, 10, {}},
      {bkcAutoSetByIntervalCount, 10, 5, 5, {}},   // no range
      {bkcAutoSetByIntervalCount, 10, 10, 0, {}},  // upside down
      {bkcAutoSetByInterval, 10, 10, 0, {}},
  };
  for (const Case& k : cases) {
    Contouring c;
    Configure(c, {k.type, 1.0, k.count});
    // A leftover level that has to be gone even where the settings yield no new ones: an empty
    // result means an emptied list, not an untouched one.
    c.Contours().Add(123, -1, -1);  // old levels go in every case
    c.AutoSetContours(k.zMin, k.zMax);
    EXPECT_EQ(ValuesOf(c), k.levels) << k.count << " over " << k.zMin << " to " << k.zMax;
  }
  // Off, and types outside the enumeration, leave the levels alone.
  for (int32_t type : {int32_t{bkcAutoSetOff}, 3, -1}) {
    // The types 3 and -1 would be refused by the setter and get in through the bag. They behave
    // like Off.
    Contouring c;
    Configure(c, {type});
    c.Contours().Add(123, -1, -1);
    c.AutoSetContours(0, 10);
    EXPECT_EQ(ValuesOf(c), std::vector<double>{123}) << type;
  }
}

// The interval counts here are 1e301, 1e300 and NaN, none of which fits a 32-bit integer. The
// count has to be worked out before the old colours are sampled and before the levels are
// replaced, or a failed call would leave the object half changed.
TEST(Contouring, ACountBeyondThirtyTwoBitsFailsBeforeAnythingChanges) {
  struct Case {
    double interval, zMax;
  };
  for (const Case k : {Case{1e-300, 10}, Case{1.0, 1e300}, Case{1.0, std::nan("")}}) {
    Contouring c;
    Configure(c, {bkcAutoSetByInterval, 1.0, 10, bkcColorMapNone});
    c.Contours().Add(0, bkcColorRed, bkcColorRed);
    c.Contours().Add(4, bkcColorBlue, bkcColorBlue);
    // Leaves the levels 0, 1, 2, 3, 4 with colours between red and blue, and a working map sampled
    // from the two contours added above.
    c.AutoSetContours(0, 4);  // samples the two colours into the working map
    const auto levels = ValuesOf(c);
    const auto colors = ColorsOf(c);
    const int32_t mapCount = c.WorkingColorMap().Count();
    c.Contours().Add(2.5, bkcColorLime, bkcColorLime);  // would change the sampled map
    c.SetAutoSetInterval(k.interval);
    const auto raised = Catch([&] { c.AutoSetContours(0, k.zMax); });
    EXPECT_EQ(raised.number, 6) << k.interval << " to " << k.zMax;
    EXPECT_EQ(raised.source, "bkSurface.Contouring");
    // Five levels from the call that worked plus the one added at 2.5. Had the failing call
    // sampled again, the extra level would have changed the size of the working map.
    EXPECT_EQ(c.Contours().Count(), static_cast<int32_t>(levels.size()) + 1);
    EXPECT_EQ(c.Contours().Item(0)->Value(), 0.0);
    EXPECT_EQ(c.WorkingColorMap().Count(), mapCount);
    EXPECT_EQ(Bytes(c.Contours().Item(1)->Color()), colors[1]);
  }
}

TEST(Contouring, AutomaticLevelsAreCappedAndStillSpanTheRange) {
  // Both settings ask for more intervals than the cap but still fit 32 bits: two thousand million
  // by count, and 1 / 1e-6 = one million by step. So they are cut down and raise no error.
  for (const Settings s : {Settings{bkcAutoSetByIntervalCount, 1.0, 2000000000}, Settings{bkcAutoSetByInterval, 1e-6}}) {
    Contouring c;
    Configure(c, s);
    c.AutoSetContours(0, 1);
    ASSERT_EQ(c.Contours().Count(), Contouring::kMaxAutoIntervals + 1);
    EXPECT_EQ(c.Contours().Item(0)->Value(), 0.0);
    // At the cap the step is widened to the range divided by the cap; keeping the requested step
    // would end the levels far below the maximum.
    EXPECT_NEAR(c.Contours().Item(1)->Value(), 1.0 / Contouring::kMaxAutoIntervals, 1e-15);
    // The wider tolerance allows for the rounding that builds up while the step is added again and
    // again.
    EXPECT_NEAR(c.Contours().Item(Contouring::kMaxAutoIntervals)->Value(), 1.0, 1e-9);
  }
}

TEST(Contouring, BuiltInMapsColourTheLevels) {
  struct Case {
    const char* name;
    int32_t map;
    std::vector<Rgb3> colors;
  };
  // With levels 0 to 10 over the same range, level k sits at position k / 10 of the map. In the
  // dark land and sea map white is reached at 0.5, so level 1 is 0.2 of the way from (0, 0, 139)
  // to white: 51, 51 and 139 + 0.2 * 116 = 162.2, which rounds to 162.
  const Case cases[] = {
      {"rainbow", bkcColorMapRainbow,
       {{238, 130, 238}, {174, 37, 219}, {97, 62, 230}, {33, 153, 226}, {47, 196, 79}, {167, 234, 21},
        {255, 231, 0}, {255, 171, 0}, {255, 59, 0}, {238, 31, 31}, {205, 92, 92}}},
      {"land and sea, dark", bkcColorMapLandSeaDark,
       {{0, 0, 139}, {51, 51, 162}, {102, 102, 185}, {153, 153, 209}, {204, 204, 232}, {255, 255, 255},
        {232, 218, 208}, {209, 181, 161}, {185, 143, 113}, {162, 106, 66}, {139, 69, 19}}},
      // The same positions with the colours reversed, so no mirror of the rainbow: level 1 lies 0.1 / 0.14
      // of the way from indian red to red, level 5 0.08 / 0.14 from yellow to lime green.
      {"rainbow reversed", bkcColorMapRainbowReverse,
       {{205, 92, 92}, {241, 26, 26}, {255, 71, 0}, {255, 178, 0}, {255, 242, 0}, {138, 226, 29}, {45, 189, 105},
        {31, 148, 241}, {106, 51, 227}, {178, 43, 220}, {238, 130, 238}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Contouring c;
    Configure(c, {bkcAutoSetByIntervalCount, 1.0, 10, k.map});
    c.AutoSetContours(0, 10);
    EXPECT_EQ(ColorsOf(c), k.colors);
    // A map without stripes gives a level the same colour for both of its sides.
    EXPECT_EQ(ColorsBelowOf(c), k.colors);
  }
  // Blue to red and back: the ends and the middle are the stops.
  for (int32_t map : {bkcColorMapBlueRed, bkcColorMapRedBlue, bkcColorMapLandSeaLight}) {
    Contouring c;
    // Two intervals put the levels at 0, 5 and 10, that is at the positions 0, 0.5 and 1 of the
    // map, so no blending enters the comparison with the three stops.
    Configure(c, {bkcAutoSetByIntervalCount, 1.0, 2, map});
    c.AutoSetContours(0, 10);
    const auto colors = ColorsOf(c);
    const auto& stops = c.WorkingColorMap();
    ASSERT_EQ(stops.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colors[static_cast<std::size_t>(i)], Bytes(stops.Item(i)->Color())) << map;
  }
}

// In a striped map only the colour of the level itself comes from the ramp; the colour below is
// the stripe colour. Without blending the stripe does not show between two levels, since FindColor
// then answers the lower level's own colour.
TEST(Contouring, StripedMapsGiveEveryLevelTheStripeColourBelow) {
  Contouring c;
  Configure(c, {bkcAutoSetByIntervalCount, 1.0, 4, bkcColorMapZebraStriped});
  c.AutoSetContours(0, 4);
  for (const Rgb3& rgb : ColorsOf(c)) EXPECT_EQ(rgb, Rgb3(0, 0, 0));
  for (const Rgb3& rgb : ColorsBelowOf(c)) EXPECT_EQ(rgb, Rgb3(245, 245, 245));

  // With blending, each band of the striped rainbow fades to whitesmoke towards the next level up.
  Configure(c, {bkcAutoSetByIntervalCount, 1.0, 10, bkcColorMapRainbowStriped});
  c.SetInterpolateColors(true);
  c.AutoSetContours(0, 10);
  EXPECT_EQ(Bytes(c.Contours().Item(0)->Color()), Rgb3(238, 130, 238));
  // Violet is (238, 130, 238), so half of the way to 245 is 241.5, 187.5, 241.5, and halves go to
  // the even neighbour: 242, 188, 242.
  EXPECT_EQ(Bytes(c.FindColor(0.5, false)), Rgb3(242, 188, 242));  // halfway from violet to whitesmoke
  // Just under the level at 1 the blend has practically arrived at that level's ColorBelow. On the
  // level itself the answer jumps to its own Color.
  EXPECT_EQ(Bytes(c.FindColor(0.999999, false)), Rgb3(245, 245, 245));
}

// A single level spans no range, so its position along the map cannot be worked out by dividing by
// last minus first. It is given the colour of the first stop.
TEST(Contouring, ASingleLevelTakesTheMapsFirstColour) {
  Contouring c;
  Configure(c, {bkcAutoSetOff});
  c.Contours().Add(5, -1, -1);
  c.ApplyColorMap();
  EXPECT_EQ(c.Contours().Item(0)->Color(), bkcColorViolet);
}

// The colour of a Z value as a walk up the list finds it, written out step by step.
OleColor WalkColor(const Contouring& c, double z, bool below) {
  const Contours& list = c.Contours();
  // The last level the walk has passed. When levels repeat it ends up as the last of the equal
  // ones, whose Color then fills the band above them.
  const Contour* previous = nullptr;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Contour& level = *list.Item(i);
    // Only on a level does the below argument matter; in the branches that follow it is ignored.
    if (std::fabs(z - level.Value()) < Contours::kOnLevelTolerance) return below ? level.ColorBelow() : level.Color();
    if (z < level.Value()) {
      // Under the lowest level there is no lower neighbour to take a colour from, so the level's
      // ColorBelow fills everything beneath it.
      if (!previous) return level.ColorBelow();
      if (!c.InterpolateColors()) return previous->Color();
      // The divisor is positive here: the walk has passed the previous level, so z lies above it,
      // and z is below this one. Two equal levels therefore cannot lead to a division by zero.
      const double s = (z - previous->Value()) / (level.Value() - previous->Value());
      // Rounds to the nearest whole number with halves to even in the default rounding mode, as
      // the blending under test does: 127.5 gives 128.
      auto channel = [s](int lo, int hi) { return static_cast<int>(std::nearbyint(lo + (hi - lo) * s)); };
      return Rgb(channel(RedOf(previous->Color()), RedOf(level.ColorBelow())),
                 channel(GreenOf(previous->Color()), GreenOf(level.ColorBelow())),
                 channel(BlueOf(previous->Color()), BlueOf(level.ColorBelow())));
    }
    previous = &level;
  }
  // Reached when z is above every level, and also for NaN, which fails both comparisons at each of
  // them. The list must not be empty here.
  return list.Item(list.Count() - 1)->Color();
}

TEST(Contouring, FindColorOnBelowAboveAndBetweenTheLevels) {
  Contouring c;
  Configure(c, {bkcAutoSetOff});
  c.Contours().Add(0, bkcColorRed, bkcColorBlue);
  c.Contours().Add(10, bkcColorLime, bkcColorYellow);
  c.Contours().Add(20, bkcColorWhite, bkcColorSilver);
  struct Case {
    double z;
    bool below;
    OleColor color;
  };
  // Pairs that differ only in the flag show where it counts: at 0 and 20 the answer changes, at
  // -1, 5 and 25 it does not. An offset of 1e-14 still counts as being on the level.
  const Case cases[] = {
      {0, false, bkcColorRed},       {0, true, bkcColorBlue},        {1e-14, false, bkcColorRed},
      {-1e-14, true, bkcColorBlue},  {-1, false, bkcColorBlue},      {-1, true, bkcColorBlue},
      {5, false, bkcColorRed},       {5, true, bkcColorRed},         {10, true, bkcColorYellow},
      {15, false, bkcColorLime},     {20, false, bkcColorWhite},     {20, true, bkcColorSilver},
      {25, false, bkcColorWhite},    {25, true, bkcColorWhite},      {1e300, true, bkcColorWhite},
      {std::nan(""), true, bkcColorWhite},
  };
  for (const Case& k : cases) EXPECT_EQ(c.FindColor(k.z, k.below), k.color) << k.z << " below " << k.below;
}

// The blend runs from the lower level's Color to the upper level's ColorBelow. Without it the
// whole band has the lower level's colour, so 5 is plain black at first and mid grey once blending
// is on.
TEST(Contouring, FindColorBlendsToTheUpperLevelsColourBelow) {
  Contouring c;
  Configure(c, {bkcAutoSetOff});
  c.Contours().Add(0, bkcColorBlack, bkcColorBlack);
  c.Contours().Add(10, bkcColorWhite, bkcColorWhite);
  EXPECT_EQ(c.FindColor(5, false), bkcColorBlack);
  c.SetInterpolateColors(true);
  EXPECT_EQ(Bytes(c.FindColor(5, false)), Rgb3(128, 128, 128));  // 127.5 rounds to even
  EXPECT_EQ(Bytes(c.FindColor(2.5, false)), Rgb3(64, 64, 64));   // 63.75
  EXPECT_EQ(c.FindColor(0, false), bkcColorBlack);
  EXPECT_EQ(c.FindColor(10, false), bkcColorWhite);
}

TEST(Contouring, FindColorAnswersWhatTheWalkAnswers) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 100; ++trial) {
    Contouring c;
    Configure(c, {bkcAutoSetOff});
    // Even trials blend and odd ones do not, so both kinds of band are compared with the walk.
    c.SetInterpolateColors(trial % 2 == 0);
    double v = -50;
    const int n = 1 + static_cast<int>(random() % 30);
    for (int k = 0; k < n; ++k) {
      // About one step in three is zero, which yields repeated levels, where a binary search could
      // pick a different one of the equals than the walk does.
      v += (random() % 3 == 0) ? 0.0 : (random() % 500) / 37.0;
      c.Contours().Add(v, static_cast<OleColor>(random() & 0xFFFFFF), static_cast<OleColor>(random() & 0xFFFFFF));
    }
    for (int p = 0; p < 200; ++p) {
      // Spreads the probes from 10 below the lowest possible level, -50, to 10 above the highest
      // one, so both open ends are covered.
      const double z = -60 + (random() % 100000) / 100000.0 * (v + 70);
      ASSERT_EQ(c.FindColor(z, p % 3 == 0), WalkColor(c, z, p % 3 == 0)) << z;
    }
    // Random probes hardly ever hit a level exactly, so the levels are asked for one by one, with
    // the flag that makes the answer depend on being on the level.
    for (int32_t i = 0; i < c.Contours().Count(); ++i) {
      const double level = c.Contours().Item(i)->Value();
      ASSERT_EQ(c.FindColor(level, true), WalkColor(c, level, true));
    }
  }
}

TEST(Contouring, WithoutLevelsFindColorAnswersTheDocumentedColour) {
  Contouring c;
  // An interval of zero yields no levels. FindColor then has no last level to fall back on and
  // answers a fixed colour, whichever way the flag is set.
  Configure(c, {bkcAutoSetByInterval, 0.0});
  c.AutoSetContours(0, 10);
  ASSERT_EQ(c.Contours().Count(), 0);
  EXPECT_EQ(c.FindColor(3, false), Contouring::kColorWithoutLevels);
  EXPECT_EQ(c.FindColor(3, true), Contouring::kColorWithoutLevels);
}

TEST(Contouring, NoColourMapKeepsTheRampTheLevelsHad) {
  Contouring c;
  Configure(c, {bkcAutoSetByIntervalCount, 1.0, 4, bkcColorMapNone});
  c.Contours().Add(0, bkcColorBlack, bkcColorBlack);
  c.Contours().Add(10, bkcColorWhite, bkcColorWhite);
  // Before any automatic setting the levels keep their own colours.
  c.ApplyColorMap();
  EXPECT_EQ(ColorsOf(c), (std::vector<Rgb3>{{0, 0, 0}, {255, 255, 255}}));
  c.AutoSetContours(0, 10);
  EXPECT_EQ(ValuesOf(c), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  EXPECT_EQ(ColorsOf(c), (std::vector<Rgb3>{{0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {191, 191, 191}, {255, 255, 255}}));
  // The sampled ramp stays: levels coloured anew later take it again.
  for (int32_t i = 0; i < c.Contours().Count(); ++i) c.Contours().Item(i)->SetColor(bkcColorRed);
  // With the type off, AutoSetContours leaves the level values alone and takes no new sample, but
  // still applies the colours. The red given above is overwritten from the kept ramp, and the
  // level at 5 is mid grey again.
  c.SetAutoSetContoursType(bkcAutoSetOff);
  c.AutoSetContours(0, 10);
  EXPECT_EQ(ColorsOf(c)[2], Rgb3(128, 128, 128));
}

TEST(Contouring, TheUserMapAndItsShortEnd) {
  Contouring c;
  Configure(c, {bkcAutoSetOff, 1.0, 10, bkcColorMapUser});
  ColorMap& user = c.UserColorMap();
  // A new user map already holds two stops, at 0 and 1. They have to go, or the map would not end
  // at 0.5.
  user.RemoveAll();
  user.Add(0, bkcColorRed);
  user.Add(0.5, bkcColorBlue);
  for (double v : {0.0, 2.5, 5.0, 7.5, 10.0}) c.Contours().Add(v, -1, -1);
  // A marker colour on the level at position 0.75, which lies past the last stop, to show that it
  // is left alone.
  c.Contours().Item(3)->SetColor(bkcColorLime);
  c.ApplyColorMap();
  // The five levels sit at 0, 0.25, 0.5, 0.75 and 1. The second is halfway from red to blue, 127.5
  // rounded to 128. The fourth keeps its lime, yet the topmost level takes the last stop's blue
  // although it lies past 0.5 too.
  EXPECT_EQ(ColorsOf(c), (std::vector<Rgb3>{{255, 0, 0}, {128, 0, 128}, {0, 0, 255}, {0, 255, 0}, {0, 0, 255}}));
  EXPECT_EQ(c.Contours().Item(3)->ColorBelow(), 0);  // beyond the map's last position: left as it was
}

// Both cases end with a map that has no stops. The levels keep their colours and no error is
// raised, which is what the number 0 stands for.
TEST(Contouring, AMapWithoutLevelsLeavesTheLevelsTheirColours) {
  struct Case {
    const char* name;
    int32_t map;
  };
  for (const Case k : {Case{"emptied user map", bkcColorMapUser}, Case{"map type outside the enumeration", 12}}) {
    SCOPED_TRACE(k.name);
    Contouring c;
    Configure(c, {bkcAutoSetOff, 1.0, 10, k.map});
    c.UserColorMap().RemoveAll();
    c.Contours().Add(1, bkcColorRed, bkcColorBlue);
    c.Contours().Add(2, bkcColorLime, bkcColorYellow);
    EXPECT_EQ(Catch([&] { c.AutoSetContours(0, 10); }).number, 0);
    EXPECT_EQ(c.Contours().Item(0)->Color(), bkcColorRed);
    EXPECT_EQ(c.Contours().Item(1)->ColorBelow(), bkcColorYellow);
  }
}

// The lets only store and announce. Levels and colours change at the next AutoSetContours or
// ApplyColorMap, so several settings can be changed without recolouring in between.
TEST(Contouring, SettingsRaiseTheirNamesAndRecolourNothing) {
  Contouring c;
  Configure(c, {});
  c.AutoSetContours(0, 10);
  const auto colors = ColorsOf(c);
  Recorder r(c.PropertyChanged);
  c.SetAutoSetContoursType(bkcAutoSetByIntervalCount);
  // A negative step or count is accepted by the let. It takes effect later, when the automatic
  // setting gives no levels for it.
  c.SetAutoSetInterval(-2);
  c.SetAutoSetIntervalCount(-5);
  c.SetColorMapType(bkcColorMapLandSeaDark);
  c.SetInterpolateColors(true);
  EXPECT_EQ(r.names, (Names{"AutoSetContoursType", "AutoSetInterval", "AutoSetIntervalCount", "ColorMap", "InterpolateColors"}));
  EXPECT_EQ(c.AutoSetContoursType(), bkcAutoSetByIntervalCount);
  EXPECT_EQ(c.AutoSetIntervalCount(), -5);
  EXPECT_EQ(ColorsOf(c), colors);
  // Changes inside the lists raise nothing on Contouring.
  c.Contours().Add(3, -1, -1);
  c.Contours().Item(0)->SetColor(1);
  c.UserColorMap().Add(0.5, 2);
  // Still the five names of the lets: the lists have events of their own, and whoever needs to
  // hear of a changed level or colour has to subscribe there.
  EXPECT_EQ(r.names.size(), 5u);
}

TEST(Contouring, EnumerationsOutsideTheirRangeAreRefusedUnchangedAndUnannounced) {
  struct Case {
    bool colorMap;
    int32_t value;
  };
  // One value just below and one just above each enumeration. The same values are accepted when
  // they come from a bag, so code that reads these settings cannot rely on them being in range.
  const Case cases[] = {{false, -1}, {false, 3}, {true, -1}, {true, bkcColorMapLandSeaLight + 1}};
  for (const Case& k : cases) {
    Contouring c;
    c.ApplyDefaults();
    Recorder r(c.PropertyChanged);
    const auto raised = Catch([&] { k.colorMap ? c.SetColorMapType(k.value) : c.SetAutoSetContoursType(k.value); });
    EXPECT_EQ(raised.number, 5) << k.value;
    EXPECT_EQ(raised.source, "bkSurface.Contouring");
    EXPECT_TRUE(r.names.empty());
    EXPECT_EQ(c.ColorMapType(), bkcColorMapRainbow);
    EXPECT_EQ(c.AutoSetContoursType(), bkcAutoSetByIntervalCount);
  }
}

TEST(Contouring, ApplyDefaultsEmptiesTheLevelsAndKeepsTheUserMap) {
  Contouring c;
  // A newly built object is not in its default state: automatic setting is off and there is no
  // colour map until ApplyDefaults, or a read, has run.
  EXPECT_EQ(c.AutoSetContoursType(), bkcAutoSetOff);
  EXPECT_EQ(c.AutoSetIntervalCount(), 0);
  EXPECT_EQ(c.ColorMapType(), bkcColorMapNone);
  c.UserColorMap().Add(0.5, bkcColorRed);
  c.Contours().Add(1, -1, -1);
  Recorder r(c.PropertyChanged);
  c.ApplyDefaults();
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(c.AutoSetContoursType(), bkcAutoSetByIntervalCount);
  EXPECT_EQ(c.AutoSetInterval(), 1.0);
  EXPECT_EQ(c.AutoSetIntervalCount(), 10);
  EXPECT_EQ(c.ColorMapType(), bkcColorMapRainbow);
  EXPECT_FALSE(c.InterpolateColors());
  EXPECT_EQ(c.Contours().Count(), 0);
  EXPECT_EQ(c.WorkingColorMap().Count(), 0);
  // The two stops of a new user map plus the one added here. ApplyDefaults clears the levels and
  // the working map but leaves alone what the user put together.
  EXPECT_EQ(c.UserColorMap().Count(), 3);
}

// The position is (t - valueLo) / (valueHi - valueLo), held between 0 and 1, and it runs from the
// low colour to the high one. For t = 0.75 between 0.5 and 1 that is one half, so (100, 0, 200)
// and (200, 100, 0) give (150, 50, 100). The high colour comes first in the argument list.
TEST(Contouring, BlendColorRoundsEachByteAndClampsT) {
  struct Case {
    double t;
    OleColor hi, lo;
    double valueHi, valueLo;
    Rgb3 expected;
  };
  const Case cases[] = {
      {0.5, Rgb(255, 255, 255), 0, 1, 0, {128, 128, 128}},
      {0.25, Rgb(10, 20, 30), Rgb(20, 40, 60), 1, 0, {18, 35, 52}},  // 17.5 rounds to 18, 35, 52.5 to 52
      {-3, Rgb(255, 0, 0), Rgb(0, 0, 255), 1, 0, {0, 0, 255}},
      {7, Rgb(255, 0, 0), Rgb(0, 0, 255), 1, 0, {255, 0, 0}},
      {0.5, Rgb(255, 0, 0), Rgb(0, 0, 255), 0.5, 0.5, {0, 0, 255}},  // no interval: the low colour
      {0.5, Rgb(255, 0, 0), Rgb(0, 0, 255), 0.2, 0.8, {0, 0, 255}},
      {0.75, Rgb(200, 100, 0), Rgb(100, 0, 200), 1, 0.5, {150, 50, 100}},
  };
  for (const Case& k : cases) EXPECT_EQ(Bytes(Contouring::BlendColor(k.t, k.hi, k.lo, k.valueHi, k.valueLo)), k.expected) << k.t;
}

// Repeated keys are kept, which matters here because the contours and the working map both write a
// "Count" under the same prefix.
std::vector<std::string> KeysOf(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const auto& e : bag.Entries()) keys.push_back(e.key);
  return keys;
}

TEST(ContouringPersistence, BothListsWriteTheirCountAndEachReadsItsOwn) {
  Contouring c;
  Configure(c, {bkcAutoSetByIntervalCount, 1.0, 2});
  c.AutoSetContours(0, 2);  // levels 0, 1, 2 and the eight-stop rainbow
  PropertyBag bag;
  c.WriteProperties("Contouring.", bag);
  const auto keys = KeysOf(bag);
  // Five settings, a count, three contours with five keys, a second count and eight stops with
  // three keys. That puts the second "Count" at index 21 and the user map's at 46.
  ASSERT_GE(keys.size(), 5u + 1 + 15 + 1 + 24);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 7),
            (std::vector<std::string>{"Contouring.AutoSetContoursType", "Contouring.AutoSetInterval", "Contouring.AutoSetIntervalCount",
                                      "Contouring.ColorMap", "Contouring.InterpolateColors", "Contouring.Count",
                                      "Contouring.Contour0LineDrawStyle"}));
  EXPECT_EQ(keys[20], "Contouring.Contour2Color");
  EXPECT_EQ(keys[21], "Contouring.Count");
  EXPECT_EQ(keys[22], "Contouring.Color0ColorBelow");
  EXPECT_EQ(keys[45], "Contouring.Color7Value");
  EXPECT_EQ(keys[46], "Contouring.UserColorMap.Count");
  EXPECT_EQ(bag.ReadLong("Contouring.Count", 0), 3);
  // The third argument picks the occurrence of a repeated key: 0 finds the count of the contours,
  // 1 that of the working map. The contours must therefore be written before the map.
  EXPECT_EQ(bag.ReadLong("Contouring.Count", 0, 1), 8);

  PropertyBag stored;
  // Goes through the bag's contents as a saved control would, which shows that both entries named
  // "Count" survive being stored.
  stored.SetContents(bag.Contents());
  Contouring back;
  Recorder r(back.PropertyChanged);
  back.ReadProperties("Contouring.", stored);
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(ValuesOf(back), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(ColorsOf(back), ColorsOf(c));
  EXPECT_EQ(ColorsBelowOf(back), ColorsBelowOf(c));
  EXPECT_EQ(back.WorkingColorMap().Count(), 8);
  EXPECT_EQ(back.AutoSetIntervalCount(), 2);
  EXPECT_EQ(back.ColorMapType(), bkcColorMapRainbow);
}

TEST(ContouringPersistence, TheUserMapIsSavedAndBagsWithoutItStillLoad) {
  Contouring c;
  Configure(c, {bkcAutoSetOff, 1.0, 10, bkcColorMapUser});
  c.UserColorMap().RemoveAll();
  c.UserColorMap().Add(0, bkcColorNavy);
  c.UserColorMap().Add(0.3, bkcColorTeal);
  c.UserColorMap().Add(1, bkcColorGold);
  PropertyBag bag;
  c.WriteProperties("Contouring.", bag);
  Contouring back;
  // Written as "Contouring." and read back as "contouring.": the case of the letters plays no part
  // in finding a key.
  back.ReadProperties("contouring.", bag);
  ASSERT_EQ(back.UserColorMap().Count(), 3);
  EXPECT_EQ(back.UserColorMap().Item(1)->Value(), 0.3);
  EXPECT_EQ(back.UserColorMap().Item(1)->Color(), bkcColorTeal);

  // A bag written without the user map's keys leaves the map as it is.
  PropertyBag older;
  // Copies everything except the user map's keys, its count included. With that count missing the
  // map is left alone, whereas a contour list without its count is read as empty.
  for (const auto& e : bag.Entries())
    if (e.key.find("UserColorMap") == std::string::npos) older.Write(e.key, e.value);
  Contouring kept;
  kept.UserColorMap().Add(0.5, bkcColorRed);
  kept.ReadProperties("Contouring.", older);
  EXPECT_EQ(kept.UserColorMap().Count(), 3);
  EXPECT_EQ(kept.ColorMapType(), bkcColorMapUser);
}

TEST(ContouringPersistence, AnEmptyBagGivesTheReadDefaultsAndAFailedReadChangesNothing) {
  Contouring c;
  // The values used for missing keys equal those of ApplyDefaults, not those of a new object, so
  // reading an empty bag turns automatic setting on.
  c.ReadProperties("Contouring.", PropertyBag());
  EXPECT_EQ(c.AutoSetContoursType(), bkcAutoSetByIntervalCount);
  EXPECT_EQ(c.AutoSetInterval(), 1.0);
  EXPECT_EQ(c.AutoSetIntervalCount(), 10);
  EXPECT_EQ(c.ColorMapType(), bkcColorMapRainbow);
  EXPECT_EQ(c.Contours().Count(), 0);
  EXPECT_EQ(c.UserColorMap().Count(), 2);

  c.AutoSetContours(0, 10);
  PropertyBag bad;
  // A good setting placed ahead of a bad level. As the old 10 is still there after the error,
  // nothing may be stored until the whole bag has been read.
  bad.WriteLong("Contouring.AutoSetIntervalCount", 3);
  bad.WriteLong("Contouring.Count", 1);
  bad.WriteString("Contouring.Contour0Value", "x");
  EXPECT_EQ(Catch([&] { c.ReadProperties("Contouring.", bad); }).number, 13);
  EXPECT_EQ(c.AutoSetIntervalCount(), 10);
  EXPECT_EQ(c.Contours().Count(), 11);
  // Stored values go in unchecked.
  PropertyBag odd;
  odd.WriteLong("Contouring.ColorMap", 42);
  odd.WriteDouble("Contouring.AutoSetInterval", -7);
  c.ReadProperties("Contouring.", odd);
  EXPECT_EQ(c.ColorMapType(), 42);
  EXPECT_EQ(c.AutoSetInterval(), -7);
}

}  // namespace
