// The tyre-model import dialog.
#include "editors/tyremodel/widgets/frmTyreModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

#include "editors/framework/EditorEnvironment.h"
#include "foundation/ComponentFields.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/MMessage.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui::editors {

namespace {

using namespace velmoraui::tyremodel;

// Runs the dialog that gathers three ranges, a model version, a sign convention and four
// coefficient tables, and passes them as text to a TyreModelImport. Choosing a model gives the
// tables their rows; OK then runs the range check, the coefficient check, the check at the ranges
// and the build, in that order, and stays open when one reports a problem. One table number from 0
// to 3 indexes the column models, views and labels alike. Menu commands act on the table in
// servedTable_, so that is set before the menu opens. cancelled_ turns false only after a finished
// build.
constexpr int32_t kHelpContext = 1262;
constexpr int kStyleOk = 0;
constexpr int kStyleOkCancel = 1;
constexpr int kStyleExclamation = 48;
// The prompts compare with this one answer, so any other answer leaves the tables as they are.
constexpr int kAnswerOk = 1;

/// The description of the error being handled.
std::string CurrentDescription() {
  try {
    // Rethrows the current exception to sort it by type, so this must be called from inside a
    // catch block; with no exception in flight, a bare throw ends the program.
    throw;
  } catch (const platform::Error& e) {
    return e.Description();
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler has to come before the general one to
    // give this text.
    return platform::StandardDescription(platform::err::kOutOfMemory);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return platform::StandardDescription(platform::err::kInternalError);
  }
}

/// The value a pasted line puts into a cell: a line holding tabs (a row of a spreadsheet) gives its last field.
std::string PastedValue(std::string line) {
  // A row copied as "Fz0", tab, "4000" gives "4000". A line without a tab is kept whole, and one
  // that ends in a tab gives an empty value.
  const std::size_t tab = line.rfind('\t');
  if (tab != std::string::npos) line.erase(0, tab + 1);
  return line;
}

}  // namespace

// --- CoefficientColumnModel ---

void CoefficientColumnModel::SetRows(std::span<const Coef> rows) {
  // The number of rows changes, so the views are told to forget all they know of the model. Names
  // and values are refilled together because both are indexed by the same row.
  beginResetModel();
  names_.clear();
  for (Coef c : rows) names_.emplace_back(CoefName(c));
  values_.assign(names_.size(), std::string());
  endResetModel();
}

// Both typing, through setData, and pasting end here, so the view is told of each change in one
// place. A row outside the table throws from at().
void CoefficientColumnModel::SetValue(int32_t row, const std::string& text) {
  values_.at(static_cast<std::size_t>(row)) = text;
  const QModelIndex cell = index(row, 1);
  emit dataChanged(cell, cell);
}

void CoefficientColumnModel::ClearValues() {
  std::fill(values_.begin(), values_.end(), std::string());
  // Without rows there is no last cell to name, as Rows() - 1 would be -1.
  if (!values_.empty()) emit dataChanged(index(0, 1), index(Rows() - 1, 1));
}

// A table has no child rows, so a valid parent must answer 0; the same goes for the columns.
int CoefficientColumnModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }
int CoefficientColumnModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant CoefficientColumnModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Rows()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (index.column() == 0) return QString::fromStdString(names_[row]);
  // A value that reads as a number is shown to six significant digits; an edit, a copy and the import
  // take the text as it was typed or pasted.
  double value = 0;
  if (role == Qt::DisplayRole && platform::TryParseNumber(values_[row], value))
    return QString::fromStdString(velmora::ShownNumberText(value, velmora::kSignificantDecimals));
  // Text that is no number is shown as it was typed, so the user can see it although the import
  // reads it as 0.
  return QString::fromStdString(values_[row]);
}

bool CoefficientColumnModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Names are fixed, so only column 1 takes edits. Answering false tells the view that nothing was
  // stored.
  if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || index.row() >= Rows()) return false;
  SetValue(index.row(), value.toString().toStdString());
  return true;
}

Qt::ItemFlags CoefficientColumnModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Name cells can be neither selected nor edited, which keeps the user's selections on the
  // values.
  if (index.column() == 0) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// --- frmTyreModel ---

