// The engine editor.
#include "editors/powertrain/InputEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

#include "editors/framework/ClipText.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/SpinButton.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/TableTypes.h"
#include "editors/framework/VelmoraGrid.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/frmResizeTable.h"
#include "editors/powertrain/TorquePage.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "powertrain/Engine.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui::editors {

namespace {
// The grid's and the charts' smallest sizes, given in twips (15 to the pixel).
constexpr int kTwips = 15;
// These numbers follow the order of the addTab calls in Build. UIStateRefresh and Action compare
// the current tab with them, so a tab added or moved there must be renumbered here.
constexpr int kTabGeneral = 0, kTabTorque = 1, kTabFuel = 2;
}  // namespace


// ViewAsChange shows this text after the first successful change of view, in either direction, and
// powerNoteShown_ keeps it from coming up again in the same editor object.
const char* InputEngine::PowerNote() {
  return "Note that values entered as power will be converted to torque before use. Intermediate values will be "
         "found using interpolation. This may result in a power curve that differs from that drawn here. To correct "
         "this change view back to Torque.\r\rThis warning only appears once.";
}

// Only the object name is set here. The controls need the host's environment and an engine, so
// they are made by the first Init, and the control accessors have nothing to return before it.
InputEngine::InputEngine(QWidget* parent) : QWidget(parent) { setObjectName("InputEngine"); }

// Qt's parent links delete the child widgets. The host and the engine are plain pointers to
// objects owned elsewhere, and are not deleted here.
InputEngine::~InputEngine() = default;

