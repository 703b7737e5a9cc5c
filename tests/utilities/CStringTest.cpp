// Tests of the text routines: command-line parsing and lookup, bracketed text, run replacement,
// trimming, splitting, and the class's own self-tests.
#include "utilities/CString.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Shell.h"

namespace {

using platform::Variant;
using Args = std::vector<std::optional<std::string>>;

// The elements of a parsed command line from index 1 (nullopt for an element without a value),
// after checking that element 0 is empty and the array starts at 0.
Args ArgumentsOf(const Variant& parsed) {
  const auto& a = parsed.Array();
  EXPECT_EQ(a.LBound(), 0);
  EXPECT_TRUE(a(0).IsEmpty());
  Args out;
  for (int32_t i = 1; i <= a.UBound(); ++i) {
    if (a(i).IsEmpty()) out.push_back(std::nullopt);
    else out.push_back(a(i).StringRef());
  }
  return out;
}

// The parts of a split result, after checking that it is a 0-based array of texts.
std::vector<std::string> PartsOf(const Variant& split) {
  const auto& a = split.Array();
  EXPECT_EQ(a.LBound(), 0);
  std::vector<std::string> out;
  for (int32_t i = a.LBound(); i <= a.UBound(); ++i) {
    EXPECT_TRUE(a(i).IsString()) << "element " << i;
    out.push_back(a(i).StringRef());
  }
  return out;
}

TEST(CStringCommandLine, ParsesArgumentsAsTheRulesSay) {
  struct Case {
    const char* line;
    Args expected;
  };
  const Case cases[] = {
      {"", {}},
      {"    ", {}},
      {"a   b", {"a", "b"}},
      {"ab\"cd", {"abcd"}},                // a quote inside an unquoted argument is dropped
      {"\"ab\"cd", {"ab", "cd"}},          // a closing quote ends the argument at once
      {"\"a b\"  c", {"a b", "c"}},
      {"\"\" x", {std::nullopt, "x"}},     // two quotes: an index without a value
      {"\"open to the end", {"open to the end"}},
      {"a\tb c", {"a\tb", "c"}},           // only the blank separates
      {"\"/q1\" /s2 /s3 \"/q 4\"", {"/q1", "/s2", "/s3", "/q 4"}},
      {"/s1 /s2 /s3 \"/q 4\"", {"/s1", "/s2", "/s3", "/q 4"}},
      {"x \"25°C\"", {"x", "25°C"}},
  };
  bku::CString s;
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOf(s.CommandLineArgumentsParse(true, c.line)), c.expected) << c.line;
}

TEST(CStringCommandLine, OutsideTestModeParsesTheProcessCommandLine) {
  bku::CString s;
  const Variant own = s.CommandLineArgumentsParse(false, "ignored \"test text\"");
  const Variant expected = s.CommandLineArgumentsParse(true, platform::ProcessCommandLine());
  EXPECT_EQ(ArgumentsOf(own), ArgumentsOf(expected));
}

TEST(CStringCommandLine, ArgumentIndexIgnoresCaseAndAnswersZeroWhenMissing) {
  bku::CString s;
  const Variant args = s.CommandLineArgumentsParse(true, "/no_gui /INPUT_FILEPATH \"my event.evt\" /Ä");
  EXPECT_EQ(s.CommandLineArgumentIndex(args, "/input_filepath"), 2);
  EXPECT_EQ(s.CommandLineArgumentIndex(args, "/NO_GUI"), 1);
  EXPECT_EQ(s.CommandLineArgumentIndex(args, "MY EVENT.EVT"), 3);
  EXPECT_EQ(s.CommandLineArgumentIndex(args, "/ä"), 4);
  EXPECT_EQ(s.CommandLineArgumentIndex(args, "/output_filepath"), 0);
  EXPECT_EQ(s.CommandLineArgumentIndex(args, "/input"), 0);
}

TEST(CStringCommandLine, ArgumentIndexRequiresAnArray) {
  bku::CString s;
  try {
    s.CommandLineArgumentIndex(Variant("/no_gui"), "/no_gui");
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kTypeMismatch);
  }
}

TEST(CStringMidBracketed, TakesTheTextBetweenTheBrackets) {
  struct Case {
    const char* text;
    const char* open;
    const char* close;
    const char* expected;
  };
  const Case cases[] = {
      {"q;lwefj;alf<goodbit>poaifasf", "<", ">", "goodbit"},
      {"q;lwefj;alf'goodbit'poaifasf", "'", "'", "goodbit"},
      {"a<b", "<", ">", ""},              // no closing bracket
      {"a>b<c", "<", ">", ""},            // the closing bracket only before the opening one
      {"ab>c", "<", ">", "ab"},           // no opening bracket: the text before the closing one
      {"x<<in>y", "<<", ">", "<in"},      // a long opening bracket: from its second character
      {"a<>b", "<", ">", ""},
      {"x«inner»y", "«", "»", "inner"},   // brackets of several bytes are single characters
      {"", "<", ">", ""},
  };
  bku::CString s;
  for (const Case& c : cases) EXPECT_EQ(s.MidBracketed(c.text, c.open, c.close), c.expected) << c.text;
}

