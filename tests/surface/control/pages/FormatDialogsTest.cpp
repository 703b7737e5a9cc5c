// The line, label and data-marker dialogs: loading leaves Apply disabled, Apply and OK write and
// redraw, Cancel writes nothing and undoes no earlier Apply, the nested line dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "PagesTestSupport.h"
#include "format/Line.h"
#include "format/Marker.h"
#include "format/View.h"
#include "control/pages/FormatDialogs.h"
#include "control/pages/SubPages.h"

using namespace bksurface;
using namespace bksurface::pages;
using pages_test::Find;
using pages_test::Type;

// Plays a user at the format dialogs: widgets are found by object name, typed into and clicked,
// while a scripted services object supplies the colour choices and the dialog runs. A test either
// binds a dialog to its object and the surface itself, or calls the static Raise, where the onExec
// callback acts inside the running dialog and its return value is the outcome. Edits stay in the
// widgets until Apply or OK is clicked, so the checks read the format object afterwards. The
// callback has to be set before anything that runs a dialog.
TEST(frmLine, OpensWithTheLinesValuesAndApplyDisabled) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Line& line = s->Cursor().Line();
  line.SetColor(0x00A0B0C0);
  line.SetDrawStyle(bkcDrawStyleDot);
  line.SetWidth(3);
  frmLine dialog(services);
  dialog.Bind(line, *s);
  EXPECT_EQ(dialog.windowTitle(), "Line");
  EXPECT_EQ(Find<ColorSwatch>(dialog, "labColor")->Color(), 0x00A0B0C0);
  EXPECT_EQ(Find<QComboBox>(dialog, "lstStyle")->currentText(), "bkcDrawStylDot");
  EXPECT_EQ(Find<QLineEdit>(dialog, "txtWidth")->text(), "3");
  EXPECT_FALSE(dialog.Changed());
  EXPECT_FALSE(Find<QPushButton>(dialog, "cmdApply")->isEnabled());
  // The same colour again, or a cancelled chooser, leaves Apply as it was.
  services.colors = {0x00A0B0C0, std::nullopt};
  Find<QPushButton>(dialog, "cmdColor")->click();
  Find<QPushButton>(dialog, "cmdColor")->click();
  EXPECT_FALSE(Find<QPushButton>(dialog, "cmdApply")->isEnabled());
  // Position 4 must apply as bkcDrawStyleDashDotDot, so this fixes the order of the list as well
  // as the enabling of Apply.
  Find<QComboBox>(dialog, "lstStyle")->setCurrentIndex(4);
  EXPECT_TRUE(Find<QPushButton>(dialog, "cmdApply")->isEnabled());
  Find<QPushButton>(dialog, "cmdApply")->click();
  EXPECT_EQ(line.DrawStyle(), bkcDrawStyleDashDotDot);
  EXPECT_FALSE(Find<QPushButton>(dialog, "cmdApply")->isEnabled());
}

TEST(frmLine, WidthTextRoundsHalvesToEvenAndNoNumberLeavesTheWidth) {
  pages_test::App();
  // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that does not read in the
  // active separator, such as "3.5" under a comma, is dropped without a message.
  const struct {
    char separator;
    const char* text;
    int32_t width;
  } cases[] = {{'.', "2.5", 2}, {'.', "3.5", 4}, {',', "2,5", 2}, {',', "3,5", 4},
               {'.', "abc", 7}, {'.', "", 7},   {',', "3.5", 7}, {'.', "5", 5}};
  for (const auto& c : cases) {
    pages_test::DecimalSeparator sep(c.separator);
    auto s = pages_test::NewSurface();
    pages_test::ScriptedServices services;
    Line& line = s->Cursor().Line();
    // 7 differs from the converted results 2, 4 and 5, so a width still at 7 shows that the text
    // was not taken as a number.
    line.SetWidth(7);
    frmLine dialog(services);
    dialog.Bind(line, *s);
    Type(Find<QLineEdit>(dialog, "txtWidth"), c.text);
    Find<QPushButton>(dialog, "cmdApply")->click();
    EXPECT_EQ(line.Width(), c.width) << c.separator << " " << c.text;
    EXPECT_TRUE(services.messages.empty());
  }
}

TEST(frmLine, CancelKeepsWhatApplyWroteAndWritesNothingElse) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Line& line = s->Faces().EdgeLineMaster();
  line.SetWidth(1);
  // The 4 is applied, the 9 is still pending when the dialog is closed, so the line must end at 4
  // and neither at 9 nor back at the first width of 1.
  services.onExec = [&](QDialog& d) {
    Type(Find<QLineEdit>(d, "txtWidth"), "4");
    Find<QPushButton>(d, "cmdApply")->click();
    Type(Find<QLineEdit>(d, "txtWidth"), "9");
    Find<QPushButton>(d, "cmdClose")->click();
    return d.result();
  };
  frmLine::Raise(services, line, *s);
  EXPECT_EQ(services.execCount, 1);
  EXPECT_EQ(line.Width(), 4);
}

TEST(frmLine, ApplyWithEveryFieldPutBackStillWritesAllFields) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Line& line = s->Axes().AxisLineMaster();
  std::vector<std::string> written;
  line.PropertyChanged.Subscribe([&](const std::string& name) { written.push_back(name); });
  frmLine dialog(services);
  dialog.Bind(line, *s);
  Type(Find<QLineEdit>(dialog, "txtWidth"), "8");
  // The changed flag follows the act of editing, not a comparison of values: going to 8 and back
  // to the stored width leaves it set.
  Type(Find<QLineEdit>(dialog, "txtWidth"), QString::number(line.Width()));
  ASSERT_TRUE(dialog.Changed());
  Find<QPushButton>(dialog, "cmdApply")->click();
  // Apply writes in this fixed order, and PropertyChanged is raised for each field although the
  // values equal the stored ones.
  EXPECT_EQ(written, (std::vector<std::string>{"Color", "DrawStyle", "Width"}));
}

