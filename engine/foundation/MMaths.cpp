// MMaths table routines: bounds are checked once per call, then the table is read through raw
// pointers (first index fastest, so row ordinates and each column are contiguous). Nothing is
// allocated and no text is built except on the error path.
#include "foundation/MMaths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/Error.h"

namespace velmora::MMaths {

namespace {

constexpr const char* kInterpolateTable = "MMaths.InterpolateTableDbl";
constexpr const char* kInterpolatePage = "MMaths.InterpolatePageDbl";
constexpr const char* kInterpolate3d = "MMaths.Interpolate3dTableDbl";
constexpr const char* kBackTable = "MMaths.BackInterpolateTableDbl";
constexpr const char* kBackPage = "MMaths.BackInterpolatePageDblCol";
constexpr const char* kSort = "MMaths.SortArrayDbl";
constexpr const char* kMaxInRange = "MMaths.MaxInRange";
constexpr const char* kMinInRange = "MMaths.MinInRange";

/// Page weights at or below this leave the next page unread.
constexpr double kPageWeightThreshold = 1e-6;
/// Start values of the smallest and largest interpolated row values of the back-interpolation.
constexpr double kBackStartLow = 1.79e308;
constexpr double kBackStartHigh = -1.79e308;

[[noreturn]] void RaiseSubscript(const char* source) {
  platform::Raise(platform::err::kSubscriptOutOfRange, source);
}

[[noreturn]] void RaiseOverflow(const char* source) { platform::Raise(platform::err::kOverflow, source); }

inline double Finite(double v, const char* source) {
  if (!std::isfinite(v)) RaiseOverflow(source);
  return v;
}

/// One 2-D layer of an ordinate table (a 2-D table or one page of a 3-D table):
/// element (i, j) lies at origin[i + j * colStride].
struct Layer {
  const double* origin;
  std::ptrdiff_t colStride;

  double RowOrdinate(int32_t i) const { return origin[i]; }
  double ColumnOrdinate(int32_t j) const { return origin[j * colStride]; }
  const double* Column(int32_t j) const { return origin + j * colStride; }
};

/// The layer of a 2-D table whose rows 0 to maxRow and columns 0 to maxCol must exist.
[[gnu::always_inline]] inline Layer CheckedTable(const platform::DoubleArray& table, int32_t maxRow, int32_t maxCol,
                                                const char* source) {
  if (!table.Contains(0, 0) || !table.Contains(maxRow, maxCol)) RaiseSubscript(source);
  const std::size_t origin = table.OffsetUnchecked(0, 0);
  return {table.data() + origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1) - origin)};
}

/// The layer of one page of a 3-D table whose rows 0 to maxRow and columns 0 to maxCol must exist.
[[gnu::always_inline]] inline Layer CheckedPage(const platform::DoubleArray& table, int32_t page, int32_t maxRow,
                                               int32_t maxCol, const char* source) {
  if (!table.Contains(0, 0, page) || !table.Contains(maxRow, maxCol, page)) RaiseSubscript(source);
  const std::size_t origin = table.OffsetUnchecked(0, 0, page);
  return {table.data() + origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1, page) - origin)};
}

/// Locates x on the ordinates A(1..n) found at ordinates[k * stride]: returns the lower index and sets
/// `fraction` towards the next one; writes `lowerCode` or `upperCode` to status when x lies outside.
/// The first ordinate not below x ends the search, so the divisor is always a positive ordinate step.
/// Inlined into each caller: its call, with its results through memory, costs as much as a short search.
[[gnu::always_inline]] inline int32_t Locate(const double* ordinates, std::ptrdiff_t stride, int32_t n, double x,
                                             int32_t lowerCode, int32_t upperCode, int32_t& status, double& fraction,
                                             const char* source) {
  fraction = 0.0;
  const double first = ordinates[stride];
  if (n < 2) {
    if (x > first) {
      status = upperCode;
    } else if (x < first) {
      status = lowerCode;
    }
    return 1;
  }
  if (x <= first) {
    if (x < first) status = lowerCode;
    return 1;
  }
  double previous = first;
  for (int32_t i = 2; i <= n; ++i) {
    const double ordinate = ordinates[i * stride];
    if (x <= ordinate) {
      const double step = ordinate - previous;
      if (!std::isfinite(step)) RaiseOverflow(source);
      fraction = (x - previous) / step;
      return i - 1;
    }
    previous = ordinate;
  }
  status = upperCode;
  return n;
}

/// The value of a layer at located rows and columns: row f towards f + 1 by t, column g towards g + 1 by u.
[[gnu::always_inline]] inline double BilinearAt(const Layer& layer, int32_t f, double t, int32_t g, double u,
                                               const char* source) {
  const double* column = layer.Column(g);
  const double a = t == 0.0 ? column[f] : column[f] + t * (column[f + 1] - column[f]);
  double b = 0.0;
  if (u != 0.0) {
    const double* next = column + layer.colStride;
    b = t == 0.0 ? next[f] : next[f] + t * (next[f + 1] - next[f]);
  }
  return Finite(a + u * (b - a), source);
}

/// Bilinear lookup in one layer; a zero fraction never reads the next row or column.
/// Inline in the interpolations (each asks it for every page it reads), as the searches it makes are short.
[[gnu::always_inline]] inline double Bilinear(const Layer& layer, int32_t nRows, int32_t nCols, double rowOrdinate,
                                             double columnOrdinate, int32_t& status, const char* source) {
  status = kInside;
  double t = 0.0;
  double u = 0.0;
  const int32_t f = Locate(layer.origin, 1, nRows, rowOrdinate, kRowBelow, kRowAbove, status, t, source);
  const int32_t g =
      Locate(layer.origin, layer.colStride, nCols, columnOrdinate, kColumnBelow, kColumnAbove, status, u, source);
  return BilinearAt(layer, f, t, g, u, source);
}

