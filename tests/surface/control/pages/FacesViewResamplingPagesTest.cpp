// The faces, view and resampling pages: enabling by the master settings, each face box bound to its
// own property, the transparency rule, the writing order at a refused value, and the one parameter
// group shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <iterator>
#include <string>
#include <vector>

#include "PagesTestSupport.h"
#include "control/pages/SubPages.h"
#include "gridding/Resampling.h"
#include "platform/Error.h"

using namespace bksurface;
using namespace bksurface::pages;
using pages_test::Find;
using pages_test::Type;

namespace {
// Drives the property pages the way a user would and checks the surface behind them. A page is
// bound to an object of a fresh surface with Init, its widgets are found by object name and
// edited, and DataSet then writes the boxes to the bound object. Expected values are therefore
// read from the model before DataSet and compared after it, which also shows how much was written
// when a value was refused. ErrorNumberOf supports those cases by turning a thrown platform::Error
// into its number, with 0 for an action that ran through.
int ErrorNumberOf(const std::function<void()>& action, std::string* description = nullptr) {
  try {
    action();
  } catch (const platform::Error& e) {
    // The text is copied only when an Error was caught, so after a successful action the caller's
    // string keeps what it held. Exceptions of other types are not caught here and end the test as
    // a failure.
    if (description != nullptr) *description = e.Description();
    return e.Number();
  }
  return 0;
}
}  // namespace

TEST(PPFace, MasterPropertiesDisableTheFaceControlsAtBinding) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  PPFaces faces(services);
  PPFace face(services);
  // This has to come before Init, because the page takes the enabled state of its controls from
  // the setting at the moment of binding.
  s->Faces().SetUseMasterProperties(true);
  face.Init(*s, s->Faces().XZFace());
  const char* controls[] = {"chkEdgeVisible", "chkGridVisible", "chkFillVisible",
                            "cmdEdgeFormat",  "cmdGridFormat",  "cmdFillColor"};
  for (const char* name : controls) EXPECT_FALSE(Find<QWidget>(face, name)->isEnabled()) << name;
  faces.Init(*s);
  // Unchecking the box changes only the page; the DataSet call after it carries the setting to the
  // surface that both pages are bound to.
  Find<QCheckBox>(faces, "chkUseMasterPropertiesFaces")->setChecked(false);
  faces.DataSet();
  EXPECT_FALSE(s->Faces().UseMasterProperties());
  EXPECT_FALSE(Find<QWidget>(face, "cmdFillColor")->isEnabled());  // until bound again
  face.Init(*s, s->Faces().XZFace());
  for (const char* name : controls) EXPECT_TRUE(Find<QWidget>(face, name)->isEnabled()) << name;
}

TEST(PPFace, FillColourReachesTheFaceOnApplyAndThePageShowsIt) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  s->Faces().SetUseMasterProperties(false);
  PPFace page(services);
  page.Init(*s, s->Faces().XYFace());
  QSignalSpy changed(&page, &SubPage::Changed);
  // The two clicks take these answers in turn. The first gets no colour and must not raise
  // Changed, the second gets 0x00102030 and raises it, so the count goes from 0 to 1.
  services.colors = {std::nullopt, 0x00102030};
  Find<QPushButton>(page, "cmdFillColor")->click();
  EXPECT_EQ(changed.count(), 0);
  Find<QPushButton>(page, "cmdFillColor")->click();
  EXPECT_EQ(changed.count(), 1);
  Find<QCheckBox>(page, "chkFillVisible")->setChecked(!s->Faces().XYFace().FillVisible());
  // The box is already flipped, but the model still holds the old value until DataSet, so its
  // negation is what Apply should write. Read after DataSet, the same expression would give the
  // opposite.
  const bool fill = !s->Faces().XYFace().FillVisible();
  page.DataSet();
  EXPECT_EQ(s->Faces().XYFace().FillColor(), 0x00102030);
  EXPECT_EQ(s->Faces().XYFace().FillVisible(), fill);
  EXPECT_EQ(Find<ColorSwatch>(page, "labFillColor")->Color(), 0x00102030);
}

