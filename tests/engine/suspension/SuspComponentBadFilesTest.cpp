// Saved bad files of the suspension's components, as a careless editor or a damaged disk makes
// them: each is refused with an error that names the field and the file, before anything large is
// allocated, and leaves the component as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AllocationCounter.h"
#include "SuspensionFiles.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspLegacyCurves.h"
#include "suspension/SuspVariable.h"

using suspension_files::DataFile;
using testing_support::Catch;
using testing_support::Raised;

namespace {

// One mebibyte, the limit on the largest single block a refused read may allocate.
constexpr std::size_t kSmallBlock = 1 << 20;

// One bad file: its name below the bad folder, the error number expected, and the field.
struct Case {
  const char* file;
  int32_t number;
  const char* field;  // the field the message names
};

// Reads every bad file into a component holding other data, which must stay as it was.
template <class Component>
void ExpectRefused(const std::vector<Case>& cases, const std::function<void(Component&)>& prepare) {
  // Each file gets a new component, so what one read leaves behind cannot affect the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Component component;
    // The prepared data must differ from a new component's, or a failed read that reset the
    // component would go unnoticed.
    prepare(component);
    // The whole State text serves as the record of the component, so a change to any field written
    // there shows up after the read.
    const std::string before = component.State();
    const std::string path = DataFile(std::string("bad/") + c.file);
    // Reset directly before the read, so that the blocks used by prepare, State and the path are
    // not counted.
    allocation_counter::ResetLargest();
    const Raised r = Catch([&] { component.DataRead(path); });
    EXPECT_LT(allocation_counter::Largest(), kSmallBlock) << "a block of " << allocation_counter::Largest() << " bytes";
    EXPECT_EQ(r.number, c.number) << r.description;
    // The quotes are part of the search, so a longer field name that merely contains this one does
    // not match.
    EXPECT_NE(r.description.find(std::string("\"") + c.field + "\""), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(path), std::string::npos) << r.description;
    EXPECT_EQ(component.State(), before);
  }
}

}  // namespace

// The counts fail in different ways: 300000000 fits a 32-bit integer and is refused as a
// subscript, as is -1, while 1e12 does not fit and is an overflow. Text in place of a number is a
// type mismatch, and so is a description broken over two lines.
TEST(SuspComponentBadFiles, BumpRubbers) {
  suspension_files::ProjectFolder project;
  ExpectRefused<velmora::SuspBumpRubber>(
      {{"rubber count 300000000.rub", platform::err::kSubscriptOutOfRange, "N ITEMS"},
       {"rubber count 1e12.rub", platform::err::kOverflow, "N ITEMS"},
       {"rubber count -1.rub", platform::err::kSubscriptOutOfRange, "N ITEMS"},
       {"rubber count not a number.rub", platform::err::kTypeMismatch, "N ITEMS"},
       {"rubber pair not numbers.rub", platform::err::kTypeMismatch, "TABLE 2"},
       {"rubber height not a number.rub", platform::err::kTypeMismatch, "HEIGHT"},
       {"rubber description of two lines.rub", platform::err::kTypeMismatch, "DESCRIPTION"}},
      [](velmora::SuspBumpRubber& r) { r.SetFreeHeight(7); });
}

// The two lists have separate counts, and an excessive one must be reported under its own list's
// field. Item keys have two spaces before the number, which the expected field has to repeat.
TEST(SuspComponentBadFiles, Inventories) {
  suspension_files::ProjectFolder project;
  ExpectRefused<velmora::SuspInventory>(
      {{"inventory count 10000000.sin", platform::err::kSubscriptOutOfRange, "SPRING INVENTORY COUNT"},
       {"inventory arb count 10000000.sin", platform::err::kSubscriptOutOfRange, "ARB INVENTORY COUNT"},
       {"inventory value not a number.sin", platform::err::kTypeMismatch, "SPRING INVENTORY ITEM  1"},
       {"inventory name of two lines.sin", platform::err::kTypeMismatch, "SPRING INVENTORY ITEM  1"}},
      [](velmora::SuspInventory& i) { i.SetDescription("mine"); });
}

