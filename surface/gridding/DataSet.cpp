// Data set: input, checks, bounds, point heights, user hull, change events and the refresh stages.
#include "gridding/DataSet.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/MousePointer.h"
#include "gridding/DataSets.h"
#include "gridding/MLibMaths.h"
#include "gridding/ParallelChunks.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

constexpr const char* kSource = "bkContour.Dataset";
// An absolute threshold, not one relative to the size of the values. ComputeBounds treats an axis
// whose spread is smaller than this as flat.
constexpr double kDegenerateRange = 2.22044604925031e-16;
// The smallest positive double: boundary triangles of no area at all are removed from a triangulation.
constexpr double kMinRelativeTriangleArea = 2.2250738585072e-308;

[[noreturn]] void Refuse(const char* description) {
  platform::Raise(platform::err::kInvalidProcedureCall, kSource, description);
}

constexpr const char* kUpperBounds = "Upper bounds of input data arrays must be consistent with data element counts";
constexpr const char* kLowerBounds = "Lower bounds of input data arrays must be 0";
// Also the message for values that are not numbers, since ExceedsLimit reports those as well.
constexpr const char* kRangeLimit = "Data range exceeds maximum limit";

// Whether any value of the array lies at or beyond the data limit, or is not a number.
bool ExceedsLimit(const platform::DoubleArray& values) {
  // The negated comparison is what catches NaN: every comparison with NaN is false, so `!(NaN <
  // limit)` is true, while `fabs(v) >= limit` would let it through. A value exactly at the limit
  // is refused too.
  for (const double v : values)
    if (!(std::fabs(v) < DataSet::kDataLimit)) return true;
  return false;
}

// A one-dimensional array 0 to count - 1, or 0 to 0 when count is below 1.
platform::DoubleArray FlatArray(int64_t count) {
  return platform::DoubleArray(platform::Bounds{0, count > 0 ? static_cast<int32_t>(count - 1) : 0});
}

// An empty 0 to 0 array of a rank.
platform::DoubleArray Single(int rank) {
  if (rank == 2) return platform::DoubleArray({0, 0}, {0, 0});
  return platform::DoubleArray(platform::Bounds{0, 0});
}

}  // namespace

// The handlers capture `this`, so the object has to stay at one address for its whole life. The
// contents are reset before the subscriptions are made, and no collection is attached yet, so
// construction notifies nobody.
DataSet::DataSet() : holder_(this) {
  ResetContents(true);
  resampling_.PropertyChanged.Subscribe([this](const std::string&) { OnResamplingChanged(); });
  viewMain_.PropertyChanged.Subscribe([this](const std::string& name) { ViewPropertyChanged(PlotPosition::Main, name); });
  viewTop_.PropertyChanged.Subscribe([this](const std::string& name) { ViewPropertyChanged(PlotPosition::Top, name); });
  viewBottom_.PropertyChanged.Subscribe(
      [this](const std::string& name) { ViewPropertyChanged(PlotPosition::Bottom, name); });
  // ResetBounds sets only min and max, so the ranges get their first value here. ToNormalisedValue
  // divides by range, and ComputeBounds never stores a zero there either.
  for (AxisBounds& b : bounds_) b.range = 1.0;
}

DataSet::~DataSet() {
  // The fill's numbering may still be made on a worker thread.
  DropContourFillVertices();
}

// ---- Public members ------------------------------------------------------------------------

void DataSet::Clear() { ResetContents(true); }

// The hull is kept in normalised coordinates and converted with the current bounds on the way out.
// With no hull the count is 0 or less and x and y stay as the caller passed them.
void DataSet::DataHullGet(int32_t& pointCount, platform::DoubleArray& x, platform::DoubleArray& y) const {
  pointCount = dataHull_.Count;
  if (pointCount <= 0) return;
  x = ToUserValues(dataHull_.X, 0);
  y = ToUserValues(dataHull_.Y, 1);
}

// Rebuilds the grid from the flattened input, so the caller gets back the values that were set,
// not the resampled ones, whatever resampler is selected.
void DataSet::DataAsRectangularGridGet(platform::DoubleArray& x, int32_t& xCount, platform::DoubleArray& y,
                                       int32_t& yCount, platform::DoubleArray& z) const {
  if (inputType_ != bkcDataTypeRectangularGrid)
    platform::Raise(394, kSource, "Input data was not supplied as a rectangular grid");
  GridFromPoints(x, xCount, y, yCount, z);
}

