// Energy-function codes: their text, the parser of typed entries (signs, abbreviations, case, numbers,
// unknown words), the numbers that name no functions, the message about unknown words, and a very long
// entry.
#include <gtest/gtest.h>

#include <string>

#include "editors/track/EnergyFunction.h"
#include "results/TrackMapGeometry.h"

namespace {

namespace ef = velmoraui::editors::energyfunction;

// A code is the started set plus 1000 times the cancelled set, each a sum of Boost 1, Lift 2,
// Regen 4, Motor 8 and Priority 16. So 4003 starts 1 + 2 and cancels 4. In 1600 the remainder 600
// contains 8 and 16 among its bits, and only those two are named.
TEST(EnergyFunction, CodesReadAsStartedThenCancelledFunctions) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {{0, ""},
               {4003, "+Boost+Lift/-Regen"},
               {2000, "-Lift"},
               {16, "+Priority"},
               {3000, "-Boost-Lift"},
               {31, "+Boost+Lift+Regen+Motor+Priority"},
               {1600, "+Motor+Priority/-Boost"},  // 600 started: the thousands are the cancelled set
               {48, "+Priority"}};               // bits above 16 are not shown
  for (const auto& c : cases) EXPECT_EQ(ef::Text(c.code), c.text) << c.code;
}

// A sign is needed before a word, and the last sign before it counts, so "+-boost" cancels. Any
// leading part of a name will do, but extra letters make it unknown. A bare number is taken as the
// code itself. An empty entry is no error, while a lone "+" counts as nothing recognised.
TEST(EnergyFunction, TypedEntriesParseToTheirCodes) {
  const struct {
    const char* typed;
    int32_t code;
    const char* unknown;
    bool nothing;
  } cases[] = {{"+b -r", 4001, "", false},
               {"+Boost,+Lift", 3, "", false},
               {"+lift-boost", 1002, "", false},
               {"-BOOST", 1000, "", false},
               {"- boost", 1000, "", false},
               {"++ +boost", 1, "", false},
               {"+-boost", 1000, "", false},
               {"boost", 0, "boost", true},
               {"+boost +turbo", 1, "turbo", false},
               {"+", 0, "", true},
               {"+boostx", 0, "boostx", true},
               {"+bo", 1, "", false},
               {"+boo+lift", 3, "", false},
               {"2005", 2005, "", false},
               {"", 0, "", false},
               {"+m/-p", 16008, "", false},
               {"hello +MOT world", 8, "hello  world", false}};
  for (const auto& c : cases) {
    const ef::Parsed p = ef::Parse(c.typed);
    EXPECT_EQ(p.code, c.code) << c.typed;
    EXPECT_EQ(p.unknown, c.unknown) << c.typed;
    EXPECT_EQ(p.nothingRecognised, c.nothing) << c.typed;
  }
  EXPECT_EQ(ef::Text(ef::Parse("2005").code), "+Boost+Regen/-Lift");
}

// Each set may be at most 31, the sum of all five functions. So 32 and 33000 fail, and 1600 fails
// for its 600, although Text can still show that code. The largest number accepted is 31031.
TEST(EnergyFunction, NumbersThatNameNoFunctionsAreRefusedAsUnknown) {
  for (const char* typed : {"-3", "32", "1600", "33000", "1e12", "999999"}) {
    const ef::Parsed p = ef::Parse(typed);
    EXPECT_EQ(p.code, 0) << typed;
    EXPECT_TRUE(p.nothingRecognised) << typed;
    EXPECT_EQ(p.unknown, typed);
  }
  EXPECT_EQ(ef::Parse("31031").code, 31031);
  EXPECT_EQ(ef::Parse("2.5").code, 2);  // halves to even
}

TEST(EnergyFunction, TheMessageListsUnknownWordsUnderItsHeading) {
  EXPECT_EQ(ef::UnknownMessage(ef::Parse("+boost")), "");
  EXPECT_EQ(ef::UnknownMessage(ef::Parse("")), "");
  const std::string all = ef::UnknownMessage(ef::Parse("boost"));
  EXPECT_EQ(all,
            "All functions entered were unknown:\r\n\r\n      boost\r\n\r\nKnown energy functions are below; multiple "
            "entries may be separated with spaces.\r\nFunctions must be preceded by + to start or - to cancel; they "
            "are case-insensitive, and may be abbreviated:\r\n\r\n      Boost  Lift  Regen  Motor  Priority");
  // A lone sign leaves no word to list, so the help follows the heading directly. Searching
  // backwards from position 0 makes this a test of how the message begins.
  const std::string lone = ef::UnknownMessage(ef::Parse("+"));
  EXPECT_EQ(lone.rfind("All functions entered were unknown:\r\n\r\nKnown", 0), 0u) << lone;
  const std::string some = ef::UnknownMessage(ef::Parse("+boost +turbo x"));
  EXPECT_EQ(some.rfind("The following unknown energy functions were ignored:\r\n\r\n      turbo  x\r\n", 0), 0u);
}

TEST(EnergyFunction, AVeryLongEntryIsParsedWhole) {
  std::string typed;
  while (typed.size() < 10000) typed += "+boost -lift wind ";
  const ef::Parsed p = ef::Parse(typed);
  // Repeats set the same bits again and are not added up, so hundreds of them still give 1 + 2000.
  EXPECT_EQ(p.code, 2001);
  EXPECT_EQ(p.unknown.substr(0, 10), "wind  wind");
  // One unknown word of 10000 letters must come back whole, without being cut.
  const std::string word(10000, 'q');
  EXPECT_EQ(ef::Parse("+" + word).unknown, word);
}

TEST(EnergyFunction, TheMapColoursTakeTheThousandsAsTheCancelledSet) {
  // Each call writes this flag, so it is checked after every one; it goes back to false when a
  // started function decides the colour.
  bool cancel = false;
  EXPECT_EQ(velmoraui::trackmap::EnergyFunctionColour(1, cancel), 32768);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(velmoraui::trackmap::EnergyFunctionColour(2000, cancel), 8421376);
  EXPECT_TRUE(cancel);
  // 1600: Motor and Priority started, Boost cancelled; rounding 1.6 would have called it a Lift cancel.
  EXPECT_EQ(velmoraui::trackmap::EnergyFunctionColour(1600, cancel), 8388608);
  EXPECT_FALSE(cancel);
  // The started part names nothing, so the cancelled Boost gives the colour. It is the same number
  // as for a started Boost, and only the flag tells the two apart.
  EXPECT_EQ(velmoraui::trackmap::EnergyFunctionColour(1512, cancel), 32768);  // 512 starts nothing known
  EXPECT_TRUE(cancel);
}

}  // namespace
