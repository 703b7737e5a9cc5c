// The one-pass index of a text's fields: it must find what the stream's own lookups find, value for
// value and table for table (messages included), read by the engine's policy, and bound counts by
// the fields the text holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/FieldIndex.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"

using velmora::FieldIndex;
using velmora::ReadContext;

namespace {

/// A stream holding the text and a context of it, as a component's read sees them.
struct Read {
  explicit Read(std::string t) : text(std::move(t)) { stream.SetContents(text); }
  ReadContext Context() { return ReadContext{stream, "", false, text}; }
  std::string text;
  bku::CFileStream stream;
};

/// The value as the stream reads it: its text, TAB-separated parts joined again.
std::string StreamValue(bku::CFileStream& fs, const std::string& name) {
  const platform::Variant v = fs.GetFieldString(name);
  if (!v.IsArray()) return v.ToString();
  std::string joined;
  for (int32_t i = v.Array().LBound(); i <= v.Array().UBound(); ++i) {
    if (i > v.Array().LBound()) joined.push_back('\t');
    joined += v.Array()(i).ToString();
  }
  return joined;
}

}  // namespace

TEST(FieldIndex, FindsWhatTheStreamFinds) {
  // Texts whose fields the stream reads in ways easy to get wrong: repeated names (the first counts),
  // a "[" inside a name's brackets, empty values, values ending in blanks and line breaks of every
  // form, a table, a last field without a line end, a value holding "]".
  const std::string texts[] = {
      "[DEC SEP]\t.\r\n[A]\t1\r\n[B]\t\r\n[A]\t2\r\n[C]\t x y \t\r\n[T]\t\r\n1\t2\r\n3\t4\r\n[Z]\tend",
      "[a[b]\tone\n[b]\ttwo\r[c]\tthree]\r\n[d]\t\t\tfour\t\t\r\n\r\n",
      "noise [x]\tv1\t\tv3\r\n[y]\r\n[x]\tlater\r\n[[z]]\tw\r\n",
      "[DEC SEP]\t,\r\n[N]\t2,5\r\n[P]\t\r\n0\t1,5\r\n2,25\t3\r\n",
      // A "[" right after a name's "]" or one character later, a name opened again right after a value,
      // and texts ending one character after a "]" or on a "[" that opens no name: the next field is
      // found from where the last one ends.
      "[A][B]\tx\r\n[C]\ty\r\n",
      "[A]\t[B]\tv\r\n[C][",
      "[A][[B]\tv\r\n[C]x",
      "[A]]\t1\r\n[B]\t2[C]\t3\r\n[Z]\t]",
      "[A]\t1\r\n[B]",
  };
  // Names hold neither "[" nor "]", as the format says.
  const std::vector<std::string> names = {"DEC SEP", "A", "B", "C", "T", "Z", "b", "c", "d", "x", "y", "z", "N", "P", "missing"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Read r(text);
    testing_support::RecordingSink sink;
    const FieldIndex index(r.Context());
    for (const std::string& name : names) {
      EXPECT_EQ(index.Exists(name), r.stream.FieldExists(name)) << name;
      EXPECT_EQ(std::string(index.Value(name)), StreamValue(r.stream, name)) << name;
      const platform::Variant mine = index.Table2d(name);
      const platform::Variant theirs = r.stream.GetTable2d(name);
      ASSERT_EQ(mine.IsArray(), theirs.IsArray()) << name;
      if (!mine.IsArray()) continue;
      ASSERT_EQ(mine.Array().UBound(1), theirs.Array().UBound(1)) << name;
      ASSERT_EQ(mine.Array().UBound(2), theirs.Array().UBound(2)) << name;
      for (int32_t i = 0; i <= mine.Array().UBound(1); ++i)
        for (int32_t j = 0; j <= mine.Array().UBound(2); ++j)
          EXPECT_EQ(mine.Array()(i, j).ToDouble(), theirs.Array()(i, j).ToDouble()) << name << " " << i << "," << j;
    }
  }
}

