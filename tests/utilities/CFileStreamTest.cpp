// CFileStream fields and whole files: the text layout, lists and defaults, replacing and removing,
// damaged texts, Windows-1252 files, appending, write failures and the files' decimal separators.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/NumberTextGeneral.h"
#include "platform/NumberWriting.h"
#include "utilities/CFileStream.h"

using bku::CFileStream;
using platform::Bounds;
using platform::Variant;
using platform::VariantArray;
using platform::VarType;
using testing_support::DecimalSeparatorScope;
using testing_support::ReadBytes;
using testing_support::RecordingSink;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

Variant List(std::initializer_list<Variant> items, int32_t lower = 0) {
  return Variant(VariantArray::FromList(items, lower));
}

std::optional<platform::Error> ErrorOf(auto&& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e;
  }
  return std::nullopt;
}

// The texts of a 1-D array from 0, or {"<scalar>"} marked so for a scalar text.
std::vector<std::string> Texts(const Variant& v) {
  if (v.IsString()) return {"scalar:" + v.StringRef()};
  std::vector<std::string> out;
  const VariantArray& a = v.Array();
  EXPECT_EQ(a.LBound(1), 0);
  for (int32_t i = 0; i <= a.UBound(1); ++i) out.push_back(a(i).ToString());
  return out;
}

std::vector<std::string> Prompts(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& m : sink.Messages()) out.push_back(m.prompt);
  return out;
}

CFileStream StreamOf(const std::string& text) {
  CFileStream fs;
  fs.SetContents(text);
  return fs;
}

// The lines a stream's text should hold, kept as a plain list: a field added replaces the first line of its
// name and goes last, a removal takes the first line of the name.
class PlainLines {
public:
  explicit PlainLines(std::vector<std::pair<std::string, std::string>> lines = {}) : lines_(std::move(lines)) {}
  bool Remove(const std::string& name) {
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
      if (it->first != name) continue;
      lines_.erase(it);
      return true;
    }
    return false;
  }
  /// Adds the field to the stream and to the list.
  void Add(CFileStream& fs, const std::string& name, const std::string& value) {
    fs.AddField(name, Variant(value));
    Remove(name);
    lines_.emplace_back(name, value);
  }
  std::string Text() const {
    std::string text;
    for (const auto& [name, value] : lines_) text += "[" + name + "]\t" + value + "\r\n";
    return text;
  }

private:
  std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace

TEST(CFileStreamLayout, FieldsStandInOrderAsLinesOfTabbedValues) {
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("  UNITS 1.0 ", {"UNITS 0.9"});
  fs.AddField("one", Variant(1.5));
  fs.AddField("list", List({"a", 2, 2.5, Variant()}));
  fs.AddField("empty", Variant(""));
  fs.AddField("no values", Variant(VariantArray(Bounds{0, -1})));
  fs.AddField("whole", Variant(7));
  fs.AddField("single", Variant(1.2f));
  fs.AddField("tiny", Variant(-2.5e-20));
  fs.AddField("flag", Variant(true));
  fs.AddField("Mixed Case", Variant("x"));
  EXPECT_EQ(fs.GetContents(),
            "[DEC SEP]\t.\r\n[FILEVERSION]\tUNITS 1.0\r\n[one]\t1.5\r\n[list]\ta\t2\t2.5\t\r\n[empty]\t\r\n"
            "[no values]\r\n[whole]\t7\r\n[single]\t1.2\r\n[tiny]\t-2.5E-20\r\n[flag]\tTrue\r\n[Mixed Case]\tx\r\n");
  EXPECT_EQ(Texts(fs.GetFieldString("list")), (std::vector<std::string>{"a", "2", "2.5"}));
  EXPECT_EQ(fs.GetFieldNumber("tiny").ToDouble(), -2.5e-20);
}

TEST(CFileStreamLayout, NewObjectAndTextsWithoutSpecialFieldsGetThemAppended) {
  {
    DecimalSeparatorScope comma(',');
    CFileStream fresh;
    EXPECT_EQ(fresh.GetContents(), "[FILEVERSION]\t\r\n[DEC SEP]\t,\r\n");
  }
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("CHASSIS 3.1", {});
  fs.SetContents("[A]\t1\r\n");
  EXPECT_EQ(fs.GetContents(), "[A]\t1\r\n[FILEVERSION]\tCHASSIS 3.1\r\n[DEC SEP]\t.\r\n");
  // A text that has both keeps its own, wherever they stand.
  fs.SetContents("[A]\t1\r\n[DEC SEP]\t,\r\n[FILEVERSION]\tX 1\r\n");
  EXPECT_EQ(fs.GetContents(), "[A]\t1\r\n[DEC SEP]\t,\r\n[FILEVERSION]\tX 1\r\n");
}

TEST(CFileStreamLayout, AnEmptySpecialFieldIsFilledWhereItStandsAndStaysTheOneRead) {
  // The first tag of a name is the one read: filling an empty one by a line at the end would let a later
  // tag of the name (here a separator "," or a list) be read after the text is taken.
  DecimalSeparatorScope dot('.');
  struct Case {
    const char* text;
    const char* contents;
  };
  const Case cases[] = {
      {"[DEC SEP]\t\r\n[FILEVERSION]\tX 1\r\n[T]\t\r\n1,5\t2\r\n[DEC SEP]\t,\r\n",
       "[DEC SEP]\t.\r\n[FILEVERSION]\tX 1\r\n[T]\t\r\n1,5\t2\r\n[DEC SEP]\t,\r\n"},
      {"[DEC SEP]\t \r\n[FILEVERSION]\tX 1\r\n[DEC SEP]\ta\tb\r\n",
       "[DEC SEP]\t.\r\n[FILEVERSION]\tX 1\r\n[DEC SEP]\ta\tb\r\n"},
      {"[DEC SEP]\r\n[FILEVERSION]\tX 1\r\n[DEC SEP]\t,\r\n",
       "[DEC SEP]\t.\r\n[FILEVERSION]\tX 1\r\n[DEC SEP]\t,\r\n"},
      {"[FILEVERSION]\t\r\n[DEC SEP]\t.\r\n[FILEVERSION]\tOLD 1\r\n",
       "[FILEVERSION]\tCHASSIS 3.1\r\n[DEC SEP]\t.\r\n[FILEVERSION]\tOLD 1\r\n"},
  };
  for (const Case& c : cases) {
    CFileStream fs;
    fs.Initialise("CHASSIS 3.1", {});
    fs.SetContents(c.text);
    EXPECT_EQ(fs.GetContents(), c.contents) << c.text;
    EXPECT_EQ(Texts(fs.GetFieldString("DEC SEP")), std::vector<std::string>{"scalar:."}) << c.text;
    EXPECT_EQ(fs.GetContents(), c.contents) << "taken twice: " << c.text;
  }
  CFileStream fs;
  fs.Initialise("CHASSIS 3.1", {});
  fs.SetContents("[DEC SEP]\t\r\n[FILEVERSION]\tX 1\r\n[T]\t\r\n1.5\t2\r\n[DEC SEP]\ta\tb\r\n");
  fs.GetContents();
  const Variant table = fs.GetTable2d("T");  // a separator that is a list refuses every table
  ASSERT_TRUE(table.IsArray());
  EXPECT_EQ(table.Array()(0, 0).ToDouble(), 1.5);
  EXPECT_EQ(fs.FileVersion(), "X 1");
}

TEST(CFileStreamFields, ListsAndValuesReadBackAsTheReaderTrimsThem) {
  struct Case {
    Variant written;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {List({"", "x"}), {"scalar:x"}},
      {List({"x", "y", ""}), {"x", "y"}},
      {List({"only"}), {"scalar:only"}},
      {Variant("a\tb"), {"a", "b"}},
      {Variant("  leading blanks"), {"scalar:  leading blanks"}},
      {Variant("\t\tleading tabs"), {"scalar:leading tabs"}},
      {Variant("trailing \t "), {"scalar:trailing"}},
      {Variant("a\t\tc"), {"a", "", "c"}},
  };
  for (const Case& c : cases) {
    CFileStream fs;
    fs.Initialise("T 1", {});
    fs.AddField("f", c.written);
    fs.AddField("next", Variant("n"));
    EXPECT_EQ(Texts(fs.GetFieldString("f")), c.read) << fs.GetContents();
    EXPECT_EQ(fs.GetFieldString("next").StringRef(), "n");
  }
}

