// The tyre component editor: its boxes and five tables in the user's units, the coefficient view (what
// OK keeps, what switching back stores), option frames and menus by tab, the external model's tabs,
// the shape factor travelling transposed, the import from Magic Formula coefficients (cancel, lateral
// only, while the coefficient view is on), the state file button against a stand-in library (names
// refused, empty name, a long path written back, a replaced text, the library absent) and every text fitting on every tab at two fonts.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "editors/framework/GridModel.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/tyremodel/widgets/frmTyreModel.h"
#include "editors/vehicle/InputTyre.h"
#include "editors/vehicle/TyreStateFile.h"
#include "foundation/ComponentFields.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Settings.h"
#include "vehicle/Tyre.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

// The tests prepare the sample tyre or the environment, open the editor, work its controls and
// call DataSet; Copy then gives the edited tyre, while tyre_ remains the original to compare with.
// Boxes and grids reach the copy in DataSet, the fixed and variable option buttons at once.
// ScriptLateralImport plays the user in the import dialog. StateFileTest builds on the same
// fixture and steers the library through environment variables set before the button is clicked.
class TyreTest : public EditorTest {
protected:
  TyreTest() : tyre_(velmora::Tyre::CreateSampleTyre()), dialog_(env_) {}

  // Prepares the shared dialog for the tyre and returns the editor inside it. Units, options and
  // fonts have to be set before this call, so that the editor is filled and laid out with them.
  InputTyre& Open(velmora::Tyre& tyre) {
    EXPECT_TRUE(dialog_.Prepare(tyre, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputTyre*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::Tyre& Copy() { return *dynamic_cast<velmora::Tyre*>(dialog_.EditCopy()); }
  static void Type(QLineEdit& box, const QString& text) {
    box.selectAll();
    box.del();
    QTest::keyClicks(&box, text);
  }
  // Writes through the model with the edit role, as a cell editor does. Row and column are grid
  // positions, headings included, so they can differ from the table's indexes.
  static void Edit(VelmoraGrid& grid, int row, int column, const QString& text) {
    grid.Model().setData(grid.Model().index(row, column), text, Qt::EditRole);
  }
  /// Drives the import dialog: a lateral-force-only model with valid ranges, then OK.
  void ScriptLateralImport() {
    // Runs in place of showing the dialog, and its return value stands for the button the user
    // pressed. A dialog of another type is answered with Rejected and not counted as an import.
    windows_.onDialog = [this](QDialog& d) {
      auto* model = dynamic_cast<frmTyreModel*>(&d);
      if (model == nullptr) return static_cast<int>(QDialog::Rejected);
      model->ModelList().setCurrentIndex(0);
      // Qt emits activated only when a user picks an entry, so changing the index alone would not
      // send this signal.
      emit model->ModelList().activated(0);
      const std::pair<const char*, const char*> values[] = {{"Fz0", "4000"}, {"R0", "0.3"}, {"pCy1", "1.3"},
                                                            {"pDy1", "1.1"}, {"pKy1", "-20"}, {"pKy2", "2"}};
      // Each value goes into whichever of the four coefficient tables have a row of that name; the
      // others skip it, so the script need not know where a name belongs.
      for (const auto& [name, value] : values)
        for (int t = 0; t < 4; ++t) {
          CoefficientColumnModel& m = model->Coefficients(t);
          for (int32_t r = 0; r < m.Rows(); ++r)
            if (m.Name(r) == name) m.setData(m.index(r, 1), value, Qt::EditRole);
        }
      // From, to and step for slip, load and camber, in that order: five slips from -6 to 6, three
      // loads from 1000 to 3000 and two cambers, 0 and 2. The import tests count on these sizes.
      const char* ranges[3][3] = {{"-6", "6", "3"}, {"1000", "3000", "1000"}, {"0", "2", "2"}};
      for (int r = 0; r < 3; ++r) {
        model->FromBox(r).setText(ranges[r][0]);
        model->ToBox(r).setText(ranges[r][1]);
        model->StepBox(r).setText(ranges[r][2]);
      }
      model->OkClicked();
      ++imports_;
      return static_cast<int>(QDialog::Accepted);
    };
  }

  std::unique_ptr<velmora::Tyre> tyre_;
  frmInput dialog_;
  int imports_ = 0;
};

TEST_F(TyreTest, CoefficientsAreForceOverLoad) {
  platform::DoubleArray f(platform::Bounds{0, 1}, platform::Bounds{0, 3}, platform::Bounds{0, 1});
  f(0, 1, 1) = 4000, f(0, 2, 1) = 3000, f(0, 3, 1) = 0;
  f(1, 0, 1) = 5;
  f(1, 1, 1) = 3000, f(1, 2, 1) = 1000, f(1, 3, 1) = 800;
  const platform::DoubleArray mu = InputTyre::Coefficients(f);
  // Each force is divided by the load at the head of its column: 3000 / 4000 is 0.75, and 1000 /
  // 3000 is rounded to 0.333. The column with load 0 gives 0 instead of a division by zero, and
  // the loads and the slip come through unchanged.
  EXPECT_EQ(mu(1, 1, 1), 0.75);
  EXPECT_EQ(mu(1, 2, 1), 0.333);
  EXPECT_EQ(mu(1, 3, 1), 0);
  EXPECT_EQ(mu(0, 2, 1), 3000);
  EXPECT_EQ(mu(1, 0, 1), 5);
}

TEST_F(TyreTest, OkWithoutEditsLeavesTheStateAsItWas) {
  env_.Units().SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  env_.Units().SetUnits(velmora::eUCSpringRate, velmora::eUCSpringRate_lb_per_in);
  // The modifier is shown in percent, and 0.07 * 100 is not exactly 7 in binary floating point, so
  // this value helps to reveal a store that goes through the shown number.
  tyre_->SetSlipAngleModifier(0.07);
  InputTyre& e = Open(*tyre_);
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), tyre_->State());
  Type(e.Box("SLIP ANGLE MODIFIER"), "50");
  Type(e.Box("LOSS COEFF"), "abc");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().SlipAngleModifier(), 0.5);
  EXPECT_EQ(Copy().FELossCoefficient(), 0);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(TyreTest, CoefficientViewKeepsTheForcesAndTheOtherTabsEdits) {
  InputTyre& e = Open(*tyre_);
  const platform::DoubleArray forces = tyre_->LateralForceDataTable();
  e.ViewAsCoefficientsBox().click();
  EXPECT_TRUE(e.ViewAsCoefficients());
  EXPECT_FALSE(e.LateralForceGrid().Enabled());
  const platform::DoubleArray shown = e.LateralForceGrid().DataTableGet();
  EXPECT_EQ(shown(1, 1, 1), InputTyre::Coefficients(forces)(1, 1, 1));
  // With the view on, DataSet has to keep the forces behind it; storing the grid as shown would
  // put ratios into the force table.
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().LateralForceDataTable(), forces);
  // Edits made while the view is on survive switching it off.
  Type(e.Box("ROLLING RESISTANCE COEFF"), "0.0123");
  e.ViewAsCoefficientsBox().click();
  EXPECT_FALSE(e.ViewAsCoefficients());
  EXPECT_TRUE(e.LateralForceGrid().Enabled());
  EXPECT_EQ(e.Box("ROLLING RESISTANCE COEFF").text(), "0.0123");
  EXPECT_EQ(e.LateralForceGrid().DataTableGet(), forces);
}

