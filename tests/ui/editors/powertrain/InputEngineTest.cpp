// The engine editor with its torque view: torque and power pages and their conversions, what a store
// writes (changed cells only; ordinates into every page only when changed; a 0 rpm row keeps its
// torque), gear pages that keep their edits, the view change with its note and a cell it cannot read,
// resize and paste (ragged, empty), engines of several maps, the scalar boxes, menus and pictures.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <cmath>

#include "editors/framework/FieldText.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/TableChart.h"
#include "platform/NumberText.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/frmResizeTable.h"
#include "editors/powertrain/InputEngine.h"
#include "editors/powertrain/TorquePage.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

/// A torque table of `pages` gears: rpm 0, 3000, 6000, ... down, throttle 0.5 and 1 across, torque
/// 100 × gear + rpm / 1000 + throttle; page p's ordinates shifted by `shift` × (p - 1) when asked.
platform::DoubleArray TorqueTable(int32_t rows, int32_t columns, int32_t pages, double shift = 0) {
  // Every dimension starts at 0: row 0 of a page holds the throttles, column 0 the rpm, and the
  // torques start at (1, 1). Pages are filled from 1, so the loops never write page 0.
  platform::DoubleArray t(platform::Bounds{0, rows}, platform::Bounds{0, columns}, platform::Bounds{0, pages});
  for (int32_t p = 1; p <= pages; ++p) {
    // With a shift of 10, row 2 of page 3 stands at 3000 + 10 × 2 = 3020 rpm, so a store that
    // mixes up the pages' ordinates shows.
    for (int32_t r = 1; r <= rows; ++r) t(r, 0, p) = 3000.0 * (r - 1) + shift * (p - 1);
    for (int32_t c = 1; c <= columns; ++c) t(0, c, p) = static_cast<double>(c) / columns;
    // Runs after the ordinates are in place because it reads them back: row 3, column 2 of page 1
    // is 100 + 6000 / 1000 + 1 = 107.
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= columns; ++c) t(r, c, p) = 100.0 * p + t(r, 0, p) / 1000 + t(0, c, p);
  }
  return t;
}

// Each test opens an engine in dialog_, edits through the grid or the boxes, calls DataSet to
// write the edits and then compares Copy() with the engine it started from. The engine itself is
// the reference value, so a test must not expect edits in it before the dialog is accepted.
class EngineTest : public EditorTest {
protected:
  // Torque view is the starting point; a test that wants to open in power view sets the flag to
  // false before Open.
  EngineTest() : dialog_(env_) { app_.EngineDataAsTorque = true; }

