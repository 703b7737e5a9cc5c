// The general page and the axes pages: the writing order where an object refuses a value, number
// conversions in both decimal separators, colour and font buttons, enabling rules, each axes and axis
// box bound to its own property.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "PagesTestSupport.h"
#include "control/pages/SubPages.h"
#include "platform/Error.h"

using namespace bksurface;
using namespace bksurface::pages;
using pages_test::Find;
using pages_test::Type;

// Runs the general, axes and axis pages against a new surface. Init binds a page and fills its
// widgets, DataSet writes the widgets to the model, and DataGet fills them again. Edits wait for
// DataSet, except that typing an axis range also switches the axis itself at once. A refused value
// leaves DataSet as a platform::Error, and what was written before it stays written. The table
// tests pair each box with an edit and a reader and leave the comparing to
// ExpectEachBoxOnlyItsOwn.
TEST(PPSurface, ZoomTextThatIsNoNumberStopsTheApplyAtTheZoom) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  PPSurface page(services);
  page.Init(*s);
  // Text that is no number converts to 0, and 0 is the zoom that the surface refuses.
  Type(Find<QLineEdit>(page, "txtZoom"), "abc");
  Find<QRadioButton>(page, "rad2D")->setChecked(true);
  Type(Find<QLineEdit>(page, "txtZRot"), "45");
  Type(Find<QLineEdit>(page, "txtShininess"), "0.125");
  Type(Find<QLineEdit>(page, "txtDataSetCount"), "4");
  // The order of the edits above does not matter, only the order in which DataSet writes: plot
  // type and rotation come before the zoom, shininess and the data set count after it. Moving a
  // write across the zoom changes which of the checks below hold.
  try {
    page.DataSet();
    FAIL() << "zoom 0 accepted";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  EXPECT_EQ(s->PlotType(), bkcPlotType2D);  // written before the zoom
  EXPECT_EQ(s->RotationZ(), 45);
  EXPECT_NE(s->LightingMaterialShininess(), 0.125);  // after it
  // The surface still has the one data set it began with, not the 4 that were typed.
  EXPECT_EQ(s->DataSets().Count(), 1);
}

TEST(PPSurface, WholeNumberBoxesRoundHalvesToEvenInEitherSeparator) {
  pages_test::App();
  for (char separator : {'.', ','}) {
    pages_test::DecimalSeparator sep(separator);
    // The texts are built with the separator under test, because "2.5" would not read as a number
    // while the comma is active.
    const QString half = separator == '.' ? "2.5" : "2,5";
    const QString threeHalf = separator == '.' ? "3.5" : "3,5";
    auto s = pages_test::NewSurface();
    pages_test::ScriptedServices services;
    PPSurface page(services);
    page.Init(*s);
    Type(Find<QLineEdit>(page, "txtXRot"), half);
    Type(Find<QLineEdit>(page, "txtYRot"), threeHalf);
    // The offset is no whole-number box: it keeps its fraction, where the rotations are rounded.
    Type(Find<QLineEdit>(page, "txtHPosition"), separator == '.' ? "0.75" : "0,75");
    page.DataSet();
    // Filling the boxes again makes the texts below show what the surface stored, 2 for the typed
    // 2.5.
    page.DataGet();
    EXPECT_EQ(s->RotationX(), 2) << separator;
    EXPECT_EQ(s->RotationY(), 4) << separator;
    EXPECT_EQ(s->OffsetHorizontal(), 0.75) << separator;
    EXPECT_EQ(Find<QLineEdit>(page, "txtXRot")->text(), "2");
    EXPECT_EQ(Find<QLineEdit>(page, "txtHPosition")->text(), separator == '.' ? "0.75" : "0,75");
  }
}

