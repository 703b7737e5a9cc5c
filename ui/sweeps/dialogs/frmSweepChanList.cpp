// The channel and metric picker of the report setup dialog.
#include "sweeps/dialogs/frmSweepChanList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/Settings.h"
#include "platform/Variant.h"
#include "results/COutputChannels.h"
#include "shell/Caught.h"
#include "shell/Services.h"
#include "shell/widgets/MLibGUI.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/dialogs/SweepDialogServices.h"
#include "sweeps/dialogs/frmSweepReportEdit.h"

namespace velmoraui {
namespace {

// Lets the user build an ordered list of channels from a list shown group by group, and writes it
// to the report editor on OK. In mode 2 the list is the report's channels, with a set of metric
// bits for each; otherwise it is the export channels, remembered by channel index. Until OK the
// choice lives in the rows of the selected list, in their text and their user-role number, and
// Cancel leaves the report as it was. The constructor builds and connects the widgets before
// filling them; Add, Remove and SelectedItemMove change the rows, SelectionChanged brings buttons
// and metric boxes into line, and SelectionCommit stores the result.
constexpr int kSlots = CSweepReport::kSlots;
// In the order of the metric check boxes: index k means the same metric here, in the captions and
// in chkMetric_, so a change of order must be made in all of them.
constexpr int32_t kMetricBits[4] = {eMetricMin, eMetricMax, eMetricMean, eMetricSd};

// The TAB is what ShortNameOf cuts at, so the two must change together.
QString EntryText(const COutputChannel& channel) {
  return QString::fromStdString(channel.ShortName() + "\t" + channel.LongName());
}

// "abc\tA long name" gives "abc"; a text without a TAB is returned whole, since find then answers
// npos.
std::string ShortNameOf(const QListWidgetItem& item) {
  const std::string text = item.text().toStdString();
  return text.substr(0, text.find('\t'));
}

// The number behind a row: the channel index in the available list and in the export selection,
// the metric bits in the selection of mode 2. A row without data reads as 0.
int32_t Carried(const QListWidgetItem& item) { return item.data(Qt::UserRole).toInt(); }

/// The group position stored as "LastGroup" (its position plus 1); none when it is no whole number from 0
/// to 10, so that the caller falls back to the second group; -1 for a stored 0 (no group shown).
std::optional<int> StoredGroup() {
  const std::string text = platform::GetSetting(frmSweepChanList::kSettingsApplication,
                                                frmSweepChanList::kSettingsSection, "LastGroup", "2");
  const platform::Variant value(text);
  if (!value.IsNumeric()) return std::nullopt;
  const double number = Services::ValueToDouble(value);
  // Written as a negated range so that a NaN is refused as well. A stored "2" goes on to give
  // position 1, and "12" gives none.
  if (!(number >= -0.5 && number <= 10.5)) return std::nullopt;
  return Services::ValueToLong(value) - 1;
}

}  // namespace

frmSweepChanList::frmSweepChanList(SweepReportEditor& report, int32_t mode, QWidget* parent)
    : HelpDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      report_(report),
      mode_(mode) {
  setObjectName("frmSweepChanList");
  setModal(true);

  fraAvailable_ = new QGroupBox("Available Channels", this);
  auto* labGroups = new QLabel("&Groups:", fraAvailable_);
  cboGroups_ = new QComboBox(fraAvailable_);
  labGroups->setBuddy(cboGroups_);
  auto* labChannels = new QLabel("&Channels:", fraAvailable_);
  lstAvailable_ = new QListWidget(fraAvailable_);
  // Rows sort themselves by text here. The selected list stays unsorted, because its order is the
  // user's and decides the slots.
  lstAvailable_->setSortingEnabled(true);
  // Wide enough for a short name, its TAB and a long name at the dialog's font.
  const QFontMetrics fm(font());
  const int listWidth = std::max(260, fm.horizontalAdvance(QString(8, 'M')) +
                                          fm.horizontalAdvance("Aero downforce FL (norm)") +
                                          style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12);
  lstAvailable_->setMinimumWidth(listWidth);
  lstAvailable_->setMinimumHeight(300);
  labChannels->setBuddy(lstAvailable_);
  auto* available = new QVBoxLayout(fraAvailable_);
  available->addWidget(labGroups);
  available->addWidget(cboGroups_);
  available->addWidget(labChannels);
  available->addWidget(lstAvailable_, 1);

  cmdAdd_ = new QPushButton("&Add >", this);
  cmdRemove_ = new QPushButton("< &Remove", this);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(cmdAdd_);
  moves->addWidget(cmdRemove_);
  moves->addStretch();

  fraSelected_ = new QGroupBox("Selected Channels", this);
  lstSelected_ = new QListWidget(fraSelected_);
  // Several rows can be chosen at once, so that Remove and the metric boxes act on all of them
  // together.
  lstSelected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstSelected_->setMinimumWidth(listWidth);
  cmdUp_ = new QPushButton("&Up", fraSelected_);
  cmdDown_ = new QPushButton("&Down", fraSelected_);
  cmdUp_->setEnabled(false);
  cmdDown_->setEnabled(false);
  auto* selected = new QVBoxLayout(fraSelected_);
  selected->addWidget(lstSelected_, 1);
  auto* order = new QHBoxLayout;
  order->addWidget(cmdUp_);
  order->addWidget(cmdDown_);
  order->addStretch();
  selected->addLayout(order);

  fraMetrics_ = new QGroupBox("Metrics", this);
  const char* metricCaptions[] = {"Mi&n", "Ma&x", "&Mean", "&Std Dev"};
  auto* metrics = new QGridLayout(fraMetrics_);
  for (int k = 0; k < 4; ++k) {
    chkMetric_[k] = new QCheckBox(metricCaptions[k], fraMetrics_);
    metrics->addWidget(chkMetric_[k], k / 2, k % 2);
  }

  auto* right = new QVBoxLayout;
  right->addWidget(fraSelected_, 1);
  right->addWidget(fraMetrics_);
  right->addStretch();

  cmdOK_ = new QPushButton("OK", this);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdHelp_ = new QPushButton("&Help", this);
  cmdOK_->setDefault(true);
  cmdOK_->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addWidget(cmdHelp_);

  auto* lists = new QHBoxLayout;
  lists->addWidget(fraAvailable_, 1);
  lists->addLayout(moves);
  lists->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);
  // The dialog follows its size hint and cannot be resized by hand, so the minimum sizes set on
  // the lists decide how large it is.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // activated is sent for a user's choice only, not for setCurrentIndex, which is why the
  // constructor fills the list itself after setting the group.
  connect(cboGroups_, qOverload<int>(&QComboBox::activated), this, [this](int g) { AvailableListFill(g); });
  connect(cmdAdd_, &QPushButton::clicked, this, [this] { Add(); });
  connect(lstAvailable_, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
  connect(cmdRemove_, &QPushButton::clicked, this, [this] { Remove(); });
  connect(lstSelected_, &QListWidget::itemDoubleClicked, this, [this] { Remove(); });
  connect(cmdUp_, &QPushButton::clicked, this, [this] { SelectedItemMove(-1); });
  connect(cmdDown_, &QPushButton::clicked, this, [this] { SelectedItemMove(1); });
  // Both signals are needed: the current row can change while the selection stays the same, and
  // the Up and Down buttons depend on both.
  connect(lstSelected_, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(lstSelected_, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
  // clicked is not sent when SelectionChanged sets a box from code, so showing a state does not
  // write it back to the rows.
  for (int k = 0; k < 4; ++k) connect(chkMetric_[k], &QCheckBox::clicked, this, [this, k] { MetricClicked(k); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { Help(); });

  // A placement that cannot be restored is only logged, and the dialog still opens.
  try {
    MLibGUI::FormPlacementRestore(*this, -1, -1);
  } catch (const std::exception& e) {
    LogCaught("frmSweepChanList.frmSweepChanList", e);
  }
  const bool metricsMode = mode_ == 2;
  setWindowTitle(metricsMode ? "Select Metrics" : "Select Channels");
  fraMetrics_->setVisible(metricsMode);
  if (metricsMode) {
    // The designed height, or what its title, five rows of the list and the Up and Down buttons need at the
    // dialog's font.
    lstSelected_->setMinimumHeight(5 * fm.lineSpacing() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    fraSelected_->setFixedHeight(std::max(3015 / MLibGUI::kTwipsPerPixel, fraSelected_->minimumSizeHint().height()));
  }
  // The groups must be in the box before setCurrentIndex can select one. A stored position of -1
  // selects none and leaves the available list empty.
  GroupListFill();
  SelectedListFill();
  ListsWidenToEntries();
  const std::optional<int> group = StoredGroup();
  const int position = group.value_or(1);
  cboGroups_->setCurrentIndex(position);
  AvailableListFill(position);
  SelectionChanged();
}

frmSweepChanList::~frmSweepChanList() { mode_ = 0; }

void frmSweepChanList::Help() { report_.Services().HelpContextShow(this, mode_ == 2 ? 1297 : 1296); }

void frmSweepChanList::GroupListFill() {
  cboGroups_->clear();
  // Added in number order from 0, so a row's position equals its group number and
  // AvailableListFill can take the box's index as the group.
  for (int g = 0; g <= 9; ++g) cboGroups_->addItem(QString::fromStdString(COutputChannels::GroupName(g)), g);
}

void frmSweepChanList::AvailableListFill(int group) {
  lstAvailable_->clear();
  // Tested after the clear, so that no group means an empty list and not the rows of the group
  // before.
  if (group < 0) return;
  for (const auto& channel : report_.Channels()) {
    try {
      if (channel->Group() != group || !channel->IsValid()) continue;
      auto* item = new QListWidgetItem(EntryText(*channel));
      item->setData(Qt::UserRole, channel->Index());
      lstAvailable_->addItem(item);
    } catch (const std::exception& e) {
      // A channel the engine cannot describe is left out.
      LogCaught("frmSweepChanList.AvailableListFill", e);
    }
  }
}

void frmSweepChanList::ListsWidenToEntries() {
  // Both lists as wide as the widest entry of any group, so that none is cut and the dialog keeps its width
  // from group to group.
  QListWidget probe;
  probe.setFont(lstAvailable_->font());
  for (const auto& channel : report_.Channels()) {
    try {
      if (channel->IsValid()) probe.addItem(EntryText(*channel));
    } catch (const std::exception&) {
      continue;  // a channel the engine cannot describe is left out of the lists too
    }
  }
  const int frame = 2 * lstAvailable_->frameWidth();
  const int scroll = lstAvailable_->verticalScrollBar()->sizeHint().width();
  // A text width of 300 with a frame of 1 and a scroll bar of 15 gives 300 + 2 + 15 + 4 = 321.
  // Below 260 the lower limit applies.
  const int widest = probe.sizeHintForColumn(0) + frame + scroll + 4;
  for (QListWidget* list : {lstAvailable_, lstSelected_}) list->setMinimumWidth(std::max(260, widest));
}

void frmSweepChanList::SelectedListFill() {
  lstSelected_->clear();
  // Collects the names that cannot be shown, which Ok later tells the user about.
  dropped_.clear();
  const COutputChannels& channels = report_.Channels();
  const std::vector<std::string> names = mode_ == 2 ? report_.ReportChannelsList() : report_.ExportChannelsList();
  const std::vector<int32_t> bits = report_.ReportMetricsList();
  // Slots count from 1 and entry 0 is not used. Empty slots are passed over, so names in slots 1
  // and 3 become rows 0 and 1 and are stored back in slots 1 and 2.
  for (int i = 1; i <= kSlots && i < static_cast<int>(names.size()); ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (name.empty()) continue;
    try {
      if (!channels.Exists(name) || !channels.Item(name)->IsValid()) {
        dropped_.push_back(name);
        continue;
      }
      const auto channel = channels.Item(name);
      auto* item = new QListWidgetItem(EntryText(*channel));
      // A metrics list shorter than the names counts as no metrics for the rest.
      const int32_t carried =
          mode_ == 2 ? (i < static_cast<int>(bits.size()) ? bits[static_cast<std::size_t>(i)] : 0) : channel->Index();
      item->setData(Qt::UserRole, carried);
      lstSelected_->addItem(item);
    } catch (...) {
      // A channel that fails while being looked up is treated like one that is not available.
      dropped_.push_back(name);
    }
  }
}

void frmSweepChanList::Add() {
  try {
    QListWidgetItem* current = lstAvailable_->currentItem();
    bool refused = current == nullptr || lstSelected_->count() >= kSlots;
    for (int i = 0; !refused && i < lstSelected_->count(); ++i) {
      const QListWidgetItem& entry = *lstSelected_->item(i);
      // Mode 2 compares the texts, because the number behind a selected row there is its metric
      // bits and says nothing about the channel.
      refused = mode_ == 2 ? entry.text() == current->text() : Carried(entry) == Carried(*current);
    }
    if (refused) {
      report_.Services().Beep();
      return;
    }
    auto* item = new QListWidgetItem(current->text());
    // A new report channel starts without metrics; Ok asks about it if none is ticked by then.
    item->setData(Qt::UserRole, mode_ == 2 ? 0 : Carried(*current));
    lstSelected_->addItem(item);
    // Leaves the new row as the one selected, so that the metric boxes act on it next.
    if (mode_ == 2) {
      lstSelected_->clearSelection();
      lstSelected_->setCurrentItem(item);
      item->setSelected(true);
    }
  } catch (const std::exception& e) {
    // Add never stops on an error; the choice stays as it is.
    LogCaught("frmSweepChanList.Add", e);
  }
}

void frmSweepChanList::Remove() {
  // Goes from the bottom up, so that taking a row out does not shift those still to be looked at.
  // takeItem hands the row over, so it is deleted here.
  for (int i = lstSelected_->count() - 1; i >= 0; --i)
    if (lstSelected_->item(i)->isSelected()) delete lstSelected_->takeItem(i);
  SelectionChanged();
}

void frmSweepChanList::SelectedItemMove(int step) {
  const int current = lstSelected_->currentRow();
  QListWidgetItem* item = lstSelected_->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  const int target = current + step;
  if (target < 0 || target >= lstSelected_->count()) return;
  QListWidgetItem* moved = lstSelected_->takeItem(current);
  // The target counts in the list without the moved row: B of A B C D moved down is put at 2 in A
  // C D, giving A C B D. The same item goes back in, so its metric bits move with it.
  lstSelected_->insertItem(target, moved);
  // Taking the row out loses its selection, which is set again so that repeated clicks keep moving
  // the same row.
  lstSelected_->clearSelection();
  lstSelected_->setCurrentItem(moved);
  moved->setSelected(true);
  lstSelected_->setFocus();
  SelectionChanged();
}

void frmSweepChanList::SelectionChanged() {
  const QList<QListWidgetItem*> chosen = lstSelected_->selectedItems();
  const int current = lstSelected_->currentRow();
  const bool one = chosen.size() == 1;
  // Moving needs exactly one selected row with room on that side; the first row cannot go up or
  // the last one down.
  cmdDown_->setEnabled(one && current >= 0 && current < lstSelected_->count() - 1);
  cmdUp_->setEnabled(one && current > 0);
  if (mode_ != 2) return;
  // The earlier value is put back at the end, so a nested call does not clear the flag while an
  // outer one is still working.
  const bool was = std::exchange(updating_, true);
  for (int k = 0; k < 4; ++k) {
    const int have = static_cast<int>(std::count_if(chosen.begin(), chosen.end(), [k](const QListWidgetItem* e) {
      return (Carried(*e) & kMetricBits[k]) != 0;
    }));
    // With three rows chosen, a metric set in two of them shows as partly checked, in all three as
    // checked, in none as unchecked.
    const Qt::CheckState state = chosen.isEmpty() || have == 0 ? Qt::Unchecked
                                 : have == chosen.size()       ? Qt::Checked
                                                               : Qt::PartiallyChecked;
    // The third state is allowed only while the rows differ, so that a click on an ordinary box
    // goes straight between on and off.
    chkMetric_[k]->setTristate(state == Qt::PartiallyChecked);
    chkMetric_[k]->setCheckState(state);
  }
  updating_ = was;
}

void frmSweepChanList::MetricClicked(int k) {
  if (updating_ || mode_ != 2) return;
  const int32_t bit = kMetricBits[k];
  // Clicking a partly checked box makes it checked, which gives the metric to all chosen rows.
  const bool add = chkMetric_[k]->checkState() != Qt::Unchecked;
  for (QListWidgetItem* entry : lstSelected_->selectedItems()) {
    const int32_t set = Carried(*entry);
    // Changes this metric's bit alone; the others of each row stay, even where the rows differ.
    entry->setData(Qt::UserRole, add ? (set | bit) : (set & ~bit));
  }
  SelectionChanged();
}

void frmSweepChanList::Ok() {
  try {
    if (mode_ == 2) {
      std::string without;
      for (int i = 0; i < lstSelected_->count(); ++i)
        if (Carried(*lstSelected_->item(i)) == 0) without += lstSelected_->item(i)->text().toStdString() + "\r\n";
      if (!without.empty()) {
        const int answer = report_.Services().MessageShow(
            this, "The following chosen channels have no metrics selected:\r\n" + without + "\r\nProceed anyway?",
            platform::mb::kYesNo | platform::mb::kExclamation, std::string());
        // 7 is No: the dialog stays open with nothing stored, and the notice about dropped
        // channels is not shown yet.
        if (answer == 7) return;
      }
    }
    // This box only informs. The names disappear because SelectionCommit writes the rows of the
    // list, and these have none.
    if (!dropped_.empty()) {
      std::string names;
      for (const std::string& name : dropped_) names += name + "\r\n";
      report_.Services().MessageShow(this,
                                     "The following channels are not available for the current event and are removed "
                                     "from the list:\r\n" + names,
                                     platform::mb::kOkOnly | platform::mb::kExclamation, std::string());
    }
    SelectionCommit();
  } catch (const std::exception& e) {
    // OK goes on to close whatever a step did.
    LogCaught("frmSweepChanList.Ok", e);
  }
  accept();
}

void frmSweepChanList::SelectionCommit() {
  const COutputChannels& channels = report_.Channels();
  if (mode_ == 2) {
    // One entry more than there are slots, since row i goes to slot i + 1 and entry 0 stays empty.
    std::vector<std::string> names(kSlots + 1);
    std::vector<int32_t> bits(kSlots + 1, 0);
    for (int i = 0; i < lstSelected_->count() && i < kSlots; ++i) {
      const QListWidgetItem& entry = *lstSelected_->item(i);
      try {
        // The name is taken from the channel found. If the lookup fails, the slot keeps an empty
        // name and no metrics, and the rows after it keep their places.
        names[static_cast<std::size_t>(i + 1)] = channels.Item(ShortNameOf(entry))->ShortName();
        bits[static_cast<std::size_t>(i + 1)] = Carried(entry);
      } catch (const std::exception& e) {
        LogCaught("frmSweepChanList.SelectionCommit", e);
      }
    }
    // Names and metrics are matched by slot number, so both lists are replaced together.
    report_.SetReportChannelsList(std::move(names));
    report_.SetReportMetricsList(std::move(bits));
  } else {
    std::vector<std::string> names(kSlots + 1);
    for (int i = 0; i < lstSelected_->count() && i < kSlots; ++i) {
      try {
        // Export rows carry the channel index, so the channel is found by it and not by the text.
        names[static_cast<std::size_t>(i + 1)] = channels.ItemByIndex(Carried(*lstSelected_->item(i)))->ShortName();
      } catch (const std::exception& e) {
        LogCaught("frmSweepChanList.SelectionCommit", e);
      }
    }
    report_.SetExportChannelsList(std::move(names));
  }
  // Reached through OK only, so Cancel leaves the remembered group alone. Row 1 is stored as "2",
  // which StoredGroup turns back into 1; no group is stored as "0".
  try {
    MLibGUI::FormPlacementSave(*this, false);
    platform::SaveSetting(kSettingsApplication, kSettingsSection, "LastGroup",
                          std::to_string(cboGroups_->currentIndex() + 1));
  } catch (const std::exception& e) {
    LogCaught("frmSweepChanList.SelectionCommit", e);
  }
}

}  // namespace velmoraui
