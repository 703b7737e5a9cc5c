// The aero trim set: its file (current layout and the older one without a grid), the lookups and
// selections by name, the summed deltas, comparison and validation.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "vehicle/AeroTrimSet.h"

using namespace velmora;
using platform::Bounds;
using ItemRef = AeroTrimSet::ItemRef;

namespace {

// Fixture paths are built from this source file's own path as the compiler recorded it, so a
// relative recording makes them depend on the directory the tests run from.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

// Returns a plain string because the set takes its paths as text.
std::string Fixture(const std::string& name) { return (kHere / "data" / "aero" / name).string(); }

// The array runs from 0 to the number of names and slot 0 stays unset, because the set counts its
// items from 1. An empty list therefore gives an upper bound of 0, which means no entries.
platform::StringArray Names(const std::vector<std::string>& names) {
  platform::StringArray a(Bounds{0, static_cast<int32_t>(names.size())});
  for (std::size_t i = 0; i < names.size(); ++i) a(static_cast<int32_t>(i) + 1) = names[i];
  return a;
}

// The argument order is CzF, CzR, Cx, unlike a grid value in the file, which puts Cx first.
// Selection and availability stay at the item's defaults.
ItemRef Item(const std::string& name, double czf, double czr, double cx) {
  auto item = std::make_shared<AeroTrimItem>();
  item->SetName(name);
  item->SetCzF(czf);
  item->SetCzR(czr);
  item->SetCx(cx);
  return item;
}

// Each test gets a new fixture object, so changes to set_ in one test cannot reach the next.
class AeroTrimSetTest : public ::testing::Test {
protected:
  // The members are constructed before this body runs, so the decimal separator scope is already
  // in place while the file is read. EXPECT is used because googletest's ASSERT macros cannot be
  // used in a constructor.
  AeroTrimSetTest() { EXPECT_TRUE(set_.DataRead(Fixture("trims-2.1.trm"))); }

  // Declared first so that it is constructed before the other members and destroyed after them.
  testing_support::DecimalSeparatorScope dot_{'.'};
  testing_support::ScratchFolder dir_;
  AeroTrimSet set_;
};

}  // namespace

TEST_F(AeroTrimSetTest, ReadsTheCurrentLayout) {
  EXPECT_EQ(set_.Description(), "spring test trims");
  // A wrong count stops the test here, since the lines below index items 1 and 2 directly.
  ASSERT_EQ(set_.TrimListCount(), 2);
  const AeroTrimSet::ItemArray list = set_.TrimListItems();
  // Items start at index 1. Slot 0 exists but holds a null pointer, so code walking the array must
  // skip it.
  EXPECT_EQ(list(0), nullptr);
  EXPECT_EQ(list(1)->Name(), "Gurney 10mm");
  EXPECT_EQ(list(1)->CzF(), 0.05);
  EXPECT_EQ(list(1)->CzR(), 0.1);
  EXPECT_EQ(list(1)->Cx(), 0.01);
  EXPECT_EQ(list(2)->Name(), "Flick");
  EXPECT_EQ(list(2)->CzR(), -0.02);
  // Selection is not taken from the file: items come out of a read unselected, which is also why
  // the deltas further down are zero.
  EXPECT_FALSE(list(1)->IsSelected());

  const AeroTrimSet::ItemArray grid = set_.TrimGridItems();
  ASSERT_EQ(grid.UBound(1), 2);
  ASSERT_EQ(grid.UBound(2), 2);
  // Values are written Cx, CzF, CzR, availability; the first index is the front trim.
  EXPECT_EQ(grid(2, 1)->Cx(), 0.01);
  EXPECT_EQ(grid(2, 1)->CzF(), 0.12);
  EXPECT_EQ(grid(2, 1)->CzR(), 0);
  EXPECT_FALSE(grid(2, 1)->IsAvailable());
  EXPECT_TRUE(grid(1, 2)->IsAvailable());
  EXPECT_EQ(grid(1, 2)->CzR(), 0.15);
  EXPECT_EQ(set_.TrimGridNamesFront()(2), "FW high");
  EXPECT_EQ(set_.TrimGridNamesRear()(1), "RW low");
  EXPECT_EQ(set_.DeltaCx(), 0);
  EXPECT_TRUE(set_.IsValid());
  EXPECT_FALSE(set_.IsDirty());
}