TEST_F(TyreTest, LateralForceEditsMadeBeforeTheViewComeBackAfterIt) {
  InputTyre& e = Open(*tyre_);
  Edit(e.LateralForceGrid(), 3, 1, "4321");
  // The first click has to keep the edited grid before coefficients replace it, and the second
  // brings those forces back with the edit in them.
  e.ViewAsCoefficientsBox().click();
  e.ViewAsCoefficientsBox().click();
  EXPECT_EQ(e.LateralForceGrid().Model().Text(3, 1), "4321");
}

TEST_F(TyreTest, MenusAndFramesFollowTabsAndOptions) {
  tyre_->SetIsFixedFEShapeFactor(true);
  tyre_->SetIsFixedSpringRate(false);
  InputTyre& e = Open(*tyre_);
  const struct {
    int tab;
    bool edit;
  } cases[] = {{InputTyre::kGeneral, false},      {InputTyre::kLateralForce, true}, {InputTyre::kShapeFactor, false},
               {InputTyre::kAligningTorque, true}, {InputTyre::kLoadedRadius, true}};
  // The edit menu shows only where the tab has a table: the shape factor is fixed here and so has
  // none, while the loaded radius has one because the spring rate is not fixed.
  for (const auto& c : cases) {
    e.Tabs().setCurrentIndex(c.tab);
    EXPECT_EQ(dialog_.MenuAction("edit")->isVisible(), c.edit) << c.tab;
  }
  e.Tabs().setCurrentIndex(InputTyre::kShapeFactor);
  // The click itself writes the option to the copy, without DataSet, and the menu and frames
  // change although the tab does not.
  e.ShapeVariable().click();
  EXPECT_FALSE(Copy().IsFixedFEShapeFactor());
  EXPECT_TRUE(dialog_.MenuAction("edit")->isVisible());
  EXPECT_FALSE(e.Frame("fraVariableShapeFactor").isHidden());
  EXPECT_TRUE(e.Frame("fraFixedShapeFactor").isHidden());
  e.Tabs().setCurrentIndex(InputTyre::kRollingRadius);
  e.RollingVariable().click();
  EXPECT_FALSE(Copy().IsFixedRollingRadius());
  EXPECT_FALSE(e.Frame("fraVariableRollingRadius").isHidden());
  // General: copy, paste and resize do nothing.
  e.Tabs().setCurrentIndex(InputTyre::kGeneral);
  windows_.clipboard = "kept";
  for (int a : {eActionCopy, eActionPaste, eActionResize}) e.Action(a);
  EXPECT_EQ(windows_.clipboard, "kept");
  EXPECT_EQ(windows_.dialogs, 0);
}

