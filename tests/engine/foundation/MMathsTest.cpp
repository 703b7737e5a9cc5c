// The table routines of MMaths: clipped bilinear lookups and their status codes, page interpolation,
// back-interpolation, bounds and overflow errors, the sort, range extremes and the module's self-test.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/MMaths.h"
#include "platform/Error.h"

namespace MMaths = velmora::MMaths;
using testing_support::Bits;
using platform::Bounds;
using platform::DoubleArray;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Grid = std::vector<std::vector<double>>;

/// One layer: row ordinates, column ordinates and values[row][column].
struct LayerData {
  std::vector<double> rows;
  std::vector<double> cols;
  Grid values;
};

/// A 2-D ordinate table from 0 holding exactly the layer.
DoubleArray Table2D(const LayerData& d) {
  const auto nr = static_cast<int32_t>(d.rows.size());
  const auto nc = static_cast<int32_t>(d.cols.size());
  DoubleArray t(Bounds{0, nr}, Bounds{0, nc});
  for (int32_t i = 1; i <= nr; ++i) t(i, 0) = d.rows[i - 1];
  for (int32_t j = 1; j <= nc; ++j) t(0, j) = d.cols[j - 1];
  for (int32_t i = 1; i <= nr; ++i) {
    for (int32_t j = 1; j <= nc; ++j) t(i, j) = d.values[i - 1][j - 1];
  }
  return t;
}

/// A 3-D ordinate table from 0: page k + 1 holds layers[k] with page ordinate pageOrdinates[k].
DoubleArray Table3D(const std::vector<double>& pageOrdinates, const std::vector<LayerData>& layers) {
  const auto nr = static_cast<int32_t>(layers[0].rows.size());
  const auto nc = static_cast<int32_t>(layers[0].cols.size());
  const auto np = static_cast<int32_t>(layers.size());
  DoubleArray t(Bounds{0, nr}, Bounds{0, nc}, Bounds{0, np});
  for (int32_t k = 1; k <= np; ++k) {
    const LayerData& d = layers[k - 1];
    t(0, 0, k) = pageOrdinates[k - 1];
    for (int32_t i = 1; i <= nr; ++i) t(i, 0, k) = d.rows[i - 1];
    for (int32_t j = 1; j <= nc; ++j) t(0, j, k) = d.cols[j - 1];
    for (int32_t i = 1; i <= nr; ++i) {
      for (int32_t j = 1; j <= nc; ++j) t(i, j, k) = d.values[i - 1][j - 1];
    }
  }
  return t;
}

/// Rows 2, 4, 6; columns 1, 2, 3; each value twice the one to its left and the one above it.
const LayerData kDoubling{{2, 4, 6}, {1, 2, 3}, {{1, 2, 4}, {2, 4, 8}, {4, 8, 16}}};

template <class F>
void ExpectError(int32_t number, const std::string& source, F call) {
  try {
    call();
    ADD_FAILURE() << "no error raised, expected " << number;
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), number) << e.Description();
    EXPECT_EQ(e.Source(), source);
  }
}

}  // namespace

TEST(MMathsSelfTest, AllFourTestsPassInTheirOrder) {
  bku::TestList failed;
  bku::TestList passed{"earlier test"};
  MMaths::TestsRun(failed, passed);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(passed, (bku::TestList{"earlier test", "MMaths.SelfTest_Interpolate3dTableDbl",
                                   "MMaths.SelfTest_InterpolateTableDbl", "MMaths.SelfTest_InterpolatePageDbl",
                                   "MMaths.SelfTest_BackInterpolatePageDblCol"}));
}

struct ForwardCase {
  const char* what;
  double row;
  double column;
  int32_t nRows;
  int32_t nCols;
  double expected;
  int32_t status;
};

TEST(MMathsInterpolateTable, ValuesAndStatusCodes) {
  const DoubleArray t = Table2D(kDoubling);
  const ForwardCase cases[] = {
      {"interior bilinear", 5, 2.5, 3, 3, 9, 0},
      {"first ordinates exactly", 2, 1, 3, 3, 1, 0},
      {"interior row ordinate gives that row", 4, 1.5, 3, 3, 3, 0},
      {"last ordinates exactly", 6, 3, 3, 3, 16, 0},
      {"row below", 0.5, 1.5, 3, 3, 1.5, 1},
      {"row above", 7, 1.5, 3, 3, 6, 2},
      {"column below", 4, 0.5, 3, 3, 2, 3},
      {"column above", 4, 4, 3, 3, 8, 4},
      {"both below: column code wins", 0, 0, 3, 3, 1, 3},
      {"both above: column code wins", 7, 4, 3, 3, 16, 4},
      {"row below, column above", 0, 4, 3, 3, 4, 4},
      {"row above, column below", 7, 0, 3, 3, 4, 3},
      {"one row, ordinate above it", 7, 2.5, 1, 3, 3, 2},
      {"one row, ordinate below it", 1, 2.5, 1, 3, 3, 1},
      {"one row, ordinate on it", 2, 2.5, 1, 3, 3, 0},
      {"no rows counted reads the first row", 5, 2, 0, 3, 2, 2},
      {"one column, ordinate above it", 5, 9, 3, 1, 3, 4},
      {"one column, ordinate below it", 5, 0, 3, 1, 3, 3},
      {"counts below the table size clip early", 5, 2.5, 2, 2, 4, 4},
  };
  for (const ForwardCase& c : cases) {
    int32_t status = 99;
    EXPECT_DOUBLE_EQ(MMaths::InterpolateTableDbl(t, c.row, c.column, c.nRows, c.nCols, status), c.expected)
        << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
}

TEST(MMathsInterpolateTable, ZeroFractionNeverReadsTheNextRowOrColumn) {
  // Row and column past the counts hold NaN: a clipped lookup that weighted them by 0 would give NaN.
  DoubleArray t(Bounds{0, 4}, Bounds{0, 4});
  const DoubleArray inner = Table2D(kDoubling);
  for (int32_t i = 0; i <= 4; ++i) {
    for (int32_t j = 0; j <= 4; ++j) t(i, j) = (i <= 3 && j <= 3) ? inner(i, j) : kNaN;
  }
  int32_t status = 0;
  EXPECT_EQ(MMaths::InterpolateTableDbl(t, 9, 1.5, 3, 3, status), 6);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(MMaths::InterpolateTableDbl(t, 3, 9, 3, 3, status), 6);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(MMaths::InterpolateTableDbl(t, 9, 9, 3, 3, status), 16);
}

TEST(MMathsInterpolateTable, CoincidentOrdinatesTakeTheFirstOrdinateNotBelow) {
  // Row ordinates 2, 4, 4, 6: an ordinate of 4 ends on the first row 4 with fraction 1.
  const DoubleArray t = Table2D({{2, 4, 4, 6}, {1, 2}, {{1, 1}, {3, 3}, {5, 5}, {7, 7}}});
  int32_t status = 0;
  EXPECT_EQ(MMaths::InterpolateTableDbl(t, 4, 1, 4, 2, status), 3);
  EXPECT_EQ(MMaths::InterpolateTableDbl(t, 5, 1, 4, 2, status), 6);
  EXPECT_EQ(status, 0);
}

TEST(MMathsInterpolatePage, ReadsOnlyThePageGiven) {
  LayerData other = kDoubling;
  other.rows = {20, 40, 60};
  for (auto& row : other.values) {
    for (double& v : row) v *= 100;
  }
  const DoubleArray t = Table3D({1, 2}, {kDoubling, other});
  int32_t status = 0;
  EXPECT_EQ(MMaths::InterpolatePageDbl(t, 1, 5, 2.5, 3, 3, status), 9);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MMaths::InterpolatePageDbl(t, 2, 50, 2.5, 3, 3, status), 900);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MMaths::InterpolatePageDbl(t, 2, 5, 2.5, 3, 3, status), 300);  // below page 2's rows
  EXPECT_EQ(status, 1);
}

TEST(MMathsInterpolatePage, PagesSharingTheirOrdinatesAnswerAsEachPagesOwnLookup) {
  // Three pages on the same ordinates with values of their own (the middle one falling, the last not finite
  // at one cell), looked up inside, on ordinates, clipped at each end of each axis and at no number.
  std::vector<LayerData> pages{kDoubling, kDoubling, kDoubling};
  for (auto& row : pages[1].values)
    for (double& v : row) v = 20.0 - 1.3 * v;
  for (auto& row : pages[2].values)
    for (double& v : row) v = v / 3.0 + 0.1;
  pages[2].values[2][2] = kNaN;
  const DoubleArray t = Table3D({1, 2, 3}, pages);
  struct Case {
    double row, column;
    int32_t pages;  // how many pages from page 1 the lookup can take (the NaN cell read by page 3)
  };
  const Case cases[] = {{3, 1.5, 3},  {4, 2, 3},   {2, 1, 3},   {1, 2.5, 3},   {5, 0.5, 3},
                        {1, -4, 3},   {3, 9, 3},   {kNaN, 2, 3}, {5, 2.5, 2},  {7, 3.5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
    std::array<double, 3> values{-1, -1, -1};
    int32_t status = 99;
    MMaths::InterpolatePagesDbl(t, 1, c.pages, c.row, c.column, 3, 3, values.data(), status);
    for (int32_t k = 0; k < c.pages; ++k) {
      int32_t own = 99;
      const double expected = MMaths::InterpolatePageDbl(t, 1 + k, c.row, c.column, 3, 3, own);
      EXPECT_EQ(std::bit_cast<uint64_t>(values[static_cast<std::size_t>(k)]), std::bit_cast<uint64_t>(expected));
      EXPECT_EQ(status, own);
    }
  }
  // The errors come as the pages' own lookups in turn raise them: the NaN once page 3 is read, a page beyond
  // the table once the pages before it have answered.
  std::array<double, 4> values{-1, -1, -1, -1};
  int32_t status = 0;
  ExpectError(platform::err::kOverflow, "MMaths.InterpolatePageDbl",
              [&] { MMaths::InterpolatePagesDbl(t, 1, 3, 6, 3, 3, 3, values.data(), status); });
  EXPECT_EQ(values[1], 20.0 - 1.3 * 16);
  values = {-1, -1, -1, -1};
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.InterpolatePageDbl",
              [&] { MMaths::InterpolatePagesDbl(t, 2, 3, 3, 1.5, 3, 3, values.data(), status); });
  EXPECT_EQ(values[1], MMaths::InterpolatePageDbl(t, 3, 3, 1.5, 3, 3, status));
  EXPECT_EQ(values[2], -1);
}

TEST(MMathsInterpolate3dTable, PageWeightsAndClipping) {
  LayerData plusTen = kDoubling;
  for (auto& row : plusTen.values) {
    for (double& v : row) v += 10;
  }
  const DoubleArray t = Table3D({1, 2}, {kDoubling, plusTen});
  struct Case {
    const char* what;
    double page;
    int32_t nPages;
    double expected;
  };
  const Case cases[] = {
      {"between pages", 1.25, 2, 11.5},
      {"on the last page", 2, 2, 19},
      {"on the first page", 1, 2, 9},
      {"beyond the last page: last page alone", 7, 2, 19},
      {"below the first page: first page alone", -3, 2, 9},
      {"one page counted: page 1 whatever the ordinate", 2, 1, 9},
      {"no pages counted: page 1", 2, 0, 9},
  };
  for (const Case& c : cases) {
    int32_t status = 99;
    EXPECT_DOUBLE_EQ(MMaths::Interpolate3dTableDbl(t, 5, 2.5, c.page, 3, 3, c.nPages, status), c.expected) << c.what;
    EXPECT_EQ(status, 0) << c.what;
  }
}

