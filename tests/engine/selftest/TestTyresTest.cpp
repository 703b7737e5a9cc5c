// The test tyres: built from their tyre-file texts through the ordinary reader (single-curve form,
// pages with blank-padded cells, a decimal-separator field written with blanks), leaving no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "foundation/MLibDataClass.h"
#include "vehicle/Tyre.h"

using namespace velmora;
using testing_support::ScratchFolder;

namespace {

class TestTyres : public ::testing::Test {
protected:
  bool FolderEmpty() const { return std::filesystem::is_empty(dir_.Path()); }

  ScratchFolder dir_;
  const MLibDataClass::SelfTestRun run_{std::string(), dir_.Path()};  // the tyre files go to the scratch folder
};

TEST_F(TestTyres, TheSmallTextIsOneCurveMirroredAboutZeroSlip) {
  const std::unique_ptr<Tyre> tyre = Tyre::CreateTestingTyre(run_);
  EXPECT_TRUE(FolderEmpty()) << "the tyre file is removed once read";
  const Tyre::TableCounts counts = tyre->LateralForceCounts();
  EXPECT_EQ(counts.rows, 17);
  EXPECT_EQ(counts.cols, 1);
  EXPECT_EQ(counts.pages, 1);
  const platform::DoubleArray table = tyre->LateralForceDataTable();
  EXPECT_EQ(table(0, 1, 1), 6000) << "the reference load";
  EXPECT_EQ(table(0, 0, 1), 0) << "camber 0";
  // Row 9 is the zero slip; +a carries -F(a), -a carries +F(a).
  const struct {
    int32_t row;
    double slip, force;
  } cells[] = {{1, -8, 9600}, {6, -3, 9100}, {9, 0, 0}, {10, 1, -3000}, {17, 8, -9600}};
  for (const auto& c : cells) {
    EXPECT_EQ(table(c.row, 0, 1), c.slip) << c.row;
    EXPECT_EQ(table(c.row, 1, 1), c.force) << c.row;
  }
  EXPECT_DOUBLE_EQ(tyre->FELossCoefficient(), -0.25);
  EXPECT_DOUBLE_EQ(tyre->RollingRadius(), 338);
  EXPECT_DOUBLE_EQ(tyre->SpringRate(), 334);
  // Not mirrored: the force at +1 deg is the curve's negated.
  EXPECT_NEAR(tyre->LateralMuSAE(1, 6000, 0) * 6000, -3000, 1e-9);
}

TEST_F(TestTyres, ThePagedTextsReadTheirBlankPaddedCellsAsNumbers) {
  const std::unique_ptr<Tyre> detailed = Tyre::CreateTestingTyreDetailed(run_);
  const std::unique_ptr<Tyre> camber = Tyre::CreateTestingTyreCamber(run_);
  EXPECT_TRUE(FolderEmpty());
  EXPECT_EQ(detailed->LateralForceCounts().rows, 29);
  EXPECT_EQ(detailed->LateralForceCounts().cols, 3);
  EXPECT_EQ(detailed->LateralForceCounts().pages, 1);
  EXPECT_EQ(camber->LateralForceCounts().pages, 3);
  const platform::DoubleArray d = detailed->LateralForceDataTable();
  const platform::DoubleArray c = camber->LateralForceDataTable();
  EXPECT_EQ(d(0, 0, 1), 0) << "the single page's head cell is its camber";
  EXPECT_EQ(c(0, 0, 1), -1);
  EXPECT_EQ(c(0, 0, 3), 1);
  EXPECT_EQ(d(0, 3, 1), 4905);
  // Rows 13 (-1 deg) and 16 ("0.5 ") hold cells written with blanks around them.
  EXPECT_EQ(d(13, 2, 1), 756);
  EXPECT_EQ(d(16, 0, 1), 0.5);
  EXPECT_EQ(d(16, 2, 1), -2187);
  EXPECT_EQ(d(29, 1, 1), -3216);
  EXPECT_DOUBLE_EQ(detailed->FELossCoefficient(), -0.22) << "read with the text's own \"[DEC SEP]   .\"";
  EXPECT_DOUBLE_EQ(detailed->SpringRate(), 350.3717);
  // Page 3 is page 1 mirrored: +a on page 3 carries minus page 1 at -a.
  for (int32_t row = 1; row <= 29; ++row)
    for (int32_t col = 1; col <= 3; ++col) EXPECT_EQ(c(row, col, 3), -c(30 - row, col, 1)) << row << ", " << col;
  // Both are left-side tyres: the lateral queries are mirrored (the page's own force at +1 deg is -1628).
  EXPECT_NEAR(detailed->LateralMuSAE(1, 1471, 0) * 1471, -553, 1e-6);
  detailed->SetSide(2);
  EXPECT_NEAR(detailed->LateralMuSAE(1, 1471, 0) * 1471, -1628, 1e-6);
}

TEST_F(TestTyres, AFileThatCannotBeWrittenRaisesToTheCaller) {
  const MLibDataClass::SelfTestRun missing(std::string(), dir_.File("missing/"));
  EXPECT_NE(testing_support::Catch([&] { Tyre::CreateTestingTyre(missing); }).number, 0);
}

}  // namespace
