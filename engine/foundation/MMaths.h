// MMaths: the engine's numeric table routines: clipped bilinear lookups in ordinate tables (2-D, one
// page of a 3-D table, across pages), back-interpolation of a column ordinate, a small sort, range
// extremes and the module's self-test. The root-finding steppers of the module are in RootSearchState.h.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/RootSearchState.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/Common.h"

namespace velmora::MMaths {

// Ordinate tables are platform::DoubleArray with lower bound 0 in every dimension: row ordinates in
// column 0 (rows 1 to nRows), column ordinates in row 0 (columns 1 to nCols), values from (1, 1); a
// 3-D table repeats this on every page from 1, with the page ordinate in cell (0, 0, page).
//
// Status codes of the lookups: 0 both ordinates inside; 1 row ordinate below the first row ordinate,
// 2 above the last (that row used); 3 column ordinate below the first column ordinate, 4 above the
// last (that column used). A column code replaces a row code.
//
// Every routine checks its indices against the array once per call (error 9 "Subscript out of
// range"); a non-finite intermediate or result raises error 6 "Overflow".

/// Status code: both ordinates inside the table.
inline constexpr int32_t kInside = 0;
/// Status code: row ordinate below the first row ordinate; the first row was used.
inline constexpr int32_t kRowBelow = 1;
/// Status code: row ordinate above the last row ordinate; the last row was used.
inline constexpr int32_t kRowAbove = 2;
/// Status code: column ordinate (or back-interpolation target) below the table; the first column (or the column of the smallest value) was used.
inline constexpr int32_t kColumnBelow = 3;
/// Status code: column ordinate (or back-interpolation target) above the table; the last column (or the column of the largest value) was used.
inline constexpr int32_t kColumnAbove = 4;

/// Bilinear lookup in a 2-D ordinate table, clipped at its ends; `status` receives the clipping code.
double InterpolateTableDbl(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                           int32_t nRows, int32_t nCols, int32_t& status);

/// Bilinear lookup in page `page` of a 3-D ordinate table (that page's own ordinates), clipped at its ends.
double InterpolatePageDbl(const platform::DoubleArray& table, int32_t page, double rowOrdinate,
                          double columnOrdinate, int32_t nRows, int32_t nCols, int32_t& status);
/// InterpolatePageDbl on `pageCount` pages from `firstPage` whose row and column ordinates are the first page's,
/// bit for bit (the caller has found them so): the ordinates are located once, and each page answers into
/// `values` as its own lookup does, its checks and errors in the same order. `status` is that of each lookup.
void InterpolatePagesDbl(const platform::DoubleArray& table, int32_t firstPage, int32_t pageCount,
                         double rowOrdinate, double columnOrdinate, int32_t nRows, int32_t nCols, double* values,
                         int32_t& status);

/// InterpolateTableDbl or InterpolatePageDbl at one column ordinate, prepared for many row ordinates: the
/// column is located once and each row search starts from the row the last lookup found, so a solver
/// stepping along a table pays for the rows it moves. Every value is bit for bit the general routine's; a
/// table whose row ordinates do not rise strictly, or a lookup that is not finite, is answered (and its
/// error raised) by the general routine itself. The lookup reads the table in place: it must outlive no
/// change of the table.
/// Whether the row ordinates 1 to nRows of a 2-D ordinate table (`page` 0) or of page `page` of a 3-D one are
/// finite and rise strictly (false for a table that does not hold them).
bool RowsRise(const platform::DoubleArray& table, int32_t page, int32_t nRows);

class RowLookup {
public:
  /// A lookup that answers nothing until prepared.
  RowLookup() = default;
  /// Prepares a lookup in a 2-D ordinate table (`page` 0) or in page `page` of a 3-D one. `rowsChecked`: the
  /// owner has found with RowsRise that the row ordinates rise strictly, and they are not checked again.
  RowLookup(const platform::DoubleArray& table, int32_t page, double columnOrdinate, int32_t nRows, int32_t nCols,
            bool rowsChecked = false);
  /// The value at a row ordinate. A row ordinate in the span of the last lookup (an interval between two row
  /// ordinates, or the clipped span below the first or above the last) is answered from that span's cached
  /// ordinates and value steps, with the general routine's arithmetic; any other is located first.
  double operator()(double x) const {
    double v;
    if (Spanned(x, v)) return v;
    return Find(x, true);
  }
  /// The same value, leaving the span of the last lookup in place: for a lookup aside from a walk.
  double Aside(double x) const {
    if (lo_ < x && x <= hi_) return (*this)(x);
    return Find(x, false);
  }

private:
  friend class Table3dRowLookup;
  friend class RowLookupPair;
  /// The row interval of an ordinate as Find places it: the lower row, the fraction towards the next row, and
  /// the span (lo, hi] of ordinates that share them with its anchor and step (an infinite step: clipped).
  struct Span {
    int32_t f;
    double t, lo, hi, anchor, step;
  };
  double General(double rowOrdinate) const;
  /// The value at x from the span of the last lookup, where x lies in it and the value is finite.
  bool Spanned(double x, double& v) const noexcept {
    if (!(lo_ < x && x <= hi_)) return false;
    const double t = (x - anchor_) / step_;  // 0 in a clipped span (infinite step)
    const double a = t == 0.0 ? a0_ : a0_ + t * da_;
    const double b = t == 0.0 ? b0_ : b0_ + t * db_;
    v = a + u_ * (b - a);
    return std::isfinite(v);
  }
  /// Finds the span of x (the row search starts from the last span's interval), caches it when `keep` and
  /// answers; a value that is not finite is the general routine's (which raises).
  double Find(double x, bool keep) const;
  /// The span of x on the prepared rows (the row search starts from the last span's interval, which becomes
  /// the one found when `keep`).
  [[gnu::always_inline]] inline Span Place(double x, bool keep) const;
  /// The value at x in its span (found on these rows, or on rows of the very same ordinates), cached when `keep`.
  [[gnu::always_inline]] inline double Answer(const Span& span, double x, bool keep) const;