TEST(MMathsInterpolate3dTable, TinyPageWeightLeavesTheNextPageUnread) {
  const LayerData broken{{2, 4, 6}, {1, 2, 3}, {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}}};
  const DoubleArray t = Table3D({1, 2}, {kDoubling, broken});
  int32_t status = 0;
  EXPECT_EQ(MMaths::Interpolate3dTableDbl(t, 5, 2.5, 1 + 1e-7, 3, 3, 2, status), 9);
  // Just above the threshold the next page is read, and its NaN is reported as an overflow.
  ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDbl(t, 5, 2.5, 1 + 1e-5, 3, 3, 2, status); });
}

TEST(MMathsInterpolate3dTable, StatusIsThatOfTheLastPageRead) {
  // The row ordinate lies inside page 1's rows but above page 2's.
  LayerData lowRows = kDoubling;
  lowRows.rows = {1, 2, 3};
  const DoubleArray t = Table3D({1, 2}, {kDoubling, lowRows});
  int32_t status = 0;
  EXPECT_EQ(MMaths::Interpolate3dTableDbl(t, 5, 1, 1.5, 3, 3, 2, status), 3.5);  // (3 + 4) / 2
  EXPECT_EQ(status, 2);
  EXPECT_EQ(MMaths::Interpolate3dTableDbl(t, 5, 1, 1, 3, 3, 2, status), 3);
  EXPECT_EQ(status, 0);
}

TEST(MMathsInterpolate3dTable, AKeepAnswersEachPageAsTheLookupWithoutItDoes) {
  // Four pages of their own values; page 2's rows end below the row ordinate, so its status differs.
  LayerData lowRows = kDoubling;
  lowRows.rows = {1, 2, 3};
  std::vector<LayerData> pages{kDoubling, lowRows, kDoubling, kDoubling};
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (auto& row : pages[p].values)
      for (double& v : row) v = v * (1.0 + 0.37 * static_cast<double>(p)) + static_cast<double>(p);
  const DoubleArray t = Table3D({1, 2, 3, 4}, pages);
  // Sequences of page ordinates at one row and column ordinate, each through one keep: pages read again
  // (either side of a page, on it, clipped beyond the last and below the first) and more pages than it keeps.
  const std::vector<std::vector<double>> sequences{
      {1.5, 1, 2, 1.5},      {-1, 1, 1.75, 2},        {1.25, 3.5, 2.5, 4, 0.5, 3.25, 9},
      {2, 2, 2},             {4.5, 3.999, 1.0000001}, {kNaN, 2.5, -kNaN},
  };
  for (const double column : {2.5, 1.0, 7.0}) {
    for (const auto& sequence : sequences) {
      MMaths::Table3dPageKeep keep;
      for (const double page : sequence) {
        int32_t plainStatus = 99;
        int32_t keptStatus = 99;
        const double plain = MMaths::Interpolate3dTableDbl(t, 5, column, page, 3, 3, 4, plainStatus);
        const double kept = MMaths::Interpolate3dTableDbl(t, 5, column, page, 3, 3, 4, keptStatus, keep);
        EXPECT_EQ(std::bit_cast<uint64_t>(kept), std::bit_cast<uint64_t>(plain)) << column << " page " << page;
        EXPECT_EQ(keptStatus, plainStatus) << column << " page " << page;
      }
    }
  }
  // A page read for the first time after others were kept still raises as it does alone.
  LayerData broken = kDoubling;
  broken.values[1][1] = kNaN;
  const DoubleArray b = Table3D({1, 2}, {kDoubling, broken});
  MMaths::Table3dPageKeep keep;
  int32_t status = 0;
  EXPECT_EQ(MMaths::Interpolate3dTableDbl(b, 5, 2.5, 1, 3, 3, 2, status, keep), 9);
  ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDbl(b, 5, 2.5, 1.5, 3, 3, 2, status, keep); });
}

namespace {

/// Pages on kDoubling's rows and columns, each with values of its own.
std::vector<LayerData> PagesOfTheirOwn(std::size_t count) {
  std::vector<LayerData> pages(count, kDoubling);
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (auto& row : pages[p].values)
      for (double& v : row) v = v * (1.0 + 0.37 * static_cast<double>(p)) + static_cast<double>(p);
  return pages;
}

}  // namespace

TEST(MMathsInterpolate3dTable, TwoPageOrdinatesAtOnceAreEachTheLookupAtItsOwn) {
  // Four pages of their own values on the same rows and columns. Pairs of page ordinates (either order, on a
  // page, between pages, clipped below the first and beyond the last, a weight under the threshold, the same
  // twice, not a number) at row and column ordinates inside, on the first, below and beyond the ordinates, over
  // every page count up to the table's: each value is the lookup's at its own page ordinate, bit for bit.
  std::vector<LayerData> pages = PagesOfTheirOwn(4);
  const DoubleArray t = Table3D({1, 2, 3, 4}, pages);
  ASSERT_TRUE(MMaths::PagesShareOrdinates(t, 3, 3, 4));
  const std::pair<double, double> pairs[] = {{-1, 1},   {1, -1},          {1.5, 2.5},  {2, 2},          {4.5, 0.5},
                                             {3.25, 1}, {1 + 1e-7, 3.999}, {kNaN, 2.5}, {3.25, -kNaN}};
  for (const int32_t nPages : {4, 3, 2, 1})
    for (const double row : {5.0, 2.0, 1.0, 7.0, 4.5})
      for (const double column : {2.5, 1.0, 7.0, 0.0})
        for (const auto& [a, b] : pairs) {
          SCOPED_TRACE(testing::Message() << nPages << " pages, row " << row << ", column " << column << ", pages "
                                          << a << " and " << b);
          double valueA = 0;
          double valueB = 0;
          MMaths::Interpolate3dTableDblAtTwoPages(t, row, column, a, b, 3, 3, nPages, valueA, valueB);
          int32_t status = 0;
          EXPECT_EQ(Bits(valueA), Bits(MMaths::Interpolate3dTableDbl(t, row, column, a, 3, 3, nPages, status)));
          EXPECT_EQ(Bits(valueB), Bits(MMaths::Interpolate3dTableDbl(t, row, column, b, 3, 3, nPages, status)));
        }
  // A page that cannot be read raises where either lookup reads it, as the lookup raises, and is left alone
  // where neither does.
  pages[2].values[1][1] = kNaN;
  const DoubleArray broken = Table3D({1, 2, 3, 4}, pages);
  double valueA = 0;
  double valueB = 0;
  MMaths::Interpolate3dTableDblAtTwoPages(broken, 5, 2.5, 1.5, 1, 3, 3, 4, valueA, valueB);
  int32_t status = 0;
  EXPECT_EQ(Bits(valueA), Bits(MMaths::Interpolate3dTableDbl(t, 5, 2.5, 1.5, 3, 3, 4, status)));
  for (const auto& [a, b] : {std::pair{1.5, 2.5}, std::pair{3.0, 1.0}, std::pair{1.0, 3.5}})
    ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
                [&] { MMaths::Interpolate3dTableDblAtTwoPages(broken, 5, 2.5, a, b, 3, 3, 4, valueA, valueB); });
}

TEST(MMathsInterpolate3dTable, TwoPagesAtARowAndColumnLocatedElsewhereAreTheLookupsAtTheirOrdinates) {
  // The row and column ordinates are located by a row lookup on another table whose columns are this table's rows
  // and whose pages are its columns (as a tyre's friction coefficients locate its peaks' load and camber): inside,
  // on the first and an inner ordinate, below and beyond them, and a column a weight under the page threshold from
  // one. At every pair of page ordinates of the test above and every page count, both the routine at the located
  // ordinates and the lookup prepared for the pair give Interpolate3dTableDblAtTwoPages's values, bit for bit.
  std::vector<LayerData> pages = PagesOfTheirOwn(4);
  const DoubleArray t = Table3D({1, 2, 3, 4}, pages);
  const LayerData across{{0, 1}, kDoubling.rows, {{1, 2, 3}, {4, 5, 6}}};
  const DoubleArray locating = Table3D(kDoubling.cols, {across, across, across});
  const std::pair<double, double> pairs[] = {{-1, 1},   {1, -1},          {1.5, 2.5},  {2, 2},          {4.5, 0.5},
                                             {3.25, 1}, {1 + 1e-7, 3.999}, {kNaN, 2.5}, {3.25, -kNaN}};
  for (const int32_t nPages : {4, 3, 2, 1})
    for (const auto& [a, b] : pairs) {
      const MMaths::TwoPagesLocated prepared(t, a, b, 3, 3, nPages);
      ASSERT_TRUE(prepared.Serves());
      for (const double row : {5.0, 2.0, 4.0, 1.0, 7.0})
        for (const double column : {2.5, 1.0, 7.0, 0.0, 2.0 + 1e-7, 3.0 - 1e-7}) {
          SCOPED_TRACE(testing::Message() << nPages << " pages, row " << row << ", column " << column << ", pages "
                                          << a << " and " << b);
          const MMaths::Table3dRowLookup located(locating, row, column, 2, 3, 3);
          ASSERT_TRUE(located.Serves());
          const MMaths::Table3dRowLookup::Location at = located.Located();
          double expectedA = 0, expectedB = 0, valueA = 1, valueB = 1, preparedA = 2, preparedB = 2;
          MMaths::Interpolate3dTableDblAtTwoPages(t, row, column, a, b, 3, 3, nPages, expectedA, expectedB);
          MMaths::Interpolate3dTableDblAtTwoPagesLocated(t, at.column, at.columnFraction, at.page, at.pageWeight, a, b,
                                                         3, 3, nPages, valueA, valueB);
          prepared(t, at.column, at.columnFraction, at.page, at.pageWeight, preparedA, preparedB);
          EXPECT_EQ(Bits(valueA), Bits(expectedA));
          EXPECT_EQ(Bits(valueB), Bits(expectedB));
          EXPECT_EQ(Bits(preparedA), Bits(expectedA));
          EXPECT_EQ(Bits(preparedB), Bits(expectedB));
        }
    }
  // The prepared lookup keeps nothing of the table it was prepared on: it reads the table it is handed.
  DoubleArray changed = t;
  const MMaths::TwoPagesLocated onChanged(changed, 1.5, 3, 3, 3, 4);
  const DoubleArray kept = changed;
  changed(2, 2, 2) += 1000;
  double keptA = 0, keptB = 0, expectedA = 1, expectedB = 1;
  onChanged(kept, 2, 0.25, 2, 0.5, keptA, keptB);
  MMaths::Interpolate3dTableDblAtTwoPagesLocated(t, 2, 0.25, 2, 0.5, 1.5, 3, 3, 3, 4, expectedA, expectedB);
  EXPECT_EQ(Bits(keptA), Bits(expectedA));
  EXPECT_EQ(Bits(keptB), Bits(expectedB));
  // A value that is not finite raises where the routine reads it, as the routine raises, and is left alone where
  // it does not read it.
  pages[2].values[1][1] = kNaN;
  const DoubleArray broken = Table3D({1, 2, 3, 4}, pages);
  double valueA = 0, valueB = 0;
  MMaths::TwoPagesLocated(broken, 1.5, 1, 3, 3, 4)(broken, 2, 0.5, 2, 0.5, valueA, valueB);
  MMaths::Interpolate3dTableDblAtTwoPagesLocated(t, 2, 0.5, 2, 0.5, 1.5, 1, 3, 3, 4, expectedA, expectedB);
  EXPECT_EQ(Bits(valueA), Bits(expectedA));
  EXPECT_EQ(Bits(valueB), Bits(expectedB));
  for (const auto& [a, b] : {std::pair{1.5, 2.5}, std::pair{3.0, 1.0}, std::pair{1.0, 3.5}})
    ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
                [&] { MMaths::TwoPagesLocated(broken, a, b, 3, 3, 4)(broken, 2, 0.5, 2, 0.5, valueA, valueB); });
  // It serves no table whose preparation could raise: smaller than its counts, not 3-D, or with a page step that
  // is not finite.
  EXPECT_FALSE(MMaths::TwoPagesLocated().Serves());
  EXPECT_FALSE(MMaths::TwoPagesLocated(t, 1, -1, 4, 3, 4).Serves());
  EXPECT_FALSE(MMaths::TwoPagesLocated(t, 1, -1, 3, 3, 5).Serves());
  EXPECT_FALSE(MMaths::TwoPagesLocated(Table2D(kDoubling), 1, -1, 3, 3, 1).Serves());
  const double kHuge = std::numeric_limits<double>::max();
  EXPECT_FALSE(MMaths::TwoPagesLocated(Table3D({-kHuge, kHuge}, {kDoubling, kDoubling}), 1, -1, 3, 3, 2).Serves());
}

