// Axes: the masters pushed into the three axes, their events, the defaults and persistence.
#include <gtest/gtest.h>

#include "../../format/Recorder.h"
#include "TestSupport.h"
#include "control/axes/Axes.h"
#include "format/PropertyBag.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

struct DefaultAxes : Axes {
  DefaultAxes() { ApplyDefaults(); }
};

}  // namespace

TEST(Axes, DefaultsPushTheMastersIntoTheAxes) {
  Axes axes;
  Recorder p(axes.PropertyChanged), f(axes.FontChanged);
  axes.ApplyDefaults();
  EXPECT_TRUE(p.names.empty());
  EXPECT_TRUE(f.names.empty());
  EXPECT_EQ(axes.XAxis().Title(), "X");
  EXPECT_EQ(axes.YAxis().Title(), "Y");
  EXPECT_EQ(axes.ZAxis().Title(), "Z");
  for (Axis* a : {&axes.XAxis(), &axes.YAxis(), &axes.ZAxis()}) {
    EXPECT_EQ(a->AxisLine().Width(), 1);  // the master's, although an axis' own default is 2
    EXPECT_EQ(a->LabelsFormat(), "0.00");
    EXPECT_TRUE(a->TitleFont().Bold());
  }
  EXPECT_TRUE(axes.UseMasterProperties());
  EXPECT_FALSE(axes.KeepXYAspectRatio());
}

TEST(Axes, MasteredAxisSettingsIgnoreDirectLetsUntilTheMastersAreOff) {
  DefaultAxes axes;
  axes.XAxis().SetLabelsFormat("0.0");
  EXPECT_EQ(axes.XAxis().LabelsFormat(), "0.00");
  axes.XAxis().AxisLine().SetColor(255);  // put back at once
  EXPECT_EQ(axes.XAxis().AxisLine().Color(), 0);

  axes.SetUseMasterProperties(false);
  axes.XAxis().SetLabelsFormat("0.0");
  axes.XAxis().SetLabelsVisible(false);
  axes.YAxis().AxisLine().SetWidth(4);
  axes.ZAxis().TitleFont().SetName("Courier");
  EXPECT_EQ(axes.XAxis().LabelsFormat(), "0.0");
  Recorder p(axes.PropertyChanged);
  axes.SetLabelsFormatMaster("0.000");
  EXPECT_EQ(p.Take(), Names{"LabelFormatMaster"});
  EXPECT_EQ(axes.XAxis().LabelsFormat(), "0.0");  // no axis changes

  axes.SetUseMasterProperties(true);
  EXPECT_EQ(p.Take(), Names{"UseMasterProperties"});
  for (Axis* a : {&axes.XAxis(), &axes.YAxis(), &axes.ZAxis()}) {
    EXPECT_EQ(a->LabelsFormat(), "0.000");
    EXPECT_TRUE(a->LabelsVisible());
    EXPECT_EQ(a->AxisLine().Width(), 1);
    EXPECT_EQ(a->TitleFont().Name(), "Arial");
  }
}

TEST(Axes, MasterLineAndFontChangesReachTheAxesWithOneEvent) {
  DefaultAxes axes;
  Recorder p(axes.PropertyChanged), f(axes.FontChanged);
  axes.AxisLineMaster().SetWidth(3);
  EXPECT_EQ(p.Take(), Names{"AxisLine.Width"});
  for (Axis* a : {&axes.XAxis(), &axes.YAxis(), &axes.ZAxis()}) EXPECT_EQ(a->AxisLine().Width(), 3);

  axes.LabelsFontMaster().SetSize(10);
  EXPECT_EQ(f.Take(), Names{"Size"});
  for (Axis* a : {&axes.XAxis(), &axes.YAxis(), &axes.ZAxis()}) EXPECT_EQ(a->LabelsFont().Size(), 10.0);
  // An axis font changed directly follows the master again and raises nothing.
  axes.YAxis().LabelsFont().SetSize(20);
  EXPECT_EQ(axes.YAxis().LabelsFont().Size(), 10.0);
  EXPECT_TRUE(f.names.empty());

  axes.SetUseMasterProperties(false);
  axes.YAxis().TitleFont().SetBold(false);
  EXPECT_EQ(f.Take(), Names{"YAxis.Bold"});
}

TEST(Axes, KeysOfTheMasterFontsAndARoundTrip) {
  DefaultAxes axes;
  axes.SetKeepXYAspectRatio(true);
  axes.SetUseMasterProperties(false);
  axes.ZAxis().SetLabelsFormat("0");
  axes.AxisLineMaster().SetDrawStyle(bkcDrawStyleDash);
  PropertyBag bag;
  axes.WriteProperties("Axes.", bag);
  EXPECT_TRUE(bag.Contains("Axes.TitleFontMasterSize"));
  EXPECT_TRUE(bag.Contains("Axes.LabelFontMaster.Name"));
  EXPECT_TRUE(bag.Contains("Axes.ZAxis.LabelsFormat"));

  Axes copy;
  Recorder p(copy.PropertyChanged), f(copy.FontChanged);
  copy.ReadProperties("Axes.", bag);
  EXPECT_TRUE(p.names.empty());
  EXPECT_TRUE(f.names.empty());
  EXPECT_TRUE(copy.KeepXYAspectRatio());
  EXPECT_FALSE(copy.UseMasterProperties());
  EXPECT_EQ(copy.ZAxis().LabelsFormat(), "0");
  EXPECT_EQ(copy.AxisLineMaster().DrawStyle(), bkcDrawStyleDash);
  EXPECT_EQ(copy.XAxis().Title(), "X");
  EXPECT_FALSE(copy.Updating());
}