  const platform::DoubleArray* table_ = nullptr;
  double columnOrdinate_ = 0.0;
  int32_t page_ = 0;
  int32_t nRows_ = 0;
  int32_t nCols_ = 0;
  mutable int32_t interval_ = 1;  // the row interval the last search found
  const double* rows_ = nullptr;   // row ordinates rows_[1..nRows]; none: the general routine answers
  const double* lower_ = nullptr;  // values of the located column, by row
  const double* upper_ = nullptr;  // values of the next column (read only when u_ is not 0)
  double u_ = 0.0;
  // The span of the last lookup: row ordinates in (lo_, hi_], the fraction (x - anchor_) / step_, the values
  // of the two columns a0_ + t * da_ and b0_ + t * db_ (b0_ and db_ 0 when u_ is 0). Not a number: no span.
  mutable double lo_ = std::numeric_limits<double>::quiet_NaN();
  mutable double hi_ = std::numeric_limits<double>::quiet_NaN();
  mutable double anchor_ = 0.0;
  mutable double step_ = 0.0;
  mutable double a0_ = 0.0;
  mutable double da_ = 0.0;
  mutable double b0_ = 0.0;
  mutable double db_ = 0.0;
};

/// InterpolateTableDbl (`page` 0) or InterpolatePageDbl prepared for lookups at any row and column ordinates:
/// the table's ordinates are checked once, and each lookup's row and column searches start from the cell the
/// last lookup found, so a caller whose ordinates move a little between lookups pays only for the cells they
/// cross. Every value and status is bit for bit the general routine's. It serves only a table it holds at the
/// counts whose row and column ordinates (at least one of each) are finite and rise strictly; otherwise
/// `Serves()` is false and the caller asks the general routine. A value that is not finite is answered (and its
/// error raised) by the general routine itself. The lookup reads the table in place: it must outlive no change
/// of the table.
class CellLookup {
public:
  /// A lookup that serves nothing.
  CellLookup() = default;
  CellLookup(const platform::DoubleArray& table, int32_t page, int32_t nRows, int32_t nCols);
  /// Whether the lookup answers (else the general routine must).
  bool Serves() const noexcept { return origin_ != nullptr; }
  /// The value at a row and column ordinate; only while it serves.
  double operator()(double rowOrdinate, double columnOrdinate) const {
    int32_t status = kInside;
    return (*this)(rowOrdinate, columnOrdinate, status);
  }
  /// The value and the general routine's status at a row and column ordinate; only while it serves.
  double operator()(double rowOrdinate, double columnOrdinate, int32_t& status) const {
    status = kInside;
    double t = 0.0;
    double u = 0.0;
    const int32_t f = Place(origin_, 1, nRows_, rowOrdinate, row_, kRowBelow, kRowAbove, status, t);
    const int32_t g = Place(origin_, colStride_, nCols_, columnOrdinate, column_, kColumnBelow, kColumnAbove, status, u);
    // Bilinear's arithmetic on the cell found: a zero fraction never reads the next row or column.
    const double* column = origin_ + g * colStride_;
    const double a = t == 0.0 ? column[f] : column[f] + t * (column[f + 1] - column[f]);
    double b = 0.0;
    if (u != 0.0) {
      const double* next = column + colStride_;
      b = t == 0.0 ? next[f] : next[f] + t * (next[f + 1] - next[f]);
    }
    const double v = a + u * (b - a);
    if (!std::isfinite(v)) return General(rowOrdinate, columnOrdinate, status);  // raises as it does
    return v;
  }

private:
  /// The interval of x on the rising ordinates at[k * stride], k = 1..n, as the general routine's search finds it
  /// (the first ordinate not below x ends it), walking from the interval `cell` the last lookup found; the
  /// fraction towards the next ordinate, and the clipping code where x lies outside (or is not a number).
  static int32_t Place(const double* at, std::ptrdiff_t stride, int32_t n, double x, int32_t& cell, int32_t lowerCode,
                       int32_t upperCode, int32_t& status, double& fraction) noexcept {
    if (x <= at[stride]) {
      if (x < at[stride]) status = lowerCode;
      return 1;
    }
    if (!(x <= at[n * stride])) {
      if (n > 1 || x > at[stride]) status = upperCode;  // a single ordinate gives no code to a non-number
      return n;
    }
    int32_t k = cell;  // at[k] < x <= at[k + 1]
    while (!(x <= at[(k + 1) * stride])) ++k;
    while (!(at[k * stride] < x)) --k;
    cell = k;
    const double previous = at[k * stride];
    fraction = (x - previous) / (at[(k + 1) * stride] - previous);
    return k;
  }
  double General(double rowOrdinate, double columnOrdinate, int32_t& status) const;