TEST_F(TyreTest, ExternalModelShowsItsStateFileOnly) {
  env_.altTyreUse = [] { return true; };
  InputTyre& e = Open(*tyre_);
  EXPECT_FALSE(e.Frame("fraExternalLoadedRadius").isHidden());
  for (const char* hidden : {"fraLoadedRadius", "fraFixedLoadedRadius", "fraVariableLoadedRadius", "fraRollingRadius",
                             "fraFixedRollingRadius", "fraVariableRollingRadius"})
    EXPECT_TRUE(e.Frame(hidden).isHidden()) << hidden;
  EXPECT_FALSE(e.Frame("labExternalRollingRadius").isHidden());
}

TEST_F(TyreTest, ShapeFactorTravelsTransposed) {
  platform::DoubleArray sf(platform::Bounds{0, 2}, platform::Bounds{0, 3});  // 2 loads by 3 cambers
  // Each cell gets a value of its own, such as 23.5 at load 2, camber 3, so that a swapped index
  // shows up.
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j) sf(i, j) = 10 * i + j + 0.5;
  sf(0, 0) = 0;
  tyre_->SetFEShapeFactorTable(sf);
  InputTyre& e = Open(*tyre_);
  const TableCounts counts = CountsOf(e.ShapeFactorGrid().DataTableGet(), eTableType2D);
  EXPECT_EQ(counts.rows, 3);
  EXPECT_EQ(counts.columns, 2);
  Edit(e.ShapeFactorGrid(), 3, 1, "0.9");  // camber 1, load 1
  ASSERT_TRUE(e.DataSet());
  const platform::DoubleArray back = Copy().FEShapeFactorTable();
  EXPECT_EQ(back(1, 1), 0.9);
  // Cell (1, 1) is the same place in both orders; this one proves that the table is turned back on
  // its way to the tyre.
  EXPECT_EQ(back(2, 3), sf(2, 3));
}

TEST_F(TyreTest, ImportCancelledChangesNothing) {
  InputTyre& e = Open(*tyre_);
  windows_.onDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  e.Action(eActionImport);
  EXPECT_TRUE(host_.boxes.empty());
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), tyre_->State());
}

TEST_F(TyreTest, ImportOfLateralCoefficientsOnly) {
  tyre_->SetIsFixedFEShapeFactor(true);
  InputTyre& e = Open(*tyre_);
  ScriptLateralImport();
  e.Action(eActionImport);
  ASSERT_EQ(imports_, 1);
  ASSERT_FALSE(host_.boxes.empty());
  EXPECT_EQ(host_.boxes.back().prompt,
            "The following tables have been imported from the tyre model:\r\n\r\n* Lateral Force\r\n");
  // The import brought no shape factor, so the option stays on fixed, and the aligning torque
  // likewise keeps its table.
  EXPECT_TRUE(e.ShapeFixed().isChecked());
  ASSERT_TRUE(e.DataSet());
  const platform::DoubleArray forces = Copy().LateralForceDataTable();
  EXPECT_EQ(forces.UBound(1), 5);  // slip -6 to 6 by 3
  EXPECT_EQ(forces.UBound(2), 3);  // loads 1000 to 3000
  EXPECT_EQ(forces.UBound(3), 2);  // camber 0 and 2
  EXPECT_EQ(Copy().AligningTorqueDataTable(), tyre_->AligningTorqueDataTable());
}