void DataSet::ResampledDataAsRectangularGridGet(platform::DoubleArray& x, int32_t& xCount, platform::DoubleArray& y,
                                                int32_t& yCount, platform::DoubleArray& z) {
  if (resampling_.ResamplerType() == bkcResamplerTypeNone) Refuse("No resampler was selected.");
  // Resampling runs on demand, so the first call after a change of data or resampler can be slow
  // and can raise the interpolator's errors.
  if (resampledDataDirty_) RefreshResampledData();
  xCount = gridX_.IsAllocated() ? gridX_.UBound() + 1 : 0;
  yCount = gridY_.IsAllocated() ? gridY_.UBound() + 1 : 0;
  // With an empty grid only the counts are written; x, y and z keep what the caller had in them.
  if (xCount >= 1 && yCount >= 1) {
    x = gridX_;
    y = gridY_;
    z = gridZ_;
  }
}

// The old contents go before the new arrays are checked, so a refused grid leaves the data set
// empty rather than with its former data. The user hull survives. Listeners are told twice: by the
// reset, when there is no data, and by CommitInput.
void DataSet::DataAsRectangularGridSet(const platform::DoubleArray& x, int32_t xCount, const platform::DoubleArray& y,
                                       int32_t yCount, const platform::DoubleArray& z) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  ResetContents(false);
  CommitInput(PrepareGrid(x, xCount, y, yCount, z));
}

// Works like the grid setter: reset first, then check, so a refusal leaves no data. The refusals
// include those of the triangulation, for example for fewer than three points or for points on one
// line.
void DataSet::DataAsSparseGridSet(int32_t count, const platform::DoubleArray& x, const platform::DoubleArray& y,
                                  const platform::DoubleArray& z) {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  ResetContents(false);
  CommitInput(PrepareScattered(count, x, y, z));
}

void DataSet::UserHullClear() {
  // Mesh lines still owed for a grid are made from the hulls held here, so they have to be built
  // before the user hull changes. UserHullSet does the same.
  BuildPendingGridMeshLines();
  // The caller's own coordinates become arrays without elements (0 to -1), whereas the normalised
  // record below keeps a single zero element and relies on its Count.
  userHullX_ = platform::DoubleArray(platform::Bounds{0, -1});
  userHullY_ = platform::DoubleArray(platform::Bounds{0, -1});
  userHull_.Count = 0;
  userHull_.X = Single(1);
  userHull_.Y = Single(1);
  userHull_.Lines = std::make_shared<CLineList>();
  userHull_.Bands.reset();
  internalDataDirty_ = true;
  RaiseDataChanged();
}

void DataSet::UserHullSet(int32_t pointCount, const platform::DoubleArray& x, const platform::DoubleArray& y) {
  if (pointCount < 0) platform::RaiseSubscriptOutOfRange();
  // Both arrays are copied in full before a member changes, so an array that is too short raises
  // its error with the old hull intact. A count of 0 gives bounds 0 to -1, an empty hull.
  platform::DoubleArray ux(platform::Bounds{0, pointCount - 1}), uy(platform::Bounds{0, pointCount - 1});
  if (pointCount > 0) {
    // Testing the first and last index is enough, because an array's indices have no gaps.
    for (const platform::DoubleArray* a : {&x, &y})
      if (!a->Contains(0) || !a->Contains(pointCount - 1)) platform::RaiseSubscriptOutOfRange();
    for (int32_t i = 0; i < pointCount; ++i) {
      ux(i) = x(i);
      uy(i) = y(i);
    }
  }
  BuildPendingGridMeshLines();
  userHullX_ = std::move(ux);
  userHullY_ = std::move(uy);
  userHull_.Count = pointCount;
  // Only sized here, not filled: RefreshInternalData replaces the whole record with the normalised
  // hull, which is why internalDataDirty_ is set below.
  userHull_.X = FlatArray(pointCount);
  userHull_.Y = FlatArray(pointCount);
  userHull_.Lines = std::make_shared<CLineList>();
  userHull_.Bands.reset();
  internalDataDirty_ = true;
  RaiseDataChanged();
}