TEST(PPView, TransparencyLevelIsCheckedOnlyWithTransparencyOn) {
  pages_test::App();
  // With transparency on, the level must lie from 0 to 1 with both ends allowed: "0" and "1" pass,
  // while "1.5" and "-0.1" raise error 5. With it off, the same "1.5" is accepted.
  const struct {
    bool on;
    const char* level;
    int error;
  } cases[] = {{true, "1.5", 5}, {false, "1.5", 0}, {true, "0", 0}, {true, "1", 0}, {true, "-0.1", 5}};
  for (const auto& c : cases) {
    // A new surface for each case keeps the flags written by one case, even a failing one, out of
    // the next.
    auto s = pages_test::NewSurface();
    pages_test::ScriptedServices services;
    View& view = s->DataSets().Item(0).ViewMain();
    PPView page(services);
    page.Init(*s, view);
    Find<QCheckBox>(page, "chkTransparencyOn")->setChecked(c.on);
    Type(Find<QLineEdit>(page, "txtTransparency"), c.level);
    Find<QCheckBox>(page, "chkMeshVisible")->setChecked(!view.MeshVisible());
    const bool mesh = !view.MeshVisible();
    Find<QCheckBox>(page, "chkVisible")->setChecked(!view.Visible());
    // Read before DataSet, since the outcome is judged against it: the flipped value after
    // success, the old one after a refusal.
    const bool visibleBefore = view.Visible();
    EXPECT_EQ(ErrorNumberOf([&] { page.DataSet(); }), c.error) << c.on << " " << c.level;
    EXPECT_EQ(view.MeshVisible(), mesh);  // the flags are written first
    // Visible is written after the level has been checked, so a refusal leaves the view half
    // applied. For "1.5" with transparency on, MeshVisible has changed and Visible has not.
    EXPECT_EQ(view.Visible(), c.error == 0 ? !visibleBefore : visibleBefore);
  }
}

TEST(PPView, NegativeDensityFailsBeforeAnythingIsWritten) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  View& view = s->DataSets().Item(0).ViewTop();
  PPView page(services);
  page.Init(*s, view);
  Type(Find<QLineEdit>(page, "txtContourLabelDensity"), "-1");
  Find<QCheckBox>(page, "chkMeshVisible")->setChecked(!view.MeshVisible());
  // Here the old value itself is kept, without negation, because the density is checked ahead of
  // the flags: the -1 must leave MeshVisible as it was although its box was flipped.
  const bool mesh = view.MeshVisible();
  EXPECT_EQ(ErrorNumberOf([&] { page.DataSet(); }), 5);
  EXPECT_EQ(view.MeshVisible(), mesh);
}

TEST(PPView, MasterLineButtonFollowsTheBoxAndMarkersEditTheMasterMarker) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  View& view = s->DataSets().Item(0).ViewMain();
  PPView page(services);
  page.Init(*s, view);
  auto* master = Find<QCheckBox>(page, "chkUseMasterProperties");
  auto* format = Find<QPushButton>(page, "cmdFormatContourLines");
  // Clearing the box first makes the later setChecked(true) a real change whatever state Init
  // left, as Qt signals a toggle only when the state differs. The button has to follow at once,
  // without DataSet.
  master->setChecked(false);
  EXPECT_FALSE(format->isEnabled());
  master->setChecked(true);
  EXPECT_TRUE(format->isEnabled());
  // The markers box edits the view's master marker object rather than a flag of the view, so the
  // value is read from there before and after Apply.
  const bool markers = view.DataMarkersMaster().Visible();
  Find<QCheckBox>(page, "chkDataMarkersVisible")->setChecked(!markers);
  page.DataSet();
  EXPECT_EQ(view.DataMarkersMaster().Visible(), !markers);
}

TEST(PPResampling, OnlyTheSelectedResamplersGroupIsShown) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Resampling& r = s->DataSets().Item(0).Resampling();
  // Set before Init so that the list has to show a value taken from the model. The list's text is
  // the name of the enumeration constant.
  r.Kriging().SetModelSemiVariogram(bkcKrigingMSVExponential);
  PPResampling page(services);
  page.Init(*s, r);
  EXPECT_EQ(Find<QComboBox>(page, "lstKrigingModel")->currentText(), "bkcKrigingMSVExponential");
  auto* type = Find<QComboBox>(page, "cboResamplingType");
  const char* groups[] = {"fraInverseDistance", "fraKriging", "fraNaturalNeighbour"};
  for (int t = 0; t < 4; ++t) {
    type->setCurrentIndex(t);
    // Index 0 shows no group, and index t shows groups[t - 1]; for t = 2 only g = 1, fraKriging,
    // is shown. isHidden is asked because isVisible would also need the parent window on screen,
    // and the test shows none.
    for (int g = 0; g < 3; ++g) EXPECT_EQ(!Find<QGroupBox>(page, groups[g])->isHidden(), g + 1 == t) << t << " " << g;
  }
  type->setCurrentIndex(2);
  Find<QComboBox>(page, "lstKrigingModel")->setCurrentIndex(0);
  page.DataSet();
  EXPECT_EQ(r.ResamplerType(), bkcResamplerTypeKriging);
  EXPECT_EQ(r.Kriging().ModelSemiVariogram(), bkcKrigingMSVLinear);
}

