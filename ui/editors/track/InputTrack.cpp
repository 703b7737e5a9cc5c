// The track editor.
#include "editors/track/InputTrack.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editors/framework/ClipText.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/NumberBox.h"
#include "editors/framework/PropertyForm.h"
#include "editors/framework/PropertyModel.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/frmResizeTable.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/track/EnergyFunction.h"
#include "editors/track/FillDown.h"
#include "editors/track/TrackGrid.h"
#include "editors/track/frmColumnSelect.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MousePointer.h"
#include "platform/Variant.h"
#include "results/TrackMapGeometry.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/AppSetting.h"
#include "shell/FileKinds.h"
#include "shell/MException.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"
#include "track/Track.h"
#include "track/TrackProfile.h"

namespace velmoraui::editors {

namespace {
// The grid's and the map's smallest sizes, given in twips (15 to the pixel).
constexpr int kTwips = 15;
// Message box flags: 4 offers Yes and No, 48 shows the exclamation mark. The answer to compare
// with is kYes.
constexpr int kYesNoExclamation = 4 + 48;
constexpr int kYes = 6;
constexpr int kColumns = trackgrid::kColumns;
// These texts are keys: the model and the form both look a property up by them, so each use must
// have the same spelling.
constexpr const char* kOfficialLength = "OFFICIAL LAP LENGTH";
constexpr const char* kStartElement = "START ELEMENT";

/// Notes in the log an error the editor passes over without a word to the user: a display step or a
/// command that fails leaves what the editor showed, and the next step runs.
void LogPassedOver(EditorEnvironment& env, const std::string& source, const platform::Error& e) {
  env.messages.LogLine("InputTrack." + source + ": error " + std::to_string(e.Number()) + " (" + e.Description() +
                       ") passed over");
}

/// A row of option buttons under a caption of their own, on a frame of their own (so that they exclude
/// only each other).
QWidget* OptionRow(QWidget* parent, const QString& caption, std::initializer_list<QRadioButton*> options) {
  auto* frame = new QWidget(parent);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(caption, frame));
  for (QRadioButton* option : options) {
    option->setParent(frame);
    row->addWidget(option);
  }
  row->addStretch(1);
  return frame;
}
}  // namespace

InputTrack::InputTrack(QWidget* parent) : QWidget(parent) { setObjectName("InputTrack"); }

InputTrack::~InputTrack() = default;