TEST(CStringReplaceMulti, ReplacesEachRunOnce) {
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    const char* expected;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"aaaa", "", "", "aaaa"},
      {"aaaa", "a", "", ""},
      {"aaabaaaba", "a", "x", "xbxbx"},
      {"a\r\n\r\n\r\nb", "\r\n", ": ", "a: b"},
      {"ababXab", "ab", "-", "-X-"},
      {"no match", "z", "y", "no match"},
      {"x\t\t\ty", "\t", " ", "x y"},
  };
  bku::CString s;
  for (const Case& c : cases) EXPECT_EQ(s.ReplaceMulti(c.text, c.find, c.with), c.expected) << c.text;
}

TEST(CStringRTrimMulti, TrimsListedCharactersFromTheEnd) {
  struct Case {
    const char* text;
    Variant list;
    const char* expected;
  };
  const Case cases[] = {
      {"   mid   ", Variant::List({""}), "   mid   "},
      {"   mid   ", Variant::List({" "}), "   mid"},
      {"   midx", Variant::List({"x"}), "   mid"},
      {"   midxyz", Variant::List({"y", "z"}), "   midx"},
      {"   midxyz", Variant::List({"z", "y"}), "   midx"},
      {"abx", Variant::List({"x", "x"}), "a"},        // the same character twice removes two in one pass
      {"abc", Variant::List({"bc"}), "abc"},          // entries longer than one character never match
      {"text\r\n\r\n", Variant::List({"\r", "\n"}), "text"},
      {"25°°", Variant::List({"°"}), "25"},           // a character of several bytes is removed whole
      {"", Variant::List({""}), ""},                  // ends: nothing left to remove
      {"xx", Variant::List({"", "x"}), ""},
  };
  bku::CString s;
  for (const Case& c : cases) EXPECT_EQ(s.RTrimMulti(c.text, c.list), c.expected) << c.text;
}

TEST(CStringSplit5, SplitsWithLimitComparisonAndCollapsing) {
  struct Case {
    const char* text;
    const char* delimiter;
    int32_t limit;
    bku::ECompareMethod compare;
    bool collapse;
    std::vector<std::string> expected;
  };
  using bku::vbBinaryCompare;
  using bku::vbTextCompare;
  const Case cases[] = {
      {"a,b,c", ",", -1, vbBinaryCompare, false, {"a", "b", "c"}},
      {"a,b,c", ",", 2, vbBinaryCompare, false, {"a", "b"}},
      {",a", ",", -1, vbBinaryCompare, false, {"", "a"}},
      {",a", ",", -1, vbBinaryCompare, true, {"a"}},
      {"a,b,", ",", -1, vbBinaryCompare, false, {"a", "b"}},
      {"a,,b", ",", -1, vbBinaryCompare, false, {"a", "", "b"}},
      {"a,,b", ",", -1, vbBinaryCompare, true, {"a", "b"}},
      {"", ",", -1, vbBinaryCompare, false, {""}},
      {"a::b", "::", -1, vbBinaryCompare, false, {"a", "b"}},
      {"aXbxc", "x", -1, vbTextCompare, false, {"a", "b", "c"}},
      {"aXbxc", "x", -1, vbBinaryCompare, false, {"aXb", "c"}},
      {"1ÄB2äb3", "äb", -1, vbTextCompare, false, {"1", "2", "3"}},
      {"abc", "", -1, vbBinaryCompare, false, {"abc"}},  // an empty delimiter: one part, and the split ends
      {"abc", "", -1, vbBinaryCompare, true, {"abc"}},
      {"a,b", ",", 0, vbBinaryCompare, false, {}},       // a limit of 0: no part
      {",,,", ",", -1, vbBinaryCompare, true, {}},       // delimiters only, collapsed: no part
  };
  bku::CString s;
  for (const Case& c : cases)
    EXPECT_EQ(PartsOf(s.Split5(c.text, c.delimiter, c.limit, c.compare, c.collapse)), c.expected)
        << c.text << " / " << c.delimiter;
}

TEST(CStringSplitMulti, SplitsAtEveryDelimiter) {
  struct Case {
    const char* text;
    const char* delimiter;
    bool collapse;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"1 2 3 4", "", false, {"1 2 3 4"}},
      {"1 2 3 4", " ", false, {"1", "2", "3", "4"}},
      {"1 2  3 4", " ", false, {"1", "2", "", "3", "4"}},
      {"1 2  3 4", " ", true, {"1", "2", "3", "4"}},
      {"a,", ",", false, {"a", ""}},
      {"", ",", false, {}},
      {"", ",", true, {}},       // no non-empty part: no element at all
      {",,", ",", true, {}},
      {"a<>b<>", "<>", true, {"a", "b"}},
  };
  bku::CString s;
  for (const Case& c : cases)
    EXPECT_EQ(PartsOf(s.SplitMulti(c.text, c.delimiter, c.collapse)), c.expected) << c.text << " / " << c.delimiter;
}

TEST(CStringSelfTest, PassesAndAnswersAnEmptyVariant) {
  bku::CString s;
  bku::TestList failed{"earlier"};
  const Variant result = s.SelfTest_Main(failed);
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(failed, bku::TestList{"earlier"});
}

}  // namespace
