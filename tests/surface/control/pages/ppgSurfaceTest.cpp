// The sheet host: the tree, which page serves which node with which objects, the apply protocol,
// the error message, and the tree's state across rebuilds.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTest>

#include "PagesTestSupport.h"
#include "control/pages/SubPages.h"
#include "control/pages/ppgSurface.h"

using bksurface::pages::ppgSurface;
using pages_test::Find;

namespace {

// Runs the whole property sheet against a live control. Selecting a tree node picks a page and
// binds it to one object of the control; an edit in the page makes the sheet dirty, and Apply or
// moving to another node writes it to the control. The control and the scripted services are
// created before the sheet, which works on both, and messages are collected in the services
// instead of being shown. Tree items are looked up by key, since a rebuild after a changed data
// set count replaces nodes.
QStringList NodeTexts(const QTreeWidget& tree) {
  QStringList texts;
  // The iterator takes only a non-const tree, hence the cast; nothing is changed. It visits a
  // parent before its children, which fixes the order of the texts.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
    QString path = (*it)->text(0);
    // Climbs to the root and puts each parent in front, so the X Axis node gives "Surface/Axes/X
    // Axis".
    for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) path = p->text(0) + "/" + path;
    texts << path;
  }
  return texts;
}

// Selects a node by key and lets pending events run, so a page switch posted to the event loop is
// done on return. The ASSERT leaves only this helper, not the calling test. Selecting the node
// that is already current emits no change signal in Qt, so a repeated click on it has to go
// through NodeClick instead.
void Click(ppgSurface& sheet, const char* key) {
  QTreeWidgetItem* node = sheet.Node(QString::fromUtf8(key));
  ASSERT_NE(node, nullptr) << key;
  sheet.Tree().setCurrentItem(node);  // what a click does
  QCoreApplication::processEvents();
}

}  // namespace

TEST(ppgSurface, FirstDisplayShowsTheGeneralPageWithNothingToApply) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  ppgSurface sheet(*s, services);
  EXPECT_EQ(sheet.windowTitle(), "Surface");
  ASSERT_NE(sheet.Tree().currentItem(), nullptr);
  EXPECT_EQ(sheet.Tree().currentItem()->text(0), "Surface");
  EXPECT_EQ(sheet.PageKey(), 1000);
  EXPECT_EQ(sheet.CurrentPage(), &sheet.SurfacePage());
  EXPECT_FALSE(sheet.Dirty());
  EXPECT_FALSE(Find<QPushButton>(sheet, "cmdApply")->isEnabled());
  // Leaves are skipped, as being expanded matters only for nodes with children.
  for (QTreeWidgetItemIterator it(&sheet.Tree()); *it; ++it) {
    if ((*it)->childCount() > 0) {
      EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
    }
  }
}

TEST(ppgSurface, TreeHoldsTheFixedNodesAndFourChildrenPerDataSet) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // The count is set before the sheet is built, because the tree takes its data set nodes from the
  // control at that point.
  s->DataSets().SetCount(2);
  ppgSurface sheet(*s, services);
  // Ten fixed nodes, then five for each data set (its own and four children): 10 + 2 * 5 = 20
  // texts.
  const QStringList expected{"Surface",
                             "Surface/Axes",
                             "Surface/Axes/X Axis",
                             "Surface/Axes/Y Axis",
                             "Surface/Axes/Z Axis",
                             "Surface/Contouring",
                             "Surface/Faces",
                             "Surface/Faces/XY Face",
                             "Surface/Faces/XZ Face",
                             "Surface/Faces/YZ Face",
                             "Surface/DataSet 0",
                             "Surface/DataSet 0/Main View",
                             "Surface/DataSet 0/Top View",
                             "Surface/DataSet 0/BottomView",
                             "Surface/DataSet 0/Resampling",
                             "Surface/DataSet 1",
                             "Surface/DataSet 1/Main View",
                             "Surface/DataSet 1/Top View",
                             "Surface/DataSet 1/BottomView",
                             "Surface/DataSet 1/Resampling"};
  EXPECT_EQ(NodeTexts(sheet.Tree()), expected);
}

