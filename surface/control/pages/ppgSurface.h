// The plot control's property sheet: a tree of topics (the control, its axes, contouring, faces
// and, per data set, its three views and its resampling) beside the one sub-page that edits the
// selected topic, with OK, Cancel and Apply. Every node keeps its page key and its data set's
// index itself, so any number of data sets can be told apart.
#pragma once

#include <QDialog>
#include <QSet>
#include <array>

#include "control/pages/PageServices.h"

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace bksurface {
class Surface;
}

namespace bksurface::pages {

class SubPage;
class PPSurface;
class PPAxes;
class PPAxis;
class PPContouring;
class PPFaces;
class PPFace;
class PPView;
class PPResampling;

class ppgSurface : public QDialog {
public:
  /// Item-data roles of a node: its page key and its data set's index (-1 for none).
  static constexpr int kPageKeyRole = Qt::UserRole + 11;
  static constexpr int kDataSetRole = Qt::UserRole + 12;

  ppgSurface(bksurface::Surface& control, IPageServices& services, QWidget* parent = nullptr);
  ~ppgSurface() override;

  /// Opens the sheet on the control and runs it modally.
  static void ShowFor(bksurface::Surface& control, IPageServices& services, QWidget* parent = nullptr);

  /// The current sub-page (none for a data set node).
  SubPage* CurrentPage() const;
  int32_t PageKey() const noexcept { return pageKey_; }
  int32_t DataSetIndex() const noexcept { return dataSetIndex_; }
  /// Unapplied edits exist (Apply enabled).
  bool Dirty() const noexcept { return dirty_; }
  /// The node with this key ("Surface", "X Axis", "DataSet 3", "Main View 3", ...), or null.
  QTreeWidgetItem* Node(const QString& key) const;
  QTreeWidget& Tree() const noexcept { return *tvwMain_; }
  /// What a click on the node does (a click in the tree runs it from the event loop): applies the page being left when it has edits, shows the node's
  /// page, rebuilds the tree and binds the page. The node that is current already is left as it is.
  void NodeClick(QTreeWidgetItem* node);
  /// The sheet's Apply: the page's fields into the live objects, a redraw when the formatting
  /// changed, the tree rebuilt and the page refilled. An error is shown and leaves the sheet dirty.
  void Apply();

  PPSurface& SurfacePage() const noexcept { return *ppSurface_; }
  PPAxes& AxesPage() const noexcept { return *ppAxes_; }
  PPAxis& AxisPage() const noexcept { return *ppAxis_; }
  PPContouring& ContouringPage() const noexcept { return *ppContouring_; }
  PPFaces& FacesPage() const noexcept { return *ppFaces_; }
  PPFace& FacePage() const noexcept { return *ppFace_; }
  PPView& ViewPage() const noexcept { return *ppView_; }
  PPResampling& ResamplingPage() const noexcept { return *ppResampling_; }

private:
  void AddNode(int32_t pageKey, int32_t parentKey, int32_t index, int32_t parentIndex, bool indexInText, bool noTag);
  void BuildTree();
  void ShowPage(int32_t pageKey, int32_t index);
  void SelectionChanged();
  void SetDirty(bool dirty);
  SubPage* PageFor(int32_t pageKey) const;

  bksurface::Surface& control_;
  IPageServices& services_;
  QTreeWidget* tvwMain_;
  QStackedWidget* pages_;
  QWidget* blank_;
  QPushButton *ok_, *cancel_, *apply_;
  PPSurface* ppSurface_;
  PPAxes* ppAxes_;
  PPAxis* ppAxis_;
  PPContouring* ppContouring_;
  PPFaces* ppFaces_;
  PPFace* ppFace_;
  PPView* ppView_;
  PPResampling* ppResampling_;
  QHash<QString, QTreeWidgetItem*> nodes_;
  int32_t pageKey_ = -1;
  int32_t dataSetIndex_ = -1;
  bool initialising_ = false;
  bool building_ = false;
  bool dirty_ = false;
  bool clicked_ = false;  ///< a node was clicked since creation
  int32_t lastClickedKey_ = 0, lastClickedIndex_ = -1;
};

/// Makes Surface::ShowPropertyPages open the sheet with the default services.
void InstallPropertyPages();

}  // namespace bksurface::pages