TEST(PPSurface, DataSetCountBelowOneLeavesTheCount) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // Starting at 2 tells a count that was kept from one that was raised to a minimum of 1.
  s->DataSets().SetCount(2);
  PPSurface page(services);
  page.Init(*s);
  // "abc" converts to 0 and so takes the same path as "0". Unlike a zoom of 0 these counts raise
  // no error: DataSet skips them and puts the stored count back into the box.
  for (const char* text : {"0", "-3", "abc"}) {
    Type(Find<QLineEdit>(page, "txtDataSetCount"), text);
    page.DataSet();
    EXPECT_EQ(s->DataSets().Count(), 2) << text;
    EXPECT_EQ(Find<QLineEdit>(page, "txtDataSetCount")->text(), "2") << text;
  }
  Type(Find<QLineEdit>(page, "txtDataSetCount"), "3");
  page.DataSet();
  EXPECT_EQ(s->DataSets().Count(), 3);
}

TEST(PPSurface, ColourAndFontButtonsRaiseChangedOnlyForANewValue) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // PageFont carries name, size, bold and italic but no underline, so a header font with underline
  // set shows whether applying the page's font disturbs the rest.
  s->Header().Font().SetUnderline(true);
  PPSurface page(services);
  page.Init(*s);
  QSignalSpy changed(&page, &SubPage::Changed);
  auto* back = Find<ColorSwatch>(page, "labSurfaceBackColor");
  const int32_t old = back->Color();
  // Each click takes the next answer: a cancelled chooser, the colour already shown, then a new
  // one.
  services.colors = {std::nullopt, old, 0x00336699};
  for (int i = 0; i < 2; ++i) Find<QPushButton>(page, "cmdSurfaceBackColor")->click();  // cancel, same
  EXPECT_EQ(changed.count(), 0);
  Find<QPushButton>(page, "cmdSurfaceBackColor")->click();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(back->Color(), 0x00336699);
  EXPECT_NE(s->BackColor(), 0x00336699);  // reaches the control on Apply only

  // The other attributes are copied from the header, so the size is the only difference, two whole
  // units up (20000 ten-thousandths). The font therefore counts as new whatever the default is.
  PageFont font;
  font.name = s->Header().Font().Name();
  font.sizeTenThousandths = s->Header().Font().SizeTenThousandths() + 20000;
  font.bold = s->Header().Font().Bold();
  font.italic = s->Header().Font().Italic();
  services.fonts = {font};
  Find<QPushButton>(page, "cmdTitleFont")->click();
  EXPECT_EQ(changed.count(), 2);
  // One DataSet carries both pending choices, the colour and the font, to the surface.
  page.DataSet();
  EXPECT_EQ(s->BackColor(), 0x00336699);
  EXPECT_EQ(s->Header().Font().SizeTenThousandths(), font.sizeTenThousandths);
  EXPECT_TRUE(s->Header().Font().Underline());  // not the page's to touch
}

TEST(PPSurface, PlotTypeAndTabs) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  PPSurface page(services);
  s->SetPlotType(bkcPlotType2D);
  page.Init(*s);
  EXPECT_TRUE(Find<QRadioButton>(page, "rad2D")->isChecked());
  // The page does not follow the surface by itself here; DataGet is called to bring the option
  // buttons up to date.
  s->SetPlotType(bkcPlotType3D);
  page.DataGet();
  EXPECT_TRUE(Find<QRadioButton>(page, "rad3D")->isChecked());
  // Qt reports a widget as visible only when its ancestors are shown too. Without this call the
  // checks for a visible frame would fail on either tab.
  page.show();
  auto* tabs = Find<QTabWidget>(page, "tabMain");
  // Tab 1 belongs to fraGeneral and tab 0 to fraAppearance, and exactly one of the two frames may
  // show at a time.
  tabs->setCurrentIndex(1);
  EXPECT_FALSE(Find<QWidget>(page, "fraAppearance")->isVisible());
  EXPECT_TRUE(Find<QWidget>(page, "fraGeneral")->isVisible());
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(Find<QWidget>(page, "fraAppearance")->isVisible());
  EXPECT_FALSE(Find<QWidget>(page, "fraGeneral")->isVisible());
  // Switching tabs is display only and must not alter the plot type.
  EXPECT_EQ(s->PlotType(), bkcPlotType3D);
}

