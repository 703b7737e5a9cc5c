// The property sheet host.
#include "control/pages/ppgSurface.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "control/Surface.h"
#include "control/pages/SubPages.h"
#include "platform/Error.h"

namespace bksurface::pages {

namespace {

// Runs the property sheet: a tree selects one of eight pages, which is then bound to an object of
// the control. A click reaches NodeClick, which applies pending edits, switches the page and calls
// SelectionChanged to rebuild the tree and bind the page. pageKey_ and dataSetIndex_ hold the
// selection and dirty_ tells whether edits wait, while building_ and initialising_ mute signals
// the sheet causes itself. Captions also serve as lookup keys for tree nodes, so no two pages may
// share one.
const char* Caption(int32_t pageKey) {
  switch (pageKey) {
    case 1000: return "Surface";
    case 2000: return "Axes";
    case 2100: return "X Axis";
    case 2200: return "Y Axis";
    case 2300: return "Z Axis";
    case 3000: return "Contouring";
    case 4000: return "Faces";
    case 4100: return "XY Face";
    case 4200: return "XZ Face";
    case 4300: return "YZ Face";
    case 5000: return "DataSet";
    case 5100: return "Main View";
    case 5200: return "Top View";
    case 5300: return "BottomView";
    case 5400: return "Resampling";
    default: return "";
  }
}

// Names a node across rebuilds, which delete the items themselves. Page 5100 of data set 0 gives
// "Main View 0"; page 2100 with index -1 gives "X Axis".
QString NodeKey(int32_t pageKey, int32_t index) {
  const QString caption = QString::fromUtf8(Caption(pageKey));
  return index >= 0 ? caption + QLatin1Char(' ') + QString::number(index) : caption;
}

}  // namespace

ppgSurface::ppgSurface(bksurface::Surface& control, IPageServices& services, QWidget* parent)
    : QDialog(parent), control_(control), services_(services) {
  setWindowTitle(QStringLiteral("Surface"));
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  tvwMain_ = new QTreeWidget(this);
  tvwMain_->setObjectName(QStringLiteral("tvwMain"));
  tvwMain_->setHeaderHidden(true);
  tvwMain_->setRootIsDecorated(true);
  tvwMain_->setSortingEnabled(false);
  tvwMain_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwMain_->setIndentation(13);  // 200 twips at 96 dots per inch
  tvwMain_->setMinimumWidth(150);
  body->addWidget(tvwMain_);
  pages_ = new QStackedWidget(this);
  blank_ = new QWidget(pages_);
  pages_->addWidget(blank_);
  ppSurface_ = new PPSurface(services, pages_);
  ppAxes_ = new PPAxes(services, pages_);
  ppAxis_ = new PPAxis(services, pages_);
  ppContouring_ = new PPContouring(services, pages_);
  ppFaces_ = new PPFaces(services, pages_);
  ppFace_ = new PPFace(services, pages_);
  ppView_ = new PPView(services, pages_);
  ppResampling_ = new PPResampling(services, pages_);
  const std::array<SubPage*, 8> all{ppSurface_, ppAxes_,  ppAxis_, ppContouring_,
                                    ppFaces_,   ppFace_,  ppView_, ppResampling_};
  const char* names[] = {"PPSurface1", "PPAxes1", "PPAxis1", "PPContouring1",
                         "PPFaces1",   "PPFace1", "PPView1", "PPResampling1"};
  // Both arrays run in parallel: a new page needs its name at the same position.
  for (std::size_t i = 0; i < all.size(); ++i) {
    all[i]->setObjectName(QString::fromUtf8(names[i]));
    pages_->addWidget(all[i]);
    // Edits made while a page is handed its objects never mark the sheet.
    connect(all[i], &SubPage::Changed, this, [this] {
      if (!initialising_) SetDirty(true);
    });
  }
  pages_->setCurrentWidget(blank_);
  body->addWidget(pages_, 1);
  outer->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("cmdOK"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  apply_ = new QPushButton(QStringLiteral("Apply"), this);
  apply_->setObjectName(QStringLiteral("cmdApply"));
  for (QPushButton* b : {ok_, cancel_, apply_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Apply reports its own errors and clears dirty_ only on success, so after a refused value the
    // sheet stays open with the edits still pending.
    if (dirty_) Apply();
    if (!dirty_) accept();
  });
  // Drops only edits not yet applied; what Apply wrote earlier, also on a change of node, stays in
  // the control.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // A click rebuilds the tree, so it is handled once the tree's own event has ended (the tree
  // still uses the clicked item after the notification).
  connect(tvwMain_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    // Clearing and refilling the tree moves the current item too; only a selection by the user may
    // pass.
    if (building_ || initialising_ || current == nullptr) return;
    // The key is captured instead of the item, which a rebuild may delete before the queued call
    // runs. Node then finds the new item, or null if the key is gone.
    const QString key = current->data(0, MPropertyPageUtils::kNodeKeyRole).toString();
    QMetaObject::invokeMethod(
        this,
        [this, key] {
          if (QTreeWidgetItem* node = Node(key)) NodeClick(node);
        },
        Qt::QueuedConnection);
  });
  SetDirty(false);
  // The first display: the tree built and the "Surface" node clicked on the user's behalf.
  SelectionChanged();
}

ppgSurface::~ppgSurface() = default;

void ppgSurface::ShowFor(bksurface::Surface& control, IPageServices& services, QWidget* parent) {
  // The sheet lives on the stack, so Exec must not return before the dialog has closed.
  ppgSurface sheet(control, services, parent);
  services.Exec(sheet);
}

void ppgSurface::SetDirty(bool dirty) {
  dirty_ = dirty;
  apply_->setEnabled(dirty);
}

QTreeWidgetItem* ppgSurface::Node(const QString& key) const { return nodes_.value(key, nullptr); }

// The three axes share one page, as do the three faces and the three views, so showing a page is
// not enough: SelectionChanged must bind it to the right object. Keys without a page, such as 0
// for a data set node, give null and lead to the blank page.
SubPage* ppgSurface::PageFor(int32_t pageKey) const {
  switch (pageKey) {
    case 1000: return ppSurface_;
    case 2000: return ppAxes_;
    case 2100:
    case 2200:
    case 2300: return ppAxis_;
    case 3000: return ppContouring_;
    case 4000: return ppFaces_;
    case 4100:
    case 4200:
    case 4300: return ppFace_;
    case 5100:
    case 5200:
    case 5300: return ppView_;
    case 5400: return ppResampling_;
    default: return nullptr;
  }
}

SubPage* ppgSurface::CurrentPage() const { return PageFor(pageKey_); }

void ppgSurface::AddNode(int32_t pageKey, int32_t parentKey, int32_t index, int32_t parentIndex, bool indexInText,
                         bool noTag) {
  const QString key = NodeKey(pageKey, index);
  // The key carries the index to stay unique, while the text can omit it: "Main View 0" is shown
  // as "Main View" under "DataSet 0".
  const QString text = index >= 0 && !indexInText ? QString::fromUtf8(Caption(pageKey)) : key;
  QTreeWidgetItem* item = nullptr;
  if (parentKey != 0) {
    // Parents must be added before their children; without a hit here the item would belong to no
    // tree.
    QTreeWidgetItem* parent = nodes_.value(NodeKey(parentKey, parentIndex), nullptr);
    item = new QTreeWidgetItem(parent, QStringList{text});
  } else {
    item = new QTreeWidgetItem(tvwMain_, QStringList{key});
  }
  item->setData(0, MPropertyPageUtils::kNodeKeyRole, key);
  // A data set node edits nothing: page key 0.
  item->setData(0, kPageKeyRole, noTag ? 0 : pageKey);
  item->setData(0, kDataSetRole, noTag ? -1 : index);
  nodes_.insert(key, item);
}

void ppgSurface::BuildTree() {
  building_ = true;
  QSet<QString> collapsed;
  QString selectedKey;
  // Must come before clear(), since the state is read from the items that clear() deletes.
  MPropertyPageUtils::TreeStateSave(*tvwMain_, collapsed, selectedKey);
  tvwMain_->setUpdatesEnabled(false);
  tvwMain_->clear();
  // The map holds plain pointers to the items just deleted.
  nodes_.clear();
  AddNode(1000, 0, -1, -1, true, false);
  AddNode(2000, 1000, -1, -1, true, false);
  for (int32_t k : {2100, 2200, 2300}) AddNode(k, 2000, -1, -1, true, false);
  AddNode(3000, 1000, -1, -1, true, false);
  AddNode(4000, 1000, -1, -1, true, false);
  for (int32_t k : {4100, 4200, 4300}) AddNode(k, 4000, -1, -1, true, false);
  // Counted anew at each build. There are 10 fixed nodes and 5 for each data set, so two data sets
  // give 20.
  const int32_t count = control_.DataSets().Count();
  for (int32_t i = 0; i < count; ++i) {
    AddNode(5000, 1000, i, -1, true, true);
    for (int32_t k : {5100, 5200, 5300, 5400}) AddNode(k, 5000, i, i, false, false);
  }
  MPropertyPageUtils::TreeStateRestore(*tvwMain_, collapsed, selectedKey);
  tvwMain_->setUpdatesEnabled(true);
  building_ = false;
  // First display only. NodeClick sets pageKey_ to 1000 through ShowPage, and its own call of
  // SelectionChanged returns at once because the outer one is still running. That outer call then
  // finds 1000 in its switch and binds the page.
  if (pageKey_ == -1 && tvwMain_->topLevelItemCount() > 0) {
    QTreeWidgetItem* first = tvwMain_->topLevelItem(0);
    NodeClick(first);
    building_ = true;
    if (QTreeWidgetItem* again = Node(QStringLiteral("Surface"))) tvwMain_->setCurrentItem(again);
    building_ = false;
  }
}

// Records the selection and brings the page to the front, but binds nothing; SelectionChanged has
// to follow.
void ppgSurface::ShowPage(int32_t pageKey, int32_t index) {
  pageKey_ = pageKey;
  dataSetIndex_ = index;
  SubPage* page = PageFor(pageKey);
  pages_->setCurrentWidget(page != nullptr ? static_cast<QWidget*>(page) : blank_);
}

void ppgSurface::NodeClick(QTreeWidgetItem* node) {
  // Both values are copied out first, because Apply and SelectionChanged rebuild the tree and
  // delete the node.
  const int32_t key = node->data(0, kPageKeyRole).toInt();
  const int32_t index = node->data(0, kDataSetRole).toInt();
  // The node that is current already: its page keeps its unapplied edits.
  if (clicked_ && key == lastClickedKey_ && index == lastClickedIndex_) return;
  // Must precede ShowPage: Apply writes the page that pageKey_ names, which is still the one being
  // left.
  if (clicked_ && dirty_) Apply();
  ShowPage(key, index);
  clicked_ = true;
  lastClickedKey_ = key;
  lastClickedIndex_ = index;
  SelectionChanged();
}

void ppgSurface::SelectionChanged() {
  // Stops the nested call that the first BuildTree makes through NodeClick.
  if (initialising_) return;
  initialising_ = true;
  try {
    // Runs before the selection is read, as the first build sets pageKey_ and dataSetIndex_.
    BuildTree();
    Surface& s = control_;
    const int32_t i = dataSetIndex_;
    switch (pageKey_) {
      case 1000: ppSurface_->Init(s); break;
      case 2000: ppAxes_->Init(s); break;
      case 2100: ppAxis_->Init(s, s.Axes().XAxis()); break;
      case 2200: ppAxis_->Init(s, s.Axes().YAxis()); break;
      case 2300: ppAxis_->Init(s, s.Axes().ZAxis()); break;
      case 3000: ppContouring_->Init(s); break;
      case 4000: ppFaces_->Init(s); break;
      case 4100: ppFace_->Init(s, s.Faces().XYFace()); break;
      case 4200: ppFace_->Init(s, s.Faces().XZFace()); break;
      case 4300: ppFace_->Init(s, s.Faces().YZFace()); break;
      case 5100: ppView_->Init(s, s.DataSets().Item(i).ViewMain()); break;
      case 5200: ppView_->Init(s, s.DataSets().Item(i).ViewTop()); break;
      case 5300: ppView_->Init(s, s.DataSets().Item(i).ViewBottom()); break;
      case 5400: ppResampling_->Init(s, s.DataSets().Item(i).Resampling()); break;
      default: break;
    }
  } catch (...) {
    // Left set, the flag would make the sheet ignore every later selection and edit.
    initialising_ = false;
    throw;
  }
  initialising_ = false;
  SetDirty(false);
}

// Writes the current page into the control, then reloads it from there. Errors end in a message
// box and are not passed on, so callers learn of a failure from dirty_ staying true.
void ppgSurface::Apply() {
  try {
    // Snapshot for the comparison below: rewriting the values already held leaves the bytes equal
    // and causes no refresh.
    const std::vector<uint8_t> before = control_.State(bkcStateTypeFormatting);
    SubPage* page = CurrentPage();
    if (page != nullptr) page->DataSet();
    if (control_.State(bkcStateTypeFormatting) != before) control_.Refresh();
    BuildTree();
    if (page != nullptr) {
      // Refilling the page raises its change events; they are not edits.
      struct Restore {
        bool& flag;
        bool was;
        // Runs even when DataGet throws, and puts back the former value rather than false, so an
        // enclosing initialisation keeps its flag.
        ~Restore() { flag = was; }
      } restore{initialising_, initialising_};
      initialising_ = true;
      page->DataGet();
    }
    // Comes last, so any exception above skips it and the Apply button stays enabled.
    SetDirty(false);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    services_.ShowMessage(QStringLiteral("The following error ocurred while applying changes: Error %1 (%2)")
                              .arg(e.Number())
                              .arg(QString::fromStdString(e.Description())),
                          this);
  }
}

void InstallPropertyPages() {
  // The lambda captures nothing and asks for the default services at each call, so they are not
  // built until a sheet is first opened.
  bksurface::SetPropertyPagesHook(
      [](bksurface::Surface& control) { ppgSurface::ShowFor(control, DefaultPageServices()); });
}

}  // namespace bksurface::pages