// Runs once, from the first Init, and reads both host_ and engine_, so both must be set before the
// call. The signals are connected at the end, so filling the tabs and layouts does not run the
// handlers on controls that are still null.
void InputEngine::Build() {
  EditorEnvironment& env = host_->Environment();
  model_ = new PropertyModel(env.Units(), this);
  // A box's text that is no number is stored as 0, a whole number's rounded half to even.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetComponent(*engine_);
  form_ = new PropertyForm(*model_, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabMain_ = new QTabWidget(this);
  tabMain_->setObjectName("tabMain");
  ShowTabsWhole(*tabMain_);
  layout->addWidget(tabMain_);
  auto* general = new QWidget;
  auto* torque = new QWidget;
  auto* fuel = new QWidget;
  tabMain_->addTab(general, "&General");
  tabMain_->addTab(torque, "&Torque Data");
  tabMain_->addTab(fuel, "F&uel Consumption");

  // General: one line per setting.
  PropertyGrid grid(*form_, *general, 1);
  // Each key names a field of the engine. The same keys fetch the boxes, the units label and the
  // spin buttons' places below, so a key changed here must be changed there too.
  for (const char* key : {"MIN RPM", "MAX RPM", "I ENGINE", "AIRBOX EFF", "ENGINE MOD"}) grid.Line({key});
  grid.Flag("NO ENV COMP");
  grid.End();
  txtMinrpm_ = &form_->Box("MIN RPM");
  txtMaxrpm_ = &form_->Box("MAX RPM");
  txtIengine_ = &form_->Box("I ENGINE");
  txtAirboxEfficiency_ = &form_->Box("AIRBOX EFF");
  txtOutputModifier_ = &form_->Box("ENGINE MOD");
  labRotInertia_ = &form_->Units("I ENGINE");
  chkNoEnvCompensation_ = &form_->Check("NO ENV COMP");
  const auto spin = [&](const char* key, NumberBox* box) {
    auto* s = new SpinButton(general);
    s->Bind(box, 1, 0, 200);
    grid.Beside(key, s);
    return s;
  };
  spnAirboxEfficiency_ = spin("AIRBOX EFF", txtAirboxEfficiency_);
  spnOutput_ = spin("ENGINE MOD", txtOutputModifier_);

  // Torque data: the gear and the view above the grid and its chart, the maps of a multi-map engine
  // between them.
  auto* torqueLayout = new QVBoxLayout(torque);
  auto* top = new QHBoxLayout;
  torqueLayout->addLayout(top);
  auto* gearLabel = new QLabel("Ge&ar:", torque);
  QFont bold = gearLabel->font();
  bold.setBold(true);
  gearLabel->setFont(bold);
  cboGearData_ = new QComboBox(torque);
  cboGearData_->setObjectName("cboGearData");
  cboGearData_->setMinimumContentsLength(3);
  gearLabel->setBuddy(cboGearData_);
  top->addWidget(gearLabel);
  top->addWidget(cboGearData_);
  top->addStretch(1);
  auto* viewAs = new QGroupBox("View As", torque);
  auto* viewLayout = new QHBoxLayout(viewAs);
  optViewAsTorque_ = new QRadioButton("To&rque", viewAs);
  optViewAsPower_ = new QRadioButton("&Power", viewAs);
  viewLayout->addWidget(optViewAsTorque_);
  viewLayout->addWidget(optViewAsPower_);
  top->addWidget(viewAs);
  fraMaps_ = new QFrame(torque);
  fraMaps_->setObjectName("fraMaps");
  auto* mapsLayout = new QHBoxLayout(fraMaps_);
  mapsLayout->setContentsMargins(0, 0, 0, 0);
  auto* mapLabel = new QLabel("&Map:", fraMaps_);
  mapLabel->setFont(bold);
  cboMapIdx_ = new QComboBox(fraMaps_);
  cboMapIdx_->setObjectName("cboMapIdx");
  cboMapIdx_->setMinimumContentsLength(3);
  mapLabel->setBuddy(cboMapIdx_);
  auto* note = new QLabel("View only - editing of torque data with multiple maps is not supported ", fraMaps_);
  note->setFont(bold);
  note->setWordWrap(true);
  note->setFrameStyle(QFrame::Box | QFrame::Plain);
  note->setStyleSheet("background-color: rgb(255, 255, 192);");
  mapsLayout->addWidget(mapLabel);
  mapsLayout->addWidget(cboMapIdx_);
  mapsLayout->addWidget(note, 1);
  torqueLayout->addWidget(fraMaps_);
  // Stays hidden until TorquePageShow meets an engine with more than one map.
  fraMaps_->hide();
  auto* tables = new QHBoxLayout;
  torqueLayout->addLayout(tables, 1);
  grid_ = new GridModel(this);
  grdEntry_ = new QTableView(torque);
  grdEntry_->setObjectName("grdEntry");
  grdEntry_->setModel(grid_);
  // The headings are cells of the grid itself: row 2 holds the throttle values, column 0 the rpm
  // values, and the torque data begin at row 3, column 1. The view's own headers would only number
  // them.
  grdEntry_->horizontalHeader()->hide();
  grdEntry_->verticalHeader()->hide();
  grdEntry_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grdEntry_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grdEntry_->horizontalHeader()->setResizeContentsPrecision(40);  // widths from the first rows
  // Twips divided by 15 give pixels: 4935 / 15 = 329 wide and 5175 / 15 = 345 high.
  grdEntry_->setMinimumSize(4935 / kTwips, 5175 / kTwips);
  graGraph_ = new TableChart(torque);
  graGraph_->setObjectName("graGraph");
  graGraph_->setMinimumSize(5055 / kTwips, 5175 / kTwips);
  graGraph_->SetTitles("Torque v RPM", "RPM", "Torque");
  tables->addWidget(grdEntry_, 1);
  tables->addWidget(graGraph_, 1);

  // Fuel consumption.
  auto* fuelLayout = new QHBoxLayout(fuel);
  ucBSFC_ = new VelmoraGrid(env, fuel);
  ucBSFC_->setObjectName("ucBSFC");
  ucBSFC_->setMinimumSize(4935 / kTwips, 5895 / kTwips);
  graBSFC_ = new TableChart(fuel);
  graBSFC_->setObjectName("graBSFC");
  graBSFC_->setMinimumSize(5055 / kTwips, 5775 / kTwips);
  fuelLayout->addWidget(ucBSFC_, 1);
  fuelLayout->addWidget(graBSFC_, 1);

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  // Room for three lines of text, with 10 pixels over for the frame and margins.
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  // This signal also comes when code fills the list or sets its index, not just on a user's
  // choice. GearChosen therefore tests loading_, which the fill methods raise while they work.
  connect(cboGearData_, &QComboBox::currentIndexChanged, this, [this](int index) { GearChosen(index); });
  connect(cboMapIdx_, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) TorquePageShow();
  });
  // The clicked signal is used because setChecked does not emit it. Init, Refresh and ViewAsChange
  // can thus set the two options without starting another change of view.
  connect(optViewAsTorque_, &QRadioButton::clicked, this, [this] { ViewAsChange(true); });
  connect(optViewAsPower_, &QRadioButton::clicked, this, [this] { ViewAsChange(false); });
  connect(grid_, &GridModel::cellEdited, this, [this](int row, int column) { CellEdited(row, column); });
  connect(tabMain_, &QTabWidget::currentChanged, this, [this](int tab) { UIStateRefresh(tab); });
  built_ = true;
}

