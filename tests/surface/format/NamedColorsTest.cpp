// The named colours: red in the low byte, then green, then blue.
#include <gtest/gtest.h>

#include "format/FormatTypes.h"
#include "format/NamedColors.h"

using namespace bksurface;

namespace {

TEST(NamedColors, ValuesAreRedGreenBlueFromTheLowByte) {
  struct Case {
    const char* name;
    int32_t value;
    int32_t red, green, blue;
  };
  // Channels are listed apart from the constant so that a swapped byte shows up. RoyalBlue, for
  // example, is 65 + 105 * 256 + 225 * 65536 = 14772545.
  const Case cases[] = {
      {"Black", bkcColorBlack, 0, 0, 0},
      {"Red", bkcColorRed, 255, 0, 0},
      {"Lime", bkcColorLime, 0, 255, 0},
      {"Blue", bkcColorBlue, 0, 0, 255},
      {"RoyalBlue", bkcColorRoyalBlue, 65, 105, 225},
      {"MediumVioletRed", bkcColorMediumVioletRed, 199, 21, 133},
      {"Violet", bkcColorViolet, 238, 130, 238},
      {"DarkViolet", bkcColorDarkViolet, 148, 0, 211},
      {"DodgerBlue", bkcColorDodgerBlue, 30, 144, 255},
      {"LimeGreen", bkcColorLimeGreen, 50, 205, 50},
      {"Yellow", bkcColorYellow, 255, 255, 0},
      {"Orange", bkcColorOrange, 255, 165, 0},
      {"IndianRed", bkcColorIndianRed, 205, 92, 92},
      {"WhiteSmoke", bkcColorWhiteSmoke, 245, 245, 245},
      {"DarkBlue", bkcColorDarkBlue, 0, 0, 139},
      {"White", bkcColorWhite, 255, 255, 255},
      {"SaddleBrown", bkcColorSaddleBrown, 139, 69, 19},
      {"LightSkyBlue", bkcColorLightSkyBlue, 135, 206, 250},
      {"NavajoWhite", bkcColorNavajoWhite, 255, 222, 173},
      {"Silver", bkcColorSilver, 192, 192, 192},
      {"Tomato", bkcColorTomato, 255, 99, 71},
      {"YellowGreen", bkcColorYellowGreen, 154, 205, 50},
  };
  for (const Case& c : cases) {
    // Packing and unpacking are checked separately: Rgb must build the constant, and each of the
    // three readers must get its own channel back out of it.
    EXPECT_EQ(c.value, Rgb(c.red, c.green, c.blue)) << c.name;
    EXPECT_EQ(RedOf(c.value), c.red) << c.name;
    EXPECT_EQ(GreenOf(c.value), c.green) << c.name;
    EXPECT_EQ(BlueOf(c.value), c.blue) << c.name;
  }
}

TEST(NamedColors, TheDecimalValuesTheRendererUses) {
  struct Case {
    int32_t value, decimal;
  };
  // These literals do not pass through Rgb. If the constants and the helpers both changed to
  // another byte order together, the test above would still pass, but this one would fail:
  // DarkBlue must stay 139 * 65536 = 9109504, with blue in the third byte. Orange likewise is 255
  // + 165 * 256 = 42495.
  const Case cases[] = {{bkcColorDarkBlue, 9109504},     {bkcColorDarkViolet, 13828244},     {bkcColorDodgerBlue, 16748574},
                        {bkcColorIndianRed, 6053069},    {bkcColorLightSkyBlue, 16436871},   {bkcColorLimeGreen, 3329330},
                        {bkcColorMediumVioletRed, 8721863}, {bkcColorNavajoWhite, 11394815}, {bkcColorOrange, 42495},
                        {bkcColorRoyalBlue, 14772545},   {bkcColorSaddleBrown, 1262987},     {bkcColorSilver, 12632256},
                        {bkcColorViolet, 15631086},      {bkcColorWhite, 16777215},          {bkcColorWhiteSmoke, 16119285},
                        {bkcColorYellow, 65535}};
  for (const Case& c : cases) EXPECT_EQ(c.value, c.decimal);
  // Two names share one value here and in the next line, so a colour number alone cannot tell
  // which of the two names was used.
  EXPECT_EQ(bkcColorAqua, bkcColorCyan);
  EXPECT_EQ(bkcColorFuchsia, bkcColorMagenta);
}

}  // namespace
