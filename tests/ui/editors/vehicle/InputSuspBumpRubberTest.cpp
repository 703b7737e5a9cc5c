// The bump rubber editor as its user sees it: the free height rounded to its field's digits in the
// user's units and given back exactly, its bound as the box's hint and a value outside it marked, a
// changed table taken with the height, and every text of the dialog whole at the default font and at
// 1.25 times it. (The host's handling of the editor is tested with the host, frmInputTest.)
#include "EditorTestSupport.h"
#include "TextFit.h"

#include <QLabel>
#include <QPalette>

#include "editors/framework/GridModel.h"
#include "editors/framework/InputSuspBumpRubber.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "suspension/SuspBumpRubber.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;
using velmora::SuspBumpRubber;

class BumpRubberTest : public EditorTest {
protected:
  BumpRubberTest() : dialog_(env_) { windows_.warnAnswers.assign(8, true); }
  InputSuspBumpRubber& Open(SuspBumpRubber& rubber) {
    EXPECT_TRUE(dialog_.Prepare(rubber, 0, eInputModeModule));
    return *dynamic_cast<InputSuspBumpRubber*>(dialog_.Editor());
  }
  SuspBumpRubber& Copy() { return *dynamic_cast<SuspBumpRubber*>(dialog_.EditCopy()); }
  frmInput dialog_;
};

TEST_F(BumpRubberTest, TheFreeHeightIsShownToItsDigitsInTheUsersUnitsAndComesBackExactly) {
  auto rubber = SuspBumpRubber::CreateSampleMetric();
  rubber->SetFreeHeight(44.3577552645399);
  const std::string before = rubber->State();
  struct Case {
    int32_t units;
    const char* scaleName;
    double scale;
  } cases[] = {{velmora::eUCDisplacement_mm, "default", 1.0}, {velmora::eUCDisplacement_in, "larger", 1.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scaleName);
    env_.Units().SetUnits(velmora::eUCDisplacement, c.units);
    editor_testing::ScaledFont font(c.scale);
    InputSuspBumpRubber& e = Open(*rubber);
    const double shown = rubber->FreeHeight(c.units);
    EXPECT_TRUE(editor_testing::ShowsToSixDigits(e.HeightBox()->text(), shown));
    EXPECT_EQ(e.HeightBox()->Value(), shown);
    EXPECT_EQ(e.UnitsLabel()->text().toStdString(), env_.Units().UnitsName(velmora::eUCDisplacement));
    EXPECT_EQ(&e.Form().Box("HEIGHT"), e.HeightBox());
    EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, std::string("InputSuspBumpRubber-") + c.scaleName), 1);
    dialog_.OkClicked();
    ASSERT_TRUE(dialog_.WasEdited());
    EXPECT_EQ(rubber->State(), before) << "the rounded text gave back the height it showed";
  }
  EXPECT_EQ(rubber->FreeHeight(), 44.3577552645399);
}

TEST_F(BumpRubberTest, TheBoxShowsItsBoundAndMarksAHeightOutsideIt) {
  SuspBumpRubber rubber;  // a free height of 0, which the validity check refuses
  InputSuspBumpRubber& e = Open(rubber);
  NumberBox& box = *e.HeightBox();
  EXPECT_EQ(box.toolTip(), "Must be greater than 0");
  const QColor marked = box.palette().color(QPalette::Text);
  box.setText("12.5");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().FreeHeight(), 12.5);
  ASSERT_TRUE(e.DataGet());
  EXPECT_NE(box.palette().color(QPalette::Text), marked) << "a height within the bound is no longer marked";
  box.setText("low");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().FreeHeight(), 0) << "a text that is no number is stored as 0";
}

TEST_F(BumpRubberTest, AChangedTableIsStoredWithTheHeightAndTheNextStoreTakesItsPairsAgain) {
  auto rubber = SuspBumpRubber::CreateSampleMetric();
  InputSuspBumpRubber& e = Open(*rubber);
  GridModel& grid = e.ForceDisplacementGrid()->Model();
  // Row 3 is the first pair after the origin: force in column 0, displacement in column 1.
  ASSERT_TRUE(grid.setData(grid.index(3, 0), "75", Qt::EditRole));
  e.HeightBox()->setText("28");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().ForceDisplacementTable()(1, 0), 75);
  EXPECT_EQ(Copy().FreeHeight(), 28);
  // Shown again and stored again, the height box still reaches the rubber after its pairs were replaced.
  ASSERT_TRUE(e.DataGet());
  e.HeightBox()->setText("29");
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().FreeHeight(), 29);
  EXPECT_EQ(Copy().ForceDisplacementTable()(1, 0), 75);
}


TEST_F(BumpRubberTest, AfterNewTheModelHoldsThePairsTheRubberNowHas) {
  auto rubber = SuspBumpRubber::CreateSampleMetric();
  ASSERT_GT(rubber->PointCount(), 0);
  ASSERT_TRUE(dialog_.Prepare(*rubber, 0, eInputModeStandalone));
  InputSuspBumpRubber& e = *dynamic_cast<InputSuspBumpRubber*>(dialog_.Editor());
  const PropertyModel& model = e.Form().Model();
  EXPECT_EQ(model.Rows(), 1 + 2 * rubber->PointCount()) << "the height, then a force and a displacement a pair";
  host_.answer = 6;
  dialog_.FileNew();  // the copy is reset in place: its pairs are gone
  ASSERT_EQ(Copy().PointCount(), 0);
  EXPECT_EQ(model.Rows(), 1) << "no row is left on the pairs the reset dropped";
  EXPECT_EQ(e.HeightBox()->text(), "0");
}
}  // namespace
