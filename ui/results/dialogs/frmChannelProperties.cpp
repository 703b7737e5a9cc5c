// The channel properties dialog: the grid's model, the Same as list in its cells, the colour cell and the
// commit of Apply and OK.
#include "results/dialogs/frmChannelProperties.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/Error.h"
#include "platform/MousePointer.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "results/COutputChannels.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/view/PlotCanvas.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

using properties::Row;

// --- the model ---------------------------------------------------------------------------------------------

void ChannelPropertiesModel::Show(std::vector<Row>* rows) {
  // The model borrows the vector and keeps only its address, so the rows must stay alive and in
  // place until the next Show. The reset around the swap makes the views drop their old indexes
  // and read the row count again; a null pointer leaves an empty grid.
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

Row* ChannelPropertiesModel::RowAt(int row) const {
  // An invalid index has row -1 and so gives null here, as does a row past the end or a model
  // without rows; data, setData and the colour pick rely on this check.
  if (rows_ == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows_->size()) return nullptr;
  return &(*rows_)[static_cast<std::size_t>(row)];
}

void ChannelPropertiesModel::SetAllAutoScale(bool on) {
  // Without rows the last index would be row -1, which is no valid corner for dataChanged. The
  // loop writes the rows directly, so that one signal covers the whole column.
  if (rows_ == nullptr || rows_->empty()) return;
  for (Row& r : *rows_) r.autoScale = on;
  emit dataChanged(index(0, kAutoscale), index(rowCount() - 1, kAutoscale));
}

int ChannelPropertiesModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent must answer 0.
  return parent.isValid() || rows_ == nullptr ? 0 : static_cast<int>(rows_->size());
}

int ChannelPropertiesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ChannelPropertiesModel::data(const QModelIndex& index, int role) const {
  const Row* r = RowAt(index.row());
  if (r == nullptr) return {};
  switch (index.column()) {
    case kName:
      if (role == Qt::DisplayRole) return QString::fromStdString(r->shortName);
      break;
    case kDescription:
      if (role == Qt::DisplayRole) return QString::fromStdString(r->longName);
      break;
    case kAutoscale:
      if (role == Qt::CheckStateRole) return r->autoScale ? Qt::Checked : Qt::Unchecked;
      break;
    case kMin:
      // Display and edit share one text, so the editor opens on exactly what the cell shows.
      if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(r->minText);
      break;
    case kMax:
      if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(r->maxText);
      break;
    case kColour:
      // The cell has no text: its background is the colour itself.
      if (role == Qt::BackgroundRole) return ToQColor(r->colour);
      if (role == Qt::ToolTipRole) return QString("Click to choose the colour");
      break;
    case kSameAs:
      if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(r->sameAs);
      break;
    case kIndex:
      if (role == Qt::DisplayRole) return QString::number(r->index);
      break;
    default: break;
  }
  return {};
}

bool ChannelPropertiesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Each column accepts just the role it is edited under; another role returns false and leaves
  // the row as it was. Edits land in the vector lent by Show, not in a copy.
  Row* r = RowAt(index.row());
  if (r == nullptr) return false;
  switch (index.column()) {
    case kAutoscale:
      if (role != Qt::CheckStateRole) return false;
      // A check box sends 2 for checked and 0 for unchecked; a value other than 2 turns autoscale
      // off.
      r->autoScale = value.toInt() == Qt::Checked;
      break;
    case kMin:
      if (role != Qt::EditRole) return false;
      properties::ChannelPropertiesEdit::TypeMin(*r, value.toString().toStdString());
      break;
    case kMax:
      if (role != Qt::EditRole) return false;
      properties::ChannelPropertiesEdit::TypeMax(*r, value.toString().toStdString());
      break;
    case kColour:
      if (role != Qt::BackgroundRole) return false;
      // The value is the packed integer from the colour dialog, not a QColor, although the role is
      // the background's; data turns the stored number into a QColor.
      r->colour = properties::StoredColour(value.toInt());
      break;
    case kSameAs:
      if (role != Qt::EditRole) return false;
      r->sameAs = value.toString().toStdString();
      break;
    default: return false;
  }
  // Refusals have returned above, so views hear only of values that were taken.
  emit dataChanged(index, index);
  return true;
}