TEST(MMathsInterpolate3dTable, ALookupOnSharedPagesIsTheLookupWithItsStatus) {
  // Four pages of their own values on the same rows and columns. Page ordinates on a page, between pages, clipped
  // below the first and beyond the last, a weight under the threshold and not a number, at row and column
  // ordinates inside, on the first, below and beyond the ordinates, over every page count up to the table's: the
  // value and the status are the lookup's, bit for bit.
  std::vector<LayerData> pages = PagesOfTheirOwn(4);
  const DoubleArray t = Table3D({1, 2, 3, 4}, pages);
  ASSERT_TRUE(MMaths::PagesShareOrdinates(t, 3, 3, 4));
  for (const int32_t nPages : {4, 3, 2, 1})
    for (const double row : {5.0, 2.0, 1.0, 7.0, 4.5, kNaN})
      for (const double column : {2.5, 1.0, 7.0, 0.0})
        for (const double page : {-1.0, 1.0, 1.5, 2.0, 3.25, 4.5, 1 + 1e-13, 3.999, kNaN}) {
          SCOPED_TRACE(testing::Message() << nPages << " pages, row " << row << ", column " << column << ", page "
                                          << page);
          int32_t status = -7;
          int32_t expectedStatus = -9;
          const double value = MMaths::Interpolate3dTableDblOnSharedPages(t, row, column, page, 3, 3, nPages, status);
          EXPECT_EQ(Bits(value), Bits(MMaths::Interpolate3dTableDbl(t, row, column, page, 3, 3, nPages,
                                                                     expectedStatus)));
          EXPECT_EQ(status, expectedStatus);
        }
  // A page that cannot be read raises where the lookup reads it, as the lookup raises, and is left alone where it
  // does not; a page count the table does not hold raises as the lookup does.
  pages[2].values[1][1] = kNaN;
  const DoubleArray broken = Table3D({1, 2, 3, 4}, pages);
  int32_t status = 0;
  for (const double page : {1.5, 4.5, 1.0, 2.0})
    EXPECT_EQ(Bits(MMaths::Interpolate3dTableDblOnSharedPages(broken, 5, 2.5, page, 3, 3, 4, status)),
              Bits(MMaths::Interpolate3dTableDbl(t, 5, 2.5, page, 3, 3, 4, status)))
        << page;
  for (const double page : {2.5, 3.0, 3.5})
    ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
                [&] { MMaths::Interpolate3dTableDblOnSharedPages(broken, 5, 2.5, page, 3, 3, 4, status); });
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDblOnSharedPages(t, 5, 2.5, 1.5, 3, 3, 5, status); });
}

TEST(MMathsInterpolate3dTable, ALookupOnSharedRisingRowsIsTheLookupWithItsStatus) {
  // Three pages on the same nine unevenly spaced rows and four columns, their values irregular so that a row
  // interval found one off (the row below at weight 1 for the row itself) changes the bits. Over every row count
  // from 2, slip-like row ordinates on each row, between each pair, below the first, beyond the last, infinite and
  // not a number, with columns and pages likewise, checked or not: the value and the status are the lookup's, bit
  // for bit.
  const std::vector<double> rows = {-15, -11, -6.5, -2, 0, 1, 4.25, 9, 15};
  const std::vector<double> cols = {500, 1500, 4000, 8000};
  std::vector<LayerData> pages;
  for (int32_t p = 0; p < 3; ++p) {
    LayerData d{rows, cols, Grid(rows.size(), std::vector<double>(cols.size()))};
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < cols.size(); ++j)
        d.values[i][j] = std::sin(0.7 * static_cast<double>(i) + 1.3 * static_cast<double>(j) + p) * 100.0 / 3.0;
    pages.push_back(d);
  }
  const DoubleArray t = Table3D({-4, -2, 0.5}, pages);
  ASSERT_TRUE(MMaths::PagesShareOrdinates(t, 9, 4, 3));
  const double kInf = std::numeric_limits<double>::infinity();
  std::vector<double> rowOrdinates = {-20, kInf, -kInf, kNaN, 14.999999999999998};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rowOrdinates.push_back(rows[i]);
    if (i + 1 < rows.size()) rowOrdinates.push_back((rows[i] + rows[i + 1]) / 3.0 + rows[i + 1] / 3.0);
  }
  for (const int32_t nRows : {9, 8, 5, 4, 3, 2})
    for (const bool checked : {false, true})
      for (const double row : rowOrdinates)
        for (const double column : {250.0, 500.0, 2300.0, 8000.0, 9000.0, kNaN})
          for (const double page : {-5.0, -4.0, -3.1, -2.0, 0.5, 2.0, kNaN}) {
            SCOPED_TRACE(testing::Message() << nRows << " rows, checked " << checked << ", row " << row
                                            << ", column " << column << ", page " << page);
            int32_t status = -7;
            int32_t expectedStatus = -9;
            const double value = MMaths::Interpolate3dTableDblOnSharedRisingPages(t, row, column, page, nRows, 4, 3,
                                                                                  status, checked);
            EXPECT_EQ(Bits(value), Bits(MMaths::Interpolate3dTableDbl(t, row, column, page, nRows, 4, 3,
                                                                       expectedStatus)));
            EXPECT_EQ(status, expectedStatus);
          }
  // A single row goes the general way, as does its status.
  int32_t status = -7;
  int32_t expectedStatus = -9;
  EXPECT_EQ(Bits(MMaths::Interpolate3dTableDblOnSharedRisingPages(t, -1, 2300, -3, 1, 4, 3, status)),
            Bits(MMaths::Interpolate3dTableDbl(t, -1, 2300, -3, 1, 4, 3, expectedStatus)));
  EXPECT_EQ(status, expectedStatus);
  // A value that cannot be read raises where the lookup reads it, as the lookup raises, and is left alone where it
  // does not; unchecked, a row or page count the table does not hold raises as the lookup does.
  pages[1].values[3][1] = kNaN;
  const DoubleArray broken = Table3D({-4, -2, 0.5}, pages);
  EXPECT_EQ(Bits(MMaths::Interpolate3dTableDblOnSharedRisingPages(broken, -3, 2300, -4, 9, 4, 3, status)),
            Bits(MMaths::Interpolate3dTableDbl(broken, -3, 2300, -4, 9, 4, 3, status)));
  ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDblOnSharedRisingPages(broken, -3, 2300, -3, 9, 4, 3, status); });
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDblOnSharedRisingPages(t, -3, 2300, -3, 10, 4, 3, status); });
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDblOnSharedRisingPages(t, -3, 2300, -3, 9, 4, 4, status); });
}