TEST(ppgSurface, EachNodeBindsItsPageToTheLiveObject) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  s->DataSets().SetCount(2);
  ppgSurface sheet(*s, services);
  Click(sheet, "Top View 1");
  EXPECT_EQ(sheet.CurrentPage(), &sheet.ViewPage());
  // Comparing addresses shows that the page holds the control's own view and not a copy of it.
  EXPECT_EQ(sheet.ViewPage().BoundView(), &s->DataSets().Item(1).ViewTop());
  Click(sheet, "Resampling 0");
  EXPECT_EQ(sheet.ResamplingPage().BoundResampling(), &s->DataSets().Item(0).Resampling());
  // One page serves all axes, so going from Y to X changes no page and must still bind the other
  // axis.
  Click(sheet, "Y Axis");
  Click(sheet, "X Axis");
  EXPECT_EQ(sheet.CurrentPage(), &sheet.AxisPage());
  EXPECT_EQ(sheet.AxisPage().BoundAxis(), &s->Axes().XAxis());
  Click(sheet, "YZ Face");
  EXPECT_EQ(sheet.FacePage().BoundFace(), &s->Faces().YZFace());
  // A data set node shows no page.
  Click(sheet, "DataSet 1");
  EXPECT_EQ(sheet.CurrentPage(), nullptr);
  // The sheet is never shown here, so isVisible would be false for every page; isVisibleTo tells
  // whether the page would show along with the sheet.
  EXPECT_TRUE(sheet.AxisPage().isHidden() || !sheet.AxisPage().isVisibleTo(&sheet));
  Click(sheet, "Contouring");
  EXPECT_EQ(sheet.CurrentPage(), &sheet.ContouringPage());
  // Binding fills the boxes of a page, and that must not count as an edit.
  EXPECT_FALSE(sheet.Dirty());
}

TEST(ppgSurface, DataSetsBeyondAHundredKeepTheirOwnNodes) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // Indexes run from 0 to 100, so the last one has three digits, and "Main View 1" and "Main View
  // 100" must stay different nodes.
  s->DataSets().SetCount(101);
  ppgSurface sheet(*s, services);
  Click(sheet, "Main View 100");
  EXPECT_EQ(sheet.PageKey(), 5100);
  EXPECT_EQ(sheet.DataSetIndex(), 100);
  EXPECT_EQ(sheet.ViewPage().BoundView(), &s->DataSets().Item(100).ViewMain());
  Click(sheet, "Resampling 100");
  EXPECT_EQ(sheet.ResamplingPage().BoundResampling(), &s->DataSets().Item(100).Resampling());
  Click(sheet, "Main View 1");
  EXPECT_EQ(sheet.ViewPage().BoundView(), &s->DataSets().Item(1).ViewMain());
}

TEST(ppgSurface, LeavingAPageAppliesItsEditsStayingKeepsThem) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  ppgSurface sheet(*s, services);
  Click(sheet, "Main View 0");
  auto* visible = Find<QCheckBox>(sheet.ViewPage(), "chkMeshVisible");
  // Read from the control first, so the test holds whichever default the setting has.
  const bool before = s->DataSets().Item(0).ViewMain().MeshVisible();
  visible->setChecked(!before);
  EXPECT_TRUE(sheet.Dirty());
  // Clicking the current node again keeps the unapplied edit.
  sheet.NodeClick(sheet.Node("Main View 0"));
  EXPECT_TRUE(sheet.Dirty());
  EXPECT_EQ(visible->isChecked(), !before);
  EXPECT_EQ(s->DataSets().Item(0).ViewMain().MeshVisible(), before);
  // Another node: the edit is applied first.
  Click(sheet, "Top View 0");
  EXPECT_EQ(s->DataSets().Item(0).ViewMain().MeshVisible(), !before);
  EXPECT_FALSE(sheet.Dirty());
  EXPECT_EQ(sheet.ViewPage().BoundView(), &s->DataSets().Item(0).ViewTop());
}