TEST_F(AeroTrimSetTest, WritesTheFieldsInFileOrderAndReadsThemBack) {
  // State gives the same text layout that DataWrite puts in a file, so field order can be checked
  // without touching the disk.
  const std::string s = set_.State();
  // Cells are written with the rear index running fastest: 1:1, 1:2, then 2:1. Availability is
  // written as -1 for true and 0 for false, as cells 1:1 and 2:1 show.
  const char* const inOrder[] = {"[FILEVERSION]\tTRIM 2.1\r\n",
                                 "[DESCRIPTION]\tspring test trims\r\n",
                                 "[LIST COUNT]\t2\r\n",
                                 "[ITEM DESCRIPTION 1]\tGurney 10mm\r\n[DCLF 1]\t0.05\r\n[DCLR 1]\t0.1\r\n[DCD 1]\t0.01\r\n",
                                 "[ITEM DESCRIPTION 2]\tFlick\r\n",
                                 "[AERO GRID FRONT COUNT]\t2\r\n[AERO GRID REAR COUNT]\t2\r\n",
                                 "[AERO GRID VALUE 1:1]\t0\t0\t0\t-1\r\n[AERO GRID VALUE 1:2]\t",
                                 "[AERO GRID VALUE 2:1]\t0.01\t0.12\t0\t0\r\n",
                                 "[AERO GRID FRONT NAME 1]\tFW low\r\n[AERO GRID FRONT NAME 2]\tFW high\r\n",
                                 "[AERO GRID REAR NAME 1]\tRW low\r\n[AERO GRID REAR NAME 2]\tRW high\r\n"};
  std::size_t at = 0;
  for (const char* field : inOrder) {
    // Each search starts where the previous field was found, so a field that exists but stands too
    // early in the text counts as missing. Other fields may lie between the listed ones.
    const std::size_t found = s.find(field, at);
    ASSERT_NE(found, std::string::npos) << field;
    at = found;
  }
  ASSERT_TRUE(set_.DataWrite(dir_.File("copy.trm")));
  AeroTrimSet back;
  ASSERT_TRUE(back.DataRead(dir_.File("copy.trm")));
  // The two sets were read from different paths, so this also shows that the file path plays no
  // part in the comparison.
  EXPECT_FALSE(set_.IsDifferent(back));
  EXPECT_EQ(back.Filepath(), dir_.File("copy.trm"));
}

TEST_F(AeroTrimSetTest, OlderLayoutHasNoGridAndIsWrittenInTheCurrentOne) {
  AeroTrimSet old;
  ASSERT_TRUE(old.DataRead(Fixture("trims-2.0.trm")));
  EXPECT_EQ(old.TrimListCount(), 2);
  // An upper bound of 0 in both dimensions is how a set without a grid looks. Callers looping from
  // 1 then do nothing.
  EXPECT_EQ(old.TrimGridItems().UBound(1), 0);
  EXPECT_EQ(old.TrimGridItems().UBound(2), 0);
  EXPECT_EQ(old.TrimGridNamesFront().UBound(), 0);
  const std::string s = old.State();
  EXPECT_NE(s.find("[FILEVERSION]\tTRIM 2.1\r\n"), std::string::npos);
  EXPECT_NE(s.find("[AERO GRID FRONT COUNT]\t0\r\n[AERO GRID REAR COUNT]\t0\r\n"), std::string::npos);
  // With both grid counts at 0 no cell or name field is written at all, only the two counts.
  EXPECT_EQ(s.find("[AERO GRID VALUE"), std::string::npos);
  EXPECT_EQ(s.find("[AERO GRID FRONT NAME"), std::string::npos);
}