TEST_F(TyreTest, ImportWhileTheCoefficientViewIsOnReachesTheTyre) {
  InputTyre& e = Open(*tyre_);
  e.ViewAsCoefficientsBox().click();
  ScriptLateralImport();
  e.Action(eActionImport);
  // The import has to leave the coefficient view itself, since DataSet keeps the old forces while
  // the view is on and would drop the imported ones.
  EXPECT_FALSE(e.ViewAsCoefficients());
  EXPECT_FALSE(e.ViewAsCoefficientsBox().isChecked());
  EXPECT_TRUE(e.LateralForceGrid().Enabled());
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().LateralForceDataTable().UBound(1), 5);
  EXPECT_GT(std::abs(Copy().LateralForceDataTable()(5, 3, 1)), 1.0);  // forces, not coefficients
}

class StateFileTest : public TyreTest {
protected:
  StateFileTest()
      : log_(scratch_.File("calls.log")), logScope_("VELMORA_FAKE_TYRESTATE_LOG", log_),
        modeScope_("VELMORA_FAKE_TYRESTATE_MODE", "keep") {
    platform::SaveSetting("Velmora2", "Settings", "ExternalModelFolder", VELMORA_FAKE_TYRE_LIBRARY_DIR);
    env_.altTyreUse = [] { return true; };
  }
  // An absent log file gives an empty list, which means the library was not called. A call with an
  // empty path still counts, as one empty string.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  std::string log_;
  testing_support::EnvScope logScope_;
  testing_support::EnvScope modeScope_;
};

TEST_F(StateFileTest, PathsAndNamesAsPlainCode) {
  EXPECT_EQ(TyreStateFile::PathOf("/p/", "wet"), "/p/wet.stt");
  EXPECT_EQ(TyreStateFile::PathOf("/p", "wet"), "/p/wet.stt");
  EXPECT_EQ(TyreStateFile::PathOf("/p/", ""), "");
  for (const char* bad : {"..", ".", "a/b", "..\\up", "/abs"}) EXPECT_FALSE(TyreStateFile::IsPlainName(bad)) << bad;
  // Dots are fine inside a name, even two at its start; it is . or .. as the whole name that is
  // refused. The empty name passes because it stands for no file.
  for (const char* good : {"wet", "wet.v2", "..wet", ""}) EXPECT_TRUE(TyreStateFile::IsPlainName(good)) << good;
  // The library may write a longer path into the same buffer, so even an empty path gets room for
  // at least 4096.
  EXPECT_GE(TyreStateFile::BufferSize(""), 4096u);
  EXPECT_EQ(TyreStateFile::FileTitle("/a/b/chosen.stt"), "chosen");
}

TEST_F(StateFileTest, NamesThatAreNoPlainFileNameAreRefusedWithoutACall) {
  InputTyre& e = Open(*tyre_);
  for (const char* bad : {"../secret", "sub/wet", ".."}) {
    e.StateFileBox().setText(bad);
    e.StateFileButton().click();
    EXPECT_EQ(e.StateFileBox().text(), bad);
  }
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(Shown("is not a plain file name"));
}

TEST_F(StateFileTest, TheLibraryGetsTheProjectPathAndItsAnswerIsReadBack) {
  InputTyre& e = Open(*tyre_);
  e.StateFileButton().click();  // empty: called with an empty path, the box stays empty
  EXPECT_EQ(e.StateFileBox().text(), "");
  e.StateFileBox().setText("wet");
  e.StateFileButton().click();
  EXPECT_EQ(e.StateFileBox().text(), "wet");
  {
    testing_support::EnvScope mode("VELMORA_FAKE_TYRESTATE_MODE", "long");
    e.StateFileButton().click();
    EXPECT_EQ(e.StateFileBox().text(), "chosen");
  }
  {
    // Here the library frees the text and hands back another, so the editor has to read the
    // pointer again after the call.
    testing_support::EnvScope mode("VELMORA_FAKE_TYRESTATE_MODE", "replace");
    e.StateFileButton().click();
    EXPECT_EQ(e.StateFileBox().text(), "renamed");
  }
  const std::string folder = env_.ProjectFolder();
  // Each entry is the path as it was before the call. The last is built from chosen in the project
  // folder, which shows that the folder in the library's long answer was dropped.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"", folder + "wet.stt", folder + "wet.stt", folder + "chosen.stt"}));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().LoadedRadiusComponentName(), "renamed");
}

