// Windows-1252 conversion.
#include <gtest/gtest.h>

#include "platform/CodePage.h"

TEST(CodePage, DegreeAndMicroSignsRoundTrip) {
  const std::string bytes = "Temp \xB0" "C, 5 \xB5m, \x80 \x96";
  const std::string utf8 = platform::Cp1252ToUtf8(bytes);
  EXPECT_EQ(utf8, "Temp \u00B0C, 5 \u00B5m, \u20AC \u2013");
  EXPECT_EQ(platform::Utf8ToCp1252(utf8), bytes);
}

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
}

TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(platform::Utf8ToCp1252("\u03A9 \U0001F600 a"), "? ? a");
  EXPECT_EQ(platform::Utf8ToCp1252("bad \xC3 end"), "bad ? end");  // malformed UTF-8
}

TEST(CodePage, OneCharacterAtATimeStepsOverWholeCharacters) {
  const std::string_view text = "a\u20AC\xC3 \U0001F600";
  struct Step { unsigned char byte; std::size_t pos; };
  const Step steps[] = {{'a', 1}, {0x80, 4}, {'?', 5}, {' ', 6}, {'?', 10}};
  std::size_t pos = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(platform::NextCp1252Byte(text, pos), s.byte);
    EXPECT_EQ(pos, s.pos);
  }
}

// ASCII runs are copied in pieces of eight bytes: a byte above 0x7F at any place of a text of up to three
// pieces (and of each length of the tail) converts to its character, the text around it unchanged.
TEST(CodePage, AByteAboveAsciiAnywhereInARunConvertsToItsCharacter) {
  for (std::size_t length = 1; length <= 25; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      const struct {
        char byte;
        const char* utf8;
      } cases[] = {{'\x80', "\u20AC"}, {'\x9F', "\u0178"}, {'\xA0', "\u00A0"}, {'\xFF', "\u00FF"}, {'\x7F', "\x7F"}};
      for (const auto& c : cases) {
        std::string bytes(length, 'x');
        bytes[at] = c.byte;
        const std::string want = std::string(at, 'x') + c.utf8 + std::string(length - at - 1, 'x');
        EXPECT_EQ(platform::Cp1252ToUtf8(bytes), want) << "length " << length << ", byte at " << at;
      }
    }
  }
  EXPECT_EQ(platform::Cp1252ToUtf8(std::string(17, '\xE9')).size(), 34u);
  EXPECT_EQ(platform::Cp1252ToUtf8(""), "");
}