// Runs once, from the first Init, after the host and the track are set, because the model needs
// the host's units and the track at once. The signals of the grid's cells, the selection and the
// map are connected at the end, when the widgets their handlers use exist.
void InputTrack::Build() {
  model_ = new PropertyModel(host_->Environment().Units(), this);
  // A whole number's text that is no number is stored as 0 (a start element then as 1); the official lap
  // length must be a number.
  model_->SetTextRule(PropertyModel::TextRule::Zero);
  model_->SetTextRule(kOfficialLength, PropertyModel::TextRule::Refuse);
  model_->SetComponent(*track_);
  form_ = new PropertyForm(*model_, this);

  grid_ = new GridModel(this);
  grid_->SetRoundedDisplay(true);  // six significant digits shown, all kept
  grdEntry_ = new QTableView(this);
  grdEntry_->setObjectName("grdEntry");
  grdEntry_->setModel(grid_);
  // 7695 and 3975 twips come to 513 by 265 pixels.
  grdEntry_->setMinimumSize(7695 / kTwips, 3975 / kTwips);
  grdEntry_->horizontalHeader()->hide();
  grdEntry_->verticalHeader()->hide();
  // While the user types, each change of the text goes into the selected rows below the first; the
  // cell being edited is left to its editor. The busy_ test keeps the fill out while the editor
  // itself is changing the grid.
  grdEntry_->setItemDelegate(new FillDownDelegate(
      [this](const QString& text) { if (!busy_) GridFillDown(*grdEntry_, *grid_, text); }, grdEntry_));
  grdEntry_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // A widget shortcut works only while the grid itself has the focus, so that copying and pasting
  // inside an open cell editor or the description keep their usual meaning.
  auto* copy = new QShortcut(QKeySequence::Copy, grdEntry_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] { Action(eActionCopy); });
  auto* paste = new QShortcut(QKeySequence::Paste, grdEntry_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(paste, &QShortcut::activated, this, [this] { Action(eActionPaste); });
  auto* csv = new QAction("Save as &CSV...", grdEntry_);
  csv->setObjectName("actSaveAsCsv");
  grdEntry_->addAction(csv);
  grdEntry_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(csv, &QAction::triggered, this, [this] { SaveAsCsv(); });

  map_ = new VelmoraTrackMap(this);
  map_->setObjectName("VelmoraTrackMap1");
  map_->setMinimumSize(3975 / kTwips, 3975 / kTwips);
  cmdRedraw_ = new QPushButton("Redr&aw", this);
  cmdRedraw_->setObjectName("cmdRedraw");

  // The lap lengths: the actual one derived, the official one and whether it is used.
  auto* frame = new QGroupBox("Length", this);
  PropertyGrid length(*form_, *frame, 1);
  labLength_ = new QLabel(frame);
  labLength_->setObjectName("labLength");
  MLibInputForm::ValueFrameSet(*labLength_);
  // The row number returned here is needed to put the units label beside the value, in the same
  // layout row.
  const int actual = length.Derived("Actual lap length:", labLength_);
  labDistanceUnits_[0] = new QLabel("units", frame);
  length.Layout().addWidget(labDistanceUnits_[0], actual, length.UnitsColumn());
  length.Line({kOfficialLength});
  length.Flag("USE OFFICIAL LAP LENGTH");
  length.End();
  txtOfficialLapLength_ = &form_->Box(kOfficialLength);
  labDistanceUnits_[1] = &form_->Units(kOfficialLength);
  chkUseOfficialLapLength_ = &form_->Check("USE OFFICIAL LAP LENGTH");

  // The segments' resolution and the start, then the demands as options.
  auto* settings = new QWidget(this);
  PropertyGrid lap(*form_, *settings, 1);
  lap.Line({"RESOLUTION"});
  lap.Line({kStartElement});
  txtResolution_ = &form_->Box("RESOLUTION");
  txtStartElement_ = &form_->Box(kStartElement);
  optRegen_[0] = new QRadioButton("&Power");
  // The second button stands for the flag being set and so borrows the flag's caption; the first
  // stands for the flag being off.
  optRegen_[1] = new QRadioButton(model_->Caption(model_->NeedRow("USE REGEN TORQUE DEMAND")));
  lap.Wide(OptionRow(settings, "Regen demand:", {optRegen_[0], optRegen_[1]}));
  // The buttons' order is not that of the stored codes: index 0, Power, is code 1; index 1,
  // Torque, is code 0; index 2, Map, is code 2. DataGet and Store translate between them and must
  // agree.
  optBoost_[0] = new QRadioButton("Po&wer");
  optBoost_[1] = new QRadioButton("Tor&que");
  optBoost_[2] = new QRadioButton("&Map");
  lap.Wide(OptionRow(settings, "Boost demand:", {optBoost_[0], optBoost_[1], optBoost_[2]}));
  lap.End();
  cmdApplyTrackProfile_ = new QPushButton("Apply Track Profile", this);
  cmdApplyTrackProfile_->setObjectName("cmdApplyTrackProfile");

  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);

  // The grid and the map side by side over the lap's settings, the commands at their right, the
  // description below.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->addWidget(grdEntry_, 2);
  top->addWidget(map_, 1);
  layout->addLayout(top, 1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(frame, 0, Qt::AlignTop);
  middle->addWidget(settings, 0, Qt::AlignTop);
  auto* profile = new QVBoxLayout;
  profile->addWidget(cmdApplyTrackProfile_);
  profile->addStretch(1);
  middle->addLayout(profile);
  middle->addStretch(1);
  auto* redraw = new QVBoxLayout;
  redraw->addWidget(cmdRedraw_);
  redraw->addStretch(1);
  middle->addLayout(redraw);
  layout->addLayout(middle);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);

  connect(grid_, &GridModel::cellEdited, this, [this](int row, int column) { CellEdited(row, column); });
  // The current cell can move without a change of the selection, and the selection can grow while
  // the current cell stays, so both signals are needed. SelectionChanged compares with the
  // highlight already drawn, so a second signal for the same rows draws nothing.
  connect(grdEntry_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
  connect(grdEntry_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
  connect(grdEntry_, &QTableView::clicked, this, [this] { GridClicked(); });
  connect(map_, &VelmoraTrackMap::SegmentClick, this,
          [this](int segment, int energyFunction) { SegmentClicked(segment, energyFunction); });
  // The clicked signal comes from the user's clicks and not from setChecked, so filling the form
  // does not run this.
  connect(chkUseOfficialLapLength_, &QCheckBox::clicked, this, [this] {
    if (!busy_) txtOfficialLapLength_->setEnabled(chkUseOfficialLapLength_->isChecked());
  });
  connect(cmdRedraw_, &QPushButton::clicked, this, [this] { RedrawClicked(); });
  connect(cmdApplyTrackProfile_, &QPushButton::clicked, this, [this] { ApplyTrackProfileClicked(); });
  built_ = true;
}

// Prepares the editor for a track; it may be called again, and then reuses the widgets and only
// points the model at the new track. It lays out the grid for no elements and leaves showing the
// track's values to DataGet or Refresh.
void InputTrack::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::Track>().editor.fileFilter;
  name_ = "Track Module";
  // A component of the wrong type raises here, before the host or any widget is touched.
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit | eUIStateOptions);
  busy_ = true;
  if (!built_) Build();
  highlight_ = Highlight{};
  GridLayout(0);
  ColumnVisibilityApply();
  labDistanceUnits_[0]->setText(QString::fromStdString(aoParent.Environment().Units().UnitsName(velmora::eUCDistance)));
  form_->ShowLabels();  // the official length's units among them
  map_->SetMouseSelect(true);
  busy_ = false;
}