/// Back-interpolation in one layer whose rows 0 to max(nRows, 1) and columns 0 to nCols (>= 2) exist.
double BackInterpolate(const Layer& layer, double rowOrdinate, double target, int32_t nRows, int32_t nCols,
                       int32_t& status, const char* source) {
  status = kInside;

  // Row interval: lower row i and the weight t of row i + 1; a single row is used alone.
  int32_t i = 1;
  double t = 0.0;
  bool singleRow = false;
  const double first = layer.RowOrdinate(1);
  if (nRows < 2) {
    singleRow = true;
    if (rowOrdinate > first) {
      status = kRowAbove;
    } else if (rowOrdinate < first) {
      status = kRowBelow;
    }
  } else if (rowOrdinate <= first) {
    if (rowOrdinate < first) status = kRowBelow;
  } else if (const double last = layer.RowOrdinate(nRows); rowOrdinate >= last) {
    i = nRows - 1;
    t = 1.0;
    if (rowOrdinate > last) status = kRowAbove;
  } else {
    for (int32_t k = nRows - 1; k >= 1; --k) {
      if (rowOrdinate > layer.RowOrdinate(k)) {
        i = k;
        break;
      }
    }
    const double step = Finite(layer.RowOrdinate(i + 1) - layer.RowOrdinate(i), source);
    t = step == 0.0 ? 0.0 : Finite((rowOrdinate - layer.RowOrdinate(i)) / step, source);
  }

  // The row at t, column by column: value = v[0] + t * (v[next] - v[0]) with v at row i of the column;
  // a single row is its own next row (t is 0 there).
  const std::ptrdiff_t next = singleRow ? 0 : 1;
  const std::ptrdiff_t stride = layer.colStride;
  const double* v = layer.origin + stride + i;  // row i of column 1
  double p = Finite(v[0] + t * (v[next] - v[0]), source);

  double smallest = kBackStartLow;
  double largest = kBackStartHigh;
  int32_t smallestColumn = 0;
  int32_t largestColumn = 0;
  for (int32_t j = 1; j < nCols; ++j) {
    v += stride;
    const double q = Finite(v[0] + t * (v[next] - v[0]), source);
    const bool rising = p < q;
    const double lo = rising ? p : q;
    const double hi = rising ? q : p;
    if (lo <= target && target <= hi) {
      const double rise = Finite(q - p, source);
      const double s = rise == 0.0 ? 0.0 : (target - p) / rise;
      const double c = layer.ColumnOrdinate(j);
      return Finite(c + s * (layer.ColumnOrdinate(j + 1) - c), source);
    }
    if (lo < smallest) {
      smallest = lo;
      smallestColumn = rising ? j : j + 1;
    }
    if (hi > largest) {
      largest = hi;
      largestColumn = rising ? j + 1 : j;
    }
    p = q;
  }

  // No interval brackets the target: the column where the row comes closest.
  if (target < smallest) {
    status = kColumnBelow;
    return layer.ColumnOrdinate(smallestColumn);
  }
  status = kColumnAbove;
  return layer.ColumnOrdinate(largestColumn);
}

/// Checks that elements first to last of a 1-D array exist.
void CheckRange(const platform::DoubleArray& values, int32_t first, int32_t last, const char* source) {
  if (!values.Contains(first) || !values.Contains(last)) RaiseSubscript(source);
}

/// The extreme of elements first to last: an element replaces the kept one only when `better`.
template <class Better>
double ExtremeInRange(const platform::DoubleArray& values, int32_t first, int32_t last, Better better,
                      const char* source) {
  if (values.Rank() != 1) RaiseSubscript(source);
  if (last == -1) last = values.UBound(1);
  if (!values.Contains(first)) RaiseSubscript(source);
  if (last <= first) return values.data()[values.OffsetUnchecked(first)];
  CheckRange(values, first, last, source);
  const double* v = values.data() + values.OffsetUnchecked(first);
  const int32_t n = last - first;
  double kept = v[0];
  for (int32_t k = 1; k <= n; ++k) {
    if (better(v[k], kept)) kept = v[k];
  }
  return kept;
}

}  // namespace

double InterpolateTableDbl(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                           int32_t nRows, int32_t nCols, int32_t& status) {
  status = kInside;
  const Layer layer = CheckedTable(table, std::max(nRows, 1), std::max(nCols, 1), kInterpolateTable);
  return Bilinear(layer, nRows, nCols, rowOrdinate, columnOrdinate, status, kInterpolateTable);
}

double InterpolatePageDbl(const platform::DoubleArray& table, int32_t page, double rowOrdinate,
                          double columnOrdinate, int32_t nRows, int32_t nCols, int32_t& status) {
  status = kInside;
  const Layer layer = CheckedPage(table, page, std::max(nRows, 1), std::max(nCols, 1), kInterpolatePage);
  return Bilinear(layer, nRows, nCols, rowOrdinate, columnOrdinate, status, kInterpolatePage);
}

void InterpolatePagesDbl(const platform::DoubleArray& table, int32_t firstPage, int32_t pageCount,
                         double rowOrdinate, double columnOrdinate, int32_t nRows, int32_t nCols, double* values,
                         int32_t& status) {
  const int32_t maxRow = std::max(nRows, 1);
  const int32_t maxCol = std::max(nCols, 1);
  int32_t f = 0;
  int32_t g = 0;
  double t = 0.0;
  double u = 0.0;
  status = kInside;
  for (int32_t k = 0; k < pageCount; ++k) {
    const Layer layer = CheckedPage(table, firstPage + k, maxRow, maxCol, kInterpolatePage);
    if (k == 0) {
      // As Bilinear locates them on each page, whose ordinates are these.
      f = Locate(layer.origin, 1, nRows, rowOrdinate, kRowBelow, kRowAbove, status, t, kInterpolatePage);
      g = Locate(layer.origin, layer.colStride, nCols, columnOrdinate, kColumnBelow, kColumnAbove, status, u,
                 kInterpolatePage);
    }
    values[k] = BilinearAt(layer, f, t, g, u, kInterpolatePage);
  }
}

bool RowsRise(const platform::DoubleArray& table, int32_t page, int32_t nRows) {
  const int32_t maxRow = std::max(nRows, 1);
  const bool exists = page == 0 ? table.Rank() == 2 && table.Contains(0, 0) && table.Contains(maxRow, 0)
                                : table.Rank() == 3 && table.Contains(0, 0, page) && table.Contains(maxRow, 0, page);
  if (!exists) return false;
  const double* rows = table.data() + (page == 0 ? table.OffsetUnchecked(0, 0) : table.OffsetUnchecked(0, 0, page));
  for (int32_t i = 1; i <= nRows; ++i) {
    if (!std::isfinite(rows[i])) return false;
    if (i > 1 && !(rows[i] > rows[i - 1] && std::isfinite(rows[i] - rows[i - 1]))) return false;
  }
  return true;
}

RowLookup::RowLookup(const platform::DoubleArray& table, int32_t page, double columnOrdinate, int32_t nRows,
                     int32_t nCols, bool rowsChecked)
    : table_(&table), columnOrdinate_(columnOrdinate), page_(page), nRows_(nRows), nCols_(nCols) {
  const int32_t maxRow = std::max(nRows, 1);
  const int32_t maxCol = std::max(nCols, 1);
  const bool exists = page == 0 ? table.Rank() == 2 && table.Contains(0, 0) && table.Contains(maxRow, maxCol)
                                : table.Rank() == 3 && table.Contains(0, 0, page) && table.Contains(maxRow, maxCol, page);
  if (!exists || nRows < 2) return;  // the general routine answers (and raises)
  if (!rowsChecked && !RowsRise(table, page, nRows)) return;
  // The layer as CheckedTable or CheckedPage gives it; its bounds are checked above.
  const std::size_t origin = page == 0 ? table.OffsetUnchecked(0, 0) : table.OffsetUnchecked(0, 0, page);
  const std::size_t column1 = page == 0 ? table.OffsetUnchecked(0, 1) : table.OffsetUnchecked(0, 1, page);
  const Layer layer{table.data() + origin, static_cast<std::ptrdiff_t>(column1 - origin)};
  int32_t status = kInside;
  double u = 0.0;
  const char* source = page == 0 ? kInterpolateTable : kInterpolatePage;
  const int32_t g = Locate(layer.origin, layer.colStride, nCols, columnOrdinate, kColumnBelow, kColumnAbove, status, u,
                           source);
  rows_ = layer.origin;
  lower_ = layer.Column(g);
  upper_ = lower_ + layer.colStride;
  u_ = u;
}

