// The program's table of file kinds: one row per engine module, keyed and named as the engine declares it;
// every row's class test, maker and lookups agreeing with each other; unique keys, editors and menu
// entries; the file pattern a listing takes from a filter; the sweep groups.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "TestSupport.h"
#include "event/SimEvent.h"
#include "shell/FileKinds.h"

namespace {

using velmoraui::FileKind;
using velmoraui::FileKinds;
using velmora::SimEvent;

TEST(FileKinds, EachEngineModuleHasOneRowNamedAsTheEngineDeclaresIt) {
  for (const SimEvent::ModuleInfo& info : SimEvent::ModuleTable()) {
    SCOPED_TRACE(info.word);
    int rows = 0;
    for (const FileKind& kind : FileKinds()) rows += kind.module == info.kind ? 1 : 0;
    EXPECT_EQ(rows, 1);
    const FileKind& kind = velmoraui::FileKindOf(info.kind);
    EXPECT_EQ(kind.module, info.kind);
    EXPECT_EQ(kind.key, info.word) << "the tree's key is the engine's name";
    EXPECT_EQ(kind.className, info.word);
    EXPECT_EQ(kind.lapOnly, info.lapOnly) << "the menu and the tree hide what the engine runs in laps only";
  }
}

TEST(FileKinds, EveryRowKnowsItsOwnObjectsAndTheLookupsFindIt) {
  std::set<std::string> keys, editors, entries;
  for (const FileKind& kind : FileKinds()) {
    SCOPED_TRACE(kind.key);
    EXPECT_TRUE(keys.insert(kind.key).second) << "keys are unique";
    if (kind.editor.id != nullptr) {
      EXPECT_TRUE(editors.insert(kind.editor.id).second) << "one row per editor";
    }
    if (kind.menu.entry != nullptr) {
      EXPECT_TRUE(entries.insert(kind.menu.entry).second) << "one row per menu entry";
      EXPECT_NE(kind.menu.place, velmoraui::DataMenu::kNone);
      EXPECT_NE(kind.editor.id, nullptr) << "a Data menu entry opens the kind's editor";
    }
    EXPECT_EQ(&velmoraui::FileKindOf(kind.type), &kind);
    EXPECT_EQ(velmoraui::FileKindKeyed(kind.key), &kind);
    if (kind.make == nullptr) continue;
    // A new object of the kind is of the kind's class, and no other row takes it for its own.
    const auto object = kind.make();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::type_index(typeid(*object)), kind.type);
    for (const FileKind& other : FileKinds()) EXPECT_EQ(other.is(*object), &other == &kind) << other.key;
  }
  // The engine makes the event and the generic library's module; the host dialog makes every other kind.
  for (const FileKind& kind : FileKinds())
    EXPECT_EQ(kind.make == nullptr, kind.Is<SimEvent>() || kind.module == SimEvent::ModuleKind::kGeneric)
        << kind.key;
}

TEST(FileKinds, AFilePatternIsTheFiltersFirstPatternInLowerCase) {
  struct Case {
    const char* filter;
    const char* pattern;
  };
  const Case cases[] = {
      {"GEARBOX files (*.GBX)|*.gbx", "*.gbx"},
      {"TYRE DATA files (*.TD1)|*.TD1", "*.td1"},
      {"EVT files (*.EVT)|*.evt| DUMP files (*.DMP)|*.dmp", "*.evt"},
      {"", ""},
      {"ARO files (*.ARO)", ""},
      {"ARO files (*.ARO)|", ""},
  };
  for (const Case& c : cases) {
    FileKind kind;
    kind.editor.fileFilter = c.filter;
    EXPECT_EQ(kind.FilePattern(), c.pattern) << c.filter;
  }
  // Every editor's filter gives a listing its files' pattern.
  for (const FileKind& kind : FileKinds()) {
    if (kind.editor.id != nullptr) {
      EXPECT_EQ(kind.FilePattern().rfind("*.", 0), 0u) << kind.editor.fileFilter;
    }
  }
}

TEST(FileKinds, WhatTheTableDoesNotHoldAndTheSweepGroups) {
  const testing_support::Raised unknown = testing_support::Catch([] { velmoraui::FileKindOf<int>(); });
  EXPECT_EQ(unknown.number, 5);
  // Keys are compared exactly; a corner's node key is no row's.
  for (const char* key : {"", "gearbox", "Gearbox ", "FL Tyre", "SuspBumpRubber"})
    EXPECT_EQ(velmoraui::FileKindKeyed(key), nullptr) << key;
  // The sweep's eight groups are modules, numbered from 0; no other number has one.
  std::set<SimEvent::ModuleKind> grouped;
  for (int32_t group = 0; group < 8; ++group) {
    const FileKind* kind = velmoraui::SweepGroupKind(group);
    ASSERT_NE(kind, nullptr) << group;
    EXPECT_EQ(kind->sweep.group, group);
    ASSERT_TRUE(kind->module.has_value()) << group;
    EXPECT_TRUE(grouped.insert(*kind->module).second) << group;
  }
  for (int32_t group : {-1, 8, 100}) EXPECT_EQ(velmoraui::SweepGroupKind(group), nullptr) << group;
  EXPECT_EQ(grouped.count(SimEvent::ModuleKind::kEnergy), 0u);
  EXPECT_EQ(grouped.count(SimEvent::ModuleKind::kGeneric), 0u);
}

}  // namespace
