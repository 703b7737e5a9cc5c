// Case folding of UTF-8 texts from Windows-1252 files.
#include <gtest/gtest.h>

#include "platform/Text.h"

TEST(Text, FoldsAsciiAndWindows1252LettersKeepingByteLengths) {
  EXPECT_TRUE(platform::EqualsIgnoreCase("Front.TD1", "front.td1"));
  EXPECT_TRUE(platform::EqualsIgnoreCase("\u00C4RGER \u0160\u0152\u017D\u0178", "\u00E4rger \u0161\u0153\u017E\u00FF"));
  EXPECT_FALSE(platform::EqualsIgnoreCase("\u00D7", "\u00F7"));  // the multiplication sign is no letter
  EXPECT_FALSE(platform::EqualsIgnoreCase("abc", "abcd"));
  EXPECT_EQ(platform::FoldCase("A\u00C9z").size(), std::string("A\u00C9z").size());
  EXPECT_EQ(platform::Utf8CharLength("a\u00E9\u20AC", 1), 2u);
  EXPECT_EQ(platform::Utf8CharLength("a\u00E9\u20AC", 3), 3u);
}