frmTyreModel::frmTyreModel(EditorEnvironment& env, const velmora::UnitsConverter& units, QWidget* parent)
    : QDialog(parent), env_(env), units_(units) {
  setObjectName("frmTyreModel");
  setWindowTitle("Tyre Model Import");
  // CustomizeWindowHint switches off the default title bar buttons, so only the title and the
  // close button listed here appear.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  // The dialog takes the size its layout needs at its font, and keeps it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  auto* fraInputs = new QGroupBox("Input Value Ranges", this);
  layout->addWidget(fraInputs);
  auto* ranges = new QGridLayout(fraInputs);
  const char* const names[3] = {"&Slip angle", "&Normal load", "&Camber angle"};
  const char* const unitTexts[3] = {"deg", "(force)", "deg"};
  // Room in a range box for a number of nine digits with its sign and point.
  const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0000.00000")) + 8;
  const auto box = [fraInputs, boxWidth] {
    auto* b = new QLineEdit(fraInputs);
    b->setMinimumWidth(boxWidth);
    return b;
  };
  for (int r = 0; r < 3; ++r) {
    auto* name = new QLabel(names[r], fraInputs);
    txtFrom_[r] = box();
    txtTo_[r] = box();
    txtStep_[r] = box();
    // The mnemonic of the range's name moves the focus to its From box.
    name->setBuddy(txtFrom_[r]);
    labUnits_[r] = new QLabel(unitTexts[r], fraInputs);
    int column = 0;
    ranges->addWidget(name, r, column++);
    // Each row fills eight columns: the name, three pairs of caption and box, and the unit.
    for (auto [caption, edit] : {std::pair{"From:", txtFrom_[r]}, std::pair{"To:", txtTo_[r]},
                                 std::pair{"Step:", txtStep_[r]}}) {
      ranges->addWidget(new QLabel(caption, fraInputs), r, column++);
      ranges->addWidget(edit, r, column++);
    }
    ranges->addWidget(labUnits_[r], r, column++);
  }

  auto* modelRow = new QHBoxLayout;
  layout->addLayout(modelRow);
  auto* labModel = new QLabel("&Model:", this);
  cboModel_ = new QComboBox(this);
  cboModel_->setEditable(false);
  cboModel_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (int32_t v = 0; v < kModelVersionCount; ++v) {
    const std::string_view name = ModelVersionName(v);
    // The version number travels as item data, so ModelChosen and the way back to the old model do
    // not depend on an entry's position.
    cboModel_->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())), v);
  }
  // Adding the first entry to an empty combo box selects it, so the selection is taken back to
  // show that no model is chosen yet.
  cboModel_->setCurrentIndex(-1);
  labModel->setBuddy(cboModel_);
  auto* labSign = new QLabel("Sign con&vention:", this);
  optISO_ = new QRadioButton("&ISO/TYDEX", this);
  optSAE_ = new QRadioButton("S&AE", this);
  // Radio buttons with the same parent exclude each other, so checking one here or in ResetEntries
  // unchecks the other.
  optISO_->setChecked(true);
  labSign->setBuddy(optISO_);
  modelRow->addWidget(labModel);
  modelRow->addWidget(cboModel_);
  modelRow->addStretch(1);
  modelRow->addWidget(labSign);
  modelRow->addWidget(optISO_);
  modelRow->addWidget(optSAE_);

  auto* tables = new QGridLayout;
  layout->addLayout(tables);
  const char* const headings[4] = {"&Basics && scaling (pure slip):", "&Lateral (pure slip):",
                                   "Longit&udinal (pure slip):", "Aligning (M&z, pure slip):"};
  // A table shows a name and a value of twelve digits on each line, and about twenty lines.
  const QFontMetrics metrics = fontMetrics();
  const int nameWidth = metrics.horizontalAdvance(QStringLiteral("WWWWWW")) + 8;
  const int valueWidth = metrics.horizontalAdvance(QString(12, QLatin1Char('0'))) + 8;
  const int lineHeight = metrics.height() + 4;
  for (int t = 0; t < 4; ++t) {
    labTables_[t] = new QLabel(headings[t], this);
    models_[t] = new CoefficientColumnModel(this);
    auto* view = new QTableView(this);
    view->setObjectName(QString("grdCoeffs%1").arg(t));
    view->setModel(models_[t]);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(lineHeight);
    view->setColumnWidth(0, nameWidth);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumSize(nameWidth + valueWidth + 2 * view->frameWidth() +
                             view->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                         20 * lineHeight);
    // A selection is one unbroken block of cells, so a copied block keeps its rows in line when it
    // is pasted again.
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // The view then raises a signal instead of showing a menu of its own, and RightClick opens the
    // shared one for this table.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, t, view](const QPoint& pos) { RightClick(t, view->rowAt(pos.y())); });
    grdCoeffs_[t] = view;
    labTables_[t]->setBuddy(view);
    tables->addWidget(labTables_[t], 0, t);
    tables->addWidget(view, 1, t);
  }

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  cmdClear_ = new QPushButton("Cl&ear Tables", this);
  cmdOK_ = new QPushButton("&OK", this);
  cmdOK_->setDefault(true);
  cmdOK_->setAutoDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdHelp_ = new QPushButton("&Help", this);
  // An auto-default button takes over the Enter key while it has the focus. With it switched off
  // here, Enter stays with OK.
  for (QPushButton* b : {cmdClear_, cmdCancel_, cmdHelp_}) b->setAutoDefault(false);
  buttons->addWidget(cmdClear_);
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addWidget(cmdHelp_);

  mnuEdit_ = new QMenu("Edit", this);
  mnuCopy_ = mnuEdit_->addAction("&Copy");
  mnuCopy_->setShortcut(QKeySequence("Ctrl+C"));
  mnuCopy_->setShortcutContext(Qt::WidgetShortcut);  // the tables' own key handling does the work
  mnuPaste_ = mnuEdit_->addAction("&Paste");
  mnuPaste_->setShortcut(QKeySequence("Ctrl+V"));
  mnuPaste_->setShortcutContext(Qt::WidgetShortcut);
  mnuEdit_->addSeparator();
  mnuClearContents_ = mnuEdit_->addAction("Clear C&ontents");
  // The table is read when the command runs, not when it is connected, so one menu can serve all
  // four tables.
  connect(mnuCopy_, &QAction::triggered, this, [this] { GridCopy(servedTable_); });
  connect(mnuPaste_, &QAction::triggered, this, [this] { GridPaste(servedTable_); });
  connect(mnuClearContents_, &QAction::triggered, this, [this] { ClearContents(servedTable_); });

  // The dialog sees every key before its controls: F1 anywhere is its help.
  for (QWidget* child : findChildren<QWidget*>())
    if (child != mnuEdit_) child->installEventFilter(this);

  // activated comes only from a choice by the user. The setCurrentIndex calls in ResetEntries and
  // ModelChosen therefore do not lead back into ModelChosen.
  connect(cboModel_, &QComboBox::activated, this, &frmTyreModel::ModelChosen);
  connect(cmdClear_, &QPushButton::clicked, this, &frmTyreModel::ClearTables);
  connect(cmdOK_, &QPushButton::clicked, this, &frmTyreModel::OkClicked);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmTyreModel::reject);
  connect(cmdHelp_, &QPushButton::clicked, this, &frmTyreModel::HelpClicked);
  // Has to come last, as it touches the boxes, tables and labels created above.
  ResetEntries();
}