TEST_F(AeroTrimSetTest, GridCountsDefaultToOneAndEveryCellNeedsFourValues) {
  const std::string head = "[DEC SEP]\t.\r\n[FILEVERSION]\tTRIM 2.1\r\n";
  AeroTrimSet t;
  // No count fields are given, so the grid is taken as 1 by 1 and the single cell 1:1 must be
  // present. The absent rear name is read as empty text instead of raising an error.
  t.SetState(head + "[AERO GRID VALUE 1:1]\t0.1\t0.2\t0.3\t7\r\n[AERO GRID FRONT NAME 1]\tF\r\n");
  ASSERT_EQ(t.TrimGridItems().UBound(1), 1);
  ASSERT_EQ(t.TrimGridItems().UBound(2), 1);
  EXPECT_EQ(t.TrimGridItems()(1, 1)->CzR(), 0.3);
  EXPECT_TRUE(t.TrimGridItems()(1, 1)->IsAvailable());  // any non-zero value
  EXPECT_EQ(t.TrimGridNamesFront()(1), "F");
  EXPECT_EQ(t.TrimGridNamesRear()(1), "");
  // The availability is a flag: any non-zero number, or the words True and False in any letter case.
  for (const auto& [text, available] :
       {std::pair{"-1", true}, {"0", false}, {"True", true}, {"TRUE", true}, {"false", false}, {"0.5", true}}) {
    AeroTrimSet u;
    u.SetState(head + "[AERO GRID VALUE 1:1]\t0.1\t0.2\t0.3\t" + text + "\r\n");
    EXPECT_EQ(u.TrimGridItems()(1, 1)->IsAvailable(), available) << text;
    EXPECT_EQ(u.TrimGridItems()(1, 1)->Cx(), 0.1) << text;
  }

  // The empty text leaves the default 1 by 1 grid without its cell, and the second text supplies
  // three values where four are needed. Both end in the same error.
  for (const char* cell : {"", "[AERO GRID VALUE 1:1]\t0.1\t0.2\t0.3\r\n"}) {
    AeroTrimSet u;
    // Set beforehand so that a read which failed halfway and had already replaced fields would be
    // noticed.
    u.SetDescription("kept");
    const platform::Error e = testing_support::RaisedBy([&] { u.SetState(head + cell); });
    EXPECT_EQ(e.Number(), platform::err::kSubscriptOutOfRange) << cell;
    EXPECT_EQ(e.Source(), "AeroTrimSet.State");
    EXPECT_EQ(u.Description(), "kept") << "a failed read changes nothing";
  }
}

TEST_F(AeroTrimSetTest, OtherFilesAreRefused) {
  // The version number matches the current layout and only the leading word differs, so it is the
  // kind of file that gets it refused.
  testing_support::WriteBytes(dir_.File("x.trm"), "[DEC SEP]\t.\r\n[FILEVERSION]\tAERO 2.1\r\n");
  const platform::Error e = testing_support::RaisedBy([&] { set_.DataRead(dir_.File("x.trm")); });
  EXPECT_EQ(e.Number(), err::kIncompatibleFileVersion);
  EXPECT_EQ(e.Source(), "AeroTrimSet.DataRead");
  // Calling rfind with position 0 tests for a prefix: it can match only at the very start of the
  // description.
  EXPECT_EQ(e.Description().rfind("AeroTrimSet\r\n", 0), 0u);
  EXPECT_EQ(set_.TrimListCount(), 2);
}

