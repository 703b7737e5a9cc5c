// Data set: its formatting and its data in the property bag.
#include <algorithm>
#include <utility>
#include <vector>

#include "format/FormatTypes.h"
#include "platform/MousePointer.h"
#include "format/PropertyBag.h"
#include "gridding/ArrayText.h"
#include "gridding/DataSet.h"
#include "platform/Error.h"

namespace bksurface {

// Moves one data set's formatting and data between its members and a property bag, under keys that
// start with the caller's prefix. Reading has two steps: ReadFormat and PrepareData build a
// separate value from the bag, then SetFormat and ApplyData put that value into the data set, so a
// caller can finish reading several data sets before it changes one. The write and read methods
// have to agree on key names and on the order of grid values, where y runs fastest within each x.
void DataSet::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  viewMain_.WriteProperties(Key(prefix, "ViewMain."), bag);
  viewTop_.WriteProperties(Key(prefix, "ViewTop."), bag);
  viewBottom_.WriteProperties(Key(prefix, "ViewBottom."), bag);
  resampling_.WriteProperties(Key(prefix, "Resampling."), bag);
}

DataSetFormat DataSet::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  DataSetFormat f;
  f.viewMain = View::ReadFormat(Key(prefix, "ViewMain."), bag);
  f.viewTop = View::ReadFormat(Key(prefix, "ViewTop."), bag);
  f.viewBottom = View::ReadFormat(Key(prefix, "ViewBottom."), bag);
  f.resampling = ::bksurface::Resampling::ReadFormat(Key(prefix, "Resampling."), bag);
  return f;
}

DataSetFormat DataSet::Format() const noexcept {
  // The values are matched by position, so their order here must follow that of DataSetFormat:
  // main, top, bottom, resampling.
  return DataSetFormat{viewMain_.Format(), viewTop_.Format(), viewBottom_.Format(), resampling_.Format()};
}

void DataSet::SetFormat(const DataSetFormat& f) noexcept {
  // A read raises no event, but what it changed must still be redone at the next refresh.
  if (!(f.resampling == resampling_.Format())) resampledDataDirty_ = true;
  // One flag serves all three views, so a difference in the top view alone marks the labels. The
  // flags are only ever set here; equal formatting leaves an earlier mark standing.
  if (!(f.viewMain == viewMain_.Format() && f.viewTop == viewTop_.Format() && f.viewBottom == viewBottom_.Format()))
    contourLabelsDirty_ = true;
  // Assign only after both comparisons: once stored, the new formatting would equal itself and no
  // change would be detected.
  viewMain_.SetFormat(f.viewMain);
  viewTop_.SetFormat(f.viewTop);
  viewBottom_.SetFormat(f.viewBottom);
  resampling_.SetFormat(f.resampling);
}

void DataSet::WriteData(std::string_view prefix, PropertyBag& bag) const {
  // Without input nothing is written, not even the type or a user hull.
  if (inputCount_ == 0) return;
  if (inputType_ == bkcDataTypeRectangularGrid) {
    bag.WriteLong(Key(prefix, "DataType"), bkcDataTypeRectangularGrid);
    std::vector<double> xs(static_cast<std::size_t>(inputXCount_)), ys(static_cast<std::size_t>(inputYCount_));
    // The members hold one x and one y per node, with node (ix, iy) at ix * inputYCount_ + iy. One
    // value per column is enough for x: with 3 columns of 4 nodes these are nodes 0, 4 and 8. The
    // first column, nodes 0 to 3, supplies every y.
    for (int32_t ix = 0; ix < inputXCount_; ++ix) xs[static_cast<std::size_t>(ix)] = inputX_(ix * inputYCount_);
    for (int32_t iy = 0; iy < inputYCount_; ++iy) ys[static_cast<std::size_t>(iy)] = inputY_(iy);
    WriteArray(bag, Key(prefix, "X"), xs.data(), xs.size());
    WriteArray(bag, Key(prefix, "Y"), ys.data(), ys.size());
  } else {
    bag.WriteLong(Key(prefix, "DataType"), bkcDataTypeScattered);
    WriteArray(bag, Key(prefix, "X"), inputX_.data(), static_cast<std::size_t>(inputCount_));
    WriteArray(bag, Key(prefix, "Y"), inputY_.data(), static_cast<std::size_t>(inputCount_));
  }
  // Z is stored flat in node order for both types, so PrepareData has to index a grid with the
  // same formula.
  WriteArray(bag, Key(prefix, "Z"), inputZ_.data(), static_cast<std::size_t>(inputCount_));
  WriteArray(bag, Key(prefix, "UserHullX"), userHullX_.data(), static_cast<std::size_t>(userHull_.Count));
  WriteArray(bag, Key(prefix, "UserHullY"), userHullY_.data(), static_cast<std::size_t>(userHull_.Count));
}