TEST(PPResampling, AutoRangeDisablesTheRangeWhichApplyStillWrites) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Resampling& r = s->DataSets().Item(0).Resampling();
  PPResampling page(services);
  page.Init(*s, r);
  const QString xInterval = Find<QLabel>(page, "labXInterval")->text();
  // The range is typed with auto range off, while its boxes are open for editing, and auto range
  // is turned on again only afterwards.
  Find<QCheckBox>(page, "chkAutoRange")->setChecked(false);
  Type(Find<QLineEdit>(page, "txtXMin"), "1");
  Type(Find<QLineEdit>(page, "txtXMax"), "3");
  Type(Find<QLineEdit>(page, "txtIntervalCount"), "4");
  Find<QCheckBox>(page, "chkAutoRange")->setChecked(true);
  for (const char* box : {"txtXMin", "txtXMax", "txtYMin", "txtYMax"})
    EXPECT_FALSE(Find<QLineEdit>(page, box)->isEnabled()) << box;
  EXPECT_EQ(Find<QLabel>(page, "labXInterval")->text(), xInterval);  // until the page reloads
  page.DataSet();
  EXPECT_TRUE(r.AutoRange());
  EXPECT_EQ(r.IntervalCount(), 4);
  // The limits are compared with auto range off, since with it on the data's extents take their
  // place. The boxes are not typed into again, so 1 and 3 must come from the text entered before
  // auto range was turned on.
  Find<QCheckBox>(page, "chkAutoRange")->setChecked(false);
  page.DataSet();
  EXPECT_EQ(r.XMin(), 1.0);
  EXPECT_EQ(r.XMax(), 3.0);
}

TEST(PPResampling, NegativeWeightingFailsAfterTheGrid) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Resampling& r = s->DataSets().Item(0).Resampling();
  PPResampling page(services);
  page.Init(*s, r);
  Find<QComboBox>(page, "cboResamplingType")->setCurrentIndex(1);
  Type(Find<QLineEdit>(page, "txtIntervalCount"), "7");
  Type(Find<QLineEdit>(page, "txtWeighting"), "-1");
  // This value is valid but comes after the weighting in the writing order. The refused -1 stops
  // Apply between the two, so interval count 7 and the new type are kept while 0.25 never reaches
  // the resampler.
  Type(Find<QLineEdit>(page, "txtTaughtness"), "0.25");
  std::string description;
  EXPECT_EQ(ErrorNumberOf([&] { page.DataSet(); }, &description), 5);
  EXPECT_EQ(description, "Weighting power must be greater than or equal to 0");
  EXPECT_EQ(r.ResamplerType(), bkcResamplerTypeInverseDistance);
  EXPECT_EQ(r.IntervalCount(), 7);
  EXPECT_NE(r.NNGridR().Taughtness(), 0.25);
}