  // Opening a second time on the same dialog gives a new editor, so a test must go on with the
  // reference from the latest call. The reference belongs to the dialog, not to the test.
  InputEngine& Open(velmora::Engine& engine) {
    EXPECT_TRUE(dialog_.Prepare(engine, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputEngine*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  // Asked of the dialog afresh on each call rather than kept, because a later Open works on
  // another copy.
  velmora::Engine& Copy() { return *dynamic_cast<velmora::Engine*>(dialog_.EditCopy()); }
  static std::unique_ptr<velmora::Engine> EngineOf(const platform::DoubleArray& table) {
    auto engine = std::make_unique<velmora::Engine>();
    engine->SetMaxRpm(12000);
    engine->SetTorqueDataTables(velmora::eUCTorque_N_m, table);
    return engine;
  }
  // Goes to the model directly, without a view. Grid row = table row + 2, since row 1 carries the
  // titles and row 2 the throttles: grid row 3 is the 0 rpm row and row 5 the 6000 rpm row.
  // Columns match the table's, with the rpm in column 0.
  static void Edit(GridModel& grid, int row, int column, const QString& text) {
    grid.setData(grid.index(row, column), text, Qt::EditRole);
  }
  // Empties the box first and then sends one key at a time, so whatever the box does on each key
  // runs as it would for a user.
  static void Type(QLineEdit& box, const QString& text) {
    box.selectAll();
    box.del();
    QTest::keyClicks(&box, text);
  }
  // The same converter the editor gets through env_. Units are set before Open, so that the texts
  // are made in them.
  velmora::UnitsConverter& Units() { return env_.Units(); }

  frmInput dialog_;
};

// With the full value of pi the power would be 62831.85307, about 8e-6 lower, so the tolerance of
// 1e-6 tells the rounded constant from the exact one.
TEST_F(EngineTest, PowerOfTorqueUsesTheRoundedPi) {
  EXPECT_DOUBLE_EQ(torquepage::PowerOf(6000, 100), ((6000.0 * 100) * 2 * 3.141592654) / 60);
  EXPECT_NEAR(torquepage::PowerOf(6000, 100), 62831.85308, 1e-6);
  EXPECT_NEAR(torquepage::TorqueOf(6000, 62831.85308), 100, 1e-9);
}

TEST_F(EngineTest, TorqueAndPowerViewsOfAPage) {
  auto engine = EngineOf(TorqueTable(3, 2, 2));
  // In watts the cell text is the plain result of PowerOf, with no further unit factor in the
  // expected value.
  Units().SetUnits(velmora::eUCPower, velmora::eUCPower_W);
  InputEngine& e = Open(*engine);
  GridModel& g = e.TorqueGrid();
  // Three rpm rows and the three grid rows above them.
  EXPECT_EQ(g.Rows(), 6);
  EXPECT_EQ(g.Text(2, 1), "50");            // throttle in percent
  EXPECT_EQ(g.Text(5, 0), "6000");          // rpm of row 3
  EXPECT_EQ(g.Text(5, 2), "107");           // 100 + 6 + 1
  EXPECT_TRUE(g.Text(1, 1).startsWith("Torque ["));
  // The click changes the application's own flag as well as this editor, so an editor opened later
  // starts in the view chosen here.
  e.PowerOption().click();
  EXPECT_FALSE(app_.EngineDataAsTorque);
  EXPECT_TRUE(Shown("This warning only appears once."));
  EXPECT_EQ(g.Text(5, 2).toStdString(), platform::NumberText(torquepage::PowerOf(6000, 107)));
  EXPECT_TRUE(g.Text(1, 1).startsWith("Power ["));
  EXPECT_EQ(e.TorqueChart().Title(), "Power v RPM");
}

// A power P at n rpm goes back to a torque by dividing by 2 × pi × n / 60. At 0 rpm that has no
// answer, so the store has to leave the old torque alone instead of writing an infinity or a zero.
TEST_F(EngineTest, PowerTypedInIsStoredAsTorqueAndAZeroRpmRowKeepsItsTorque) {
  auto engine = EngineOf(TorqueTable(3, 2, 1));
  app_.EngineDataAsTorque = false;
  Units().SetUnits(velmora::eUCPower, velmora::eUCPower_W);
  InputEngine& e = Open(*engine);
  // Gives 100 N m at 6000 rpm, where the table held 106.5.
  Edit(e.TorqueGrid(), 5, 1, "62831.85308");  // 6000 rpm
  Edit(e.TorqueGrid(), 3, 1, "5000");         // 0 rpm: no torque gives power there
  ASSERT_TRUE(e.DataSet());
  const platform::DoubleArray t = Copy().TorqueDataTables();
  EXPECT_NEAR(t(3, 1, 1), 100, 1e-6);
  // Still 100.5, although 5000 was typed over the cell.
  EXPECT_EQ(t(1, 1, 1), engine->TorqueDataTables()(1, 1, 1));
  // Compared for equality, not nearness: 104 turned into power, shown as text and turned back
  // could differ in its last digits, so an unchanged cell must not be read again.
  EXPECT_EQ(t(2, 2, 1), engine->TorqueDataTables()(2, 2, 1));  // untouched cells exactly as they were
}

TEST_F(EngineTest, OrdinatesGoToEveryPageOnlyWhenChanged) {
  const platform::DoubleArray table = TorqueTable(3, 2, 3, 10);  // each gear its own rpm
  auto engine = EngineOf(table);
  InputEngine& e = Open(*engine);
  // Changes one torque on page 1 and no ordinate, so the rpm columns of pages 2 and 3 must stay 10
  // and 20 rpm above page 1's.
  Edit(e.TorqueGrid(), 4, 1, "250");
  ASSERT_TRUE(e.DataSet());
  platform::DoubleArray t = Copy().TorqueDataTables();
  EXPECT_EQ(t(2, 1, 1), 250);
  for (int p = 2; p <= 3; ++p)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(t(r, 0, p), table(r, 0, p)) << p << " " << r;
  // A changed throttle and rpm reach every page.
  Edit(e.TorqueGrid(), 2, 2, "75");
  Edit(e.TorqueGrid(), 5, 0, "6500");
  ASSERT_TRUE(e.DataSet());
  t = Copy().TorqueDataTables();
  // Only the two edited ordinates spread. Row 2 was not touched and keeps 3000, 3010 and 3020 rpm
  // on its three pages.
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(t(0, 2, p), 0.75);
    EXPECT_EQ(t(3, 0, p), 6500);
    EXPECT_EQ(t(2, 0, p), table(2, 0, p));
  }
}

// Guards against rounding through the display. Three throttle columns give thirds, the shift of
// 7.3 gives uneven rpm, and the chosen units all need a conversion, so a value read back from its
// text would be likely to differ from the stored one.
TEST_F(EngineTest, OkWithoutEditsLeavesTheStateAsItWas) {
  for (const bool asTorque : {true, false}) {
    auto engine = EngineOf(TorqueTable(4, 3, 3, 7.3));
    engine->SetAirboxEfficiency(0.07);
    engine->SetOutputModifier(0.981);
    engine->SetInertiaEngine(velmora::eUCRotationalInertia_kg_m2, 0.1234567);
    app_.EngineDataAsTorque = asTorque;
    Units().SetUnits(velmora::eUCTorque, velmora::eUCTorque_lb_ft);
    Units().SetUnits(velmora::eUCPower, velmora::eUCPower_BHP);
    Units().SetUnits(velmora::eUCRotationalInertia, velmora::eUCRotationalInertia_lb_ft2);
    InputEngine& e = Open(*engine);
    ASSERT_TRUE(e.DataSet());
    // State covers the whole engine, so the table and the scalar boxes are checked in one
    // comparison, once for each view.
    EXPECT_EQ(Copy().State(), engine->State()) << asTorque;
  }
}

// The one grid serves every gear, so choosing another gear first stores the page on show and then
// loads the new one. If that store is refused, the list returns to the old gear and the text stays
// for the user to mend.
TEST_F(EngineTest, GearPagesKeepTheirEdits) {
  auto engine = EngineOf(TorqueTable(3, 2, 3));
  InputEngine& e = Open(*engine);
  EXPECT_TRUE(e.GearList().isEnabled());
  EXPECT_EQ(e.GearList().count(), 3);
  Edit(e.TorqueGrid(), 3, 1, "321");
  e.GearList().setCurrentIndex(1);
  // Page 2's own value, 200 + 0 + 0.5, and not the 321 typed on page 1.
  EXPECT_EQ(e.TorqueGrid().Text(3, 1), "200.5");
  e.GearList().setCurrentIndex(0);
  EXPECT_EQ(e.TorqueGrid().Text(3, 1), "321");
  // A cell that cannot be read keeps the page on show and is named.
  Edit(e.TorqueGrid(), 4, 2, "lots");
  e.GearList().setCurrentIndex(2);
  EXPECT_EQ(e.GearList().currentIndex(), 0);
  EXPECT_EQ(e.TorqueGrid().Text(4, 2), "lots");
  EXPECT_TRUE(Shown("the torque table at 3000 rpm and 100 % throttle"));
  // The unreadable cell blocks the store and the commit too, not just the change of gear.
  EXPECT_FALSE(e.DataSet());
  EXPECT_FALSE(dialog_.EditCommit());
}

TEST_F(EngineTest, ViewChangeShowsTheNoteOnceAndGearOne) {
  auto engine = EngineOf(TorqueTable(3, 2, 3));
  InputEngine& e = Open(*engine);
  e.GearList().setCurrentIndex(2);
  e.PowerOption().click();
  EXPECT_EQ(e.GearList().currentIndex(), 0);
  // Returns to torque view, so the second editor opens there and its click on Power is a real
  // change of view.
  e.TorqueOption().click();
  int notes = 0;
  for (const std::string& p : Prompts()) notes += p == InputEngine::PowerNote();
  EXPECT_EQ(notes, 1);
  // A new editor shows it again.
  InputEngine& again = Open(*engine);
  again.PowerOption().click();
  // Prompts still holds the first editor's note, so the count starts again from zero and two is
  // expected: one for each editor.
  notes = 0;
  for (const std::string& p : Prompts()) notes += p == InputEngine::PowerNote();
  EXPECT_EQ(notes, 2);
}

// The page has to be stored before it can be shown in the other unit. When that fails, the flag
// and the radio buttons go back to torque and the grid is not refilled, so neither the bad text
// nor the good edit beside it is lost.
TEST_F(EngineTest, ViewChangeWithABadCellNamesItAndKeepsTheEdits) {
  auto engine = EngineOf(TorqueTable(3, 2, 1));
  InputEngine& e = Open(*engine);
  Edit(e.TorqueGrid(), 4, 1, "12x");
  Edit(e.TorqueGrid(), 5, 1, "400");
  e.PowerOption().click();
  EXPECT_TRUE(app_.EngineDataAsTorque);
  EXPECT_TRUE(e.TorqueOption().isChecked());
  EXPECT_EQ(e.TorqueGrid().Text(4, 1), "12x");
  EXPECT_EQ(e.TorqueGrid().Text(5, 1), "400");
  EXPECT_TRUE(Shown("\"12x\" of the torque table at 3000 rpm and 50 % throttle"));
  // The readable 400 is not stored either: the copy still has 106.5, so a refused page is written
  // not at all rather than in part.
  EXPECT_EQ(Copy().TorqueDataTables()(3, 1, 1), engine->TorqueDataTables()(3, 1, 1));
}

TEST_F(EngineTest, ResizeThreeGearsToTwo) {
  auto engine = EngineOf(TorqueTable(3, 2, 3));
  InputEngine& e = Open(*engine);
  // The table actions work from the torque tab; on the General tab they do nothing, as
  // EditMenuFollowsTheTabAndGeneralHasNoTable checks.
  e.Tabs().setCurrentIndex(1);
  Edit(e.TorqueGrid(), 3, 1, "77");
  windows_.onDialog = [](QDialog& d) {  // cancelled: the grid was stored first
    return QDialog::Rejected;
    (void)d;
  };
  e.Action(eActionResize);
  // The edit is in the copy with no call to DataSet, so it was the resize action that stored the
  // grid before opening its dialog. Without that step a resize would work on old values and drop
  // the edit.
  EXPECT_EQ(Copy().TorqueDataTables()(1, 1, 1), 77);
  EXPECT_EQ(Copy().TorquePageCount(), 3);
  // The second handler drives the real resize dialog: it sets two pages and presses OK, leaving
  // rows and columns as they were.
  windows_.onDialog = [](QDialog& d) {
    auto& resize = dynamic_cast<frmResizeTable&>(d);
    resize.PageBox().setText("2");
    resize.OkClicked();
    return QDialog::Accepted;
  };
  e.Action(eActionResize);
  EXPECT_EQ(Copy().TorquePageCount(), 2);
  ASSERT_EQ(e.GearList().count(), 2);
  EXPECT_EQ(e.GearList().itemText(1), "2");
  // The typed value survives the resize because page 1 is among the pages kept.
  EXPECT_EQ(Copy().TorqueDataTables()(1, 1, 1), 77);
}

TEST_F(EngineTest, PasteGivesEveryPageTheBlocksShape) {
  auto engine = EngineOf(TorqueTable(3, 2, 2));
  InputEngine& e = Open(*engine);
  e.Tabs().setCurrentIndex(1);
  // Builds an 11 by 9 block: a corner cell, throttles from 12.5 to 100 percent, then rows from
  // 1000 to 10000 rpm. Each torque is row × 10 + column, so its place can be read from the number,
  // and the last one is 108.
  std::string text = "0";
  for (int c = 1; c <= 8; ++c) text += "\t" + std::to_string(c * 12.5);
  text += "\r\n";
  for (int r = 1; r <= 10; ++r) {
    text += std::to_string(r * 1000);
    for (int c = 1; c <= 8; ++c) text += "\t" + std::to_string(r * 10 + c);
    text += "\r\n";
  }
  windows_.clipboard = text;
  host_.answer = 6;
  e.Action(eActionPaste);
  // Read without DataSet: a paste writes into the copy at once.
  const platform::DoubleArray t = Copy().TorqueDataTables();
  EXPECT_EQ(t.UBound(1), 10);
  EXPECT_EQ(t.UBound(2), 8);
  EXPECT_EQ(t.UBound(3), 2);
  EXPECT_EQ(t(10, 8, 1), 108);
  // Page 2 was not on show, yet it takes the new shape and the pasted ordinates, with 100 percent
  // held as 1. The pages share one array and so must have equal bounds.
  EXPECT_EQ(t(0, 8, 2), 1);
  EXPECT_EQ(t(10, 0, 2), 10000);
  // Ten pasted rpm rows plus the three above them.
  EXPECT_EQ(e.TorqueGrid().Rows(), 13);
}

TEST_F(EngineTest, RaggedOrEmptyPasteChangesNothing) {
  auto engine = EngineOf(TorqueTable(3, 2, 2));
  InputEngine& e = Open(*engine);
  e.Tabs().setCurrentIndex(1);
  host_.answer = 6;
  // The first block has one cell too few in its last row, and the message names the missing one by
  // its rpm and throttle. The second is empty, the third has rpm but no torque columns, and the
  // fourth holds a word where a torque belongs.
  const struct {
    const char* clip;
    const char* named;
  } cases[] = {{"0\t50\t100\r\n1000\t10\t11\r\n2000\t12\r\n", "at 2000 rpm and 100 % throttle"},
               {"", "There was an error pasting data."},
               {"1000\r\n2000\r\n", "There was an error pasting data."},
               {"0\t50\t100\r\n1000\tten\t11\r\n", "\"ten\""}};
  for (const auto& c : cases) {
    // Two cases expect the same message, so the boxes of the case before must be gone or the later
    // one could pass on an old message.
    host_.boxes.clear();
    windows_.clipboard = c.clip;
    e.Action(eActionPaste);
    EXPECT_TRUE(Shown(c.named)) << c.clip;
    // The whole block is checked before anything is written, so the good cells of a bad block do
    // not reach the copy.
    EXPECT_EQ(Copy().State(), engine->State()) << c.clip;
    EXPECT_EQ(e.TorqueGrid().Rows(), 6) << c.clip;
  }
}

TEST_F(EngineTest, SeveralMapsAreViewOnly) {
  auto engine = EngineOf(TorqueTable(3, 2, 2));
  velmora::TorqueMapList maps = engine->TorqueDataTablesMulti();
  maps.push_back(TorqueTable(3, 2, 2, 0));
  // Marks the second map: the same cell of the first map holds 104, so the texts below show which
  // map is on display.
  maps[1](2, 2, 1) = 999;
  engine->SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, maps);
  InputEngine& e = Open(*engine);
  e.Tabs().setCurrentIndex(1);
  EXPECT_TRUE(e.MultiMap());
  EXPECT_FALSE(e.MapsFrame().isHidden());
  ASSERT_EQ(e.MapList().count(), 2);
  EXPECT_EQ(e.MapList().itemText(1), "1");
  e.MapList().setCurrentIndex(1);
  EXPECT_EQ(e.TorqueGrid().Text(4, 2), "999");
  EXPECT_FALSE(e.TorqueGrid().flags(e.TorqueGrid().index(4, 2)) & Qt::ItemIsEditable);
  e.Action(eActionResize);
  EXPECT_TRUE(Shown("You cannot resize the torque table for an engine with multiple maps defined"));
  // A well-formed block, so if the copy stays as it was, the reason is the several maps and not
  // the clipboard text.
  windows_.clipboard = "0\t1\r\n1000\t5\r\n";
  host_.answer = 6;
  e.Action(eActionPaste);
  // Copying still works. Finding 999 shows that the clipboard was replaced from the selected map
  // and that the paste before it changed nothing.
  e.Action(eActionCopy);
  EXPECT_NE(windows_.clipboard.find("999"), std::string::npos);
  // Changing the view is allowed too, and the store after it must leave both maps equal to the
  // originals.
  e.PowerOption().click();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TorqueDataTablesMulti(), engine->TorqueDataTablesMulti());
}