frmTyreModel::~frmTyreModel() = default;

void frmTyreModel::ResetEntries() {
  // A new import object drops the coefficients, counts and result tables together with the entries
  // they came from.
  import_ = TyreModelImport();
  // This index means nothing while modelChosen_ is false, so the two are set together.
  modelIndex_ = 0;
  modelChosen_ = false;
  cboModel_->setCurrentIndex(-1);
  for (int t = 0; t < 4; ++t) {
    // Without a model there are no coefficient names to list, so the tables stand empty and
    // disabled until ModelChosen fills them.
    models_[t]->SetRows({});
    labTables_[t]->setEnabled(false);
    grdCoeffs_[t]->setEnabled(false);
  }
  for (int r = 0; r < 3; ++r) {
    txtFrom_[r]->clear();
    txtTo_[r]->clear();
    txtStep_[r]->clear();
  }
  optISO_->setChecked(true);
  servedTable_ = 0;
}

void frmTyreModel::Raise() {
  // The placement is restored once per loading. After OK or Cancel the dialog just reappears;
  // closeEvent clears the flag so that the next Raise restores the placement again.
  if (!loaded_) {
    // The dialog is placed at the size its layout gives it.
    layout()->activate();
    MLibGUI::FormPlacementRestore(*this, -1, -1);
    loaded_ = true;
  }
  // Read again at each showing, because the force unit may have been changed since the last one.
  labUnits_[1]->setText(QString::fromStdString(units_.UnitsName(velmora::eUCForce)));
  // Set before the dialog runs, so that every way out other than a successful OK leaves it true.
  cancelled_ = true;
  env_.windows.ExecDialog(*this);
}