// Each box of the faces page and of the face page stands for its own declared property: flipping one
// box and applying changes that property only, and binding again shows it.
TEST(PPFace, EachBoxAppliesAndShowsItsOwnProperty) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // Pairs a box's object name with a reader of the property it stands for. The reader goes to the
  // surface, not to the page, so a box wired to the wrong property shows up as a change in another
  // entry.
  struct Box {
    const char* name;
    bool (*value)(const Surface&);
  };
  const Box masters[] = {
      {"chkEdgeVisible", [](const Surface& x) { return x.Faces().EdgeVisibleMaster(); }},
      {"chkGridVisible", [](const Surface& x) { return x.Faces().MajorGridVisibleMaster(); }},
      {"chkFillVisible", [](const Surface& x) { return x.Faces().FillVisibleMaster(); }},
      {"chkUseMasterPropertiesFaces", [](const Surface& x) { return x.Faces().UseMasterProperties(); }},
  };
  for (const Box& box : masters) {
    SCOPED_TRACE(box.name);
    PPFaces page(services);
    page.Init(*s);
    bool before[std::size(masters)];
    // Taken afresh on each pass, because the passes share one surface and earlier flips stay in
    // force.
    for (std::size_t i = 0; i < std::size(masters); ++i) before[i] = masters[i].value(*s);
    QCheckBox* check = Find<QCheckBox>(page, box.name);
    const bool flipped = !check->isChecked();
    check->setChecked(flipped);
    page.DataSet();
    // The entry under test is recognised by its address, which works only because the loop takes
    // box by reference; a copy would match no element, and the flipped property would be expected
    // unchanged.
    for (std::size_t i = 0; i < std::size(masters); ++i)
      EXPECT_EQ(masters[i].value(*s), &masters[i] == &box ? flipped : before[i]) << masters[i].name;
    // A second page has no edits of its own, so the state of its box can come only from the
    // surface.
    PPFaces again(services);
    again.Init(*s);
    EXPECT_EQ(Find<QCheckBox>(again, box.name)->isChecked(), flipped);
  }
  // The last pass above flipped this setting, so it is set outright here. With it on, the boxes of
  // the face page would be disabled at binding.
  s->Faces().SetUseMasterProperties(false);
  const Box own[] = {
      {"chkEdgeVisible", [](const Surface& x) { return x.Faces().YZFace().EdgeVisible(); }},
      {"chkGridVisible", [](const Surface& x) { return x.Faces().YZFace().MajorGridVisible(); }},
      {"chkFillVisible", [](const Surface& x) { return x.Faces().YZFace().FillVisible(); }},
  };
  for (const Box& box : own) {
    SCOPED_TRACE(box.name);
    PPFace page(services);
    page.Init(*s, s->Faces().YZFace());
    bool before[std::size(own)];
    for (std::size_t i = 0; i < std::size(own); ++i) before[i] = own[i].value(*s);
    QCheckBox* check = Find<QCheckBox>(page, box.name);
    const bool flipped = !check->isChecked();
    check->setChecked(flipped);
    page.DataSet();
    for (std::size_t i = 0; i < std::size(own); ++i)
      EXPECT_EQ(own[i].value(*s), &own[i] == &box ? flipped : before[i]) << own[i].name;
    // This asks the same page without binding it again: applying must not put the box back.
    EXPECT_EQ(check->isChecked(), flipped) << "the page shows what it applied";
  }
}

// Every box of the resampling page stands for one setting of the resampling or of one resampler:
// editing it alone and applying changes that setting and no other. The rectangle boxes set it by hand
// to the data's extents, so that turning AutoRange on after them keeps it.
TEST(PPResampling, EachBoxAppliesItsOwnPropertyOnly) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  Resampling& r = s->DataSets().Item(0).Resampling();
  // Auto range goes off first so that the limits set by hand below hold. They differ from the data
  // limits on all four sides (0 against -2, 10 against 9, -1 against -3, 5 against 4), so typing a
  // data limit into its box is a visible change.
  r.SetAutoRange(false);
  r.SetDataLimits(-2.0, 9.0, -3.0, 4.0);
  r.SetXMin(0.0);
  r.SetXMax(10.0);
  r.SetYMin(-1.0);
  r.SetYMax(5.0);
  using pages_test::BoundCase;
  using pages_test::Flip;
  using pages_test::Typed;
  using C = BoundCase<PPResampling>;
  // Brings integers, flags and doubles to text so that one type of reader serves every case: true
  // becomes "1" and -2.0 becomes "-2.000000". Differences beyond the sixth decimal would be lost,
  // so the typed values are kept coarse.
  const auto of = [](auto get) {
    return [get](const Surface& x) { return std::to_string(get(x.DataSets().Item(0).Resampling())); };
  };
  // Makes an edit that selects an entry by index. The index must differ from the current
  // selection, otherwise the case has no change to find.
  const auto chosen = [](const char* name, int index) {
    return [name, index](PPResampling& page) { Find<QComboBox>(page, name)->setCurrentIndex(index); };
  };
  // The typed rectangle has to equal the data limits. Were "-5" typed for XMin, the final flip of
  // AutoRange would move XMin from -5 to -2, and that case would change two settings instead of
  // one.
  const std::vector<C> cases = {
      {"txtIntervalCount", Typed<PPResampling>("txtIntervalCount", "7"),
       of([](const Resampling& x) { return x.IntervalCount(); })},
      {"cboResamplingType", chosen("cboResamplingType", 2),
       of([](const Resampling& x) { return static_cast<int>(x.ResamplerType()); })},
      {"txtXMin", Typed<PPResampling>("txtXMin", "-2"), of([](const Resampling& x) { return x.XMin(); })},
      {"txtXMax", Typed<PPResampling>("txtXMax", "9"), of([](const Resampling& x) { return x.XMax(); })},
      {"txtYMin", Typed<PPResampling>("txtYMin", "-3"), of([](const Resampling& x) { return x.YMin(); })},
      {"txtYMax", Typed<PPResampling>("txtYMax", "4"), of([](const Resampling& x) { return x.YMax(); })},
      {"txtWeighting", Typed<PPResampling>("txtWeighting", "3"),
       of([](const Resampling& x) { return x.InverseDistance().WeightingPower(); })},
      {"chkAutoSetRange", Flip<PPResampling>("chkAutoSetRange"),
       of([](const Resampling& x) { return x.Kriging().AutoSetRange(); })},
      {"chkKrigingBlockMode", Flip<PPResampling>("chkKrigingBlockMode"),
       of([](const Resampling& x) { return x.Kriging().BlockMode(); })},
      {"lstKrigingModel", chosen("lstKrigingModel", 3),
       of([](const Resampling& x) { return static_cast<int>(x.Kriging().ModelSemiVariogram()); })},
      {"txtSill", Typed<PPResampling>("txtSill", "4"), of([](const Resampling& x) { return x.Kriging().Sill(); })},
      {"txtNugget", Typed<PPResampling>("txtNugget", "0.5"), of([](const Resampling& x) { return x.Kriging().Nugget(); })},
      {"txtRange", Typed<PPResampling>("txtRange", "6"), of([](const Resampling& x) { return x.Kriging().Range(); })},
      {"txtTaughtness", Typed<PPResampling>("txtTaughtness", "0.25"),
       of([](const Resampling& x) { return x.NNGridR().Taughtness(); })},
      {"chkUseGradients", Flip<PPResampling>("chkUseGradients"),
       of([](const Resampling& x) { return x.NNGridR().UseGradients(); })},
      // Last: with AutoRange on, the rectangle boxes above would give way to the data's extents.
      {"chkAutoRange", Flip<PPResampling>("chkAutoRange"), of([](const Resampling& x) { return x.AutoRange(); })},
  };
  pages_test::ExpectEachBoxOnlyItsOwn(*s, cases, [&s, &r](PPResampling& page) { page.Init(*s, r); });
}