  const platform::DoubleArray* table_ = nullptr;
  const double* origin_ = nullptr;  // cell (0, 0) of the layer; none: the general routine answers
  std::ptrdiff_t colStride_ = 0;
  int32_t page_ = 0;
  int32_t nRows_ = 0;
  int32_t nCols_ = 0;
  mutable int32_t row_ = 1;     // the row interval the last search found
  mutable int32_t column_ = 1;  // the column interval the last search found
};

/// InterpolateTableDbl at one row ordinate, prepared for many column ordinates: the row is located once and
/// the row's value at every column taken then, each column search starting from the interval the last lookup
/// found. It serves only a table it can answer bit for bit without an error on the way: the row ordinate
/// finite, the row ordinates finite and rising strictly, 2 to kMaxColumns column ordinates finite and rising
/// strictly, and the row's values finite and within ±1e300. Otherwise `Serves()` is false and the caller asks the
/// general routine. Nothing is allocated.
class ColumnLookup {
public:
  static constexpr int32_t kMaxColumns = 64;
  /// A lookup that serves nothing.
  ColumnLookup() = default;
  ColumnLookup(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols);
  /// Makes this the lookup at another row ordinate, as one made there would be. A lookup that serves has found
  /// the rows and column ordinates of its table fit: on the same table with the same counts only the row is
  /// located and its values taken again (which the caller vouches has not changed since). Any other is made anew.
  void AtRow(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols);
  /// Whether the lookup answers (else the general routine must).
  bool Serves() const noexcept { return n_ > 0; }
  /// The value at a column ordinate; `columnClipped`: whether the general routine's status would be a column
  /// code (kColumnBelow or kColumnAbove). Only while it serves. Inline: the steering lookups of every axle
  /// trial come here.
  double operator()(double x, bool& columnClipped) const noexcept {
    // Locate's interval on rising ordinates (the first ordinate not below x), then Bilinear's arithmetic.
    int32_t g = 1;
    double u = 0.0;
    columnClipped = false;
    if (x <= columns_[1]) {
      columnClipped = x < columns_[1];
    } else if (!(x <= columns_[n_])) {
      g = n_;  // above the last ordinate (or not a number)
      columnClipped = true;
    } else {
      int32_t k = interval_;
      while (!(x <= columns_[k])) ++k;
      while (!(columns_[k - 1] < x)) --k;
      interval_ = k;
      const double previous = columns_[k - 1];
      u = (x - previous) / (columns_[k] - previous);
      g = k - 1;
    }
    const double a = values_[g];
    const double b = u != 0.0 ? values_[g + 1] : 0.0;
    return a + u * (b - a);
  }

private:
  /// Checks the table and takes the row at the row ordinate (serving nothing where it cannot answer).
  void Make(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols);
  /// Locates the row ordinate and takes the row's values at every column (false where a value could overflow).
  bool TakeRow(const platform::DoubleArray& table, double rowOrdinate, int32_t nRows, int32_t nCols);

