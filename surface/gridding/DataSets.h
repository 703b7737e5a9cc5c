// DataSets: the plot control's collection of data sets. It always holds at least one, tells the
// control when a data set's data or a view's formatting changed, brings the data sets up to date
// in the refresh order, and carries their formatting and data into and out of the property bag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "format/ObjectHolder.h"
#include "gridding/DataSet.h"
#include "platform/Event.h"

namespace bksurface {

class Contours;
class PropertyBag;

class DataSets {
public:
  /// One empty data set bound at position 1.
  DataSets();
  DataSets(const DataSets&) = delete;
  DataSets& operator=(const DataSets&) = delete;

  /// The data of the data set at a 0-based position changed.
  platform::Event<int32_t> DataChanged;
  /// A view of some data set changed a property: plot position ("Main", "Top", "Bottom") and the
  /// property's change name.
  platform::Event<const std::string&, const std::string&> ViewChanged;

  /// Clear on every data set.
  void ClearAll();
  int32_t Count() const noexcept { return static_cast<int32_t>(items_.size()); }
  /// Appends data sets bound to their 1-based positions, or removes the last ones. Below 1:
  /// error 5 from "bkSurface.DataSets", the collection unchanged.
  void SetCount(int32_t count);
  /// The data set at 0-based position 0 to Count - 1; error 9 otherwise.
  DataSet& Item(int32_t index);
  const DataSet& Item(int32_t index) const;
  /// The data sets in order.
  auto begin() const noexcept { return items_.begin(); }
  auto end() const noexcept { return items_.end(); }

  // Internal operations of the control.
  /// The collection's own holder, which answers with the collection.
  const std::shared_ptr<CObjectHolder<DataSets>>& GetHolder() const noexcept { return holder_.Holder(); }
  /// ApplyDefaults on every data set, with both events held back.
  void ApplyDefaults();
  /// Marks one contour stage of every data set out of date.
  void InvalidateContourFill() noexcept;
  void InvalidateContourLabels() noexcept;
  void InvalidateContourLines() noexcept;
  /// Raises DataChanged(index - 1) for a data set's 1-based index, unless events are held back.
  void RaiseDataChanged(int32_t index);
  /// Raises ViewChanged with the position's name ("" for an unknown position), unless held back.
  void RaiseViewChanged(int32_t plotPosition, const std::string& propName);

  /// The first pass of a refresh: the resampled data of every data set that is out of date, in
  /// index order, before the axes are scaled.
  void RefreshResampledData();
  /// The second pass, after the axes and the contour levels: for every data set in index order its
  /// internal data and its contour stages, each while its flag is set.
  void RefreshDerivedData(const Contours& contours, IContourStages& stages);

  /// prefix + "Count", then data set i under prefix + "DataSet" + i + ".".
  void WriteProperties(std::string_view prefix, PropertyBag& bag) const;
  /// A count above 0 resizes the collection and reads every data set; a count of 0 or below reads
  /// nothing. A count beyond the entries the bag holds is error 9; a read that fails changes nothing.
  void ReadProperties(std::string_view prefix, const PropertyBag& bag);
  /// prefix + "Count", then the data of every data set under its prefix.
  void WriteData(std::string_view prefix, PropertyBag& bag) const;
  /// Reads what WriteData wrote, replaying the setters; everything is read and checked first, so a
  /// read that fails changes nothing.
  void ReadData(std::string_view prefix, const PropertyBag& bag);

private:
  static std::string DataSetPrefix(std::string_view prefix, int32_t index);
  int32_t ReadCount(std::string_view prefix, const PropertyBag& bag) const;

  HolderAnswer<DataSets> holder_;
  bool suppressed_ = false;
  std::vector<std::unique_ptr<DataSet>> items_;
};

}  // namespace bksurface
