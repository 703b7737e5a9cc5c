// The event tree.
#include "editors/framework/VelmoraEventTree.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "event/SimEvent.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"
#include "external/ExtGeneric.h"

namespace velmoraui::editors {

namespace {

// Shows an event as a tree that stays fully expanded and reports what the user points at, clicks
// or reaches by keys. Reset rebuilds it from the event: the event is the root, its modules hang
// below it and their components below them, each filed in nodes_ under a unique key. The items
// carry key, picture key and component in data roles, which the reports read back. SelectionReport
// raises NodeChanged with the selected component; a click or Enter also raises NodeClicked with
// the key. Item pointers hold only until the next Reset, while keys can be kept across it.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// Holds the component as a void pointer the tree does not own, so the component must live as long
// as its node can be selected.
constexpr int kTagRole = Qt::UserRole + 2;

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileTitleOf(const std::string& path) {
  std::string name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes, so "a.b.c" becomes "a.b"; a name whose only dot comes first,
  // such as ".cfg", is kept whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

VelmoraEventTree::VelmoraEventTree(const AppSetting& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName("VelmoraEventTree");
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvwEvent");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->header()->hide();
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The integer division gives 13 pixels.
  tree_->setIndentation(200 / 15);
  tree_->setRootIsDecorated(false);
  tree_->setItemsExpandable(false);
  tree_->setSortingEnabled(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setMouseTracking(true);
  // Without tracking, Qt sends mouse moves only while a button is held, and PointerMoved would not
  // follow a plain hover.
  tree_->viewport()->setMouseTracking(true);
  // Two filters are needed because mouse events arrive at the viewport and key events at the tree
  // itself; eventFilter tells them apart by the watched object.
  tree_->viewport()->installEventFilter(this);
  tree_->installEventFilter(this);
  // Whatever collapses a node, the tree opens again at once, so no node stays hidden.
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) { tree_->expandAll(); });
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // keyDown_ keeps the code of the last key pressed until a key is released. The paging, Home,
    // End and arrow keys have codes 33 to 40 in eventFilter, and a click arriving while one is
    // held is ignored.
    if (keyDown_ >= 33 && keyDown_ <= 40) return;
    if (item != nullptr) {
      tree_->setCurrentItem(item);
      // A handler may call Reset, which deletes the item, so the item is not used after this;
      // SelectionReport looks the selection up afresh.
      NodeClicked.Raise(item->data(0, kKeyRole).toString().toStdString());
    }
    SelectionReport();
  });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionReport(); });
}

std::string VelmoraEventTree::NodeText(const std::string& path) const {
  return app_.ShowFileExtensions ? FileNameOf(path) : FileTitleOf(path);
}

QTreeWidgetItem* VelmoraEventTree::AddNode(const std::string& parentKey, const std::string& key,
                                           const std::string& text, const std::string& image,
                                           velmora::DataComponent* tag) {
  // Keys must be unique, since nodes_ finds parents and the selection to restore by them. A parent
  // has to be added before its children, else error 35601 is raised below.
  if (nodes_.count(key) != 0)
    platform::Raise(35602, "VelmoraEventTree.Reset", "Key is not unique in collection: " + key);
  QTreeWidgetItem* item = nullptr;
  if (parentKey.empty()) {
    item = new QTreeWidgetItem(tree_);
  } else {
    const auto parent = nodes_.find(parentKey);
    if (parent == nodes_.end()) platform::Raise(35601, "VelmoraEventTree.Reset", "Element not found: " + parentKey);
    item = new QTreeWidgetItem(parent->second);
  }
  item->setText(0, QString::fromStdString(text));
  item->setData(0, kKeyRole, QString::fromStdString(key));
  // The picture key is stored even when the image list has no such picture, so ImageKeyOf still
  // answers for a node without an icon.
  item->setData(0, kImageRole, QString::fromStdString(image));
  // The argument is already a DataComponent pointer here, and SelectionReport casts back to that
  // same type; a void pointer made from a derived type could point elsewhere in the object.
  item->setData(0, kTagRole, QVariant::fromValue(static_cast<void*>(tag)));
  const auto icon = images_.find(image);
  if (icon != images_.end()) item->setIcon(0, icon->second);
  nodes_[key] = item;
  return item;
}

// A component with a file shows as prefix and file, such as "FL: soft"; one without a file shows
// its own name and no prefix. The picture key ends in " y" or " n" for valid or not.
void VelmoraEventTree::AddComponent(const std::string& parentKey, const std::string& key, const std::string& prefix,
                                    const std::string& imageBase, velmora::DataComponent& component) {
  const std::string path = component.Filepath();
  std::string text;
  if (path.empty())
    text = component.Name();
  else
    text = (prefix.empty() ? std::string() : prefix + ": ") + NodeText(path);
  AddNode(parentKey, key, text, imageBase + (component.IsValid() ? " y" : " n"), &component);
}

