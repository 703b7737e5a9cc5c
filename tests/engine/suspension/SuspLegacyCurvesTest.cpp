// The older rocker and camber tables: their pairs and units, lookups, files, comparison and checks.
#include <gtest/gtest.h>

#include "SuspensionFiles.h"
#include "foundation/EngineErrors.h"
#include "suspension/SuspLegacyCurves.h"

using platform::Bounds;
using platform::DoubleArray;
using suspension_files::DataFile;
using testing_support::Catch;
using velmora::SuspCamber;
using velmora::SuspRocker;

namespace {

// Rows of (value, strut length [mm]).
DoubleArray Pairs(std::initializer_list<std::pair<double, double>> pairs) {
  // Rows count from 0, so n pairs give an upper bound of n - 1: two pairs fill rows 0 and 1.
  // Column 0 takes the value and column 1 the length, the reverse of the order in the files.
  DoubleArray t(Bounds{0, static_cast<int32_t>(pairs.size()) - 1}, Bounds{0, 1});
  int32_t i = 0;
  for (const auto& [value, length] : pairs) {
    t(i, 0) = value;
    t(i, 1) = length;
    ++i;
  }
  return t;
}

// The text starts as a word no check writes, so a result of "untouched" shows that a passing check
// leaves the caller's string alone rather than clearing it.
std::string Problems(const velmora::DataComponent& c) {
  std::string status = "untouched";
  c.IsValid(status);
  return status;
}

}  // namespace

TEST(SuspLegacyCurves, TablesConvertLengthsAndANewOneHoldsOneRowOfZeros) {
  suspension_files::ProjectFolder project;
  SuspRocker rocker;
  const DoubleArray empty = rocker.RatioLengthTable();
  // An upper bound of 0 is one row, so a new table can be indexed at row 0 without a check for
  // emptiness.
  ASSERT_EQ(empty.UBound(1), 0);
  EXPECT_EQ(empty(0, 0), 0);
  EXPECT_EQ(empty(0, 1), 0);
  // The lengths go in as inches and are read back in millimetres unless a unit is named: 11 in
  // becomes 11 * 25.4 = 279.4.
  rocker.SetRatioLengthTable(Pairs({{1.0, 10}, {1.1, 11}}), velmora::eUCDisplacement_in);
  EXPECT_EQ(rocker.PairCount(), 2);
  EXPECT_DOUBLE_EQ(rocker.RatioLengthTable()(1, 1), 279.4);
  EXPECT_DOUBLE_EQ(rocker.RatioLengthTable(velmora::eUCDisplacement_in)(1, 1), 11);
  EXPECT_EQ(rocker.RatioLengthTable()(1, 0), 1.1) << "ratios are not converted";
  // This table has column 0 only, so there is no length to read, and the setter raises error 9.
  EXPECT_EQ(Catch([&] { rocker.SetRatioLengthTable(DoubleArray(Bounds{0, 2}, Bounds{0, 0})); }).number, 9);
}

TEST(SuspLegacyCurves, TheRockerHoldsItsEndsAndTheCamberExtendsThem) {
  SuspRocker rocker;
  rocker.SetRatioLengthTable(Pairs({{1.0, 250}, {1.2, 270}}));
  SuspCamber camber;
  camber.SetCamberLengthTable(Pairs({{-1.0, 250}, {-0.5, 270}}));
  // Between the pairs the ratio rises 0.2 over 20 mm, so 260 gives 1.0 + 10 * 0.01 = 1.1. Camber
  // rises 0.025 per mm and keeps that slope outside: 240 gives -1.0 - 0.25 = -1.25, where the
  // rocker stays at 1.0.
  const struct {
    double length, ratio, camber;
  } cases[] = {{240, 1.0, -1.25}, {250, 1.0, -1.0}, {260, 1.1, -0.75}, {280, 1.2, -0.25}};
  for (const auto& c : cases) {
    EXPECT_NEAR(rocker.RatioAt(c.length), c.ratio, 1e-12) << c.length;
    EXPECT_NEAR(camber.CamberAt(c.length), c.camber, 1e-12) << c.length;
  }
}

