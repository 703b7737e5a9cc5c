// VelmoraEventTree: the loaded event as a tree (the event, its modules, and the components of the aero,
// suspension and tyre set modules), each node with its file title and an icon telling whether its data
// are valid. The selection follows the mouse pointer and is cleared when the pointer leaves the tree;
// a click or Enter reports the node's key.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>

#include <map>
#include <string>

#include "platform/Event.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {
class DataComponent;
class SimEvent;
}  // namespace velmora

namespace velmoraui {
struct AppSetting;
}

namespace velmoraui::editors {

class VelmoraEventTree : public QWidget {
public:
  /// The icons by image key ("flag y", "aero n", ...); missing keys show no icon.
  using ImageList = std::map<std::string, QIcon>;

  explicit VelmoraEventTree(const AppSetting& app, QWidget* parent = nullptr);

  /// Rebuilds the tree for an event; the node selected before stays selected when its key still exists.
  void Reset(const ImageList& aoImageList, velmora::SimEvent& aoSimEvent);

  /// A node was clicked, or Enter was pressed on the selected node: its key.
  platform::Event<const std::string&> NodeClicked;
  /// The selected node changed: its engine object, or nothing when no node is selected.
  platform::Event<velmora::DataComponent*> NodeChanged;

  // --- for the main window and tests ---
  QTreeWidget& Tree() noexcept { return *tree_; }
  /// The key of the selected node (empty when none).
  std::string SelectedKey() const;
  /// The node of a key; nullptr when there is none.
  QTreeWidgetItem* Node(const std::string& key) const;
  /// The image key of a node's icon.
  static std::string ImageKeyOf(const QTreeWidgetItem& node);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QTreeWidgetItem* AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
                           const std::string& image, velmora::DataComponent* tag);
  void AddComponent(const std::string& parentKey, const std::string& key, const std::string& prefix,
                    const std::string& imageBase, velmora::DataComponent& component);
  std::string NodeText(const std::string& path) const;
  void SelectionReport();
  void PointerMoved(const QPoint& position);

  const AppSetting& app_;
  QTreeWidget* tree_;
  ImageList images_;
  std::map<std::string, QTreeWidgetItem*> nodes_;
  int keyDown_ = 0;
  QPoint lastPosition_{-1, -1};
};

}  // namespace velmoraui::editors
