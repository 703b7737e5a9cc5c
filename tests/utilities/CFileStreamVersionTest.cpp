// CFileStream versions: the version check against the current and older versions (whole versions
// only), its status texts and message, the effect of SetContents and FileRead, and the version's
// type and number.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"

using bku::CFileStream;
using platform::Variant;
using testing_support::DecimalSeparatorScope;
using testing_support::RecordingSink;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

// Passed where a check should fall back on the stream's own version, current version or older
// list.
const Variant kOmitted = Variant::Missing();

// A stream started with the current and older versions whose "FILEVERSION" is then set to `file`.
CFileStream Reader(const std::string& current, const std::vector<std::string>& older, const std::string& file) {
  CFileStream fs;
  fs.Initialise(current, older);
  // An empty `file` still adds the field, with an empty value. The check then treats the stream as
  // having no version, as the "No file version available" text in StatusTexts shows.
  fs.AddField("FILEVERSION", Variant(file));
  return fs;
}

}  // namespace

TEST(CFileStreamVersion, TheFileVersionMustBeTheCurrentOrAnOlderOneAsAWhole) {
  // Catches any message box, so that the end of the test can show that silent checks raise none,
  // whether they pass or fail.
  RecordingSink sink;
  struct Case {
    const char* current;
    std::vector<std::string> older;
    const char* file;
    bool compatible;
  };
  // A match needs the same words in the same number. "TRACK 2.1" must not pass for "TRACK 2.10" or
  // the reverse, so neither a prefix search nor a numeric comparison would do: as numbers the two
  // are equal. "DATA 2.5" and "YRE DATA 2.0" guard against finding the text somewhere inside a
  // listed version.
  const Case cases[] = {
      {"v2", {"v1.1"}, "v2", true},
      {"v2", {"v1.1"}, "v1.1", true},
      {"v2", {"v1.1", "v1.2", "v1.3"}, "v1.2", true},
      {"v2", {"v1.1"}, "", false},
      {"v2", {"v1.1"}, "v1", false},
      {"v2", {"V1.1"}, "v1.1", true},                                                   // case is ignored
      {"TYRE DATA 2.5", {"TYRE DATA 1.1", "TYRE DATA 2.0"}, "tyre  data   2.0", true},  // and runs of blanks
      {"TYRE DATA 2.5", {"TYRE DATA 1.1", "TYRE DATA 2.0"}, "2.5", false},
      {"TYRE DATA 2.5", {"TYRE DATA 1.1", "TYRE DATA 2.0"}, "DATA 2.5", false},
      {"TYRE DATA 2.5", {"TYRE DATA 1.1", "TYRE DATA 2.0"}, "TRACK 2.5", false},
      {"TYRE DATA 2.5", {"TYRE DATA 1.1", "TYRE DATA 2.0"}, "TYRE DATA 2", false},
      {"TYRE DATA 2.5", {"TYRE DATA 1.1", "TYRE DATA 2.0"}, "YRE DATA 2.0", false},
      {"TRACK 2.10", {"TRACK 2.0"}, "TRACK 2.1", false},
      {"TRACK 2.1", {"TRACK 2.0"}, "TRACK 2.10", false},
      {"TRACK 2.10", {"TRACK 2.0", "TRACK 2.1"}, "TRACK 2.1", true},
      {"TRACK 2.10", {}, "TRACK 2.10", true},
      // The blanks and letters of the versions listed count as those of the file's version.
      {"TYRE DATA 2.5", {"  tyre   data 2.0  "}, "TYRE DATA 2.0", true},
      {"TYRE DATA 2.5", {"TYRE DATA 2.0X"}, "TYRE DATA 2.0", false},
      {"TYRE DATA 2.5", {"TYRE DATA 2.0"}, "TYRE DATA 2.0X", false},
      {"A B", {}, "A", false},
      {"A", {}, "A B", false},
      {"A", {}, "AB", false},
      {"a b", {}, " A  B ", true},
  };
  for (const Case& c : cases) {
    CFileStream fs = Reader(c.current, c.older, c.file);
    // Starts out filled, so the check must clear the text on a match and not merely leave it
    // alone.
    std::string status = "stale";
    EXPECT_EQ(fs.IsCompatibleVersion(true, status), c.compatible) << c.file;
    EXPECT_EQ(status.empty(), c.compatible) << status;
  }
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileStreamVersion, GivenVersionsAndListsOfSeveralVersionsInOneText) {
  struct Case {
    const char* actual;
    const char* current;
    const char* older;
    bool compatible;
  };
  // Here the older versions come as one text, in which a blank may separate two versions or belong
  // to one. "TRACK 2.0" is found in "TRACK 2.0 TRACK 2.1", yet "2.0" and "TRACK 2.0 TRACK" are
  // not, as they break a version apart. "v1.2 v1.3" fails too, because it spans two versions
  // instead of naming one.
  const Case cases[] = {
      {"v2", "v2", "v1.1", true},
      {"v1.1", "v2", "v1.1", true},
      {"v1.2", "v2", "v1.1 v1.2 v1.3", true},
      {"", "v2", "v1.1", false},
      {"v1", "v2", "v1.1", false},
      {"  v1.3 ", "v2", "  v1.1 v1.2   v1.3 ", true},
      {"v1.2 v1.3", "v2", "v1.1 v1.2 v1.3", false},
      {"TRACK 2.1", "TRACK 2.10", "TRACK 2.0 TRACK 2.1", true},
      {"TRACK 2.0", "TRACK 2.10", "TRACK 2.0 TRACK 2.1", true},
      {"TRACK 2", "TRACK 2.10", "TRACK 2.0 TRACK 2.1", false},
      {"2.0", "TRACK 2.10", "TRACK 2.0 TRACK 2.1", false},
      {"TRACK 2.0 TRACK", "TRACK 2.10", "TRACK 2.0 TRACK 2.1", false},
  };
  CFileStream fs;
  fs.Initialise("OTHER 1", {"OTHER 0"});  // the given texts stand in for these
  for (const Case& c : cases) {
    std::string status;
    EXPECT_EQ(fs.IsCompatibleVersion(true, Variant(c.actual), Variant(c.current), Variant(c.older), status),
              c.compatible)
        << c.actual << " in " << c.older;
  }
  // An omitted argument takes the stream's own.
  std::string status;
  // With both lists omitted, "other 0" is found in the stream's own older list, whatever its case.
  EXPECT_TRUE(fs.IsCompatibleVersion(true, Variant("other 0"), kOmitted, kOmitted, status));
  EXPECT_TRUE(fs.IsCompatibleVersion(true, Variant("OTHER 1"), kOmitted, Variant("X 1"), status));
  // A given older list replaces the stream's own and does not add to it, so "OTHER 0" no longer
  // matches once "X 1" is given.
  EXPECT_FALSE(fs.IsCompatibleVersion(true, Variant("OTHER 0"), kOmitted, Variant("X 1"), status));
  EXPECT_TRUE(fs.IsCompatibleVersion(true, Variant("OTHER 0"), Variant("OTHER 0"), kOmitted, status));
}