// Prepares the editor for an engine but shows none of its data; that is DataGet's work. The engine
// and the host are set before Build because Build uses both. A later call reuses the controls and
// only sets the view, titles, table layouts and first tab again.
void InputEngine::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Engine>().editor.fileFilter;
  name_ = "Engine Module";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  loading_ = true;
  EditorEnvironment& env = host_->Environment();
  const bool asTorque = env.app.EngineDataAsTorque;
  optViewAsTorque_->setChecked(asTorque);
  optViewAsPower_->setChecked(!asTorque);
  form_->ShowLabels();
  SetShown(*fraMaps_, false);
  // An empty grid of 10 rpm rows and 10 throttle columns, which stands until DataGet shows the
  // engine's own table.
  torquepage::Layout(*grid_, 10, 10, asTorque, env.Units());
  graGraph_->SetTitles(asTorque ? "Torque v RPM" : "Power v RPM", "RPM", asTorque ? "Torque" : "Power");
  ucBSFC_->Init(eTableType2D, graBSFC_, true, "RPM", velmora::eUCScalar_fp, "Throttle", velmora::eUCScalar_percent,
                {{"BSFC", 0}, {"", velmora::eUCBSFC}});
  tabMain_->setCurrentIndex(kTabGeneral);
  loading_ = false;
}

// The type is tested before engine_ is assigned, so a component of another type raises error 13
// and leaves the former engine in place. Before Build there is no model yet, and Build hands it
// the engine itself. The controls keep their old contents until DataGet.
void InputEngine::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* engine = dynamic_cast<velmora::Engine*>(&aoEditObject);
  if (engine == nullptr) platform::Raise(13, "InputEngine.EditObjectSet", "Type mismatch");
  engine_ = engine;
  if (model_ != nullptr) model_->SetComponent(*engine_);
}

std::unique_ptr<velmora::DataComponent> InputEngine::NewObject() const { return std::make_unique<velmora::Engine>(); }

// Gears are listed from 1, so gear 3 has index 2. Clearing and filling a combo box changes its
// index, and without loading_ GearChosen would take that for a user's choice and store the grid's
// page. The flag's former value is put back, not false, so a caller that had raised it keeps it
// raised. The list ends on the first gear.
void InputEngine::GearListFill(int32_t pages) {
  const bool was = loading_;
  loading_ = true;
  cboGearData_->clear();
  for (int32_t g = 1; g <= pages; ++g) cboGearData_->addItem(QString::number(g));
  if (pages > 0) cboGearData_->setCurrentIndex(0);
  loading_ = was;
}

