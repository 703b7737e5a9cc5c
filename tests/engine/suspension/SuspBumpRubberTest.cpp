// The bump rubber component: force lookup, units, file, comparison, validation and its self-test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "suspension/SuspBumpRubber.h"

using platform::Bounds;
using platform::DoubleArray;
using velmora::SuspBumpRubber;

namespace {

// Builds the path from this source file's own folder, so the data folder has to stay beside the
// test.
std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// Returns 0 when f raises nothing, which is how a test sees a missing error. The source is written
// only when a platform::Error is caught; an exception of another type passes through and fails the
// test.
int ErrorNumber(const std::function<void()>& f, std::string* source = nullptr) {
  try {
    f();
  } catch (const platform::Error& e) {
    if (source) *source = e.Source();
    return e.Number();
  }
  return 0;
}

// Pairs (force [N], compression [mm]) from row 1.
DoubleArray Pairs(std::initializer_list<std::pair<double, double>> pairs) {
  // The bounds are inclusive: two pairs make rows 0 to 2. Row 0 is the origin's place and is not
  // filled here, so the first pair lands in row 1.
  DoubleArray t(Bounds{0, static_cast<int32_t>(pairs.size())}, Bounds{0, 1});
  int32_t i = 1;
  for (const auto& [force, compression] : pairs) {
    t(i, 0) = force;
    t(i, 1) = compression;
    ++i;
  }
  return t;
}

}  // namespace