QVariant ChannelPropertiesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::FontRole) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role != Qt::DisplayRole) return {};
  // Texts are picked by column number: their order must follow the model's column constants, with
  // one entry for each of kColumns.
  static const char* const headers[] = {"Name", "Description", "Autoscale", "Min", "Max", "Colour", "Same as", ""};
  return section >= 0 && section < kColumns ? QString(headers[section]) : QVariant();
}

Qt::ItemFlags ChannelPropertiesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The colour cell is not editable here because no editor opens on it: the dialog's click handler
  // calls setData itself, which does not look at these flags.
  switch (index.column()) {
    case kAutoscale: f |= Qt::ItemIsUserCheckable; break;
    case kMin:
    case kMax:
    case kSameAs: f |= Qt::ItemIsEditable; break;
    default: break;
  }
  return f;
}

// --- the Same as cell ---------------------------------------------------------------------------------------

namespace {

/// The Same as cell's editor: a drop-down list of short and long names, the first entry "none".
class SameAsDelegate : public QStyledItemDelegate {
public:
  SameAsDelegate(const std::vector<properties::SameAsEntry>& entries, QObject* parent)
      : QStyledItemDelegate(parent), entries_(entries) {}

  // The popup is a table so that it can show two columns, while the closed box shows the first,
  // the short name. Model and view are children of the combo and go when the editor closes.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("cboSameAs");
    auto* model = new QStandardItemModel(combo);
    for (const properties::SameAsEntry& e : entries_)
      model->appendRow({new QStandardItem(QString::fromStdString(e.shortName)),
                        new QStandardItem(QString::fromStdString(e.longName))});
    combo->setModel(model);
    auto* view = new QTableView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setStretchLastSection(true);
    combo->setView(view);
    // The view has columns to size only after setView has given it the combo's model.
    view->setColumnWidth(0, combo->fontMetrics().horizontalAdvance("MMMMMMMMMM"));
    view->setMinimumWidth(combo->fontMetrics().horizontalAdvance("M") * 36);
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString current = index.data(Qt::EditRole).toString().trimmed();
    // Entry 0 means no link, so the search starts at 1 and an empty or unknown name falls back to
    // 0. Blanks around the name and its case are ignored: " ch1 " finds "Ch1".
    int at = 0;
    for (std::size_t i = 1; i < entries_.size(); ++i)
      if (QString::fromStdString(entries_[i].shortName).compare(current, Qt::CaseInsensitive) == 0) {
        at = static_cast<int>(i);
        break;
      }
    combo->setCurrentIndex(at);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const int at = static_cast<QComboBox*>(editor)->currentIndex();
    // Index 0, or -1 when nothing is selected, stores an empty name rather than the text of the
    // first entry; index 3 stores the short name of entries_[3].
    const std::string chosen =
        at > 0 && static_cast<std::size_t>(at) < entries_.size() ? entries_[static_cast<std::size_t>(at)].shortName : "";
    model->setData(index, QString::fromStdString(chosen), Qt::EditRole);
  }

private:
  // Held by reference, so an editor lists the dialog's entries as they are when it opens; the list
  // must live as long as editors can be created.
  const std::vector<properties::SameAsEntry>& entries_;
};

}  // namespace

// --- the dialog ---------------------------------------------------------------------------------------------