TEST(PPAxes, MasterSettingsAndScalesRoundTrip) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  PPAxes page(services);
  page.Init(*s);
  Type(Find<QLineEdit>(page, "txtYScale"), "1.5");
  Find<QCheckBox>(page, "chkKeepXYRatio")->setChecked(!s->Axes().KeepXYAspectRatio());
  // This has to be read before DataSet, while the axes still hold the old value. Afterwards the
  // same expression would give the opposite of what was applied.
  const bool keep = !s->Axes().KeepXYAspectRatio();
  Find<QCheckBox>(page, "chkUseMasterPropertiesAxes")->setChecked(false);
  page.DataSet();
  EXPECT_EQ(s->Axes().YAxis().Zoom(), 1.5);
  EXPECT_EQ(s->Axes().KeepXYAspectRatio(), keep);
  EXPECT_FALSE(s->Axes().UseMasterProperties());
}

namespace {
// The order of the members matters: page is built from services, so services must come first, and
// on destruction the page goes before the services and the surface. Create the application before
// a fixture, because the page is a widget and Qt needs the application object to exist.
struct AxisFixture {
  std::unique_ptr<Surface> s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  PPAxis page{services};
  // Looks the axis up anew on each call, so the tests read the live Z axis of the surface and not
  // a copy.
  Axis& axis() { return s->Axes().ZAxis(); }
};
}  // namespace

TEST(PPAxis, CountOfZeroFailsAfterTheRangeAndTheIntervalType) {
  pages_test::App();
  AxisFixture f;
  // Both starting modes differ from the ones picked below, so the final checks can only hold if
  // DataSet wrote them.
  f.axis().SetAutoRangeType(bkcAutoRangeExact);
  f.axis().SetMajorIntervalType(bkcIntervalTypeByIntervalCount);
  f.page.Init(*f.s, f.axis());
  Find<QRadioButton>(f.page, "optAxisAutoIntervalByInterval")->setChecked(true);
  // By interval, the count box is disabled, yet its text is still applied: the 0 typed into it
  // next is what the axis refuses.
  EXPECT_FALSE(Find<QLineEdit>(f.page, "txtAutoIntervalCount")->isEnabled());
  Type(Find<QLineEdit>(f.page, "txtAutoIntervalCount"), "0");
  Find<QRadioButton>(f.page, "optAxisAutoRangeRounded")->setChecked(true);
  try {
    f.page.DataSet();
    FAIL() << "count 0 accepted";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 5);
    // The source shows that the refusal comes from the axis and passes through the page unchanged.
    EXPECT_EQ(e.Source(), "bkSurface.Axis");
  }
  // Nothing is rolled back: the range mode and the interval type were written before the count
  // failed.
  EXPECT_EQ(f.axis().AutoRangeType(), bkcAutoRangeRounded);
  EXPECT_EQ(f.axis().MajorIntervalType(), bkcIntervalTypeByInterval);
}

TEST(PPAxis, TypingARangeTurnsAutoRangeOffAtOnceLoadingDoesNot) {
  pages_test::App();
  AxisFixture f;
  f.axis().SetAutoRangeType(bkcAutoRangeExact);
  f.page.Init(*f.s, f.axis());
  EXPECT_EQ(f.axis().AutoRangeType(), bkcAutoRangeExact);  // DataGet filled the boxes
  EXPECT_FALSE(Find<QLineEdit>(f.page, "txtMax")->isEnabled());
  // Picking the option opens the range boxes at once, although the axis itself keeps its mode.
  Find<QRadioButton>(f.page, "optAxisAutoRangeOff")->setChecked(true);
  EXPECT_TRUE(Find<QLineEdit>(f.page, "txtMax")->isEnabled());
  EXPECT_EQ(f.axis().AutoRangeType(), bkcAutoRangeExact);  // an option is pending until Apply
  Type(Find<QLineEdit>(f.page, "txtMax"), "12");
  EXPECT_EQ(f.axis().AutoRangeType(), bkcAutoRangeOff);  // the edit switched the axis itself
  f.axis().SetAutoRangeType(bkcAutoRangeRounded);
  // Loading puts text into the same boxes as typing does. If that counted as an edit, the axis
  // would drop from Rounded to Off here.
  f.page.DataGet();
  EXPECT_EQ(f.axis().AutoRangeType(), bkcAutoRangeRounded);
  EXPECT_TRUE(Find<QRadioButton>(f.page, "optAxisAutoRangeRounded")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>(f.page, "txtMin")->isEnabled());
}

