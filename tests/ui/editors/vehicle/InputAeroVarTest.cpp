// The aero map editor: the plot grid of a page alone (counts, order, values), and the editor in the host:
// the three named pages in the user's units, the first plot in 2-D, 3-D and back, maps too small to draw,
// an edited cell redrawn, copy and save of the plot, Cancel, pictures of the map in 2-D and 3-D, and every
// text fitting at two fonts.
#include "EditorTestSupport.h"
#include "EditorPictures.h"
#include "TextFit.h"
#include "AeroEditorsSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cmath>
#include <limits>

#include "editors/framework/GridModel.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/vehicle/AeroMapPlot.h"
#include "editors/vehicle/InputAeroVar.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "vehicle/AeroVariable.h"
#include "widget/SurfaceWidget.h"

namespace {

using namespace velmoraui::editors;
using namespace aero_testing;
using editor_testing::EditorTest;

TEST(AeroMapPlotGrid, APageBecomesRearByFrontHeightsAndIsRefusedWhenItCannotBeDrawn) {
  const platform::DoubleArray t = MapTable(5, 4);
  const auto g = aeromap::GridOfPage(t, 2);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->nx, 4);
  EXPECT_EQ(g->ny, 5);
  EXPECT_EQ(g->x(0), 5);
  EXPECT_EQ(g->x(3), 20);
  EXPECT_EQ(g->y(4), 50);
  EXPECT_DOUBLE_EQ(g->z(3, 1), 2 + 0.2 + 0.04);  // rear 4, front 2
  // Page 0 is page 1.
  EXPECT_DOUBLE_EQ(aeromap::GridOfPage(t, 0)->z(0, 0), 1 + 0.1 + 0.01);

  const auto with = [](platform::DoubleArray table, auto change) {
    change(table);
    return table;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    platform::DoubleArray table;
    int32_t page;
  } refused[] = {
      {"three front heights", MapTable(3, 10), 1},
      {"three rear heights", MapTable(10, 3), 1},
      {"no such page", MapTable(4, 4), 4},
      {"a two-way table", platform::DoubleArray(platform::Bounds{0, 5}, platform::Bounds{0, 5}), 1},
      {"rear heights falling", with(MapTable(4, 4), [](auto& x) { x(0, 3, 1) = 1; }), 1},
      {"front heights repeated", with(MapTable(4, 4), [](auto& x) { x(2, 0, 1) = x(1, 0, 1); }), 1},
      {"a value not a number", with(MapTable(4, 4), [nan](auto& x) { x(2, 2, 1) = nan; }), 1},
  };
  for (const auto& r : refused) EXPECT_FALSE(aeromap::GridOfPage(r.table, r.page)) << r.what;
  // Another page's faults do not matter.
  EXPECT_TRUE(aeromap::GridOfPage(with(MapTable(4, 4), [](auto& x) { x(0, 3, 1) = 1; }), 2));
}

class AeroMapEditorTest : public EditorTest {
protected:
  AeroMapEditorTest() : dialog_(env_) {}
  ~AeroMapEditorTest() override { env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_mm); }

  InputAeroVar& Open(velmora::AeroVariable& map) {
    EXPECT_TRUE(dialog_.Prepare(map, 0, eInputModeModule));
    auto& editor = *dynamic_cast<InputAeroVar*>(dialog_.Editor());
    editor.show();
    return editor;
  }
  velmora::AeroVariable& Copy() { return *dynamic_cast<velmora::AeroVariable*>(dialog_.EditCopy()); }
  static bksurface::Surface& Control(InputAeroVar& e) { return e.Plot().Control(); }

  frmInput dialog_;
};

TEST_F(AeroMapEditorTest, TheFirstPlotShowsTheDownforcePageIn2D) {
  auto map = Map(5, 4, 0);
  InputAeroVar& e = Open(*map);
  EXPECT_EQ(e.Grid().PageBoxFixed().count(), 3);
  EXPECT_EQ(e.Grid().PageBoxFixed().itemText(2), "% Front");
  EXPECT_EQ(e.PageShown(), 1);
  EXPECT_EQ(e.PageNameShown(), "Downforce");
  ASSERT_TRUE(e.PlotHasData());
  bksurface::Surface& s = Control(e);
  EXPECT_EQ(s.PlotType(), bksurface::bkcPlotType2D);
  EXPECT_EQ(s.Zoom(), 0.9);
  EXPECT_EQ(s.Axes().XAxis().Title(), "RRH");
  EXPECT_EQ(s.Axes().YAxis().Title(), "FRH");
  EXPECT_TRUE(s.Axes().UseMasterProperties());
  EXPECT_TRUE(s.Axes().KeepXYAspectRatio());
  EXPECT_EQ(s.Axes().LabelsFormatMaster(), env_.Units().Frmt(velmora::eUCDisplacement));
  EXPECT_TRUE(s.Contouring().InterpolateColors());
  EXPECT_TRUE(s.DataSets().Item(0).ViewMain().TransparencyOn());
  editor_testing::SaveEditorPicture(dialog_, "InputAeroVar-2D");

  // 3-D turns by 30 degrees at zoom 1; back to 2-D at zoom 0.9.
  e.Option3D().click();
  EXPECT_EQ(s.PlotType(), bksurface::bkcPlotType3D);
  EXPECT_EQ(s.RotationZ(), 30);
  EXPECT_EQ(s.Zoom(), 1.0);
  EXPECT_TRUE(e.PlotHasData());
  e.Grid().SelectPage(1);  // the box's second entry
  EXPECT_EQ(e.PageShown(), 2);
  EXPECT_EQ(e.PageNameShown(), "Drag");
  EXPECT_EQ(s.PlotType(), bksurface::bkcPlotType3D);
  editor_testing::SaveEditorPicture(dialog_, "InputAeroVar-3D");
  e.Option2D().click();
  EXPECT_EQ(s.PlotType(), bksurface::bkcPlotType2D);
  EXPECT_EQ(s.Zoom(), 0.9);
  EXPECT_EQ(e.PageShown(), 2);
}

