// The trim grid control and its resize dialog.
#include "editors/vehicle/InputAeroTrimGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/NumberBox.h"
#include "editors/vehicle/AeroTrimGridModel.h"
#include "platform/Variant.h"
#include "shell/MMessage.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"
#include "vehicle/AeroTrimSet.h"

namespace velmoraui::editors {

namespace {
constexpr int kTwips = 15;
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips);
}
/// The width of the detail boxes beside the grid in edit mode [twips].
constexpr int kDetailWidth = 2760;
}  // namespace

InputAeroTrimGrid::InputAeroTrimGrid(EditorEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), model_(new AeroTrimGridModel(this)), grid_(new QTableView(this)) {
  setObjectName("InputAeroTrimGrid");
  grid_->setObjectName("grdAeroGrid");
  grid_->setModel(model_);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  // The current cell shows in its own colour, not in the selection highlight.
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  fraAeroValue_ = new QGroupBox(this);
  fraAeroValue_->setObjectName("fraAeroValue");
  const auto valueRow = [this](const char* caption, int top, const char* name) {
    auto* label = new QLabel(caption, fraAeroValue_);
    label->setGeometry(Twips(120, top, 720, 285));
    auto* box = new NumberBox(fraAeroValue_);
    box->setObjectName(name);
    box->setGeometry(Twips(840, top, 1680, 285));
    label->setBuddy(box);
    connect(box, &QLineEdit::textChanged, this, [this] { CurrentItemStore(); });
    return box;
  };
  txtCzf_ = valueRow("Cz&f:", 240, "txtCzf");
  txtCzr_ = valueRow("Cz&r:", 600, "txtCzr");
  txtCx_ = valueRow("C&x:", 960, "txtCx");
  chkAvailable_ = new QCheckBox("Item Is &Available", this);
  chkAvailable_->setObjectName("chkAvailable");
  connect(chkAvailable_, &QCheckBox::clicked, this, [this] {
    CurrentItemStore();
    CurrentItemShow();
  });
  fraName_ = new QGroupBox("Item Name", this);
  const auto nameRow = [this](const char* caption, int top, const char* name) {
    auto* label = new QLabel(caption, fraName_);
    label->setGeometry(Twips(120, top, 1080, 285));
    auto* box = new QLineEdit(fraName_);
    box->setObjectName(name);
    box->setGeometry(Twips(1200, top, 1320, 285));
    label->setBuddy(box);
    return box;
  };
  txtAeroGridFrontItemName_ = nameRow("Fr&ont name:", 300, "txtAeroGridFrontItemName");
  txtAeroGridRearItemName_ = nameRow("R&ear name:", 660, "txtAeroGridRearItemName");
  connect(txtAeroGridFrontItemName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (loading_ || !model_->IsDataCell(model_->CurrentRow(), model_->CurrentColumn())) return;
    model_->SetFrontName(model_->CurrentRow() - 1, text.toStdString());
    SpansAndWidths();
  });
  connect(txtAeroGridRearItemName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (loading_ || !model_->IsDataCell(model_->CurrentRow(), model_->CurrentColumn())) return;
    model_->SetRearName(model_->CurrentColumn() - 1, text.toStdString());
    SpansAndWidths();
  });

  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!model_->IsDataCell(current.row(), current.column())) return;
    model_->SetCurrent(current.row(), current.column());
    CurrentItemShow();
  });
  connect(model_, &AeroTrimGridModel::cellTicked, this, [this](int row, int column) { OnCellTicked(row, column); });
  connect(model_, &AeroTrimGridModel::tickRefused, this, [this](int row, int column) { SetCurrentCell(row, column); });
  Initialise(eTrimGridEdit);
}

InputAeroTrimGrid::~InputAeroTrimGrid() = default;

void InputAeroTrimGrid::Initialise(int32_t aeGridMode) {
  mode_ = aeGridMode == eTrimGridSelection ? eTrimGridSelection : eTrimGridEdit;
  model_->SetMode(mode_);
  const bool edit = mode_ == eTrimGridEdit;
  fraAeroValue_->setVisible(edit);
  chkAvailable_->setVisible(edit);
  fraName_->setVisible(edit);
  LayOut();
}