TEST(frmDataMarkers, ShapeByItemDataSizeAndOk) {
  pages_test::App();
  for (char separator : {'.', ','}) {
    pages_test::DecimalSeparator sep(separator);
    auto s = pages_test::NewSurface();
    pages_test::ScriptedServices services;
    View& view = s->DataSets().Item(0).ViewMain();
    Marker& marker = view.DataMarkersMaster();
    marker.SetShape(bkcMarkerShape2DCircle);
    // This sum is 0.30000000000000004 as a double. A box that showed only fifteen digits would
    // hand back 0.3 and fail the exact comparison after OK.
    marker.SetSize(0.1 + 0.2);
    services.onExec = [&](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Data Markers");
      EXPECT_EQ(Find<QComboBox>(d, "lstStyle")->currentText(), "2D Circle");
      EXPECT_FALSE(Find<QPushButton>(d, "cmdApply")->isEnabled());
      Find<QComboBox>(d, "lstStyle")->setCurrentText("2D Plus");
      Find<QPushButton>(d, "cmdOk")->click();
      return d.result();
    };
    frmDataMarkers::Raise(services, view, *s);
    EXPECT_EQ(marker.Shape(), bkcMarkerShape2DPlus);
    EXPECT_EQ(marker.Size(), 0.1 + 0.2) << separator;  // the size box gives the value back unchanged
    // The callback returns without closing the dialog, since Apply alone has to write. Compare the
    // line width, where text that is no number keeps the old value.
    services.onExec = [&](QDialog& d) {
      Type(Find<QLineEdit>(d, "txtSize"), "abc");
      Find<QPushButton>(d, "cmdApply")->click();
      return 0;
    };
    frmDataMarkers::Raise(services, view, *s);
    EXPECT_EQ(marker.Size(), 0.0);  // a size that is no number is written as 0
  }
}

TEST(frmLabel, EdgeLineThroughTheNestedDialogStaysAfterCancel) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  View& view = s->DataSets().Item(0).ViewMain();
  const bool fill = view.ContourLabelsFillVisible();
  view.ContourLabelsEdgeLine().SetWidth(1);
  int depth = 0;
  // One callback serves both dialogs. The click on cmdEdgeFormat enters it again while the outer
  // call is still running, so depth must already be raised by then; otherwise the line dialog
  // would take the label branch.
  services.onExec = [&](QDialog& d) {
    if (depth++ == 0) {
      EXPECT_EQ(d.windowTitle(), "Label");
      Find<QCheckBox>(d, "chkFillVisible")->setChecked(!fill);
      Find<QPushButton>(d, "cmdEdgeFormat")->click();  // runs the line dialog below
      // The check box has already set the flag, and coming back from the line dialog must not
      // clear it.
      EXPECT_TRUE(static_cast<FormatDialog&>(d).Changed());
      Find<QPushButton>(d, "cmdClose")->click();
    } else {
      EXPECT_EQ(d.windowTitle(), "Line");
      Type(Find<QLineEdit>(d, "txtWidth"), "5");
      Find<QPushButton>(d, "cmdOK")->click();
    }
    return d.result();
  };
  frmLabel::Raise(services, view, *s);
  EXPECT_EQ(services.execCount, 2);
  // The inner OK wrote straight to the line, so the outer Cancel does not bring back the width of
  // 1.
  EXPECT_EQ(view.ContourLabelsEdgeLine().Width(), 5);
  EXPECT_EQ(view.ContourLabelsFillVisible(), fill);  // the outer dialog was cancelled
}

TEST(frmLabel, FillColourAndVisibilityOnApply) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  View& view = s->DataSets().Item(0).ViewBottom();
  frmLabel dialog(services);
  dialog.Bind(view, *s);
  services.colors = {0x00445566};
  Find<QPushButton>(dialog, "cmdColor")->click();
  EXPECT_TRUE(dialog.Changed());
  // Taking the opposite of the stored state makes sure the box really changes, whatever the
  // default is.
  const bool edge = !view.ContourLabelsEdgeVisible();
  Find<QCheckBox>(dialog, "chkEdgeVisible")->setChecked(edge);
  Find<QPushButton>(dialog, "cmdApply")->click();
  EXPECT_EQ(view.ContourLabelsFillColor(), 0x00445566);
  EXPECT_EQ(view.ContourLabelsEdgeVisible(), edge);
  EXPECT_FALSE(dialog.Changed());
}

TEST(PageFormatButtons, OpenTheLineDialogOnTheNamedLineAtOnce) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  View& view = s->DataSets().Item(0).ViewMain();
  PPView page(services);
  page.Init(*s, view);
  services.onExec = [&](QDialog& d) {
    Type(Find<QLineEdit>(d, "txtWidth"), "6");
    Find<QPushButton>(d, "cmdOK")->click();
    return d.result();
  };
  // No DataSet follows the clicks: the width reaches the line while the dialog runs, without an
  // Apply on the page.
  Find<QPushButton>(page, "cmdFormatUserHullLine")->click();
  EXPECT_EQ(view.UserHullLine().Width(), 6);
  Find<QPushButton>(page, "cmdFormatMeshLine")->click();
  EXPECT_EQ(view.MeshLine().Width(), 6);
  EXPECT_EQ(services.execCount, 2);
}