TEST(FieldIndex, ReadsByTheEnginesPolicy) {
  Read r("[DEC SEP]\t,\r\n[N]\t2,5\r\n[E]\t\r\n[L]\t1\t2\r\n[W]\tabc\r\n[F]\tTrue\r\n[X]\tmaybe\r\n");
  const FieldIndex index(r.Context());
  double n = 7;
  index.ReadNumber("N", n);
  EXPECT_EQ(n, 2.5) << "the text's own decimal separator";
  double e = 7;
  index.ReadNumber("E", e);
  index.ReadNumber("absent", e);
  EXPECT_EQ(e, 7) << "empty and absent keep the value";
  struct Case {
    const char* name;
    const char* said;
  };
  for (const Case& c : {Case{"L", "holds a list"}, Case{"W", "\"abc\", which is not a number"}}) {
    double v = 0;
    const platform::Error error = testing_support::RaisedBy([&] { index.ReadNumber(c.name, v); });
    EXPECT_EQ(error.Number(), platform::err::kTypeMismatch) << c.name;
    EXPECT_NE(error.Description().find(std::string("\"") + c.name + "\""), std::string::npos) << error.Description();
    EXPECT_NE(error.Description().find(c.said), std::string::npos) << error.Description();
  }
  EXPECT_TRUE(index.FlagOf("F", index.Value("F")));
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { (void)index.FlagOf("X", index.Value("X")); }),
            platform::err::kTypeMismatch);
  EXPECT_EQ(index.NumberOf("L", index.Parts("L")[1]), 2);

  // A text its field could not be written with is refused as it is read: one running over a line break,
  // and one whose "[" stands right after its name's "]" (the stream reads it as the value's first character).
  Read broken("[T]\tfirst line\r\nsecond line\r\n[V][x \tname\r\n[U]\tfine\r\n");
  const FieldIndex brokenIndex(broken.Context());
  ASSERT_EQ(std::string(brokenIndex.Value("V")), "[x \tname");
  std::string t = "kept";
  for (const char* name : {"T", "V"}) {
    const platform::Error error = testing_support::RaisedBy([&] { brokenIndex.ReadText(name, t); });
    EXPECT_EQ(error.Number(), platform::err::kTypeMismatch) << name;
    EXPECT_NE(error.Description().find(std::string("\"") + name + "\""), std::string::npos) << error.Description();
    EXPECT_EQ(t, "kept") << name;
  }
  brokenIndex.ReadText("U", t);
  EXPECT_EQ(t, "fine");
}

TEST(FieldIndex, CountsAreBoundedByTheFieldsOfTheText) {
  Read r("[DEC SEP]\t.\r\n[COUNT]\t3\r\n[HUGE]\t10000000\r\n[NEGATIVE]\t-1\r\n");
  const FieldIndex index(r.Context());
  EXPECT_EQ(index.FieldCount(), 4u);
  EXPECT_EQ(index.ReadCount("COUNT", 0), 3);
  EXPECT_EQ(index.ReadCount("absent", 2), 2);
  EXPECT_EQ(index.ReadCount("NEGATIVE", 0), -1);
  const platform::Error error = testing_support::RaisedBy([&] { index.ReadCount("HUGE", 0); });
  EXPECT_EQ(error.Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_NE(error.Description().find("\"HUGE\""), std::string::npos) << error.Description();
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { index.CheckCount("COUNT", 3, 2); }), platform::err::kSubscriptOutOfRange)
      << "three items of two fields each";
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { index.CheckCount("COUNT", 2, 2); }), 0);
}

TEST(FieldIndex, ThreeDimensionalTablesReadAsTheStreamReadsThem) {
  const std::string pages =
      "[DEC SEP]\t.\r\n[M PAGE 1]\t\r\n1\t0\t1\r\n1000\t5\t6\r\n[OTHER]\t9\r\n[M PAGE 2]\t\r\n2\t0\t1\r\n1000\t7\t8\r\n";
  struct Case {
    const char* what;
    std::string text;
    int32_t rows, cols, pages;
  };
  const Case cases[] = {
      {"whole", pages, 1, 2, 2},
      {"fewer pages than the text holds", pages, 1, 2, 1},
      {"a page missing", pages, 1, 2, 3},
      {"more rows than a page holds", pages, 2, 2, 2},
      {"a page cut short", pages.substr(0, pages.size() - 4) + "\r\n", 1, 2, 2},
      {"end indices beyond the text", pages, 1000, 1000, 2},
      {"negative end indices", pages, -1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read r(c.text);
    testing_support::RecordingSink sink;
    const FieldIndex index(r.Context());
    const platform::Variant mine = index.Table3d("M", c.rows, c.cols, c.pages);
    const std::vector<platform::MessageRequest> myMessages = sink.Messages();
    sink.Clear();
    const platform::Variant theirs = r.stream.GetTable3d("M", c.rows, c.cols, c.pages);
    ASSERT_EQ(myMessages.size(), sink.Messages().size());
    for (std::size_t k = 0; k < myMessages.size(); ++k) EXPECT_EQ(myMessages[k].prompt, sink.Messages()[k].prompt);
    ASSERT_EQ(mine.IsArray(), theirs.IsArray());
    if (!mine.IsArray()) continue;
    for (int32_t k = 0; k <= c.pages; ++k)
      for (int32_t i = 0; i <= c.rows; ++i)
        for (int32_t j = 0; j <= c.cols; ++j)
          EXPECT_EQ(mine.Array()(i, j, k).ToDouble(), theirs.Array()(i, j, k).ToDouble()) << i << j << k;
  }
}