double RowLookup::General(double rowOrdinate) const {
  int32_t status = 0;
  return page_ == 0 ? InterpolateTableDbl(*table_, rowOrdinate, columnOrdinate_, nRows_, nCols_, status)
                    : InterpolatePageDbl(*table_, page_, rowOrdinate, columnOrdinate_, nRows_, nCols_, status);
}

RowLookup::Span RowLookup::Place(double x, bool keep) const {
  // The row interval as Locate finds it on rising ordinates: the first ordinate not below x ends it. Below the
  // first and above the last ordinate the span is clipped: an infinite step makes its fraction 0.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  Span s{1, 0.0, -kInfinity, rows_[1], rows_[1], kInfinity};
  if (x <= rows_[1]) {
    s.f = 1;
  } else if (!(x <= rows_[nRows_])) {
    s.f = nRows_;  // above the last ordinate (or not a number)
    s.lo = rows_[nRows_];
    s.hi = kInfinity;
    s.anchor = rows_[nRows_];
  } else {
    int32_t i = interval_;  // the interval rows_[i] < x <= rows_[i + 1]
    while (!(x <= rows_[i + 1])) ++i;
    while (!(rows_[i] < x)) --i;
    if (keep) interval_ = i;
    s.f = i;
    s.lo = rows_[i];
    s.hi = rows_[i + 1];
    s.anchor = rows_[i];
    s.step = rows_[i + 1] - rows_[i];
    s.t = (x - s.anchor) / s.step;
  }
  return s;
}

double RowLookup::Answer(const Span& span, double x, bool keep) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const int32_t f = span.f;
  const double t = span.t;
  const bool inside = span.step != kInfinity;
  const double a0 = lower_[f];
  const double da = inside ? lower_[f + 1] - lower_[f] : 0.0;
  const double b0 = u_ != 0.0 ? upper_[f] : 0.0;
  const double db = u_ != 0.0 && inside ? upper_[f + 1] - upper_[f] : 0.0;
  const double a = t == 0.0 ? a0 : a0 + t * da;
  const double b = t == 0.0 ? b0 : b0 + t * db;
  const double v = a + u_ * (b - a);
  if (!std::isfinite(v)) return General(x);  // raises as the general routine does
  if (keep && x == x) {  // a row ordinate that is not a number leaves no span
    lo_ = span.lo;
    hi_ = span.hi;
    anchor_ = span.anchor;
    step_ = span.step;
    a0_ = a0;
    da_ = da;
    b0_ = b0;
    db_ = db;
  }
  return v;
}

double RowLookup::Find(double x, bool keep) const {
  if (rows_ == nullptr) return General(x);
  return Answer(Place(x, keep), x, keep);
}

CellLookup::CellLookup(const platform::DoubleArray& table, int32_t page, int32_t nRows, int32_t nCols)
    : table_(&table), page_(page), nRows_(nRows), nCols_(nCols) {
  if (nRows < 1 || nCols < 1) return;  // the general routine reads row and column 1 of an empty table
  const bool exists = page == 0 ? table.Rank() == 2 && table.Contains(0, 0) && table.Contains(nRows, nCols)
                                : table.Rank() == 3 && table.Contains(0, 0, page) && table.Contains(nRows, nCols, page);
  if (!exists || !RowsRise(table, page, nRows)) return;
  // The layer as CheckedTable or CheckedPage gives it; its bounds are checked above.
  const std::size_t origin = page == 0 ? table.OffsetUnchecked(0, 0) : table.OffsetUnchecked(0, 0, page);
  const std::size_t column1 = page == 0 ? table.OffsetUnchecked(0, 1) : table.OffsetUnchecked(0, 1, page);
  const Layer layer{table.data() + origin, static_cast<std::ptrdiff_t>(column1 - origin)};
  // Column ordinates as RowsRise wants the rows: finite, each step up finite, so no search can raise.
  for (int32_t j = 1; j <= nCols; ++j) {
    const double c = layer.ColumnOrdinate(j);
    if (!std::isfinite(c)) return;
    if (j > 1) {
      const double previous = layer.ColumnOrdinate(j - 1);
      if (!(c > previous && std::isfinite(c - previous))) return;
    }
  }
  origin_ = layer.origin;
  colStride_ = layer.colStride;
}

double CellLookup::General(double rowOrdinate, double columnOrdinate, int32_t& status) const {
  return page_ == 0 ? InterpolateTableDbl(*table_, rowOrdinate, columnOrdinate, nRows_, nCols_, status)
                    : InterpolatePageDbl(*table_, page_, rowOrdinate, columnOrdinate, nRows_, nCols_, status);
}

namespace {

/// Where a 3-D table's page 1 (element (0, 0, 1)) lies in its storage and the steps to the next column and the next
/// page: the layout every reading of its pages works on. The caller has checked the subscripts it will read.
struct PagesLayout {
  std::size_t origin;
  std::ptrdiff_t colStride;
  std::ptrdiff_t pageStride;
  const double* page1;  // page k starts at page1 + (k - 1) * pageStride
};

[[gnu::always_inline]] inline PagesLayout LayoutOfPages(const platform::DoubleArray& table) {
  const std::size_t origin = table.OffsetUnchecked(0, 0, 1);
  return {origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1, 1) - origin),
          static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 0, 2) - origin), table.data() + origin};
}

/// The lookup of page k of Interpolate3dTableDbl, answered from and kept in `keep` where kKeep.
template <bool kKeep>
[[gnu::always_inline]] inline double PageValue(const double* page1, std::ptrdiff_t pageStride, std::ptrdiff_t colStride,
                                              int32_t k, int32_t nRows, int32_t nCols, double rowOrdinate,
                                              double columnOrdinate, int32_t& status, Table3dPageKeep* keep) {
  if constexpr (kKeep) {
    for (int32_t i = 0; i < keep->count; ++i) {
      const auto n = static_cast<std::size_t>(i);
      if (keep->page[n] == k) {
        status = keep->status[n];
        return keep->value[n];
      }
    }
  }
  const Layer layer{page1 + (k - 1) * pageStride, colStride};
  const double v = Bilinear(layer, nRows, nCols, rowOrdinate, columnOrdinate, status, kInterpolate3d);
  if constexpr (kKeep) {
    if (keep->count < static_cast<int32_t>(keep->page.size())) {
      const auto n = static_cast<std::size_t>(keep->count++);
      keep->page[n] = k;
      keep->value[n] = v;
      keep->status[n] = status;
    }
  }
  return v;
}

/// The page bracket of a page ordinate as Interpolate3dTableDbl finds it: the lower page and the weight of the next;
/// false where two page ordinates about it lie too far apart for a weight (where that routine raises).
[[gnu::always_inline]] inline bool PageBracketFinite(const double* page1, std::ptrdiff_t pageStride, int32_t nPages,
                                                    double pageOrdinate, int32_t& lower, double& w) {
  const auto pageOrdinateOf = [&](int32_t k) { return page1[(k - 1) * pageStride]; };
  lower = 1;
  w = 0.0;
  if (nPages > 1) {
    const double first = pageOrdinateOf(1);
    if (!(pageOrdinate <= first)) {
      lower = nPages;  // above every page ordinate unless found below
      double previous = first;
      for (int32_t k = 2; k <= nPages; ++k) {
        const double ordinate = pageOrdinateOf(k);
        if (pageOrdinate <= ordinate) {
          const double step = ordinate - previous;
          if (!std::isfinite(step)) return false;
          w = (pageOrdinate - previous) / step;
          lower = k - 1;
          break;
        }
        previous = ordinate;
      }
    }
  }
  return true;
}