TEST_F(EngineTest, GeneralBoxes) {
  auto engine = EngineOf(TorqueTable(3, 2, 1));
  engine->SetAirboxEfficiency(0.85);
  InputEngine& e = Open(*engine);
  EXPECT_EQ(e.AirboxBox().text(), "85");
  EXPECT_FALSE(e.GearList().isEnabled());
  // Halves go to the even neighbour, so 6500.5 gives 6500 while 6501.5 gives 6502. Text that is no
  // number counts as 0 here and does not stop the store, unlike a bad cell in the torque table.
  const struct {
    const char* typed;
    int32_t stored;
  } rpm[] = {{"6500.5", 6500}, {"6501.5", 6502}, {"abc", 0}};
  for (const auto& c : rpm) {
    Type(e.MaxRpmBox(), c.typed);
    ASSERT_TRUE(e.DataSet());
    EXPECT_EQ(Copy().MaxRpm(), c.stored) << c.typed;
  }
  Type(e.AirboxBox(), "90");
  // One step is one percent, taking the modifier from 1 to 1.01.
  e.OutputSpin().UpClick();
  e.NoEnvCompensationBox().click();
  ASSERT_TRUE(e.DataSet());
  EXPECT_DOUBLE_EQ(Copy().AirboxEfficiency(), 0.9);
  EXPECT_DOUBLE_EQ(Copy().OutputModifier(), 1.01);
  EXPECT_TRUE(Copy().NoEnvCompensation());
  // Inertia in the user's units.
  Units().SetUnits(velmora::eUCRotationalInertia, velmora::eUCRotationalInertia_kg_mm2);
  // Opened again after the units were changed, so that the label and the box are filled in the new
  // unit.
  InputEngine& again = Open(*engine);
  EXPECT_EQ(again.InertiaUnits().text().toStdString(), Units().UnitsName(velmora::eUCRotationalInertia));
  // A square metre is 1,000,000 square millimetres, so 250000 kg mm² is 0.25 kg m².
  Type(again.InertiaBox(), "250000");
  ASSERT_TRUE(again.DataSet());
  EXPECT_DOUBLE_EQ(Copy().InertiaEngine(velmora::eUCRotationalInertia_kg_m2), 0.25);
}