// Bad counts are reported under the count's own field, while a bad, short or missing page is
// reported under the page's number, so the message leads to the place in the file.
TEST(SuspComponentBadFiles, Geometries) {
  suspension_files::ProjectFolder project;
  ExpectRefused<velmora::SuspVariable>(
      {{"suspvar counts 100000.svr", platform::err::kSubscriptOutOfRange, "STRUT LENGTH COUNT"},
       {"suspvar count -1.svr", platform::err::kSubscriptOutOfRange, "STRUT LENGTH COUNT"},
       {"suspvar page count -3.svr", platform::err::kSubscriptOutOfRange, "SUSPENSION DATA TYPE COUNT"},
       {"suspvar cell beyond single.svr", platform::err::kOverflow, "SUSPENSION DATA TABLES PAGE 3"},
       {"suspvar cell not a number.svr", platform::err::kTypeMismatch, "SUSPENSION DATA TABLES PAGE 3"},
       {"suspvar short page.svr", platform::err::kSubscriptOutOfRange, "SUSPENSION DATA TABLES PAGE 5"},
       {"suspvar missing page.svr", platform::err::kSubscriptOutOfRange, "SUSPENSION DATA TABLES PAGE 12"}},
      [](velmora::SuspVariable& g) { g.SetHand(velmora::ePosRH); });
  // A page count beyond the twelve pages reads the twelve.
  velmora::SuspVariable g;
  // The counter still holds the largest block of the reads above, so it is reset before this one.
  allocation_counter::ResetLargest();
  // 2000000000 still fits a 32-bit integer, so this count gets past an overflow check and only the
  // limit to twelve pages keeps the allocation small.
  ASSERT_TRUE(g.DataRead(DataFile("bad/suspvar page count 2000000000.svr")));
  EXPECT_LT(allocation_counter::Largest(), kSmallBlock);
  // Values from the file show that the read took in its data and did not merely return true.
  EXPECT_EQ(g.StrutCount(), 2);
  EXPECT_EQ(g.AntiRoll(300, 0), 10);
}

// A count far too large and an item lacking its second value both end as subscript errors, told
// apart by the field named.
TEST(SuspComponentBadFiles, RockerAndCamberTables) {
  suspension_files::ProjectFolder project;
  ExpectRefused<velmora::SuspRocker>({{"rocker count 50000000.roc", platform::err::kSubscriptOutOfRange, "DATA COUNT"}},
                                     [](velmora::SuspRocker& r) { r.SetDescription("mine"); });
  ExpectRefused<velmora::SuspCamber>({{"camber item of one value.cam", platform::err::kSubscriptOutOfRange, "ITEM 2"}},
                                     [](velmora::SuspCamber& c) { c.SetDescription("mine"); });
}

TEST(SuspComponentBadFiles, AValueTheFileCannotHoldFailsTheWriteNamingTheField) {
  suspension_files::ProjectFolder project;
  velmora::SuspVariable g;
  platform::DoubleArray t = g.SuspensionDataTables();
  // The third index is the page, so the error must name page 4. 3.4e39 is an ordinary double but
  // about ten times the largest single.
  t(1, 1, 4) = 3.4e39;
  g.SetSuspensionDataTables(t);
  const Raised r = Catch([&] { g.DataWrite(project.File("g.svr")); });
  EXPECT_EQ(r.number, platform::err::kInvalidPropertyValue);
  EXPECT_NE(r.description.find("\"SUSPENSION DATA TABLES PAGE 4\""), std::string::npos) << r.description;
  // Pages 1 to 3 come before the bad value; if they had already been written out, the text here
  // would not be empty.
  EXPECT_EQ(testing_support::ReadBytes(project.File("g.svr")), "") << "no file lacking a page";

  velmora::SuspBumpRubber rubber;
  platform::DoubleArray pairs(platform::Bounds{0, 1}, platform::Bounds{0, 1});
  // The setter accepts infinity. The error comes only when State turns the pair into text.
  pairs(1, 0) = std::numeric_limits<double>::infinity();
  rubber.SetForceDisplacementTable(pairs);
  EXPECT_EQ(Catch([&] { (void)rubber.State(); }).number, platform::err::kInvalidPropertyValue);

  velmora::SuspInventory inventory;
  // Entry 0 stays unused and the item goes into entry 1, which is the number in its field name.
  velmora::InventoryItemArray items(platform::Bounds{0, 1});
  items(1) = std::make_shared<velmora::InventoryItem>();
  // Square brackets enclose the keys in these files, so a name containing them is refused rather
  // than written.
  items(1)->SetName("Soft [new]");
  inventory.SetSpringInventoryItems(items);
  const Raised named = Catch([&] { inventory.DataWrite(project.File("i.sin")); });
  EXPECT_EQ(named.number, platform::err::kInvalidPropertyValue);
  EXPECT_NE(named.description.find("\"SPRING INVENTORY ITEM  1\""), std::string::npos) << named.description;
}