DataSet::PreparedData DataSet::PrepareData(std::string_view prefix, const PropertyBag& bag) {
  PreparedData d;
  const int32_t type = bag.ReadLong(Key(prefix, "DataType"), 0);
  if (type == bkcDataTypeNone) return d;

  // The user hull: as many points as its y array holds, which its x array must hold too.
  ArrayRead hx = ReadArray(bag, Key(prefix, "UserHullX"));
  ArrayRead hy = ReadArray(bag, Key(prefix, "UserHullY"));
  // The y array sets the hull's count. A longer x array is accepted, a shorter one raises before
  // anything in a data set has changed.
  if (hy.count < 0 || hx.values.size() < static_cast<std::size_t>(hy.count)) platform::RaiseSubscriptOutOfRange();
  // Set even when the count is 0, so that ApplyData passes an empty hull on as well.
  d.setUserHull = true;
  d.userHullCount = hy.count;
  d.userHullX = platform::DoubleArray::FromVector(std::move(hx.values));
  d.userHullY = platform::DoubleArray::FromVector(std::move(hy.values));

  if (type == bkcDataTypeRectangularGrid) {
    ArrayRead x = ReadArray(bag, Key(prefix, "X"));
    ArrayRead y = ReadArray(bag, Key(prefix, "Y"));
    const int32_t nx = x.count, ny = y.count;
    // With an empty axis d.input stays null, and ApplyData then sets the hull but leaves the
    // present input alone.
    if (nx >= 1 && ny >= 1) {
      const ArrayRead flat = ReadArray(bag, Key(prefix, "Z"));
      if (flat.values.size() < static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny))
        platform::RaiseSubscriptOutOfRange();
      // The grid setter asks for two rows of z whatever the count: a one-row grid reads back too.
      platform::DoubleArray z({0, std::max(nx - 1, 1)}, {0, ny - 1});
      // Unpacks in the order WriteData used: with ny = 4, z(2, 1) comes from flat value 2 * 4 + 1
      // = 9. The size check above keeps the last index, nx * ny - 1, within the array.
      for (int32_t ix = 0; ix < nx; ++ix)
        for (int32_t iy = 0; iy < ny; ++iy)
          z(ix, iy) = flat.values[static_cast<std::size_t>(ix) * static_cast<std::size_t>(ny) +
                                  static_cast<std::size_t>(iy)];
      d.input = std::make_unique<PreparedInput>(PrepareGrid(platform::DoubleArray::FromVector(std::move(x.values)), nx,
                                                            platform::DoubleArray::FromVector(std::move(y.values)), ny,
                                                            z));
    }
  } else if (type == bkcDataTypeScattered) {
    ArrayRead x = ReadArray(bag, Key(prefix, "X"));
    ArrayRead y = ReadArray(bag, Key(prefix, "Y"));
    ArrayRead z = ReadArray(bag, Key(prefix, "Z"));
    // For scattered points z determines the count; x and y are handed to PrepareScattered at
    // whatever length they were read.
    const int32_t n = z.count;
    if (n >= 1)
      d.input = std::make_unique<PreparedInput>(PrepareScattered(n, platform::DoubleArray::FromVector(std::move(x.values)),
                                                                 platform::DoubleArray::FromVector(std::move(y.values)),
                                                                 platform::DoubleArray::FromVector(std::move(z.values))));
  }
  return d;
}

void DataSet::ApplyData(PreparedData&& d) {
  // Hull and input are applied independently: either can be present without the other.
  if (d.setUserHull) UserHullSet(d.userHullCount, d.userHullX, d.userHullY);
  if (d.input) {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    // The old contents are reset before the commit; in the reverse order the reset would act on
    // the new input.
    ResetContents(false);
    CommitInput(std::move(*d.input));
  }
}

void DataSet::ReadData(std::string_view prefix, const PropertyBag& bag) { ApplyData(PrepareData(prefix, bag)); }

}  // namespace bksurface
