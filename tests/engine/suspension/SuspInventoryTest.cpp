// The suspension inventory: items by exact name, shared item objects, the file in both versions with
// the version it was loaded from, dirtiness and validation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "suspension/SuspInventory.h"

using platform::Bounds;
using velmora::InventoryItem;
using velmora::InventoryItemArray;
using velmora::SuspInventory;

namespace {

std::string DataFile(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

// Items start at entry 1 and entry 0 stays an empty pointer: two items make an array with bounds 0
// to 2. Each call creates new item objects, so inventories filled by separate calls share none.
InventoryItemArray Items(std::initializer_list<std::pair<const char*, double>> items) {
  InventoryItemArray a(Bounds{0, static_cast<int32_t>(items.size())});
  int32_t i = 1;
  for (const auto& [name, value] : items) {
    a(i) = std::make_shared<InventoryItem>();
    a(i)->SetName(name);
    a(i)->SetValue(value);
    ++i;
  }
  return a;
}

// Gives 0 when nothing is raised. Only platform::Error is caught; other exceptions go on to fail
// the test.
int ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace

TEST(SuspInventory, WrittenAndReadBackWithTwoBlankItemKeys) {
  testing_support::ScratchFolder dir;
  SuspInventory inv;
  inv.SetSpringInventoryItems(Items({{"Soft", 80}, {"Hard", 120}}));
  inv.SetARBInventoryItems(Items({{"Bar A", 350}}));
  ASSERT_TRUE(inv.DataWrite(dir.File("i.sin")));
  const std::string text = testing_support::ReadBytes(dir.File("i.sin"));
  // The text is matched byte for byte: two spaces before the item number, tabs between fields, CR
  // LF at line ends, and each count ahead of its items.
  EXPECT_NE(text.find("[SPRING INVENTORY COUNT]\t2\r\n[SPRING INVENTORY ITEM  1]\tSoft\t80\r\n"
                      "[SPRING INVENTORY ITEM  2]\tHard\t120\r\n[ARB INVENTORY COUNT]\t1\r\n"
                      "[ARB INVENTORY ITEM  1]\tBar A\t350\r\n"),
            std::string::npos)
      << text;
  SuspInventory back;
  ASSERT_TRUE(back.DataRead(dir.File("i.sin")));
  // The loaded version takes part in the comparison. The two agree because DataWrite gave inv
  // version 1.1 just as DataRead gave it to back.
  EXPECT_FALSE(inv.IsDifferent(back));
  EXPECT_EQ(back.LoadedVersion(), "SUSP INVENTORY 1.1");
  EXPECT_FALSE(back.IsDirty());
  // Writing also makes the written object clean, not only the one read from the file.
  EXPECT_FALSE(inv.IsDirty());
}

TEST(SuspInventory, ItemsAreFoundByExactNameFirstMatchFirst) {
  SuspInventory inv;
  ASSERT_TRUE(inv.DataRead(DataFile("inventory v1.1.sin")));
  EXPECT_EQ(inv.SpringItemCount(), 3);
  EXPECT_EQ(inv.ARBItemCount(), 1);
  // Names are matched with their case, so "hard" does not find "Hard".
  EXPECT_EQ(inv.FindSpringItem("hard"), nullptr);
  ASSERT_NE(inv.FindSpringItem("Hard"), nullptr);
  // The file has two springs called "Hard", 120 and then 140. A search from the end, or a map
  // keeping the last entry, would give 140.
  EXPECT_EQ(inv.FindSpringItem("Hard")->Value(), 120) << "the first of two items of that name";
  EXPECT_EQ(inv.FindARBItem("Bar A")->Value(), 350);
  EXPECT_EQ(inv.FindARBItem("Soft"), nullptr) << "the lists are apart";
}

TEST(SuspInventory, ItemsAreSharedWithTheListButNotWithAClone) {
  SuspInventory inv;
  inv.SetSpringInventoryItems(Items({{"Soft", 80}}));
  // Filling the list is itself a change, so the flag is cleared here; the dirtiness seen later can
  // then come only from editing the item.
  inv.SetIsDirty(false);
  auto clone = inv.Clone();
  // The entries are shared pointers, so a value set through the returned list reaches the
  // inventory's own item.
  inv.SpringInventoryItems()(1)->SetValue(95);
  EXPECT_EQ(inv.FindSpringItem("Soft")->Value(), 95);
  // No setter of the inventory was called, so the change has to be noticed from the item's value.
  EXPECT_TRUE(inv.IsDirty());
  EXPECT_EQ(clone->FindSpringItem("Soft")->Value(), 80);
  // The independence is checked the other way too: an edit in the clone must not reach the
  // original.
  clone->SpringInventoryItems()(1)->SetValue(70);
  EXPECT_EQ(inv.FindSpringItem("Soft")->Value(), 95);
}

TEST(SuspInventory, Version1Point0IsReadAndWarnedAboutUntilWrittenAgain) {
  testing_support::ScratchFolder dir;
  SuspInventory inv;
  ASSERT_TRUE(inv.DataRead(DataFile("inventory v1.0.sin")));
  EXPECT_EQ(inv.LoadedVersion(), "SUSP INVENTORY 1.0");
  // Being of the older version is a matter for validation, not an unsaved change.
  EXPECT_FALSE(inv.IsDirty());
  std::string status;
  EXPECT_FALSE(inv.IsValid(status));
  EXPECT_EQ(status,
            "SuspInventory Data\r\n----------------\r\n* Suspension Inventory component is version 1.0: ARB rates may "
            "have been written as linear not torsional rate values. Check ARB rates are torsional, correct if "
            "necessary and re-save component.\r\n");
  // A clone has to carry the loaded version, or copying an old inventory would silence the
  // warning.
  auto clone = inv.Clone();
  EXPECT_EQ(clone->LoadedVersion(), "SUSP INVENTORY 1.0");
  EXPECT_FALSE(clone->IsValid(status));
  ASSERT_TRUE(inv.DataWrite(dir.File("new.sin")));
  // Writing saves the data as 1.1 and moves the loaded version on, which ends the warning without
  // another read.
  EXPECT_EQ(inv.LoadedVersion(), "SUSP INVENTORY 1.1");
  status = "untouched";
  EXPECT_TRUE(inv.IsValid(status));
  EXPECT_EQ(status, "untouched");
  // A text set without a file keeps the loaded version.
  inv.SetState(testing_support::ReadBytes(DataFile("inventory v1.0.sin")));
  EXPECT_EQ(inv.LoadedVersion(), "SUSP INVENTORY 1.1");
}

TEST(SuspInventory, ValidationNamesEachBadItemByIndex) {
  SuspInventory inv;
  // Items 2, 3 and 4 have one fault each, so each must give one line, with its index counted from
  // 1. The missing ARB items are reported first, since the counts are checked ahead of the items.
  inv.SetSpringInventoryItems(Items({{"Soft", 80}, {"", 100}, {"Zero", 0}, {"Minus", -5}}));
  std::string status;
  EXPECT_FALSE(inv.IsValid(status));
  EXPECT_EQ(status,
            "SuspInventory Data\r\n----------------\r\n"
            "* ARB item count must be greater than  0\r\n"
            "* Spring Inventory item name (index 2) must not be blank\r\n"
            "* Spring Inventory item value (index 3) must be greater than 0\r\n"
            "* Spring Inventory item value (index 4) must be greater than 0\r\n");
  SuspInventory empty;
  EXPECT_FALSE(empty.IsValid(status));
  EXPECT_NE(status.find("* Spring item count must be greater than  0\r\n* ARB item count must be greater than  0\r\n"),
            std::string::npos);
  // One item with both faults gives two lines, the name before the value.
  inv.SetARBInventoryItems(Items({{"", 0}}));
  EXPECT_FALSE(inv.IsValid(status));
  EXPECT_NE(status.find("* ARB Inventory item name (index 1) must not be blank\r\n* ARB Inventory item value (index 1) "
                        "must be greater than 0\r\n"),
            std::string::npos);
}

TEST(SuspInventory, ComparisonAndDirtinessUseThreeDecimalPlaces) {
  testing_support::ScratchFolder dir;
  SuspInventory a, b;
  // A difference of 0.0004 is below the three places and ignored; the 0.002 further down is not.
  a.SetSpringInventoryItems(Items({{"Soft", 100.0004}}));
  b.SetSpringInventoryItems(Items({{"Soft", 100.0}}));
  EXPECT_FALSE(a.IsDifferent(b));
  a.SetSpringInventoryItems(Items({{"Soft", 100.002}}));
  EXPECT_TRUE(a.IsDifferent(b));
  a.SetSpringInventoryItems(Items({{"soft", 100.0}}));
  EXPECT_TRUE(a.IsDifferent(b)) << "names compare exactly";
  // The springs are made equal again, so the difference found after the write can come only from
  // the loaded version.
  a.SetSpringInventoryItems(Items({{"Soft", 100.0}}));
  ASSERT_TRUE(b.DataWrite(dir.File("b.sin")));
  EXPECT_TRUE(a.IsDifferent(b)) << "b now carries a loaded version";
  EXPECT_FALSE(b.IsDirty());
  // The change goes straight to the item and is 0.01, large enough to count.
  b.SpringInventoryItems()(1)->SetValue(100.01);
  EXPECT_TRUE(b.IsDirty());
}

TEST(SuspInventory, MissingItemFieldsAndOtherVersionsFailTheRead) {
  const std::string good = testing_support::ReadBytes(DataFile("inventory v1.1.sin"));
  // The first two cases remove an item or its value but leave the counts unchanged, so the read
  // looks for something that is no longer there. The third changes only the version.
  struct Case {
    const char* from;
    const char* to;
    int number;
  } cases[] = {{"[SPRING INVENTORY ITEM  3]\tHard\t140", "", 9},
               {"[ARB INVENTORY ITEM  1]\tBar A\t350", "[ARB INVENTORY ITEM  1]\tBar A", 9},
               {"SUSP INVENTORY 1.1", "SUSP INVENTORY 1.2", velmora::err::kIncompatibleFileVersion}};
  for (const Case& c : cases) {
    std::string text = good;
    // A piece that is not found makes replace throw, so each case really does alter the text.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    SuspInventory inv;
    EXPECT_EQ(ErrorNumber([&] { inv.SetState(text); }), c.number) << c.to;
    // The springs stand ahead of the ARB items in the text, so in the second case good springs
    // come before the fault; they must not be kept.
    EXPECT_EQ(inv.SpringItemCount(), 0);
  }
  SuspInventory holes;
  // Entry 1 exists but points to no item. The setter takes such a list; writing it must raise an
  // error, whose number is left open.
  holes.SetSpringInventoryItems(InventoryItemArray(Bounds{0, 1}));
  EXPECT_NE(ErrorNumber([&] { (void)holes.State(); }), 0) << "an empty list entry cannot be written";
}