TEST_F(EngineTest, EditMenuFollowsTheTabAndGeneralHasNoTable) {
  auto engine = EngineOf(TorqueTable(3, 2, 1));
  InputEngine& e = Open(*engine);
  EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible());
  // The clipboard holds a block that could be pasted, so an action that wrongly ran on the General
  // tab would show in the clipboard, the dialog count or the state.
  windows_.clipboard = "0\t1\r\n1000\t5\r\n";
  host_.answer = 6;
  for (int a : {eActionCopy, eActionPaste, eActionResize}) e.Action(a);
  EXPECT_EQ(windows_.clipboard, "0\t1\r\n1000\t5\r\n");
  EXPECT_EQ(windows_.dialogs, 0);
  EXPECT_EQ(Copy().State(), engine->State());
  e.Tabs().setCurrentIndex(1);
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  e.Tabs().setCurrentIndex(2);
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  e.Action(eActionCopy);
  EXPECT_NE(windows_.clipboard, "0\t1\r\n1000\t5\r\n");
  e.Tabs().setCurrentIndex(0);
  EXPECT_FALSE(dialog_.MenuAction("edit")->isVisible());
}

// The boxes hold the edits until DataSet, so pointing the editor at another object sends text
// typed earlier to that object and leaves the dialog's copy alone.
TEST_F(EngineTest, EditObjectSetWritesIntoTheNewObject) {
  auto engine = EngineOf(TorqueTable(3, 2, 1));
  InputEngine& e = Open(*engine);
  Type(e.MinRpmBox(), "1500");
  velmora::Engine other;
  other.SetTorqueDataTables(velmora::eUCTorque_N_m, TorqueTable(3, 2, 1));
  e.EditObjectSet(other);
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(other.MinRpm(), 1500);
  EXPECT_EQ(Copy().MinRpm(), engine->MinRpm());
}