/// PageBracketFinite, raising where it finds no weight.
[[gnu::always_inline]] inline void PageBracket(const double* page1, std::ptrdiff_t pageStride, int32_t nPages,
                                              double pageOrdinate, int32_t& lower, double& w) {
  if (!PageBracketFinite(page1, pageStride, nPages, pageOrdinate, lower, w)) RaiseOverflow(kInterpolate3d);
}

/// Interpolate3dTableDbl, its page lookups answered from and kept in `keep` where kKeep.
template <bool kKeep>
[[gnu::always_inline]] inline double Interpolate3d(const platform::DoubleArray& table, double rowOrdinate,
                                                  double columnOrdinate, double pageOrdinate, int32_t nRows,
                                                  int32_t nCols, int32_t nPages, int32_t& status,
                                                  Table3dPageKeep* keep) {
  status = kInside;
  const int32_t maxRow = std::max(nRows, 1);
  const int32_t maxCol = std::max(nCols, 1);
  const int32_t maxPage = std::max(nPages, 1);
  // Pages 1 to maxPage with rows and columns 0 to their maximum: every page read below exists.
  if (!table.Contains(0, 0, 1) || !table.Contains(maxRow, maxCol, maxPage)) RaiseSubscript(kInterpolate3d);
  const auto [origin, colStride, pageStride, page1] = LayoutOfPages(table);

  int32_t lower = 1;
  double w = 0.0;
  PageBracket(page1, pageStride, nPages, pageOrdinate, lower, w);

  const double low = PageValue<kKeep>(page1, pageStride, colStride, lower, nRows, nCols, rowOrdinate, columnOrdinate,
                                     status, keep);
  if (std::fabs(w) <= kPageWeightThreshold) return low;
  const double high = PageValue<kKeep>(page1, pageStride, colStride, lower + 1, nRows, nCols, rowOrdinate,
                                      columnOrdinate, status, keep);
  return Finite(low + w * (high - low), kInterpolate3d);
}

}  // namespace

double Interpolate3dTableDbl(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                             double pageOrdinate, int32_t nRows, int32_t nCols, int32_t nPages, int32_t& status) {
  return Interpolate3d<false>(table, rowOrdinate, columnOrdinate, pageOrdinate, nRows, nCols, nPages, status, nullptr);
}

double Interpolate3dTableDbl(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                             double pageOrdinate, int32_t nRows, int32_t nCols, int32_t nPages, int32_t& status,
                             Table3dPageKeep& keep) {
  return Interpolate3d<true>(table, rowOrdinate, columnOrdinate, pageOrdinate, nRows, nCols, nPages, status, &keep);
}

bool PagesShareOrdinates(const platform::DoubleArray& table, int32_t nRows, int32_t nCols, int32_t nPages) {
  const int32_t maxRow = std::max(nRows, 1);
  const int32_t maxCol = std::max(nCols, 1);
  const int32_t maxPage = std::max(nPages, 1);
  if (table.Rank() != 3 || !table.Contains(0, 0, 1) || !table.Contains(maxRow, maxCol, maxPage)) return false;
  const auto [origin, colStride, pageStride, page1] = LayoutOfPages(table);
  const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  for (int32_t k = 2; k <= maxPage; ++k) {
    const double* page = page1 + (k - 1) * pageStride;
    for (int32_t i = 1; i <= maxRow; ++i)
      if (!same(page[i], page1[i])) return false;
    for (int32_t j = 1; j <= maxCol; ++j)
      if (!same(page[j * colStride], page1[j * colStride])) return false;
  }
  return true;
}

namespace {

/// A 3-D table whose pages all have the first page's row and column ordinates, read as Interpolate3d reads it: the
/// subscripts checked first, each page ordinate bracketed as it is, and a row and column located once for every page
/// read, with the status and errors each page's Bilinear would give.
class SharedPagesReader {
public:
  SharedPagesReader(const platform::DoubleArray& table, int32_t nRows, int32_t nCols, int32_t nPages)
      : nRows_(nRows), nCols_(nCols), nPages_(nPages) {
    if (!table.Contains(0, 0, 1) || !table.Contains(std::max(nRows, 1), std::max(nCols, 1), std::max(nPages, 1)))
      RaiseSubscript(kInterpolate3d);
    const PagesLayout pages = LayoutOfPages(table);
    colStride_ = pages.colStride;
    pageStride_ = pages.pageStride;
    page1_ = pages.page1;
  }
  /// The lower page of a page ordinate's bracket and the weight towards the next.
  void Bracket(double pageOrdinate, int32_t& lower, double& w) const {
    PageBracket(page1_, pageStride_, nPages_, pageOrdinate, lower, w);
  }
  /// Locates the row and column every page is then read at.
  void Locate(double rowOrdinate, double columnOrdinate, int32_t& status) {
    status = kInside;
    f_ = MMaths::Locate(page1_, 1, nRows_, rowOrdinate, kRowBelow, kRowAbove, status, t_, kInterpolate3d);
    g_ = MMaths::Locate(page1_, colStride_, nCols_, columnOrdinate, kColumnBelow, kColumnAbove, status, u_,
                        kInterpolate3d);
  }
  /// Takes the row and column every page is then read at as the caller located them.
  void Located(int32_t row, double rowFraction, int32_t column, double columnFraction) {
    f_ = row;
    t_ = rowFraction;
    g_ = column;
    u_ = columnFraction;
  }
  /// The value between a bracket's lower page and the next, at the located row and column.
  double Between(int32_t lower, double w) const {
    const double low = Page(lower);
    if (std::fabs(w) <= kPageWeightThreshold) return low;
    const double high = Page(lower + 1);
    return Finite(low + w * (high - low), kInterpolate3d);
  }

private:
  double Page(int32_t k) const {
    return BilinearAt(Layer{page1_ + (k - 1) * pageStride_, colStride_}, f_, t_, g_, u_, kInterpolate3d);
  }
  int32_t nRows_, nCols_, nPages_;
  std::ptrdiff_t colStride_ = 0, pageStride_ = 0;
  const double* page1_ = nullptr;
  int32_t f_ = 1, g_ = 1;
  double t_ = 0.0, u_ = 0.0;
};

}  // namespace

namespace {

/// The values of pages A and B of `table` where `locate` places the reader among its rows and columns.
template <class Locate>
void ReadTwoPages(const platform::DoubleArray& table, double pageOrdinateA, double pageOrdinateB, int32_t nRows,
                  int32_t nCols, int32_t nPages, const Locate& locate, double& valueA, double& valueB) {
  SharedPagesReader reader(table, nRows, nCols, nPages);
  int32_t lowerA = 1;
  int32_t lowerB = 1;
  double wA = 0.0;
  double wB = 0.0;
  reader.Bracket(pageOrdinateA, lowerA, wA);
  reader.Bracket(pageOrdinateB, lowerB, wB);
  locate(reader);
  valueA = reader.Between(lowerA, wA);
  valueB = reader.Between(lowerB, wB);
}

}  // namespace