bool frmTyreModel::HasTypedValues() const {
  for (int t = 0; t < 4; ++t) {
    const CoefficientColumnModel& m = *models_[t];
    // Turns true at LFz0 and stays so to the end of the table, where ClearTables puts "1" instead
    // of leaving cells empty.
    bool scaling = false;
    for (int32_t r = 0; r < m.Rows(); ++r) {
      if (t == eTableBasics && m.Name(r) == "LFz0") scaling = true;
      const std::string& v = m.Value(r);
      // From LFz0 on, anything but the text "1" counts as typed, even "1.0" or an emptied cell;
      // before it and in the other tables, any text does.
      if (scaling ? v != "1" : !v.empty()) return true;
    }
  }
  return false;
}

void frmTyreModel::ModelChosen(int index) {
  if (clearing_ || index < 0) return;
  const int32_t version = cboModel_->itemData(index).toInt();
  if (modelChosen_ && version == modelIndex_) return;  // the model shown: its coefficients stay
  if (modelChosen_ && HasTypedValues()) {
    const std::string prompt = std::string("Choosing another model clears the coefficient tables.") + "\r" +
                               "The coefficients typed will be lost." + "\r\r" + "Continue?";
    if (env_.messages.MessageShow(prompt, kStyleOkCancel + kStyleExclamation, "") != kAnswerOk) {
      // Puts the old entry back in the box. modelIndex_ has not been changed yet, so box and
      // tables still agree.
      cboModel_->setCurrentIndex(cboModel_->findData(modelIndex_));
      return;
    }
  }
  modelIndex_ = version;
  modelChosen_ = true;
  // The four tables are always enabled and disabled together, so the first label stands for all of
  // them.
  if (!labTables_[0]->isEnabled()) {
    for (int t = 0; t < 4; ++t) {
      labTables_[t]->setEnabled(true);
      grdCoeffs_[t]->setEnabled(true);
    }
  }
  // New rows arrive with empty values; ClearTables afterwards sets the scaling rows to "1" and
  // puts each table on its first cell.
  for (int t = 0; t < 4; ++t) models_[t]->SetRows(TableRows(version, t));
  ClearTables();
}

void frmTyreModel::ClearTables() {
  // Makes ModelChosen return at once if it is reached while the tables are being cleared.
  clearing_ = true;
  for (int t = 0; t < 4; ++t) {
    models_[t]->ClearValues();
    // A paste starts at the current cell, so after clearing it goes in from the top.
    if (models_[t]->Rows() > 0) grdCoeffs_[t]->setCurrentIndex(models_[t]->index(0, 1));
  }
  CoefficientColumnModel& basics = *models_[eTableBasics];
  // LFz0 and the rows below it get the text "1" as their neutral value. HasTypedValues relies on
  // the same row and the same text to recognise untouched cells, so the two have to change
  // together.
  for (int32_t r = 0; r < basics.Rows(); ++r) {
    if (basics.Name(r) != "LFz0") continue;
    if (r < basics.Rows() - 1)
      for (int32_t s = r; s < basics.Rows(); ++s) basics.SetValue(s, "1");
    break;
  }
  clearing_ = false;
}

void frmTyreModel::OkClicked() {
  try {
    std::array<RangeTexts, 3> ranges;
    for (int r = 0; r < 3; ++r)
      ranges[r] = {txtFrom_[r]->text().toStdString(), txtTo_[r]->text().toStdString(), txtStep_[r]->text().toStdString()};
    // One message object serves all three checks, as each sets the heading and empties the problem
    // lines before it begins.
    CheckMessage message;
    // The ranges come first because CheckAtRanges and BuildTables work over the counts stored
    // here. After a message the dialog stays open with its entries, so the user can correct them.
    if (!import_.CheckValueRanges(ranges, message)) {
      env_.messages.MessageShow(message.Text(), kStyleOk, "");
      return;
    }
    TyreModelImport::TableTexts tables;
    for (int t = 0; t < 4; ++t) tables[t] = models_[t]->Values();
    if (!import_.CheckModelValues(modelChosen_, modelIndex_, tables, message)) {
      env_.messages.MessageShow(message.Text(), kStyleOk, "");
      return;
    }
    const int32_t convention = optISO_->isChecked() ? eSignISO : eSignSAE;
    // Coefficients no build can take at these ranges are told as the checks tell theirs, naming the coefficient.
    if (!import_.CheckAtRanges(convention, units_, message)) {
      env_.messages.MessageShow(message.Text(), kStyleOk, "");
      return;
    }
    // Replaces the result tables. An error in the equations arrives here as an exception, is shown
    // below with the point it stopped at, and leaves the dialog open.
    import_.BuildTables(convention, units_);
    // Reached only when the whole build succeeded, so a caller that finds cancelled_ false can
    // count on the tables.
    cancelled_ = false;
    QDialog::accept();
  } catch (...) {
    env_.messages.MessageShow(std::string("There was an error while processing model data. Check your settings.") +
                                  "\r\r\nError was: " + CurrentDescription(),
                              kStyleExclamation, "");
  }
}