// Maps are listed from 0, unlike gears, so the text equals the index TorquePageShow uses to pick
// the map's table.
void InputEngine::MapListFill(int32_t count) {
  const bool was = loading_;
  loading_ = true;
  cboMapIdx_->clear();
  for (int32_t m = 0; m < count; ++m) cboMapIdx_->addItem(QString::number(m));
  if (count > 0) cboMapIdx_->setCurrentIndex(0);
  loading_ = was;
}

// Loads the engine into the controls. The view and both lists are set before TorquePageShow, which
// reads them to choose the page and its form. As the lists are refilled, each call goes back to
// the first gear and the first map.
bool InputEngine::DataGet() {
  EditorEnvironment& env = host_->Environment();
  velmora::UnitsConverter& units = env.Units();
  shownDescription_ = engine_->Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  form_->Show();
  shownAsTorque_ = env.app.EngineDataAsTorque;
  GearListFill(engine_->TorquePageCount());
  MapListFill(engine_->MapCount());
  TorquePageShow();
  ucBSFC_->DataTableLet(engine_->BSFCDataTable(units.Units(velmora::eUCBSFC)));
  Refresh();
  return true;
}

// Shows the page chosen in the lists and records which one it is. It replaces the grid's contents,
// so edits worth keeping must be stored first, as GearChosen and ViewAsChange do.
void InputEngine::TorquePageShow() {
  velmora::UnitsConverter& units = host_->Environment().Units();
  multiMap_ = engine_->MapCount() > 1;
  // An empty list has index -1, which counts here as map 0.
  const int m = multiMap_ ? std::max(cboMapIdx_->currentIndex(), 0) : 0;
  SetShown(*fraMaps_, multiMap_);
  // Torque is exchanged with the engine in N m whatever the view or the user's units. Only the
  // grid's text changes with them.
  const platform::DoubleArray page =
      multiMap_ ? engine_->TorqueDataTablesMulti(velmora::eUCTorque_N_m).at(static_cast<std::size_t>(m))
                : engine_->TorqueDataTables(velmora::eUCTorque_N_m);
  // The index counts from 0 and the gear from 1: index 2 gives gear 3, and an empty list, at -1,
  // gives gear 1.
  shownGear_ = std::max(cboGearData_->currentIndex(), 0) + 1;
  // The page is held to the table's last one: with gear 3 chosen and a table of one page, page 1
  // is shown.
  torquepage::Show(*grid_, page, std::min(shownGear_, page.UBound(3)), shownAsTorque_, units);
  grid_->SetEditable(!multiMap_);
  grdEntry_->setEditTriggers(multiMap_ ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  grdEntry_->resizeColumnsToContents();
  TorqueGraphRefresh();
}

// Starts from the engine's whole table and lays the shown page over it, so the other gears keep
// their values. It changes only the caller's array; the caller decides whether to give it to the
// engine.
bool InputEngine::TorquePageRead(platform::DoubleArray& table) const {
  if (multiMap_) return false;
  table = engine_->TorqueDataTables(velmora::eUCTorque_N_m);
  // The grid must have the shape of the engine's table before its cells are read into it. A table
  // of 10 rpm rows and 10 throttle columns needs 13 grid rows, three of them above the data, and
  // 11 columns, one of them for rpm.
  if (grid_->Rows() != table.UBound(1) + 3 || grid_->Columns() != std::max(table.UBound(2) + 1, 2)) return false;
  return torquepage::Store(*grid_, table, std::min(shownGear_, table.UBound(3)), shownAsTorque_,
                           host_->Environment().Units());
}

void InputEngine::CellEdited(int row, int column) {
  // The fill below writes cells itself. The flag keeps an edit reported during that work from
  // starting a second fill.
  if (!fillingDown_) {
    // An entry into the first row of a selected block fills the block's rows below it, in every selected column.
    const QModelIndexList selected = grdEntry_->selectionModel()->selectedIndexes();
    // Finds the top row of the selection and whether the edited cell lies in it. With rows 5 to 8
    // of columns 1 and 2 selected, an entry at row 5, column 1 is copied to rows 6 to 8 of both
    // columns, while row 5, column 2 keeps its value. An entry at row 6 fills nothing, as the top
    // is 5.
    int top = row;
    bool inside = false;
    for (const QModelIndex& i : selected) {
      top = std::min(top, i.row());
      inside = inside || (i.row() == row && i.column() == column);
    }
    if (inside && row == top) {
      fillingDown_ = true;
      const QString text = grid_->Text(row, column);
      for (const QModelIndex& i : selected)
        if (i.row() > top && (grid_->flags(i) & Qt::ItemIsEditable)) grid_->SetText(i.row(), i.column(), text);
      fillingDown_ = false;
    }
  }
  TorqueGraphRefresh();
}

// Draws from the grid's text, not from the engine, so the chart follows edits that are not stored
// yet. Each column after the first is one curve over the rpm of column 0, and a row where either
// cell is no number gives no point.
void InputEngine::TorqueGraphRefresh() {
  std::vector<TableChart::Series> series;
  const int32_t rows = grid_->Rows(), columns = grid_->Columns();
  for (int32_t t = 1; t < columns; ++t) {
    TableChart::Series s;
    for (int32_t r = 3; r < rows; ++r)
      if (grid_->IsNumeric(r, 0) && grid_->IsNumeric(r, t)) s.points.emplace_back(grid_->Number(r, 0), grid_->Number(r, t));
    s.colour = TableChart::AutoColour(static_cast<std::size_t>(t - 1));
    // The column's figures take the colour of their curve, so the grid serves as the chart's
    // legend.
    for (int32_t r = 3; r < rows; ++r) grid_->At(r, t).foreground = s.colour;
    series.push_back(std::move(s));
  }
  graGraph_->SetSeries(std::move(series));
  // The colours only: a cell being edited keeps the text typed into it.
  if (rows > 0 && columns > 0)
    emit grid_->dataChanged(grid_->index(0, 0), grid_->index(rows - 1, columns - 1), {Qt::ForegroundRole});
}

void InputEngine::Refresh() {
  const bool asTorque = host_->Environment().app.EngineDataAsTorque;
  optViewAsTorque_->setChecked(asTorque);
  optViewAsPower_->setChecked(!asTorque);
  cboGearData_->setEnabled(cboGearData_->count() > 1);
  TorqueGraphRefresh();
  // The cursor goes to the first throttle value, provided the grid has at least one data row and
  // one data column.
  if (grid_->Columns() > 1 && grid_->Rows() > 3) grdEntry_->setCurrentIndex(grid_->index(2, 1));
  graGraph_->SetTitles(asTorque ? "Torque v RPM" : "Power v RPM", "RPM", asTorque ? "Torque" : "Power");
  UIStateRefresh(tabMain_->currentIndex());
}

// Only the two table tabs offer the edit commands, and they are the same two that Action serves.
// On the General tab the host is given 0.
void InputEngine::UIStateRefresh(int tab) {
  if (host_ != nullptr) host_->RefreshUI(tab == kTabTorque || tab == kTabFuel ? eUIStateEdit : 0);
}

// Writes the controls into the engine and lets errors pass to DataSet, which reports them. For an
// engine of several maps the torque page reads as nothing to store, yet the description, settings
// and fuel table are still written.
void InputEngine::Store() {
  // The torque page is read first: a cell that cannot be stored leaves the engine as it was.
  platform::DoubleArray torque;
  const bool torqueChanged = TorquePageRead(torque);
  velmora::UnitsConverter& units = host_->Environment().Units();
  velmora::Engine& e = *engine_;
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) e.SetDescription(description);
  // The rpm limits, inertia, airbox efficiency, output modifier and the compensation switch.
  form_->Store();
  if (torqueChanged) e.SetTorqueDataTables(velmora::eUCTorque_N_m, torque);
  // The fuel table is written in the same units in which DataGet fetched it, and only after an
  // edit.
  if (ucBSFC_->IsEdited()) e.SetBSFCDataTable(units.Units(velmora::eUCBSFC), ucBSFC_->DataTableGet());
}

