// The suspension inventory component: the car's available springs and anti-roll bars, each a named
// rate, from which the suspension chooses by name; its ".sin" file ("SUSP INVENTORY 1.1", 1.0 read).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "platform/SafeArray.h"
#include "suspension/SuspFileFields.h"

namespace velmora {

/// One inventory item: a name and a rate (springs [N/mm], anti-roll bars [N.m/deg]).
class InventoryItem {
public:
  /// The name by which the suspension picks the item.
  const std::string& Name() const noexcept { return name_; }
  /// Sets the name.
  void SetName(std::string value) { name_ = std::move(value); }
  /// The rate in internal units: spring rate [N/mm] or anti-roll bar torsional rate [N.m/deg].
  double Value() const noexcept { return value_; }
  /// Sets the rate in internal units.
  void SetValue(double value) noexcept { value_ = value; }

private:
  std::string name_;
  double value_ = 0;
};

/// A list of inventory items, indices 1 to the upper bound (index 0 holds no item); the items are shared.
using InventoryItemArray = platform::SafeArray<std::shared_ptr<InventoryItem>>;

/// The springs and anti-roll bars available to the suspension.
class SuspInventory : public Component<SuspInventory> {
public:
  /// The file version written.
  static constexpr std::string_view kFileVersion = "SUSP INVENTORY 1.1";

  /// What the inventory file holds.
  struct Data {
    InventoryItemArray springs{platform::Bounds{0, 0}};  ///< items 1 to n
    InventoryItemArray arbs{platform::Bounds{0, 0}};     ///< items 1 to m
  };
  /// The inventory file's fields.
  static const FieldList<Data>& Fields();

  /// An inventory without items. Its members as constructed are what its reset gives them (one empty slot in
  /// each list, no loaded version): they are not made twice.
  SuspInventory() { InitialiseConstructed(); }

  /// "SuspInventory".
  const char* Name() const override { return "SuspInventory"; }
  /// A new inventory with this one's data, loaded version and dirtiness, and items of its own; errors
  /// at any step are ignored and the copy is returned as far as it got.
  std::unique_ptr<SuspInventory> Clone() const;
  /// Clone, for callers that hold the component as a DataComponent.
  std::unique_ptr<DataComponent> CloneComponent() const override { return Clone(); }
  /// Walks each item's name and value, springs first.
  void VisitFields(FieldVisitor& visitor) override;

  /// The spring items (a copy of the list holding the same item objects).
  InventoryItemArray SpringInventoryItems() const { return data_.springs; }
  /// Replaces the spring list by a copy of the one given (same bounds, same item objects).
  void SetSpringInventoryItems(const InventoryItemArray& items);
  /// The anti-roll bar items (a copy of the list holding the same item objects).
  InventoryItemArray ARBInventoryItems() const { return data_.arbs; }
  /// Replaces the anti-roll bar list by a copy of the one given (same bounds, same item objects).
  void SetARBInventoryItems(const InventoryItemArray& items);

  // --- engine-internal ---

  /// The first spring item whose name equals `name` exactly (letter case included); nullptr when none.
  const InventoryItem* FindSpringItem(const std::string& name) const noexcept;
  /// The first anti-roll bar item whose name equals `name` exactly; nullptr when none.
  const InventoryItem* FindARBItem(const std::string& name) const noexcept;
  /// Number of spring items (the list's upper bound).
  int32_t SpringItemCount() const { return data_.springs.UBound(1); }
  /// Number of anti-roll bar items (the list's upper bound).
  int32_t ARBItemCount() const { return data_.arbs.UBound(1); }
  /// The version of the file last read or written ("" until then).
  const std::string& LoadedVersion() const noexcept { return loadedVersion_; }
  /// Sets the loaded version.
  void SetLoadedVersion(std::string value) { loadedVersion_ = std::move(value); }

protected:
  /// A written file carries the current version, which becomes the loaded version.
  void Written() override;
  std::string_view CurrentVersion() const override { return kFileVersion; }
  /// Every object is alike once initialised: the version it was read with is cleared.
  const std::string* InitialisedState() const override { return &InitialisedStateOf<SuspInventory>(); }
  std::vector<std::string> CompatibleVersions() const override { return {"SUSP INVENTORY 1.0"}; }
  void ResetData() override;
  void ReadFields(const ReadContext& context) override;
  bool DataDiffers(const DataComponent& other) const override;
  /// Its items are objects the lists share, which a copy of the lists would share too: the snapshot's
  /// text is written at once.
  std::unique_ptr<SnapshotCopy> CopyDataForSnapshot() const override { return nullptr; }
  /// The loaded version comes along only when the other inventory was read from a file.
  void TakeData(DataComponent&& other) override;
  void Validate(std::string& problems) const override;
  std::unique_ptr<DataComponent> NewObject() const override;

private:
  friend class Component<SuspInventory>;
  Data data_;
  std::string loadedVersion_;
  bool versionFromFile_ = false;  // set while a freshly read object carries the version of its file
  susp_fields::KeyStore visitedKeys_;
};

}  // namespace velmora