// Gives the height in user units, or false with z untouched where the scattered surface has none.
// Scattered data without a resampler is answered by the triangulation, otherwise by the resampled
// grid. Between a scattered set and the first refresh the triangulation answers even if a
// resampler is selected, since internalType_ is still none.
bool DataSet::ZValueInterpolate(double x, double y, double& z) const {
  if (y + kEpsilon < YMin() || y > YMax() + kEpsilon || x + kEpsilon < XMin() || x > XMax() + kEpsilon) return false;
  // Scattered input is triangulated by its setter: its heights are known before the first refresh.
  const bool scattered = internalType_ == bkcDataTypeScattered ||
                         (internalType_ == bkcDataTypeNone && inputType_ == bkcDataTypeScattered && inputCount_ > 0);
  if (scattered) {
    double zn = 0.0;
    // The triangulation was built on normalised coordinates, so the point is converted on the way
    // in and the height on the way out, both with bounds_. The result is right only while bounds_
    // matches the input the triangulation was made from.
    if (!triangulation_->GetZValue(ToNormalisedValue(x, 0), ToNormalisedValue(y, 1), zn)) return false;
    z = ToUserValue(zn, 2);
    return true;
  }
  // Reached for grid input before its first refresh as well: the grid arrays are filled by
  // RefreshResampledData, so until then there may be nothing to interpolate.
  if (!gridX_.IsAllocated() || !gridY_.IsAllocated() || !gridZ_.IsAllocated()) return false;
  return MLibMaths::InterpolateGrid(x, y, gridX_, gridY_, gridZ_, z);
}

// ---- Input -------------------------------------------------------------------------------

DataSet::PreparedInput DataSet::PrepareGrid(const platform::DoubleArray& x, int32_t xCount,
                                            const platform::DoubleArray& y, int32_t yCount,
                                            const platform::DoubleArray& z) {
  // Bounds of arrays that were never allocated, or of a dimension an array lacks, are error 9.
  const int64_t xLast = static_cast<int64_t>(xCount) - 1, yLast = static_cast<int64_t>(yCount) - 1;
  if (!(x.UBound() >= xLast && y.UBound() >= yLast && z.UBound(1) >= 1 && z.UBound(1) >= xLast &&
        z.UBound(2) >= yLast))
    Refuse(kUpperBounds);
  if (x.LBound() != 0 || y.LBound() != 0 || z.LBound(1) != 0) Refuse(kLowerBounds);
  // Nothing is read past the arrays: the counts, ranks and the second dimension of z must fit.
  if (xCount < 0 || yCount < 0 || x.Rank() != 1 || y.Rank() != 1 || z.Rank() != 2)
    platform::RaiseSubscriptOutOfRange();
  // The lower bound test above leaves out the second dimension of z. With its upper bounds already
  // checked, holding (0, 0) means the block to be read lies inside the array.
  if (xCount > 0 && yCount > 0 && !z.Contains(0, 0)) platform::RaiseSubscriptOutOfRange();
  // Multiplied in 64 bits so that the overflow can be seen: 50000 by 50000 is 2,500,000,000, more
  // than an int32_t holds. After this test the 32-bit index k below cannot overflow.
  const int64_t n = static_cast<int64_t>(xCount) * yCount;
  if (n > INT32_MAX) platform::Raise(platform::err::kOverflow, kSource);

  PreparedInput in;
  in.type = bkcDataTypeRectangularGrid;
  in.xCount = xCount;
  in.yCount = yCount;
  in.count = static_cast<int32_t>(n);
  in.x = FlatArray(n);
  in.y = FlatArray(n);
  in.z = FlatArray(n);
  for (int32_t ix = 0; ix < xCount; ++ix)
    for (int32_t iy = 0; iy < yCount; ++iy) {
      // Points are stored column by column, with y running fastest. With yCount 3, column 2 and
      // row 1 land at 2 * 3 + 1 = 7. GridFromPoints reads with the same formula, so the two have
      // to change together.
      const int32_t k = ix * yCount + iy;
      in.x(k) = x(ix);
      in.y(k) = y(iy);
      in.z(k) = z(ix, iy);
    }
  if (ExceedsLimit(in.x) || ExceedsLimit(in.y) || ExceedsLimit(in.z)) Refuse(kRangeLimit);
  return in;
}

