// The channel selection dialog: binds its lists and buttons to the selection's steps.
#include "results/dialogs/frmParamList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/Error.h"
#include "platform/Settings.h"
#include "results/COutputChannels.h"
#include "results/DisplayRefresh.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/view/CViewManager.h"
#include "results/view/VelmoraGraph.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

namespace {

// Lets the user pick the Y channels and the X channel of a view and writes the choice back on OK
// or Apply. The vectors availableEntries_ and selected_ run row for row with their list widgets,
// so a list row serves directly as a vector index and a change to one has to be made to the other.
// Choosing a group replaces the available entries, while Add and Remove edit the selected ones.
// The view stays untouched until SelectionApply, which builds the whole selection first, then
// writes it, saves the dialog's placement and calls the refresh callback.
QListWidgetItem* ItemOf(const selection::ChannelEntry& entry) {
  auto* item = new QListWidgetItem(QString::fromStdString(entry.text));
  item->setData(Qt::UserRole, entry.index);
  return item;
}

/// Draws an entry's long name and short name (the text's two parts around its TAB) in two columns.
class TabStopDelegate : public QStyledItemDelegate {
public:
  // tabStop is in pixels, counted from the row's left edge after the 3-pixel inset that paint
  // applies.
  TabStopDelegate(int tabStop, QObject* parent) : QStyledItemDelegate(parent), tabStop_(tabStop) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStringList parts = opt.text.split('\t');
    // With the text removed, the style draws only the row's background and selection; the two
    // parts are then drawn by hand on top.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    painter->save();
    painter->setPen(opt.palette.color(QPalette::Normal, (opt.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText
                                                                                                 : QPalette::Text));
    const QRect r = opt.rect.adjusted(3, 0, -3, 0);
    // The first column ends 6 pixels before the tab stop: with a stop of 160 it is 154 wide and
    // longer names are elided, while the second column starts at 160. An entry without a TAB gets
    // an empty second column, since value(1) returns an empty string when there is no such part.
    const QRect first(r.left(), r.top(), tabStop_ - 6, r.height());
    painter->drawText(first, Qt::AlignVCenter | Qt::AlignLeft,
                      opt.fontMetrics.elidedText(parts.value(0), Qt::ElideRight, first.width()));
    painter->drawText(QRect(r.left() + tabStop_, r.top(), r.width() - tabStop_, r.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, parts.value(1));
    painter->restore();
  }

private:
  int tabStop_;
};

}  // namespace

frmParamList::frmParamList(COutputChannels& channels, CView& view, int16_t viewKind, VelmoraGraph* plot,
                           std::function<void(int16_t)> refresh, ResultsDialogServices& services, QWidget* parent)
    : HelpDialog(parent),
      channels_(channels),
      view_(view),
      viewKind_(viewKind),
      plot_(plot),
      refresh_(std::move(refresh)),
      services_(services) {
  // Order matters in this constructor: the controls are built, then the signals connected, then
  // the stored state loaded, so loading already triggers the handlers. plot may be null and
  // refresh empty; both are tested before use.
  setObjectName("frmParamList");
  setWindowTitle("Select Channels");
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);

  auto* availableFrame = new QGroupBox("Available Channels", this);
  groups_ = new QComboBox(availableFrame);
  groups_->setObjectName("cboGroups");
  available_ = new QListWidget(availableFrame);
  available_->setObjectName("lstAvailable");
  available_->setSelectionMode(QAbstractItemView::SingleSelection);
  available_->setMinimumSize(300, 320);
  auto* availableLayout = new QVBoxLayout(availableFrame);
  availableLayout->addWidget(new QLabel("Groups:", availableFrame));
  availableLayout->addWidget(groups_);
  availableLayout->addWidget(new QLabel("Channels:", availableFrame));
  availableLayout->addWidget(available_, 1);

  auto* yFrame = new QGroupBox("Selected Y Channels", this);
  add_ = new QPushButton("&Add >", yFrame);
  remove_ = new QPushButton("< &Remove", yFrame);
  selectedList_ = new QListWidget(yFrame);
  selectedList_->setObjectName("lstSelected");
  selectedList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  selectedList_->setMinimumWidth(300);
  // Measured in the dialog's font, so the column follows the font size. Both lists get the same
  // stop and their columns match.
  const int tabStop = fontMetrics().horizontalAdvance("Longitudinal acceleration ref");
  // A view does not take ownership of its delegate, so each list is also passed as the parent that
  // deletes it.
  available_->setItemDelegate(new TabStopDelegate(tabStop, available_));
  selectedList_->setItemDelegate(new TabStopDelegate(tabStop, selectedList_));
  auto* moveButtons = new QVBoxLayout;
  moveButtons->addStretch(1);
  moveButtons->addWidget(add_);
  moveButtons->addWidget(remove_);
  moveButtons->addStretch(1);
  auto* yLayout = new QHBoxLayout(yFrame);
  yLayout->addLayout(moveButtons);
  yLayout->addWidget(selectedList_, 1);