// A bag can hold a master line style the line would refuse; with the masters in use the push
// would fail half-way. The read is refused before anything changes, and the updating flag is
// down afterwards, so the handlers work as before.
TEST(Axes, AStoredMasterStyleOutsideTheEnumerationIsRefusedAndTheFlagIsCleared) {
  DefaultAxes axes;
  PropertyBag bag;
  bag.WriteLong("Axes.AxisLine.DrawStyle", 9);
  bag.WriteBoolean("Axes.KeepXYAspectRatio", true);
  const auto raised = Catch([&] { axes.ReadProperties("Axes.", bag); });
  EXPECT_EQ(raised.number, 380);
  EXPECT_NE(raised.description.find("Axes.AxisLine.DrawStyle"), std::string::npos);
  EXPECT_FALSE(axes.Updating());
  EXPECT_FALSE(axes.KeepXYAspectRatio());
  Recorder p(axes.PropertyChanged);
  axes.AxisLineMaster().SetWidth(4);
  EXPECT_EQ(p.names, Names{"AxisLine.Width"});
  EXPECT_EQ(axes.XAxis().AxisLine().Width(), 4);

  // Without the masters in use the style is stored as read, as the line's own read does.
  bag.WriteBoolean("Axes.UseMasterProperties", false);
  axes.ReadProperties("Axes.", bag);
  EXPECT_EQ(axes.AxisLineMaster().DrawStyle(), 9);
  EXPECT_FALSE(axes.Updating());
}

TEST(Axes, AxisScaleEventsAreTheAxesOwn) {
  DefaultAxes axes;
  Recorder p(axes.PropertyChanged), s(axes.XAxis().ScaleChanged);
  axes.XAxis().SetDataRange(0, 10);
  EXPECT_EQ(s.names, Names{"AutoRangeOrIntervalValues"});
  EXPECT_TRUE(p.names.empty());
}

// Every value of the masters and the axes, fonts to the last attribute, comes back from the bag: a
// second write of what was read gives the same keys, in the same order, with the same values. The
// seven keys of each font stand in their order; Bold is the weight's.
TEST(Axes, TheWholeBagReadsBackToTheSameBag) {
  DefaultAxes axes;
  axes.SetUseMasterProperties(false);
  axes.SetKeepXYAspectRatio(true);
  axes.SetLabelsFormatMaster("0.0");
  axes.TitleFontMaster().SetItalic(true);
  axes.LabelsFontMaster().SetSize(9.25);
  axes.LabelsFontMaster().SetWeight(300);
  Axis& y = axes.YAxis();
  y.SetTitle("Lateral");
  y.SetZoom(1.5);
  y.SetAutoRangeType(bkcAutoRangeOff);
  y.SetMax(3);
  y.SetMin(-3);
  y.TitleFont().SetUnderline(true);
  y.TitleFont().SetWeight(650);
  y.LabelsFont().SetStrikethrough(true);
  y.LabelsFont().SetName("Courier New");
  y.AxisLine().SetWidth(4);
  PropertyBag first;
  axes.WriteProperties("Axes.", first);

  Axes read;
  read.ReadProperties("Axes.", first);
  PropertyBag second;
  read.WriteProperties("Axes.", second);
  ASSERT_EQ(second.Entries().size(), first.Entries().size());
  for (std::size_t i = 0; i < first.Entries().size(); ++i) {
    SCOPED_TRACE(first.Entries()[i].key);
    EXPECT_EQ(second.Entries()[i].key, first.Entries()[i].key);
    EXPECT_TRUE(second.Entries()[i].value == first.Entries()[i].value);
  }
  EXPECT_EQ(read.YAxis().TitleFont().Weight(), 650);
  EXPECT_TRUE(read.YAxis().TitleFont().Bold());
  EXPECT_EQ(read.LabelsFontMaster().SizeTenThousandths(), 92500);

  const char* fontKeys[] = {"Name", "Bold", "Italic", "Size", "Strikethrough", "Underline", "Weight"};
  std::size_t at = 0;
  for (; at < first.Entries().size() && first.Entries()[at].key != "Axes.YAxis.TitleFont.Name"; ++at) {
  }
  for (const char* key : fontKeys) {
    ASSERT_LT(at, first.Entries().size());
    EXPECT_EQ(first.Entries()[at++].key, std::string("Axes.YAxis.TitleFont.") + key);
  }
}