// Apply hands the settings to their setters in the order the page always had: the grid, the type, the
// rectangle, then the inverse-distance, kriging and natural-neighbour groups, each change raised once.
TEST(PPResampling, ApplyRaisesTheChangesInTheirOrder) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  Resampling& r = s->DataSets().Item(0).Resampling();
  r.SetAutoRange(false);
  PPResampling page(services);
  page.Init(*s, r);
  std::vector<std::string> raised;
  // Subscribing after SetAutoRange and Init leaves only the changes that follow in the list.
  r.PropertyChanged.Subscribe([&raised](const std::string& name) { raised.push_back(name); });
  Type(Find<QLineEdit>(page, "txtIntervalCount"), "7");
  Find<QComboBox>(page, "cboResamplingType")->setCurrentIndex(3);
  // The edits are made out of order on purpose: YMax before XMin, and Range before Sill. The
  // expected list has them the other way round, so it can match only if Apply sets the order, not
  // the editing.
  Type(Find<QLineEdit>(page, "txtYMax"), "4");
  Type(Find<QLineEdit>(page, "txtXMin"), "-2");
  Type(Find<QLineEdit>(page, "txtWeighting"), "3");
  Find<QComboBox>(page, "lstKrigingModel")->setCurrentIndex(2);
  Find<QCheckBox>(page, "chkKrigingBlockMode")->setChecked(!r.Kriging().BlockMode());
  Type(Find<QLineEdit>(page, "txtRange"), "6");
  Type(Find<QLineEdit>(page, "txtSill"), "5");
  Find<QCheckBox>(page, "chkUseGradients")->setChecked(!r.NNGridR().UseGradients());
  Type(Find<QLineEdit>(page, "txtTaughtness"), "0.5");
  page.DataSet();
  // Eleven edits give eleven names, so settings that were not edited, such as XMax and YMin, must
  // raise nothing. The names are compared exactly as raised, including the spelling of
  // "ResamperType".
  const std::vector<std::string> expected = {"IntervalCount", "ResamperType", "XMin",  "YMax",
                                             "Weighting",     "BlockMode",    "ModelSemiVariogram",
                                             "Sill",          "Range",        "BI",    "IGrad"};
  EXPECT_EQ(raised, expected);
}