TEST(MMathsInterpolate3dTable, PagesShareOrdinatesOnlyWhereEveryPageHoldsTheFirstPagesRowsAndColumns) {
  const std::vector<LayerData> same(3, kDoubling);
  LayerData rowMoved = kDoubling;
  rowMoved.rows[1] = std::nextafter(4.0, 5.0);
  LayerData columnMoved = kDoubling;
  columnMoved.cols[2] = std::nextafter(3.0, 2.0);
  LayerData valuesMoved = kDoubling;
  valuesMoved.values[2][2] = 99;
  struct Case {
    const char* what;
    DoubleArray table;
    int32_t nPages;
    bool shared;
  };
  const Case cases[] = {
      {"the same rows and columns on every page", Table3D({1, 2, 3}, same), 3, true},
      {"other values on the same ordinates", Table3D({1, 2, 3}, {kDoubling, valuesMoved, kDoubling}), 3, true},
      {"the last page's row one bit up", Table3D({1, 2, 3}, {kDoubling, kDoubling, rowMoved}), 3, false},
      {"the second page's column one bit down", Table3D({1, 2, 3}, {kDoubling, columnMoved, kDoubling}), 3, false},
      {"a moved page beyond the pages counted", Table3D({1, 2, 3}, {kDoubling, kDoubling, rowMoved}), 2, true},
      {"more pages counted than the table holds", Table3D({1, 2, 3}, same), 4, false},
      {"a 2-D table", Table2D(kDoubling), 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MMaths::PagesShareOrdinates(c.table, 3, 3, c.nPages), c.shared) << c.what;
}

struct BackCase {
  const char* what;
  double row;
  double target;
  double expected;
  int32_t status;
};

TEST(MMathsBackInterpolate, BracketsClippingAndStatus) {
  // Columns 10, 20, 30, 40. Row 1 rises then falls then rises; row 2 falls steadily.
  const DoubleArray t = Table2D({{1, 3}, {10, 20, 30, 40}, {{0, 10, 0, 10}, {9, 7, 5, 3}}});
  const BackCase cases[] = {
      {"first of three bracketing intervals wins", 1, 5, 15, 0},
      {"target on a column value", 1, 10, 20, 0},
      {"falling row", 3, 6, 25, 0},
      {"between rows", 2, 6, 13.75, 0},  // row values 4.5, 8.5, 2.5, 6.5
      {"row below the first: first row, code 1", 0, 5, 15, 1},
      {"row above the last: last row, code 2", 4, 6, 25, 2},
      {"target above a rising row: column of the largest", 1, 11, 20, 4},
      {"target below a rising row: column of the smallest", 1, -1, 10, 3},
      {"target above a falling row", 3, 10, 10, 4},
      {"target below a falling row", 3, 2, 40, 3},
      {"target clipping replaces the row code", 9, 2, 40, 3},
  };
  for (const BackCase& c : cases) {
    int32_t status = 99;
    EXPECT_DOUBLE_EQ(MMaths::BackInterpolateTableDbl(t, c.row, c.target, 2, 4, status), c.expected) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
}

TEST(MMathsBackInterpolate, KeptExtremesChangeOnlyWhenStrictlyBeyond) {
  // 2 is the smallest value in columns 1 and 3, 5 the largest in columns 2 and 4: the first is kept.
  const DoubleArray t = Table2D({{1, 2}, {1, 2, 3, 4}, {{2, 5, 2, 5}, {2, 5, 2, 5}}});
  int32_t status = 0;
  EXPECT_EQ(MMaths::BackInterpolateTableDbl(t, 1, 1, 2, 4, status), 1);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(MMaths::BackInterpolateTableDbl(t, 1, 6, 2, 4, status), 2);
  EXPECT_EQ(status, 4);
}

TEST(MMathsBackInterpolate, FlatIntervalAndSingleRow) {
  const DoubleArray t = Table2D({{1, 2}, {1, 2, 3}, {{3, 3, 5}, {7, 7, 7}}});
  int32_t status = 0;
  EXPECT_EQ(MMaths::BackInterpolateTableDbl(t, 1, 3, 2, 3, status), 1);  // equal values: fraction 0
  struct Case {
    double row;
    int32_t status;
  };
  for (const Case c : {Case{1, 0}, Case{0, 1}, Case{5, 2}}) {
    EXPECT_EQ(MMaths::BackInterpolateTableDbl(t, c.row, 4, 1, 3, status), 2.5) << c.row;
    EXPECT_EQ(status, c.status) << c.row;
  }
}

TEST(MMathsBackInterpolate, PageVersionReadsItsOwnPage) {
  const LayerData first{{1, 2}, {0, 1}, {{0, 100}, {0, 100}}};
  const LayerData second{{1, 2}, {0, 1}, {{0, 10}, {0, 10}}};
  const DoubleArray t = Table3D({1, 2}, {first, second});
  int32_t status = 99;
  EXPECT_EQ(MMaths::BackInterpolatePageDblCol(t, 1, 1.5, 5, 2, 2, status), 0.05);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MMaths::BackInterpolatePageDblCol(t, 2, 1.5, 5, 2, 2, status), 0.5);
  EXPECT_EQ(MMaths::BackInterpolatePageDblCol(t, 2, 1.5, 50, 2, 2, status), 1);
  EXPECT_EQ(status, 4);
}

TEST(MMathsBounds, IndicesOutsideTheArrayRaiseError9) {
  const DoubleArray t2 = Table2D(kDoubling);
  const DoubleArray t3 = Table3D({1}, {kDoubling});
  const DoubleArray unallocated;
  int32_t s = 0;
  struct Case {
    const char* what;
    const char* source;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"rows beyond the table", "MMaths.InterpolateTableDbl", [&] { MMaths::InterpolateTableDbl(t2, 3, 2, 4, 3, s); }},
      {"columns beyond the table", "MMaths.InterpolateTableDbl",
       [&] { MMaths::InterpolateTableDbl(t2, 3, 2, 3, 4, s); }},
      {"a 3-D table", "MMaths.InterpolateTableDbl", [&] { MMaths::InterpolateTableDbl(t3, 3, 2, 3, 3, s); }},
      {"no table", "MMaths.InterpolateTableDbl", [&] { MMaths::InterpolateTableDbl(unallocated, 3, 2, 3, 3, s); }},
      {"page beyond the array", "MMaths.InterpolatePageDbl",
       [&] { MMaths::InterpolatePageDbl(t3, 2, 3, 2, 3, 3, s); }},
      {"negative page", "MMaths.InterpolatePageDbl", [&] { MMaths::InterpolatePageDbl(t3, -1, 3, 2, 3, 3, s); }},
      {"a 2-D table as pages", "MMaths.InterpolatePageDbl", [&] { MMaths::InterpolatePageDbl(t2, 1, 3, 2, 3, 3, s); }},
      {"pages beyond the array", "MMaths.Interpolate3dTableDbl",
       [&] { MMaths::Interpolate3dTableDbl(t3, 3, 2, 1, 3, 3, 2, s); }},
      {"back: rows beyond the table", "MMaths.BackInterpolateTableDbl",
       [&] { MMaths::BackInterpolateTableDbl(t2, 3, 2, 4, 3, s); }},
      {"back: one column", "MMaths.BackInterpolateTableDbl",
       [&] { MMaths::BackInterpolateTableDbl(t2, 3, 2, 3, 1, s); }},
      {"back: page beyond the array", "MMaths.BackInterpolatePageDblCol",
       [&] { MMaths::BackInterpolatePageDblCol(t3, 2, 3, 2, 3, 3, s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectError(platform::err::kSubscriptOutOfRange, c.source, c.call);
  }
}

TEST(MMathsOverflow, NonFiniteArithmeticRaisesError6) {
  int32_t s = 0;
  // Ordinate steps too wide for a double.
  const DoubleArray wideRows = Table2D({{-1e308, 1e308}, {1, 2}, {{1, 1}, {2, 2}}});
  ExpectError(platform::err::kOverflow, "MMaths.InterpolateTableDbl",
              [&] { MMaths::InterpolateTableDbl(wideRows, 0, 1, 2, 2, s); });
  const DoubleArray widePages = Table3D({-1e308, 1e308}, {kDoubling, kDoubling});
  ExpectError(platform::err::kOverflow, "MMaths.Interpolate3dTableDbl",
              [&] { MMaths::Interpolate3dTableDbl(widePages, 4, 2, 0, 3, 3, 2, s); });
  // Value differences too wide for a double.
  const DoubleArray wideValues = Table2D({{1, 2}, {1, 2}, {{-1e308, -1e308}, {1e308, 1e308}}});
  ExpectError(platform::err::kOverflow, "MMaths.InterpolateTableDbl",
              [&] { MMaths::InterpolateTableDbl(wideValues, 1.5, 1, 2, 2, s); });
  ExpectError(platform::err::kOverflow, "MMaths.BackInterpolateTableDbl",
              [&] { MMaths::BackInterpolateTableDbl(wideValues, 1.5, 0, 2, 2, s); });
  const DoubleArray wideRow = Table2D({{1, 2}, {1, 2}, {{-1e308, 1e308}, {-1e308, 1e308}}});
  ExpectError(platform::err::kOverflow, "MMaths.BackInterpolateTableDbl",
              [&] { MMaths::BackInterpolateTableDbl(wideRow, 1, 0, 2, 2, s); });
  // A NaN value read with a weight.
  const DoubleArray holed = Table2D({{1, 2}, {1, 2}, {{1, kNaN}, {1, 1}}});
  ExpectError(platform::err::kOverflow, "MMaths.InterpolateTableDbl",
              [&] { MMaths::InterpolateTableDbl(holed, 1, 1.5, 2, 2, s); });
}

TEST(MMathsSort, SortsTheRangeInPlace) {
  struct Case {
    const char* what;
    std::vector<double> values;
    int32_t lower;
    int32_t first;
    int32_t last;
    bool descending;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"whole array ascending", {3, 1, 2, 5, 4}, 0, -1, -1, false, {1, 2, 3, 4, 5}},
      {"whole array descending", {3, 1, 2, 5, 4}, 0, -1, -1, true, {5, 4, 3, 2, 1}},
      {"inner range only", {9, 3, 1, 2, 0}, 0, 1, 3, false, {9, 1, 2, 3, 0}},
      {"range to the upper bound", {9, 3, 1, 2, 0}, 0, 2, -1, false, {9, 3, 0, 1, 2}},
      {"equal elements descending", {2, 2, 1, 2, 2}, 0, -1, -1, true, {2, 2, 2, 2, 1}},
      {"from lower bound 1", {4, 3, 2, 1}, 1, -1, -1, false, {1, 2, 3, 4}},
      {"negative indices, last exchange at index 0", {1, 2, 0}, -1, -1, -1, false, {0, 1, 2}},
      {"one element", {7}, 0, -1, -1, false, {7}},
  };
  for (const Case& c : cases) {
    DoubleArray a = DoubleArray::FromVector(c.values, c.lower);
    MMaths::SortArrayDbl(a, c.first, c.last, c.descending);
    EXPECT_EQ(std::vector<double>(a.begin(), a.end()), c.expected) << c.what;
  }
}

TEST(MMathsSort, RangeOutsideTheArrayRaisesError9AndLeavesItAlone) {
  DoubleArray a = DoubleArray::FromVector({3, 2, 1});
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.SortArrayDbl", [&] { MMaths::SortArrayDbl(a, 0, 3, false); });
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.SortArrayDbl", [&] { MMaths::SortArrayDbl(a, -2, 2, false); });
  EXPECT_EQ(std::vector<double>(a.begin(), a.end()), (std::vector<double>{3, 2, 1}));
  DoubleArray none;
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.SortArrayDbl",
              [&] { MMaths::SortArrayDbl(none, -1, -1, false); });
}

TEST(MMathsRange, MaxAndMinOfARange) {
  const DoubleArray a = DoubleArray::FromVector({4, -2, 9, 1, 7}, 1);
  EXPECT_EQ(MMaths::MaxInRange(a, 1, -1), 9);
  EXPECT_EQ(MMaths::MinInRange(a, 1, -1), -2);
  EXPECT_EQ(MMaths::MaxInRange(a, 4, 5), 7);
  EXPECT_EQ(MMaths::MinInRange(a, 3, 5), 1);
  EXPECT_EQ(MMaths::MaxInRange(a, 4, 2), 1);  // a last index below the first: the first element alone
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.MaxInRange", [&] { MMaths::MaxInRange(a, 0, 3); });
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.MinInRange", [&] { MMaths::MinInRange(a, 2, 6); });
}

TEST(MMathsTwo, MaxAndMinCompareAsNumbers) {
  EXPECT_EQ(MMaths::MaxOfTwo(2.5, 3), 3);
  EXPECT_EQ(MMaths::MaxOfTwo(std::string("12"), 9.0), 12);  // a numeric text counts as its number
  EXPECT_EQ(MMaths::MinOfTwo(-1, 2.5), -1);
  EXPECT_EQ(MMaths::MinOfTwo(std::string("12"), 9.0), 9);
  EXPECT_THROW(MMaths::MaxOfTwo(std::string("twelve"), 9.0), platform::Error);
}

namespace {

/// Row ordinates to look up in a walk that jumps both ways across the rows 2, 4, 6, 8, 10 of kWide: outside,
/// on every ordinate, between them, back again, and not a number.
const std::vector<double> kWalk = {5,   5.5, 9.99, 10, 10.5, 2,   1,   2.0000001, 4, 3.999, 8, 6.5, 6,
                                   7.25, 2.5, 9,    3,  11,   -50, 4.5, 9.5,       kNaN, 6, 2};

/// Rows 2 to 10 in steps of 2, columns 1, 2, 3; the middle column alternates huge and small values, so that an
/// ordinate reached from the interval below (fraction 1) rounds to another value than from the one above.
LayerData Wide() {
  LayerData d{{2, 4, 6, 8, 10}, {1, 2, 3}, {}};
  for (double r : d.rows)
    d.values.push_back({r / 3, (static_cast<int32_t>(r) % 4 == 0 ? 1e17 : 0.3) + r, -r / 11});
  return d;
}

}  // namespace

TEST(MMathsRowLookup, EveryValueIsTheGeneralRoutinesBitForBit) {
  // The row search starts where the last one ended: a walk in every direction must still find the general
  // routine's interval (on an ordinate, the interval below it) and so its exact rounding.
  const DoubleArray t2 = Table2D(Wide());
  LayerData other = Wide();
  for (auto& row : other.values) {
    for (double& v : row) v += 1000;
  }
  const DoubleArray t3 = Table3D({1, 2}, {other, Wide()});
  ASSERT_TRUE(MMaths::RowsRise(t2, 0, 5));
  ASSERT_TRUE(MMaths::RowsRise(t3, 2, 5));
  for (const double column : {0.5, 1.0, 1.3, 2.0, 2.75, 3.0, 4.0}) {
    const MMaths::RowLookup table(t2, 0, column, 5, 3);
    const MMaths::RowLookup page(t3, 2, column, 5, 3, true);
    for (const double row : kWalk) {
      int32_t s = 0;
      const double a = MMaths::InterpolateTableDbl(t2, row, column, 5, 3, s);
      const double b = MMaths::InterpolatePageDbl(t3, 2, row, column, 5, 3, s);
      EXPECT_EQ(std::bit_cast<uint64_t>(table(row)), std::bit_cast<uint64_t>(a)) << row << " " << column;
      EXPECT_EQ(std::bit_cast<uint64_t>(page(row)), std::bit_cast<uint64_t>(b)) << row << " " << column;
    }
  }
}

TEST(MMathsRowLookup, TablesTheShortWayCannotServeAreAnsweredByTheGeneralRoutine) {
  int32_t s = 0;
  // Coincident rows: the general routine takes the first ordinate not below, which a search from the last
  // row found need not see.
  const DoubleArray coincident = Table2D({{2, 4, 4, 6}, {1, 2}, {{1, 1}, {3, 3}, {5, 5}, {7, 7}}});
  EXPECT_FALSE(MMaths::RowsRise(coincident, 0, 4));
  const MMaths::RowLookup c(coincident, 0, 1, 4, 2);
  for (const double row : {5.0, 4.0, 3.0, 4.0}) EXPECT_EQ(c(row), MMaths::InterpolateTableDbl(coincident, row, 1, 4, 2, s));
  // A single row, and a table smaller than the counts (error 9 from the general routine).
  const DoubleArray single = Table2D({{3}, {1, 2}, {{4, 8}}});
  EXPECT_EQ(MMaths::RowLookup(single, 0, 1.5, 1, 2)(7), 6);
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.InterpolateTableDbl",
              [&] { MMaths::RowLookup(single, 0, 1.5, 3, 2)(3); });
  ExpectError(platform::err::kSubscriptOutOfRange, "MMaths.InterpolatePageDbl",
              [&] { MMaths::RowLookup(Table3D({1}, {kDoubling}), 2, 1.5, 3, 3)(3); });
  // A value that is not finite raises error 6 as the general routine does.
  const DoubleArray wideValues = Table2D({{1, 2}, {1, 2}, {{-1e308, -1e308}, {1e308, 1e308}}});
  ExpectError(platform::err::kOverflow, "MMaths.InterpolateTableDbl",
              [&] { MMaths::RowLookup(wideValues, 0, 1, 2, 2)(1.5); });
  // Within one interval the value is finite near row 2 and overflows near row 1: the interval that served the
  // first lookup must not serve the second the short way.
  const DoubleArray halfWide = Table2D({{1, 2}, {1, 2}, {{1e308, -1e308}, {1e308, 0}}});
  const MMaths::RowLookup h(halfWide, 0, 1.5, 2, 2);
  EXPECT_EQ(h(1.9), MMaths::InterpolateTableDbl(halfWide, 1.9, 1.5, 2, 2, s));
  ExpectError(platform::err::kOverflow, "MMaths.InterpolateTableDbl", [&] { h(1.1); });
}