// Cancel and the Escape key end here. The entries are kept and show again at the next Raise,
// unlike after closing through the frame.
void frmTyreModel::reject() {
  cancelled_ = true;
  QDialog::reject();
}

void frmTyreModel::closeEvent(QCloseEvent* event) {
  // Closing through the frame unloads the dialog: its place is kept, its entries are not.
  cancelled_ = true;
  // Saved while the window is still on screen, before the base class hides it.
  MLibGUI::FormPlacementSave(*this, false);
  ResetEntries();
  // Makes the next Raise restore the saved placement.
  loaded_ = false;
  QDialog::closeEvent(event);
}

void frmTyreModel::HelpClicked() { env_.windows.HelpContextShow(this, kHelpContext); }

// Catches F1 when the dialog itself has the focus, since the event filter is installed on its
// children only.
void frmTyreModel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    HelpClicked();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool frmTyreModel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      HelpClicked();
      // Answering true stops the key here; otherwise the control would handle it as well and pass
      // it on to its parents.
      return true;
    }
    for (int t = 0; t < 4; ++t) {
      if (watched != grdCoeffs_[t]) continue;
      const auto* key = static_cast<QKeyEvent*>(event);
      // Without Ctrl the key belongs to the view, which starts an edit or moves the current cell.
      if (!(key->modifiers() & Qt::ControlModifier)) break;
      if (key->key() == Qt::Key_C) {
        // Keeps the served table in step with the keyboard, as RightClick does for the mouse.
        servedTable_ = t;
        GridCopy(t);
        return true;
      }
      if (key->key() == Qt::Key_V) {
        servedTable_ = t;
        GridPaste(t);
        return true;
      }
      break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::vector<int32_t> frmTyreModel::SelectedRows(int32_t table) const {
  const QTableView& view = *grdCoeffs_.at(static_cast<std::size_t>(table));
  std::vector<int32_t> rows;
  if (const QItemSelectionModel* s = view.selectionModel())
    for (const QModelIndex& i : s->selectedIndexes())
      if (i.column() == 1) rows.push_back(i.row());
  // The selection model promises no order, and a copy must run from top to bottom.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void frmTyreModel::SelectRows(int32_t table, int32_t first, int32_t last) {
  QTableView& view = *grdCoeffs_.at(static_cast<std::size_t>(table));
  const CoefficientColumnModel& m = *models_.at(static_cast<std::size_t>(table));
  if (m.Rows() == 0) return;
  // Setting the current cell changes the selection by itself, so the block is selected after it
  // and replaces what that left.
  view.setCurrentIndex(m.index(first, 1));
  view.selectionModel()->select(QItemSelection(m.index(first, 1), m.index(last, 1)),
                                QItemSelectionModel::ClearAndSelect);
}

void frmTyreModel::RightClick(int32_t table, int32_t row) {
  QTableView& view = *grdCoeffs_.at(static_cast<std::size_t>(table));
  view.setFocus();
  const CoefficientColumnModel& m = *models_.at(static_cast<std::size_t>(table));
  // Below the last row the view gives row -1; the selection then stays as it is, and the menu
  // opens at the top left corner of the table.
  if (row >= 0 && row < m.Rows()) {
    const std::vector<int32_t> rows = SelectedRows(table);
    // A click inside the selection keeps it, so that the command applies to the whole block; a
    // click outside selects just that cell.
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) SelectRows(table, row, row);
  }
  // popup returns before a command is picked, so the table has to be noted first for the menu
  // actions to find it.
  servedTable_ = table;
  const QRect cell = row >= 0 ? view.visualRect(m.index(row, 1)) : QRect();
  mnuEdit_->popup(view.viewport()->mapToGlobal(row >= 0 ? cell.center() : QPoint(0, 0)));
}