TEST(CFileStreamFields, FirstOccurrenceWinsAndNamesAreCaseSensitive) {
  CFileStream fs = StreamOf("[A]\t1\r\n[a]\t2\r\n[A]\t3\r\n[X]\tab[c]\r\n");
  EXPECT_EQ(fs.GetFieldNumber("A").ToDouble(), 1);
  EXPECT_EQ(fs.GetFieldNumber("a").ToDouble(), 2);
  EXPECT_EQ(fs.GetFieldString("X").StringRef(), "ab");  // a value ends at the next "["
  fs.AddField("A", Variant(4));                         // replaces the first; the older second now hides it
  EXPECT_EQ(fs.GetContents().rfind("[a]\t2\r\n[A]\t3\r\n[X]\tab[c]\r\n[A]\t4\r\n[FILEVERSION]", 0), 0u);
  EXPECT_EQ(fs.GetFieldNumber("A").ToDouble(), 3);
}

TEST(CFileStreamFields, RemoveFieldTakesOutExactlyTheFirstFieldAndItsLineEnd) {
  struct Case {
    const char* text;
    const char* name;
    bool removed;
    const char* after;
  };
  const Case cases[] = {
      {"[A]\t1\r\n[B]\t2\r\n[C]\t3\r\n", "B", true, "[A]\t1\r\n[C]\t3\r\n"},
      {"[A]\t1\r\n[B]\t2\r\n", "B", true, "[A]\t1\r\n"},
      {"[A]\t1\r\n[B]\t2\r\n[B]\t9\r\n", "B", true, "[A]\t1\r\n[B]\t9\r\n"},
      {"[A]\t1\r\n", "Z", false, "[A]\t1\r\n"},
      {"[A]\t1\r\n", "a", false, "[A]\t1\r\n"},
      // a field without values (written from an empty list) does not take the next field's "[" with it
      {"[E]\r\n[B]\t2\r\n", "E", true, "[B]\t2\r\n"},
      {"[T]\t\r\n1\t2\r\n3\t4\r\n[B]\t2\r\n", "T", true, "[B]\t2\r\n"},
      // lines ended by a lone LF or CR, or no line end before the next field
      {"[A]\t1\n[B]\t2\n", "A", true, "[B]\t2\n"},
      {"[A]\t1\r[B]\t2\r", "A", true, "[B]\t2\r"},
      {"[A]\t1[B]\t2\r\n", "A", true, "[B]\t2\r\n"},
  };
  for (const Case& c : cases) {
    CFileStream fs = StreamOf(c.text);
    EXPECT_EQ(fs.RemoveField(c.name), c.removed) << c.text;
    fs.AddField("FILEVERSION", Variant("v"));
    fs.AddField("DEC SEP", Variant("."));
    const std::string tail = "[FILEVERSION]\tv\r\n[DEC SEP]\t.\r\n";
    EXPECT_EQ(fs.GetContents(), c.after + tail) << c.text;
  }
}

// A writer that adds many fields is not slowed by searching the lines it added before for each new
// name; replacing and removing must still find the first field of a name wherever it stands.
TEST(CFileStreamFields, FieldsAddedAfterATextReplaceAndRemoveTheFirstOfTheirName) {
  struct Step {
    enum { Add, Remove, Table } what;
    const char* name;
    const char* value = "";
    bool removed = false;  // Remove: whether a field was there
  };
  struct Case {
    const char* text;
    std::vector<Step> steps;
    const char* after;
  };
  const Case cases[] = {
      // a name the text holds twice: each add takes the first left, the added line goes last
      {"[A]\t1\r\n[B]\t2\r\n[A]\t3\r\n",
       {{Step::Add, "A", "4"}, {Step::Add, "A", "5"}, {Step::Add, "A", "6"}},
       "[B]\t2\r\n[A]\t5\r\n[A]\t6\r\n"},
      {"[A]\t1\r\n[A]\t3\r\n",
       {{Step::Add, "A", "4"}, {Step::Add, "A", "5"}, {Step::Remove, "A", "", true}, {Step::Remove, "A", "", true},
        {Step::Remove, "A", "", false}},
       ""},
      // a field removed before the added lines, then one of them and a name added again
      {"[A]\t1\r\n[B]\t2\r\n",
       {{Step::Add, "C", "3"}, {Step::Add, "D", "4"}, {Step::Remove, "A", "", true}, {Step::Remove, "C", "", true},
        {Step::Add, "B", "5"}, {Step::Add, "C", "6"}, {Step::Remove, "Z", "", false}},
       "[D]\t4\r\n[B]\t5\r\n[C]\t6\r\n"},
      // a text whose last value has no line end, and one that ends inside a tag
      {"[A]\t1", {{Step::Add, "B", "2"}, {Step::Add, "A", "3"}}, "[B]\t2\r\n[A]\t3\r\n"},
      {"[A]\t1\r\n[B", {{Step::Add, "B]", "2"}, {Step::Add, "A", "3"}}, "[B[B]]\t2\r\n[A]\t3\r\n"},
      // names holding brackets match across lines as the tag's text does
      {"[X]\t1\r\n",
       {{Step::Add, "Y", "2"}, {Step::Add, "Z", "a]b"}, {Step::Remove, "Y]\t2\r\n[Z", "", true},
        {Step::Add, "Z", "9"}, {Step::Add, "X", "8"}},
       "[Z]\t9\r\n[X]\t8\r\n"},
      // tables are added lines too
      {"[T]\t\r\n1\t2\r\n",
       {{Step::Table, "U"}, {Step::Table, "T"}, {Step::Add, "U", "x"}, {Step::Remove, "T", "", true}},
       "[U]\tx\r\n"},
  };
  for (const Case& c : cases) {
    CFileStream fs = StreamOf(c.text);
    for (const Step& step : c.steps) {
      if (step.what == Step::Add) {
        fs.AddField(step.name, Variant(step.value));
      } else if (step.what == Step::Table) {
        VariantArray cell(Bounds{0, 0}, Bounds{0, 0});
        cell(0, 0) = Variant(1.5);
        EXPECT_TRUE(fs.AddTable2d(step.name, Variant(cell)));
      } else {
        EXPECT_EQ(fs.RemoveField(step.name), step.removed) << c.text << " removing " << step.name;
      }
    }
    fs.AddField("FILEVERSION", Variant("v"));
    fs.AddField("DEC SEP", Variant("."));
    EXPECT_EQ(fs.GetContents(), std::string(c.after) + "[FILEVERSION]\tv\r\n[DEC SEP]\t.\r\n") << c.text;
  }
}

// A writer of hundreds of fields (a component's State) keeps finding the earlier line of every name it
// adds again, however many names it has added, and the text before them still counts: checked against a
// plain list of the lines.
TEST(CFileStreamFields, ManyAddedNamesAreReplacedAndRemovedLikeFew) {
  PlainLines lines({{"N7", "before"}, {"X", "x"}});
  CFileStream fs = StreamOf("[N7]\tbefore\r\n[X]\tx\r\n");
  const auto add = [&](const std::string& name, const std::string& value) { lines.Add(fs, name, value); };
  for (int i = 0; i < 600; ++i) add("N" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < 600; i += 3) add("N" + std::to_string(i), "again " + std::to_string(i));
  for (int i = 1; i < 600; i += 7) {
    const std::string name = "N" + std::to_string(i);
    const bool expected = lines.Remove(name);
    EXPECT_EQ(fs.RemoveField(name), expected) << name;
  }
  for (int i = 1; i < 600; i += 14) add("N" + std::to_string(i), "back " + std::to_string(i));
  EXPECT_FALSE(fs.RemoveField("N600"));
  add("X", "last");
  const std::string expected = lines.Text();
  fs.AddField("FILEVERSION", Variant("v"));
  fs.AddField("DEC SEP", Variant("."));
  EXPECT_EQ(fs.GetContents(), expected + "[FILEVERSION]\tv\r\n[DEC SEP]\t.\r\n");
}