  int32_t n_ = 0;
  int32_t nRows_ = 0;                            // of the table it serves
  const platform::DoubleArray* table_ = nullptr;  // the table it serves
  mutable int32_t interval_ = 2;  // the column k of the last search: columns_[k - 1] < x <= columns_[k]
  // Column ordinates and the row's values, 1..n: a lookup reads no other entry, so a lookup made at a row
  // ordinate writes those alone (the empty lookup's are zero).
  std::array<double, kMaxColumns + 1> columns_;
  std::array<double, kMaxColumns + 1> values_;
};

/// Interpolate3dTableDbl at one column and page ordinate, prepared for many row ordinates: the page bracket and
/// the column are located once and each page's row search starts from the row the last lookup found (as
/// RowLookup does). It serves only a table it can answer bit for bit without an error on the way: both
/// ordinates finite, at least two row ordinates rising strictly on the pages it reads, and the values of the
/// columns it reads finite and within ±1e300 (so no step can overflow). Otherwise `Serves()` is false and the
/// caller asks the general routine. The lookup reads the table in place: it must outlive no change of the table.
class Table3dRowLookup {
public:
  /// A lookup that serves nothing.
  Table3dRowLookup() = default;
  /// `checked`: the owner has found with Table3dServable that every page serves (so the table holds the counts'
  /// rows, columns and pages), and neither the table's bounds nor any page are checked again.
  /// `pagesShared`: the owner has found with PagesShareOrdinates that the pages share their ordinates, and the
  /// rows of the two pages blended are not compared, nor the column located on the upper page again.
  Table3dRowLookup(const platform::DoubleArray& table, double columnOrdinate, double pageOrdinate, int32_t nRows,
                   int32_t nCols, int32_t nPages, bool checked = false, bool pagesShared = false);
  /// Makes this the lookup the constructor makes with these arguments, in place, every value it answers bit for
  /// bit that lookup's. Its first row search starts from the interval this lookup's last search found (within the
  /// new rows), where a search at a nearby column and page ordinate is likely to find its first row ordinate.
  void Prepare(const platform::DoubleArray& table, double columnOrdinate, double pageOrdinate, int32_t nRows,
               int32_t nCols, int32_t nPages, bool checked = false, bool pagesShared = false);
  /// Whether the lookup answers (else the general routine must).
  bool Serves() const noexcept { return serves_; }
  /// Where the column and page ordinates lie, as the general routine locates them: the lower column located on
  /// the lower page and the fraction towards the next, the lower page and the weight of the next (before the
  /// weight below which the next page is left unread). Only while it serves.
  struct Location {
    int32_t column;
    double columnFraction;
    int32_t page;
    double pageWeight;
  };
  Location Located() const noexcept { return {column_, low_.u_, low_.page_, w_}; }
  /// Whether the general routine's status would be a column code (kColumnBelow or kColumnAbove) at every row
  /// ordinate; only while it serves.
  bool ColumnClipped() const noexcept { return columnClipped_; }
  /// The value at a row ordinate; only while it serves.
  double operator()(double x) const {
    if (!blend_) return low_(x);
    if (sameRows_) {
      double low, high;
      if (low_.Spanned(x, low) && high_.Spanned(x, high)) return low + w_ * (high - low);
      return BothFound(x);
    }
    const double low = low_(x);
    return low + w_ * (high_(x) - low);
  }

private:
  /// The blend at a row ordinate outside a page's span (or not finite there), the row interval located once for
  /// both pages.
  double BothFound(double x) const;