// Keeps a pointer to the caller's track and no copy, so the track must outlive its editing here. A
// component that is not a Track raises error 13 and the former track stays. On the first call
// there is no model yet; Build hands it the track later.
void InputTrack::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* track = dynamic_cast<velmora::Track*>(&aoEditObject);
  if (track == nullptr) platform::Raise(13, "InputTrack.EditObjectSet", "Type mismatch");
  track_ = track;
  if (model_ != nullptr) model_->SetComponent(*track_);
}

std::unique_ptr<velmora::DataComponent> InputTrack::NewObject() const { return std::make_unique<velmora::Track>(); }

// Rows 0 and 1 lie above the elements, so element n stands in row n + 1 and the first one in row
// 2. The current cell is moved there only when such a row exists. Moving it can signal
// SelectionChanged, which is why callers set busy_ first.
void InputTrack::GridLayout(int32_t rows) {
  trackgrid::Layout(*grid_, rows, host_->Environment().Units());
  if (grid_->Rows() > 2) grdEntry_->setCurrentIndex(grid_->index(2, 1));
}

// The flags are a reference into the application's settings, so lengthening them here also changes
// what is stored there. They are indexed by column number; column 0 has an entry but is not hidden
// by it.
void InputTrack::ColumnVisibilityApply() {
  std::vector<bool>& flags = host_->Environment().app.TrackColumnSelection;
  flags = trackcolumns::Extended(flags, kColumns - 1);
  for (int c = 1; c < kColumns; ++c) grdEntry_->setColumnHidden(c, !flags[static_cast<std::size_t>(c)]);
}

// Shows the track's elements in rows that the caller has laid out with GridLayout, and keeps the
// table shown in shown_, with which Store later compares the grid. Since an error is caught
// inside, the lines after it still run and the view's updates are switched on again.
void InputTrack::FillElements() {
  grdEntry_->setUpdatesEnabled(false);
  try {
    shown_ = trackgrid::FillElements(*grid_, *track_, host_->Environment().Units());
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "GridFill", e);  // the fill stops where it failed
  }
  showsSegments_ = false;
  // The segment view switches editing off, so a return to the elements has to switch it on.
  grid_->SetEditable(true);
  grdEntry_->resizeColumnsToContents();
  grdEntry_->setUpdatesEnabled(true);
}

// Loads the boxes, the grid and the options from the track, replacing whatever the user has typed
// and not stored. The handlers are kept quiet by busy_ meanwhile; it is false on return even if
// the caller had set it.
bool InputTrack::DataGet() {
  busy_ = true;
  const velmora::Track& t = *track_;
  shownDescription_ = t.Description();
  txtDescription_->setPlainText(QString::fromStdString(shownDescription_));
  form_->Show();
  // A start element of 0 is shown, and stored, as 1.
  if (t.StartElement() == 0) txtStartElement_->setText("1");
  grid_->ClearData();
  GridLayout(t.ElementCount());
  FillElements();
  optRegen_[t.UseRegenTorqueDemand() ? 1 : 0]->setChecked(true);
  const int32_t boost = t.BoostDemandType();
  if (boost == 1) optBoost_[0]->setChecked(true);
  if (boost == 0) optBoost_[1]->setChecked(true);
  if (boost == 2) optBoost_[2]->setChecked(true);
  busy_ = false;
  return true;
}