// A name holding "[" or "]" anywhere (in the first, a middle or the last of its eight-byte words, or its
// short tail) holds a tag of another name. Added after a text, such a name's line is found by that other
// name, and by its own name again, as in a stream that took the same text anew and searches all of it.
// Names holding a line break are run the same way: their tag matches only their own name.
TEST(CFileStreamFields, ANameHoldingABracketOrLineBreakAnywhereIsFoundAsInATextTakenAnew) {
  for (const char special : {'[', ']', '\r', '\n'}) {
    for (std::size_t length = 1; length <= 20; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string name(length, 'n');
        for (std::size_t i = 0; i < length; ++i) name[i] = static_cast<char>('a' + i);
        name[at] = special;
        // The other name a tag inside this one's line stands for: "[" its part before a "]", or its part
        // after a "[" "]".
        const std::string other = special == ']' ? name.substr(0, at) : name.substr(at + 1);
        CFileStream added = StreamOf("[Q]\tq\r\n");
        added.AddField(name, Variant("1"));
        CFileStream anew = StreamOf(added.GetContents());
        const std::string where = "\"" + name + "\" (" + std::to_string(at) + " of " + std::to_string(length) + ")";
        for (CFileStream* fs : {&added, &anew}) {
          fs->AddField(other, Variant("2"));
          fs->AddField(name, Variant("3"));
        }
        EXPECT_EQ(added.GetContents(), anew.GetContents()) << where;
        EXPECT_EQ(added.RemoveField(name), anew.RemoveField(name)) << where;
        EXPECT_EQ(added.GetContents(), anew.GetContents()) << where;
      }
    }
  }
}

// One stream taking text after text, as a reader reuses one: the names added after each new text are
// found again by the next add and remove of the same name, whether the last text's names are among them
// or not and however far the table of added names grew before. Checked against a plain list of lines.
TEST(CFileStreamFields, AStreamTakingANewTextFindsTheNamesAddedAfterIt) {
  struct Round {
    bool initialise;  // Initialise, else SetContents of `text`
    const char* text;
    int first, count;  // names N<first> ... added, then every third added again and every fifth removed
  };
  const Round rounds[] = {
      {false, "[N3]\tbefore\r\n", 0, 400},   // grows the table
      {false, "[N1]\tbefore\r\n", 0, 10},    // the same names, few: the last ones are still in the table
      {true, "", 200, 600},                    // grows it again with names of both earlier rounds
      {false, "", 5, 3},
      {false, "[N900]\tbefore\r\n[N2]\tx\r\n", 890, 20},
  };
  CFileStream fs;
  for (const Round& r : rounds) {
    std::vector<std::pair<std::string, std::string>> held;
    if (r.initialise) {
      fs.Initialise("V 1.0", {});
      held = {{"DEC SEP", "."}, {"FILEVERSION", "V 1.0"}};
    } else {
      fs.SetContents(r.text);
      for (std::string_view t = r.text; !t.empty();) {
        const std::size_t close = t.find(']'), tab = t.find('\t'), end = t.find('\r');
        held.emplace_back(std::string(t.substr(1, close - 1)), std::string(t.substr(tab + 1, end - tab - 1)));
        t.remove_prefix(end + 2);
      }
    }
    PlainLines lines(std::move(held));
    const auto add = [&](const std::string& name, const std::string& value) { lines.Add(fs, name, value); };
    for (int i = r.first; i < r.first + r.count; ++i) add("N" + std::to_string(i), std::to_string(i));
    for (int i = r.first; i < r.first + r.count; i += 3) add("N" + std::to_string(i), "again");
    for (int i = r.first + 1; i < r.first + r.count; i += 5) {
      const std::string name = "N" + std::to_string(i);
      const bool expected = lines.Remove(name);
      EXPECT_EQ(fs.RemoveField(name), expected) << r.first << " " << name;
    }
    add("FILEVERSION", "v");
    add("DEC SEP", ".");
    EXPECT_EQ(fs.GetContents(), lines.Text()) << "the round from N" << r.first;
  }
}

// Numbers and whole numbers are written in place: the user's separator, exponents and signs as NumberText
// and the whole number's digits give them.
TEST(CFileStreamFields, NumberFieldsAreWrittenAsTheirTexts) {
  const std::pair<Variant, const char*> cases[] = {
      {Variant(1.0 / 3.0), "0.333333333333333"},
      {Variant(-2.5e-7), "-2.5E-07"},
      {Variant(1e15), "1E+15"},
      {Variant(0.0), "0"},
      {Variant(int32_t{-2147483647 - 1}), "-2147483648"},
      {Variant(int32_t{42}), "42"},
      {Variant(12345.6), "12345.6"},
      {List({Variant(0.5), Variant(int32_t{7}), Variant("t")}), "0.5\t7\tt"},
  };
  for (const char separator : {'.', ','}) {
    DecimalSeparatorScope scope(separator);
    CFileStream fs;
    fs.SetContents("");
    std::string expected;
    int n = 0;
    for (const auto& [value, text] : cases) {
      const std::string name = "NUMBER FIELD NAME " + std::to_string(n++);
      fs.AddField(name, value);
      std::string written = text;
      for (char& c : written)
        if (c == '.') c = separator;
      expected += "[" + name + "]\t" + written + "\r\n";
    }
    fs.AddField("FILEVERSION", Variant("v"));
    fs.AddField("DEC SEP", Variant(std::string(1, separator)));
    EXPECT_EQ(fs.GetContents(), expected + "[FILEVERSION]\tv\r\n[DEC SEP]\t" + separator + "\r\n") << separator;
  }
}

// The text taken out is what GetContents gives; the stream is left empty and goes on as a new text.
TEST(CFileStreamFields, TakenContentsAreTheCompletedTextAndLeaveAnEmptyStream) {
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  fs.Initialise("T 1.0", {});
  for (int i = 0; i < 40; ++i) fs.AddField("FIELD " + std::to_string(i), Variant(i * 0.5));
  fs.RemoveField("FILEVERSION");
  const std::string copy = fs.GetContents();
  EXPECT_EQ(fs.TakeContents(), copy);
  EXPECT_NE(copy.find("[FILEVERSION]\tT 1.0"), std::string::npos);
  EXPECT_FALSE(fs.FieldExists("FIELD 3"));
  fs.AddField("FIELD 3", Variant("again"));
  fs.AddField("FIELD 3", Variant("last"));
  EXPECT_EQ(fs.GetFieldString("FIELD 3").ToString(), "last");
  EXPECT_EQ(fs.GetContents(), "[FIELD 3]\tlast\r\n[FILEVERSION]\tT 1.0\r\n[DEC SEP]\t.\r\n");
}

TEST(CFileStreamFields, EmptyValueReadsAsTheDefaultButTheFieldExists) {
  CFileStream fs = StreamOf("[E]\t\r\n[V]\tv\r\n");
  EXPECT_TRUE(fs.FieldExists("E"));
  EXPECT_FALSE(fs.FieldExists("M"));
  for (const char* name : {"E", "M"}) {
    EXPECT_EQ(fs.GetFieldString(name).Type(), VarType::String);
    EXPECT_EQ(fs.GetFieldString(name).StringRef(), "");
    const Variant def = fs.GetFieldString(name, Variant(5));
    EXPECT_EQ(def.Type(), VarType::Integer);
    EXPECT_EQ(def.ToLong(), 5);
    const Variant list = fs.GetFieldString(name, List({1, 2}));
    EXPECT_EQ(list.Array().UBound(1), 1);
  }
}