namespace {

/// Rows 2 to 10 in steps of 2 and uneven columns -3, -1, 0, 2, 5; values alternate huge and small in both
/// directions, so that an ordinate reached from the cell below (fraction 1) rounds to another value than from the
/// cell above, along the rows as along the columns.
LayerData Checkered() {
  LayerData d{{2, 4, 6, 8, 10}, {-3, -1, 0, 2, 5}, {}};
  for (std::size_t i = 0; i < d.rows.size(); ++i) {
    std::vector<double> row;
    for (std::size_t j = 0; j < d.cols.size(); ++j)
      row.push_back(((i + j) % 2 == 0 ? 1e17 : 0.3) + d.rows[i] * d.cols[j] / 7);
    d.values.push_back(row);
  }
  return d;
}

/// Column ordinates to look up against the columns of Checkered: on every ordinate, between them, outside,
/// jumping both ways, infinite and not a number.
const std::vector<double> kColumnWalk = {0.5, 0,  -1, -0.999, 2, 5, 4.99, -3, -2.9999999, -7, 1e9, 0.0000001,
                                         -1,  3,  kNaN, std::numeric_limits<double>::infinity(), -2, 2};

}  // namespace

TEST(MMathsCellLookup, EveryValueAndStatusIsTheGeneralRoutinesBitForBit) {
  // Both searches start from the cell the last lookup found: walks moving the row and column together, or one
  // at a time, in every direction, must still find the general routine's cell (on an ordinate, the cell below
  // it), so its exact rounding and its status.
  const DoubleArray t2 = Table2D(Checkered());
  LayerData other = Checkered();
  other.rows = {1, 3, 5, 7, 9};
  for (auto& row : other.values) {
    for (double& v : row) v = -v;
  }
  const DoubleArray t3 = Table3D({1, 2, 3}, {other, Checkered(), other});
  const MMaths::CellLookup table(t2, 0, 5, 5);
  const MMaths::CellLookup page(t3, 2, 5, 5);
  ASSERT_TRUE(table.Serves());
  ASSERT_TRUE(page.Serves());
  const auto expectGeneral = [&](double row, double column) {
    int32_t s2 = -1;
    int32_t s3 = -1;
    int32_t cellStatus2 = -1;
    int32_t cellStatus3 = -1;
    const double a = MMaths::InterpolateTableDbl(t2, row, column, 5, 5, s2);
    const double b = MMaths::InterpolatePageDbl(t3, 2, row, column, 5, 5, s3);
    EXPECT_EQ(std::bit_cast<uint64_t>(table(row, column, cellStatus2)), std::bit_cast<uint64_t>(a)) << row << " " << column;
    EXPECT_EQ(std::bit_cast<uint64_t>(page(row, column, cellStatus3)), std::bit_cast<uint64_t>(b)) << row << " " << column;
    EXPECT_EQ(std::bit_cast<uint64_t>(page(row, column)), std::bit_cast<uint64_t>(b)) << row << " " << column;
    EXPECT_EQ(cellStatus2, s2) << row << " " << column;
    EXPECT_EQ(cellStatus3, s3) << row << " " << column;
  };
  for (const double row : kWalk) {
    for (const double column : kColumnWalk) expectGeneral(row, column);
  }
  for (const double column : kColumnWalk) {
    for (const double row : kWalk) expectGeneral(row, column);
  }
  for (std::size_t k = 0; k < kWalk.size(); ++k) expectGeneral(kWalk[k], kColumnWalk[k % kColumnWalk.size()]);
}

TEST(MMathsCellLookup, ASingleRowOrColumnIsReadAsTheGeneralRoutineReadsIt) {
  // One ordinate has no interval: the general routine reads its row or column at any ordinate, with a code on
  // either side of it and none for a number that is not one; the other direction is still searched.
  const DoubleArray t = Table2D(Checkered());
  struct Case {
    int32_t rows, cols;
  } cases[] = {{1, 5}, {5, 1}, {1, 1}, {2, 1}, {1, 2}};
  for (const Case& c : cases) {
    const MMaths::CellLookup cells(t, 0, c.rows, c.cols);
    ASSERT_TRUE(cells.Serves()) << c.rows << " x " << c.cols;
    for (const double row : kWalk) {
      for (const double column : kColumnWalk) {
        int32_t s = -1;
        int32_t cellStatus = -1;
        const double v = MMaths::InterpolateTableDbl(t, row, column, c.rows, c.cols, s);
        EXPECT_EQ(std::bit_cast<uint64_t>(cells(row, column, cellStatus)), std::bit_cast<uint64_t>(v))
            << c.rows << " x " << c.cols << " at " << row << " " << column;
        EXPECT_EQ(cellStatus, s) << c.rows << " x " << c.cols << " at " << row << " " << column;
      }
    }
  }
}

TEST(MMathsCellLookup, ServesNoTableTheGeneralRoutineMightRefuseOrAnswerAnotherWay) {
  // Where the short way could meet another cell than the general routine's first ordinate not below, or a step
  // it cannot take, or a subscript the table lacks, the caller must be told to ask the general routine.
  const DoubleArray fit = Table2D(Checkered());
  const DoubleArray fitPages = Table3D({1, 2}, {Checkered(), Checkered()});
  LayerData coincidentRows = Checkered();
  coincidentRows.rows[2] = 4;
  LayerData coincidentColumns = Checkered();
  coincidentColumns.cols[3] = 0;
  LayerData fallingColumns = Checkered();
  fallingColumns.cols = {5, 2, 0, -1, -3};
  LayerData unboundedColumn = Checkered();
  unboundedColumn.cols[4] = std::numeric_limits<double>::infinity();
  LayerData hugeColumnStep = Checkered();
  hugeColumnStep.cols = {-1.7e308, 1.6e308, 1.65e308, 1.7e308, 1.75e308};
  LayerData missingRow = Checkered();
  missingRow.rows[1] = kNaN;
  const DoubleArray tables[] = {Table2D(coincidentRows), Table2D(coincidentColumns), Table2D(fallingColumns),
                                Table2D(unboundedColumn), Table2D(hugeColumnStep),   Table2D(missingRow)};
  struct Case {
    const char* what;
    const DoubleArray* table;
    int32_t page, rows, cols;
    bool serves;
  } cases[] = {
      {"fits", &fit, 0, 5, 5, true},
      {"a page that fits", &fitPages, 2, 5, 5, true},
      {"fewer rows and columns than held", &fit, 0, 3, 4, true},
      {"coincident rows", &tables[0], 0, 5, 5, false},
      {"coincident columns", &tables[1], 0, 5, 5, false},
      {"falling columns", &tables[2], 0, 5, 5, false},
      {"an infinite column ordinate", &tables[3], 0, 5, 5, false},
      {"a column step that overflows", &tables[4], 0, 5, 5, false},
      {"a row ordinate not a number", &tables[5], 0, 5, 5, false},
      {"no rows", &fit, 0, 0, 5, false},
      {"no columns", &fit, 0, 5, 0, false},
      {"more rows than held", &fit, 0, 6, 5, false},
      {"more columns than held", &fit, 0, 5, 6, false},
      {"a page not held", &fitPages, 3, 5, 5, false},
      {"a 2-D table asked for a page", &fit, 1, 5, 5, false},
      {"a 3-D table asked as 2-D", &fitPages, 0, 5, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MMaths::CellLookup(*c.table, c.page, c.rows, c.cols).Serves(), c.serves) << c.what;
  }
  EXPECT_FALSE(MMaths::CellLookup().Serves());
}