// Makes sure the grid holds elements before it is read or pasted into, as segment rows must not be
// taken for elements. It puts busy_ back as it was, and so can be called inside a stretch that is
// already busy.
void InputTrack::ElementsBack() {
  if (!showsSegments_) return;
  const bool wasBusy = busy_;
  busy_ = true;
  GridLayout(track_->ElementCount());
  FillElements();
  busy_ = wasBusy;
}

// Moves the boxes, the options, the description and the grid into the track and refreshes it. What
// cannot be stored is thrown to the caller; DataSet is the form that turns this into a message.
void InputTrack::Store() {
  ElementsBack();
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const int32_t distance = units.Units(velmora::eUCDistance);
  // Everything is read before anything is written: a box or cell that cannot be stored leaves the track as
  // it was. The official length's box is read first, then the grid.
  if (txtOfficialLapLength_->Changed())
    if (std::optional<fieldtext::Refused> refused =
            model_->Refusal(model_->NeedRow(kOfficialLength), txtOfficialLapLength_->text()))
      throw *refused;
  const platform::DoubleArray table = trackgrid::ReadElements(*grid_, &shown_);
  // This is the first step that writes to the track, so it has to follow the reading of both the
  // official length and the grid.
  form_->Store();
  velmora::Track& t = *track_;
  const std::string description = txtDescription_->toPlainText().toStdString();
  if (description != shownDescription_) t.SetDescription(description);
  if (t.StartElement() == 0) {
    t.SetStartElement(1);
    txtStartElement_->setText("1");
  }
  t.SetUseRegenTorqueDemand(optRegen_[1]->isChecked());
  // With neither Map nor Torque checked the code is 1, Power.
  t.SetBoostDemandType(optBoost_[2]->isChecked() ? 2 : optBoost_[1]->isChecked() ? 0 : 1);
  // An unchanged table is not written back. After a write shown_ takes the new table, so that the
  // next Store compares with what the track then holds.
  if (!(table == shown_)) {
    // Distances and speeds go in the units the user has chosen, angles in degrees whatever the
    // choice.
    t.SetElementDataTable2(table, distance, units.Units(velmora::eUCSpeed), velmora::eUCAngle_deg);
    shown_ = table;
  }
  t.Refresh();
}

// Returns true once the edits are in the track, and false after the user has been told why they
// are not. Callers must stop on false, since the grid then still holds text which a DataGet would
// overwrite.
bool InputTrack::DataSet() {
  try {
    Store();
    return true;
  } catch (const fieldtext::Refused& refused) {
    // A refusal knows its field and text and is reported with them; any other failure, below, is
    // reported for the track as a whole.
    fieldtext::RefuseField(host_->Environment(), refused.field, refused.text, refused.why);
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(host_->Environment(), "the track", "", e.Description());
  }
  return false;
}

void InputTrack::MapDraw() {
  try {
    // A track without elements has no start element to look up, so its map starts at segment 1.
    map_->Init(track_->SegmentDataTable(), track_->ElementCount() > 0 ? track_->StartSegment(track_->StartElement()) : 1);
    map_->DrawTrackMap(true, true);
  } catch (const platform::Error& e) {
    map_->Clear();  // a track whose segments cannot be drawn shows no map
    LogPassedOver(host_->Environment(), "MapDraw", e);
  }
  // The new map carries no marks, so the record of the marked rows must go too. Otherwise
  // SelectionChanged would find the same rows recorded and leave them unmarked on the new map.
  highlight_ = Highlight{};
}

// Shows the track as it stands: the derived length and the map first, then the boxes and the grid
// through DataGet. Edits that are not stored are lost, which is why RedrawClicked calls DataSet
// before it.
void InputTrack::Refresh() {
  busy_ = true;
  const velmora::UnitsConverter& units = host_->Environment().Units();
  txtOfficialLapLength_->setEnabled(chkUseOfficialLapLength_->isChecked());
  // The length is asked for in metres and converted to the user's distance units as it is made
  // into text.
  labLength_->setText(QString::fromStdString(
      units.CExtStr(platform::Variant(track_->TrackLength(velmora::eUCDistance_m)), velmora::eUCDistance)));
  MapDraw();
  DataGet();
  if (grid_->Rows() > 2) grdEntry_->setCurrentIndex(grid_->index(2, trackgrid::kFirstTableColumn));
  highlight_ = Highlight{};
  host_->RefreshUI(eUIStateEdit | eUIStateOptions);
  busy_ = false;
}