TEST_F(EngineTest, PicturesOfEveryTabWhoseTextsFitAtTheDefaultFontAndALargerOne) {
  auto engine = velmora::Engine::CreateSampleEngine();
  // More digits than the six significant ones the box shows, so the last check can tell the stored
  // number from the displayed one.
  engine->SetInertiaEngine(velmora::eUCRotationalInertia_kg_m2, 0.123456789);
  InputEngine& e = Open(*engine);
  EXPECT_EQ(e.InertiaBox().text(), "0.123457");
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputEngine"), 3);
  dialog_.reject();
  // Several maps show the maps' list and note above the table.
  velmora::TorqueMapList maps = engine->TorqueDataTablesMulti();
  maps.push_back(maps.front());
  engine->SetTorqueDataTablesMulti(velmora::eUCTorque_N_m, maps);
  app_.EngineDataAsTorque = false;
  // Made before Open, so the editor is built and laid out with the larger font.
  editor_testing::ScaledFont larger(1.25);
  Open(*engine);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputEngine-maps-larger-font"), 3);
  // OK writes to the engine itself, which is why the next check reads the engine and not the copy.
  dialog_.OkClicked();
  EXPECT_EQ(engine->InertiaEngine(), 0.123456789) << "given back exactly as it was shown";
}

}  // namespace