  RowLookup low_;
  RowLookup high_;
  double w_ = 0.0;
  int32_t column_ = 1;  ///< the lower column located on the lower page
  bool blend_ = false;
  bool sameRows_ = false;  ///< the two pages blended have the very same row ordinates
  bool serves_ = false;
  bool columnClipped_ = false;
};

/// Two RowLookups asked at the same row ordinates, each answering as its own lookup does bit for bit. Where both
/// are prepared on rows of the very same ordinates (bit for bit: two pages of one table, as a rule), they keep
/// one span between them: a row ordinate in it is placed once for both, and one outside it is searched for once.
/// Otherwise each asks its own lookup, the first before the second.
class RowLookupPair {
public:
  /// A pair that answers nothing.
  RowLookupPair() = default;
  RowLookupPair(const RowLookup& first, const RowLookup& second);
  /// Makes this, in place, the pair of RowLookups at one column ordinate on pages `first` and `second` of a 3-D
  /// ordinate table, bit for bit the pair of the two lookups (rows checked) in every answer: the owner has found
  /// with RowsRise that the first page's row ordinates rise strictly and with PagesShareRowsAndColumns that both
  /// pages are there at the counts and hold the very same row and column ordinates, so the bounds are not checked,
  /// the column is located once for both and the rows are not compared.
  void PrepareOnSharedPages(const platform::DoubleArray& table, int32_t first, int32_t second, double columnOrdinate,
                            int32_t nRows, int32_t nCols);
  /// Whether the two share their rows (and so their spans and searches).
  bool Shared() const noexcept { return shared_; }
  /// The first lookup, as prepared (with the span of the pair's last lookup).
  const RowLookup& First() const noexcept { return first_; }
  /// The two values at a row ordinate, the first found first (its error, if any, raised before the second's).
  void operator()(double x, double& first, double& second) const {
    if (shared_ && first_.lo_ < x && x <= first_.hi_ && second_.lo_ < x && x <= second_.hi_) {
      // On the same rows two spans that hold x are one: the same fraction, each with its own values.
      const double t = (x - first_.anchor_) / first_.step_;  // 0 in a clipped span (infinite step)
      first = Spanned(first_, t);
      second = Spanned(second_, t);
      if (std::isfinite(first) && std::isfinite(second)) return;
    }
    if (shared_) {
      BothFound(x, first, second);
      return;
    }
    first = first_(x);
    second = second_(x);
  }

private:
  static double Spanned(const RowLookup& k, double t) noexcept {
    const double a = t == 0.0 ? k.a0_ : k.a0_ + t * k.da_;
    const double b = t == 0.0 ? k.b0_ : k.b0_ + t * k.db_;
    return a + k.u_ * (b - a);
  }
  /// Both values at a row ordinate outside the shared span (or not finite there), the interval located once.
  void BothFound(double x, double& first, double& second) const;