TEST_F(AeroTrimSetTest, ListSelectionsSelectExactlyTheNamedItems) {
  // A third item shares its name with the first: lookups and selections take the later one.
  AeroTrimSet::ItemArray list = set_.TrimListItems();
  // ReDimPreserve keeps entries 1 and 2 and adds an empty slot 3, which must be filled before the
  // set uses the list, because a null item raises an error.
  list.ReDimPreserve(3);
  list(3) = Item("Gurney 10mm", 1, 2, 3);
  set_.SetTrimListItems(list);

  struct Case {
    std::vector<std::string> names;
    bool found;
    std::string missing;
    double czf, czr, cx;
  };
  // The cases run one after another on the same set, so each also shows that a selection replaces
  // the earlier one: "Gurney 10mm" gives 1, 2, 3 without the 0.08 of Flick. Names match by exact
  // case, and a partly failed request still selects what it did find.
  const Case cases[] = {
      {{"Flick"}, true, "", 0.08, -0.02, 0.005},
      {{"Flick", "Flick"}, true, "", 0.08, -0.02, 0.005},  // named twice, counted once
      {{"Gurney 10mm"}, true, "", 1, 2, 3},                 // the later of two equal names
      {{"Flick", "gurney 10mm", "Other"}, false, "\r\n\tgurney 10mm\r\n\tOther", 0.08, -0.02, 0.005},
      {{"x", "y"}, false, "\r\n\tx\r\n\ty", 0, 0, 0},
      {{}, true, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Filled with old text to show that the call clears it even when every name is found.
    std::string missing = "stale";
    EXPECT_EQ(set_.TrimListSelect(Names(c.names), missing), c.found) << c.missing;
    EXPECT_EQ(missing, c.missing);
    // The deltas are read straight after the call, with no Refresh in between: selecting updates
    // the sums itself.
    EXPECT_NEAR(set_.DeltaCzf(), c.czf, 1e-12) << c.missing;
    EXPECT_NEAR(set_.DeltaCzr(), c.czr, 1e-12);
    EXPECT_NEAR(set_.DeltaCx(), c.cx, 1e-12);
  }
  EXPECT_FALSE(list(1)->IsSelected());
  ItemRef found;
  ASSERT_TRUE(set_.TrimListItemByName("Gurney 10mm", found));
  // Compares pointers, so the lookup must return the very object placed in slot 3 and not an equal
  // copy.
  EXPECT_EQ(found, list(3));
  ItemRef untouched = list(2);
  // A failed lookup leaves the caller's reference as it was, so the return value must be checked
  // before the reference is used.
  EXPECT_FALSE(set_.TrimListItemByName("none such", untouched));
  EXPECT_EQ(untouched, list(2));
}

TEST_F(AeroTrimSetTest, GridSelectionsNameCellsAndReportEveryEntryThatNamesNone) {
  struct Case {
    std::vector<std::string> selections;
    bool found;
    std::string missing;
    double czf, czr, cx;
  };
  // Each entry reads front name, "~", rear name. For the second case, cell (2,1) gives CzF 0.12,
  // CzR 0, Cx 0.01 and cell (1,2) gives 0.01, 0.15, 0.02, which add up to 0.13, 0.15, 0.03. An
  // empty entry is reported too, as a line break and tab with nothing after them.
  const Case cases[] = {
      {{"FW high~RW high"}, true, "", 0.14, 0.16, 0.03},
      // A cell marked unavailable still counts.
      {{"FW high~RW low", "FW low~RW high"}, true, "", 0.13, 0.15, 0.03},
      {{"FW high~RW none"}, false, "\r\n\tFW high~RW none", 0, 0, 0},
      // Entries without exactly one "~" name no cell: reported, not passed over.
      {{"FW high~RW high", "FW highRW high"}, false, "\r\n\tFW highRW high", 0.14, 0.16, 0.03},
      {{"FW high~RW high~x", "FW low~RW high"}, false, "\r\n\tFW high~RW high~x", 0.01, 0.15, 0.02},
      {{""}, false, "\r\n\t", 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string missing;
    // As with the list, false means that at least one entry was not found. The entries that do
    // name a cell remain selected and count in the deltas.
    EXPECT_EQ(set_.TrimGridSelect(Names(c.selections), missing), c.found) << c.missing;
    EXPECT_EQ(missing, c.missing);
    EXPECT_NEAR(set_.DeltaCzf(), c.czf, 1e-12) << c.missing;
    EXPECT_NEAR(set_.DeltaCzr(), c.czr, 1e-12) << c.missing;
    EXPECT_NEAR(set_.DeltaCx(), c.cx, 1e-12) << c.missing;
  }
}

TEST_F(AeroTrimSetTest, DeltasSumSelectedListItemsAndGridCells) {
  std::string missing;
  set_.TrimListSelect(Names({"Gurney 10mm", "Flick"}), missing);
  // Selecting grid cells leaves the list selection alone, so the sums below hold both list items
  // and one cell: for CzF 0.05 + 0.08 + 0.01 = 0.14.
  set_.TrimGridSelect(Names({"FW low~RW high"}), missing);
  EXPECT_NEAR(set_.DeltaCzf(), 0.05 + 0.08 + 0.01, 1e-12);
  EXPECT_NEAR(set_.DeltaCzr(), 0.1 - 0.02 + 0.15, 1e-12);
  EXPECT_NEAR(set_.DeltaCx(), 0.01 + 0.005 + 0.02, 1e-12);
  // The set's items are shared: a change through a returned array shows after Refresh.
  set_.TrimListItems()(2)->SetIsSelected(false);
  // Changing an item directly does not update the stored sums. Refresh adds them up again, and
  // without Flick's 0.08 the CzF sum falls to 0.06.
  set_.Refresh();
  EXPECT_NEAR(set_.DeltaCzf(), 0.05 + 0.01, 1e-12);
  // A read leaves no item selected and the deltas as they were until the next Refresh.
  set_.DataRead(Fixture("trims-2.1.trm"));
  EXPECT_NEAR(set_.DeltaCzf(), 0.05 + 0.01, 1e-12);
  set_.Refresh();
  EXPECT_EQ(set_.DeltaCzf(), 0);
}

TEST_F(AeroTrimSetTest, GridNameLetsReplaceTheSelectionSeparator) {
  // Names holding "~" would break the split of a selection into front and rear, so the setters
  // turn each "~" into "-".
  set_.SetTrimGridNamesFront(Names({"a~b", "~c~"}));
  set_.SetTrimGridNamesRear(Names({"RW~1", "RW high"}));
  EXPECT_EQ(set_.TrimGridNamesFront()(1), "a-b");
  EXPECT_EQ(set_.TrimGridNamesFront()(2), "-c-");
  EXPECT_EQ(set_.TrimGridNamesRear()(1), "RW-1");
  ItemRef cell;
  // Lookups must use the stored spelling. "-c-" is front name 2 and "RW-1" is rear name 1, hence
  // cell (2, 1) below.
  EXPECT_TRUE(set_.TrimGridItemByNames("-c-", "RW-1", cell));
  EXPECT_EQ(cell, set_.TrimGridItems()(2, 1));
}

TEST_F(AeroTrimSetTest, ComparisonOfEachFieldAndItsTolerance) {
  struct Case {
    const char* what;
    std::function<void(AeroTrimSet&)> change;
    bool differs;
  };
  // The arrays hand out pointers to the set's own items, so setters called through these helpers
  // change the set itself, with no need to assign the array back.
  const auto listItem = [](AeroTrimSet& t, int32_t i) { return t.TrimListItems()(i); };
  const auto cell = [](AeroTrimSet& t, int32_t f, int32_t r) { return t.TrimGridItems()(f, r); };
  const Case cases[] = {
      {"description", [](AeroTrimSet& t) { t.SetDescription("other"); }, true},
      {"list name", [&](AeroTrimSet& t) { listItem(t, 2)->SetName("flick"); }, true},
      {"list CzF within 1e-5", [&](AeroTrimSet& t) { listItem(t, 1)->SetCzF(0.05 + 0.9e-5); }, false},
      {"list CzF beyond 1e-5", [&](AeroTrimSet& t) { listItem(t, 1)->SetCzF(0.05 + 2e-5); }, true},
      {"list CzR", [&](AeroTrimSet& t) { listItem(t, 2)->SetCzR(0); }, true},
      {"list Cx", [&](AeroTrimSet& t) { listItem(t, 2)->SetCx(0); }, true},
      {"selection", [&](AeroTrimSet& t) { listItem(t, 1)->SetIsSelected(true); }, false},
      {"list count",
       [&](AeroTrimSet& t) {
         // Here the array itself is resized, so it must be handed back to the set. Item setters
         // alone would not change the count.
         auto l = t.TrimListItems();
         l.ReDimPreserve(1);
         t.SetTrimListItems(l);
       },
       true},
      {"front name", [](AeroTrimSet& t) { t.SetTrimGridNamesFront(Names({"FW low", "FW top"})); }, true},
      {"rear names count", [](AeroTrimSet& t) { t.SetTrimGridNamesRear(Names({"RW low"})); }, true},
      {"cell Cx", [&](AeroTrimSet& t) { cell(t, 2, 2)->SetCx(0.04); }, true},
      {"cell CzF", [&](AeroTrimSet& t) { cell(t, 1, 1)->SetCzF(0.001); }, true},
      {"cell CzR", [&](AeroTrimSet& t) { cell(t, 1, 2)->SetCzR(0.1); }, true},
      {"cell availability", [&](AeroTrimSet& t) { cell(t, 2, 1)->SetIsAvailable(true); }, true},
      {"grid size",
       [](AeroTrimSet& t) {
         AeroTrimSet::ItemArray g(Bounds{0, 0}, Bounds{0, 0});
         t.SetTrimGridItems(g);
       },
       true},
  };
  for (const Case& c : cases) {
    AeroTrimSet changed;
    changed.SetState(set_.State());
    // Cleared after loading so that the flag checked below can come only from the change under
    // test.
    changed.SetIsDirty(false);
    c.change(changed);
    EXPECT_EQ(changed.IsDifferent(set_), c.differs) << c.what;
    // The dirty flag is expected to follow the same rule as the comparison: an edit within the
    // tolerance or a mere selection leaves it clear, while a real edit sets it even when made
    // through an item pointer.
    EXPECT_EQ(changed.IsDirty(), c.differs) << c.what;
  }
}

TEST_F(AeroTrimSetTest, ValidationReportsNameCountsAndBlankNames) {
  std::string status = "untouched";
  EXPECT_TRUE(set_.IsValid(status));
  // On success the status text is not touched, so callers must go by the return value and not by
  // an empty text.
  EXPECT_EQ(status, "untouched");
  AeroTrimSet fresh;
  EXPECT_TRUE(fresh.IsValid());
  EXPECT_EQ(fresh.DeltaCzf(), 0);

  // Three names against a grid with two front items raise the count message, and the empty second
  // name raises the blank one. The two rear names below match the grid, so only their blank entry
  // is reported.
  set_.SetTrimGridNamesFront(Names({"FW low", "", "FW x"}));
  set_.SetTrimGridNamesRear(Names({"", " "}));  // only the empty text is blank
  set_.TrimListItems()(1)->SetName("");
  EXPECT_FALSE(set_.IsValid(status));
  EXPECT_EQ(status,
            "AeroTrimSet Data\r\n----------------\r\n"
            "* Number of front trim grid item names must number of front items in grid\r\n"
            "* Front grid item name (row 2) must not be blank\r\n"
            "* Rear grid item name (col 1) must not be blank\r\n"
            "* List item name (index 1) must not be blank\r\n");
  set_.SetTrimGridNamesRear(Names({"RW"}));
  set_.SetTrimGridNamesFront(Names({"FW low", "FW high"}));
  set_.TrimListItems()(1)->SetName("Gurney");
  EXPECT_FALSE(set_.IsValid(status));
  // The full text is compared: the messages of the first check are gone, so a failing check
  // replaces the status and does not append to it.
  EXPECT_EQ(status,
            "AeroTrimSet Data\r\n----------------\r\n"
            "* Number of rear trim grid item names must number of rear items in grid\r\n");
}

TEST_F(AeroTrimSetTest, AnEmptyItemReferenceIsAnErrorNotACrash) {
  AeroTrimSet::ItemArray list = set_.TrimListItems();
  list(2) = nullptr;
  // The setter accepts a list with a null entry. The error comes only when an item is used.
  set_.SetTrimListItems(list);
  EXPECT_EQ(testing_support::ErrorNumberOf([&] { set_.Refresh(); }), 91);
  std::string status;
  // Unlike Refresh and State, validation does not let the error out: it returns false and puts the
  // error into the status text.
  EXPECT_FALSE(set_.IsValid(status));
  EXPECT_NE(status.find("An error occurred while testing input data for validity\r\nError was: "), std::string::npos);
  const platform::Error e = testing_support::RaisedBy([&] { (void)set_.State(); });
  EXPECT_EQ(e.Number(), 91);
  EXPECT_EQ(e.Source(), "AeroTrimSet.State");
}

TEST_F(AeroTrimSetTest, CloneCarriesTheItemsButSharesNone) {
  // Set explicitly so that the check on the copy shows the flag being carried over.
  set_.SetIsDirty(true);
  auto copy = set_.Clone();
  EXPECT_FALSE(copy->IsDifferent(set_));
  EXPECT_TRUE(copy->IsDirty());
  // Different pointers for the same index mean the items were copied. The edit below would
  // otherwise show up in set_ as well.
  EXPECT_NE(copy->TrimListItems()(1), set_.TrimListItems()(1));
  copy->TrimListItems()(1)->SetCx(5);
  EXPECT_EQ(set_.TrimListItems()(1)->Cx(), 0.01);
}

TEST_F(AeroTrimSetTest, ValuesThatAreNotOfTheirKindAreRefusedNamingFieldAndFile) {
  const std::string text = testing_support::ReadBytes(Fixture("trims-2.1.trm"));
  // Each case swaps one piece of the good fixture for a bad one and names the field the error
  // message must mention.
  struct Case {
    const char* line;
    const char* replacement;
    int32_t number;
    const char* named;
  };
  const Case cases[] = {
      {"[DCLR 2]\t-0.02", "[DCLR 2]\tdown", platform::err::kTypeMismatch, "\"DCLR 2\""},
      {"[DCD 1]\t0.01", "[DCD 1]\t0.01\t0.02", platform::err::kTypeMismatch, "\"DCD 1\" holds a list"},
      {"[AERO GRID VALUE 2:1]\t0.01", "[AERO GRID VALUE 2:1]\tsmall", platform::err::kTypeMismatch,
       "\"AERO GRID VALUE 2:1\""},
      {"[AERO GRID VALUE 2:2]\t0.03\t0.14\t0.16\t-1", "[AERO GRID VALUE 2:2]\t0.03\t0.14\t0.16\tmaybe",
       platform::err::kTypeMismatch, "\"AERO GRID VALUE 2:2\""},
      {"[LIST COUNT]\t2", "[LIST COUNT]\ttwo", platform::err::kTypeMismatch, "\"LIST COUNT\""},
      // A name whose field would be written without it is refused as it is read.
      {"[ITEM DESCRIPTION 2]\tFlick", "[ITEM DESCRIPTION 2]\tFlick\r\nover two lines", platform::err::kTypeMismatch,
       "\"ITEM DESCRIPTION 2\""},
      {"[AERO GRID REAR NAME 1]\tRW low", "[AERO GRID REAR NAME 1]\tRW\r\nlow", platform::err::kTypeMismatch,
       "\"AERO GRID REAR NAME 1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    std::string bad = text;
    // The line must occur in the fixture exactly as written here, tabs included. If it does not,
    // find returns npos and replace throws std::out_of_range, so a case cannot pass by changing
    // nothing.
    bad.replace(bad.find(c.line), std::string(c.line).size(), c.replacement);
    testing_support::WriteBytes(dir_.File("bad.trm"), bad);
    // Taken before the read so that the last check of the loop can show the set is unchanged,
    // whichever field failed.
    const std::string before = set_.State();
    const platform::Error e = testing_support::RaisedBy([&] { set_.DataRead(dir_.File("bad.trm")); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Source(), "AeroTrimSet.DataRead");
    EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(dir_.File("bad.trm")), std::string::npos) << e.Description();
    EXPECT_EQ(set_.State(), before);
  }
}

TEST_F(AeroTrimSetTest, CountsBeyondWhatTheFileCanHoldAreRefusedBeforeItemsAreMade) {
  struct Case {
    const char* file;
    const char* named;
  };
  const Case cases[] = {
      {"trims-list-count-ten-million.trm", "\"LIST COUNT\" holds the count 10000000"},
      {"trims-grid-count-ten-million.trm", "\"AERO GRID REAR COUNT\" holds the count 10000000"},
  };
  for (const Case& c : cases) {
    const platform::Error e = testing_support::RaisedBy([&] { set_.DataRead(Fixture(c.file)); });
    EXPECT_EQ(e.Number(), platform::err::kSubscriptOutOfRange) << c.file;
    EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
    // The set still holds the two items and the path of its last good read, so a refused file
    // leaves no trace.
    EXPECT_EQ(set_.TrimListCount(), 2) << c.file;
    EXPECT_EQ(set_.Filepath(), Fixture("trims-2.1.trm")) << c.file;
  }
  // Counts that multiply beyond the text are refused too.
  const std::string head = "[DEC SEP]\t.\r\n[FILEVERSION]\tTRIM 2.1\r\n";
  AeroTrimSet t;
  const platform::Error e = testing_support::RaisedBy(
      [&] { t.SetState(head + "[AERO GRID FRONT COUNT]\t3\r\n[AERO GRID REAR COUNT]\t3\r\n"); });
  // Neither count is large, but 3 times 3 asks for 9 cells and the text has none. The message
  // gives the product 9 under the front count field.
  EXPECT_EQ(e.Number(), platform::err::kSubscriptOutOfRange);
  EXPECT_NE(e.Description().find("\"AERO GRID FRONT COUNT\" holds the count 9"), std::string::npos) << e.Description();
}

TEST_F(AeroTrimSetTest, ALargeSetReadsBackItemForItem) {
  // Enough items that each must be found by name among thousands of fields.
  constexpr int32_t kItems = 1500;
  constexpr int32_t kFront = 30, kRear = 40;
  AeroTrimSet::ItemArray list(Bounds{0, kItems});
  // Each value depends on the index, so an item read into the wrong slot differs from its
  // neighbour by at least 0.0005, well above the comparison tolerance of 1e-5.
  for (int32_t i = 1; i <= kItems; ++i) list(i) = Item("trim " + std::to_string(i), 0.001 * i, -0.002 * i, 0.0005 * i);
  AeroTrimSet::ItemArray grid(Bounds{0, kFront}, Bounds{0, kRear});
  std::vector<std::string> front, rear;
  for (int32_t f = 1; f <= kFront; ++f) {
    front.push_back("front " + std::to_string(f));
    for (int32_t r = 1; r <= kRear; ++r) {
      // Cx uses the sum f + r, so cell (29, 38) holds 0.001 * 67. CzF and CzR follow one index
      // each and would reveal swapped axes.
      grid(f, r) = Item("", 0.01 * f, 0.01 * r, 0.001 * (f + r));
      // Makes about half the cells available in an uneven pattern: 3 * 5 = 15 divides by 3 and
      // gives true, 4 * 5 = 20 does not and gives false.
      grid(f, r)->SetIsAvailable((f * r) % 3 == 0);
    }
  }
  for (int32_t r = 1; r <= kRear; ++r) rear.push_back("rear " + std::to_string(r));
  AeroTrimSet big;
  big.SetTrimListItems(list);
  big.SetTrimGridItems(grid);
  big.SetTrimGridNamesFront(Names(front));
  big.SetTrimGridNamesRear(Names(rear));
  AeroTrimSet back;
  // The round trip goes through text only, with no file involved.
  back.SetState(big.State());
  EXPECT_FALSE(back.IsDifferent(big));
  ASSERT_EQ(back.TrimListCount(), kItems);
  EXPECT_EQ(back.TrimListItems()(kItems)->Name(), "trim 1500");
  EXPECT_DOUBLE_EQ(back.TrimListItems()(777)->CzR(), -0.002 * 777);
  EXPECT_DOUBLE_EQ(back.TrimGridItems()(29, 38)->Cx(), 0.001 * 67);
  EXPECT_TRUE(back.TrimGridItems()(3, 5)->IsAvailable());
  EXPECT_FALSE(back.TrimGridItems()(4, 5)->IsAvailable());
  EXPECT_EQ(back.TrimGridNamesRear()(kRear), "rear 40");
}
