// What the aero editor tests share: an aero map table of given counts, a trim set with list items and a
// grid, and the files of both written into a project folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"

namespace aero_testing {

using platform::Bounds;

/// A map table (0..front, 0..rear, 0..3) with front ride heights 10, 20, .. and rear ride heights 5, 10, ..
/// [mm]; page p's value at (i, j) is p + i / 10 + j / 100.
inline platform::DoubleArray MapTable(int32_t front, int32_t rear) {
  platform::DoubleArray t(Bounds{0, front}, Bounds{0, rear}, Bounds{0, 3});
  for (int32_t p = 1; p <= 3; ++p) {
    for (int32_t j = 1; j <= rear; ++j) t(0, j, p) = 5.0 * j;
    for (int32_t i = 1; i <= front; ++i) {
      t(i, 0, p) = 10.0 * i;
      for (int32_t j = 1; j <= rear; ++j) t(i, j, p) = p + i / 10.0 + j / 100.0;
    }
  }
  return t;
}

/// An aero map of the counts with a front-wing reference angle and rates.
inline std::unique_ptr<velmora::AeroVariable> Map(int32_t front, int32_t rear, double wingRef) {
  auto map = std::make_unique<velmora::AeroVariable>();
  map->SetAeroDataTables(MapTable(front, rear));
  map->SetFrontWingAngleRef(wingRef);
  map->SetFrontWingCzfRate(0.01);
  map->SetFrontWingCzrRate(0.002);
  map->SetFrontWingCxRate(0.003);
  map->SetDescription("test map");
  map->Refresh();
  return map;
}

inline velmora::AeroTrimSet::ItemRef Item(const std::string& name, double czf, double czr, double cx,
                                          bool available = true) {
  auto item = std::make_shared<velmora::AeroTrimItem>();
  item->SetName(name);
  item->SetCzF(czf);
  item->SetCzR(czr);
  item->SetCx(cx);
  item->SetIsAvailable(available);
  return item;
}

/// A trim set of the list items given (in that order) and a 2 by 2 grid "Low"/"High" by "Flat"/"Steep"
/// whose item (2, 2) is not available.
inline std::unique_ptr<velmora::AeroTrimSet> Trims(const std::vector<velmora::AeroTrimSet::ItemRef>& list) {
  auto set = std::make_unique<velmora::AeroTrimSet>();
  velmora::AeroTrimSet::ItemArray items(Bounds{0, static_cast<int32_t>(list.size())});
  for (std::size_t k = 0; k < list.size(); ++k) items(static_cast<int32_t>(k) + 1) = list[k];
  set->SetTrimListItems(items);
  velmora::AeroTrimSet::ItemArray grid(Bounds{0, 2}, Bounds{0, 2});
  grid(1, 1) = Item("", 0.1, 0.2, 0.01);
  grid(1, 2) = Item("", 0.3, 0.4, 0.02);
  grid(2, 1) = Item("", 0.5, 0.6, 0.03);
  grid(2, 2) = Item("", 0.7, 0.8, 0.04, false);
  set->SetTrimGridItems(grid);
  platform::StringArray front(Bounds{0, 2}), rear(Bounds{0, 2});
  front(1) = "Low";
  front(2) = "High";
  rear(1) = "Flat";
  rear(2) = "Steep";
  set->SetTrimGridNamesFront(front);
  set->SetTrimGridNamesRear(rear);
  set->Refresh();
  return set;
}

inline platform::StringArray Names(const std::vector<std::string>& names) {
  platform::StringArray out(Bounds{0, static_cast<int32_t>(names.size())});
  for (std::size_t i = 0; i < names.size(); ++i) out(static_cast<int32_t>(i) + 1) = names[i];
  return out;
}

inline std::vector<std::string> Elements(const platform::StringArray& a) {
  std::vector<std::string> out;
  for (int32_t i = a.LBound(); i <= a.UBound(); ++i) out.push_back(a(i));
  return out;
}

}  // namespace aero_testing