TEST_F(AeroMapEditorTest, EveryTextFitsAtTheDefaultFontAndALargerOne) {
  auto map = Map(5, 4, 0);
  map->SetDescription("Ride height map");
  Open(*map);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputAeroVar-fit"), 1);
  dialog_.reject();
  editor_testing::ScaledFont larger(1.25);
  Open(*map);
  EXPECT_EQ(editor_testing::ExpectTextsFitOnEveryPage(dialog_, "InputAeroVar-larger-font"), 1);
  ASSERT_TRUE(dialog_.Editor()->DataSet());
  EXPECT_EQ(Copy().State(), map->State());
}

TEST_F(AeroMapEditorTest, AMapTooSmallToDrawLeavesThePlotResetAndTheTableEditable) {
  auto small = Map(3, 10, 0);
  InputAeroVar& e = Open(*small);
  EXPECT_FALSE(e.PlotHasData());
  EXPECT_EQ(Control(e).PlotType(), bksurface::bkcPlotType3D);  // the control's own default after its reset
  GridModel& m = e.Grid().Model();
  ASSERT_TRUE(m.setData(m.index(3, 1), "7", Qt::EditRole));
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().AeroDataTables()(1, 1, 1), 7);
  // A 4 x 4 map draws.
  auto square = Map(4, 4, 0);
  InputAeroVar& f = Open(*square);
  EXPECT_TRUE(f.PlotHasData());
}

TEST_F(AeroMapEditorTest, RideHeightsCrossInTheUsersUnitsAndAnUntouchedTableIsKeptExactly) {
  auto map = Map(4, 5, 0);
  const std::string before = map->State();
  env_.Units().SetUnits(velmora::eUCDisplacement, velmora::eUCDisplacement_in);
  InputAeroVar& e = Open(*map);
  GridModel& m = e.Grid().Model();
  // Row 2 holds the rear ride heights, column 0 the front ones, in inches.
  EXPECT_NEAR(m.Number(2, 1), 5 / 25.4, 1e-12);
  EXPECT_NEAR(m.Number(3, 0), 10 / 25.4, 1e-12);
  ASSERT_TRUE(e.DataSet());
  EXPECT_EQ(Copy().State(), before);
  // An edit is stored back in millimetres.
  ASSERT_TRUE(m.setData(m.index(2, 1), "1", Qt::EditRole));
  ASSERT_TRUE(e.DataSet());
  EXPECT_NEAR(Copy().AeroDataTables()(0, 1, 1), 25.4, 1e-9);
  EXPECT_NEAR(Copy().AeroDataTables()(2, 0, 1), 20, 1e-9);
}

TEST_F(AeroMapEditorTest, AnEditedCellIsRedrawnAndABadOrdinateEmptiesThePlot) {
  auto map = Map(5, 5, 0);
  InputAeroVar& e = Open(*map);
  GridModel& m = e.Grid().Model();
  ASSERT_TRUE(m.setData(m.index(4, 3), "9", Qt::EditRole));
  EXPECT_TRUE(e.PlotHasData());
  EXPECT_NEAR(Control(e).Axes().ZAxis().Max(), 9, 1.0);
  // A rear ride height that does not increase: nothing is drawn, no error escapes.
  ASSERT_TRUE(m.setData(m.index(2, 3), "1", Qt::EditRole));
  EXPECT_FALSE(e.PlotHasData());
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(AeroMapEditorTest, ThePlotCopiesToTheClipboardAndSavesAsPng) {
  auto map = Map(5, 4, 0);
  InputAeroVar& e = Open(*map);
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(e.PlotCopy());
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), e.Plot().size());
  windows_.fileAnswers = {std::nullopt, scratch_.File("map.png")};
  EXPECT_FALSE(e.PlotSave());
  ASSERT_TRUE(e.PlotSave());
  ASSERT_EQ(windows_.fileRequests.size(), 2u);
  EXPECT_EQ(windows_.fileRequests[0].filter, "PNG files (*.PNG)|*.png");
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString(scratch_.File("map.png")), "PNG"));
  EXPECT_EQ(saved.size(), e.Plot().size());
  // A path that cannot be written is named and nothing is left behind.
  windows_.fileAnswers = {scratch_.File("no-such-folder/map.png")};
  EXPECT_FALSE(e.PlotSave());
  EXPECT_TRUE(Shown("The plot could not be saved as"));
}

TEST_F(AeroMapEditorTest, CancelAfterEditsLeavesTheMapAsItWas) {
  auto map = Map(5, 4, 2);
  const std::string before = map->State();
  InputAeroVar& e = Open(*map);
  GridModel& m = e.Grid().Model();
  ASSERT_TRUE(m.setData(m.index(3, 2), "3", Qt::EditRole));
  e.DescriptionBox().setPlainText("changed");
  e.Action(eActionResize);  // the dialog is not answered: nothing changes
  host_.answer = 6;
  EXPECT_TRUE(dialog_.CloseRequested());
  EXPECT_EQ(map->State(), before);
  // OK stores the edit.
  InputAeroVar& again = Open(*map);
  GridModel& n = again.Grid().Model();
  ASSERT_TRUE(n.setData(n.index(3, 2), "3", Qt::EditRole));
  EXPECT_TRUE(dialog_.EditCommit());
  EXPECT_EQ(map->AeroDataTables()(1, 2, 1), 3);
}

}  // namespace