void Interpolate3dTableDblAtTwoPages(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                                     double pageOrdinateA, double pageOrdinateB, int32_t nRows, int32_t nCols,
                                     int32_t nPages, double& valueA, double& valueB) {
  const auto locate = [rowOrdinate, columnOrdinate](SharedPagesReader& reader) {
    int32_t status = kInside;
    reader.Locate(rowOrdinate, columnOrdinate, status);
  };
  ReadTwoPages(table, pageOrdinateA, pageOrdinateB, nRows, nCols, nPages, locate, valueA, valueB);
}

void Interpolate3dTableDblAtTwoPagesLocated(const platform::DoubleArray& table, int32_t row, double rowFraction,
                                            int32_t column, double columnFraction, double pageOrdinateA,
                                            double pageOrdinateB, int32_t nRows, int32_t nCols, int32_t nPages,
                                            double& valueA, double& valueB) {
  const auto locate = [row, rowFraction, column, columnFraction](SharedPagesReader& reader) {
    reader.Located(row, rowFraction, column, columnFraction);
  };
  ReadTwoPages(table, pageOrdinateA, pageOrdinateB, nRows, nCols, nPages, locate, valueA, valueB);
}

TwoPagesLocated::TwoPagesLocated(const platform::DoubleArray& table, double pageOrdinateA, double pageOrdinateB,
                                 int32_t nRows, int32_t nCols, int32_t nPages)
    : nRows_(nRows), nCols_(nCols), nPages_(nPages), pageOrdinateA_(pageOrdinateA), pageOrdinateB_(pageOrdinateB) {
  // SharedPagesReader's checks and brackets, where they raise nothing.
  if (table.Rank() != 3 || !table.Contains(0, 0, 1) ||
      !table.Contains(std::max(nRows, 1), std::max(nCols, 1), std::max(nPages, 1)))
    return;
  const PagesLayout pages = LayoutOfPages(table);
  origin_ = pages.origin;
  colStride_ = pages.colStride;
  pageStride_ = pages.pageStride;
  const double* page1 = pages.page1;
  for (int32_t k = 2; k <= nPages; ++k) {
    if (!std::isfinite(page1[(k - 1) * pageStride_] - page1[(k - 2) * pageStride_])) return;  // a bracket may raise
  }
  PageBracket(page1, pageStride_, nPages, pageOrdinateA, lowerA_, wA_);
  PageBracket(page1, pageStride_, nPages, pageOrdinateB, lowerB_, wB_);
  serves_ = true;
}

void TwoPagesLocated::operator()(const platform::DoubleArray& table, int32_t row, double rowFraction, int32_t column,
                                 double columnFraction, double& valueA, double& valueB) const {
  // SharedPagesReader::Between's arithmetic with its checks left to the end: a value that is not finite on the
  // way leaves the result not finite, which the routine itself then answers.
  const double* page1 = table.data() + origin_;
  const auto page = [&](int32_t k) {
    const double* c = page1 + (k - 1) * pageStride_ + column * colStride_;
    const double t = rowFraction;
    const double a = t == 0.0 ? c[row] : c[row] + t * (c[row + 1] - c[row]);
    double b = 0.0;
    if (columnFraction != 0.0) {
      const double* next = c + colStride_;
      b = t == 0.0 ? next[row] : next[row] + t * (next[row + 1] - next[row]);
    }
    return a + columnFraction * (b - a);
  };
  // A page the first bracket has read is not read again for the second (its value is the same bits).
  const double lowA = page(lowerA_);
  const bool blendA = !(std::fabs(wA_) <= kPageWeightThreshold);
  const double highA = blendA ? page(lowerA_ + 1) : 0.0;
  valueA = blendA ? lowA + wA_ * (highA - lowA) : lowA;
  const auto read = [&](int32_t k) { return k == lowerA_ ? lowA : blendA && k == lowerA_ + 1 ? highA : page(k); };
  const double lowB = read(lowerB_);
  valueB = std::fabs(wB_) <= kPageWeightThreshold ? lowB : lowB + wB_ * (read(lowerB_ + 1) - lowB);
  if (std::isfinite(valueA) && std::isfinite(valueB)) return;
  Interpolate3dTableDblAtTwoPagesLocated(table, row, rowFraction, column, columnFraction, pageOrdinateA_,
                                         pageOrdinateB_, nRows_, nCols_, nPages_, valueA, valueB);
}

double Interpolate3dTableDblOnSharedPages(const platform::DoubleArray& table, double rowOrdinate,
                                          double columnOrdinate, double pageOrdinate, int32_t nRows, int32_t nCols,
                                          int32_t nPages, int32_t& status) {
  SharedPagesReader reader(table, nRows, nCols, nPages);
  int32_t lower = 1;
  double w = 0.0;
  reader.Bracket(pageOrdinate, lower, w);
  reader.Locate(rowOrdinate, columnOrdinate, status);
  return reader.Between(lower, w);
}

double Interpolate3dTableDblOnSharedRisingPages(const platform::DoubleArray& table, double rowOrdinate,
                                                double columnOrdinate, double pageOrdinate, int32_t nRows,
                                                int32_t nCols, int32_t nPages, int32_t& status, bool checked) {
  if (nRows < 2)
    return Interpolate3dTableDblOnSharedPages(table, rowOrdinate, columnOrdinate, pageOrdinate, nRows, nCols, nPages,
                                              status);
  // SharedPagesReader's steps with its state in locals: the subscripts checked unless the caller has, the page
  // bracketed, then the row and the column located and the pages read at them.
  if (!checked && (!table.Contains(0, 0, 1) || !table.Contains(nRows, std::max(nCols, 1), std::max(nPages, 1))))
    RaiseSubscript(kInterpolate3d);
  const auto [origin, colStride, pageStride, page1] = LayoutOfPages(table);
  int32_t lower = 1;
  double w = 0.0;
  PageBracket(page1, pageStride, nPages, pageOrdinate, lower, w);
  status = kInside;
  const double* rows = page1;
  const double x = rowOrdinate;
  int32_t f = 1;
  double t = 0.0;
  if (x <= rows[1]) {
    if (x < rows[1]) status = kRowBelow;
  } else if (!(x <= rows[nRows])) {
    status = kRowAbove;  // above the last ordinate (or not a number)
    f = nRows;
  } else {
    // The first of rows 2 to nRows not below x, halving the candidates with no branch on the ordinates; x is a
    // number here, so "not below" is "not less than". On rising rows that is the first the linear search stops at.
    const double* base = rows + 2;
    std::size_t count = static_cast<std::size_t>(nRows - 1);
    while (count > 1) {
      const std::size_t half = count / 2;
      base = base[half - 1] < x ? base + half : base;
      count -= half;
    }
    if (*base < x) ++base;
    f = static_cast<int32_t>(base - rows) - 1;
    const double step = rows[f + 1] - rows[f];
    if (!std::isfinite(step)) RaiseOverflow(kInterpolate3d);
    t = (x - rows[f]) / step;
  }
  double u = 0.0;
  const int32_t g = Locate(page1, colStride, nCols, columnOrdinate, kColumnBelow, kColumnAbove, status, u,
                           kInterpolate3d);
  const double low = BilinearAt(Layer{page1 + (lower - 1) * pageStride, colStride}, f, t, g, u, kInterpolate3d);
  if (std::fabs(w) <= kPageWeightThreshold) return low;
  const double high = BilinearAt(Layer{page1 + lower * pageStride, colStride}, f, t, g, u, kInterpolate3d);
  return Finite(low + w * (high - low), kInterpolate3d);
}