TEST(PPAxis, MasterPropertiesDisableTheOverriddenControlsAtBindingOnly) {
  pages_test::App();
  AxisFixture f;
  // These controls are locked while the axes use their master properties. The title text is not
  // among them, since it stays editable for the single axis.
  const char* overridden[] = {"chkLabelsVisible", "txtLabelFormat", "cmdLabelFont",
                              "cmdFormatLine",    "cmdTitleFont",   "chkTitleVisible"};
  f.s->Axes().SetUseMasterProperties(true);
  f.page.Init(*f.s, f.axis());
  for (const char* name : overridden) EXPECT_FALSE(Find<QWidget>(f.page, name)->isEnabled()) << name;
  EXPECT_TRUE(Find<QWidget>(f.page, "txtTitle")->isEnabled());
  f.s->Axes().SetUseMasterProperties(false);
  // Reloading is not enough to unlock the controls: DataGet leaves the enabling as it was, and a
  // new Init works it out again.
  f.page.DataGet();
  EXPECT_FALSE(Find<QWidget>(f.page, "cmdFormatLine")->isEnabled());
  f.page.Init(*f.s, f.axis());
  for (const char* name : overridden) EXPECT_TRUE(Find<QWidget>(f.page, name)->isEnabled()) << name;
}

TEST(PPAxis, AfterApplyThePageShowsWhatTheAxisStored) {
  pages_test::App();
  AxisFixture f;
  f.page.Init(*f.s, f.axis());
  Find<QRadioButton>(f.page, "optAxisAutoRangeOff")->setChecked(true);
  Type(Find<QLineEdit>(f.page, "txtMin"), "-2");
  Type(Find<QLineEdit>(f.page, "txtMax"), "8");
  Find<QRadioButton>(f.page, "optAxisAutoIntervalByIntervalCount")->setChecked(true);
  // The count is a whole number, so 4.5 goes to the even neighbour 4. The box shows "4" further
  // down without a call to DataGet, which means DataSet reloads the page after writing.
  Type(Find<QLineEdit>(f.page, "txtAutoIntervalCount"), "4.5");
  Type(Find<QLineEdit>(f.page, "txtTitle"), "Ride height");
  f.page.DataSet();
  EXPECT_EQ(f.axis().Min(), -2.0);
  EXPECT_EQ(f.axis().Max(), 8.0);
  EXPECT_EQ(f.axis().MajorIntervalCount(), 4);
  EXPECT_EQ(f.axis().Title(), "Ride height");
  EXPECT_EQ(Find<QLineEdit>(f.page, "txtAutoIntervalCount")->text(), "4");
  // Counting intervals disables the interval box, the mirror image of the count box being disabled
  // by interval.
  EXPECT_FALSE(Find<QLineEdit>(f.page, "txtInterval")->isEnabled());
}

using pages_test::BoundCase;
using pages_test::ExpectEachBoxOnlyItsOwn;
using pages_test::Flip;
using pages_test::Typed;
namespace {
// Gives the table readers one common result type: flags, enumerators and whole numbers convert to
// double on the way in. The text has six decimals, so values that differ by less than about a
// millionth can look equal; edits in the tables need bigger steps.
std::string Text(double value) { return std::to_string(value); }
}  // namespace