DataSet::PreparedInput DataSet::PrepareScattered(int32_t count, const platform::DoubleArray& x,
                                                 const platform::DoubleArray& y, const platform::DoubleArray& z) {
  // Widened before the subtraction, so that even the most negative count does not overflow.
  // Negative counts pass the upper bound test and are caught by the subscript check further down.
  const int64_t last = static_cast<int64_t>(count) - 1;
  if (!(z.UBound() >= last && x.UBound() >= last && y.UBound() >= last)) Refuse(kUpperBounds);
  if (z.LBound() != 0 || x.LBound() != 0 || y.LBound() != 0) Refuse(kLowerBounds);
  if (count < 0 || x.Rank() != 1 || y.Rank() != 1 || z.Rank() != 1) platform::RaiseSubscriptOutOfRange();

  PreparedInput in;
  in.type = bkcDataTypeScattered;
  in.count = count;
  in.x = FlatArray(count);
  in.y = FlatArray(count);
  in.z = FlatArray(count);
  for (int32_t k = 0; k < count; ++k) {
    in.x(k) = x(k);
    in.y(k) = y(k);
    in.z(k) = z(k);
  }
  if (ExceedsLimit(in.x) || ExceedsLimit(in.y) || ExceedsLimit(in.z)) Refuse(kRangeLimit);
  if (count > 0) {
    // No points, no bounds: an empty input keeps them reset.
    in.bounds = ComputeBounds(in.x, in.y, in.z, true);
    // Built from the bounds just computed, not from bounds_, which still holds the reset values.
    // The result travels in the prepared input, so an error here does not touch the members.
    in.triangulation = std::make_unique<CTriangulate>();
    try {
      in.triangulation->SetInputData(count, Normalised(in.x, in.bounds[0]), Normalised(in.y, in.bounds[1]),
                                     Normalised(in.z, in.bounds[2]), kMinRelativeTriangleArea);
    } catch (...) {
      platform::Reraise(kSource);
    }
  }
  return in;
}

// Takes over input that is already checked. Scattered input brings its bounds and triangulation,
// and the two are stored together because the triangulation is expressed in those bounds. Grid
// input brings neither: its bounds stay reset until RefreshResampledData computes them.
void DataSet::CommitInput(PreparedInput&& in) {
  inputType_ = in.type;
  inputXCount_ = in.xCount;
  inputYCount_ = in.yCount;
  inputCount_ = in.count;
  inputX_ = std::move(in.x);
  inputY_ = std::move(in.y);
  inputZ_ = std::move(in.z);
  if (in.type == bkcDataTypeScattered && in.count > 0) {
    for (int axis = 0; axis < 3; ++axis) bounds_[axis] = in.bounds[axis];
    triangulation_ = std::move(in.triangulation);
  }
  resampledDataDirty_ = true;
  RaiseDataChanged();
}

// Drops the input and what was derived from it, then notifies. inputType_ is not touched, so the
// type alone does not show that there is data; ZValueInterpolate therefore tests inputCount_ too.
// When the user hull is cleared as well, UserHullClear sends a notification of its own.
void DataSet::ResetContents(bool clearUserHull) {
  inputX_ = Single(1);
  inputY_ = Single(1);
  inputZ_ = Single(1);
  inputCount_ = inputXCount_ = inputYCount_ = 0;
  internalType_ = bkcDataTypeNone;
  internalX_ = Single(1);
  internalY_ = Single(1);
  internalZ_ = Single(1);
  contourLines_.assign(1, ContourLevelLines{});
  // The fill's numbering may still be in progress on a worker thread, so it is dropped before the
  // fill itself is replaced.
  DropContourFillVertices();
  contourFill_.assign(1, TriangleList{0, std::vector<TriangleRecord>(1)});
  meshLines_.assign(1, std::make_shared<CLineList>());
  // Cleared before UserHullClear, which asks for pending mesh lines: none are owed any more for a
  // grid whose data has just been dropped.
  gridMeshLinesPending_ = false;
  for (auto& labels : contourLabels_) labels.clear();
  contourLabelCount_.fill(0);
  ResetDataHull();
  if (clearUserHull) UserHullClear();
  triangles_.Count = 0;
  triangles_.Triangles.assign(1, TriangleRecord{});
  // Emptied rather than released, because the pointer is used without a null test here and in
  // ZValueInterpolate.
  triangulation_->Clear();
  ResetBounds();
  RaiseDataChanged();
}

void DataSet::ResetDataHull() {
  // A new list instead of emptying the old one, so anyone still sharing the former list keeps its
  // lines.
  dataHull_.Lines = std::make_shared<CLineList>();
  dataHull_.Count = 0;
  dataHull_.X = Single(1);
  dataHull_.Y = Single(1);
  dataHull_.Bands.reset();
}