// Runs a command the host sends by its code; a code that is not listed does nothing.
void InputTrack::Action(int32_t aeAction) {
  try {
    switch (aeAction) {
      case eActionCopy: Copy(); break;
      case eActionPaste: Paste(); break;
      case eActionResize: ResizeTable(); break;
      case eActionImport: ImportTrack(); break;
      case eActionSelectColumns: ColumnsSelect(); break;
      default: break;
    }
  } catch (const platform::Error& e) {
    // An error can leave a command with busy_ still set, and every handler that tests it would
    // then stay silent, so it is cleared here.
    busy_ = false;
    LogPassedOver(host_->Environment(), "Action " + std::to_string(aeAction), e);
  }
}

void InputTrack::Copy() {
  try {
    host_->Environment().windows.SetClipboardText(grid_->DataClipText());
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.MessageShow("There was an error copying data.\r\rError was: " + e.Description(), 48, "");
  }
}

// Replaces all element rows with the clipboard's table. The answer No, a blank clipboard and a
// text that is too long each return before the grid is touched. After that the rows are laid out
// anew, filled as text, stored through DataSet and shown again as the track took them.
void InputTrack::Paste() {
  EditorEnvironment& env = host_->Environment();
  if (env.messages.MessageShow(
          "This will paste data from the Windows Clipboard into the table.\rAny current data will be cleared.\r\rProceed?",
          kYesNoExclamation, "") != kYes)
    return;
  const std::string text = env.windows.ClipboardText();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    env.messages.MessageShow("The clipboard holds no table to paste; the grid is unchanged.", 48, "");
    return;
  }
  ClipBlock block;
  try {
    // The limit counts cells, not rows: it leaves room for four times the table's columns at the
    // full number of rows. The cast comes before the multiplication so that the product is
    // computed in 64 bits.
    block = ParseClipText(text, static_cast<int64_t>(kMaxPasteRows) * trackgrid::kTableColumns * 4);
  } catch (const platform::Error&) {
    block.rows = kMaxPasteRows + 1;  // a text beyond the cells it may hold is refused as too long, below
  }
  if (block.rows > kMaxPasteRows) {
    env.messages.MessageShow("The clipboard holds more than " + std::to_string(kMaxPasteRows) +
                                 " rows; at most that many element rows can be pasted. The grid is unchanged.",
                             48, "");
    return;
  }
  // This must come before the paste. While showsSegments_ is set, Store would call ElementsBack
  // itself and replace the pasted rows with the track's own elements.
  ElementsBack();
  busy_ = true;
  grid_->SetBulk(true);
  GridLayout(block.rows);
  // Columns beyond the table's are dropped, and a narrower block fills only the first ones. A
  // block of 3 rows and 2 columns goes into rows 2 to 4, starting at the first table column.
  const int32_t columns = std::min(block.columns, trackgrid::kTableColumns);
  for (int32_t r = 0; r < block.rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      grid_->SetText(r + 2, trackgrid::kFirstTableColumn + c, QString::fromStdString(block.At(r, c)));
  grid_->SetBulk(false);
  busy_ = false;
  // A grid that cannot be stored stays as pasted, with the cell named, for the user to mend.
  if (!DataSet()) return;
  // The grid is loaded again from the track, so that it shows the stored values and not the pasted
  // text.
  DataGet();
  MapDraw();
}

void InputTrack::RedrawClicked() {
  if (!DataSet()) return;  // the refusal named the cell; the user's grid stays
  try {
    Refresh();
  } catch (const platform::Error& e) {
    // Refresh sets busy_ at its start, so an error inside it has to be followed by clearing it.
    busy_ = false;
    LogPassedOver(host_->Environment(), "cmdRedraw_Click", e);
  }
}

// The grid is stored first, so the dialog starts from what the user sees. The table is read and
// written back in the same distance unit, and a cancelled dialog leaves the track as DataSet
// stored it.
void InputTrack::ResizeTable() {
  EditorEnvironment& env = host_->Environment();
  try {
    if (!DataSet()) return;
    const int32_t distance = env.Units().Units(velmora::eUCDistance);
    frmResizeTable dialog(env, this);
    dialog.Raise(track_->ElementDataTable(distance), "Track Element", "Row Count", "", "", 2);
    if (dialog.Cancelled()) return;
    track_->SetElementDataTable(dialog.ResizedTable(), distance);
    track_->Refresh();
    DataGet();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.MessageShow(
        ProcedureErrorText(e.Number(), e.Description(), 0, "cmdResizeTable_Click", "User Control", "InputTrack"), 0, "");
  }
}