TEST(SuspLegacyCurves, FilesHoldTheCountAndNumberedPairsOfTheirOwnVersion) {
  suspension_files::ProjectFolder project;
  SuspCamber camber;
  camber.SetDescription("front");
  camber.SetCamberLengthTable(Pairs({{-1.0, 250}, {-0.5, 270.5}}));
  ASSERT_TRUE(camber.DataWrite(project.File("c.cam")));
  const std::string text = project.Read("c.cam");
  // Each item line holds the length first and the value second. The file path field is empty even
  // though the component is being written to a file.
  EXPECT_NE(text.find("[FILEVERSION]\tCAMBER 1.0\r\n[DESCRIPTION]\tfront\r\n[FILEPATH]\t\r\n[DATA COUNT]\t2\r\n"
                      "[ITEM 1]\t250\t-1\r\n[ITEM 2]\t270.5\t-0.5\r\n"),
            std::string::npos)
      << text;
  SuspCamber back;
  ASSERT_TRUE(back.DataRead(project.File("c.cam")));
  EXPECT_FALSE(back.IsDifferent(camber));
  EXPECT_FALSE(back.IsDirty());
  // Each class reads its own version only.
  SuspRocker rocker;
  // The file is well formed but carries the camber version, so the refusal comes from the version
  // text alone.
  const testing_support::Raised r = Catch([&] { rocker.DataRead(project.File("c.cam")); });
  EXPECT_EQ(r.number, velmora::err::kIncompatibleFileVersion);
  EXPECT_EQ(r.source, "SuspRocker.DataRead");
  EXPECT_EQ(r.description.rfind("SuspRocker\r\n", 0), 0u) << r.description;
  EXPECT_EQ(Catch([&] { rocker.DataRead(project.File("missing.roc")); }).number, 53);
}

TEST(SuspLegacyCurves, ComparisonIsToThreePlacesAndSeesEveryPair) {
  SuspRocker a, b;
  a.SetRatioLengthTable(Pairs({{1.0, 250}, {1.1, 260}}));
  // The differences of 0.0004 and 0.0009 both count as equal. Rounding each value to three places
  // would not do, since 260.0009 would become 260.001 and differ from 260.
  b.SetRatioLengthTable(Pairs({{1.0004, 250}, {1.1, 260.0009}}));
  EXPECT_FALSE(a.IsDifferent(b));
  b.SetRatioLengthTable(Pairs({{1.002, 250}, {1.1, 260}}));
  EXPECT_TRUE(a.IsDifferent(b));
  // The first two pairs match those of the other table, so only the count can tell them apart, and
  // it must do so from both sides.
  b.SetRatioLengthTable(Pairs({{1.0, 250}, {1.1, 260}, {1.2, 270}}));
  EXPECT_TRUE(a.IsDifferent(b)) << "a pair more is a difference";
  EXPECT_TRUE(b.IsDifferent(a));
}

TEST(SuspLegacyCurves, ChecksNameEachBadPair) {
  SuspRocker rocker;
  rocker.SetRatioLengthTable(Pairs({{1.0, 260}, {1.1, 250}}));
  EXPECT_EQ(Problems(rocker), "SuspRocker Data\r\n----------------\r\n* Length values must be monotonic positive\r\n");
  // Messages number the pairs from 1 although the rows start at 0, and follow the order of the
  // pairs. A ratio of exactly 0 fails too. The check on the order of lengths comes last, once for
  // the whole table.
  rocker.SetRatioLengthTable(Pairs({{0, 260}, {1.1, -1}, {-2, 270}}));
  EXPECT_EQ(Problems(rocker),
            "SuspRocker Data\r\n----------------\r\n* Ratio value 1 must be greater than 0\r\n"
            "* Length value 2 must be greater than 0\r\n* Ratio value 3 must be greater than 0\r\n"
            "* Length values must be monotonic positive\r\n");
  SuspCamber camber;
  camber.SetCamberLengthTable(Pairs({{-2, 260}}));
  EXPECT_EQ(Problems(camber), "Camber Data\r\n----------------\r\n* Number of data pairs must be greater than 1\r\n");
  camber.SetCamberLengthTable(Pairs({{-2, 260}, {-1, 270}}));
  EXPECT_EQ(Problems(camber), "untouched") << "negative cambers are fine";
}