// Turns a failed Store into a message and false. A refused entry is reported with its field and
// text, any other error under the engine as a whole. ViewAsChange and TorqueResize go no further
// on false.
bool InputEngine::DataSet() {
  EditorEnvironment& env = host_->Environment();
  try {
    Store();
    return true;
  } catch (const fieldtext::Refused& refused) {
    fieldtext::RefuseField(env, refused.field, refused.text, refused.why);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, "the engine", "", e.Description());
  }
  return false;
}

void InputEngine::GearChosen(int index) {
  // An index below 0 means that the list has no selection, so there is no page to show.
  if (loading_ || index < 0) return;
  // The page shown goes into the engine before the chosen one is shown.
  try {
    platform::DoubleArray torque;
    // The list has already moved to the new gear, but shownGear_ still names the page in the grid,
    // so the edits go to the gear they were typed for. TorquePageShow updates it afterwards.
    if (TorquePageRead(torque)) engine_->SetTorqueDataTables(velmora::eUCTorque_N_m, torque);
  } catch (const fieldtext::Refused& refused) {
    fieldtext::RefuseField(host_->Environment(), refused.field, refused.text, refused.why);
    const bool was = loading_;
    loading_ = true;
    // Puts the list back on the gear still in the grid, gear 3 being index 2, with loading_ raised
    // so that this does not count as a new choice. The refused text stays in the grid for
    // correction.
    cboGearData_->setCurrentIndex(shownGear_ - 1);
    loading_ = was;
    return;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.MessageShow("Error " + std::to_string(e.Number()) + " (" + e.Description() +
                                                  ") in procedure cboGearData_Click of UserControl InputEngine",
                                              0, "");
  }
  TorquePageShow();
}