TEST(MMathsCellLookup, AValueThatIsNotFiniteRaisesAsTheGeneralRoutineAndTheCellStaysRight) {
  // Within one cell the value is finite near row 2 and overflows near row 1: the cell that served the first
  // lookup must not serve the second the short way, and a finite lookup after the error is right again.
  int32_t s = 0;
  const LayerData halfWide{{1, 2}, {1, 2}, {{1e308, -1e308}, {1e308, 0}}};
  const DoubleArray t2 = Table2D(halfWide);
  const DoubleArray t3 = Table3D({1, 2}, {{{1, 2}, {1, 2}, {{1, 2}, {3, 4}}}, halfWide});
  const MMaths::CellLookup table(t2, 0, 2, 2);
  const MMaths::CellLookup page(t3, 2, 2, 2);
  ASSERT_TRUE(table.Serves());
  ASSERT_TRUE(page.Serves());
  EXPECT_EQ(table(1.9, 1.5), MMaths::InterpolateTableDbl(t2, 1.9, 1.5, 2, 2, s));
  ExpectError(platform::err::kOverflow, "MMaths.InterpolateTableDbl", [&] { table(1.1, 1.5); });
  EXPECT_EQ(table(1.95, 1.25), MMaths::InterpolateTableDbl(t2, 1.95, 1.25, 2, 2, s));
  EXPECT_EQ(page(1.9, 1.5), MMaths::InterpolatePageDbl(t3, 2, 1.9, 1.5, 2, 2, s));
  ExpectError(platform::err::kOverflow, "MMaths.InterpolatePageDbl", [&] { page(1.1, 1.5); });
}

TEST(MMathsTable3dRowLookup, EveryValueAndColumnCodeIsTheGeneralRoutinesBitForBit) {
  // Three pages whose rows and columns differ, page ordinates 1, 2 and 4: page ordinates below, on, between (also
  // within the weight below which the next page is not read) and above them; columns outside, on and between.
  LayerData second = Wide();
  second.rows = {1, 3.5, 6, 8.25, 12};
  second.cols = {0.5, 2, 2.5};
  for (auto& row : second.values) {
    for (double& v : row) v = v * 1.7 - 3;
  }
  LayerData third = Wide();
  for (auto& row : third.values) row = {row[2], row[0], row[1]};
  const DoubleArray t = Table3D({1, 2, 4}, {Wide(), second, third});
  for (const double page : {0.0, 1.0, 1.0000001, 1.3, 2.0, 3.0, 3.9999999, 4.0, 7.0}) {
    for (const double column : {0.0, 0.5, 1.0, 1.3, 2.0, 2.2, 2.75, 3.0, 4.0}) {
      const MMaths::Table3dRowLookup lookup(t, column, page, 5, 3, 3);
      const MMaths::Table3dRowLookup prechecked(t, column, page, 5, 3, 3, true);
      ASSERT_TRUE(lookup.Serves()) << page << " " << column;
      ASSERT_TRUE(prechecked.Serves()) << page << " " << column;
      for (const double row : kWalk) {
        int32_t status = 0;
        const double expected = MMaths::Interpolate3dTableDbl(t, row, column, page, 5, 3, 3, status);
        EXPECT_EQ(std::bit_cast<uint64_t>(lookup(row)), std::bit_cast<uint64_t>(expected))
            << row << " " << column << " " << page;
        EXPECT_EQ(std::bit_cast<uint64_t>(prechecked(row)), std::bit_cast<uint64_t>(expected))
            << row << " " << column << " " << page;
        EXPECT_EQ(lookup.ColumnClipped(), status == MMaths::kColumnBelow || status == MMaths::kColumnAbove)
            << row << " " << column << " " << page;
      }
    }
  }
}

TEST(MMathsTable3dRowLookup, PagesOfTheVeryRowsLocatedOnceAnswerAsTheGeneralRoutine) {
  // Two pages blended whose row ordinates are the same bits are located once for both; pages whose rows differ
  // in one bit of one ordinate each search their own. Either way every value is the general routine's bit for
  // bit, on a walk in and out of the rows (a row ordinate that is not a number among them), with the columns
  // outside, on and between their ordinates.
  LayerData same = Wide();
  for (auto& row : same.values) row = {row[1] * 0.5, row[2] - 4, row[0] * 3};
  LayerData bitApart = same;
  bitApart.rows[2] = std::nextafter(bitApart.rows[2], 100.0);
  const DoubleArray t = Table3D({1, 2, 3}, {Wide(), same, bitApart});
  for (const double page : {1.25, 1.5, 1.9999, 2.5, 2.75}) {
    for (const double column : {0.0, 1.0, 1.6, 3.0, 4.0}) {
      const MMaths::Table3dRowLookup lookup(t, column, page, 5, 3, 3);
      ASSERT_TRUE(lookup.Serves()) << page << " " << column;
      for (const double row : kWalk) {
        int32_t status = 0;
        const double expected = MMaths::Interpolate3dTableDbl(t, row, column, page, 5, 3, 3, status);
        EXPECT_EQ(std::bit_cast<uint64_t>(lookup(row)), std::bit_cast<uint64_t>(expected))
            << row << " " << column << " " << page;
      }
    }
  }
}

TEST(MMathsTable3dRowLookup, PagesSharingTheirOrdinatesLocateTheColumnOnceAndStillCheckEachPage) {
  // Pages whose rows and columns are the same bits, as the owner vouches: the column is located on the lower page
  // alone, for both pages blended. At page ordinates below, on, between (and within the weight that leaves the
  // next page unread) and beyond the pages, and columns outside, on and between theirs, every value and column
  // code is the general routine's, bit for bit, whether the owner has checked the table or not. Unchecked, each
  // page read is still checked: a value that could overflow in the upper page's located column refuses the lookup
  // where that page is read.
  LayerData second = Wide();
  for (auto& row : second.values) row = {row[1] * 0.5, row[2] - 4, row[0] * 3};
  LayerData third = Wide();
  for (auto& row : third.values) row = {row[2] * 7, row[0] + 1e15, row[1] / 3};
  const DoubleArray t = Table3D({1, 2, 4}, {Wide(), second, third});
  ASSERT_TRUE(MMaths::PagesShareOrdinates(t, 5, 3, 3));
  for (const bool checked : {false, true})
    for (const double page : {0.5, 1.0, 1.25, 2.0 + 1e-7, 3.0, 4.0, 6.0})
      for (const double column : {0.0, 1.0, 1.6, 2.0, 2.75, 3.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << (checked ? "checked" : "unchecked") << ", page " << page << ", column "
                                        << column);
        const MMaths::Table3dRowLookup lookup(t, column, page, 5, 3, 3, checked, true);
        ASSERT_TRUE(lookup.Serves());
        for (const double row : kWalk) {
          int32_t status = 0;
          const double expected = MMaths::Interpolate3dTableDbl(t, row, column, page, 5, 3, 3, status);
          EXPECT_EQ(std::bit_cast<uint64_t>(lookup(row)), std::bit_cast<uint64_t>(expected)) << row;
          EXPECT_EQ(lookup.ColumnClipped(), status == MMaths::kColumnBelow || status == MMaths::kColumnAbove) << row;
        }
      }
  LayerData huge = second;
  huge.values[2][1] = 1e305;  // in column 2, read at column ordinates between 1 and 3
  const DoubleArray h = Table3D({1, 2, 4}, {Wide(), huge, third});
  EXPECT_FALSE(MMaths::Table3dRowLookup(h, 2.2, 1.5, 5, 3, 3, false, true).Serves()) << "the upper page read";
  EXPECT_FALSE(MMaths::Table3dRowLookup(h, 1.5, 3.0, 5, 3, 3, false, true).Serves()) << "the lower page read";
  EXPECT_TRUE(MMaths::Table3dRowLookup(h, 2.2, 1.0, 5, 3, 3, false, true).Serves()) << "neither page read";
  EXPECT_TRUE(MMaths::Table3dRowLookup(h, 3.5, 1.5, 5, 3, 3, false, true).Serves()) << "another column read";
}

TEST(MMathsTable3dRowLookup, ALookupPreparedInPlaceAnswersAsOneMadeAnewWhateverItHeldBefore) {
  // One lookup prepared in turn on tables of eight and of five rows, at columns and pages blended or not, and
  // where it cannot serve. Each step first asks the row ordinate the step before ended on, which lies in the span
  // the lookup held (a span kept from before its preparation answers it wrongly), then walks the rows, then ends
  // on a row ordinate at an edge of its table: the top interval of eight rows is beyond the five of the next step's
  // table, where its row search must start within the rows. Every value, column code and service is the one a
  // lookup made anew gives, and every value is the general routine's, bit for bit.
  LayerData tall{{-15, -9, -4, -1, 0, 1, 4, 9}, {1, 2, 3}, {}};
  for (double r : tall.rows) tall.values.push_back({r / 7, (static_cast<int32_t>(r) % 2 == 0 ? 1e16 : 0.7) - r, r * r});
  LayerData tallOther = tall;
  for (auto& row : tallOther.values) row = {row[2] - 5, row[0] * 3, row[1] / 9};
  const DoubleArray eight = Table3D({1, 2}, {tall, tallOther});
  LayerData second = Wide();
  for (auto& row : second.values) row = {row[1] * 0.5, row[2] - 4, row[0] * 3};
  const DoubleArray five = Table3D({1, 2, 4}, {Wide(), second, Wide()});
  struct Step {
    const DoubleArray* table;
    int32_t nRows, nPages;
    double column, page, last;
  };
  const Step steps[] = {
      {&eight, 8, 2, 1.5, 1.5, 8.5},    // blended, ends in the top interval of eight rows
      {&five, 5, 3, 2.2, 1.3, 9.5},     // five rows: the top interval is the fourth
      {&five, 5, 3, 1.3, 2.0, 2.5},     // on a page (not blended), another column; ends in the first interval
      {&five, 5, 3, 3.0, 3.0, 11},      // blended again; ends above the rows (the clipped span)
      {&five, 5, 3, kNaN, 3.0, 5},      // serves nothing
      {&eight, 8, 2, 0.5, 2.5, -20},    // beyond the last page and the first column; ends below the rows
      {&eight, 8, 2, 2.5, 1.0, 0.5},    // on the first page; ends inside
      {&five, 5, 3, 2.0, 1.0000001, 4}, // within the weight that leaves the next page unread; ends on a row
  };
  MMaths::Table3dRowLookup prepared;
  double previous = 5;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.nRows << " rows, column " << step.column << ", page " << step.page);
    prepared.Prepare(*step.table, step.column, step.page, step.nRows, 3, step.nPages);
    const MMaths::Table3dRowLookup fresh(*step.table, step.column, step.page, step.nRows, 3, step.nPages);
    ASSERT_EQ(prepared.Serves(), fresh.Serves());
    if (!prepared.Serves()) continue;
    EXPECT_EQ(prepared.ColumnClipped(), fresh.ColumnClipped());
    std::vector<double> rows{previous};
    rows.insert(rows.end(), kWalk.begin(), kWalk.end());
    rows.push_back(step.last);
    for (const double row : rows) {
      int32_t status = 0;
      const double expected =
          MMaths::Interpolate3dTableDbl(*step.table, row, step.column, step.page, step.nRows, 3, step.nPages, status);
      EXPECT_EQ(std::bit_cast<uint64_t>(prepared(row)), std::bit_cast<uint64_t>(expected)) << row;
      EXPECT_EQ(std::bit_cast<uint64_t>(fresh(row)), std::bit_cast<uint64_t>(expected)) << row;
    }
    previous = step.last;
  }
}