void DataSet::GridFromPoints(platform::DoubleArray& x, int32_t& xCount, platform::DoubleArray& y, int32_t& yCount,
                             platform::DoubleArray& z) const {
  xCount = inputXCount_;
  yCount = inputYCount_;
  // Inverts the flattening of PrepareGrid. Each x is written once per row and each y once per
  // column, always with the same value. When a count is 0 the loops do not run and that dimension
  // stays empty.
  platform::DoubleArray gx({0, xCount - 1}), gy({0, yCount - 1}), gz({0, xCount - 1}, {0, yCount - 1});
  for (int32_t ix = 0; ix < xCount; ++ix)
    for (int32_t iy = 0; iy < yCount; ++iy) {
      const int32_t k = ix * yCount + iy;
      gx(ix) = inputX_(k);
      gy(iy) = inputY_(k);
      gz(ix, iy) = inputZ_(k);
    }
  x = std::move(gx);
  y = std::move(gy);
  z = std::move(gz);
}

// ---- Internal operations -----------------------------------------------------------------

void DataSet::ApplyDefaults(const std::shared_ptr<CObjectHolder<DataSets>>& collectionHolder, int32_t index) {
  // The holder and index are set before Clear, because Clear raises a change that reaches the
  // collection through them.
  parentHolder_ = collectionHolder;
  index_ = index;
  Clear();
  viewBottom_.ApplyDefaults(GetHolder(), PlotPosition::Bottom);
  viewMain_.ApplyDefaults(GetHolder(), PlotPosition::Main);
  viewTop_.ApplyDefaults(GetHolder(), PlotPosition::Top);
  resampling_.ApplyDefaults();
}

const LabelGroupArray& DataSet::GetContourLabels(int32_t position) const noexcept {
  // Static, so the reference returned for a position outside 0 to 2 stays valid after the call.
  static const LabelGroupArray none;
  if (position < 0 || position > 2) return none;
  return contourLabels_[static_cast<std::size_t>(position)];
}

void DataSet::SetContourLabels(int32_t position, LabelGroupArray labels) {
  if (position < 0 || position > 2) return;
  contourLabels_[static_cast<std::size_t>(position)] = std::move(labels);
}

int32_t DataSet::GetContourLabelCount(int32_t position) const noexcept {
  if (position < 0 || position > 2) return 0;
  return contourLabelCount_[static_cast<std::size_t>(position)];
}

void DataSet::SetContourLabelCount(int32_t position, int32_t count) noexcept {
  if (position < 0 || position > 2) return;
  contourLabelCount_[static_cast<std::size_t>(position)] = count;
}

// The view belongs to the data set; the pointer is good only as long as the data set lives.
// Unknown positions give null, which callers have to test.
View* DataSet::GetView(int32_t position) noexcept {
  switch (position) {
    case PlotPosition::Main:
      return &viewMain_;
    case PlotPosition::Top:
      return &viewTop_;
    case PlotPosition::Bottom:
      return &viewBottom_;
    default:
      return nullptr;
  }
}

// Hands out the normalised data the surface is built from. The heights are two-dimensional for a
// grid and one-dimensional for scattered points, so callers need the type to index z. Before the
// first refresh the type is none and the arrays are left alone.
void DataSet::GetInputData(int32_t& type, platform::DoubleArray& x, platform::DoubleArray& y,
                           platform::DoubleArray& z) const {
  type = internalType_;
  if (internalType_ == bkcDataTypeRectangularGrid || internalType_ == bkcDataTypeScattered) {
    x = internalX_;
    y = internalY_;
    z = internalZ_;
  }
}

// The input in user units. A grid comes out flattened, in the order PrepareGrid gave it.
void DataSet::GetRawInputData(int32_t& n, platform::DoubleArray& x, platform::DoubleArray& y,
                              platform::DoubleArray& z) const {
  n = inputCount_;
  x = inputX_;
  y = inputY_;
  z = inputZ_;
}

// Inverse of ToNormalisedValue. With min 10 and range 40, 0.25 becomes 0.25 * 40 + 10 = 20, and 20
// goes back to (20 - 10) / 40 = 0.25. An axis other than 0 to 2 gives 0 in both directions.
double DataSet::ToUserValue(double value, int32_t axis) const noexcept {
  if (axis < 0 || axis > 2) return 0.0;
  const AxisBounds& b = bounds_[static_cast<std::size_t>(axis)];
  return value * b.range + b.min;
}

double DataSet::ToNormalisedValue(double value, int32_t axis) const noexcept {
  if (axis < 0 || axis > 2) return 0.0;
  const AxisBounds& b = bounds_[static_cast<std::size_t>(axis)];
  return (value - b.min) / b.range;
}