void InputEngine::ViewAsChange(bool toTorque) {
  if (loading_) return;
  EditorEnvironment& env = host_->Environment();
  // Compared with the view the grid is in, so a click on the option already chosen does nothing.
  if (toTorque == shownAsTorque_) return;
  // The edits must be stored before the view changes, since the grid's numbers are read as torque
  // or power according to shownAsTorque_. DataGet switches that flag only after the setting below
  // has changed.
  if (!DataSet()) {
    // The cell that cannot be stored was named; the grid keeps the edits in the view they were typed in.
    optViewAsTorque_->setChecked(shownAsTorque_);
    optViewAsPower_->setChecked(!shownAsTorque_);
    return;
  }
  env.app.EngineDataAsTorque = toTorque;
  DataGet();
  Refresh();
  if (!powerNoteShown_) {
    powerNoteShown_ = true;
    env.messages.MessageShow(PowerNote(), 48, "");
  }
}

void InputEngine::TorqueResize() {
  EditorEnvironment& env = host_->Environment();
  if (multiMap_) {
    env.messages.MessageShow("You cannot resize the torque table for an engine with multiple maps defined", 64, "");
    return;
  }
  // The dialog works on the engine's table, so the grid's edits must be in it first. They stay in
  // the engine even if the dialog is then cancelled.
  if (!DataSet()) return;
  frmResizeTable dialog(env, this);
  dialog.Raise(engine_->TorqueDataTables(velmora::eUCTorque_N_m), "Torque", "RPM", "Throttle", "Gear",
               eTableTypeEditablePages);
  if (dialog.Cancelled()) return;
  engine_->SetTorqueDataTables(velmora::eUCTorque_N_m, dialog.ResizedTable());
  // A full reload, because the dialog can change the number of gear pages and the gear list must
  // follow.
  DataGet();
}