// The import itself is a function supplied by the environment, which changes the track directly.
// Where none is supplied the track is only shown again. In both cases grid edits that were not
// stored are replaced.
void InputTrack::ImportTrack() {
  try {
    EditorEnvironment& env = host_->Environment();
    if (env.importTrack) env.importTrack(*track_);
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    DataGet();
    Refresh();
  } catch (const platform::Error& e) {
    busy_ = false;
    LogPassedOver(host_->Environment(), "ImportTrack", e);  // the import ends without a message
  }
}

// Answering No or cancelling the file dialog leaves the track untouched, because nothing is stored
// until a path is known.
void InputTrack::ApplyTrackProfileClicked() {
  EditorEnvironment& env = host_->Environment();
  try {
    if (env.messages.MessageShow(
            "Applying a track profile will overwrite any existing Grade, Bank and Gear values. Continue?",
            kYesNoExclamation, "") != kYes)
      return;
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    FileDialogRequest request;
    request.kind = eFileDialogOpen;
    request.filter = "PROFILE files (*.TPR)|*.tpr";
    request.folder = env.ProjectFolder();
    const std::optional<std::string> path = env.windows.FileNameDialog(this, request);
    if (!path) return;
    // The grid's edits go into the track first, so that the profile does not overwrite them with the
    // track as it was.
    if (!DataSet()) return;
    if (!ApplyTrackProfile(*path))
      env.messages.MessageShow("The selected track profile was not successfully applied.", 48, "");
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.Report("cmdApplyTrackProfile", "There was an error applying the track profile.", "", eSevWarning, &e);
  }
}

// Works in two stages. A profile that cannot be read returns false with the track untouched; an
// error while applying it is reported here and also returns false. True means that the track has
// changed and the boxes and the grid show it.
bool InputTrack::ApplyTrackProfile(const std::string& path) {
  velmora::TrackProfile profile;
  // It stays false when DataRead raises, so an error and a plain refusal leave by the same return.
  bool read = false;
  try {
    read = profile.DataRead(path);
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "ApplyTrackProfile", e);  // a profile refused is not applied, said below
  }
  if (!read) return false;
  try {
    profile.Refresh();
    profile.ApplyTrackProfile(*track_);
    DataGet();
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.Report("ApplyTrackProfile", "There was an error applying the track profile.", "",
                                         eSevWarning, &e);
    return false;
  }
}

void InputTrack::ColumnsSelect() {
  try {
    EditorEnvironment& env = host_->Environment();
    std::vector<std::string> names;
    std::vector<bool> selected;
    for (int c = 1; c < kColumns; ++c) {
      names.push_back(grid_->Text(0, c).toStdString());
      selected.push_back(!grdEntry_->isColumnHidden(c));
    }
    frmColumnSelect dialog(env, this);
    // The list of flags goes in as the columns are now and is read afterwards as the user's
    // choice.
    dialog.Raise(names, selected);
    if (dialog.Cancelled()) return;
    std::vector<bool>& flags = env.app.TrackColumnSelection;
    flags = trackcolumns::Extended(flags, kColumns - 1);
    for (int c = 1; c < kColumns; ++c) {
      // The dialog's lists begin with column 1 and the stored flags with column 0, so column 3 is
      // selected[2] but flags[3].
      const bool shown = selected[static_cast<std::size_t>(c - 1)];
      grdEntry_->setColumnHidden(c, !shown);
      flags[static_cast<std::size_t>(c)] = shown;
    }
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "ColumnsSelect", e);  // the choice ends without a message
  }
}

// Saves the grid as it is on the screen, without storing it first: edits that are not yet in the
// track go into the file, and so do segments while they are shown.
void InputTrack::SaveAsCsv() {
  EditorEnvironment& env = host_->Environment();
  FileDialogRequest request;
  request.kind = eFileDialogSaveAs;
  request.filter = "CSV files (*.csv)|*.csv";
  request.folder = env.ProjectFolder();
  const std::optional<std::string> path = env.windows.FileNameDialog(this, request);
  if (!path) return;
  try {
    platform::WriteFileAtomically(*path, grid_->CsvText());
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.MessageShow("The grid could not be saved to " + *path + ": " + e.Description(), 48, "");
  }
}

