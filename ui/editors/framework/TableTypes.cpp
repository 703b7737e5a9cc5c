// Table counts and reshaping of the editors' tables.
#include "editors/framework/TableTypes.h"

#include <algorithm>
#include <string>

#include "platform/Error.h"

namespace velmoraui::editors {

namespace {

// Translates between the bounds of a table array and the row, column and page counts the user
// sees, and rebuilds an array to new counts. In point lists a count is the number of indices; in
// the other shapes index 0 of rows and columns holds ordinates, so the count equals the upper
// bound. ResizeTableArray checks the request with CellsOf, compares it with CountsOf, then
// allocates and copies the common part. A missing dimension has upper bound -1 here, which leads
// to a count of 0.
int32_t Upper(const platform::DoubleArray& table, int dim) {
  return table.Rank() >= dim ? table.UBound(dim) : -1;
}

}  // namespace

// An array (0..3, 0..4) counts as 3 rows by 4 columns in a two-way table, but as 4 by 5 in a point
// list.
TableCounts CountsOf(const platform::DoubleArray& table, int32_t type) {
  TableCounts counts;
  if (!table.IsAllocated()) return counts;
  const int32_t u1 = Upper(table, 1), u2 = Upper(table, 2), u3 = Upper(table, 3);
  switch (type) {
    case eTableTypeXY:
      counts.rows = u1 + 1;
      counts.columns = std::max(u2 + 1, 0);
      break;
    case eTableType2D:
      counts.rows = std::max(u1, 0);
      counts.columns = std::max(u2, 0);
      break;
    default:
      counts.rows = std::max(u1, 0);
      counts.columns = std::max(u2, 0);
      // An upper bound of 2 means three pages when they start at zero, else two, since page 0 is
      // not counted.
      counts.pages = type == eTableTypePagesFromZero ? std::max(u3 + 1, 0) : std::max(u3, 0);
      break;
  }
  return counts;
}

// Ordinate rows and columns count as cells, and so does page 0 where pages start at 1: 3 rows, 4
// columns and 2 pages take 4 * 5 * 3 = 60 cells, or 4 * 5 * 2 = 40 with pages from zero.
int64_t CellsOf(int32_t type, int32_t rows, int32_t columns, int32_t pages) noexcept {
  const int64_t r = rows, c = columns, p = pages;
  switch (type) {
    case eTableTypeXY:
      return r * c;
    case eTableType2D:
      return (r + 1) * (c + 1);
    case eTableTypePagesFromZero:
      return (r + 1) * (c + 1) * p;
    default:
      return (r + 1) * (c + 1) * (p + 1);
  }
}

platform::DoubleArray ResizeTableArray(const platform::DoubleArray& table, int32_t type, int32_t rows, int32_t columns,
                                       int32_t pages) {
  const char* source = "frmResizeTable.ResizeTable";
  const bool paged = IsPaged(type);
  if (rows < 1 || columns < 1 || (paged && pages < 1))
    platform::Raise(5, source, "A table needs at least one row, column and page ordinate");
  // CountsOf answers 0 pages for these types, so the comparison with the old counts needs 0 here
  // too, whatever the caller passed.
  if (!paged) pages = 0;
  if (CellsOf(type, rows, columns, pages) > kMaxTableCells)
    platform::Raise(7, source,
                    "A table of " + std::to_string(rows) + " by " + std::to_string(columns) +
                        (paged ? " by " + std::to_string(pages) : std::string()) + " ordinates is larger than the " +
                        std::to_string(kMaxTableCells) + " cells a table can hold");
  const TableCounts old = CountsOf(table, type);
  if (old.rows == rows && old.columns == columns && old.pages == pages && table.IsAllocated()) return table;

  platform::DoubleArray resized;
  using platform::Bounds;
  switch (type) {
    case eTableTypeXY:
      resized.ReDim(Bounds{0, rows - 1}, Bounds{0, columns - 1});
      break;
    case eTableType2D:
      resized.ReDim(Bounds{0, rows}, Bounds{0, columns});
      break;
    case eTableTypePagesFromZero:
      resized.ReDim(Bounds{0, rows}, Bounds{0, columns}, Bounds{0, pages - 1});
      break;
    default:
      resized.ReDim(Bounds{0, rows}, Bounds{0, columns}, Bounds{0, pages});
      break;
  }
  if (!table.IsAllocated()) return resized;
  if (type == eTableTypeXY) {
    if (table.Rank() != 2) return resized;
    // These are last indices, hence the -1: going from 5 points to 3 copies rows 0 to 2.
    const int32_t rEnd = std::min(old.rows, rows) - 1, cEnd = std::min(old.columns, columns) - 1;
    for (int32_t c = 0; c <= cEnd; ++c)
      for (int32_t r = 0; r <= rEnd; ++r) resized(r, c) = table(r, c);
  } else if (type == eTableType2D) {
    if (table.Rank() != 2) return resized;
    // Here the count is itself the last index: going from 3 rows to 5 copies rows 0 to 3,
    // ordinates included, and leaves 4 and 5 at 0.
    const int32_t rEnd = std::min(old.rows, rows), cEnd = std::min(old.columns, columns);
    for (int32_t c = 0; c <= cEnd; ++c)
      for (int32_t r = 0; r <= rEnd; ++r) resized(r, c) = table(r, c);
  } else {
    // An array of another rank cannot be read with three indices, so the new table stays all 0.
    if (table.Rank() != 3) return resized;
    const int32_t rEnd = std::min(old.rows, rows), cEnd = std::min(old.columns, columns);
    const int32_t first = FirstPage(type);
    // Going from 3 pages to 2 copies pages 0 and 1 when they start at zero, else pages 1 and 2.
    const int32_t pEnd = type == eTableTypePagesFromZero ? std::min(old.pages, pages) - 1 : std::min(old.pages, pages);
    for (int32_t p = first; p <= pEnd; ++p)
      for (int32_t c = 0; c <= cEnd; ++c)
        for (int32_t r = 0; r <= rEnd; ++r) resized(r, c, p) = table(r, c, p);
  }
  return resized;
}

}  // namespace velmoraui::editors
