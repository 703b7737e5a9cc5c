// AeroTrimSet: the library of aerodynamic trim options of one car (a list of independent trims and a
// front-by-rear grid of combined trims), its ".trm" file, the selections by name that the aero module
// makes and the summed coefficient deltas of the selected items.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "platform/SafeArray.h"
#include "vehicle/AeroTrimItem.h"

namespace velmora {

/// The trim options of one car. Lists are indexed from 0 with element 0 left empty: list items at
/// 1..TrimListCount, front names at 1..F, rear names at 1..R and grid cells at (1..F, 1..R), where the
/// first grid index is the front trim and the second the rear trim. Items are shared references: the
/// array gets return the set's own items and the array lets share the caller's. Names are compared
/// exactly (case-sensitive, untrimmed). Lets, State let and DataRead never refresh; the deltas are
/// those of the last Refresh (the select operations refresh).
class AeroTrimSet : public Component<AeroTrimSet> {
public:
  /// A shared reference to an item.
  using ItemRef = std::shared_ptr<AeroTrimItem>;
  /// An array of item references (1-D for the list, 2-D for the grid).
  using ItemArray = platform::SafeArray<ItemRef>;
  /// The file version written.
  static constexpr std::string_view kFileVersion = "TRIM 2.1";
  /// Separates the front and rear name in a grid selection ("front~rear").
  static constexpr char kSelectionSeparator = '~';

  /// What the trim set's file holds: the list items, the grid's front and rear names and its cells.
  struct Data {
    ItemArray list{platform::Bounds{0, 0}};
    platform::StringArray frontNames{platform::Bounds{0, 0}};
    platform::StringArray rearNames{platform::Bounds{0, 0}};
    ItemArray grid{platform::Bounds{0, 0}, platform::Bounds{0, 0}};
  };
  /// The trim set file's fields: the list and the grid, each a layout of its own.
  static const FieldList<Data>& Fields();

  /// An empty set, refreshed.
  AeroTrimSet() { InitialiseConstructed(); }

  /// "AeroTrimSet".
  const char* Name() const override { return "AeroTrimSet"; }

  /// Sum of the drag-coefficient deltas of the selected items, as of the last Refresh.
  double DeltaCx() const noexcept { return deltaCx_; }
  /// Sum of the front downforce-coefficient deltas of the selected items, as of the last Refresh.
  double DeltaCzf() const noexcept { return deltaCzf_; }
  /// Sum of the rear downforce-coefficient deltas of the selected items, as of the last Refresh.
  double DeltaCzr() const noexcept { return deltaCzr_; }

  /// The number of trim-list items (the list's upper bound).
  int32_t TrimListCount() const { return data_.list.UBound(); }
  /// A copy of the list of item references (element 0 empty).
  ItemArray TrimListItems() const { return data_.list; }
  /// Stores a copy of a 1-D array of item references (error 9 for an array that is not 1-D).
  void SetTrimListItems(const ItemArray& items);
  /// A copy of the grid of item references (row 0 and column 0 empty).
  ItemArray TrimGridItems() const { return data_.grid; }
  /// Stores a copy of a 2-D array of item references (error 9 for an array that is not 2-D).
  void SetTrimGridItems(const ItemArray& items);
  /// A copy of the front trim names (element 0 empty).
  platform::StringArray TrimGridNamesFront() const { return data_.frontNames; }
  /// Stores the front trim names, each "~" at indices 1 and up replaced by "-" (error 9 unless 1-D).
  void SetTrimGridNamesFront(const platform::StringArray& names);
  /// A copy of the rear trim names (element 0 empty).
  platform::StringArray TrimGridNamesRear() const { return data_.rearNames; }
  /// Stores the rear trim names, each "~" at indices 1 and up replaced by "-" (error 9 unless 1-D).
  void SetTrimGridNamesRear(const platform::StringArray& names);

  /// Sums the deltas of the selected list items and grid cells (availability takes no part).
  void Refresh() override;

  // --- engine-internal operations of the aero module ---

  /// The list item of that name (the last one when several match); false and `item` untouched when none.
  bool TrimListItemByName(const std::string& name, ItemRef& item) const;
  /// The grid cell of the front and rear names (the last of each when names repeat); false and `item`
  /// untouched when either name is unknown.
  bool TrimGridItemByNames(const std::string& frontName, const std::string& rearName, ItemRef& item) const;
  /// Selects exactly the list items named at indices 1 and up of `names`, then Refresh. True when every
  /// name was found; otherwise `missing` lists each name not found as CR LF, TAB, name.
  bool TrimListSelect(const platform::StringArray& names, std::string& missing);
  /// Selects exactly the grid cells named "front~rear" at indices 1 and up of `selections`, then Refresh.
  /// True when every selection names a cell; otherwise `missing` lists each selection that names none,
  /// including a malformed one (no "~" or more than one), as CR LF, TAB, selection.
  bool TrimGridSelect(const platform::StringArray& selections, std::string& missing);

protected:
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// Every object is alike once initialised.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<AeroTrimSet>(); }
  /// Its items are objects the lists share, which a copy of the lists would share too: the snapshot's
  /// text is written at once.
  std::unique_ptr<SnapshotCopy> CopyDataForSnapshot() const override { return nullptr; }
  std::vector<std::string> CompatibleVersions() const override { return {"TRIM 2.0"}; }
  void Validate(std::string& problems) const override;

private:
  friend class Component<AeroTrimSet>;
  Data data_;
  // Derived by Refresh (a read leaves them as they were).
  double deltaCzf_ = 0;
  double deltaCzr_ = 0;
  double deltaCx_ = 0;
};

}  // namespace velmora