ColumnLookup::ColumnLookup(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols) {
  Make(table, rowOrdinate, nRows, nCols);
}

void ColumnLookup::Make(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols) {
  n_ = 0;
  interval_ = 2;
  if (!std::isfinite(rowOrdinate) || nCols < 2 || nCols > kMaxColumns || table.Rank() != 2) return;
  if (!table.Contains(0, 0) || !table.Contains(std::max(nRows, 1), nCols)) return;
  if (nRows >= 2 && !RowsRise(table, 0, nRows)) return;
  const std::size_t origin = table.OffsetUnchecked(0, 0);
  const Layer layer{table.data() + origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1) - origin)};
  for (int32_t j = 1; j <= nCols; ++j) {
    const double ordinate = layer.ColumnOrdinate(j);
    if (!std::isfinite(ordinate) || (j > 1 && !(ordinate > columns_[j - 1] && std::isfinite(ordinate - columns_[j - 1]))))
      return;
    columns_[j] = ordinate;
  }
  if (!TakeRow(table, rowOrdinate, nRows, nCols)) return;
  n_ = nCols;
  nRows_ = nRows;
  table_ = &table;
}

void ColumnLookup::AtRow(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols) {
  if (n_ == 0 || &table != table_ || nRows != nRows_ || nCols != n_) {
    Make(table, rowOrdinate, nRows, nCols);
    return;
  }
  // The checks the table passed hold: the row ordinate and its values are all that is new.
  if (!std::isfinite(rowOrdinate) || !TakeRow(table, rowOrdinate, nRows, nCols)) n_ = 0;
}

bool ColumnLookup::TakeRow(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols) {
  constexpr double kLargest = 1e300;
  const std::size_t origin = table.OffsetUnchecked(0, 0);
  const Layer layer{table.data() + origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1) - origin)};
  // The row as Bilinear takes it (finite rows: the search cannot raise).
  int32_t status = kInside;
  double t = 0.0;
  const int32_t f = Locate(layer.origin, 1, nRows, rowOrdinate, kRowBelow, kRowAbove, status, t, kInterpolateTable);
  for (int32_t j = 1; j <= nCols; ++j) {
    const double* column = layer.Column(j);
    const double v = t == 0.0 ? column[f] : column[f] + t * (column[f + 1] - column[f]);
    if (!(std::fabs(v) <= kLargest)) return false;
    values_[j] = v;
  }
  return true;
}

bool Table3dServable(const platform::DoubleArray& table, int32_t nRows, int32_t nCols, int32_t nPages) {
  if (nRows < 2 || table.Rank() != 3) return false;
  const int32_t maxCol = std::max(nCols, 1);
  const int32_t maxPage = std::max(nPages, 1);
  if (!table.Contains(0, 0, 1) || !table.Contains(nRows, maxCol, maxPage)) return false;
  for (int32_t page = 1; page <= maxPage; ++page) {
    if (!RowsRise(table, page, nRows)) return false;
    const std::size_t origin = table.OffsetUnchecked(0, 0, page);
    const Layer layer{table.data() + origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1, page) - origin)};
    for (int32_t j = 1; j <= maxCol; ++j) {
      const double* column = layer.Column(j);
      for (int32_t i = 1; i <= nRows; ++i) {
        if (!(std::fabs(column[i]) <= 1e300)) return false;
      }
    }
  }
  return true;
}

Table3dRowLookup::Table3dRowLookup(const platform::DoubleArray& table, double columnOrdinate, double pageOrdinate,
                                   int32_t nRows, int32_t nCols, int32_t nPages, bool checked, bool pagesShared) {
  Prepare(table, columnOrdinate, pageOrdinate, nRows, nCols, nPages, checked, pagesShared);
}

void Table3dRowLookup::Prepare(const platform::DoubleArray& table, double columnOrdinate, double pageOrdinate,
                               int32_t nRows, int32_t nCols, int32_t nPages, bool checked, bool pagesShared) {
  constexpr double kLargest = 1e300;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // What a lookup that serves nothing holds; the last search's interval is kept as the next one's start.
  const int32_t start = low_.interval_;
  serves_ = false;
  blend_ = false;
  sameRows_ = false;
  columnClipped_ = false;
  w_ = 0.0;
  if (!std::isfinite(columnOrdinate) || !std::isfinite(pageOrdinate) || nRows < 2) return;
  // A table Table3dServable has found serving holds its counts' rows, columns and pages.
  if (!checked && (table.Rank() != 3 || !table.Contains(0, 0, 1) ||
                   !table.Contains(nRows, std::max(nCols, 1), std::max(nPages, 1))))
    return;
  const auto [origin, colStride, pageStride, page1] = LayoutOfPages(table);

  // The page bracket as Interpolate3dTableDbl finds it; where that raises, the lookup serves nothing.
  int32_t lower = 1;
  double w = 0.0;
  if (!PageBracketFinite(page1, pageStride, nPages, pageOrdinate, lower, w)) return;
  const bool blend = !(std::fabs(w) <= kPageWeightThreshold);
  // Every page read: its rows rise, its located columns hold values that cannot overflow on the way, and
  // the status the general routine leaves is that of the last page read.
  bool clipped = false;
  struct Located {
    Layer layer;
    int32_t column;
    double fraction;
  };
  std::array<Located, 2> located{};  // the pages read, lower first: their layers and located columns
  for (int32_t page = lower; page <= (blend ? lower + 1 : lower); ++page) {
    if (!checked && !RowsRise(table, page, nRows)) return;
    const Layer layer{page1 + (page - 1) * pageStride, colStride};
    if (pagesShared && page > lower) {
      // The pages share their column ordinates: the column, and so its clipping, is the lower page's.
      located[1] = {layer, located[0].column, located[0].fraction};
    } else {
      int32_t status = kInside;
      double u = 0.0;
      const int32_t g = Locate(layer.origin, layer.colStride, nCols, columnOrdinate, kColumnBelow, kColumnAbove, status,
                               u, kInterpolate3d);
      clipped = status == kColumnBelow || status == kColumnAbove;
      located[page - lower] = {layer, g, u};
    }
    const Located& at = located[page - lower];
    for (int32_t j = at.column; !checked && j <= (at.fraction != 0.0 ? at.column + 1 : at.column); ++j) {
      const double* column = layer.Column(j);
      for (int32_t i = 1; i <= nRows; ++i) {
        if (!(std::fabs(column[i]) <= kLargest)) return;
      }
    }
  }
  // Each page's row lookup as RowLookup(table, page, columnOrdinate, nRows, nCols, true) prepares it: the table
  // holds the page (its bounds checked above, at least two rows, which rise) and its column is the one located
  // on the same layer above, so it is taken as found rather than checked and located again. It holds no span,
  // and its row search starts from the last search's interval, within rows 1 to nRows (any interval there
  // finds the same one).
  column_ = located[0].column;
  const int32_t interval = std::clamp(start, 1, nRows - 1);
  for (int32_t n = 0; n <= (blend ? 1 : 0); ++n) {
    RowLookup& k = n == 0 ? low_ : high_;
    const Located& at = located[n];
    k.interval_ = interval;
    k.lo_ = kNaN;
    k.hi_ = kNaN;
    k.table_ = &table;
    k.columnOrdinate_ = columnOrdinate;
    k.page_ = lower + n;
    k.nRows_ = nRows;
    k.nCols_ = nCols;
    k.rows_ = at.layer.origin;
    k.lower_ = at.layer.Column(at.column);
    k.upper_ = k.lower_ + at.layer.colStride;
    k.u_ = at.fraction;
  }
  if (blend)
    sameRows_ = pagesShared ||
                std::memcmp(low_.rows_ + 1, high_.rows_ + 1, static_cast<std::size_t>(nRows) * sizeof(double)) == 0;
  w_ = w;
  blend_ = blend;
  columnClipped_ = clipped;
  serves_ = true;
}