namespace {

TEST_F(EngineTest, HostKeysReachTheTorquePage) {
  auto engine = EngineOf(TorqueTable(3, 2, 1));
  InputEngine& e = Open(*engine);
  dialog_.show();
  // Key presses for shortcuts depend on the active window and the focus, so both are set before
  // the keys are sent.
  QApplication::setActiveWindow(&dialog_);
  QTest::keyClick(&dialog_, Qt::Key_F1);
  EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{1178}));
  e.Tabs().setCurrentIndex(1);
  e.TorqueView().setFocus();
  windows_.clipboard.clear();
  QTest::keyClick(&e.TorqueView(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(windows_.clipboard, e.TorqueGrid().DataClipText());
  // One rpm row and one throttle: the paste shrinks the 3 by 2 table to a single cell, hence the
  // count of 1 below.
  windows_.clipboard = "0\t50\r\n1000\t77\r\n";
  host_.answer = 6;
  QTest::keyClick(&e.TorqueView(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Copy().TorqueDataTables()(1, 1, 1), 77);
  EXPECT_EQ(Copy().RPMDataCount(), 1);
}

TEST_F(EngineTest, EveryPowertrainEditorHasItsHelpTopic) {
  velmora::Gearbox gearbox;
  velmora::Energy energy;
  velmora::Engine engine;
  const std::pair<velmora::DataComponent*, int32_t> cases[] = {{&gearbox, 1183}, {&engine, 1178}, {&energy, 1312}};
  for (const auto& [object, id] : cases) {
    // One dialog serves all three objects, so the list is emptied to leave only the topic asked
    // for in this round.
    windows_.helpIds.clear();
    ASSERT_TRUE(dialog_.Prepare(*object, 0, eInputModeModule));
    dialog_.show();
    QTest::keyClick(&dialog_, Qt::Key_F1);
    EXPECT_EQ(windows_.helpIds, (std::vector<int32_t>{id}));
  }
}

}  // namespace

namespace {

// A value entered while a block is selected also goes into the block's rows below the entry,
// across all its selected columns. The rest of the first row and the cells outside the block keep
// their values.
TEST_F(EngineTest, TypingIntoASelectedBlockFillsItDown) {
  auto engine = EngineOf(TorqueTable(4, 2, 1));
  InputEngine& e = Open(*engine);
  dialog_.show();
  dialog_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  e.Tabs().setCurrentIndex(1);
  QTableView& view = e.TorqueView();
  GridModel& g = e.TorqueGrid();
  // An entry ends in the model as the view commits it.
  const auto type = [&](int row, int lastRow, int lastColumn, const char* text) {
    view.setCurrentIndex(g.index(row, 1));
    // Setting the current cell alters the selection, so the block is selected after it, and both
    // must be done before setData, because the fill takes its extent from the selection.
    view.selectionModel()->select(QItemSelection(g.index(row, 1), g.index(lastRow, lastColumn)),
                                  QItemSelectionModel::ClearAndSelect);
    g.setData(g.index(row, 1), text, Qt::EditRole);
  };
  type(3, 5, 2, "55");
  // The condition leaves out only row 3, column 2, which shares the row of the entry but was not
  // typed into. Column 2 of rows 4 and 5 is filled although the entry was made in column 1.
  for (int r = 3; r <= 5; ++r)
    for (int c = 1; c <= 2; ++c)
      if (r > 3 || c == 1) {
        EXPECT_EQ(g.Text(r, c), "55") << r << " " << c;
      }
  EXPECT_EQ(g.Text(3, 2), "101");  // the block's first row is the user's own
  // The first row below the block still shows 109.5, so the fill stops at the selection's end.
  EXPECT_EQ(g.Text(6, 1).toStdString(), platform::NumberText(engine->TorqueDataTables()(4, 1, 1)));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().TorqueDataTables()(3, 2, 1), 55);
  // One cell selected: nothing below changes.
  type(4, 4, 1, "66");
  EXPECT_EQ(g.Text(4, 1), "66");
  EXPECT_EQ(g.Text(5, 1), "55");
}

}  // namespace