TEST(SuspBumpRubber, ForceRunsFromTheOriginThroughThePairsAndOnBeyondTheLast) {
  SuspBumpRubber r;
  r.SetForceDisplacementTable(Pairs({{100, 2}, {300, 4}, {900, 6}}));
  // Compression 1 is halfway from the origin to (100, 2), giving 50. Compression 5 is halfway from
  // 4 to 6, giving 300 + 600 / 2 = 600. Compression 8 carries on the last slope of 300 N/mm,
  // giving 900 + 2 * 300 = 1500. Negative compression gives no force.
  const struct {
    double compression, force;
  } cases[] = {{1, 50}, {5, 600}, {8, 1500}, {0, 0}, {-1, 0}, {2, 100}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(r.FindForce(c.compression), c.force) << c.compression;
  // With no pairs there is no slope to extend, so the force stays 0 under compression.
  SuspBumpRubber none;
  EXPECT_EQ(none.FindForce(5), 0);
}

TEST(SuspBumpRubber, TableAndHeightConvertUnitsAndKeepTheOrigin) {
  SuspBumpRubber r;
  r.SetForceDisplacementTable(Pairs({{100, 2}, {300, 4}, {900, 6}}));
  const DoubleArray imperial = r.ForceDisplacementTable(velmora::eUCForce_lb, velmora::eUCDisplacement_in);
  ASSERT_EQ(imperial.UBound(1), 3);
  EXPECT_EQ(imperial(0, 0), 0);
  EXPECT_EQ(imperial(0, 1), 0);
  // Row 3 holds the last pair, 900 N at 6 mm, so each column must be divided by its own unit:
  // newtons per pound-force and millimetres per inch.
  EXPECT_NEAR(imperial(3, 0), 900 / 4.4482216152605, 1e-9);
  EXPECT_NEAR(imperial(3, 1), 6 / 25.4, 1e-12);
  // The height is given in inches and read in both units: 1.5 * 25.4 = 38.1 mm, and back to 1.5
  // without loss.
  r.SetFreeHeight(1.5, velmora::eUCDisplacement_in);
  EXPECT_DOUBLE_EQ(r.FreeHeight(velmora::eUCDisplacement_mm), 38.1);
  EXPECT_DOUBLE_EQ(r.FreeHeight(velmora::eUCDisplacement_in), 1.5);
  // A row 0 given by the caller is ignored: the origin is always (0, 0).
  DoubleArray withOrigin = Pairs({{100, 2}});
  withOrigin(0, 0) = 55;
  withOrigin(0, 1) = 1;
  r.SetForceDisplacementTable(withOrigin);
  EXPECT_EQ(r.ForceDisplacementTable()(0, 0), 0);
  // Rows 0 and 1 count as one point, because the origin row is not a data pair.
  EXPECT_EQ(r.PointCount(), 1);
  // Columns numbered 1 to 2 leave out column 0, where the force is kept, so the table is refused
  // with error 9.
  EXPECT_EQ(ErrorNumber([&] { r.SetForceDisplacementTable(DoubleArray(Bounds{0, 2}, Bounds{1, 2})); }), 9);
}

TEST(SuspBumpRubber, NameCarriesThePositionAndSurvivesClonesAndReads) {
  SuspBumpRubber r;
  // An object without a position still has the space that separates position and name.
  EXPECT_STREQ(r.Name(), " BumpRubber");
  r.SetPosition(velmora::ePosFR);
  EXPECT_STREQ(r.Name(), "FR BumpRubber");
  EXPECT_STREQ(r.Clone()->Name(), "FR BumpRubber");
  ASSERT_TRUE(r.DataRead(DataFile("bumprubber.rub")));
  // Reading replaces the data but keeps the position set before it, so the name used in later
  // error sources stays right.
  EXPECT_EQ(r.Position(), velmora::ePosFR);
  EXPECT_EQ(r.Description(), "front stop");
  EXPECT_DOUBLE_EQ(r.FindForce(5), 600);
  testing_support::ScratchFolder dir;
  std::string source;
  EXPECT_EQ(ErrorNumber([&] { r.DataRead(dir.File("missing.rub")); }, &source), 53);
  // The source begins with the full name, so an error tells which corner's rubber failed.
  EXPECT_EQ(source, "FR BumpRubber.DataRead");
}

TEST(SuspBumpRubber, FileHoldsHeightCountAndNumberedPairs) {
  testing_support::ScratchFolder dir;
  SuspBumpRubber r;
  r.SetDescription("rear");
  r.SetFreeHeight(12.5);
  r.SetForceDisplacementTable(Pairs({{100, 2}, {250.5, 4}}));
  ASSERT_TRUE(r.DataWrite(dir.File("r.rub")));
  const std::string text = testing_support::ReadBytes(dir.File("r.rub"));
  EXPECT_NE(text.find("[FILEVERSION]\tBUMPRUBBER 2.0\r\n"), std::string::npos);
  // The origin row is not written: the count is 2 and the numbering starts at 1. Fields are parted
  // by tabs and lines end in CR LF, both of which the search checks exactly.
  EXPECT_NE(text.find("[HEIGHT]\t12.5\r\n[N ITEMS]\t2\r\n[TABLE 1]\t100\t2\r\n[TABLE 2]\t250.5\t4\r\n"),
            std::string::npos)
      << text;
  SuspBumpRubber back;
  ASSERT_TRUE(back.DataRead(dir.File("r.rub")));
  EXPECT_FALSE(r.IsDifferent(back));
  EXPECT_FALSE(back.IsDirty());
}

TEST(SuspBumpRubber, MissingPairsAndOtherVersionsFailTheRead) {
  testing_support::ScratchFolder dir;
  const std::string good = testing_support::ReadBytes(DataFile("bumprubber.rub"));
  // Each case swaps one piece of a good file. The first two leave the item count alone, so it
  // still promises the pair or the value that was taken away.
  struct Case {
    const char* from;
    const char* to;
    int number;
  } cases[] = {{"[TABLE 3]\t900\t6", "", 9},
               {"[TABLE 2]\t300\t4", "[TABLE 2]\t300", 9},
               {"BUMPRUBBER 2.0", "BUMPRUBBER 1.0", velmora::err::kIncompatibleFileVersion}};
  for (const Case& c : cases) {
    std::string text = good;
    // If the piece is not in the file, find gives npos and replace throws, so a changed data file
    // cannot let a case run on unaltered text.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    SuspBumpRubber r;
    // A height the object holds beforehand, checked after the failure to show that no part of the
    // text was taken over.
    r.SetFreeHeight(3);
    std::string source;
    EXPECT_EQ(ErrorNumber([&] { r.SetState(text); }, &source), c.number) << c.to;
    // Only the last 16 characters are compared, the length of "BumpRubber.State", since the
    // position comes before them. The size check comes first to keep the subtraction from wrapping
    // round on a shorter source.
    EXPECT_TRUE(source.size() >= 16 && source.compare(source.size() - 16, 16, "BumpRubber.State") == 0) << source;
    EXPECT_EQ(r.FreeHeight(), 3) << "a failed read changes nothing";
  }
}

TEST(SuspBumpRubber, ComparisonIsToThreeDecimalPlaces) {
  SuspBumpRubber a, b;
  a.SetFreeHeight(30.1004);
  b.SetFreeHeight(30.1);
  EXPECT_FALSE(a.IsDifferent(b));
  a.SetFreeHeight(30.102);
  EXPECT_TRUE(a.IsDifferent(b));
  // The heights are made equal again, so the results below depend on the tables alone.
  a.SetFreeHeight(30.1);
  a.SetForceDisplacementTable(Pairs({{100, 2}}));
  EXPECT_TRUE(a.IsDifferent(b)) << "different point counts";
  // Rounded to three places 100.0009 would be 100.001 and differ from 100, yet it must count as
  // equal. A change to comparing rounded values would fail here.
  b.SetForceDisplacementTable(Pairs({{100.0009, 2}}));
  EXPECT_FALSE(a.IsDifferent(b));
  b.SetForceDisplacementTable(Pairs({{100.01, 2}}));
  EXPECT_TRUE(a.IsDifferent(b));
}

TEST(SuspBumpRubber, ValidationChecksHeightCountAndRisingPairs) {
  // The expected text is everything below the heading, in order. In the falling case the limit is
  // the force of the pair before, 100; in the zero case the same message has to appear twice.
  struct Case {
    const char* name;
    double height;
    DoubleArray pairs;
    const char* expected;
  } cases[] = {
      {"one pair", 10, Pairs({{100, 2}}), "* Number of data pairs must be greater than  1\r\n"},
      {"zero force", 10, Pairs({{0, 2}, {100, 4}}),
       "* Force value 1 must be greater than  0\r\n* Force value 1 must be greater than  0\r\n"},
      {"falling force", 10, Pairs({{100, 2}, {80, 4}}), "* Force value 2 must be greater than  100\r\n"},
      {"no height", 0, Pairs({{100, 2}, {200, 4}}), "* Free height must be greater than  0\r\n"},
  };
  for (const Case& c : cases) {
    SuspBumpRubber r;
    r.SetFreeHeight(c.height);
    r.SetForceDisplacementTable(c.pairs);
    std::string status;
    EXPECT_FALSE(r.IsValid(status)) << c.name;
    // Skips the underline: 15 dashes plus CR LF are 17 characters.
    const std::string problems = status.substr(status.find("---------------\r\n") + 17);
    EXPECT_EQ(problems, c.expected) << c.name;
    // The search above would also match the end of a longer underline, so a run of 16 dashes is
    // ruled out separately.
    EXPECT_EQ(status.find("----------------"), std::string::npos) << "15 dashes";
  }
  SuspBumpRubber good;
  good.SetFreeHeight(10);
  good.SetForceDisplacementTable(Pairs({{100, 2}, {200, 4}}));
  // A valid component must leave the caller's text alone, so the string starts with something
  // recognisable.
  std::string status = "untouched";
  EXPECT_TRUE(good.IsValid(status));
  EXPECT_EQ(status, "untouched");
}

TEST(SuspBumpRubber, SelfTestPassesBothSamplesAgainstTheReference) {
  testing_support::ScratchFolder dir;
  // The first parent_path drops the file name and the other three climb out of suspension, engine
  // and tests.
  const std::filesystem::path reference =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "engine" /
      "selftest" / "reference" / "ref self test BumpRubber.rub";
  // The reference has to be in the scratch folder before TestsRun, because the run is given that
  // folder to work in.
  std::filesystem::copy_file(reference, dir.File("ref self test BumpRubber.rub"));
  const velmora::MLibDataClass::SelfTestRun run(dir.Path());
  bku::TestList failed, passed;
  SuspBumpRubber::TestsRun(run, failed, passed);
  // front() is evaluated only when the check fails, that is when the list has an entry.
  EXPECT_TRUE(failed.empty()) << failed.front();
  // The same name is listed twice, once for each sample.
  EXPECT_EQ(passed, (bku::TestList{"SelfTest_Serialise_BumpRubber.rub", "SelfTest_Serialise_BumpRubber.rub"}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("try self test BumpRubber.rub")));
  // Both samples describe the same rubber.
  EXPECT_FALSE(SuspBumpRubber::CreateSampleMetric()->IsDifferent(*SuspBumpRubber::CreateSampleImperial()));
}
