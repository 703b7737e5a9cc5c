// The shapes of the tables the editors edit (point lists, two-way tables and stacks of pages), the
// bound on their size, and the counts of a table as the resize dialog shows them. No Qt here.
#pragma once

#include <cstdint>

#include "platform/SafeArray.h"

namespace velmoraui::editors {

/// Table shapes (aeTableType).
enum ETableType : int32_t {
  eTableTypeEditablePages = 0,  ///< (0..R, 0..C, 0..P), pages 1..P, the page ordinate typed in an editable box
  eTableType2D = 1,             ///< (0..R, 0..C): column ordinates in row 0, row ordinates in column 0
  eTableTypeXY = 2,             ///< (0..N-1, 0..1): one row per point
  eTableTypeNamedPages = 3,     ///< (0..R, 0..C, 0..P), pages 1..P, each a named quantity
  eTableTypePages = 4,          ///< (0..R, 0..C, 0..P), pages 1..P listed by number
  eTableTypePagesFromZero = 5,  ///< (0..R, 0..C, 0..P-1), pages 0..P-1 listed by number
};

/// Whether the type is a stack of pages.
inline bool IsPaged(int32_t type) noexcept {
  return type == eTableTypeEditablePages || type == eTableTypeNamedPages || type == eTableTypePages ||
         type == eTableTypePagesFromZero;
}
/// The first page of a paged type (0 for pages from zero, else 1).
inline int32_t FirstPage(int32_t type) noexcept { return type == eTableTypePagesFromZero ? 0 : 1; }

/// The most cells (values and ordinates, all pages) an editor table may hold: a paste or a resize that
/// asks for more is refused before anything is allocated or cleared.
inline constexpr int64_t kMaxTableCells = 4'000'000;

/// The numbers of row, column and page ordinates of a table as the resize dialog shows them.
struct TableCounts {
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t pages = 0;  ///< 0 for types without pages
  friend bool operator==(const TableCounts&, const TableCounts&) = default;
};

/// The counts of a table of the type (0 for a dimension the table does not have).
TableCounts CountsOf(const platform::DoubleArray& table, int32_t type);

/// The number of array elements a table of the type with these counts holds (no overflow for any int32 counts).
int64_t CellsOf(int32_t type, int32_t rows, int32_t columns, int32_t pages) noexcept;

/// The table reshaped to the counts, every element whose indices exist in both kept, the others 0 (page
/// 0 of types 0, 3 and 4 is not copied). The table itself when the counts are its own. Error 5 for a
/// count below 1 and error 7 for a table beyond kMaxTableCells, raised before anything is allocated.
platform::DoubleArray ResizeTableArray(const platform::DoubleArray& table, int32_t type, int32_t rows, int32_t columns,
                                       int32_t pages);

}  // namespace velmoraui::editors
