// View: defaults per plot position, change names and the path through the data set, checks,
// the label margin and the keys in the bag.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "Recorder.h"
#include "TestSupport.h"
#include "format/PropertyBag.h"
#include "format/View.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;
using testing_support::Catch;

namespace {

// A data set as the view sees it: it answers its holder with itself and records what its views report.
class FakeDataSet : public IViewDataSet {
public:
  // The answer is given this object's own address, so a view holding the holder reports to this
  // very instance and fills its calls.
  FakeDataSet() : answer_(this) {}
  const std::shared_ptr<CObjectHolder<IViewDataSet>>& GetHolder() const { return answer_.Holder(); }
  // Only records, so a test can check the number of reports as well as their content.
  void ViewPropertyChanged(int32_t plotPosition, const std::string& propName) override {
    calls.emplace_back(plotPosition, propName);
  }
  // Position and name in order of arrival. Nothing clears the list, so tests that count reports
  // build a new data set for each case.
  std::vector<std::pair<int32_t, std::string>> calls;

private:
  HolderAnswer<IViewDataSet> answer_;
};

TEST(View, DefaultsShowOnlyTheMainPositionAndLeaveTheLabelEdgeAndTheMarkers) {
  for (int32_t position : {PlotPosition::Main, PlotPosition::Top, PlotPosition::Bottom}) {
    SCOPED_TRACE(position);
    FakeDataSet dataSet;
    View view;
    // Both values are set before ApplyDefaults to tell apart what it resets and what it leaves:
    // the marker size of 9 survives, the mesh line width of 5 does not.
    view.DataMarkersMaster().SetSize(9.0);
    view.MeshLine().SetWidth(5);
    // Attached after the two setters above, so it would hear only what ApplyDefaults raises.
    // Neither this event nor the data set may hear of the defaults.
    Recorder r(view.PropertyChanged);
    view.ApplyDefaults(dataSet.GetHolder(), position);
    EXPECT_TRUE(r.names.empty());
    EXPECT_TRUE(dataSet.calls.empty());
    EXPECT_EQ(view.PlotPosition(), position);
    EXPECT_EQ(view.Visible(), position == PlotPosition::Main);
    EXPECT_FALSE(view.ContourLabelsEdgeVisible());  // as a new view has it
    EXPECT_EQ(view.DataMarkersMaster().Size(), 9.0);  // left as it was
    EXPECT_EQ(view.ContourLabelsLevelSkipping(), 0);
    EXPECT_FALSE(view.ContourLabelsVisible());
    EXPECT_TRUE(view.DataHullVisible());
    EXPECT_TRUE(view.ContourFillVisible());
    EXPECT_EQ(view.ContourLabelsDensity(), 4);
    EXPECT_TRUE(view.ContourLabelsRotation());
    EXPECT_TRUE(view.ContourLabelsFillVisible());
    EXPECT_EQ(view.ContourLabelsFillColor(), 65535);
    EXPECT_TRUE(view.ContourLinesVisible());
    EXPECT_FALSE(view.MeshVisible());
    EXPECT_EQ(view.Transparency(), 0.5);
    EXPECT_FALSE(view.TransparencyOn());
    EXPECT_TRUE(view.UseMasterProperties());
    EXPECT_FALSE(view.UserHullVisible());
    EXPECT_FALSE(view.UserHullClipping());
    EXPECT_EQ(view.ContourLabelsEdgeLine().Format(), (LineFormat{0, 0, 1}));
    EXPECT_EQ(view.ContourLinesMaster().Format(), (LineFormat{0, 0, 1}));
    EXPECT_EQ(view.DataHullLine().Format(), (LineFormat{0, 0, 2}));
    // The width of 5 set above is back to 1, so the lines are reset even though the markers are
    // not.
    EXPECT_EQ(view.MeshLine().Format(), (LineFormat{0, 0, 1}));
    EXPECT_EQ(view.UserHullLine().Format(), (LineFormat{0xA9A9A9, 0, 2}));
  }
}

// One change to a view and the name it must be reported under. The same table serves the test with
// a data set and the one without, so both paths have to use the same names.
struct Let {
  const char* name;
  std::function<void(View&)> set;
};

// The name is not always that of the setter: SetContourLabelsFillColor reports "ContourLabelColor"
// and SetUserHullClipping reports "ClipToUserHull". A change to the markers' edge line arrives as
// "EdgeLine." with the dot and without the property that changed. UseMasterProperties is absent
// because it takes another path and has its own test.
const Let kLets[] = {
    {"ContourFillVisible", [](View& v) { v.SetContourFillVisible(false); }},
    {"ContourLabelColor", [](View& v) { v.SetContourLabelsFillColor(0xFF); }},
    {"ContourLabelDensity", [](View& v) { v.SetContourLabelsDensity(0); }},
    {"ContourLabelEdgeVisible", [](View& v) { v.SetContourLabelsEdgeVisible(true); }},
    {"ContourLabelFillVisible", [](View& v) { v.SetContourLabelsFillVisible(false); }},
    {"ContourLabelLevelSkipping", [](View& v) { v.SetContourLabelsLevelSkipping(2); }},
    {"ContourLabelRotation", [](View& v) { v.SetContourLabelsRotation(false); }},
    {"ContourLabelsVisible", [](View& v) { v.SetContourLabelsVisible(true); }},
    {"ContourLinesVisible", [](View& v) { v.SetContourLinesVisible(false); }},
    {"DataHullVisible", [](View& v) { v.SetDataHullVisible(false); }},
    {"MeshVisible", [](View& v) { v.SetMeshVisible(true); }},
    {"Transparency", [](View& v) { v.SetTransparency(1.0); }},
    {"TransparencyOn", [](View& v) { v.SetTransparencyOn(true); }},
    {"ClipToUserHull", [](View& v) { v.SetUserHullClipping(true); }},
    {"UserHullVisible", [](View& v) { v.SetUserHullVisible(true); }},
    {"Visible", [](View& v) { v.SetVisible(true); }},
    // The children's names arrive unchanged, without saying which child changed.
    {"Width", [](View& v) { v.MeshLine().SetWidth(3); }},
    {"Color", [](View& v) { v.UserHullLine().SetColor(1); }},
    {"DrawStyle", [](View& v) { v.ContourLinesMaster().SetDrawStyle(2); }},
    {"Width", [](View& v) { v.DataHullLine().SetWidth(1); }},
    {"Color", [](View& v) { v.ContourLabelsEdgeLine().SetColor(2); }},
    {"FillColor", [](View& v) { v.DataMarkersMaster().SetFillColor(3); }},
    {"EdgeLine.", [](View& v) { v.DataMarkersMaster().EdgeLine().SetWidth(4); }},
};

TEST(View, ChangesGoToTheDataSetUnderTheirChangeNames) {
  for (const Let& let : kLets) {
    SCOPED_TRACE(let.name);
    FakeDataSet dataSet;
    View view;
    // Top rather than Main, where a new view might already stand, so the position checked below
    // must be the one given here.
    view.ApplyDefaults(dataSet.GetHolder(), PlotPosition::Top);
    // Stays empty to the end: a change goes either to the data set or to the view's own event, not
    // to both.
    Recorder own(view.PropertyChanged);
    let.set(view);
    // Stops the test here if nothing was reported, because the next lines read the first element.
    ASSERT_EQ(dataSet.calls.size(), 1u);
    EXPECT_EQ(dataSet.calls[0].first, PlotPosition::Top);
    EXPECT_EQ(dataSet.calls[0].second, let.name);
    EXPECT_TRUE(own.names.empty());
  }
}

TEST(View, WithoutADataSetTheViewRaisesTheChangeItself) {
  for (const Let& let : kLets) {
    View view;
    // A null holder is a valid argument and means that the view has nobody to report to. At Main
    // the view is already visible, yet SetVisible(true) from the table must still raise "Visible":
    // a setter reports without comparing the old and new values.
    view.ApplyDefaults(nullptr, PlotPosition::Main);
    Recorder own(view.PropertyChanged);
    let.set(view);
    EXPECT_EQ(own.names, Names{let.name});
  }
  // Once the data set has gone, the view reports to itself, and it never kept the data set alive.
  auto dataSet = std::make_shared<FakeDataSet>();
  // A weak pointer observes the data set without adding an owner, so it can show whether the view
  // became one.
  std::weak_ptr<FakeDataSet> watch = dataSet;
  View view;
  view.ApplyDefaults(dataSet->GetHolder(), PlotPosition::Bottom);
  // Drops the only owner the test has. Were the view or the holder to own the data set, watch
  // would not expire.
  dataSet.reset();
  EXPECT_TRUE(watch.expired());
  Recorder own(view.PropertyChanged);
  // The view still has the holder it was given, but the data set behind it is gone, so the change
  // falls back to the event as with a null holder.
  view.SetMeshVisible(true);
  EXPECT_EQ(own.names, Names{"MeshVisible"});
}

// Unlike the names in kLets, this change bypasses the data set even while one is attached, so a
// listener must subscribe to the view itself to hear of it.
TEST(View, UseMasterPropertiesIsRaisedByTheViewItself) {
  FakeDataSet dataSet;
  View view;
  view.ApplyDefaults(dataSet.GetHolder(), PlotPosition::Main);
  Recorder own(view.PropertyChanged);
  view.SetUseMasterProperties(false);
  EXPECT_EQ(own.names, Names{"UseMasterProperties"});
  EXPECT_TRUE(dataSet.calls.empty());
  EXPECT_FALSE(view.UseMasterProperties());
}

// A refused value raises error 5 with the view's source name, leaves the whole format as it was
// and sends no report. An accepted one sends exactly one report.
TEST(View, RefusedValuesChangeAndReportNothing) {
  struct Case {
    const char* name;
    std::function<void(View&)> set;
    bool accepted;
  };
  // The limits themselves are accepted: 0 for density and skipping, 0 and 1 for transparency.
  // Skipping 0 is also the default, so it is reported though nothing changes. NaN needs its own
  // row because every ordered comparison with it is false, so a test for "below 0 or above 1"
  // would let it pass.
  const Case cases[] = {
      {"density 0", [](View& v) { v.SetContourLabelsDensity(0); }, true},
      {"density -1", [](View& v) { v.SetContourLabelsDensity(-1); }, false},
      {"skipping 0", [](View& v) { v.SetContourLabelsLevelSkipping(0); }, true},
      {"skipping -1", [](View& v) { v.SetContourLabelsLevelSkipping(-1); }, false},
      {"transparency 0", [](View& v) { v.SetTransparency(0.0); }, true},
      {"transparency 1", [](View& v) { v.SetTransparency(1.0); }, true},
      {"transparency -0.0001", [](View& v) { v.SetTransparency(-0.0001); }, false},
      {"transparency 1.0001", [](View& v) { v.SetTransparency(1.0001); }, false},
      {"transparency NaN", [](View& v) { v.SetTransparency(std::nan("")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDataSet dataSet;
    View view;
    view.ApplyDefaults(dataSet.GetHolder(), PlotPosition::Main);
    // A copy of the entire format, so the comparison below also catches a refused setter that
    // touched some other field.
    const ViewFormat before = view.Format();
    const auto raised = Catch([&] { c.set(view); });
    if (c.accepted) {
      EXPECT_EQ(raised.number, 0);
      EXPECT_EQ(dataSet.calls.size(), 1u);
    } else {
      EXPECT_EQ(raised.number, 5);
      EXPECT_EQ(raised.source, "bkSurface.View");
      EXPECT_EQ(view.Format(), before);
      EXPECT_TRUE(dataSet.calls.empty());
    }
  }
}

TEST(View, ContourLabelMargin) {
  struct Case {
    int32_t height;
    bool fill, edge;
    int32_t margin;
  };
  // The margins fit height / 20 + 0.5 rounded half to even, plus 1 when the edge shows: 12 gives
  // 1.1 and so 1, 20 gives 1.5 and so 2, 40 gives 2.5 and so 2 again, 60 gives 3.5 and so 4.
  // Without fill and edge, or with a height of 0 or less, the margin is 0. The largest height
  // checks that the calculation does not overflow.
  const Case cases[] = {
      {12, true, false, 1},  {12, true, true, 2},  {12, false, false, 0}, {0, true, true, 0},  {-5, true, false, 0},
      {20, true, false, 2},  {40, true, false, 2}, {60, true, false, 4},  {80, true, false, 4}, {1, false, true, 2},
      {2147483647, true, false, 107374183},
  };
  for (const Case& c : cases) {
    View view;
    view.SetContourLabelsFillVisible(c.fill);
    view.SetContourLabelsEdgeVisible(c.edge);
    EXPECT_EQ(view.ContourLabelMargin(c.height), c.margin) << c.height << " fill " << c.fill << " edge " << c.edge;
  }
}

TEST(View, RotationIsAFlagHeldAsAWholeNumber) {
  PropertyBag bag;
  // Neither 0 nor -1, to show that reading keeps the number as stored while the accessor treats it
  // as true.
  bag.WriteLong("ContourLabelRotation", 5);
  View view;
  view.ReadProperties("", bag);
  EXPECT_TRUE(view.ContourLabelsRotation());
  EXPECT_EQ(view.Format().contourLabelsRotation, 5);
  view.SetContourLabelsRotation(true);
  // The setter does not keep the 5: it writes true as -1.
  EXPECT_EQ(view.Format().contourLabelsRotation, -1);
  view.SetContourLabelsRotation(false);
  EXPECT_FALSE(view.ContourLabelsRotation());
}

TEST(ViewPersistence, KeysInTheWritersOrder) {
  View view;
  view.ApplyDefaults(nullptr, PlotPosition::Main);
  PropertyBag bag;
  // The prefix goes directly in front of each key, so it has to bring its own closing dot.
  view.WriteProperties("Datasets.DataSet1.ViewMain.", bag);
  // Group the keys by the scalar or the child they belong to.
  std::vector<std::string> groups;
  for (const auto& e : bag.Entries()) {
    std::string rest = e.key.substr(std::string("Datasets.DataSet1.ViewMain.").size());
    const auto dot = rest.find('.');
    // Cuts a child's key after its first dot, so "MeshLine.Width" becomes "MeshLine.". Only
    // neighbouring repeats are merged below, so a child whose keys were split by another key would
    // appear twice and fail the comparison.
    if (dot != std::string::npos) rest = rest.substr(0, dot + 1);
    if (groups.empty() || groups.back() != rest) groups.push_back(rest);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{
                        "ContourLabelsEdgeLine.", "ContourLinesMaster.", "DataHullLine.", "DataHullVisible", "ContourFillVisible",
                        "ContourLabelsVisible", "ContourLabelRotation", "ContourLabelEdgeVisible", "ContourLabelFillVisible",
                        "ContourLabelColor", "ContourLabelDensity", "ContourLabelLevelSkipping", "ContourLinesVisible",
                        "DataMarkerMaster.", "MeshLine.", "MeshVisible", "UseMasterProperties", "UserHullLine.", "UserHullVisible",
                        "ClipToUserHull", "Transparency", "TransparencyOn", "Visible"}));
  // 17 scalars, five lines with three keys each and nine keys for the markers: 41 in all.
  EXPECT_EQ(bag.Count(), 17u + 5 * 3 + 9);
  // The accessor gives a bool, but the stored type is a whole number, in keeping with the values 5
  // and -1 above.
  EXPECT_EQ(bag.Find("Datasets.DataSet1.ViewMain.ContourLabelRotation")->Type(), PropertyType::Long);
  EXPECT_EQ(bag.Find("Datasets.DataSet1.ViewMain.Transparency")->Type(), PropertyType::Double);
}

TEST(ViewPersistence, TheDefaultsComeBackWholeTheLabelEdgeIncluded) {
  for (int32_t position : {PlotPosition::Main, PlotPosition::Top}) {
    View view;
    view.ApplyDefaults(nullptr, position);
    PropertyBag bag;
    view.WriteProperties("V.", bag);
    PropertyBag stored;
    // Reads from a second bag filled through Contents, so the values must also survive the form in
    // which a bag hands out its contents.
    stored.SetContents(bag.Contents());
    View back;
    // Starts from the opposite value. The key's read default is true as well, so the false
    // expected below can only come from the stored key.
    back.SetContourLabelsEdgeVisible(true);
    // The prefix differs in case from the "V." used for writing: keys are found regardless of
    // case.
    back.ReadProperties("v.", stored);
    EXPECT_EQ(back.Format(), view.Format());
    EXPECT_FALSE(back.ContourLabelsEdgeVisible());
  }
}

TEST(ViewPersistence, AnEmptyBagGivesTheReadDefaultsUncheckedValuesAreKept) {
  FakeDataSet dataSet;
  View view;
  view.ApplyDefaults(dataSet.GetHolder(), PlotPosition::Top);
  view.ReadProperties("Datasets.DataSet1.ViewTop.", PropertyBag());
  EXPECT_TRUE(view.Visible());                      // a bag without "Visible" shows every view
  EXPECT_TRUE(view.ContourLabelsEdgeVisible());     // the key's default, unlike ApplyDefaults
  EXPECT_EQ(view.DataHullLine().Width(), 1);        // the line's read default, not the 2 of ApplyDefaults
  EXPECT_EQ(view.UserHullLine().Color(), 0);
  EXPECT_EQ(view.DataMarkersMaster().EdgeLine().Width(), 1);
  EXPECT_EQ(view.ContourLabelsDensity(), 4);
  EXPECT_EQ(view.Transparency(), 0.5);

  // ReadProperties does not apply the setters' limits: -5 and 3.0, which the setters refuse, are
  // taken as they stand. Code that uses these values cannot rely on the ranges.
  PropertyBag odd;
  odd.WriteLong("ContourLabelDensity", -5);
  odd.WriteDouble("Transparency", 3.0);
  odd.WriteLong("DataMarkerMaster.Shape", 7);
  view.ReadProperties("", odd);
  EXPECT_EQ(view.ContourLabelsDensity(), -5);
  EXPECT_EQ(view.Transparency(), 3.0);
  EXPECT_EQ(view.DataMarkersMaster().Shape(), 7);
  // Neither read reported anything, although both changed values.
  EXPECT_TRUE(dataSet.calls.empty());

  // One good value beside one that cannot become a number. The read fails with error 13 and is all
  // or nothing: "Visible" is true at this point, so a partly applied read would show in the
  // comparison.
  PropertyBag bad;
  bad.WriteBoolean("Visible", false);
  bad.WriteString("MeshLine.Width", "thick");
  const ViewFormat before = view.Format();
  EXPECT_EQ(Catch([&] { view.ReadProperties("", bad); }).number, 13);
  EXPECT_EQ(view.Format(), before);
}

}  // namespace