void InputAeroTrimGrid::resizeEvent(QResizeEvent*) { LayOut(); }

void InputAeroTrimGrid::LayOut() {
  if (mode_ == eTrimGridSelection) {
    grid_->setGeometry(0, 0, width(), height());
    return;
  }
  const int detail = kDetailWidth / kTwips;
  const int left = std::max(width() - detail, 0);
  grid_->setGeometry(0, 0, std::max(left - 120 / kTwips, 0), height());
  fraAeroValue_->setGeometry(left, 0, detail, 1380 / kTwips);
  chkAvailable_->setGeometry(left + 120 / kTwips, 1500 / kTwips, detail, 285 / kTwips);
  fraName_->setGeometry(left, 1920 / kTwips, detail, 1080 / kTwips);
}

void InputAeroTrimGrid::SpansAndWidths() {
  const int32_t nF = model_->FrontCount(), nR = model_->RearCount();
  grid_->clearSpans();
  grid_->setSpan(0, 0, 2, 2);
  if (nR > 1) grid_->setSpan(0, 2, 1, nR);
  if (nF > 1) grid_->setSpan(2, 0, nF, 1);
  grid_->resizeColumnsToContents();
  if (nR > 0) {
    const int least = 1400 / kTwips / nR;
    for (int c = 0; c < model_->columnCount(); ++c) grid_->setColumnWidth(c, std::max(grid_->columnWidth(c), least));
  }
}

void InputAeroTrimGrid::TrimGridDataGet(velmora::AeroTrimSet& aoEditObject) {
  loading_ = true;
  model_->Load(aoEditObject);
  Initialise(mode_);
  SpansAndWidths();
  loading_ = false;
  if (model_->FrontCount() > 0 && model_->RearCount() > 0) {
    SetCurrentCell(2, 2);
  } else {
    txtAeroGridFrontItemName_->setEnabled(true);
    txtAeroGridRearItemName_->setEnabled(true);
    fraAeroValue_->setEnabled(false);
    chkAvailable_->setEnabled(false);
  }
}

void InputAeroTrimGrid::TrimGridDataSet(velmora::AeroTrimSet& aoEditObject) {
  model_->StoreInto(aoEditObject, mode_ == eTrimGridEdit);
}

bool InputAeroTrimGrid::TrimGridResize(velmora::AeroTrimSet& aoEditObject) {
  loading_ = true;
  int32_t front = model_->FrontCount(), rear = model_->RearCount();
  const int32_t oldFront = front, oldRear = rear;
  bool changed = false;
  frmResizeAeroTrimGrid dialog(env_, this);
  if (dialog.Raise(front, rear) && (front != oldFront || rear != oldRear) && front > 0 && rear > 0)
    changed = trimgrid::Resize(aoEditObject, front, rear);
  loading_ = false;
  return changed;
}

platform::StringArray InputAeroTrimGrid::TrimGridSelections() const { return model_->Selections(); }

void InputAeroTrimGrid::SetTrimGridSelections(const platform::StringArray& asSelections) {
  model_->ApplySelections(asSelections);
}

void InputAeroTrimGrid::SetCurrentCell(int32_t row, int32_t column) {
  grid_->setCurrentIndex(model_->index(row, column));
}

void InputAeroTrimGrid::OnCellTicked(int row, int column) {
  SetCurrentCell(row, column);
  SelectionChanged.Raise();
}