TEST(ppgSurface, ApplyWithoutEditsChangesNoFormatting) {
  pages_test::App();
  // The values pass through text boxes, so both separators are tried.
  for (char separator : {'.', ','}) {
    pages_test::DecimalSeparator sep(separator);
    auto s = pages_test::NewSurface();
    pages_test::ScriptedServices services;
    // Values that fifteen digits would round.
    s->SetOffsetHorizontal(0.1 + 0.2);
    s->Cursor().SetXValue(1.0 / 3.0);
    s->Axes().XAxis().SetMin(-1.0 / 7.0);
    s->DataSets().Item(0).Resampling().SetXMax(2.0 / 3.0);
    ppgSurface sheet(*s, services);
    for (const char* node : {"Surface", "Axes", "X Axis", "Contouring", "Faces", "XY Face", "Main View 0",
                             "Resampling 0"}) {
      Click(sheet, node);
      // Taken after the click, so the compare measures Apply alone and not the switch of page.
      const std::vector<uint8_t> before = s->State(bksurface::bkcStateTypeFormatting);
      sheet.Apply();
      // Compares the whole saved formatting, so a change to a setting that the current page does
      // not show is found too.
      EXPECT_EQ(s->State(bksurface::bkcStateTypeFormatting), before) << node << " " << separator;
      EXPECT_TRUE(services.messages.empty()) << node;
    }
    // An exact compare on purpose of the values: 0.1 + 0.2 is 0.30000000000000004, and fifteen
    // digits of text would bring back 0.3.
    EXPECT_EQ(s->OffsetHorizontal(), 0.1 + 0.2);
    EXPECT_EQ(s->Cursor().XValue(), 1.0 / 3.0);
  }
}

TEST(ppgSurface, AnErrorDuringApplyIsShownAndTheSheetStaysChanged) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  ppgSurface sheet(*s, services);
  auto& page = sheet.SurfacePage();
  // The page writes its boxes in a fixed order: the horizontal position comes before the zoom,
  // shininess and data set count after it. The checks below rest on that order.
  pages_test::Type(Find<QLineEdit>(page, "txtHPosition"), "0.25");
  pages_test::Type(Find<QLineEdit>(page, "txtZoom"), "abc");
  pages_test::Type(Find<QLineEdit>(page, "txtShininess"), "0.75");
  pages_test::Type(Find<QLineEdit>(page, "txtDataSetCount"), "3");
  ASSERT_TRUE(sheet.Dirty());
  sheet.Apply();
  // One message only, because the apply stops at the first box that fails.
  ASSERT_EQ(services.messages.size(), 1u);
  // The start must match the sheet's message letter for letter, including its spelling.
  EXPECT_TRUE(services.messages[0].startsWith("The following error ocurred while applying changes: Error 5 ("))
      << services.messages[0].toStdString();
  EXPECT_TRUE(services.messages[0].endsWith(")"));
  // Staying dirty keeps Apply enabled, so the text can be corrected and applied again.
  EXPECT_TRUE(sheet.Dirty());
  EXPECT_TRUE(Find<QPushButton>(sheet, "cmdApply")->isEnabled());
  // Written before the zoom: kept; after it: not written.
  EXPECT_EQ(s->OffsetHorizontal(), 0.25);
  EXPECT_NE(s->LightingMaterialShininess(), 0.75);
  EXPECT_EQ(s->DataSets().Count(), 1);
  // The page still shows what was typed.
  EXPECT_EQ(Find<QLineEdit>(page, "txtZoom")->text(), "abc");
}

TEST(ppgSurface, ApplyRebuildsTheTreeForANewDataSetCountKeepingCollapsedNodes) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  ppgSurface sheet(*s, services);
  sheet.Node("Faces")->setExpanded(false);
  pages_test::Type(Find<QLineEdit>(sheet.SurfacePage(), "txtDataSetCount"), "3");
  sheet.Apply();
  EXPECT_EQ(s->DataSets().Count(), 3);
  // Looked up by key again, since item pointers from before the rebuild may no longer be valid.
  ASSERT_NE(sheet.Node("Resampling 2"), nullptr);
  EXPECT_FALSE(sheet.Node("Faces")->isExpanded());
  // A node that is new in the rebuilt tree starts expanded; only nodes that were collapsed before
  // stay collapsed.
  EXPECT_TRUE(sheet.Node("DataSet 2")->isExpanded());
  EXPECT_EQ(sheet.Tree().currentItem(), sheet.Node("Surface"));
  // A selected node that no longer exists after the rebuild: nothing is selected.
  Click(sheet, "DataSet 2");
  ASSERT_EQ(sheet.CurrentPage(), nullptr);
  // The count changes in the control, not in a box, and no page is shown; Apply must rebuild the
  // tree all the same.
  s->DataSets().SetCount(1);
  sheet.Apply();
  EXPECT_EQ(sheet.Tree().currentItem(), nullptr);
  EXPECT_FALSE(sheet.Node("Faces")->isExpanded());
}

