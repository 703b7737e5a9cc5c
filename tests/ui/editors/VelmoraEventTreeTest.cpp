// The event tree: which nodes an event shows in each mode, their texts and validity images, the
// selection kept across a reset, the selection that follows the pointer and clears when it leaves,
// and the keys that open a node or only move through the tree.
#include "EditorTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "EventFiles.h"
#include "editors/framework/VelmoraEventTree.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "suspension/Suspension.h"

namespace {

using namespace velmoraui::editors;
using editor_testing::EditorTest;

class TreeTest : public EditorTest {
protected:
  TreeTest() : tree_(app_) {
    tree_.resize(300, 600);
    tree_.NodeClicked.Subscribe([this](const std::string& key) { clicked_.push_back(key); });
    tree_.NodeChanged.Subscribe([this](velmora::DataComponent* o) { changed_.push_back(o); });
  }

  /// The keys of the nodes in tree order.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    QTreeWidgetItemIterator it(&tree_.Tree());
    for (; *it; ++it) keys.push_back((*it)->data(0, Qt::UserRole).toString().toStdString());
    return keys;
  }
  std::string Text(const std::string& key) { return tree_.Node(key)->text(0).toStdString(); }
  QPoint CentreOf(const std::string& key) { return tree_.Tree().visualItemRect(tree_.Node(key)).center(); }

  VelmoraEventTree tree_;
  std::vector<std::string> clicked_;
  std::vector<velmora::DataComponent*> changed_;
};

TEST_F(TreeTest, ModesAndModuleSwitchesDecideTheNodes) {
  velmora::SimEvent event{engine_};
  testing_support::FillEvent(event);
  tree_.Reset({}, event);
  const std::vector<std::string> lap = {"Event", "Aero", "Chassis", "Engine", "Gearbox", "Suspension",
                                        "FL SuspVariable", "FR SuspVariable", "RL SuspVariable", "RR SuspVariable",
                                        "TyreSet", "FL Tyre", "FR Tyre", "RL Tyre", "RR Tyre", "Environment", "Track"};
  std::vector<std::string> keys = Keys();
  // The energy module shows only when in use.
  keys.erase(std::remove(keys.begin(), keys.end(), "Energy"), keys.end());
  if (event.SuspensionModule().IsFixedCharacteristics())
    for (const char* corner : {"FL SuspVariable", "FR SuspVariable", "RL SuspVariable", "RR SuspVariable"})
      EXPECT_EQ(std::count(keys.begin(), keys.end(), corner), 0);
  else
    EXPECT_EQ(keys, lap);
  // Steady-state mode: no engine, energy, gearbox or track.
  app_.AppMode = 2;
  tree_.Reset({}, event);
  for (const char* key : {"Engine", "Energy", "Gearbox", "Track"}) EXPECT_EQ(tree_.Node(key), nullptr) << key;
  EXPECT_NE(tree_.Node("Environment"), nullptr);
  // Fixed characteristics: no geometry nodes; bump rubbers only where a file is named, in their order.
  event.SuspensionModule().SetIsFixedCharacteristics(true);
  event.SuspensionModule().SetBumpRubberComponentName(velmora::ePosRL, "soft");
  event.SuspensionModule().SetBumpRubberComponentName(velmora::ePosF, "third");
  tree_.Reset({}, event);
  EXPECT_EQ(tree_.Node("FL SuspVariable"), nullptr);
  keys = Keys();
  const auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  EXPECT_LT(at("F BumpRubber"), at("RL BumpRubber"));
  EXPECT_EQ(tree_.Node("FL BumpRubber"), nullptr);
  EXPECT_EQ(tree_.Node("RL BumpRubber")->parent(), tree_.Node("Suspension"));
  // The aero map shows while the map is used, the trim set when named.
  event.AeroModule().SetIsFixedAero(false);
  tree_.Reset({}, event);
  EXPECT_NE(tree_.Node("AeroVariable"), nullptr);
  EXPECT_EQ(tree_.Node("AeroTrimSet"), nullptr);
}