// Replaces the shown gear's page with a block from the clipboard, and gives the whole table the
// block's size. Unlike a typed entry, the result goes into the engine at once.
void InputEngine::TorquePaste() {
  if (multiMap_) return;
  EditorEnvironment& env = host_->Environment();
  const int answer = env.messages.MessageShow(
      "This will paste data from the Windows Clipboard into the table.\rAny current data will be cleared.\r\rProceed?",
      4 + 48, "");
  // Any answer but 6 leaves the grid and the engine as they were.
  if (answer != 6) return;
  ClipBlock block;
  try {
    // The pasted size applies to every gear's page, so the cell limit is shared among them: with 6
    // gears the block may have a sixth of it.
    block = ParseClipText(env.windows.ClipboardText(), kMaxTableCells / std::max(cboGearData_->count(), 1));
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.MessageShow("There was an error pasting data.\r\rError was: " + e.Description(), 48, "");
    return;
  }
  // The block needs its heading row and rpm column, and at least one data row and column besides.
  if (block.rows < 2 || block.columns < 2) {
    env.messages.MessageShow("There was an error pasting data.\r\rError was: the clipboard holds no table of "
                             "throttle values across and rpm values down.",
                             48, "");
    return;
  }
  // The heading row and the rpm column are not counted: a block of 11 rows and 9 columns gives 10
  // rpm rows and 8 throttle columns.
  const int32_t rpmCount = block.rows - 1, throttleCount = block.columns - 1;
  const int32_t pages = std::max(cboGearData_->count(), 1);
  try {
    // A resized copy. The engine keeps its old table until the pasted page has been read without
    // error, so a refused cell changes nothing in it.
    platform::DoubleArray table = ResizeTableArray(engine_->TorqueDataTables(velmora::eUCTorque_N_m),
                                                   eTableTypeEditablePages, rpmCount, throttleCount, pages);
    grid_->SetBulk(true);
    torquepage::Layout(*grid_, rpmCount, throttleCount, shownAsTorque_, env.Units());
    // Block row 0, the throttle values, goes to grid row 2, and block row 1 to grid row 3, the
    // first data row. The block's corner cell belongs to neither heading and is left out.
    for (int32_t r = 0; r < block.rows; ++r)
      for (int32_t c = 0; c < block.columns; ++c)
        if (r > 0 || c > 0) grid_->SetText(r + 2, c, QString::fromStdString(block.At(r, c)));
    grid_->SetBulk(false);
    // The pasted numbers are read in the current view, so in the power view they are taken as
    // power.
    torquepage::Store(*grid_, table, std::min(shownGear_, pages), shownAsTorque_, env.Units());
    engine_->SetTorqueDataTables(velmora::eUCTorque_N_m, table);
  } catch (const fieldtext::Refused& refused) {
    fieldtext::RefuseField(env, refused.field, refused.text, refused.why);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.MessageShow("There was an error pasting data.\r\rError was: " + e.Description(), 48, "");
  }
  // The grid shows what the engine now holds (the pasted block, or the page as it was).
  TorquePageShow();
}

// Carries out the host's copy, paste and resize commands on the table of the current tab; the
// General tab has none.
void InputEngine::Action(int32_t aeAction) {
  const int tab = tabMain_->currentIndex();
  try {
    if (tab == kTabTorque) {
      switch (aeAction) {
        // Copies the grid as it stands, with edits not yet stored. This also works for an engine
        // of several maps, which paste and resize turn away.
        case eActionCopy: host_->Environment().windows.SetClipboardText(grid_->DataClipText()); break;
        case eActionPaste: TorquePaste(); break;
        case eActionResize: TorqueResize(); break;
        default: break;
      }
    } else if (tab == kTabFuel) {
      switch (aeAction) {
        // The fuel grid does its own copying, pasting and resizing. Its changes reach the engine
        // only through Store, whereas a torque paste or resize writes to the engine directly.
        case eActionCopy: ucBSFC_->PageCopy(); break;
        case eActionPaste: ucBSFC_->PagePaste(); break;
        case eActionResize: ucBSFC_->ResizeTable(); break;
        default: break;
      }
    }
  } catch (...) {
  }
}

}  // namespace velmoraui::editors