  xFrame_ = new QGroupBox("Selected X Channel", this);
  auto* xGroup = new QButtonGroup(xFrame_);
  auto* xLayout = new QGridLayout(xFrame_);
  int i = 0;
  for (const char* caption : {"Time", "Distance", "User channel"}) {
    auto* option = new QRadioButton(caption, xFrame_);
    // The ids 0, 1 and 2 are compared with selection::eXUser, and SelectionApply casts the same
    // positions to EXChoice, so the captions have to stay in the order of that enum.
    xGroup->addButton(option, i);
    xOptions_.push_back(option);
    xLayout->addWidget(option, i, 0);
    ++i;
  }
  addX_ = new QPushButton("Add >", xFrame_);
  userX_ = new QLineEdit(xFrame_);
  userX_->setObjectName("txtUserXChannel");
  userX_->setEnabled(false);
  xLayout->addWidget(addX_, 2, 1);
  xLayout->addWidget(userX_, 2, 2);
  connect(xGroup, &QButtonGroup::idClicked, this, [this](int id) { addX_->setEnabled(id == selection::eXUser); });
  // Unlike idClicked, this also fires for setChecked. The test of on skips the option being
  // switched off; otherwise leaving "User channel" could enable the button again through that
  // option's own id.
  connect(xGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) addX_->setEnabled(id == selection::eXUser);
  });

  overlay_ = new QCheckBox("&Overlay reference run", this);

  ok_ = new QPushButton("&OK", this);
  cancel_ = new QPushButton("Cancel", this);
  apply_ = new QPushButton("A&pply", this);
  help_ = new QPushButton("&Help", this);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(overlay_);
  buttons->addStretch(1);
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) buttons->addWidget(b);

  auto* right = new QVBoxLayout;
  right->addWidget(yFrame, 1);
  right->addWidget(xFrame_);
  auto* top = new QHBoxLayout;
  top->addWidget(availableFrame, 1);
  top->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  // Also fires while the combo box is being filled, when the first item added becomes current. An
  // index of -1, meaning no group, empties the list.
  connect(groups_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index <= 9) AvailableListFill(index);
  });
  connect(add_, &QPushButton::clicked, this, &frmParamList::Add);
  // The double click has already made the row current and selected, so Add finds it without
  // needing the item passed by the signal.
  connect(available_, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
  connect(remove_, &QPushButton::clicked, this, &frmParamList::Remove);
  connect(selectedList_, &QListWidget::itemDoubleClicked, this, [this] { Remove(); });
  connect(addX_, &QPushButton::clicked, this, &frmParamList::AddX);
  connect(apply_, &QPushButton::clicked, this, [this] { SelectionApply(); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (SelectionApply()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_, &QPushButton::clicked, this, &frmParamList::Help);

  // Opening.
  try {
    MLibGUI::FormPlacementRestore(*this, -1, -1);
  } catch (const std::exception& e) {
    LogCaught("frmParamList.frmParamList", e);
  }
  const bool plots = viewKind_ == eViewPlots;
  overlay_->setVisible(plots);
  xFrame_->setVisible(plots);
  overlay_->setChecked(plots && plot_ != nullptr && plot_->ShowOverlayPlot());
  // Set even when the X frame is hidden, because SelectionApply reads the checked option for every
  // kind of view.
  xOptions_[static_cast<std::size_t>(selection::XChoiceOf(view_.OrdinateChannel()))]->setChecked(true);
  addX_->setEnabled(selection::XChoiceOf(view_.OrdinateChannel()) == selection::eXUser);
  for (int32_t g = 0; g <= 9; ++g) groups_->addItem(QString::fromStdString(COutputChannels::GroupName(g)), g);
  userX_->setText(QString::fromStdString(selection::UserXText(view_.OrdinateChannel())));
  try {
    // If the view's stored names cannot be resolved, the dialog opens with an empty selection
    // instead of failing.
    selected_ = selection::SelectedChannels(channels_, view_.ChannelNames());
  } catch (...) {
    selected_.clear();
  }
  SelectedListShow();
  // Stays in force when reading the setting throws.
  int32_t group = selection::kFallbackGroup;
  try {
    group = selection::GroupIndexOf(platform::GetSetting(kSettingsApplication, selection::kSection, "LastGroup", "2"));
  } catch (const std::exception& e) {
    LogCaught("frmParamList.frmParamList", e);
  }
  // Signals only when the index changes. Group 0 became current with the first addItem, so its
  // list is already filled by then.
  groups_->setCurrentIndex(group);
  if (group < 0) AvailableListFill(-1);
}

void frmParamList::AvailableListFill(int group) {
  // Both are emptied before anything can return or fail, so a negative group or an exception
  // leaves the list and its vector equally empty.
  available_->clear();
  availableEntries_.clear();
  if (group < 0) return;
  try {
    availableEntries_ = selection::AvailableChannels(channels_, group);
  } catch (...) {
    availableEntries_.clear();
  }
  for (const selection::ChannelEntry& e : availableEntries_) available_->addItem(ItemOf(e));
}

void frmParamList::SelectedListShow() {
  selectedList_->clear();
  for (const selection::ChannelEntry& e : selected_) selectedList_->addItem(ItemOf(e));
}

void frmParamList::Add() {
  const int row = available_->currentRow();
  // A list can keep a current row that is no longer selected, so both are checked; only a visibly
  // highlighted channel counts.
  const bool highlighted = row >= 0 && available_->item(row)->isSelected();
  // Null stands for nothing highlighted and goes to AddChannel like any other case; each result
  // but eAdded ends in a beep with the list unchanged.
  const selection::ChannelEntry* entry =
      highlighted ? &availableEntries_.at(static_cast<std::size_t>(row)) : nullptr;
  if (selection::AddChannel(selected_, entry) != selection::eAdded) {
    services_.Beep();
    return;
  }
  // The new entry is taken from the end of selected_, so appending one item keeps the rows aligned
  // without rebuilding the list.
  selectedList_->addItem(ItemOf(selected_.back()));
}

void frmParamList::Remove() {
  // Goes from the bottom up so that a removal does not shift rows still to be visited. With rows 1
  // and 3 selected, 3 goes first and 1 keeps its place; going down, removing 1 would turn 3 into
  // 2.
  for (int row = selectedList_->count() - 1; row >= 0; --row) {
    if (!selectedList_->item(row)->isSelected()) continue;
    // takeItem hands ownership to the caller, so the item has to be deleted here.
    delete selectedList_->takeItem(row);
    selected_.erase(selected_.begin() + row);
  }
}

void frmParamList::AddX() {
  const int row = available_->currentRow();
  if (row < 0 || !available_->item(row)->isSelected()) return;
  try {
    // The entry's index, as text, is the key into channels_. The short name replaces what the box
    // held; if the lookup throws, the box keeps its text.
    userX_->setText(QString::fromStdString(
        channels_.Item(std::to_string(availableEntries_.at(static_cast<std::size_t>(row)).index))->ShortName()));
  } catch (const std::exception& e) {
    LogCaught("frmParamList.AddX", e);
  }
}

bool frmParamList::SelectionApply() {
  // Applies if no option is checked.
  selection::EXChoice choice = selection::eXDistance;
  for (std::size_t i = 0; i < xOptions_.size(); ++i)
    if (xOptions_[i]->isChecked()) choice = static_cast<selection::EXChoice>(i);
  selection::ViewSelection written;
  try {
    // Everything that may throw while building goes into a local first, so a failure returns false
    // with the view unchanged and OK leaves the dialog open.
    written = selection::BuildSelection(channels_, selected_, choice, userX_->text().toStdString(),
                                        view_.OrdinateChannel());
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    services_.Report(this, "frmParamList.SelectionApply",
                     "The channels could not be written into the view, which is left as it was: " +
                         error.Description(),
                     eSevWarning);
    return false;
  }
  view_.SetOrdinateChannel(written.ordinate);
  view_.SetChannelNames(written.names);
  if (viewKind_ == eViewPlots && plot_ != nullptr) plot_->SetShowOverlayPlot(overlay_->isChecked());
  try {
    MLibGUI::FormPlacementSave(*this, false);
    // Stored counting from 1: index 1 is saved as "2", the same text the constructor uses as its
    // default, and no group (-1) as "0".
    platform::SaveSetting(kSettingsApplication, selection::kSection, "LastGroup",
                          std::to_string(groups_->currentIndex() + 1));
  } catch (const std::exception& e) {
    // The placement and the group shown are conveniences; the view is written.
    LogCaught("frmParamList.SelectionApply", e);
  }
  try {
    // Comes after the view has been written, so the callback finds the new channels there. An
    // error numbered kAbandonError is passed over without a report.
    if (refresh_) refresh_(kPlotChannels);
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    if (error.Number() != kAbandonError)
      services_.Report(this, "frmParamList.SelectionApply", "The view could not be drawn: " + error.Description(),
                       eSevWarning);
  }
  // True means the view holds the selection, even if saving the placement or drawing failed, so OK
  // closes in those cases too.
  return true;
}

void frmParamList::Help() { services_.Windows().HelpContextShow(this, selection::kHelpTopic); }

}  // namespace velmoraui