double Table3dRowLookup::BothFound(double x) const {
  // As the two pages' own lookups in turn: their rows are the same bits, so the interval the lower page's
  // search finds is the upper page's, and each page answers on it with its own values.
  const RowLookup::Span span = low_.Place(x, true);
  high_.interval_ = low_.interval_;
  const double low = low_.Answer(span, x, true);
  return low + w_ * (high_.Answer(span, x, true) - low);
}

RowLookupPair::RowLookupPair(const RowLookup& first, const RowLookup& second) : first_(first), second_(second) {
  const int32_t n = first_.nRows_;
  shared_ = first_.rows_ != nullptr && second_.rows_ != nullptr && second_.nRows_ == n &&
            std::memcmp(first_.rows_ + 1, second_.rows_ + 1, static_cast<std::size_t>(n) * sizeof(double)) == 0;
}

void RowLookupPair::PrepareOnSharedPages(const platform::DoubleArray& table, int32_t first, int32_t second,
                                         double columnOrdinate, int32_t nRows, int32_t nCols) {
  // The second page's column ordinates are the first's, bit for bit: its column search finds the same column and
  // fraction (and raises where the first's raises), so its lookup is the first's moved to its page.
  // The owner has found both pages there at the counts, with two rows or more rising strictly: the lookup
  // RowLookup's constructor makes with its rows checked, without checking the bounds again.
  first_ = RowLookup();
  first_.table_ = &table;
  first_.columnOrdinate_ = columnOrdinate;
  first_.page_ = first;
  first_.nRows_ = nRows;
  first_.nCols_ = nCols;
  const std::size_t origin = table.OffsetUnchecked(0, 0, first);
  const Layer layer{table.data() + origin, static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1, first) - origin)};
  int32_t status = kInside;
  double u = 0.0;
  const int32_t g = Locate(layer.origin, layer.colStride, nCols, columnOrdinate, kColumnBelow, kColumnAbove, status, u,
                           kInterpolatePage);
  first_.rows_ = layer.origin;
  first_.lower_ = layer.Column(g);
  first_.upper_ = first_.lower_ + layer.colStride;
  first_.u_ = u;
  second_ = first_;
  second_.page_ = second;
  const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 0, second)) -
                               static_cast<std::ptrdiff_t>(origin);
  second_.rows_ += shift;
  second_.lower_ += shift;
  second_.upper_ += shift;
  shared_ = true;
}

bool PagesShareRowsAndColumns(const platform::DoubleArray& table, int32_t first, int32_t second, int32_t nRows,
                              int32_t nCols) {
  const int32_t maxRow = std::max(nRows, 1);
  const int32_t maxCol = std::max(nCols, 1);
  if (nRows < 2 || table.Rank() != 3) return false;
  for (int32_t page : {first, second}) {
    if (!table.Contains(0, 0, page) || !table.Contains(maxRow, maxCol, page)) return false;
  }
  const double* a = table.data() + table.OffsetUnchecked(0, 0, first);
  const double* b = table.data() + table.OffsetUnchecked(0, 0, second);
  const std::ptrdiff_t stride =
      static_cast<std::ptrdiff_t>(table.OffsetUnchecked(0, 1, first) - table.OffsetUnchecked(0, 0, first));
  if (std::memcmp(a + 1, b + 1, static_cast<std::size_t>(nRows) * sizeof(double)) != 0) return false;
  for (int32_t j = 1; j <= nCols; ++j) {
    if (std::memcmp(a + j * stride, b + j * stride, sizeof(double)) != 0) return false;
  }
  return true;
}

void RowLookupPair::BothFound(double x, double& first, double& second) const {
  // As the two lookups in turn: their rows are the same bits, so the interval the first's search finds is the
  // second's, and each answers on it with its own values (and raises where its own lookup raises).
  const RowLookup::Span span = first_.Place(x, true);
  second_.interval_ = first_.interval_;
  first = first_.Answer(span, x, true);
  second = second_.Answer(span, x, true);
}

double BackInterpolateTableDbl(const platform::DoubleArray& table, double rowOrdinate, double target,
                               int32_t nRows, int32_t nCols, int32_t& status) {
  status = kInside;
  if (nCols < 2) RaiseSubscript(kBackTable);  // the column intervals need columns 1 and 2
  const Layer layer = CheckedTable(table, std::max(nRows, 1), nCols, kBackTable);
  return BackInterpolate(layer, rowOrdinate, target, nRows, nCols, status, kBackTable);
}

double BackInterpolatePageDblCol(const platform::DoubleArray& table, int32_t page, double rowOrdinate,
                                 double target, int32_t nRows, int32_t nCols, int32_t& status) {
  status = kInside;
  if (nCols < 2) RaiseSubscript(kBackPage);
  const Layer layer = CheckedPage(table, page, std::max(nRows, 1), nCols, kBackPage);
  return BackInterpolate(layer, rowOrdinate, target, nRows, nCols, status, kBackPage);
}

void SortArrayDbl(platform::DoubleArray& values, int32_t first, int32_t last, bool descending) {
  if ((first == -1 || last == -1) && values.Rank() != 1) RaiseSubscript(kSort);
  if (first == -1) first = values.LBound(1);
  if (last == -1) last = values.UBound(1);
  if (last == std::numeric_limits<int32_t>::min()) RaiseOverflow(kSort);  // last - 1 below
  if (last - 1 < first) return;                                             // nothing to compare
  CheckRange(values, first, last, kSort);

  // Element k of the range at v[k - first]. Each pass ends one position before the last exchange.
  double* v = values.data() + values.OffsetUnchecked(first);
  int32_t end = last - first;
  while (end >= 1) {
    int32_t lastExchange = -1;
    for (int32_t k = 0; k < end; ++k) {
      if ((v[k] > v[k + 1]) != descending) {
        const double held = v[k];
        v[k] = v[k + 1];
        v[k + 1] = held;
        lastExchange = k;
      }
    }
    if (lastExchange < 0) break;
    end = lastExchange;
  }
}

double MaxInRange(const platform::DoubleArray& values, int32_t first, int32_t last) {
  return ExtremeInRange(values, first, last, [](double v, double kept) { return v > kept; }, kMaxInRange);
}

double MinInRange(const platform::DoubleArray& values, int32_t first, int32_t last) {
  return ExtremeInRange(values, first, last, [](double v, double kept) { return v < kept; }, kMinInRange);
}

double MaxOfTwo(const platform::Variant& first, const platform::Variant& second) {
  const double a = first.ToDouble();
  const double b = second.ToDouble();
  return a > b ? a : b;
}