// Only a double click on the bare surface between the widgets switches the view. One that a child
// widget passes on is sorted out here, because childAt then finds that child.
void InputTrack::mouseDoubleClickEvent(QMouseEvent* event) {
  if (childAt(event->position().toPoint()) == nullptr) SegmentViewToggle();
  QWidget::mouseDoubleClickEvent(event);
}

// Switches the grid between elements and segments after the user has agreed. While segments are
// shown, the handlers for the selection and for clicks on the map do nothing, as a row is then no
// longer an element.
void InputTrack::SegmentViewToggle() {
  if (host_->Environment().messages.MessageShow(
          "This is a diagonostic function only that may corrupt current data.\rContinue anyway?", kYesNoExclamation,
          "") != kYes)
    return;
  busy_ = true;
  try {
    GridLayout(track_->ElementCount());
    if (showsSegments_) {
      FillElements();
    } else {
      grdEntry_->setUpdatesEnabled(false);
      // Set before the fill, so that even a fill that fails halfway counts as the segment view and
      // ElementsBack will restore the elements.
      showsSegments_ = true;
      // The segments are for looking at: nothing typed there could go into the track.
      grid_->SetEditable(false);
      trackgrid::FillSegments(*grid_, *track_);
      grdEntry_->resizeColumnsToContents();
      grdEntry_->setUpdatesEnabled(true);
    }
  } catch (const platform::Error& e) {
    // An error skips the line that switches updates on again, and without this the grid would stay
    // frozen.
    grdEntry_->setUpdatesEnabled(true);
    LogPassedOver(host_->Environment(), "UserControl_DblClick", e);
  }
  busy_ = false;
}

// Draws the elements marked before in their ordinary straight and curve styles, then marks those
// selected now. The old ones must come first: where both runs overlap, the reverse order would
// wipe out the new marks.
void InputTrack::TrackMapSelectionDraw() {
  const int32_t elements = track_->ElementCount();
  const auto draw = [this, elements](int32_t row, int32_t straight, int32_t curve) {
    // Row 5 is element 4. A row outside the track's elements, such as a heading or the 0 used when
    // there is no current cell, draws nothing.
    const int32_t element = row - 1;
    if (element < 1 || element > elements) return;
    map_->DrawSegment(track_->StartSegment(element), straight, curve);
  };
  if (highlight_.first > 0 && highlight_.last > 0)
    for (int32_t r = highlight_.first; highlight_.step > 0 ? r <= highlight_.last : r >= highlight_.last;
         r += highlight_.step)
      draw(r, trackmap::kStraight, trackmap::kCurve);
  const QModelIndex current = grdEntry_->currentIndex();
  int32_t first = current.isValid() ? current.row() : 0, last = first;
  const QModelIndexList selected = grdEntry_->selectionModel()->selectedIndexes();
  if (!selected.isEmpty()) {
    int32_t top = first, bottom = first;
    for (const QModelIndex& i : selected) {
      top = std::min(top, i.row());
      bottom = std::max(bottom, i.row());
    }
    // The run goes from the current row to the far end of the selection. With rows 5 to 8
    // selected, a current row of 5 gives first 5, last 8 and step 1; a current row of 8 gives
    // first 8, last 5 and step -1.
    last = first == top ? bottom : top;
  }
  // Recorded before the loop, which takes its direction from the new step.
  highlight_ = Highlight{first, last, last >= first ? 1 : -1};
  for (int32_t r = first; highlight_.step > 0 ? r <= last : r >= last; r += highlight_.step)
    draw(r, trackmap::kStart, trackmap::kStart);
}

// Works out first and last by the same rule as TrackMapSelectionDraw and draws only if they differ
// from the recorded run. The two calculations have to stay alike, or unchanged selections would be
// drawn again and again.
void InputTrack::SelectionChanged() {
  if (busy_ || showsSegments_) return;
  try {
    const QModelIndex current = grdEntry_->currentIndex();
    const int32_t first = current.isValid() ? current.row() : 0;
    int32_t top = first, bottom = first;
    for (const QModelIndex& i : grdEntry_->selectionModel()->selectedIndexes()) {
      top = std::min(top, i.row());
      bottom = std::max(bottom, i.row());
    }
    const int32_t last = first == top ? bottom : top;
    if (first != highlight_.first || last != highlight_.last) TrackMapSelectionDraw();
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "grdEntry_SelectionChanged", e);
  }
}

