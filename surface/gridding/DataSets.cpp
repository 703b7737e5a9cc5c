// Data set collection.
#include "gridding/DataSets.h"

#include <utility>

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

// Owns the data sets through a vector of pointers, so a data set keeps its address while the
// vector grows. Positions are 1-based in the property keys and in what each data set is told
// through ApplyDefaults, but 0-based in Item and in the DataChanged event, and the methods convert
// between the two. Both read methods gather everything from the bag first, then resize with
// SetCount, and only then change the data sets.
constexpr const char* kSource = "bkSurface.DataSets";

}  // namespace

// SetCount runs in the body because it hands out the holder, which must be constructed by then.
DataSets::DataSets() : holder_(this) { SetCount(1); }

void DataSets::ClearAll() {
  for (const auto& item : items_) item->Clear();
}

void DataSets::SetCount(int32_t count) {
  if (count < 1) platform::Raise(platform::err::kInvalidProcedureCall, kSource);
  while (Count() < count) {
    items_.push_back(std::make_unique<DataSet>());
    // Count() already includes the data set just appended, so it is that one's 1-based position:
    // growing from 1 to 3 binds the new ones at 2 and 3. The existing data sets are not reset.
    items_.back()->ApplyDefaults(GetHolder(), Count());
  }
  while (Count() > count) items_.pop_back();
}

DataSet& DataSets::Item(int32_t index) {
  // The negative test must precede the cast, which would turn -1 into a huge unsigned index.
  if (index < 0 || index >= Count()) platform::Raise(platform::err::kSubscriptOutOfRange, kSource);
  return *items_[static_cast<std::size_t>(index)];
}

const DataSet& DataSets::Item(int32_t index) const {
  if (index < 0 || index >= Count()) platform::Raise(platform::err::kSubscriptOutOfRange, kSource);
  return *items_[static_cast<std::size_t>(index)];
}

void DataSets::ApplyDefaults() {
  // Lives until the method returns, so the flag covers the whole loop and not just one data set.
  const FlagScope suppress(suppressed_);
  for (int32_t i = 1; i <= Count(); ++i) items_[static_cast<std::size_t>(i - 1)]->ApplyDefaults(GetHolder(), i);
}

void DataSets::InvalidateContourFill() noexcept {
  for (const auto& item : items_) item->SetContourFillDirty(true);
}

void DataSets::InvalidateContourLabels() noexcept {
  for (const auto& item : items_) item->SetContourLabelsDirty(true);
}

void DataSets::InvalidateContourLines() noexcept {
  for (const auto& item : items_) item->SetContourLinesDirty(true);
}

void DataSets::RaiseDataChanged(int32_t index) {
  if (!suppressed_) DataChanged.Raise(index - 1);
}

void DataSets::RaiseViewChanged(int32_t plotPosition, const std::string& propName) {
  if (suppressed_) return;
  // Indexed by plot position: 0 gives "Main", 2 gives "Bottom", while -1 or 3 falls back to kNone.
  // Being static, the strings are built once, not for each event.
  static const std::string kNames[] = {"Main", "Top", "Bottom"};
  static const std::string kNone;
  ViewChanged.Raise(plotPosition >= 0 && plotPosition <= 2 ? kNames[plotPosition] : kNone, propName);
}

void DataSets::RefreshResampledData() {
  for (const auto& item : items_)
    if (item->ResampledDataDirty()) item->RefreshResampledData();
}

void DataSets::RefreshDerivedData(const Contours& contours, IContourStages& stages) {
  for (const auto& item : items_) item->RefreshDerivedData(contours, stages);
}

std::string DataSets::DataSetPrefix(std::string_view prefix, int32_t index) {
  // The closing dot separates the positions: without it, the keys of data set 10 would also begin
  // with the prefix of data set 1.
  return Key(prefix, "DataSet" + std::to_string(index) + ".");
}

int32_t DataSets::ReadCount(std::string_view prefix, const PropertyBag& bag) const {
  // A missing entry reads as 0, which both callers take as nothing to read.
  const int32_t count = bag.ReadLong(Key(prefix, "Count"), 0);
  // Every data set keeps entries of its own: a count beyond the bag's entries is no count it wrote.
  if (count > 0 && static_cast<std::size_t>(count) > bag.Count())
    platform::Raise(platform::err::kSubscriptOutOfRange, kSource,
                    "Property \"" + Key(prefix, "Count") + "\": " + std::to_string(count) +
                        " data sets are more than the property bag holds");
  // Zero and negative counts pass through unchanged, so callers must test for them before
  // reserving or resizing.
  return count;
}

void DataSets::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "Count"), Count());
  for (int32_t i = 1; i <= Count(); ++i)
    items_[static_cast<std::size_t>(i - 1)]->WriteProperties(DataSetPrefix(prefix, i), bag);
}

void DataSets::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const int32_t count = ReadCount(prefix, bag);
  if (count <= 0) return;
  std::vector<DataSetFormat> formats;
  formats.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 1; i <= count; ++i) formats.push_back(DataSet::ReadFormat(DataSetPrefix(prefix, i), bag));
  // Reached only when every format has been read, so an error in ReadFormat leaves the collection
  // as it was. With 3 data sets held and a count of 2, the third is destroyed here and references
  // to it become invalid.
  SetCount(count);
  for (int32_t i = 0; i < count; ++i) items_[static_cast<std::size_t>(i)]->SetFormat(formats[static_cast<std::size_t>(i)]);
}

void DataSets::WriteData(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "Count"), Count());
  for (int32_t i = 1; i <= Count(); ++i)
    items_[static_cast<std::size_t>(i - 1)]->WriteData(DataSetPrefix(prefix, i), bag);
}

void DataSets::ReadData(std::string_view prefix, const PropertyBag& bag) {
  const int32_t count = ReadCount(prefix, bag);
  if (count <= 0) return;
  std::vector<DataSet::PreparedData> data;
  data.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 1; i <= count; ++i) data.push_back(DataSet::PrepareData(DataSetPrefix(prefix, i), bag));
  // If the collection already has this count, SetCount neither adds nor removes, and the data goes
  // into the existing objects.
  SetCount(count);
  // Element i was read under key position i + 1. Each prepared value is moved out and used once.
  for (int32_t i = 0; i < count; ++i) items_[static_cast<std::size_t>(i)]->ApplyData(std::move(data[static_cast<std::size_t>(i)]));
}

}  // namespace bksurface