double MinOfTwo(const platform::Variant& first, const platform::Variant& second) {
  const double a = first.ToDouble();
  const double b = second.ToDouble();
  return a < b ? a : b;
}

// ---- Self-test ------------------------------------------------------------------------------

namespace {

/// Table A: page 1 of a 3-D table (rows 0..5, columns 0..4, pages 0..1), page ordinate 1.
platform::DoubleArray SelfTestTableA() {
  static constexpr double kRows[5] = {2, 4, 6, 8, 10};
  static constexpr double kValues[5][4] = {
      {3, 2, 1, 0}, {5, 3, 4, 3}, {7, 8, 9, 8}, {9, 10, 11, 12}, {11, 13, 13, 12}};
  platform::DoubleArray a(platform::Bounds{0, 5}, platform::Bounds{0, 4}, platform::Bounds{0, 1});
  a(0, 0, 1) = 1;
  for (int32_t j = 1; j <= 4; ++j) a(0, j, 1) = j;
  for (int32_t i = 1; i <= 5; ++i) {
    a(i, 0, 1) = kRows[i - 1];
    for (int32_t j = 1; j <= 4; ++j) a(i, j, 1) = kValues[i - 1][j - 1];
  }
  return a;
}

constexpr double kTableCValues[3][3] = {{1, 2, 4}, {2, 4, 8}, {4, 8, 16}};

/// Table C: a 2-D table (0..3 by 0..3), rows 2, 4, 6 and columns 1, 2, 3.
platform::DoubleArray SelfTestTableC() {
  platform::DoubleArray c(platform::Bounds{0, 3}, platform::Bounds{0, 3});
  for (int32_t k = 1; k <= 3; ++k) {
    c(k, 0) = 2.0 * k;
    c(0, k) = k;
  }
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) c(i, j) = kTableCValues[i - 1][j - 1];
  }
  return c;
}

/// Table B: a 3-D table (0..3 on each axis); pages 1 and 3 hold Table C, page 2 Table C plus 1.
platform::DoubleArray SelfTestTableB() {
  platform::DoubleArray b(platform::Bounds{0, 3}, platform::Bounds{0, 3}, platform::Bounds{0, 3});
  for (int32_t page = 1; page <= 3; ++page) {
    b(0, 0, page) = page;
    for (int32_t k = 1; k <= 3; ++k) {
      b(k, 0, page) = 2.0 * k;
      b(0, k, page) = k;
    }
    const double offset = page == 2 ? 1.0 : 0.0;
    for (int32_t i = 1; i <= 3; ++i) {
      for (int32_t j = 1; j <= 3; ++j) b(i, j, page) = kTableCValues[i - 1][j - 1] + offset;
    }
  }
  return b;
}

/// Tolerance of the page tests: a case fails when the difference exceeds it.
constexpr double kPageTolerance = 0.00001;

struct LookupCase {
  double row;
  double column;
  double expected;
};

void RunSelfTest(const char* name, bool (*test)(), bku::TestList& failed, bku::TestList& passed) {
  bool ok = false;
  try {
    ok = test();
  } catch (...) {
    ok = false;  // a test that raises counts as failed; the run goes on
  }
  (ok ? passed : failed).emplace_back(name);
}

}  // namespace

bool SelfTest_Interpolate3dTableDbl() {
  const platform::DoubleArray b = SelfTestTableB();
  static constexpr double kCases[][2] = {{1, 1.875}, {2, 2.875}, {1.5, 2.375}, {0.5, 1.875}};
  int32_t status = 0;
  for (const auto& c : kCases) {
    if (Interpolate3dTableDbl(b, 2.5, 1.5, c[0], 3, 3, 3, status) != c[1]) return false;
  }
  return true;
}

bool SelfTest_InterpolateTableDbl() {
  const platform::DoubleArray c = SelfTestTableC();
  static constexpr LookupCase kCases[] = {
      {2.5, 1.5, 1.875}, {5.9, 2.9, 14.82}, {5, 2.5, 9}, {4, 1.5, 3}, {4, 2, 4},  {7, 3, 4},
      {6, 1, 4},         {2, 3, 4},         {6, 3, 16},  {3, 1, 1.5}, {0.5, 1, 1}, {7, 1, 4},
      {-2, 1, 1},        {4, -2, 2},        {4, 0.5, 2}, {4, 4, 8}};
  int32_t status = 0;
  for (std::size_t k = 0; k < std::size(kCases); ++k) {
    const LookupCase& x = kCases[k];
    const int32_t nRows = k == 5 ? 1 : 3;  // the sixth case reads the first row alone
    const double v = InterpolateTableDbl(c, x.row, x.column, nRows, 3, status);
    const bool ok = k == 1 ? std::fabs(v - x.expected) < 0.0001 : v == x.expected;
    if (!ok) return false;
  }
  return true;
}

bool SelfTest_InterpolatePageDbl() {
  const platform::DoubleArray a = SelfTestTableA();
  static constexpr LookupCase kCases[] = {
      {1, 2, 2},   {2, 2, 2},   {10, 2, 13},      {11, 2, 13},      {3, 2, 2.5},        {6, 0, 7},  {6, 1, 7},
      {6, 4, 8},   {6, 5, 8},   {6, 2.5, 8.5},    {2.5, 1.25, 3.1875}, {2.5, 2.5, 2},  {7, 2.75, 9.75},
      {9.5, 3.25, 12.375}};
  int32_t status = 0;
  for (const LookupCase& x : kCases) {
    if (std::fabs(InterpolatePageDbl(a, 1, x.row, x.column, 5, 4, status) - x.expected) > kPageTolerance) {
      return false;
    }
  }
  return true;
}

bool SelfTest_BackInterpolatePageDblCol() {
  const platform::DoubleArray a = SelfTestTableA();
  // (row ordinate, target) -> column ordinate.
  static constexpr LookupCase kCases[] = {
      {1, 2, 2},        {2, 2, 2},       {10, 13, 2},     {11, 13, 2},        {3, 2.5, 2},  {6, 7, 1},
      {6, 9, 3},        {6, 8, 2},       {6, 8.5, 2.5},   {2.5, 3.1875, 1.25}, {2.5, 2, 2.5}, {7, 9.75, 2.75},
      {9.5, 12.375, 2.5}, {7.5, 7, 1},   {2, -1, 4},      {8, 12.1, 4},       {2, 4, 1},    {9.99, 13, 3}};
  int32_t status = 0;
  for (const LookupCase& x : kCases) {
    if (std::fabs(BackInterpolatePageDblCol(a, 1, x.row, x.column, 5, 4, status) - x.expected) > kPageTolerance) {
      return false;
    }
  }
  return true;
}

void TestsRun(bku::TestList& failed, bku::TestList& passed) {
  RunSelfTest("MMaths.SelfTest_Interpolate3dTableDbl", &SelfTest_Interpolate3dTableDbl, failed, passed);
  RunSelfTest("MMaths.SelfTest_InterpolateTableDbl", &SelfTest_InterpolateTableDbl, failed, passed);
  RunSelfTest("MMaths.SelfTest_InterpolatePageDbl", &SelfTest_InterpolatePageDbl, failed, passed);
  RunSelfTest("MMaths.SelfTest_BackInterpolatePageDblCol", &SelfTest_BackInterpolatePageDblCol, failed, passed);
}

}  // namespace velmora::MMaths