platform::DoubleArray DataSet::ToUserValues(const platform::DoubleArray& values, int32_t axis) const {
  platform::DoubleArray result = values;
  for (double& v : result) v = ToUserValue(v, axis);
  return result;
}

platform::DoubleArray DataSet::ToNormalisedValues(const platform::DoubleArray& values, int32_t axis) const {
  platform::DoubleArray result = values;
  for (double& v : result) v = ToNormalisedValue(v, axis);
  return result;
}

// Takes the bounds as an argument so that new data can be normalised before bounds_ is replaced.
// ToNormalisedValues uses the stored bounds instead.
platform::DoubleArray DataSet::Normalised(const platform::DoubleArray& values, const AxisBounds& bounds) {
  platform::DoubleArray result = values;
  for (double& v : result) v = (v - bounds.min) / bounds.range;
  return result;
}

DataSet::Bounds DataSet::ComputeBounds(const platform::DoubleArray& x, const platform::DoubleArray& y,
                                       const platform::DoubleArray& z, bool zIsOneDimensional) {
  Bounds b;
  // GetDataRange takes the maximum before the minimum, while the MLibMaths calls inside it take
  // the minimum first. All are plain doubles, so the compiler does not notice a swap.
  GetDataRange(x, y, z, zIsOneDimensional, b[0].max, b[0].min, b[1].max, b[1].min, b[2].max, b[2].min);
  for (AxisBounds& a : b) {
    a.range = a.max - a.min;
    // A flat axis gets range 1 to avoid a division by zero. If all heights are 7, they normalise
    // to (7 - 7) / 1 = 0 and ToUserValue returns 0 * 1 + 7 = 7.
    if (std::fabs(a.range) < kDegenerateRange) a.range = 1.0;
  }
  return b;
}

void DataSet::UpdateBounds(const platform::DoubleArray& x, const platform::DoubleArray& y,
                           const platform::DoubleArray& z, bool zIsOneDimensional) {
  bounds_ = ComputeBounds(x, y, z, zIsOneDimensional);
}

void DataSet::ResetBounds() noexcept {
  // An inside-out box: the minimum lies above the maximum, so no coordinate falls within it. The
  // ranges keep their last values and remain usable as divisors.
  for (AxisBounds& b : bounds_) {
    b.max = -MLibMaths::kLargestDouble;
    b.min = MLibMaths::kLargestDouble;
  }
}

void DataSet::GetDataRange(const platform::DoubleArray& x, const platform::DoubleArray& y,
                           const platform::DoubleArray& z, bool zIsOneDimensional, double& xMax, double& xMin,
                           double& yMax, double& yMin, double& zMax, double& zMin) {
  MLibMaths::ArrayMinMax(x, xMin, xMax);
  MLibMaths::ArrayMinMax(y, yMin, yMax);
  if (zIsOneDimensional)
    MLibMaths::ArrayMinMax(z, zMin, zMax);
  else
    MLibMaths::ArrayMinMax2d(z, zMin, zMax);
}

// Does nothing while the data set is attached to no collection, as during construction, or when
// the holder yields none.
void DataSet::RaiseDataChanged() {
  if (!parentHolder_) return;
  if (DataSets* collection = parentHolder_->GetObject()) collection->RaiseDataChanged(index_);
}

void DataSet::OnResamplingChanged() {
  // Only marks the work: the new grid is made by the next RefreshResampledData, so several changes
  // of settings in a row cost one resampling.
  resampledDataDirty_ = true;
  RaiseDataChanged();
}

void DataSet::ViewPropertyChanged(int32_t plotPosition, const std::string& propName) {
  DataSets* collection = parentHolder_ ? parentHolder_->GetObject() : nullptr;
  // Only these properties affect where labels go; other changes are just passed on. One flag
  // serves all three views, so a change in one view makes the labels of all of them out of date.
  if (propName == "ContourLabelDensity" || propName == "ContourLabelLevelSkipping" ||
      propName == "ContourLabelEdgeVisible")
    contourLabelsDirty_ = true;
  if (collection) collection->RaiseViewChanged(plotPosition, propName);
}

// ---- Refresh stages ----------------------------------------------------------------------