TEST_F(StateFileTest, AbsentLibraryIsReportedEveryTime) {
  const std::string empty = scratch_.File("no-library");
  std::filesystem::create_directories(empty);
  platform::SaveSetting("Velmora2", "Settings", "ExternalModelFolder", empty);
  InputTyre& e = Open(*tyre_);
  e.StateFileBox().setText("wet");
  // The second click has to try again and report again, not stay silent after the first failure.
  for (int i = 0; i < 2; ++i) e.StateFileButton().click();
  int messages = 0;
  for (const std::string& p : Prompts())
    messages += p == "There was a problem raising the edit dialogue from the external Tyre module.\rCheck that the "
                     "module is present.";
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(e.StateFileBox().text(), "wet");
}

TEST_F(TyreTest, PicturesAndEveryTextFitsAtTheDefaultFontAndALargerOne) {
  tyre_->SetIsFixedFEShapeFactor(false);
  tyre_->SetIsFixedSpringRate(false);
  tyre_->SetIsFixedRollingRadius(false);
  Open(*tyre_);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTyre"), 6);
  dialog_.reject();
  // The fixed values, and numbers of many digits.
  tyre_->SetIsFixedFEShapeFactor(true);
  tyre_->SetIsFixedSpringRate(true);
  tyre_->SetIsFixedRollingRadius(true);
  tyre_->SetSpringRate(443.577552645399, velmora::eUCSpringRate_N_per_mm);
  tyre_->SetSlipRatioFixed(0.0812345678);
  tyre_->SetFEShapeFactorFixed(1.23456789012);
  // Has to exist before Open, so that the editor is laid out in the larger font.
  editor_testing::ScaledFont larger(1.25);
  InputTyre& e = Open(*tyre_);
  EXPECT_EQ(e.Box("SLIP RATIO REF").text(), "8.12346") << "a slip ratio in percent to six significant digits";
  EXPECT_EQ(e.Box("SHAPE FACTOR").text(), "1.23457");
  EXPECT_EQ(e.Box("K TYRE").text().toStdString(),
            velmora::ShownNumberText(tyre_->SpringRate(env_.Units().Units(velmora::eUCSpringRate)), velmora::kSignificantDecimals));
  EXPECT_EQ(e.UnitsLabel("SLIP RATIO REF").text(), "%");
  EXPECT_EQ(e.UnitsLabel("LOSS COEFF").text(), "");
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputTyre-larger-font"), 6);
  // Taken before DataSet: the box shows 8.12346, yet 0.0812345678 has to come back, not 0.0812346.
  const std::string before = Copy().State();
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before) << "the rounded boxes gave back the numbers they showed";
}

}  // namespace

namespace {

TEST_F(TyreTest, RatesRadiiAndTablesInTheUsersUnits) {
  env_.Units().SetUnits(velmora::eUCSpringRate, velmora::eUCSpringRate_lb_per_in);
  env_.Units().SetUnits(velmora::eUCForce, velmora::eUCForce_lb);
  InputTyre& e = Open(*tyre_);
  EXPECT_EQ(e.UnitsLabel("K TYRE").text().toStdString(), env_.Units().UnitsName(velmora::eUCSpringRate));
  EXPECT_EQ(e.UnitsLabel("RADIUS").text().toStdString(), env_.Units().UnitsName(velmora::eUCDisplacement));
  EXPECT_DOUBLE_EQ(e.Box("K TYRE").Value(), tyre_->SpringRate(velmora::eUCSpringRate_lb_per_in));
  const platform::DoubleArray shown = e.LateralForceGrid().DataTableGet();
  EXPECT_DOUBLE_EQ(shown(1, 1, 1), tyre_->LateralForceDataTable(velmora::eUCForce_lb)(1, 1, 1));
  Type(e.Box("K TYRE"), "1000");
  ASSERT_TRUE(e.DataSet());
  // A value converted there and back may differ in its last digits, so the typed rate is compared
  // within a tolerance; the untouched table, shown in pounds, still has to match exactly.
  EXPECT_NEAR(Copy().SpringRate(velmora::eUCSpringRate_lb_per_in), 1000, 1e-9);
  EXPECT_EQ(Copy().LateralForceDataTable(), tyre_->LateralForceDataTable());
}

}  // namespace