frmChannelProperties::frmChannelProperties(COutputChannels& channels, bool& autoSelectColours,
                                           std::function<void()> zoomReset, ResultsDialogServices& services,
                                           QWidget* parent)
    : HelpDialog(parent),
      channels_(channels),
      autoSelectColours_(autoSelectColours),
      zoomReset_(std::move(zoomReset)),
      services_(services),
      edit_(channels, autoSelectColours) {
  setObjectName("frmChannelProperties");
  setWindowTitle("Channel Properties");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);

  groups_ = new QComboBox(this);
  groups_->setObjectName("cboGroups");
  model_ = new ChannelPropertiesModel(this);
  grid_ = new QTableView(this);
  grid_->setObjectName("grdGrid");
  // Must come before the column calls below: the header has no sections to size or hide until the
  // grid has a model.
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->setWordWrap(false);
  grid_->setColumnWidth(ChannelPropertiesModel::kAutoscale, grid_->fontMetrics().horizontalAdvance("Autoscale") + 16);
  grid_->setColumnHidden(ChannelPropertiesModel::kIndex, true);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The filter sees the grid's keys first, which lets it take Delete, Backspace and F1 before the
  // edit triggers act on them.
  grid_->installEventFilter(this);
  grid_->setMinimumSize(720, 360);
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == ChannelPropertiesModel::kColour) ColourPick(index.row());
  });

  auto* quick = new QGroupBox("Quick Set Autoscales", this);
  allOn_ = new QPushButton("All O&n", quick);
  allOff_ = new QPushButton("All O&ff", quick);
  auto* quickLayout = new QHBoxLayout(quick);
  quickLayout->addWidget(allOn_);
  quickLayout->addWidget(allOff_);
  connect(allOn_, &QPushButton::clicked, this, [this] { model_->SetAllAutoScale(true); });
  connect(allOff_, &QPushButton::clicked, this, [this] { model_->SetAllAutoScale(false); });

  auto* colours = new QGroupBox("Colour Selection", this);
  auto_ = new QRadioButton("&Auto ", colours);
  manual_ = new QRadioButton("&Manual", colours);
  auto* colourLayout = new QHBoxLayout(colours);
  colourLayout->addWidget(auto_);
  colourLayout->addWidget(manual_);
  // One connection serves both buttons, since ticking Manual unticks Auto in the same box. It also
  // fires when the opening code ticks Auto, and then only hands edit_ the value just read from it.
  connect(auto_, &QRadioButton::toggled, this, [this](bool on) { edit_.SetAutoSelectColours(on); });

  ok_ = new QPushButton("&OK", this);
  cancel_ = new QPushButton("Cancel", this);
  apply_ = new QPushButton("A&pply", this);
  help_ = new QPushButton("&Help", this);
  // Enter belongs to the grid's cells: no button is the default.
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) b->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // A failed or refused apply keeps the dialog open.
    if (PropertiesApply()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { PropertiesApply(); });
  connect(help_, &QPushButton::clicked, this, &frmChannelProperties::Help);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Groups:", this));
  top->addWidget(groups_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(quick);
  bottom->addWidget(colours);
  bottom->addStretch(1);
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) bottom->addWidget(b, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(grid_, 1);
  layout->addLayout(bottom);

  // Opening: placement, the groups, the group last shown, the Same as list (whatever the first group holds).
  try {
    MLibGUI::FormPlacementRestore(*this, -1, -1);
  } catch (const std::exception& e) {
    LogCaught("frmChannelProperties.frmChannelProperties", e);
  }
  (edit_.AutoSelectColours() ? auto_ : manual_)->setChecked(true);
  // Groups are added in order from 0, so the combo's index is also the group number; GridFill and
  // the LastGroup setting depend on that.
  for (int32_t g = 0; g <= 9; ++g) groups_->addItem(QString::fromStdString(COutputChannels::GroupName(g)), g);
  try {
    // If the list cannot be built the dialog still opens, with no channels to choose from in the
    // Same as cells.
    sameAs_ = properties::SameAsList(channels_);
  } catch (...) {
    sameAs_.clear();
  }
  // The grid does not take ownership of a column's delegate; the parent passed here is what
  // deletes it.
  grid_->setItemDelegateForColumn(ChannelPropertiesModel::kSameAs, new SameAsDelegate(sameAs_, grid_));
  int group = 1;
  double stored = 0;
  try {
    const std::string text =
        platform::GetSetting(kSettingsApplication, properties::kSection, "LastGroup", "2");
    // The setting counts from 1 and the combo from 0: "2" gives int(2.5) - 1 = 1 and "10" gives 9.
    // Text that is no number, or one out of range such as "0" or "11", leaves the default group 1.
    if (platform::TryParseNumber(text, stored, '.') && stored >= 0.5 && stored < 10.5)
      group = static_cast<int>(stored + 0.5) - 1;
  } catch (const std::exception& e) {
    LogCaught("frmChannelProperties.frmChannelProperties", e);
  }
  // Connected only now because the first addItem moves the combo from -1 to 0, which would already
  // have filled the grid with group 0.
  connect(groups_, &QComboBox::currentIndexChanged, this, [this](int index) { GridFill(index); });
  groups_->setCurrentIndex(group);
  // The combo emits nothing when the index does not change, as when group 0 is wanted and already
  // current, so the grid is filled here. A group that truly has no rows is merely filled twice.
  if (groups_->currentIndex() == group && model_->rowCount() == 0) GridFill(group);
}