void DataSet::RefreshResampledData() {
  // Without input the dirty flag stays set, so the work is done once data arrives.
  if (inputCount_ == 0) return;
  const EResamplerType type = resampling_.ResamplerType();
  platform::DoubleArray gx, gy, gz;
  Bounds bounds;
  EDataType internalType = bkcDataTypeRectangularGrid;
  platform::DoubleArray ix, iy, iz;
  if (type != bkcResamplerTypeNone) {
    // The interpolator receives the resampling settings in Init, so the limits of the input, in
    // user units, have to be stored in them first.
    const Bounds inputBounds = ComputeBounds(inputX_, inputY_, inputZ_, true);
    resampling_.SetDataLimits(inputBounds[0].min, inputBounds[0].max, inputBounds[1].min, inputBounds[1].max);
    const std::unique_ptr<IInterpolator> interpolator = interpolatorFactory_(type);
    if (!interpolator) platform::Raise(platform::err::kInvalidProcedureCall, kSource, "No interpolator for the resampler");
    interpolator->Init(resampling_);
    interpolator->SetInputData(inputCount_, inputX_, inputY_, inputZ_);
    interpolator->GetOutputData(gx, gy, gz);
    // The grid must be whole before anything reads it: X(0..nx-1), Y(0..ny-1), Z(0..nx-1, 0..ny-1).
    if (gx.Rank() != 1 || gy.Rank() != 1 || gz.Rank() != 2 || gx.LBound() != 0 || gy.LBound() != 0 ||
        gz.LBound(1) != 0 || gz.LBound(2) != 0 || gx.Count() < 1 || gy.Count() < 1 || gz.Count(1) != gx.Count() ||
        gz.Count(2) != gy.Count())
      platform::RaiseSubscriptOutOfRange();
  } else if (inputType_ == bkcDataTypeRectangularGrid) {
    int32_t nx = 0, ny = 0;
    GridFromPoints(gx, nx, gy, ny, gz);
  } else {
    internalType = bkcDataTypeScattered;
    // The same computation on the same input as in PrepareScattered, so bounds_ fits the
    // triangulation made there, even after a resampler had put the bounds of its grid in place.
    bounds = ComputeBounds(inputX_, inputY_, inputZ_, true);
    ix = Normalised(inputX_, bounds[0]);
    iy = Normalised(inputY_, bounds[1]);
    iz = Normalised(inputZ_, bounds[2]);
  }
  if (internalType == bkcDataTypeRectangularGrid) {
    // Taken from the grid, not from the input, since resampled heights may run beyond those
    // supplied. This way the normalised heights still span 0 to 1 unless they are flat.
    bounds = ComputeBounds(gx, gy, gz, false);
    ix = Normalised(gx, bounds[0]);
    iy = Normalised(gy, bounds[1]);
    iz = Normalised(gz, bounds[2]);
    gridX_ = std::move(gx);
    gridY_ = std::move(gy);
    gridZ_ = std::move(gz);
  }
  // Lines owed for the previous mesh are made now, before the normalised data and bounds they
  // belong to are replaced.
  BuildPendingGridMeshLines();
  internalType_ = internalType;
  bounds_ = bounds;
  internalX_ = std::move(ix);
  internalY_ = std::move(iy);
  internalZ_ = std::move(iz);
  contourLinesDirty_ = contourLabelsDirty_ = contourFillDirty_ = internalDataDirty_ = true;
  // Cleared last, so an error on the way here leaves the data marked and the next refresh tries
  // again.
  resampledDataDirty_ = false;
}

// Turns the normalised data into hulls, triangles and mesh lines. It needs internalType_ and
// bounds_ from RefreshResampledData. For scattered data the hull comes before the mesh, which
// takes it as an argument.
void DataSet::RefreshInternalData(int32_t mostThreads) {
  if (inputCount_ == 0) return;
  // Everything is built into new objects and kept only when the whole build succeeds.
  HullRecord userHull = NormalisedUserHull();
  HullRecord dataHull;
  if (internalType_ == bkcDataTypeRectangularGrid || internalType_ == bkcDataTypeScattered) {
    TriangleList triangles;
    std::vector<std::shared_ptr<CLineList>> meshLines;
    const bool grid = internalType_ == bkcDataTypeRectangularGrid;
    if (grid) {
      // The grid's lines wait for GetMeshLines, made from the hulls and heights kept here.
      BuildGridDataHull(dataHull);
      BuildGridMesh(triangles, mostThreads);
    } else {
      BuildScatteredDataHull(dataHull);
      BuildScatteredMesh(dataHull, userHull, triangles, meshLines);
    }
    triangles_ = std::move(triangles);
    meshLines_ = std::move(meshLines);
    // A grid leaves meshLines_ empty and sets this flag instead. Lines still owed for the mesh
    // just replaced are dropped with it, not built.
    gridMeshLinesPending_ = grid;
    gridMeshThreads_ = mostThreads;
  } else {
    dataHull.X = Single(1);
    dataHull.Y = Single(1);
    BuildPendingGridMeshLines();
  }
  userHull_ = std::move(userHull);
  dataHull_ = std::move(dataHull);
  contourLinesDirty_ = contourLabelsDirty_ = contourFillDirty_ = true;
  internalDataDirty_ = false;
}