TEST(CFileStreamFields, ListDefaultsFillEmptyPartsAndLengthenTheResult) {
  RecordingSink sink;
  struct Case {
    const char* value;
    Variant def;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"a\tb\t1.2", List({"AA", "BB", "CC", "DD"}), {"a", "b", "1.2", "DD"}},
      {"a\t\tc", List({1, 2, 3}), {"a", "2", "c"}},
      {"a\t\tc", Variant("z"), {"a", "", "c"}},
      {"a\t\tc", Variant::Missing(), {"a", "", "c"}},
      {"one", List({"AA", "BB"}), {"scalar:one"}},
  };
  for (const Case& c : cases) {
    CFileStream fs = StreamOf(std::string("[f]\t") + c.value + "\r\n");
    EXPECT_EQ(Texts(fs.GetFieldString("f", c.def)), c.read) << c.value;
  }
  // Parts taken from the default keep its type.
  CFileStream fs = StreamOf("[f]\ta\t\tc\r\n");
  EXPECT_EQ(fs.GetFieldString("f", List({1, 2, 3})).Array()(1).Type(), VarType::Integer);
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileStreamFields, SubFieldFailuresGiveEmptyWithTheMessage) {
  RecordingSink sink;
  CFileStream fs = StreamOf("[f]\ta\t\t\t\tc\r\n[g]\ta\t\tc\r\n");
  EXPECT_TRUE(fs.GetFieldString("f", List({"A", "B"})).IsEmpty());  // empty part 2 lies beyond the default
  EXPECT_TRUE(fs.GetFieldString("g", List({"A", "B", "C"}, 1)).IsEmpty());
  EXPECT_EQ(Prompts(sink), (std::vector<std::string>{"An error occurred while getting sub field:  5",
                                                     "An error occurred while getting sub field:  3"}));
  EXPECT_EQ(sink.Messages()[0].title, "bkUtilities");
  EXPECT_EQ(sink.Messages()[0].style, platform::mb::kExclamation | platform::mb::kOkOnly);
}