// The rows come from edit_, a member destroyed before the child objects are. The model is such a
// child, so it must let go of them first.
frmChannelProperties::~frmChannelProperties() { model_->Show(nullptr); }

void frmChannelProperties::GridFill(int group) {
  // The combo reports -1 when nothing is selected.
  if (group < 0 || group > 9) {
    model_->Show(nullptr);
    return;
  }
  try {
    // The model gets the address of the rows in edit_, so cell edits need no copying back. If they
    // cannot be fetched, the grid is emptied rather than left on another group's rows.
    model_->Show(&edit_.Rows(group));
  } catch (...) {
    model_->Show(nullptr);
  }
  // The names and descriptions whole, in the grid's font.
  grid_->resizeColumnToContents(ChannelPropertiesModel::kName);
  grid_->resizeColumnToContents(ChannelPropertiesModel::kDescription);
}

void frmChannelProperties::ColourPick(int row) {
  Row* r = model_->RowAt(row);
  if (r == nullptr) return;
  const std::optional<int32_t> chosen = services_.ChooseColour(this, r->colour);
  if (!chosen) return;
  // Written through the model rather than through r, so that the row is looked up again after the
  // modal dialog, StoredColour is applied and the cell repaints.
  model_->setData(model_->index(row, ChannelPropertiesModel::kColour), *chosen, Qt::BackgroundRole);
}

bool frmChannelProperties::PropertiesApply() {
  // Gives true only once the edits are committed. An exception or a refusal is reported and gives
  // false; trouble after the commit, with links, the redraw or the stored group, is reported or
  // logged and still gives true.
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  properties::ApplyResult result;
  try {
    result = edit_.Apply(autoSelectColours_);
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    services_.Report(this, "frmChannelProperties.PropertiesApply",
                     "The channel properties could not be stored: " + error.Description(), eSevWarning);
    // After an exception the rows are fetched again, so the grid shows what edit_ now holds.
    GridFill(groups_->currentIndex());
    return false;
  }
  if (!result.committed) {
    services_.Report(this, "frmChannelProperties.PropertiesApply",
                     result.refusal + ". Nothing was changed.", eSevWarning);
    // Unlike after an exception, the grid is not refilled, so the user can correct the refused
    // entry.
    return false;
  }
  // The commit stands even when links stay unresolved; this only warns.
  if (!result.linksResolved) services_.Report(this, "Channels", result.linksMessage, eSevWarning);
  try {
    // An empty function would throw when called, and a caller may have no plot to redraw.
    if (zoomReset_) zoomReset_();
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    // An abandoned operation has already shown its message, so a second box is left out.
    if (error.Number() != kAbandonError)
      services_.Report(this, "frmChannelProperties.PropertiesApply", "The plot could not be drawn: " + error.Description(),
                       eSevWarning);
  }
  GridFill(groups_->currentIndex());
  try {
    // Stored one higher than the index, as the constructor expects: group 1 is saved as "2". It is
    // saved only after a commit, so browsing groups and cancelling keeps the earlier choice.
    platform::SaveSetting(kSettingsApplication, properties::kSection, "LastGroup",
                          std::to_string(groups_->currentIndex() + 1));
  } catch (const std::exception& e) {
    LogCaught("frmChannelProperties.PropertiesApply", e);
  }
  return true;
}

void frmChannelProperties::done(int result) {
  try {
    // OK, Cancel and closing the window all end in done, so the placement is kept whichever way
    // the dialog goes. A failure is logged and must not stop the closing.
    MLibGUI::FormPlacementSave(*this, false);
  } catch (const std::exception& e) {
    LogCaught("frmChannelProperties.done", e);
  }
  QDialog::done(result);
}

void frmChannelProperties::Help() { services_.Windows().HelpContextShow(this, properties::kHelpTopic); }

bool frmChannelProperties::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex at = grid_->currentIndex();
    if (at.isValid() && at.column() == ChannelPropertiesModel::kSameAs &&
        (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
      // Clears the link without opening the drop-down; returning true keeps the key from the grid.
      model_->setData(at, QString(), Qt::EditRole);
      return true;
    }
    if (key->key() == Qt::Key_F1) {
      Help();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velmoraui