// Runs the stages that are out of date, in the order in which they depend on each other. It does
// not look at resampledDataDirty_: the caller has to bring the resampled data up to date first.
void DataSet::RefreshDerivedData(const Contours& contours, IContourStages& stages) {
  if (internalDataDirty_) RefreshInternalData();
  if (contourLinesDirty_ && stages.LinesBesideFill()) {
    RefreshLinesBesideFill(contours, stages);
  } else {
    if (contourLinesDirty_) stages.RefreshContourLines(*this, contours);
    // Tested only after the lines stage has run, because that stage marks the fill out of date.
    if (contourFillDirty_) stages.RefreshContourFill(*this, contours);
  }
  if (contourLabelsDirty_) stages.RefreshContourLabels(*this);
}

// Runs the lines stage on a worker and the fill stage on the calling thread. Both are always
// finished before an error leaves. An error in the lines takes precedence and undoes the fill.
void DataSet::RefreshLinesBesideFill(const Contours& contours, IContourStages& stages) {
  const bool fillWasDirty = contourFillDirty_;
  Contourer();  // made before both stages share it
  // The hulls' outlines the fill stage redraws, kept aside so that a failing lines stage leaves them
  // as they were.
  CLineList previousOutlines[2];
  previousOutlines[0].AddListTail(*dataHull_.Lines);
  previousOutlines[1].AddListTail(*userHull_.Lines);

  // The lines stage would mark the fill out of date before the fill stage ran: marked here, before
  // either starts, so that only the fill stage writes its flag while both run.
  contourFillDirty_ = true;
  fillBesideLines_ = true;
  // Resets fillBesideLines_ on every way out, the rethrows included.
  struct Beside {
    bool& flag;
    ~Beside() { flag = false; }
  } beside{fillBesideLines_};
  std::exception_ptr linesError, fillError;
  std::vector<TriangleList> previousFill;
  {
    std::unique_ptr<BackgroundWork> lines;
    try {
      lines = std::make_unique<BackgroundWork>([&] { stages.RefreshContourLines(*this, contours); });
    } catch (...) {
      // The worker did not start and the fill has not been moved yet, so the flag is all there is
      // to put back, besides the guard's own.
      contourFillDirty_ = fillWasDirty;
      throw;
    }
    // The fill as it was, set aside (the lines stage does not read it).
    DropContourFillVertices();
    previousFill = std::move(contourFill_);
    // A moved-from vector has no guaranteed content. Clearing it makes sure that empty() below
    // means the fill stage stored nothing.
    contourFill_.clear();
    try {
      stages.RefreshContourFill(*this, contours);
    } catch (...) {
      // Kept instead of thrown: the worker still uses this object and the caller's contours and
      // stages, so it has to be waited for first.
      fillError = std::current_exception();
    }
    try {
      lines->Wait();
    } catch (...) {
      linesError = std::current_exception();
    }
  }
  if (linesError) {
    // As if the fill had not run: the lines' error, the fill and its outlines as they were.
    DropContourFillVertices();
    contourFill_ = std::move(previousFill);
    contourFillDirty_ = fillWasDirty;
    HullRecord* hulls[2] = {&dataHull_, &userHull_};
    for (std::size_t h = 0; h < 2; ++h) {
      // Restored inside the existing lists rather than by new ones, so whoever shares them sees
      // the old outlines again.
      hulls[h]->Lines->RemoveAll();
      hulls[h]->Lines->MoveListTail(previousOutlines[h]);
    }
    std::rethrow_exception(linesError);
  }
  // The lines succeeded and their result is kept. contourFillDirty_ is not put back to its earlier
  // value here, unlike after a failure of the lines.
  if (fillError) {
    // A fill stage that failed before it stored its bands leaves those of before.
    if (contourFill_.empty()) {
      DropContourFillVertices();
      contourFill_ = std::move(previousFill);
    }
    std::rethrow_exception(fillError);
  }
}

}  // namespace bksurface