TEST(MMathsRowLookupPair, EachValueIsItsOwnPagesLookupBitForBitWithRowsSharedOrNot) {
  // Pages 1 and 2 share their row ordinates bit for bit; page 3's differ from them in one bit of one ordinate.
  // Pairs of them in either order, built from fresh lookups or from lookups asked before at other intervals (the
  // two cached spans apart), answer each page as its general routine does on a walk in and out of the rows.
  LayerData same = Wide();
  for (auto& row : same.values) row = {row[1] * 0.5, row[2] - 4, row[0] * 3};
  LayerData bitApart = same;
  bitApart.rows[2] = std::nextafter(bitApart.rows[2], 100.0);
  const DoubleArray t = Table3D({1, 2, 3}, {Wide(), same, bitApart});
  struct Case {
    int32_t first, second;
    bool shared;
    double firstAskedAt, secondAskedAt;  // not a number: not asked before the pairing
  };
  // The walk starts at 5: a first lookup asked at 4.5 or 5.5 holds its interval, the second's is elsewhere.
  const std::vector<Case> cases = {{1, 2, true, kNaN, kNaN}, {2, 1, true, kNaN, kNaN}, {1, 2, true, 4.5, 9.5},
                                   {2, 1, true, 5.5, 2.5},   {1, 2, true, 9.5, 5},      {2, 1, true, 3, 11},
                                   {1, 3, false, kNaN, kNaN}, {3, 2, false, 5, 7.5}};
  for (const Case& k : cases) {
    for (const double column : {0.0, 1.0, 1.6, 3.0, 4.0}) {
      const MMaths::RowLookup first(t, k.first, column, 5, 3);
      const MMaths::RowLookup second(t, k.second, column, 5, 3);
      if (!std::isnan(k.firstAskedAt)) first(k.firstAskedAt);
      if (!std::isnan(k.secondAskedAt)) second(k.secondAskedAt);
      const MMaths::RowLookupPair pair(first, second);
      EXPECT_EQ(pair.Shared(), k.shared) << k.first << " " << k.second;
      for (const double row : kWalk) {
        int32_t status = 0;
        const double a = MMaths::InterpolatePageDbl(t, k.first, row, column, 5, 3, status);
        const double b = MMaths::InterpolatePageDbl(t, k.second, row, column, 5, 3, status);
        double va = 0.0;
        double vb = 0.0;
        pair(row, va, vb);
        EXPECT_EQ(std::bit_cast<uint64_t>(va), std::bit_cast<uint64_t>(a))
            << k.first << " " << k.second << " " << row << " " << column;
        EXPECT_EQ(std::bit_cast<uint64_t>(vb), std::bit_cast<uint64_t>(b))
            << k.first << " " << k.second << " " << row << " " << column;
      }
    }
  }
}

TEST(MMathsRowLookupPair, PagesSharingTheirOrdinatesArePairedAsTheirOwnLookups) {
  // Which pages share their row and column ordinates bit for bit: one row or one column ordinate a bit apart, a page
  // the table does not hold or a single row makes them not share. A pair prepared on pages that share, in either
  // order and again in place of another pair, answers each page as its general routine does at column ordinates on
  // and between the columns, beyond both ends and at both zeros, on a walk in and out of the rows.
  LayerData same = Wide();
  for (auto& row : same.values) row = {row[1] * 0.5, row[2] - 4, row[0] * 3};
  LayerData rowApart = same;
  rowApart.rows[2] = std::nextafter(rowApart.rows[2], 100.0);
  LayerData columnApart = same;
  columnApart.cols[1] = std::nextafter(columnApart.cols[1], 0.0);
  const DoubleArray t = Table3D({1, 2, 3, 4}, {Wide(), same, rowApart, columnApart});
  struct Share {
    int32_t first, second, nRows;
    bool shared;
  };
  for (const Share& k : std::vector<Share>{{1, 2, 5, true}, {2, 1, 5, true}, {1, 1, 5, true}, {1, 3, 5, false},
                                           {3, 1, 5, false}, {1, 4, 5, false}, {4, 2, 5, false}, {1, 5, 5, false},
                                           {1, 2, 1, false}, {1, 2, 6, false}})
    EXPECT_EQ(MMaths::PagesShareRowsAndColumns(t, k.first, k.second, k.nRows, 3), k.shared)
        << k.first << " " << k.second << " " << k.nRows;

  const auto onSharedPages = [&t](int32_t first, int32_t second, double column) {
    MMaths::RowLookupPair pair;
    pair.PrepareOnSharedPages(t, first, second, column, 5, 3);
    return pair;
  };
  MMaths::RowLookupPair reused = onSharedPages(2, 1, 2.5);
  double ignored = 0.0;
  reused(7.0, ignored, ignored);
  for (const auto& [first, second] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 1}}) {
    for (const double column : {-1.0, 0.0, -0.0, 1.0, 1.6, 2.0, 2.5, 3.0, 4.0}) {
      const MMaths::RowLookupPair made = onSharedPages(first, second, column);
      reused.PrepareOnSharedPages(t, first, second, column, 5, 3);
      EXPECT_TRUE(made.Shared());
      for (const MMaths::RowLookupPair* pair : {&made, static_cast<const MMaths::RowLookupPair*>(&reused)}) {
        for (const double row : kWalk) {
          int32_t status = 0;
          const double a = MMaths::InterpolatePageDbl(t, first, row, column, 5, 3, status);
          const double b = MMaths::InterpolatePageDbl(t, second, row, column, 5, 3, status);
          double va = 0.0;
          double vb = 0.0;
          (*pair)(row, va, vb);
          EXPECT_EQ(std::bit_cast<uint64_t>(va), std::bit_cast<uint64_t>(a)) << first << " " << row << " " << column;
          EXPECT_EQ(std::bit_cast<uint64_t>(vb), std::bit_cast<uint64_t>(b)) << second << " " << row << " " << column;
          EXPECT_EQ(std::bit_cast<uint64_t>(pair->First().Aside(row)), std::bit_cast<uint64_t>(a)) << row;
        }
      }
    }
  }
}

TEST(MMathsRowLookupPair, AValueThatIsNotFiniteRaisesAsItsOwnLookupAndTheOtherStaysRight) {
  // Rows 1, 2, 3 on both pages; page 2 overflows in its interval from row 1 to row 2 (its ends there finite) and
  // is plain beyond. Whichever page comes first, the pair raises error 6 wherever page 2 does, after the first page's value
  // when that page comes first, and answers both pages right again at once: a pair that kept the first page's
  // span where the second raised would answer the second from its old span at the next ordinate, not raise.
  const LayerData plain{{1, 2, 3}, {1, 2}, {{1, 2}, {3, 4}, {5, 6}}};
  const LayerData wide{{1, 2, 3}, {1, 2}, {{1e308, 1e308}, {-1e308, -1e308}, {7, 8}}};
  const DoubleArray t = Table3D({1, 2}, {plain, wide});
  for (const bool plainFirst : {true, false}) {
    const int32_t p = plainFirst ? 1 : 2;
    const int32_t q = plainFirst ? 2 : 1;
    const MMaths::RowLookupPair pair(MMaths::RowLookup(t, p, 1.5, 3, 2), MMaths::RowLookup(t, q, 1.5, 3, 2));
    ASSERT_TRUE(pair.Shared());
    for (const double row : {2.5, 1.1, 1.5, 2.75, 1.9, 1.0, 2.0, 0.5}) {
      int32_t status = 0;
      double vp = kNaN;
      double vq = kNaN;
      bool overflows = false;  // as page 2's own lookup: at the rows strictly above row 1 up to row 2
      try {
        MMaths::InterpolatePageDbl(t, 2, row, 1.5, 3, 2, status);
      } catch (const platform::Error&) {
        overflows = true;
      }
      EXPECT_EQ(overflows, row > 1.0 && row <= 2.0) << row;
      if (overflows) {
        ExpectError(platform::err::kOverflow, "MMaths.InterpolatePageDbl", [&] { pair(row, vp, vq); });
        if (plainFirst)
          EXPECT_EQ(vp, MMaths::InterpolatePageDbl(t, 1, row, 1.5, 3, 2, status)) << row;
        else
          EXPECT_TRUE(std::isnan(vq)) << row;  // nothing after the first page's error
        continue;
      }
      pair(row, vp, vq);
      EXPECT_EQ(std::bit_cast<uint64_t>(vp), std::bit_cast<uint64_t>(MMaths::InterpolatePageDbl(t, p, row, 1.5, 3, 2, status)))
          << plainFirst << " " << row;
      EXPECT_EQ(std::bit_cast<uint64_t>(vq), std::bit_cast<uint64_t>(MMaths::InterpolatePageDbl(t, q, row, 1.5, 3, 2, status)))
          << plainFirst << " " << row;
    }
  }
}

