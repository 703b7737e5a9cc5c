// Numbers as the results show them: a channel's format where it has one, significant digits where its
// format gives every digit, and tick values next to a multiple of their step written as that multiple.
#include <gtest/gtest.h>

#include "ChannelTestSupport.h"
#include "foundation/UnitsClasses.h"
#include "platform/NumberText.h"
#include "results/NumberDisplay.h"

namespace {

using velmoraui::DisplayNumberText;

TEST(NumberDisplay, SignificantDigitsWhereTheFormatGivesEveryDigit) {
  struct Case {
    double value;
    const char* frmt;
    double step;
    const char* shown;
  };
  const Case cases[] = {
      {1867.44809139443, "General Number", 0, "1867.45"},
      {44.3577552645399, "General Number", 0, "44.3578"},
      {9138.0, "General Number", 0, "9138"},  // a whole number keeps no decimals
      {0.000123456789, "General Number", 0, "0.000123457"},
      {-0.5, "", 0, "-0.5"},
      {123456789.4, "General Number", 0, "123456789"},
      {2.5e12, "General Number", 0, "2.5E+12"},
      {-1.234567e-7, "General Number", 0, "-1.23457E-07"},
      {0, "General Number", 0, "0"},
      {-4e-7, "General Number", 0, "-4E-07"},  // no step: a small value is a value
      {1.005, "0.00", 0, "1.01"},              // a channel's own format as it stands
      {3.14159, "0.0", 0, "3.1"},
      // Tick values: a sum of steps that missed zero or a round value by a remnant.
      {-5.55112e-17, "General Number", 0.1, "0"},
      {-5.55112e-17, "0.0", 0.5, "0.0"},
      {0.30000000000000004, "General Number", 0.1, "0.3"},
      {39.99999999999999, "0.0", 10, "40.0"},
      {0.05, "General Number", 0.1, "0.05"},  // half a step is no remnant
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayNumberText(c.value, c.frmt, c.step), c.shown) << c.value << " " << c.frmt;
}

TEST(NumberDisplay, ValuesOfAUnitsClassInItsDisplayUnits) {
  results_testing::CatalogueHarness h;
  h.Built();
  // A class with a format of its own is written exactly as the converter writes it.
  h.units.SetUnits(velmora::eUCSpeed, velmora::eUCSpeed_kph);
  EXPECT_EQ(velmoraui::DisplayValueText(h.units, 20.0, velmora::eUCSpeed),
            h.units.CExtStr(platform::Variant(20.0), velmora::eUCSpeed));
  // A class without one (every digit) gets the significant digits.
  ASSERT_TRUE(velmoraui::GivesEveryDigit(h.units.Frmt(0)));
  EXPECT_EQ(velmoraui::DisplayValueText(h.units, 10867.123456789, 0), "10867.1");
}

}  // namespace