void frmTyreModel::GridCopy(int32_t table) {
  try {
    const CoefficientColumnModel& m = *models_.at(static_cast<std::size_t>(table));
    std::vector<int32_t> rows = SelectedRows(table);
    // A single selected cell is taken as no real selection: the whole column is copied, and it is
    // selected to show what went to the Clipboard.
    if (rows.size() <= 1) {
      rows.clear();
      for (int32_t r = 0; r < m.Rows(); ++r) rows.push_back(r);
      if (m.Rows() > 0) SelectRows(table, 0, m.Rows() - 1);
    }
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Lines are parted by CR with none at the end, so three values hold two CRs and CountLines
      // finds three lines again. The full typed text is copied, not the rounded display.
      if (i > 0) text.push_back('\r');
      text += m.Value(rows[i]);
    }
    env_.windows.SetClipboardText(text);
  } catch (...) {
    env_.messages.MessageShow("There was an error copying data.\r\rError was: " + CurrentDescription(),
                              kStyleExclamation, "");
  }
}

int32_t frmTyreModel::CountLines(const std::string& text) {
  const auto returns = static_cast<int32_t>(std::count(text.begin(), text.end(), '\r'));
  const std::size_t last = text.rfind('\r');
  const std::string tail = last == std::string::npos ? text : text.substr(last + 1);
  // A tail after the last CR counts as a line unless it is empty or just the LF of a final CR LF.
  // "1\r\n2\r\n" has two CRs and the tail "\n", so 2; "1\r\n2" has one CR and the tail "\n2", also
  // 2.
  return returns + (!tail.empty() && tail != "\n" ? 1 : 0);
}

void frmTyreModel::GridPaste(int32_t table) {
  try {
    CoefficientColumnModel& m = *models_.at(static_cast<std::size_t>(table));
    QTableView& view = *grdCoeffs_.at(static_cast<std::size_t>(table));
    const std::string text = env_.windows.ClipboardText();
    if (text.empty()) return;
    int32_t lines = CountLines(text);
    if (lines == 0 || m.Rows() == 0) return;
    int32_t current = view.currentIndex().isValid() ? view.currentIndex().row() : 0;
    // In a table of 10 rows with the current cell in row 7, counted from 0, three lines fit and a
    // fourth brings the prompt.
    if (lines > m.Rows() - current) {
      const std::string prompt =
          std::string("The Clipboard contains more rows of data than will fit in the table if starting at the "
                      "current cell.") +
          "\r" + "Data will be pasted into the entire table, starting at the top." + "\r" +
          "Any current data will be cleared." + "\r\r" + "Continue?";
      if (env_.messages.MessageShow(prompt, kStyleOkCancel + kStyleExclamation, "") != kAnswerOk) return;
      m.ClearValues();
      current = 0;
      // The paste now covers the whole table. Lines beyond its last row are dropped, and when the
      // Clipboard holds fewer lines, the rows after them stay cleared.
      lines = m.Rows();
    }
    SelectRows(table, current, current + lines - 1);
    std::size_t pos = 0;
    // Ends when the rows are filled or the text runs out. A text ending in CR leaves pos equal to
    // its size, where substr is still valid and gives an empty line.
    for (int32_t k = 0; k < lines && pos <= text.size(); ++k) {
      const std::size_t end = text.find('\r', pos);
      std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      // Splitting CR LF text at the CR leaves the LF at the front of the next line, where it would
      // become part of the value.
      if (!line.empty() && line.front() == '\n') line.erase(0, 1);
      m.SetValue(current + k, PastedValue(line));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
  } catch (...) {
    env_.messages.MessageShow("There was an error pasting data.\r\rError was: " + CurrentDescription(),
                              kStyleExclamation, "");
  }
}

void frmTyreModel::ClearContents(int32_t table) {
  CoefficientColumnModel& m = *models_.at(static_cast<std::size_t>(table));
  const std::vector<int32_t> rows = SelectedRows(table);
  // As in GridCopy, one selected cell or none means the whole table. Scaling rows become empty
  // here and not "1" as in ClearTables, so the import reads them as 0 until they are filled in
  // again.
  if (rows.size() <= 1) {
    m.ClearValues();
    return;
  }
  for (int32_t r : rows) m.SetValue(r, std::string());
}

}  // namespace velmoraui::editors