TEST(MMathsTable3dRowLookup, ServesNoTableTheGeneralRoutineMightRefuseOnTheWay) {
  const DoubleArray t = Table3D({1, 2}, {Wide(), Wide()});
  EXPECT_TRUE(MMaths::Table3dRowLookup(t, 2, 1.5, 5, 3, 2).Serves());
  EXPECT_FALSE(MMaths::Table3dRowLookup().Serves());
  // Ordinates that are not finite, a table smaller than its counts, a single row.
  EXPECT_FALSE(MMaths::Table3dRowLookup(t, kNaN, 1.5, 5, 3, 2).Serves());
  EXPECT_FALSE(MMaths::Table3dRowLookup(t, 2, kNaN, 5, 3, 2).Serves());
  EXPECT_FALSE(MMaths::Table3dRowLookup(t, 2, 1.5, 6, 3, 2).Serves());
  EXPECT_FALSE(MMaths::Table3dRowLookup(t, 2, 1.5, 5, 3, 3).Serves());
  EXPECT_FALSE(MMaths::Table3dRowLookup(Table3D({1}, {kDoubling}), 2, 1, 1, 3, 1).Serves());
  // Rows that do not rise, or values that could overflow, on a page it reads; the same on a page it does not
  // read (the second, at a page ordinate of 1) leaves it serving.
  LayerData coincident = Wide();
  coincident.rows = {2, 4, 4, 8, 10};
  LayerData huge = Wide();
  huge.values[3][1] = 1e305;
  for (const LayerData& bad : {coincident, huge}) {
    const DoubleArray b = Table3D({1, 2}, {Wide(), bad});
    EXPECT_FALSE(MMaths::Table3dRowLookup(b, 2, 1.5, 5, 3, 2).Serves());
    EXPECT_TRUE(MMaths::Table3dRowLookup(b, 2, 1, 5, 3, 2).Serves());
    // The whole table's check, which lets the lookups skip their own, finds the page that would not serve.
    EXPECT_FALSE(MMaths::Table3dServable(b, 5, 3, 2));
    EXPECT_TRUE(MMaths::Table3dServable(b, 5, 3, 1));
  }
  EXPECT_TRUE(MMaths::Table3dServable(t, 5, 3, 2));
  EXPECT_FALSE(MMaths::Table3dServable(t, 5, 3, 3)) << "a table smaller than its counts";
  EXPECT_FALSE(MMaths::Table3dServable(Table3D({1}, {kDoubling}), 1, 3, 1)) << "a single row";
  // A value beyond ±1e300 in a column it does not read (the third, at a column ordinate of 1.5).
  LayerData far = Wide();
  for (auto& row : far.values) row[2] = -1e305;
  EXPECT_TRUE(MMaths::Table3dRowLookup(Table3D({1, 2}, {far, far}), 1.5, 1.5, 5, 3, 2).Serves());
}

TEST(MMathsColumnLookup, EveryValueAndColumnCodeIsTheGeneralRoutinesBitForBit) {
  // Wide() turned over: its rows become the columns 2, 4, ..., 10, so the walk crosses every column ordinate
  // from both sides (a fraction of 1 from below rounds otherwise than 0 from above) and beyond both ends.
  const LayerData wide = Wide();
  LayerData turned{wide.cols, wide.rows, Grid(wide.cols.size(), std::vector<double>(wide.rows.size()))};
  for (std::size_t i = 0; i < wide.rows.size(); ++i) {
    for (std::size_t j = 0; j < wide.cols.size(); ++j) turned.values[j][i] = wide.values[i][j];
  }
  turned.values[1][2] = -0.0;  // a value of -0 at a column's own ordinate keeps its sign
  const DoubleArray t = Table2D(turned);
  for (const double row : {0.0, 1.0, 1.3, 2.0, 2.75, 3.0, 4.0}) {
    const MMaths::ColumnLookup lookup(t, row, 3, 5);
    ASSERT_TRUE(lookup.Serves()) << row;
    for (const double column : kWalk) {
      int32_t status = 0;
      const double expected = MMaths::InterpolateTableDbl(t, row, column, 3, 5, status);
      bool clipped = false;
      const double value = lookup(column, clipped);
      EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << row << " " << column;
      EXPECT_EQ(clipped, status == MMaths::kColumnBelow || status == MMaths::kColumnAbove) << row << " " << column;
    }
  }
  // A single row serves at any row ordinate.
  const DoubleArray single = Table2D({{3}, {1, 2, 4}, {{4, 8, -2}}});
  int32_t status = 0;
  bool clipped = false;
  EXPECT_EQ(MMaths::ColumnLookup(single, 7, 1, 3)(3, clipped), MMaths::InterpolateTableDbl(single, 7, 3, 1, 3, status));
}

TEST(MMathsColumnLookup, ALookupMadeOverAnyOldContentsReadsOnlyWhatItWrote) {
  // A lookup writes its column ordinates and values 1..n alone: one made where other bytes lay (all NaN, or a
  // huge number) answers as the general routine does at every column ordinate, at each one's both sides and
  // beyond both ends, from two columns to the most a lookup takes.
  for (const int32_t nCols : {2, 3, 5, 17, MMaths::ColumnLookup::kMaxColumns}) {
    LayerData d{{1, 2, 4}, {}, Grid(3, std::vector<double>(static_cast<std::size_t>(nCols)))};
    std::vector<double> walk = {-1e9, 1e9, kNaN};
    for (int32_t j = 0; j < nCols; ++j) {
      const double ordinate = 0.5 * j * j - 3.0;
      d.cols.push_back(ordinate);
      for (const double x : {ordinate, std::nextafter(ordinate, -1e300), std::nextafter(ordinate, 1e300),
                             ordinate + 0.25})
        walk.push_back(x);
      for (std::size_t i = 0; i < d.rows.size(); ++i)
        d.values[i][static_cast<std::size_t>(j)] = std::sin(1.0 + j + 3.0 * static_cast<double>(i)) * 100.0;
    }
    const DoubleArray t = Table2D(d);
    for (const unsigned char fill : {static_cast<unsigned char>(0xFF), static_cast<unsigned char>(0x7F)}) {
      for (const double row : {0.0, 1.0, 1.5, 3.0, 9.0}) {
        alignas(MMaths::ColumnLookup) unsigned char room[sizeof(MMaths::ColumnLookup)];
        std::memset(room, fill, sizeof room);
        const MMaths::ColumnLookup* lookup = new (room) MMaths::ColumnLookup(t, row, 3, nCols);
        ASSERT_TRUE(lookup->Serves()) << nCols << " " << row;
        for (const double column : walk) {
          int32_t status = 0;
          const double expected = MMaths::InterpolateTableDbl(t, row, column, 3, nCols, status);
          bool clipped = false;
          const double value = (*lookup)(column, clipped);
          EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected))
              << nCols << " columns, row " << row << ", column " << column << ", fill " << int{fill};
        }
        std::destroy_at(lookup);
      }
    }
  }
}

TEST(MMathsColumnLookup, ServesNoTableTheGeneralRoutineMightRefuseOnTheWay) {
  EXPECT_TRUE(MMaths::ColumnLookup(Table2D(kDoubling), 3, 3, 3).Serves());
  EXPECT_FALSE(MMaths::ColumnLookup().Serves());
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D(kDoubling), kNaN, 3, 3).Serves());
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D(kDoubling), 3, 3, 4).Serves()) << "a table smaller than its counts";
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D({{2, 4}, {1}, {{1}, {2}}}), 3, 2, 1).Serves()) << "a single column";
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D({{2, 4}, {1, 1, 2}, {{1, 2, 3}, {2, 3, 4}}}), 3, 2, 3).Serves())
      << "columns that do not rise";
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D({{2, 2}, {1, 2}, {{1, 2}, {2, 3}}}), 3, 2, 2).Serves())
      << "rows that do not rise";
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D({{2, 4}, {1, 2}, {{1, 1e305}, {2, 3}}}), 2, 2, 2).Serves())
      << "a value that could overflow on the row";
  EXPECT_TRUE(MMaths::ColumnLookup(Table2D({{2, 4}, {1, 2}, {{1, 2}, {2, 1e305}}}), 2, 2, 2).Serves())
      << "the row ordinate 2 reads the first row alone";
  std::vector<double> many(MMaths::ColumnLookup::kMaxColumns + 1);
  for (std::size_t j = 0; j < many.size(); ++j) many[j] = static_cast<double>(j);
  EXPECT_FALSE(MMaths::ColumnLookup(Table2D({{1}, many, {many}}), 1, 1, static_cast<int32_t>(many.size())).Serves());
}

TEST(MMathsColumnLookup, ALookupMovedToAnotherRowAnswersAsOneMadeThere) {
  // One lookup moved along a walk of rows and tables serves at each step where one made there serves, and then
  // answers every column ordinate as the general routine does, bit for bit. The walk crosses the rows both ways
  // and beyond both ends; meets a row ordinate that is not a number and rows whose values could overflow (the
  // lookup must stop serving there and serve again after); and changes to tables of fewer columns than its
  // last search reached, to tables whose columns or rows do not rise, and to fewer counted rows of one table.
  const LayerData five{{1, 2, 4}, {-3, -1, 0, 2, 7}, {{1, 2, 3, 4, 5}, {-1e17, 0.3, 1e17, -0.0, 6}, {9, 7, 5, 3, 1}}};
  LayerData hugeData = five;
  hugeData.values[2][3] = 1e305;  // read by every row ordinate above 2
  const DoubleArray a = Table2D(five);
  const DoubleArray huge = Table2D(hugeData);
  const DoubleArray two = Table2D({{1, 3}, {0, 10}, {{1, 2}, {3, 4}}});
  const DoubleArray falling = Table2D({{1, 3}, {0, 10, 5}, {{1, 2, 3}, {3, 4, 5}}});
  const DoubleArray flat = Table2D({{1, 1}, {0, 10}, {{1, 2}, {3, 4}}});
  struct Step {
    const DoubleArray* table;
    double row;
    int32_t nRows, nCols;
  };
  const std::vector<Step> walk = {
      {&a, 1.5, 3, 5},   {&a, 4, 3, 5},     {&a, 9, 3, 5},       {&a, 0, 3, 5},    {&a, 2, 3, 5},
      {&a, kNaN, 3, 5},  {&a, 3, 3, 5},     {&huge, 1.5, 3, 5},  {&huge, 3, 3, 5}, {&huge, 1, 3, 5},
      {&two, 2, 2, 2},   {&a, 3, 3, 5},     {&falling, 2, 2, 3}, {&two, 2, 2, 2},  {&flat, 2, 2, 2},
      {&a, 2.5, 3, 5},   {&a, 2.5, 2, 5},   {&a, 3.5, 3, 5}};
  std::vector<double> columns = {-50, 50, kNaN, 0.5, 4, 10, 5};
  for (const double c : five.cols) {
    for (const double x : {c, std::nextafter(c, -1e300), std::nextafter(c, 1e300)}) columns.push_back(x);
  }
  MMaths::ColumnLookup lookup;
  for (std::size_t k = 0; k < walk.size(); ++k) {
    const Step& step = walk[k];
    lookup.AtRow(*step.table, step.row, step.nRows, step.nCols);
    const MMaths::ColumnLookup made(*step.table, step.row, step.nRows, step.nCols);
    ASSERT_EQ(lookup.Serves(), made.Serves()) << "step " << k;
    if (!lookup.Serves()) continue;
    for (const double column : columns) {
      int32_t status = 0;
      const double expected = MMaths::InterpolateTableDbl(*step.table, step.row, column, step.nRows, step.nCols, status);
      bool clipped = false;
      const double value = lookup(column, clipped);
      EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected)) << "step " << k << ", column " << column;
      EXPECT_EQ(clipped, status == MMaths::kColumnBelow || status == MMaths::kColumnAbove) << "step " << k;
    }
    // The last search at the last column: the next table's columns must not be searched from there.
    bool clipped = false;
    lookup(std::nextafter(five.cols.back(), -1e300), clipped);
  }
}