TEST(PPAxes, EachBoxAppliesItsOwnPropertyOnly) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  using C = BoundCase<PPAxes>;
  // Each row names a box, an edit for it and a reader of the property behind it. The three scales
  // get different values, so a box bound to the wrong axis cannot pass by chance.
  const std::vector<C> cases = {
      {"txtXScale", Typed<PPAxes>("txtXScale", "2.5"), [](const Surface& x) { return Text(x.Axes().XAxis().Zoom()); }},
      {"txtYScale", Typed<PPAxes>("txtYScale", "3.5"), [](const Surface& x) { return Text(x.Axes().YAxis().Zoom()); }},
      {"txtZScale", Typed<PPAxes>("txtZScale", "4.5"), [](const Surface& x) { return Text(x.Axes().ZAxis().Zoom()); }},
      {"chkKeepXYRatio", Flip<PPAxes>("chkKeepXYRatio"),
       [](const Surface& x) { return Text(x.Axes().KeepXYAspectRatio()); }},
      {"chkLabelsVisible", Flip<PPAxes>("chkLabelsVisible"),
       [](const Surface& x) { return Text(x.Axes().LabelsVisibleMaster()); }},
      {"chkTitleVisible", Flip<PPAxes>("chkTitleVisible"),
       [](const Surface& x) { return Text(x.Axes().TitleVisibleMaster()); }},
      {"chkUseMasterPropertiesAxes", Flip<PPAxes>("chkUseMasterPropertiesAxes"),
       [](const Surface& x) { return Text(x.Axes().UseMasterProperties()); }},
  };
  ExpectEachBoxOnlyItsOwn(*s, cases, [&s](PPAxes& page) { page.Init(*s); });
}

TEST(PPAxis, EachBoxAppliesItsOwnPropertyOnly) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  // With master properties on, the label and title boxes would be disabled, so this must be
  // cleared before a page is bound.
  s->Axes().SetUseMasterProperties(false);
  Axis& axis = s->Axes().YAxis();
  // Typing into txtMin or txtMax turns auto range off. Starting at Off keeps that side effect from
  // counting as a second change.
  axis.SetAutoRangeType(bkcAutoRangeOff);
  axis.SetMajorIntervalType(bkcIntervalTypeByInterval);
  axis.SetDataRange(1.0, 0.0);  // no data: the scale stays as stored
  using C = BoundCase<PPAxis>;
  // Turns a getter into a reader for the Y axis. The pointer type accepts only const getters that
  // return double, so the count, the texts and the flags have lambdas of their own.
  const auto of = [](double (Axis::*get)() const) {
    return [get](const Surface& x) { return Text((x.Axes().YAxis().*get)()); };
  };
  const std::vector<C> cases = {
      {"txtMin", Typed<PPAxis>("txtMin", "-3"), of(&Axis::Min)},
      {"txtMax", Typed<PPAxis>("txtMax", "7"), of(&Axis::Max)},
      {"txtInterval", Typed<PPAxis>("txtInterval", "2"), of(&Axis::MajorInterval)},
      {"txtAutoIntervalCount", Typed<PPAxis>("txtAutoIntervalCount", "6"),
       [](const Surface& x) { return Text(x.Axes().YAxis().MajorIntervalCount()); }},
      {"txtLabelFormat", Typed<PPAxis>("txtLabelFormat", "0.0"),
       [](const Surface& x) { return x.Axes().YAxis().LabelsFormat(); }},
      {"chkLabelsVisible", Flip<PPAxis>("chkLabelsVisible"),
       [](const Surface& x) { return Text(x.Axes().YAxis().LabelsVisible()); }},
      {"txtTitle", Typed<PPAxis>("txtTitle", "Camber"), [](const Surface& x) { return x.Axes().YAxis().Title(); }},
      {"chkTitleVisible", Flip<PPAxis>("chkTitleVisible"),
       [](const Surface& x) { return Text(x.Axes().YAxis().TitleVisible()); }},
  };
  // Binding is passed in as a function because this page needs an axis besides the surface, while
  // the other two need the surface alone.
  ExpectEachBoxOnlyItsOwn(*s, cases, [&s, &axis](PPAxis& page) { page.Init(*s, axis); });
  // None of the edits, the typed range included, may have moved the two modes set at the start.
  EXPECT_EQ(axis.AutoRangeType(), bkcAutoRangeOff);
  EXPECT_EQ(axis.MajorIntervalType(), bkcIntervalTypeByInterval);
}