void VelmoraEventTree::Reset(const ImageList& aoImageList, velmora::SimEvent& event) {
  images_ = aoImageList;
  // Read before the tree is cleared, as the selection is carried over the rebuild by key.
  const std::string selected = SelectedKey();
  {
    // The tree's signals are held back so that clearing a selected item does not raise NodeChanged
    // in the middle of the rebuild.
    const QSignalBlocker block(tree_);
    tree_->clear();
  }
  // clear() has deleted the items these entries point to, and a key left here would make AddNode
  // refuse the new node as a duplicate.
  nodes_.clear();

  std::string rootText = NodeText(event.Filepath());
  if (rootText.empty()) rootText = event.Name();
  if (rootText.empty()) rootText = "Event";
  std::string status;
  const FileKind& root = FileKindOf<velmora::SimEvent>();
  AddNode("", root.key, rootText, std::string(root.tree.icon) + (event.IsValid(status) ? " y" : " n"), &event);

  const bool lap = app_.AppMode == 4;
  using Kind = velmora::SimEvent::ModuleKind;
  // The modules' nodes in the order of the file kinds, each under its module's name, with the prefix of its
  // text and its picture; the modules of a lap run only for one, the engine and energy modules while the
  // car has them, the generic library's while the event uses it.
  static const std::pair<int32_t, const char*> kCorners[] = {{4, "FL"}, {5, "FR"}, {6, "RL"}, {7, "RR"}};
  static const std::pair<int32_t, const char*> kRubbers[] = {{1, "F"}, {4, "FL"}, {5, "FR"},
                                                             {2, "R"}, {6, "RL"}, {7, "RR"}};
  // A component's node under its module's, at a corner (prefix) or the module's only one (no prefix).
  const auto component = [this](const std::string& moduleKey, const FileKind& kind, const char* corner,
                                velmora::DataComponent& object) {
    // A std::string must not be built from a null pointer, so no corner becomes an empty prefix. A
    // corner also goes into the key, "FL " before the kind's key, which keeps the four corners'
    // keys apart under one module.
    const std::string prefix = corner != nullptr ? corner : "";
    AddComponent(moduleKey, prefix.empty() ? kind.key : prefix + " " + kind.key, prefix, kind.tree.icon, object);
  };
  for (const FileKind& node : FileKinds()) {
    if (!node.module) continue;  // the event is the root; the components hang under their modules
    const Kind module = *node.module;
    const std::string& key = node.key;
    if (node.lapOnly && !lap) continue;
    switch (module) {
      case Kind::kEngine:
        // continue leaves this module out altogether, while break only ends the switch and goes on
        // to add its node.
        if (!event.EngineModule().IsInUse()) continue;
        break;
      case Kind::kEnergy:
        if (!event.EnergyModule().IsInUse()) continue;
        break;
      case Kind::kGeneric: {
        if (!event.ExtGenericUse()) continue;
        // The generic model is no data component: its node carries no object.
        const velmora::ExtGeneric& generic = event.ExtGenericModule();
        std::string path, genericStatus;
        bool valid = false;
        try {
          // The file is asked for before the validity, so a failure in IsValid still leaves the
          // path for the node's text.
          path = generic.Filepath().ToString();
          valid = generic.IsValid(genericStatus);
        } catch (const platform::Error&) {
          // A library that cannot say its file or judge it shows its node as far as it answered, marked not
          // valid.
          valid = false;
        }
        AddNode(root.key, key, path.empty() ? generic.Name() : NodeText(path),
                std::string(node.tree.icon) + (valid ? " y" : " n"), nullptr);
        continue;
      }
      default:
        break;
    }
    AddComponent(root.key, key, node.tree.prefix, node.tree.icon, *event.ModuleComponent(module));
    // The components the module names.
    switch (module) {
      case Kind::kAero: {
        velmora::Aero& aero = event.AeroModule();
        // The variable aero component appears only when the aero is not fixed and the event does
        // not use the alternative aero; the trim set depends on its name alone.
        if (!aero.IsFixedAero() && !event.AltAeroUse())
          component(key, FileKindOf<velmora::AeroVariable>(), nullptr, aero.AeroVariable());
        if (!aero.AeroTrimSetComponentName().empty())
          component(key, FileKindOf<velmora::AeroTrimSet>(), nullptr, aero.AeroTrimSet());
        break;
      }
      case Kind::kSuspension: {
        velmora::Suspension& suspension = event.SuspensionModule();
        if (!suspension.SuspInventoryComponentName().empty())
          component(key, FileKindOf<velmora::SuspInventory>(), nullptr, suspension.SuspInventory());
        if (!suspension.IsFixedCharacteristics())
          for (const auto& [position, prefix] : kCorners)
            component(key, FileKindOf<velmora::SuspVariable>(), prefix, suspension.SuspVariable(position));
        // Bump rubbers are decided position by position and do not depend on the fixed
        // characteristics: with only "F" and "RL" named, just those two nodes appear.
        for (const auto& [position, prefix] : kRubbers)
          if (!suspension.BumpRubberComponentName(position).empty())
            component(key, FileKindOf<velmora::SuspBumpRubber>(), prefix, suspension.BumpRubber(position));
        break;
      }
      case Kind::kTyreSet: {
        velmora::TyreSet& tyres = event.TyreSetModule();
        for (const auto& [position, prefix] : kCorners)
          component(key, FileKindOf<velmora::Tyre>(), prefix, tyres.Tyres(position));
        break;
      }
      default:
        break;
    }
  }

  // New items start collapsed and the user cannot open them, so they are expanded here.
  tree_->expandAll();
  {
    // Restoring the selection is silent as well: Reset raises no NodeChanged, and a caller that
    // needs the outcome has to ask SelectedKey. A key that no longer exists leaves nothing
    // selected.
    const QSignalBlocker block(tree_);
    const auto it = nodes_.find(selected);
    if (it != nodes_.end()) {
      tree_->setCurrentItem(it->second);
      it->second->setSelected(true);
    } else {
      tree_->clearSelection();
      tree_->setCurrentItem(nullptr);
    }
  }
  tree_->setEnabled(!app_.Running);
}