TEST(ppgSurface, ShowPropertyPagesOpensTheInstalledSheet) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  int opened = 0;
  // The hook refers to local variables of this test, so it must not stay installed after the test
  // ends.
  auto previous = bksurface::SetPropertyPagesHook([&](bksurface::Surface& control) {
    ++opened;
    ppgSurface::ShowFor(control, services);
  });
  QString shownKey;
  services.onExec = [&](QDialog& dialog) {
    // The cast relies on ShowFor handing a ppgSurface to Exec.
    auto& sheet = static_cast<ppgSurface&>(dialog);
    shownKey = sheet.Tree().currentItem()->text(0);
    return 1;
  };
  s->ShowPropertyPages();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(services.execCount, 1);
  EXPECT_EQ(shownKey, "Surface");
  bksurface::SetPropertyPagesHook(previous);
  bksurface::SetPropertyPagesHook({});
  s->ShowPropertyPages();  // no hook: nothing
  EXPECT_EQ(opened, 1);
}

TEST(ppgSurface, PicturesOfEveryPage) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  ppgSurface sheet(*s, services);
  sheet.resize(760, 520);
  const struct {
    const char* node;
    const char* picture;
  } pages[] = {{"Surface", "PPSurface"},       {"Axes", "PPAxes"}, {"X Axis", "PPAxis"},
               {"Contouring", "PPContouring"}, {"Faces", "PPFaces"}, {"XY Face", "PPFace"},
               {"Main View 0", "PPView"},      {"Resampling 0", "PPResampling"}};
  for (const auto& p : pages) {
    Click(sheet, p.node);
    ASSERT_NE(sheet.CurrentPage(), nullptr) << p.node;
    // The object name is the picture name plus 1, as in PPSurface1, so a node that shows the wrong
    // page fails before its picture is saved.
    EXPECT_EQ(sheet.CurrentPage()->objectName(), QString::fromUtf8(p.picture) + "1");
    pages_test::SavePicture(sheet, p.picture);
  }
  // The tab is switched while the resampling page is still in front; the click after it brings the
  // Surface page back for its second picture.
  sheet.SurfacePage().findChild<QTabWidget*>("tabMain")->setCurrentIndex(1);
  Click(sheet, "Surface");
  pages_test::SavePicture(sheet, "PPSurface-General");
}

TEST(ppgSurface, AMouseClickInTheTreeSwitchesThePage) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  ppgSurface sheet(*s, services);
  sheet.resize(760, 520);
  // Shown so that the tree lays out its items and visualItemRect gives real places to click; item
  // views take mouse events in their viewport.
  sheet.show();
  QTreeWidget& tree = sheet.Tree();
  for (const char* key : {"Z Axis", "Main View 0", "Faces", "DataSet 0", "Surface"}) {
    const QRect rect = tree.visualItemRect(sheet.Node(QString::fromUtf8(key)));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCoreApplication::processEvents();
    ASSERT_NE(tree.currentItem(), nullptr) << key;
    // The key is compared and not the text, because the views of all data sets share texts such as
    // "Main View".
    EXPECT_EQ(tree.currentItem()->data(0, bksurface::pages::MPropertyPageUtils::kNodeKeyRole).toString(),
              QString::fromUtf8(key));
  }
  EXPECT_EQ(sheet.CurrentPage(), &sheet.SurfacePage());
  Click(sheet, "Z Axis");
  EXPECT_EQ(sheet.AxisPage().BoundAxis(), &s->Axes().ZAxis());
}

TEST(ppgSurface, OkAppliesAndClosesButStaysOpenOnAnError) {
  pages_test::App();
  auto s = pages_test::NewSurface();
  pages_test::ScriptedServices services;
  // Runs in place of the modal loop, so both clicks on OK happen while ShowFor is still waiting
  // for the dialog.
  services.onExec = [&](QDialog& dialog) {
    auto& sheet = static_cast<ppgSurface&>(dialog);
    pages_test::Type(Find<QLineEdit>(sheet.SurfacePage(), "txtZoom"), "0");
    Find<QPushButton>(sheet, "cmdOK")->click();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);  // not closed: the zoom was refused
    EXPECT_EQ(services.messages.size(), 1u);
    pages_test::Type(Find<QLineEdit>(sheet.SurfacePage(), "txtZoom"), "2");
    Find<QPushButton>(sheet, "cmdOK")->click();
    // Hands back what a modal loop would return: the result set by the second OK.
    return sheet.result();
  };
  ppgSurface::ShowFor(*s, services);
  // The second OK wrote the zoom, and the message count below is still one, so it raised no new
  // error.
  EXPECT_EQ(s->Zoom(), 2.0);
  EXPECT_EQ(services.messages.size(), 1u);
}