namespace {
// The index is the position in the list, not the item's data. The returned function keeps the name
// pointer and not a copy of the text, so pass a string literal or something else that outlives it;
// the same holds for the two helpers below.
template <class Page>
std::function<void(Page&)> Chosen(const char* name, int index) {
  return [name, index](Page& page) { Find<QComboBox>(page, name)->setCurrentIndex(index); };
}
// Ticking an option that is already set changes nothing, so a row using this needs a surface that
// starts in another mode.
template <class Page>
std::function<void(Page&)> Picked(const char* name) {
  return [name](Page& page) { Find<QRadioButton>(page, name)->setChecked(true); };
}
// Sets the swatch directly and goes round the colour button, so the tables need no scripted
// chooser answers.
template <class Page>
std::function<void(Page&)> Painted(const char* name, int32_t color) {
  return [name, color](Page& page) { Find<ColorSwatch>(page, name)->SetColor(color); };
}
}  // namespace

// Every box of the general page stands for one property of the control, its legend, its cursor or its
// header: editing it alone and applying changes that property and no other.
TEST(PPSurface, EachBoxAppliesItsOwnPropertyOnly) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  using C = BoundCase<PPSurface>;
  // Values in related rows differ on purpose: the two colours, the three cursor coordinates and
  // the three rotations would otherwise hide a swapped binding. The rotation readers cast const
  // away to call their getters; the surface itself is not a const object, so the cast is well
  // defined.
  const std::vector<C> cases = {
      {"chkAutoRefresh", Flip<PPSurface>("chkAutoRefresh"), [](const Surface& x) { return Text(x.AutoRefresh()); }},
      {"cboAppearance", Chosen<PPSurface>("cboAppearance", 0), [](const Surface& x) { return Text(x.Appearance()); }},
      {"cboBorderStyle", Chosen<PPSurface>("cboBorderStyle", 1), [](const Surface& x) { return Text(x.BorderStyle()); }},
      {"txtHPosition", Typed<PPSurface>("txtHPosition", "12"),
       [](const Surface& x) { return Text(x.OffsetHorizontal()); }},
      {"txtVPosition", Typed<PPSurface>("txtVPosition", "-8"), [](const Surface& x) { return Text(x.OffsetVertical()); }},
      {"chkEnabled", Flip<PPSurface>("chkEnabled"), [](const Surface& x) { return Text(x.Enabled()); }},
      {"labSurfaceForeColor", Painted<PPSurface>("labSurfaceForeColor", 0x00123456),
       [](const Surface& x) { return Text(x.ForeColor()); }},
      {"labSurfaceBackColor", Painted<PPSurface>("labSurfaceBackColor", 0x00654321),
       [](const Surface& x) { return Text(x.BackColor()); }},
      {"chkLegendVisible", Flip<PPSurface>("chkLegendVisible"), [](const Surface& x) { return Text(x.Legend().Visible()); }},
      {"chkCursorVisible", Flip<PPSurface>("chkCursorVisible"), [](const Surface& x) { return Text(x.Cursor().Visible()); }},
      {"txtCursorX", Typed<PPSurface>("txtCursorX", "1.5"), [](const Surface& x) { return Text(x.Cursor().XValue()); }},
      {"txtCursorY", Typed<PPSurface>("txtCursorY", "2.5"), [](const Surface& x) { return Text(x.Cursor().YValue()); }},
      {"txtCursorZ", Typed<PPSurface>("txtCursorZ", "3.5"), [](const Surface& x) { return Text(x.Cursor().ZValue()); }},
      {"optCursorModeManual", Picked<PPSurface>("optCursorModeManual"),
       [](const Surface& x) { return Text(x.Cursor().Mode()); }},
      {"txtPlotTitle", Typed<PPSurface>("txtPlotTitle", "Grip map"), [](const Surface& x) { return x.Header().Text(); }},
      {"chkTitleVisible", Flip<PPSurface>("chkTitleVisible"), [](const Surface& x) { return Text(x.Header().Visible()); }},
      {"txtXRot", Typed<PPSurface>("txtXRot", "45"),
       [](const Surface& x) { return Text(const_cast<Surface&>(x).RotationX()); }},
      {"txtYRot", Typed<PPSurface>("txtYRot", "10"),
       [](const Surface& x) { return Text(const_cast<Surface&>(x).RotationY()); }},
      {"txtZRot", Typed<PPSurface>("txtZRot", "20"),
       [](const Surface& x) { return Text(const_cast<Surface&>(x).RotationZ()); }},
      {"rad2D", Picked<PPSurface>("rad2D"), [](const Surface& x) { return Text(x.PlotType()); }},
      {"txtZoom", Typed<PPSurface>("txtZoom", "2.5"), [](const Surface& x) { return Text(x.Zoom()); }},
      {"chkLightingOn", Flip<PPSurface>("chkLightingOn"), [](const Surface& x) { return Text(x.LightingOn()); }},
      {"txtSpotlightIntensity", Typed<PPSurface>("txtSpotlightIntensity", "0.25"),
       [](const Surface& x) { return Text(x.LightingIntensitySpotlight()); }},
      {"txtAmbientIntensity", Typed<PPSurface>("txtAmbientIntensity", "0.75"),
       [](const Surface& x) { return Text(x.LightingIntensityAmbient()); }},
      {"txtShininess", Typed<PPSurface>("txtShininess", "0.125"),
       [](const Surface& x) { return Text(x.LightingMaterialShininess()); }},
      {"txtDataSetCount", Typed<PPSurface>("txtDataSetCount", "3"), [](const Surface& x) { return Text(x.DataSets().Count()); }},
  };
  ExpectEachBoxOnlyItsOwn(*s, cases, [&s](PPSurface& page) { page.Init(*s); });
}

