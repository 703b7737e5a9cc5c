// The strict table reader shapes a table as the stream does and refuses what the file could not hold
// again; counts are checked against the text's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/ComponentFields.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"

using velmora::ReadContext;


TEST(NumberTableReader, TablesAreReadAsTheStreamShapesThemWithCellsTheFileCanHoldAgain) {
  struct Case {
    const char* table;  // the value of "[T]", from the line end after its name
    int32_t lastRow, lastColumn;
    int32_t number;
    const char* mentions;
  };
  const Case cases[] = {
      {"\r\n0\t1\r\n2\t3\r\n", -1, -1, 0, ""},
      {"\r\n0\t1\r\n\t3\r\n", -1, -1, 0, ""},  // an empty cell reads as 0
      {"\r\n0\t1\r\n2\tx\r\n", -1, -1, platform::err::kTypeMismatch, "holds \"x\" at row 1, column 1, which is not a number"},
      {"\r\n0\t1\r\n2\t1e400\r\n", -1, -1, platform::err::kTypeMismatch, "\"1e400\" at row 1, column 1"},
      {"\r\n0\t1\r\n-3.5e38\t3\r\n", -1, -1, platform::err::kOverflow,
       "holds \"-3.5e38\" at row 1, column 0, beyond the range of a table cell"},
      {"\r\n0\t1\r\n3.4e38\t1e-50\r\n", -1, -1, 0, ""},
      {"\r\n0\t1\r\n2\t3\tjunk\r\n", -1, -1, 0, ""},       // beyond the columns of row 0: not read
      {"\r\n0\t1\r\n2\t3\r\nx\t4\r\n", 1, -1, 0, ""},      // beyond the last row read
      {"\r\n0\t1\r\n2\tx\r\n", -1, 0, 0, ""},              // beyond the last column read
      {"\n0\t1\n2\t3\n", -1, -1, 0, ""},                 // line feeds only
      {"\r\n\t1\t\r\n2\t3\t4\r\n", -1, -1, 0, ""},        // row 0's last filled cell gives the columns
      {"\r\n0\t1\r\n2\r\n", -1, -1, platform::err::kSubscriptOutOfRange, "Row 1 of the field \"T\" holds 1 values where row 0 holds 2"},
      {"\r\n", -1, -1, platform::err::kTypeMismatch, "\"T\" does not hold a readable table"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("[DEC SEP]\t.\r\n[T]\t") + c.table;
    bku::CFileStream fs;
    fs.Initialise("X 1", {});
    fs.SetContents(text);
    platform::DoubleArray table;
    const testing_support::Raised r = testing_support::Catch([&] {
      ASSERT_TRUE(velmora::fields::ReadNumberTable(ReadContext{fs, "X 1", false, text}, "T", table, c.lastRow,
                                                    c.lastColumn));
    });
    EXPECT_EQ(r.number, c.number) << c.table << r.description;
    if (c.number == 0) {
      // Shaped as the stream's table reader shapes it, within the rows and columns asked for.
      platform::DoubleArray expected = platform::ToDoubleArray(fs.GetTable2d("T").Array());
      const int32_t rows = c.lastRow >= 0 ? std::min(c.lastRow, expected.UBound(1)) : expected.UBound(1);
      const int32_t columns = c.lastColumn >= 0 ? std::min(c.lastColumn, expected.UBound(2)) : expected.UBound(2);
      ASSERT_EQ(table.UBound(1), rows) << c.table;
      ASSERT_EQ(table.UBound(2), columns) << c.table;
      for (int32_t i = 0; i <= rows; ++i)
        for (int32_t j = 0; j <= columns; ++j) EXPECT_EQ(table(i, j), expected(i, j)) << c.table << i << j;
    }
    EXPECT_NE(r.description.find(c.mentions), std::string::npos) << r.description;
  }
}

TEST(NumberTableReader, ACountMustFitTheText) {
  const std::string text(100, ' ');
  bku::CFileStream fs;
  const ReadContext context{fs, "X 1", false, text};
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { velmora::fields::CheckCountFits(context, "N", 10, "items", 10); }), 0);
  const testing_support::Raised r =
      testing_support::Catch([&] { velmora::fields::CheckCountFits(context, "N", 11, "items", 10); });
  EXPECT_EQ(r.number, platform::err::kSubscriptOutOfRange);
  EXPECT_EQ(r.description, "The field \"N\" asks for 11 items, more than the text of 100 characters can hold");
}