  RowLookup first_;
  RowLookup second_;
  bool shared_ = false;
};

/// Whether pages `first` and `second` of a 3-D ordinate table both hold rows 0 to max(nRows, 1) and columns 0 to
/// max(nCols, 1), at least two rows, and the very same row ordinates 1 to nRows and column ordinates 1 to nCols,
/// bit for bit.
bool PagesShareRowsAndColumns(const platform::DoubleArray& table, int32_t first, int32_t second, int32_t nRows,
                              int32_t nCols);

/// Whether a Table3dRowLookup would serve the table on any of its pages and columns as far as the rows and
/// values go: on every page at least two row ordinates rising strictly and every value finite and within ±1e300.
bool Table3dServable(const platform::DoubleArray& table, int32_t nRows, int32_t nCols, int32_t nPages);

/// Lookup in a 3-D ordinate table, linear across the page ordinates (clipped to the first and last
/// page, which have no status code of their own); `status` is the code of the last page lookup.
double Interpolate3dTableDbl(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                             double pageOrdinate, int32_t nRows, int32_t nCols, int32_t nPages, int32_t& status);
/// The page lookups Interpolate3dTableDbl made with a keep, for the next lookups of the same table, row and
/// column ordinates and counts (at other page ordinates): a page read again is answered from its keep.
struct Table3dPageKeep {
  int32_t count = 0;
  std::array<int32_t, 4> page{};
  std::array<double, 4> value{};
  std::array<int32_t, 4> status{};
};
/// Interpolate3dTableDbl, each page read answered from `keep` where kept (the same value and status, bit for
/// bit, as the page's own lookup) and kept otherwise; the caller keeps the table, ordinates and counts as they
/// were for the keep's earlier lookups.
double Interpolate3dTableDbl(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                             double pageOrdinate, int32_t nRows, int32_t nCols, int32_t nPages, int32_t& status,
                             Table3dPageKeep& keep);

/// Whether every page of a 3-D ordinate table holds the row and column ordinates of its first page, bit for bit
/// (false where a page, row or column of pages 1 to max(nPages, 1), rows 0 to max(nRows, 1) and columns 0 to
/// max(nCols, 1) is not there).
bool PagesShareOrdinates(const platform::DoubleArray& table, int32_t nRows, int32_t nCols, int32_t nPages);
/// Interpolate3dTableDbl at one row and column ordinate and two page ordinates, on a table whose pages share their
/// row and column ordinates (PagesShareOrdinates): the row and column are located once for every page read. Each
/// value is Interpolate3dTableDbl's at its page ordinate, bit for bit, and what either of the two raises is raised.
void Interpolate3dTableDblAtTwoPages(const platform::DoubleArray& table, double rowOrdinate, double columnOrdinate,
                                     double pageOrdinateA, double pageOrdinateB, int32_t nRows, int32_t nCols,
                                     int32_t nPages, double& valueA, double& valueB);
/// Interpolate3dTableDblAtTwoPages at a row and column ordinate the caller has located as the general routine
/// locates them on the table's first page: the lower row `row` and the fraction `rowFraction` towards the next, the
/// lower column `column` and the fraction `columnFraction` (the first and 0 where the ordinate lies at or below the
/// first ordinate, the last and 0 where above the last). Each value is Interpolate3dTableDblAtTwoPages's at those ordinates, bit for bit,
/// and what it would raise on the way is raised.
void Interpolate3dTableDblAtTwoPagesLocated(const platform::DoubleArray& table, int32_t row, double rowFraction,
                                            int32_t column, double columnFraction, double pageOrdinateA,
                                            double pageOrdinateB, int32_t nRows, int32_t nCols, int32_t nPages,
                                            double& valueA, double& valueB);
/// Interpolate3dTableDblAtTwoPagesLocated prepared for one table, its counts and two page ordinates: the subscripts
/// are checked and both page ordinates bracketed once, so that each lookup reads its pages alone. Each value is that
/// routine's bit for bit, and where a value is not finite the routine itself answers (and raises). It serves only
/// where the preparation raises nothing (the subscripts inside the table, the page steps finite). It keeps no
/// pointer into the table, which each lookup is handed: the same table, with the same bounds and ordinates.
class TwoPagesLocated {
public:
  /// A lookup that serves nothing.
  TwoPagesLocated() = default;
  TwoPagesLocated(const platform::DoubleArray& table, double pageOrdinateA, double pageOrdinateB, int32_t nRows,
                  int32_t nCols, int32_t nPages);
  /// Whether the lookup answers (else Interpolate3dTableDblAtTwoPagesLocated must).
  bool Serves() const noexcept { return serves_; }
  /// The values at the two page ordinates of the row and column located as Interpolate3dTableDblAtTwoPagesLocated
  /// takes them; only while it serves.
  void operator()(const platform::DoubleArray& table, int32_t row, double rowFraction, int32_t column,
                  double columnFraction, double& valueA, double& valueB) const;

private:
  std::size_t origin_ = 0;  // offset of element (0, 0, 1)
  std::ptrdiff_t colStride_ = 0;
  std::ptrdiff_t pageStride_ = 0;
  int32_t nRows_ = 0, nCols_ = 0, nPages_ = 0;
  double pageOrdinateA_ = 0.0, pageOrdinateB_ = 0.0;
  int32_t lowerA_ = 1, lowerB_ = 1;  // each page ordinate's bracket: the lower page and the weight of the next
  double wA_ = 0.0, wB_ = 0.0;
  bool serves_ = false;
};
/// Interpolate3dTableDbl on a table whose pages share their row and column ordinates (PagesShareOrdinates): the
/// row and column are located once for both pages read. The value and status are Interpolate3dTableDbl's, bit for
/// bit, and what it raises is raised.
double Interpolate3dTableDblOnSharedPages(const platform::DoubleArray& table, double rowOrdinate,
                                          double columnOrdinate, double pageOrdinate, int32_t nRows, int32_t nCols,
                                          int32_t nPages, int32_t& status);

/// Interpolate3dTableDblOnSharedPages on a table whose row ordinates also rise (RowsRise of page 1): the row is found
/// by bisection rather than by a linear search. The value and status are Interpolate3dTableDbl's, bit for bit, and
/// what it raises is raised. The caller checks that the rows rise; fewer than two rows go the general way.
/// `checked`: PagesShareOrdinates has found the table as it is now sharing its ordinates over these counts, so its
/// rank and subscripts are not checked again.
double Interpolate3dTableDblOnSharedRisingPages(const platform::DoubleArray& table, double rowOrdinate,
                                                double columnOrdinate, double pageOrdinate, int32_t nRows,
                                                int32_t nCols, int32_t nPages, int32_t& status, bool checked = false);

/// The column ordinate at which the table row interpolated at `rowOrdinate` reaches `target` (the first
/// bracketing column interval wins; otherwise the column where the row comes closest). Needs nCols >= 2.
/// `status`: the row code the forward lookup gives for `rowOrdinate`, replaced by 3 (target below every
/// value of the row) or 4 (above every value) when the result was clipped.
double BackInterpolateTableDbl(const platform::DoubleArray& table, double rowOrdinate, double target,
                               int32_t nRows, int32_t nCols, int32_t& status);

/// BackInterpolateTableDbl on page `page` of a 3-D ordinate table.
double BackInterpolatePageDblCol(const platform::DoubleArray& table, int32_t page, double rowOrdinate,
                                 double target, int32_t nRows, int32_t nCols, int32_t& status);

/// Sorts elements `first` to `last` of a 1-D array in place by adjacent exchanges; -1 for `first` is
/// the lower bound, -1 for `last` the upper bound.
void SortArrayDbl(platform::DoubleArray& values, int32_t first, int32_t last, bool descending);

/// The largest of elements `first` to `last` of a 1-D array; -1 for `last` is the upper bound.
double MaxInRange(const platform::DoubleArray& values, int32_t first, int32_t last);

/// The smallest of elements `first` to `last` of a 1-D array; -1 for `last` is the upper bound.
double MinInRange(const platform::DoubleArray& values, int32_t first, int32_t last);

/// The first number when it is greater than the second, else the second (both compared as numbers).
double MaxOfTwo(const platform::Variant& first, const platform::Variant& second);

/// The first number when it is less than the second, else the second (both compared as numbers).
double MinOfTwo(const platform::Variant& first, const platform::Variant& second);

/// Runs the module's self-tests in order, adding each test's name to `failed` or `passed`.
void TestsRun(bku::TestList& failed, bku::TestList& passed);

/// Self-test of Interpolate3dTableDbl; true when every case passes.
bool SelfTest_Interpolate3dTableDbl();
/// Self-test of InterpolateTableDbl; true when every case passes.
bool SelfTest_InterpolateTableDbl();
/// Self-test of InterpolatePageDbl; true when every case passes.
bool SelfTest_InterpolatePageDbl();
/// Self-test of BackInterpolatePageDblCol; true when every case passes.
bool SelfTest_BackInterpolatePageDblCol();

}  // namespace velmora::MMaths