// What the general page applied, it shows again when bound anew: each box reads the property it writes.
TEST(PPSurface, ABoundPageShowsTheValuesItApplied) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  {
    // This page is gone before the second one is made, so the second can take its values only from
    // the surface and not from leftover widget state.
    PPSurface page(services);
    page.Init(*s);
    Type(Find<QLineEdit>(page, "txtHPosition"), "12");
    Type(Find<QLineEdit>(page, "txtCursorY"), "2.5");
    Type(Find<QLineEdit>(page, "txtPlotTitle"), "Grip map");
    Type(Find<QLineEdit>(page, "txtZRot"), "20");
    Type(Find<QLineEdit>(page, "txtAmbientIntensity"), "0.75");
    Find<ColorSwatch>(page, "labSurfaceForeColor")->SetColor(0x00123456);
    // The opposite of the current state is applied, so a page that showed only a default would be
    // caught by the last check.
    Find<QCheckBox>(page, "chkLegendVisible")->setChecked(!s->Legend().Visible());
    page.DataSet();
  }
  PPSurface again(services);
  again.Init(*s);
  EXPECT_EQ(Find<QLineEdit>(again, "txtHPosition")->text(), "12");
  EXPECT_EQ(Find<QLineEdit>(again, "txtCursorY")->text(), "2.5");
  EXPECT_EQ(Find<QLineEdit>(again, "txtPlotTitle")->text(), "Grip map");
  EXPECT_EQ(Find<QLineEdit>(again, "txtZRot")->text(), "20");
  EXPECT_EQ(Find<QLineEdit>(again, "txtAmbientIntensity")->text(), "0.75");
  EXPECT_EQ(Find<ColorSwatch>(again, "labSurfaceForeColor")->Color(), 0x00123456);
  EXPECT_EQ(Find<QCheckBox>(again, "chkLegendVisible")->isChecked(), s->Legend().Visible());
}