void InputAeroTrimGrid::CurrentItemShow() {
  if (mode_ != eTrimGridEdit || loading_) return;
  const int32_t row = model_->CurrentRow(), column = model_->CurrentColumn();
  const auto item = model_->Item(row, column);
  if (!item) return;
  txtAeroGridFrontItemName_->setEnabled(true);
  txtAeroGridRearItemName_->setEnabled(true);
  fraAeroValue_->setEnabled(true);
  chkAvailable_->setEnabled(true);
  loading_ = true;
  txtAeroGridFrontItemName_->setText(QString::fromStdString(model_->FrontName(row - 1)));
  txtAeroGridRearItemName_->setText(QString::fromStdString(model_->RearName(column - 1)));
  txtCzf_->SetValue(item->CzF());
  txtCzr_->SetValue(item->CzR());
  txtCx_->SetValue(item->Cx());
  chkAvailable_->setChecked(item->IsAvailable());
  fraAeroValue_->setEnabled(item->IsAvailable());
  const QString fill = item->IsAvailable() ? "#ffffff" : "#e0e0e0";
  for (NumberBox* box : {txtCzf_, txtCzr_, txtCx_}) box->setStyleSheet("QLineEdit { background: " + fill + "; }");
  model_->ItemChanged(row, column);
  loading_ = false;
}

void InputAeroTrimGrid::CurrentItemStore() {
  if (loading_) return;
  const int32_t row = model_->CurrentRow(), column = model_->CurrentColumn();
  const auto item = model_->Item(row, column);
  if (!item) return;
  if (mode_ == eTrimGridSelection) {
    if (item->IsAvailable()) item->SetIsSelected(model_->Ticked(row, column));
    return;
  }
  item->SetIsAvailable(chkAvailable_->isChecked());
  // A box left as shown gives back its number exactly.
  item->SetCx(txtCx_->Value());
  item->SetCzF(txtCzf_->Value());
  item->SetCzR(txtCzr_->Value());
  model_->ItemChanged(row, column);
}

// --- frmResizeAeroTrimGrid ---

frmResizeAeroTrimGrid::frmResizeAeroTrimGrid(EditorEnvironment& env, QWidget* parent) : QDialog(parent), env_(env) {
  setObjectName("frmResizeAeroTrimGrid");
  setWindowTitle("Resize Grid");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const auto row = [this](const char* caption, int top) {
    auto* label = new QLabel(caption, this);
    label->setGeometry(Twips(120, top, 2640, 285));
    auto* box = new QLineEdit(this);
    box->setGeometry(Twips(2760, top, 735, 285));
    label->setBuddy(box);
    return box;
  };
  txtRowOrdinateCount_ = row("Number of front items:", 360);
  txtRowOrdinateCount_->setObjectName("txtRowOrdinateCount");
  txtColOrdinateCount_ = row("Number of rear items:", 840);
  txtColOrdinateCount_->setObjectName("txtColOrdinateCount");
  cmdOk_ = new QPushButton("OK", this);
  cmdOk_->setDefault(true);
  cmdOk_->setGeometry(Twips(3720, 360, 1095, 375));
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdCancel_->setGeometry(Twips(3720, 840, 1095, 375));
  connect(cmdOk_, &QPushButton::clicked, this, &frmResizeAeroTrimGrid::OkClicked);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(4980 / kTwips, 1500 / kTwips);
}

bool frmResizeAeroTrimGrid::Raise(int32_t& anItemCountF, int32_t& anItemCountR) {
  answered_ = false;
  txtRowOrdinateCount_->setText(QString::number(anItemCountF));
  txtColOrdinateCount_->setText(QString::number(anItemCountR));
  env_.windows.ExecDialog(*this);
  if (!answered_) return false;
  anItemCountF = front_;
  anItemCountR = rear_;
  return true;
}

void frmResizeAeroTrimGrid::OkClicked() {
  const int32_t front = Services::ValueToLong(platform::Variant(txtRowOrdinateCount_->text().toStdString()));
  const int32_t rear = Services::ValueToLong(platform::Variant(txtColOrdinateCount_->text().toStdString()));
  // Counts of 0 or less change nothing; counts a grid cannot hold are refused before anything is made.
  if ((front > 0 && rear > 0) && !trimgrid::CountsAllowed(front, rear)) {
    env_.messages.MessageShow("A trim grid holds at most " + std::to_string(trimgrid::kMaxCount) +
                                  " front and rear items and " + std::to_string(trimgrid::kMaxItems) + " items in all.",
                              48, "");
    return;
  }
  front_ = front;
  rear_ = rear;
  answered_ = true;
  accept();
}

}  // namespace velmoraui::editors
