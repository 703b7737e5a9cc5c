// The column choice.
#include "editors/track/frmColumnSelect.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/framework/EditorEnvironment.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui::editors {

namespace {
// The list's smallest width, given in twips (15 to the pixel).
constexpr int kTwips = 15;
/// The most rows the list shows without scrolling.
constexpr int kShownRows = 20;
}  // namespace

namespace trackcolumns {
// The size is columns + 1 because the flags are read from index 1. With 18 columns, a stored list
// of 5 flags grows to 19, entries 5 to 18 being true; an empty list shows every column.
std::vector<bool> Extended(std::vector<bool> flags, int32_t columns) {
  if (static_cast<int32_t>(flags.size()) < columns + 1) flags.resize(static_cast<std::size_t>(columns) + 1, true);
  return flags;
}
}  // namespace trackcolumns

frmColumnSelect::frmColumnSelect(EditorEnvironment& env, QWidget* parent)
    : QDialog(parent), env_(env), lstColumns_(new QListWidget(this)), cmdOK_(new QPushButton("&OK", this)),
      cmdCancel_(new QPushButton("Cancel", this)), cmdHelp_(new QPushButton("&Help", this)) {
  setObjectName("frmColumnSelect");
  setWindowTitle("Select Columns");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* label = new QLabel("&Available columns:", this);
  lstColumns_->setObjectName("lstColumns");
  lstColumns_->setMinimumWidth(3135 / kTwips);
  label->setBuddy(lstColumns_);
  cmdOK_->setDefault(true);
  // The label over the list, the buttons below it; the dialog takes the size they need.
  auto* layout = new QVBoxLayout(this);
  // The layout keeps the dialog at its size hint, so the list height that Raise sets for each
  // showing resizes the dialog too.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(label);
  layout->addWidget(lstColumns_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {cmdOK_, cmdCancel_, cmdHelp_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] {
    cancelled_ = true;
    reject();
  });
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { env_.windows.HelpContextShow(this, 1265); });
}

frmColumnSelect::~frmColumnSelect() = default;

// Works on a copy of the flags and writes it back after the modal loop, so abandoning the dialog
// leaves the caller's vector alone.
void frmColumnSelect::Raise(const std::vector<std::string>& asColumnNames, std::vector<bool>& abSelected) {
  working_ = abSelected;
  // Set before showing, so a way of closing that bypasses the handlers here, such as the close
  // box, still counts as cancelled.
  cancelled_ = true;
  lstColumns_->clear();
  for (std::size_t i = 0; i < asColumnNames.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(asColumnNames[i]), lstColumns_);
    // Each item carries the index of its flag, which OkClicked uses to put the tick back in the
    // right place.
    item->setData(Qt::UserRole, static_cast<int>(i));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // A name without a flag starts unticked, and OkClicked leaves its tick out because working_
    // has no entry for it.
    item->setCheckState(i < abSelected.size() && abSelected[i] ? Qt::Checked : Qt::Unchecked);
  }
  if (lstColumns_->count() > 0) lstColumns_->setCurrentRow(0);
  // The list shows up to 20 rows whole, in the font it has; the buttons and the dialog follow its height.
  const int rows = std::min(lstColumns_->count(), kShownRows);
  // Row 0 stands for the height of all rows. With 25 names, rows 18 pixels high and a frame of 1,
  // the height is 20 * 18 + 2 = 362; an empty list keeps just its frame.
  const int rowHeight = rows > 0 ? lstColumns_->sizeHintForRow(0) : 0;
  lstColumns_->setFixedHeight(rows * rowHeight + 2 * lstColumns_->frameWidth());
  env_.windows.ExecDialog(*this);
  if (!cancelled_) abSelected = working_;
}

void frmColumnSelect::OkClicked() {
  bool any = false;
  for (int i = 0; i < lstColumns_->count(); ++i) any = any || lstColumns_->item(i)->checkState() == Qt::Checked;
  if (!any) {
    env_.messages.MessageShow("At least one column must be selected", 48, "");
    return;
  }
  // The ticks are copied after the check has passed, so a refused OK leaves working_ as it was.
  for (int i = 0; i < lstColumns_->count(); ++i) {
    const auto index = static_cast<std::size_t>(lstColumns_->item(i)->data(Qt::UserRole).toInt());
    if (index < working_.size()) working_[index] = lstColumns_->item(i)->checkState() == Qt::Checked;
  }
  cancelled_ = false;
  accept();
}

void frmColumnSelect::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    env_.windows.HelpContextShow(this, 1265);
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    cancelled_ = true;
    reject();
    return;
  }
  // Other keys keep the standard dialog behaviour, such as Enter pressing the default OK button.
  QDialog::keyPressEvent(event);
}

}  // namespace velmoraui::editors