TEST(CFileStreamVersion, StatusTexts) {
  RecordingSink sink;
  std::vector<std::string> older;
  // Builds "TRACK 2.0" to "TRACK 2.9", so that the current version 2.10 follows 2.9 and shares its
  // first characters with 2.1.
  for (int i = 0; i <= 9; ++i) older.push_back("TRACK 2." + std::to_string(i));
  CFileStream track = Reader("TRACK 2.10", older, "Track 3.0");
  std::string status;
  EXPECT_FALSE(track.IsCompatibleVersion(true, status));
  // Versions appear in capitals: "Track 3.0" is reported as "TRACK 3.0". One blank follows each
  // older version and the current one has a blank on both sides, which gives the two blanks before
  // "TRACK 2.10".
  EXPECT_EQ(
      status,
      "Wrong file version\r\n\r\nFile version required = TRACK 2.0 TRACK 2.1 TRACK 2.2 TRACK 2.3 TRACK 2.4 TRACK 2.5 "
      "TRACK 2.6 TRACK 2.7 TRACK 2.8 TRACK 2.9  TRACK 2.10 \r\nFile version available = TRACK 3.0 ");

  CFileStream plain = Reader(" v2 ", {}, "v1");
  EXPECT_FALSE(plain.IsCompatibleVersion(true, status));
  // The blanks around " v2 " are trimmed. The two blanks after the equals sign are the one of the
  // label and the one put before the current version.
  EXPECT_EQ(status, "Wrong file version\r\n\r\nFile version required =  V2 \r\nFile version available = V1 ");

  CFileStream none = Reader("v2", {"v1.1"}, "");
  EXPECT_FALSE(none.IsCompatibleVersion(true, status));
  EXPECT_EQ(status, "Wrong file version\r\n\r\nFile version required = V1.1  V2 \r\nNo file version available");
  EXPECT_TRUE(sink.Messages().empty());

  // Not silent: the status is shown once.
  EXPECT_FALSE(none.IsCompatibleVersion(false, status));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].prompt, status);
  EXPECT_EQ(sink.Messages()[0].title, "bkUtilities");
  EXPECT_EQ(sink.Messages()[0].style, platform::mb::kExclamation | platform::mb::kOkOnly);
  sink.Clear();
  // A match shows nothing even when messages are allowed.
  CFileStream good = Reader("v2", {}, "v2");
  EXPECT_TRUE(good.IsCompatibleVersion(false, status));
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileStreamVersion, WithoutOlderVersionsTheRequiredListIsOneBlankAndTheVersion) {
  // A saved file of an older version read by a reader that reads no older version, however that reader
  // says it has none: no list, a list of one empty text, or an empty or blank list given to the check.
  const std::string saved =
      (std::filesystem::path(__FILE__).parent_path() / "data" / "version" / "suspension-3.1.sus").string();
  const std::string expected =
      "Wrong file version\r\n\r\nFile version required =  SUSPENSION 3.9 \r\nFile version available = SUSPENSION 3.1 ";
  struct Case {
    const char* name;
    std::vector<std::string> older;
    Variant given;
  };
  // In the last case the blank list given overrides the stream's own "V1", so "V1" must not turn
  // up among the required versions. All four cases have to give the same text, down to the number
  // of blanks.
  const Case cases[] = {
      {"no older version", {}, kOmitted},
      {"a list of one empty text", {""}, kOmitted},
      {"an empty list given", {}, Variant("")},
      {"a blank list given", {"V1"}, Variant("   ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFileStream fs;
    fs.Initialise("SUSPENSION 3.9", c.older);
    std::string read;
    ASSERT_TRUE(fs.FileRead(saved, read));
    std::string status;
    // The first omitted argument makes the check use the version that FileRead took from the saved
    // file.
    EXPECT_FALSE(fs.IsCompatibleVersion(true, kOmitted, kOmitted, c.given, status));
    EXPECT_EQ(status, expected);
  }
}

TEST(CFileStreamVersion, OlderFilesCarryTheirVersionInFileVersionWithABlank) {
  CFileStream fs;
  fs.Initialise("EVENT 2.2", {"EVENT 2.0"});
  std::string status;
  fs.SetContents("[FILE VERSION]\tEVENT 2.0\r\n[X]\t1\r\n");
  // The current version is given outright because SetContents can replace the stream's own with
  // the one in the text, which would leave nothing to compare against.
  EXPECT_TRUE(fs.IsCompatibleVersion(true, Variant::Missing(), Variant("EVENT 2.2"), Variant::Missing(), status));
  // "FILEVERSION" is present but empty here, so the value has to come from "FILE VERSION".
  fs.SetContents("[FILEVERSION]\t\r\n[FILE VERSION]\tEVENT 1.0\r\n");
  EXPECT_FALSE(fs.IsCompatibleVersion(true, Variant::Missing(), Variant("EVENT 2.2"), Variant::Missing(), status));
  EXPECT_EQ(
      status,
      "Wrong file version\r\n\r\nFile version required = EVENT 2.0  EVENT 2.2 \r\nFile version available = EVENT 1.0 ");
  // "FILEVERSION" wins when it has a value.
  fs.SetContents("[FILEVERSION]\tEVENT 2.2\r\n[FILE VERSION]\tEVENT 1.0\r\n");
  EXPECT_TRUE(fs.IsCompatibleVersion(true, status));
}

TEST(CFileStreamVersion, AfterSetContentsTheTextsOwnVersionCountsButNotAfterFileRead) {
  ScratchFolder dir;
  const std::string text = "[DEC SEP]\t.\r\n[FILEVERSION]\tOTHER 9.9\r\n";
  WriteBytes(dir.File("other.dat"), text + "\r\n");
  CFileStream fs;
  fs.Initialise("AERO 2.1", {"AERO 2.0"});
  fs.SetContents(text);
  std::string status;
  // SetContents has made "OTHER 9.9" the stream's current version, so the text matches itself
  // although neither AERO version does.
  EXPECT_TRUE(fs.IsCompatibleVersion(true, status));
  EXPECT_EQ(status, "");
  EXPECT_EQ(fs.GetContents(), text);

  CFileStream reader;
  reader.Initialise("AERO 2.1", {"AERO 2.0"});
  std::string read;
  ASSERT_TRUE(reader.FileRead(dir.File("other.dat"), read));
  // FileRead leaves "AERO 2.1" as the current version, so the same contents are now refused.
  EXPECT_FALSE(reader.IsCompatibleVersion(true, status));
  EXPECT_EQ(
      status,
      "Wrong file version\r\n\r\nFile version required = AERO 2.0  AERO 2.1 \r\nFile version available = OTHER 9.9 ");
  // Only texts without any version fail after SetContents; the current version stays as it was.
  fs.SetContents("[X]\t1\r\n");
  EXPECT_FALSE(fs.IsCompatibleVersion(true, status));
  // "OTHER 9.9" is still required here, taken over by the first SetContents, while the older list
  // remains the one given to Initialise.
  EXPECT_EQ(status,
            "Wrong file version\r\n\r\nFile version required = AERO 2.0  OTHER 9.9 \r\nNo file version available");
}

TEST(CFileStreamVersion, VersionTypeAndNumber) {
  struct Case {
    const char* text;
    const char* type;
    const char* numberDot;
    const char* numberComma;
  };
  // The type is the first word and the number is the last word converted to a number. The
  // conversion drops closing zeros, so 2.10 and 2.1 both give "2.1" and cannot be told apart this
  // way. A single word such as "UNITS" gives two empty texts, and a last word that is no number
  // gives "0".
  const Case cases[] = {
      {"[FILEVERSION]\tTYRE DATA 2.1\r\n", "TYRE", "2.1", "2,1"},
      {"[FILEVERSION]\tTRACK 2.10\r\n", "TRACK", "2.1", "2,1"},
      {"[FILEVERSION]\tTRACK 2.1\r\n", "TRACK", "2.1", "2,1"},
      {"[DEC SEP]\t,\r\n[FILEVERSION]\tTRACK 2.10\r\n", "TRACK", "2.1", "2,1"},
      {"[FILEVERSION]\tUNITS 1.0\r\n", "UNITS", "1", "1"},
      {"[FILEVERSION]\tUNITS\r\n", "", "", ""},
      {"[FILEVERSION]\tTYRE DATA new\r\n", "TYRE", "0", "0"},
      {"[X]\t1\r\n", "", "", ""},
  };
  for (const Case& c : cases) {
    for (const char sep : {'.', ','}) {
      // The number is written with the separator in force, whatever the text's own "DEC SEP" says:
      // 2.1 comes back as "2,1" under a comma.
      DecimalSeparatorScope scope(sep);
      CFileStream fs;
      fs.SetContents(c.text);
      EXPECT_EQ(fs.FileVersionType(), c.type) << c.text;
      EXPECT_EQ(fs.FileVersionNumber(), sep == '.' ? c.numberDot : c.numberComma) << c.text << sep;
    }
  }
  CFileStream fs;
  fs.SetContents("[FILEVERSION]\tTYRE DATA 2.1\r\n");
  EXPECT_EQ(fs.FileVersion(), "TYRE DATA 2.1");
}

TEST(CFileStreamVersion, AVersionHoldingTabsIsAnError) {
  RecordingSink sink;
  CFileStream fs;
  fs.Initialise("v2", {"v1"});
  fs.AddField("FILEVERSION", Variant("v2\tv3"));
  // The plus sign turns each lambda into a plain function pointer. Without it every lambda has a
  // type of its own and the braced list would not compile.
  for (auto call : {+[](CFileStream& s) { s.FileVersion(); }, +[](CFileStream& s) { s.FileVersionType(); },
                    +[](CFileStream& s) { s.FileVersionNumber(); }, +[](CFileStream& s) { s.GetContents(); },
                    +[](CFileStream& s) { s.SetContents("[FILEVERSION]\ta\tb\r\n"); }}) {
    try {
      call(fs);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), platform::err::kTypeMismatch);
    }
  }
  std::string status = "stale";
  // Unlike the calls above, the check does not let the error out. It answers false, empties the
  // status and shows a message even though it was asked to be silent.
  EXPECT_FALSE(fs.IsCompatibleVersion(true, status));
  EXPECT_EQ(status, "");
  ASSERT_EQ(sink.Messages().size(), 1u);
  // Searching backwards from position 0 can match at the very start alone, so this tests the
  // opening of the prompt and leaves the error text after it open.
  EXPECT_EQ(sink.Messages()[0].prompt.rfind(
                "An error occured while checking for the required file version: \r\nError was ", 0),
            0u)
      << sink.Messages()[0].prompt;
  // A version argument that has no text form fails the same way, after the list it got to.
  sink.Clear();
  fs.Initialise("v2", {"v1"});
  EXPECT_FALSE(fs.IsCompatibleVersion(true, Variant("v1"), Variant("v2"), Variant::Null(), status));
  EXPECT_FALSE(fs.IsCompatibleVersion(true, Variant::Null(), kOmitted, kOmitted, status));
  EXPECT_EQ(sink.Messages().size(), 2u);
}