void InputTrack::GridClicked() {
  try {
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    const QModelIndex current = grdEntry_->currentIndex();
    // Unlike SelectionChanged, a click draws even when the same rows are marked already. Empty
    // cells are passed over except in the energy function column, where an empty text is a proper
    // value, code 0.
    if (!showsSegments_ && current.isValid() &&
        (!grid_->Text(current.row(), current.column()).isEmpty() || current.column() == trackgrid::kEnergyFunctionColumn))
      TrackMapSelectionDraw();
    grdEntry_->setFocus();
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "grdEntry_Click", e);
  }
}

// Turns a click on the map into a selection in the grid; the marks on the map then follow from the
// selection's own signals.
void InputTrack::SegmentClicked(int32_t segment, int32_t energyFunction) {
  if (busy_ || showsSegments_) return;
  try {
    const auto element = static_cast<int32_t>(std::nearbyint(track_->SegmentParentElement(segment)));
    // Element 4 gives row 2 + 4 - 1 = 5. A segment whose element has no row in the grid is
    // ignored.
    const int32_t row = 2 + element - 1;
    if (row < 2 || row >= grid_->Rows()) return;
    int32_t from = trackgrid::kFirstTableColumn, to = kColumns - 1;
    // A click on an energy function selects its cell and, if that column is visible, the energy
    // data too. With the function's column hidden, the row is selected as for any other click.
    if (energyFunction != 0 && !grdEntry_->isColumnHidden(trackgrid::kEnergyFunctionColumn)) {
      from = trackgrid::kEnergyFunctionColumn;
      to = grdEntry_->isColumnHidden(trackgrid::kEnergyDataColumn) ? from : trackgrid::kEnergyDataColumn;
    } else {
      for (int32_t c = trackgrid::kFirstTableColumn; c < kColumns; ++c) {
        if (grdEntry_->isColumnHidden(c)) continue;
        // A column scrolled off to the left has a negative position. Starting at the first visible
        // one that is not lets scrollTo show the row without moving the grid back sideways; if
        // there is none, the first table column stays.
        if (grdEntry_->columnViewportPosition(c) >= 0) {
          from = c;
          break;
        }
      }
    }
    const QModelIndex start = grid_->index(row, from), end = grid_->index(row, to);
    // NoUpdate moves the current cell and leaves the old selection, which the next call replaces.
    // The current cell has to be in the chosen row, because the marked run starts from it.
    grdEntry_->selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
    grdEntry_->selectionModel()->select(QItemSelection(start, end), QItemSelectionModel::ClearAndSelect);
    // Of a selection two columns wide the last cell is brought into view, otherwise the first, so
    // that a whole row does not scroll to its far end.
    grdEntry_->scrollTo(to - from == 1 ? end : start);
    grdEntry_->setFocus();
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "VelmoraTrackMap1_SegmentClick", e);
  }
}

// Rewrites an entry in the energy function column in its standard form. Typing 4003 gives
// "+Boost+Lift/-Regen", as 4003 % 1000 is 3 (1 + 2) and 4003 / 1000 is 4, and the cell keeps 4003
// as its value. Setting busy_ stops the rewriting from coming back here as a new edit.
void InputTrack::CellEdited(int32_t row, int32_t column) {
  if (column != trackgrid::kEnergyFunctionColumn || busy_) return;
  busy_ = true;
  const QString typed = grid_->Text(row, column);
  const energyfunction::Parsed parsed = energyfunction::Parse(typed.toStdString());
  const QString canonical = QString::fromStdString(energyfunction::Text(parsed.code));
  if (canonical != typed) {
    grid_->SetText(row, column, canonical);
    grid_->At(row, column).value = parsed.code;
    grid_->At(row, column).hasValue = true;
    trackgrid::EnergyCellsColour(*grid_, row, parsed.code);
  }
  // Shortening is done on a copy and affects only the message.
  energyfunction::Parsed listed = parsed;
  // A very long entry lists only the start of its unknown words.
  if (listed.unknown.size() > static_cast<std::size_t>(kMaxEnergyText))
    listed.unknown = listed.unknown.substr(0, static_cast<std::size_t>(kMaxEnergyText)) + " ...";
  const std::string message = energyfunction::UnknownMessage(listed);
  // The message comes after the cell is rewritten and before busy_ is cleared, so the handlers
  // stay quiet while it is open.
  if (!message.empty()) host_->Environment().messages.MessageShow(message, 48, "");
  busy_ = false;
}

}  // namespace velmoraui::editors