TEST(CFileStreamFields, NumbersReadFromTextsDefaultsAndLists) {
  DecimalSeparatorScope dot('.');
  CFileStream fs = StreamOf("[DEC SEP]\t.\r\n[n]\t-12.5\r\n[word]\telephant\r\n[list]\t1.5\t\tx\r\n[e]\t1.5E+20\r\n");
  EXPECT_EQ(fs.GetFieldNumber("n").ToDouble(), -12.5);
  EXPECT_EQ(fs.GetFieldNumber("e").ToDouble(), 1.5e20);
  EXPECT_EQ(fs.GetFieldNumber("word", Variant(7)).ToDouble(), 0.0);
  const Variant missing = fs.GetFieldNumber("missing");
  EXPECT_EQ(missing.Type(), VarType::Double);
  EXPECT_EQ(missing.ToDouble(), 0.0);
  const Variant def = fs.GetFieldNumber("missing", Variant(4));
  EXPECT_EQ(def.Type(), VarType::Double);
  EXPECT_EQ(def.ToDouble(), 4.0);
  const Variant list = fs.GetFieldNumber("list", List({1, 2.25, 3, 4}));
  ASSERT_EQ(list.Array().UBound(1), 3);
  const double expected[] = {1.5, 2.25, 0.0, 4.0};
  for (int32_t i = 0; i <= 3; ++i) {
    EXPECT_EQ(list.Array()(i).Type(), VarType::Double);
    EXPECT_EQ(list.Array()(i).ToDouble(), expected[i]) << i;
  }
  // A default array not from 0 cannot be read through as the list it stands for.
  const auto e = ErrorOf([&] { fs.GetFieldNumber("missing", List({1, 2}, 1)); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number(), platform::err::kSubscriptOutOfRange);
}

TEST(CFileStreamFields, AddFieldFailuresRemoveTheOldFieldAndAddNothing) {
  RecordingSink sink;
  const Variant bad[] = {List({"a", "b"}, 1), Variant(VariantArray(Bounds{0, 1}, Bounds{0, 1})), Variant::Null(),
                         List({"a", List({"nested"})}), Variant::Missing()};
  for (const Variant& value : bad) {
    sink.Clear();
    CFileStream fs = StreamOf("[f]\told\r\n[g]\tkeep\r\n");
    fs.AddField("f", value);
    EXPECT_EQ(Prompts(sink), std::vector<std::string>{"An error occurred while adding field: f to the filestream"});
    EXPECT_FALSE(fs.FieldExists("f"));
    EXPECT_EQ(fs.GetFieldString("g").StringRef(), "keep");
  }
}

TEST(CFileStreamFields, ValuesThatCannotReadBackAreRefused) {
  RecordingSink sink;
  const Variant bad[] = {Variant("a[b"),      Variant("line\r\nbreak"), Variant("lf\nonly"),
                         Variant("cr\ronly"), List({"fine", "[tag]"}),  List({"fine", "two\nlines"})};
  for (const Variant& value : bad) {
    sink.Clear();
    CFileStream fs = StreamOf("[a]\t1\r\n[b]\t2\r\n");
    fs.AddField("note", value);
    ASSERT_EQ(sink.Messages().size(), 1u);
    const std::string& prompt = sink.Messages()[0].prompt;
    EXPECT_EQ(prompt.rfind("An error occurred while adding field: note to the filestream\r\nError was: ", 0), 0u)
        << prompt;
    EXPECT_FALSE(fs.FieldExists("note"));
    EXPECT_EQ(fs.GetContents().substr(0, 14), "[a]\t1\r\n[b]\t2\r\n");
  }
  // "]" on its own does no harm and is kept.
  sink.Clear();
  CFileStream fs;
  fs.AddField("note", Variant("a]b"));
  EXPECT_EQ(fs.GetFieldString("note").StringRef(), "a]b");
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileStreamFields, CutOffValuesAreNotFoundWithAMessageAndNeverReadPastTheText) {
  RecordingSink sink;
  struct Case {
    const char* text;
    const char* name;
  };
  const Case cases[] = {{"[A]\t1\r\n[B]\t", "B"}, {"[A]\t1\r\n[B]", "B"}, {"[A]\t[B]\t2\r\n", "A"}};
  for (const Case& c : cases) {
    sink.Clear();
    CFileStream fs = StreamOf(c.text);
    EXPECT_FALSE(fs.FieldExists(c.name));
    EXPECT_EQ(fs.GetFieldString(c.name, Variant("d")).StringRef(), "d");
    EXPECT_FALSE(fs.RemoveField(c.name));
    EXPECT_EQ(sink.Messages().size(), 3u);
    EXPECT_EQ(sink.Messages().front().prompt, std::string("An error occurred while finding field: ") + c.name);
  }
  // The field after the cut-off one still reads.
  CFileStream fs = StreamOf("[A]\t[B]\t2");
  EXPECT_EQ(fs.GetFieldNumber("B").ToDouble(), 2);
}

TEST(CFileStreamFiles, WriteIsTheTextAndCrLfInWindows1252AndReadGivesItBack) {
  DecimalSeparatorScope dot('.');
  ScratchFolder dir;
  const std::string path = dir.File("t.dat");
  CFileStream fs;
  fs.Initialise("ENV 3.0", {"ENV 2.0"});
  fs.AddField("AIR TEMP UNITS", Variant("\xC2\xB0"
                                        "C"));                // degree sign
  fs.AddField("NOTE", Variant("na\xC3\xAFve \xE2\x82\xAC"));  // i diaeresis, euro sign
  const std::string text = fs.GetContents();
  EXPECT_TRUE(fs.FileWrite(path, false));
  EXPECT_EQ(ReadBytes(path),
            "[DEC SEP]\t.\r\n[FILEVERSION]\tENV 3.0\r\n[AIR TEMP UNITS]\t\xB0"
            "C\r\n[NOTE]\tna\xEFve \x80\r\n\r\n");
  CFileStream back;
  std::string read = "stale";
  ASSERT_TRUE(back.FileRead(path, read));
  EXPECT_EQ(read, text);
  EXPECT_EQ(back.GetContents(), text);
  EXPECT_EQ(back.GetFieldString("AIR TEMP UNITS").StringRef(),
            "\xC2\xB0"
            "C");
  // Writing replaces the whole file, leaving no temporary file beside it.
  fs.RemoveField("NOTE");
  fs.FileWrite(path, false);
  EXPECT_EQ(ReadBytes(path),
            "[DEC SEP]\t.\r\n[FILEVERSION]\tENV 3.0\r\n[AIR TEMP UNITS]\t\xB0"
            "C\r\n\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(CFileStreamFiles, AppendedFileReadsWithTheEarlierFieldsWinning) {
  ScratchFolder dir;
  const std::string path = dir.File("a.dat");
  CFileStream first = StreamOf("[A]\t1\r\n[FILEVERSION]\tv1\r\n[DEC SEP]\t.\r\n");
  CFileStream second = StreamOf("[A]\t2\r\n[B]\t3\r\n[FILEVERSION]\tv2\r\n[DEC SEP]\t.\r\n");
  first.FileWrite(path, true);  // a missing file is created
  second.FileWrite(path, true);
  EXPECT_EQ(ReadBytes(path), first.GetContents() + "\r\n" + second.GetContents() + "\r\n");
  CFileStream back;
  std::string read;
  ASSERT_TRUE(back.FileRead(path, read));
  EXPECT_EQ(back.GetFieldNumber("A").ToDouble(), 1);
  EXPECT_EQ(back.GetFieldNumber("B").ToDouble(), 3);
  EXPECT_EQ(back.FileVersion(), "v1");
}

TEST(CFileStreamFiles, ReadFailuresLeaveTheStreamAsItWas) {
  RecordingSink sink;
  ScratchFolder dir;
  CFileStream fs = StreamOf("[KEEP]\t1\r\n[FILEVERSION]\tv\r\n[DEC SEP]\t.\r\n");
  const std::string before = fs.GetContents();
  std::string read = "stale";
  EXPECT_FALSE(fs.FileRead(dir.File("missing.dat"), read));  // missing: no message
  EXPECT_FALSE(fs.FileRead(dir.Path(), read));               // a folder is no file
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_EQ(read, "");
  WriteBytes(dir.File("empty.dat"), "");
  read = "stale";
  EXPECT_FALSE(fs.FileRead(dir.File("empty.dat"), read));
  EXPECT_EQ(Prompts(sink), std::vector<std::string>{"An error occurred while reading file: " + dir.File("empty.dat")});
  EXPECT_EQ(read, "");
  EXPECT_EQ(fs.GetContents(), before);
}

TEST(CFileStreamFiles, TruncatedFileReadsWhatItHolds) {
  RecordingSink sink;
  ScratchFolder dir;
  const std::string full =
      "[DEC SEP]\t.\r\n[FILEVERSION]\tTYRE DATA 2.5\r\n[COUNT]\t3\r\n[T]\t\r\n1\t2\t3\r\n4\t5\t6\r\n[LAST]\t9\r\n\r\n";
  for (std::size_t cut = 1; cut < full.size(); ++cut) {
    WriteBytes(dir.File("cut.dat"), full.substr(0, cut));
    CFileStream fs;
    fs.Initialise("TYRE DATA 2.5", {});
    std::string read;
    ASSERT_TRUE(fs.FileRead(dir.File("cut.dat"), read));
    const double count = fs.GetFieldNumber("COUNT", Variant(-1)).ToDouble();
    EXPECT_TRUE(count == -1 || count == 3) << cut;
    const Variant table = fs.GetTable2d("T");
    if (table.IsArray()) {
      EXPECT_LE(table.Array().UBound(1), 1) << cut;
    }
    const double last = fs.GetFieldNumber("LAST", Variant(-1)).ToDouble();
    EXPECT_TRUE(last == -1 || last == 9) << cut;
    fs.RemoveField("T");
    EXPECT_EQ(fs.GetFieldString("DEC SEP", Variant("none")).StringRef(), cut >= 11 ? "." : "none") << cut;
  }
}

TEST(CFileStreamFiles, WriteFailuresRaiseWithTheFileAndTheCause) {
  ScratchFolder dir;
  CFileStream fs;
  fs.Initialise("v1", {});
  const std::string missingFolder = dir.File("no such folder/f.dat");
  auto e = ErrorOf([&] { fs.FileWrite(missingFolder, false); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number(), platform::err::kPathNotFound);
  EXPECT_EQ(e->Source(), "CFileStream.FileWrite");
  EXPECT_EQ(e->Description().rfind("An error occurred while writing file: " + missingFolder + "\r\nError was: ", 0), 0u)
      << e->Description();
  e = ErrorOf([&] { fs.FileWrite(missingFolder, true); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Source(), "CFileStream.FileWrite");

  // A failure before writing leaves the good file in place.
  const std::string good = dir.File("good.dat");
  fs.FileWrite(good, false);
  const std::string goodBytes = ReadBytes(good);
  CFileStream broken = StreamOf("[A]\t1\r\n");
  broken.AddField("FILEVERSION", Variant("v\t2"));
  e = ErrorOf([&] { broken.FileWrite(good, false); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number(), platform::err::kTypeMismatch);
  EXPECT_EQ(e->Source(), "CFileStream.FileWrite");
  EXPECT_EQ(ReadBytes(good), goodBytes);
}

TEST(CFileStreamSeparators, FileWrittenWithOneSeparatorReadsWithTheOther) {
  ScratchFolder dir;
  for (const char writer : {',', '.'}) {
    const char reader = writer == ',' ? '.' : ',';
    const std::string path = dir.File(std::string("sep") + writer + ".dat");
    {
      DecimalSeparatorScope scope(writer);
      CFileStream fs;
      fs.Initialise("V 1", {});
      fs.AddField("x", Variant(12345.6));
      fs.AddField("list", List({0.5, -1.25, 3}));
      fs.AddField("big", Variant(-1.5e-30));
      fs.FileWrite(path, false);
      const std::string bytes = ReadBytes(path);
      const std::string sep(1, writer);
      EXPECT_NE(bytes.find("[DEC SEP]\t" + sep + "\r\n"), std::string::npos);
      EXPECT_NE(bytes.find("[x]\t12345" + sep + "6\r\n"), std::string::npos) << bytes;
    }
    DecimalSeparatorScope scope(reader);
    CFileStream fs;
    std::string read;
    ASSERT_TRUE(fs.FileRead(path, read));
    EXPECT_EQ(fs.GetFieldNumber("x").ToDouble(), 12345.6) << writer;
    EXPECT_EQ(fs.GetFieldNumber("big").ToDouble(), -1.5e-30) << writer;
    const Variant list = fs.GetFieldNumber("list");
    EXPECT_EQ(list.Array()(0).ToDouble(), 0.5);
    EXPECT_EQ(list.Array()(1).ToDouble(), -1.25);
    EXPECT_EQ(list.Array()(2).ToDouble(), 3);
  }
}

TEST(CFileStreamSeparators, EachTextIsReadWithTheSeparatorItHoldsNow) {
  DecimalSeparatorScope comma(',');
  ScratchFolder dir;
  WriteBytes(dir.File("point.dat"), "[DEC SEP]\t.\r\n[x]\t1.5\r\n\r\n");
  CFileStream fs = StreamOf("[DEC SEP]\t,\r\n[x]\t2,5\r\n");
  EXPECT_EQ(fs.GetFieldNumber("x").ToDouble(), 2.5);
  std::string read;
  ASSERT_TRUE(fs.FileRead(dir.File("point.dat"), read));
  EXPECT_EQ(fs.GetFieldNumber("x").ToDouble(), 1.5);
  fs.SetContents("[DEC SEP]\t,\r\n[x]\t3,5\r\n");
  EXPECT_EQ(fs.GetFieldNumber("x").ToDouble(), 3.5);
  // Without "DEC SEP" the text counts as written with ".".
  fs.RemoveField("DEC SEP");
  fs.AddField("y", Variant("4.5"));
  EXPECT_EQ(fs.GetFieldNumber("y").ToDouble(), 4.5);
  fs.AddField("DEC SEP", Variant(","));
  EXPECT_EQ(fs.GetFieldNumber("y").ToDouble(), 0.0);  // "4.5" is no number where "," is the separator
  fs.Initialise("v", {});
  fs.AddField("z", Variant(6.5));
  EXPECT_EQ(fs.GetFieldNumber("z").ToDouble(), 6.5);
}

TEST(CFileStreamInitialise, VersionListsAndTheirErrors) {
  DecimalSeparatorScope dot('.');
  CFileStream fs;
  VariantArray list(Bounds{1, 2});
  list(1) = Variant("A 1");
  list(2) = Variant(2);
  EXPECT_TRUE(fs.Initialise("A 3", list).IsEmpty());
  EXPECT_EQ(fs.GetContents(), "[DEC SEP]\t.\r\n[FILEVERSION]\tA 3\r\n");
  std::string status;
  EXPECT_TRUE(fs.IsCompatibleVersion(true, Variant("2"), Variant::Missing(), Variant::Missing(), status));
  EXPECT_TRUE(fs.IsCompatibleVersion(true, Variant("A 1"), Variant::Missing(), Variant::Missing(), status));
  fs.Initialise("B", VariantArray());  // never dimensioned: no older versions
  EXPECT_EQ(fs.GetContents(), "[DEC SEP]\t.\r\n[FILEVERSION]\tB\r\n");

  auto e = ErrorOf([&] { fs.Initialise("C", VariantArray(Bounds{0, 1}, Bounds{0, 1})); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(e->Source(), "CFileStream.Initialise");
  e = ErrorOf([&] { fs.Initialise("C", VariantArray::FromList({Variant::Null()})); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Number(), platform::err::kInvalidUseOfNull);
}

// A text read whole is searched through an index of its tags once it is searched often: every lookup,
// messages included, must find what the search of the whole text finds, whatever the text holds.
namespace {

/// What one lookup of a name in a stream gives: existence, the value as a text (or a list's parts) and
/// the messages it reported.
std::string LookupOf(CFileStream& fs, const std::string& name, RecordingSink& sink) {
  sink.Clear();
  std::string out = fs.FieldExists(name) ? "exists " : "absent ";
  const Variant v = fs.GetFieldString(name, Variant("default"));
  for (const std::string& t : Texts(v)) out += "<" + t + ">";
  for (const std::string& p : Prompts(sink)) out += " message:" + p;
  return out;
}

}  // namespace

TEST(CFileStreamFields, ATextSearchedManyTimesFindsWhatOneSearchOfItFinds) {
  RecordingSink sink;
  std::vector<std::string> texts = {
      "[A]\t1\r\n[B]\t2\r\n[A]\t3\r\n",       "[[A]]\t1\r\n[A]\t2\r\n",          "[A[B]\t1\r\n[B]\t2\r\n",
      "[A]B]\t1\r\n[A]\t2\r\n",               "[]\t0\r\n[A]\t1\r\n",              "[A]\t[B]\t2\r\n[A]\t3\r\n",
      "[A]\t1\r\n[B]",                        "[A]\t1\r\n[B]\t",                  "x[A]\t1",
      "[A]\tv[B]w\r\n[B]\t2\r\n",              "[A]\t1\n[B]\t2\n[C]\t3",           "[A B]\t1\r\n[A\nB]\t2\r\n[A\tB]\t3",
      "[DEC SEP]\t,\r\n[X]\t1,5\r\n[X]\t2",   "]]]][[[[A]\t1\r\n",                "[A]\t\r\n1\t2\r\n3\t4\r\n[B]\t1\t2\r\n",
      "[A]]\t1\r\n[A]\t2\r\n",                "[[[B]\t1\r\n[B]]\t2",              "",
  };
  // Texts of tags, values and line breaks in every arrangement, many of them damaged.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const std::string_view pieces[] = {"[", "]", "A", "B", "AB", "\t", "\r\n", "\n", " ", "1", "[A]", "[B]\t2"};
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    for (int k = static_cast<int>(next() % 24); k > 0; --k) text += pieces[next() % std::size(pieces)];
    texts.push_back(text);
  }
  const std::string names[] = {"A", "B", "AB", "C", "", "A]", "[A", "A B", "A\nB", "A\tB", "DEC SEP", "X", "1"};
  for (const std::string& text : texts) {
    CFileStream many = StreamOf(text);
    for (int pass = 0; pass < 2; ++pass)
      for (const std::string& name : names) {
        CFileStream once = StreamOf(text);  // its first search after the text's own is of the whole text
        const std::string expected = LookupOf(once, name, sink);
        EXPECT_EQ(LookupOf(many, name, sink), expected) << '"' << text << "\" name \"" << name << '"';
      }
    // A field removed from the searched text takes out what the whole text's search finds.
    CFileStream once = StreamOf(text);
    EXPECT_EQ(many.RemoveField("A"), once.RemoveField("A")) << text;
    EXPECT_EQ(LookupOf(many, "A", sink), LookupOf(once, "A", sink)) << text;
  }
}

// The text's decimal separator is read once for each text, and again after every change of the text.
TEST(CFileStreamSeparators, TheSeparatorIsReadAgainAfterEveryChangeOfTheText) {
  RecordingSink sink;
  DecimalSeparatorScope dot('.');
  ScratchFolder dir;
  WriteBytes(dir.File("comma.dat"), "[DEC SEP]\t,\r\n[x]\t7,5\r\n\r\n");
  CFileStream fs = StreamOf("[DEC SEP]\t,\r\n[x]\t1,5\r\n");
  struct Step {
    const char* what;
    std::function<void()> change;
    double x;  // "x" read as a number after the change
  };
  // Each change gives "x" another value than the separator read before it would.
  const Step steps[] = {
      {"read", [] {}, 1.5},
      {"DEC SEP removed", [&] { fs.RemoveField("DEC SEP"); }, 0.0},  // "1,5" is no number where "." is
      {"DEC SEP added", [&] { fs.AddField("DEC SEP", Variant(",")); }, 1.5},
      // A table in its place, whose text "\r\n0" is no separator "1,5" holds.
      {"DEC SEP as a table", [&] { fs.AddTable2d("DEC SEP", platform::DoubleArray(Bounds{0, 0}, Bounds{0, 0})); }, 0.0},
      {"new text", [&] { fs.SetContents("[DEC SEP]\t,\r\n[x]\t4,5\r\n"); }, 4.5},
      {"initialised", [&] { fs.Initialise("v", {}); fs.AddField("x", Variant("5,5")); }, 0.0},
      {"taken", [&] { fs.TakeContents(); fs.AddField("x", Variant("6.5")); }, 6.5},
      {"file read", [&] { std::string text; fs.FileRead(dir.File("comma.dat"), text); }, 7.5},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(fs.GetFieldNumber("x").ToDouble(), s.x) << s.what;
    EXPECT_EQ(fs.GetFieldNumber("x").ToDouble(), s.x) << s.what << ", read again";
    EXPECT_TRUE(sink.Messages().empty()) << s.what << ": " << sink.Messages().front().prompt;
  }
}

// A separator field that the lookup reports, or that holds a list, is read (and reported) at every read.
TEST(CFileStreamSeparators, ASeparatorFieldThatCannotBeReadSaysSoAtEveryRead) {
  RecordingSink sink;
  CFileStream cut = StreamOf("[DEC SEP]\t[x]\t1.5\r\n");
  for (int read = 1; read <= 3; ++read) {
    EXPECT_EQ(cut.GetFieldNumber("x").ToDouble(), 1.5);
    EXPECT_EQ(Prompts(sink), std::vector<std::string>(read, "An error occurred while finding field: DEC SEP"));
  }
  CFileStream list = StreamOf("[DEC SEP]\t,\t.\r\n[x]\t1.5\r\n");
  for (int read = 1; read <= 3; ++read) {
    const auto e = ErrorOf([&] { list.GetFieldNumber("x"); });
    ASSERT_TRUE(e) << read;
    EXPECT_EQ(e->Number(), platform::err::kTypeMismatch);
  }
}

// FileReadText gives what FileRead gives, with the same messages, and leaves the stream's text alone.
TEST(CFileStreamFiles, ReadingAFilesTextAloneGivesWhatFileReadGives) {
  RecordingSink sink;
  ScratchFolder dir;
  WriteBytes(dir.File("plain.dat"), "[A]\t1\r\n[B]\t\xe9t\xe9\r\n\r\n");
  WriteBytes(dir.File("lf.dat"), "[A]\t1\n");
  WriteBytes(dir.File("bare.dat"), "[A]\t1");
  WriteBytes(dir.File("empty.dat"), "");
  for (const std::string& file : {dir.File("plain.dat"), dir.File("lf.dat"), dir.File("bare.dat"),
                                  dir.File("empty.dat"), dir.File("missing.dat"), dir.Path()}) {
    sink.Clear();
    CFileStream whole;
    std::string wholeText = "stale";
    const bool wholeRead = whole.FileRead(file, wholeText);
    const std::vector<std::string> wholePrompts = Prompts(sink);
    sink.Clear();
    CFileStream alone = StreamOf("[KEEP]\t1\r\n");
    std::string aloneText = "stale";
    EXPECT_EQ(alone.FileReadText(file, aloneText), wholeRead) << file;
    EXPECT_EQ(aloneText, wholeText) << file;
    EXPECT_EQ(Prompts(sink), wholePrompts) << file;
    EXPECT_EQ(alone.GetFieldString("KEEP").StringRef(), "1") << file;
    EXPECT_FALSE(alone.FieldExists("A")) << file;
  }
}

// InitialiseWithContents leaves the stream as Initialise and SetContents leave it: text, versions and
// the messages of a separator Initialise cannot write.
TEST(CFileStreamInitialise, InitialiseWithContentsIsInitialiseThenSetContents) {
  RecordingSink sink;
  struct Case {
    char separator;
    const char* current;
    std::vector<std::string> older;
    const char* text;
  };
  const Case cases[] = {
      {'.', "TYRE 2.0", {"TYRE 1.0", "TYRE 1.5"}, "[FILEVERSION]\tTYRE 1.5\r\n[A]\t1\r\n"},
      {'.', " TYRE 2.0 ", {}, "[A]\t1\r\n"},  // no version of its own: the current one stays
      {',', "V 1", {" ", "V 0"}, "[DEC SEP]\t,\r\n[FILEVERSION]\t\r\n"},
      {'[', "V 1", {"V 0"}, "[A]\t1\r\n"},  // a separator the field cannot hold is reported
      {'.', "", {}, ""},
  };
  for (const Case& c : cases) {
    DecimalSeparatorScope scope(c.separator);
    sink.Clear();
    CFileStream two;
    two.Initialise(c.current, c.older);
    two.SetContents(c.text);
    const std::vector<std::string> twoPrompts = Prompts(sink);
    sink.Clear();
    CFileStream one;
    one.InitialiseWithContents(c.current, c.older, c.text);
    EXPECT_EQ(Prompts(sink), twoPrompts) << c.text;
    for (const char* version : {"TYRE 2.0", "TYRE 1.0", "TYRE 1.5", "V 0", "V 1", "X", ""}) {
      std::string oneStatus, twoStatus;
      EXPECT_EQ(one.IsCompatibleVersion(true, Variant(version), Variant::Missing(), Variant::Missing(), oneStatus),
                two.IsCompatibleVersion(true, Variant(version), Variant::Missing(), Variant::Missing(), twoStatus))
          << c.text << " " << version;
      EXPECT_EQ(oneStatus, twoStatus) << c.text << " " << version;
    }
    EXPECT_EQ(one.GetContents(), two.GetContents()) << c.text;
  }
}

namespace {

// A number's text and a whole number's, written in room of their own as the declared fields' writers write them.
std::string RoomText(double v) {
  char text[platform::kNumberTextRoom];
  return std::string(text, platform::WriteNumberText(text, v));
}
std::string RoomText(int32_t i) {
  char text[16];
  return std::string(text, std::to_chars(text, text + sizeof text, i).ptr);
}

// The stream's completed text, or the error its completion raises (a version or separator written as a list).
std::string ContentsOrError(CFileStream& fs) {
  try {
    return fs.GetContents();
  } catch (const platform::Error& e) {
    return "error " + std::to_string(e.Number()) + ": " + e.Description();
  }
}

}  // namespace

// A text field written without a value made of it gives AddField's line of that value: the same text and
// messages, on a new stream, one taken from a text, one of added lines, with names plain, special and
// taken, and with texts the field cannot hold. A text lying in the stream's own text (the value of the
// field it replaces, or another's) is written as it was before the line was removed or the text grew.
TEST(CFileStreamFields, ATextFieldIsWrittenAsAddFieldWritesTheTextAsAValue) {
  RecordingSink sink;
  const std::vector<std::string> names = {"A", "DESCRIPTION", "FILEVERSION", "DEC SEP", "LONG NAME OF A FIELD 12",
                                          "", "a]b", "[c", "x\ry", "A "};
  const std::vector<std::string> texts = {"", "plain", "a\tb\t", "  blanks  ", "[opens", "cr\r", "lf\n",
                                          std::string(300, 'w'), "\xC3\xA9t\xC3\xA9", "A]",
                                          // a stop past the first eight characters, in a whole and a part word
                                          "eight ch[r", "sixteen characte\r", std::string(17, 'x') + "\n"};
  const std::vector<std::string> starts = {"", "[A]\told\r\n[B]\tb\r\n", "[x\ry]\t1\r\n[a]b]\t2\r\n[A ]\t3\r\n"};
  for (const std::string& start : starts) {
    for (const std::string& name : names) {
      for (const std::string& text : texts) {
        const std::string where = "\"" + name + "\" = \"" + text + "\" after \"" + start + "\"";
        CFileStream general = StreamOf(start), direct = StreamOf(start);
        for (CFileStream* fs : {&general, &direct}) fs->AddField("B", Variant("added"));
        sink.Clear();
        general.AddField(name, Variant(text));
        const std::vector<std::string> generalPrompts = Prompts(sink);
        sink.Clear();
        direct.AddTextField(name, text);
        EXPECT_EQ(Prompts(sink), generalPrompts) << where;
        EXPECT_EQ(ContentsOrError(direct), ContentsOrError(general)) << where;
        // The stream's bookkeeping of the added line finds it again as AddField's does.
        for (CFileStream* fs : {&general, &direct}) fs->AddField(name, Variant("again"));
        EXPECT_EQ(ContentsOrError(direct), ContentsOrError(general)) << where;
      }
    }
  }
  // Texts from the stream's own text: the replaced field's value, another field's, and part of one.
  for (const char* from : {"A", "B", "LAST"}) {
    for (const char* to : {"A", "B", "NEW"}) {
      const std::string text = "[A]\tfirst value\r\n[B]\tsecond\r\n";
      CFileStream general = StreamOf(text), direct = StreamOf(text);
      for (CFileStream* fs : {&general, &direct}) fs->AddField("LAST", Variant(std::string(100, 'z')));
      const std::string value(general.FieldValue(from));
      general.AddField(to, Variant(value));
      direct.AddTextField(to, direct.FieldValue(from));
      EXPECT_EQ(direct.GetContents(), general.GetContents()) << from << " to " << to;
      direct.AddTextField("PART", direct.FieldValue("LAST").substr(10, 20));
      general.AddField("PART", Variant(std::string(20, 'z')));
      EXPECT_EQ(direct.GetContents(), general.GetContents()) << from << " to " << to;
    }
  }
}

// Generated writers: runs of text fields, value fields and removals over a few hundred names (the table of
// added names grows past what the stream holds in itself, and shrinks again at a new text), on one stream
// through AddTextField and on another through AddField, give the same texts and answers at every step,
// and each stream copied part way on goes on as its original does.
TEST(CFileStreamFields, GeneratedWritesOfTextFieldsGiveWhatAddFieldGives) {
  RecordingSink sink;
  uint64_t seed = 0x2545F4914F6CDD1Dull;
  const auto next = [&](uint64_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % n;
  };
  for (int round = 0; round < 40; ++round) {
    const std::size_t nameCount = 1 + next(round % 4 == 0 ? 400 : 60);
    CFileStream general, direct;
    general.Initialise("V 1", {});
    direct.Initialise("V 1", {});
    std::optional<CFileStream> generalCopy, directCopy;
    const int steps = 50 + static_cast<int>(next(700));
    for (int step = 0; step < steps; ++step) {
      const std::string name = "F" + std::to_string(next(nameCount)) + (next(30) == 0 ? "]" : "");
      const uint64_t kind = next(20);
      std::string text = std::to_string(next(100000));
      if (next(25) == 0) text += "[";
      if (kind < 12) {
        general.AddField(name, Variant(text));
        direct.AddTextField(name, text);
      } else if (kind < 16) {
        general.AddField(name, Variant(static_cast<double>(next(1000)) / 8));
        direct.AddField(name, Variant(static_cast<double>(seed % 1000) / 8));
      } else if (kind < 19) {
        EXPECT_EQ(direct.RemoveField(name), general.RemoveField(name)) << round << " " << step;
      } else {
        // A new text, as a reader reuses a stream: the added names are forgotten.
        const std::string contents = general.GetContents();
        general.SetContents(contents);
        direct.SetContents(direct.GetContents());
      }
      if (step == steps / 2) {
        generalCopy.emplace(general);
        directCopy.emplace(direct);
      }
      ASSERT_EQ(direct.GetContents(), general.GetContents()) << round << " " << step;
    }
    ASSERT_TRUE(generalCopy && directCopy);
    for (std::size_t i = 0; i < nameCount; i += 1 + nameCount / 50) {
      const std::string name = "F" + std::to_string(i);
      for (CFileStream* fs : {&general, &*generalCopy}) fs->AddField(name, Variant("end"));
      directCopy->AddTextField(name, "end");
      direct.AddTextField(name, "end");
      EXPECT_EQ(directCopy->RemoveField("F0"), generalCopy->RemoveField("F0")) << round;
    }
    EXPECT_EQ(direct.GetContents(), general.GetContents()) << round;
    EXPECT_EQ(directCopy->GetContents(), generalCopy->GetContents()) << round;
  }
}

// A number or whole number written as a text field of its text, that text written in a room of the caller's
// (as the declared fields' writers do), gives AddField's line of a value of it, byte for byte: zeros of both
// signs, subnormals, NaN and infinities, the largest doubles, figures of 1 to 17 significant digits either
// side of the plain form's borders, whole numbers to the 32-bit limits; with each separator, one that a
// field value cannot hold among them ("[" refuses every number that shows it, with AddField's message);
// under names plain, special and taken, on new, read and added texts, and found again by the stream's
// bookkeeping of added lines.
TEST(CFileStreamFields, ANumberWrittenAsATextOfItsOwnGivesAddFieldsLineOfTheNumber) {
  RecordingSink sink;
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> numbers = {
      0.0, -0.0, 4.9e-324, -2.2250738585072009e-308, 2.2250738585072014e-308, 1e-300, 9.99999e-5, 1e-4, -1e-4,
      0.00012345678901234, 0.1, -0.5, 0.3, 0.1 + 0.2, 1.0 / 3.0, 1.25, -12.5, 1.15, 123.456, 1234567.891,
      99999999999999.99, 999999999999999.4, 999999999999999.5, 1e15, -1e15, 1.5e20, 9.2233720368547758e18,
      1.7976931348623157e308, -1.7976931348623157e308, 1.234567890123455, 1.2345678901234567, 12345678901234567.0,
      42.0, -7.0, 2147483648.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
  const std::vector<int32_t> integers = {0, 1, -1, 7, -12345, 2147483647, -2147483647 - 1};
  const std::vector<std::string> names = {"A", "DEC SEP", "FILEVERSION", "LONG NAME OF A FIELD 12",
                                          std::string(150, 'n'), "", "a]b", "[c", "x\ry"};
  const std::vector<std::string> starts = {"", "[A]\told\r\n[B]\tb\r\n", "[x\ry]\t1\r\n[a]b]\t2\r\n"};
  for (const char sep : {'.', ',', '['}) {
    DecimalSeparatorScope scope(sep);
    for (const std::string& start : starts) {
      for (const std::string& name : names) {
        // Against AddField of the value, and of the text the number routine's general way gives (or, for a
        // whole number, its decimal digits).
        const auto check = [&](const Variant& value, const std::string& text, const auto& write) {
          const std::string where = "\"" + name + "\" = " + text + " sep " + sep + " after \"" + start + "\"";
          CFileStream general = StreamOf(start), direct = StreamOf(start), reference = StreamOf(start);
          for (CFileStream* fs : {&general, &direct, &reference}) fs->AddField("B", Variant("added"));
          sink.Clear();
          general.AddField(name, value);
          const std::vector<std::string> generalPrompts = Prompts(sink);
          sink.Clear();
          reference.AddField(name, Variant(text));
          EXPECT_EQ(Prompts(sink), generalPrompts) << where;
          sink.Clear();
          write(direct, CFileStream::KeyOf(name));
          EXPECT_EQ(Prompts(sink), generalPrompts) << where;
          const std::string directText = ContentsOrError(direct);
          EXPECT_EQ(directText, ContentsOrError(general)) << where;
          EXPECT_EQ(directText, ContentsOrError(reference)) << where;
          for (CFileStream* fs : {&general, &direct}) fs->AddField(name, Variant("again"));
          EXPECT_EQ(ContentsOrError(direct), ContentsOrError(general)) << where;
        };
        for (const double v : numbers) {
          std::string text;
          platform::detail::AppendNumberTextGeneral(text, v);
          check(Variant(v), text,
                [&](CFileStream& fs, const CFileStream::NameKey& key) { fs.AddTextField(name, key, RoomText(v)); });
        }
        for (const int32_t i : integers)
          check(Variant(i), std::to_string(i),
                [&](CFileStream& fs, const CFileStream::NameKey& key) { fs.AddTextField(name, key, RoomText(i)); });
      }
    }
  }
}

// Generated writers of State-like texts: runs of number, whole number, text and value fields and removals
// over a few hundred names (past the names the stream holds in itself), the numbers drawn as data files
// hold them (figures of a few decimals at any scale) and as any bits, on one stream as text fields of their
// texts written in room of their own and on another through AddField of their values, give the same texts
// at every step with each separator.
TEST(CFileStreamFields, GeneratedWritesOfNumberFieldsGiveWhatAddFieldGives) {
  RecordingSink sink;
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  const auto next = [&](uint64_t n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % n;
  };
  for (int round = 0; round < 30; ++round) {
    DecimalSeparatorScope scope(round % 3 == 2 ? ',' : '.');
    const std::size_t nameCount = 1 + next(round % 4 == 0 ? 400 : 60);
    CFileStream general, direct;
    general.Initialise("V 1", {});
    direct.Initialise("V 1", {});
    const int steps = 50 + static_cast<int>(next(600));
    for (int step = 0; step < steps; ++step) {
      const std::string name = "F" + std::to_string(next(nameCount)) + (next(30) == 0 ? "]" : "");
      const uint64_t kind = next(20);
      if (kind < 8) {
        const double scale = std::pow(10.0, static_cast<double>(next(24)) - 8);
        const double v = static_cast<double>(next(2000000)) / std::pow(10.0, static_cast<double>(next(7))) * scale *
                         (next(2) == 0 ? 1 : -1);
        general.AddField(name, Variant(v));
        direct.AddTextField(name, CFileStream::KeyOf(name), RoomText(v));
      } else if (kind < 10) {
        const double v = std::bit_cast<double>(seed * 0x2545F4914F6CDD1Dull);
        general.AddField(name, Variant(v));
        direct.AddTextField(name, CFileStream::KeyOf(name), RoomText(v));
      } else if (kind < 13) {
        const auto i = static_cast<int32_t>(static_cast<uint32_t>(seed >> 17));
        general.AddField(name, Variant(i));
        direct.AddTextField(name, CFileStream::KeyOf(name), RoomText(i));
      } else if (kind < 16) {
        const std::string text = std::to_string(next(100000));
        general.AddField(name, Variant(text));
        direct.AddTextField(name, text);
      } else if (kind < 19) {
        EXPECT_EQ(direct.RemoveField(name), general.RemoveField(name)) << round << " " << step;
      } else {
        general.SetContents(general.GetContents());
        direct.SetContents(direct.GetContents());
      }
      ASSERT_EQ(direct.GetContents(), general.GetContents()) << round << " " << step;
    }
  }
}