TEST_F(TreeTest, TextsShowFileTitlesOrNamesWithPrefixesAndValidityImages) {
  testing_support::EventFileOptions options;
  options.bumpRubbers = true;
  const std::string file = testing_support::WriteEventFiles(scratch_.Path(), options);
  velmora::SimEvent event{engine_};
  std::string status;
  ASSERT_TRUE(event.DataReadAll(file, status)) << status;
  tree_.Reset({}, event);
  EXPECT_EQ(Text("Event"), "event");
  EXPECT_EQ(Text("FL BumpRubber"), "FL: rubber");
  const bool chassisValid = event.ChassisModule().IsValid();
  EXPECT_EQ(VelmoraEventTree::ImageKeyOf(*tree_.Node("Chassis")), chassisValid ? "chassis y" : "chassis n");
  EXPECT_EQ(VelmoraEventTree::ImageKeyOf(*tree_.Node("Event")), event.IsValid(status) ? "flag y" : "flag n");
  app_.ShowFileExtensions = true;
  tree_.Reset({}, event);
  EXPECT_EQ(Text("Event"), "event.evt");
  EXPECT_EQ(Text("FL BumpRubber"), "FL: rubber.rub");
  // The environment carries its prefix; an event without a file shows its name or "Event".
  EXPECT_EQ(Text("Environment").rfind("Env: ", 0), 0u);
  velmora::SimEvent unnamed{engine_};
  tree_.Reset({}, unnamed);
  EXPECT_EQ(Text("Event"), "SimEvent");
  EXPECT_EQ(Text("FL Tyre"), "Tyre") << "a component without a file shows its name";
  // The image list's icon goes on the node.
  QPixmap red(16, 16);
  red.fill(Qt::red);
  tree_.Reset({{"aero n", QIcon(red)}, {"aero y", QIcon(red)}}, unnamed);
  EXPECT_FALSE(tree_.Node("Aero")->icon(0).isNull());
  EXPECT_TRUE(tree_.Node("Chassis")->icon(0).isNull());
}

TEST_F(TreeTest, TheSelectionSurvivesAResetWhileItsKeyExists) {
  velmora::SimEvent event{engine_};
  tree_.Reset({}, event);
  tree_.Tree().setCurrentItem(tree_.Node("Gearbox"));
  tree_.Reset({}, event);
  EXPECT_EQ(tree_.SelectedKey(), "Gearbox");
  app_.AppMode = 2;
  tree_.Reset({}, event);
  EXPECT_EQ(tree_.SelectedKey(), "");
  // The tree is disabled while a run is in progress.
  app_.Running = true;
  tree_.Reset({}, event);
  EXPECT_FALSE(tree_.Tree().isEnabled());
}

TEST_F(TreeTest, TheSelectionFollowsThePointerAndClearsWhenItLeaves) {
  velmora::SimEvent event{engine_};
  tree_.Reset({}, event);
  tree_.show();
  QWidget* viewport = tree_.Tree().viewport();
  QTest::mouseMove(viewport, CentreOf("Chassis"));
  EXPECT_EQ(tree_.SelectedKey(), "Chassis");
  ASSERT_FALSE(changed_.empty());
  EXPECT_EQ(changed_.back(), &event.ChassisModule());
  QTest::mouseMove(viewport, CentreOf("Suspension"));
  EXPECT_EQ(tree_.SelectedKey(), "Suspension");
  // Empty space below the nodes: nothing selected.
  QTest::mouseMove(viewport, QPoint(5, viewport->height() - 3));
  EXPECT_EQ(tree_.SelectedKey(), "");
  EXPECT_EQ(changed_.back(), nullptr);
  // Leaving the tree clears the selection at once and reports nothing selected (no timer, no polling).
  QTest::mouseMove(viewport, CentreOf("Aero"));
  EXPECT_EQ(tree_.SelectedKey(), "Aero");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(viewport, &leave);
  EXPECT_EQ(tree_.SelectedKey(), "");
  EXPECT_EQ(changed_.back(), nullptr);
  EXPECT_TRUE(clicked_.empty());
}

TEST_F(TreeTest, ArrowsMoveWithoutOpeningEnterAndClicksOpen) {
  velmora::SimEvent event{engine_};
  tree_.Reset({}, event);
  tree_.show();
  QTreeWidget& tree = tree_.Tree();
  tree.setFocus();
  tree.setCurrentItem(tree_.Node("Aero"));
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(tree_.SelectedKey(), "Chassis");
  EXPECT_TRUE(clicked_.empty());
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_EQ(clicked_, std::vector<std::string>{"Chassis"});
  QTest::keyClick(&tree, Qt::Key_Escape);
  EXPECT_EQ(tree_.SelectedKey(), "");
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CentreOf("TyreSet"));
  EXPECT_EQ(clicked_.back(), "TyreSet");
  // Collapsing is undone: the tree always shows every node.
  tree.collapseItem(tree_.Node("TyreSet"));
  EXPECT_TRUE(tree_.Node("TyreSet")->isExpanded());
  EXPECT_FALSE(tree.grab().isNull());
}

}  // namespace