namespace {

/// The page code alone, on a grid model without a view.
TEST(TorquePage, StoreReadsOnlyChangedCellsAndRefusesWhatItCannotRead) {
  // A plain test without the fixture, so it asks for the application itself before using Qt
  // classes.
  editor_testing::App();
  const velmora::UnitsConverter units;
  const platform::DoubleArray table = TorqueTable(3, 2, 2, 5);
  GridModel grid;
  // Page 2 in power view (the false). The shift of 5 puts its first row at 5 rpm, so a torque can
  // be worked out in every row.
  torquepage::Show(grid, table, 2, false, units);
  platform::DoubleArray t = table;
  // False means that nothing was changed. The table must then be equal to the last bit.
  EXPECT_FALSE(torquepage::Store(grid, t, 2, false, units));
  EXPECT_EQ(t, table);
  const struct {
    const char* text;
    const char* why;
  } bad[] = {{"", "not a number"}, {"1,2", "not a number"}, {"1e308", "beyond the range"}};
  for (const auto& c : bad) {
    // A valid edit goes in beside the bad one: if Store wrote cells as it read them, this one
    // could reach the table before the refusal.
    grid.SetText(4, 1, "100");
    grid.SetText(3, 0, "1");  // row 1 at 1 rpm: a huge power gives no finite torque there
    grid.SetText(3, 2, c.text);
    t = table;
    try {
      torquepage::Store(grid, t, 2, false, units);
      // Reached only when Store did not throw, so an entry that is wrongly accepted fails the
      // test.
      ADD_FAILURE() << c.text;
    } catch (const fieldtext::Refused& refused) {
      // The name uses the rpm as edited, 1, and not the 5 the page was shown with, so the user can
      // find the row on screen.
      EXPECT_EQ(refused.field, "the torque table at 1 rpm and 100 % throttle") << c.text;
      EXPECT_NE(refused.why.find(c.why), std::string::npos) << c.text;
    }
    EXPECT_EQ(t, table) << c.text;
  }
}

}  // namespace