std::string VelmoraEventTree::SelectedKey() const {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  if (selected.isEmpty()) return std::string();
  return selected.front()->data(0, kKeyRole).toString().toStdString();
}

// Gives null for an unknown key.
QTreeWidgetItem* VelmoraEventTree::Node(const std::string& key) const {
  const auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : it->second;
}

std::string VelmoraEventTree::ImageKeyOf(const QTreeWidgetItem& node) {
  return node.data(0, kImageRole).toString().toStdString();
}

// Null stands for no selection and also for a node without a component, such as the generic
// library's; SelectedKey tells the two apart.
void VelmoraEventTree::SelectionReport() {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  if (selected.isEmpty()) {
    NodeChanged.Raise(nullptr);
    return;
  }
  NodeChanged.Raise(static_cast<velmora::DataComponent*>(selected.front()->data(0, kTagRole).value<void*>()));
}

void VelmoraEventTree::PointerMoved(const QPoint& position) {
  // A repeated move at the same point is ignored, otherwise it would pull a selection made by keys
  // back to the row under the pointer.
  if (position == lastPosition_) return;
  lastPosition_ = position;
  QTreeWidgetItem* item = tree_->itemAt(position);
  // Selecting would raise itemSelectionChanged and report twice, so the signals are blocked and
  // one report is made by hand. The block lasts through that report, so a selection change made on
  // the tree by a NodeChanged handler is not reported itself.
  const QSignalBlocker block(tree_);
  if (item != nullptr) {
    tree_->setCurrentItem(item);
    item->setSelected(true);
  } else {
    tree_->clearSelection();
  }
  SelectionReport();
}

bool VelmoraEventTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      PointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::Leave) {
      // Forgetting the position lets a pointer that comes back at the very same point select its
      // row again.
      lastPosition_ = QPoint(-1, -1);
      const QSignalBlocker block(tree_);
      tree_->clearSelection();
      SelectionReport();
    }
  } else if (watched == tree_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      static const std::map<int, int> kCodes = {{Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
                                                {Qt::Key_Home, 36},   {Qt::Key_Left, 37},     {Qt::Key_Up, 38},
                                                {Qt::Key_Right, 39},  {Qt::Key_Down, 40},     {Qt::Key_Return, 13},
                                                {Qt::Key_Enter, 13},  {Qt::Key_Escape, 27}};
      const auto code = kCodes.find(key);
      keyDown_ = code == kCodes.end() ? key : code->second;
      if (keyDown_ == 13) {
        const std::string selected = SelectedKey();
        if (!selected.empty()) NodeClicked.Raise(selected);
        SelectionReport();
        // Enter is fully handled here; returning true keeps the tree from acting on it as well.
        return true;
      }
      if (keyDown_ == 27) {
        // The signals are not blocked here, so clearing an existing selection reports null through
        // itemSelectionChanged.
        tree_->clearSelection();
        return true;
      }
    } else if (event->type() == QEvent::KeyRelease) {
      // Releasing any key ends the hold on clicks, and the selection the keys have reached is
      // reported once more.
      keyDown_ = 0;
      SelectionReport();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace velmoraui::editors
