// The track profile editor.
#include "editors/track/InputTrackProfile.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "editors/framework/ClipText.h"
#include "editors/framework/EditorEnvironment.h"
#include "editors/framework/FieldText.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/framework/TableChart.h"
#include "editors/framework/frmInput.h"
#include "editors/framework/frmResizeTable.h"
#include "editors/track/FillDown.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "shell/FileKinds.h"
#include "shell/MException.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"
#include "track/TrackProfile.h"

namespace velmoraui::editors {

namespace {
// The grid's and the chart's smallest sizes, given in twips (15 to the pixel).
constexpr int kTwips = 15;
// In twips: 5415 / 15 gives a least width of 361 pixels, and Fill lets the grid ask for up to
// twice that.
constexpr int kGridWidth = 5415;
// Index f is column f of the profile table and column f + 1 of the grid. GridLayout's headings and
// the refusals in ReadGrid both use this order, so a change here has to be made in the table's
// layout too.
const char* const kFieldTitles[4] = {"Distance", "Bank", "Z Value", "Gear"};

/// Notes in the log an error the editor passes over without a word to the user: a plot refresh or a
/// command step that fails leaves what the editor showed, and the next step runs.
void LogPassedOver(EditorEnvironment& env, const std::string& source, const platform::Error& e) {
  // Only the log hears of it, with the step's name, the error number and its text; nothing is
  // raised again, so the caller goes on after its catch.
  env.messages.LogLine("InputTrackProfile." + source + ": error " + std::to_string(e.Number()) + " (" +
                       e.Description() + ") passed over");
}
}  // namespace

// The child widgets do not exist yet: Init has Build make them, and until then the control
// pointers are null.
InputTrackProfile::InputTrackProfile(QWidget* parent) : QWidget(parent) { setObjectName("InputTrackProfile"); }

InputTrackProfile::~InputTrackProfile() = default;

// Runs once per editor, guarded by built_ in Init. Every widget gets this editor, or a child of
// it, as its Qt parent, so the parent deletes it and the destructor has nothing to free.
void InputTrackProfile::Build() {
  auto* frame = new QGroupBox("Plot", this);
  auto* options = new QHBoxLayout(frame);
  optBank_ = new QRadioButton("&Bank", frame);
  optZValue_ = new QRadioButton("&Z ", frame);
  optGear_ = new QRadioButton("&Gear", frame);
  for (QRadioButton* option : {optBank_, optZValue_, optGear_}) options->addWidget(option);
  grid_ = new GridModel(this);
  grid_->SetRoundedDisplay(true);  // six significant digits shown, all kept
  grdEntry_ = new QTableView(this);
  grdEntry_->setObjectName("grdEntry");
  grdEntry_->setModel(grid_);
  grdEntry_->setMinimumSize(kGridWidth / kTwips, 3975 / kTwips);
  grdEntry_->horizontalHeader()->hide();
  grdEntry_->verticalHeader()->hide();
  // A view does not own its delegate, so the delegate is given the view as its parent to be
  // deleted with it.
  grdEntry_->setItemDelegate(new FillDownDelegate(
      [this](const QString& text) { GridFillDown(*grdEntry_, *grid_, text); }, grdEntry_));
  // Sends the grid's events through eventFilter, which redraws the chart on key presses.
  grdEntry_->installEventFilter(this);
  // With WidgetShortcut the keys act only while the grid itself has the focus, so Ctrl+C and
  // Ctrl+V in the description still work on its text. Going through Action puts its error logging
  // around both commands.
  auto* copy = new QShortcut(QKeySequence::Copy, grdEntry_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] { Action(eActionCopy); });
  auto* paste = new QShortcut(QKeySequence::Paste, grdEntry_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(paste, &QShortcut::activated, this, [this] { Action(eActionPaste); });
  auto* csv = new QAction("Save as &CSV...", grdEntry_);
  csv->setObjectName("actSaveAsCsv");
  grdEntry_->addAction(csv);
  grdEntry_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(csv, &QAction::triggered, this, [this] { SaveAsCsv(); });
  graGraph_ = new TableChart(this);
  graGraph_->setObjectName("graGraph");
  graGraph_->setMinimumSize(5175 / kTwips, 3975 / kTwips);
  auto* descLabel = new QLabel("&Description:", this);
  txtDescription_ = new QPlainTextEdit(this);
  txtDescription_->setObjectName("txtDescription");
  txtDescription_->setFixedHeight(txtDescription_->fontMetrics().lineSpacing() * 3 + 10);
  descLabel->setBuddy(txtDescription_);

  // The plot's options over the chart, the grid beside it, the description below.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* body = new QGridLayout;
  body->addWidget(frame, 0, 1, Qt::AlignLeft);
  body->addWidget(grdEntry_, 1, 0);
  body->addWidget(graGraph_, 1, 1);
  body->setColumnStretch(0, 1);
  body->setColumnStretch(1, 1);
  body->setRowStretch(1, 1);
  layout->addLayout(body, 1);
  layout->addWidget(descLabel);
  layout->addWidget(txtDescription_);
  // The clicked signal comes from the user, not from setChecked, so Init can preset an option
  // without a redraw and then draw once itself.
  for (QRadioButton* option : {optBank_, optZValue_, optGear_})
    connect(option, &QRadioButton::clicked, this, [this] { PlotRefresh(); });
  built_ = true;
}

// The order matters: an object of the wrong type raises before the host is taken or a widget is
// made, and host_ must be set before GridLayout, which reads the units through it. The grid is
// only laid out here, with no points; DataGet loads them.
void InputTrackProfile::Init(frmInput& aoParent, velmora::DataComponent& aoEditObject) {
  fileSpec_ = FileKindOf<velmora::TrackProfile>().editor.fileFilter;
  name_ = "Track Profile Component";
  EditObjectSet(aoEditObject);
  host_ = &aoParent;
  aoParent.RefreshUI(eUIStateEdit);
  if (!built_) Build();
  GridLayout(0);
  optBank_->setChecked(true);
  PlotRefresh();
}

// On a type mismatch profile_ keeps the object it had. The profile is held by plain pointer and is
// not owned, so it has to outlive its use here.
void InputTrackProfile::EditObjectSet(velmora::DataComponent& aoEditObject) {
  auto* profile = dynamic_cast<velmora::TrackProfile*>(&aoEditObject);
  if (profile == nullptr) platform::Raise(13, "InputTrackProfile.EditObjectSet", "Type mismatch");
  profile_ = profile;
}

std::unique_ptr<velmora::DataComponent> InputTrackProfile::NewObject() const {
  return std::make_unique<velmora::TrackProfile>();
}

// The list gives a title and a units name for each column in turn; Z Value shares the distance
// units. The headings take grid rows 0 and 1, so point k, counted from 0, sits in row k + 2. Needs
// host_.
void InputTrackProfile::GridLayout(int32_t rows) {
  const velmora::UnitsConverter& units = host_->Environment().Units();
  const std::string distance = units.UnitsName(velmora::eUCDistance);
  MLibInputForm::GridHeadersSet(*grid_, rows, 0, true,
                                {kFieldTitles[0], distance, kFieldTitles[1], units.UnitsName(velmora::eUCAngle),
                                 kFieldTitles[2], distance, kFieldTitles[3], units.UnitsName(velmora::eUCScalar_0dp)});
}

// Shows a table without touching shown_, which lets ResizeTable display rows that are not stored
// yet. A table that is not two-dimensional counts as empty and leaves only the headings. As an
// example of the offsets, table(0, 1), the first point's bank, goes to row 2, column 2.
void InputTrackProfile::Fill(const platform::DoubleArray& table) {
  const int32_t n = table.Rank() == 2 ? table.UBound(1) + 1 : 0;
  grid_->SetBulk(true);
  GridLayout(n);
  for (int32_t k = 0; k < n; ++k)
    for (int32_t f = 0; f < 4 && f <= table.UBound(2); ++f) grid_->SetNumber(k + 2, f + 1, table(k, f));
  grid_->SetBulk(false);
  grdEntry_->resizeColumnsToContents();
  // The grid asks for the width of its five columns, up to twice its designed width, so that the
  // chart beside it leaves them in view.
  int width = 2 * grdEntry_->frameWidth() + grdEntry_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid_->Columns(); ++c) width += grdEntry_->columnWidth(c);
  // Columns, frame and scroll bar that add up to 500 pixels give a minimum of 500; a sum of 300 is
  // raised to 361 and one of 900 is cut to 722.
  grdEntry_->setMinimumWidth(std::clamp(width, kGridWidth / kTwips, 2 * kGridWidth / kTwips));
}

bool InputTrackProfile::DataGet() {
  grid_->ClearData();
  txtDescription_->setPlainText(QString::fromStdString(profile_->Description()));
  // This is the baseline for ReadGrid and DataSet, in the distance units in force now; DataSet
  // compares with it and stores in the units in force then.
  shown_ = profile_->TrackProfileTable(host_->Environment().Units().Units(velmora::eUCDistance));
  Fill(shown_);
  return true;
}

void InputTrackProfile::Refresh() { PlotRefresh(); }

// The Distance column decides how many rows count as points. Nothing is stored here: the table is
// local, so a refusal part way through leaves both the profile and shown_ as they were.
platform::DoubleArray InputTrackProfile::ReadGrid() const {
  const int32_t m = grid_->NumericRowCount(1);
  if (m == 0)
    throw fieldtext::Refused{"the profile's first Distance", grid_->Rows() > 2 ? grid_->Text(2, 1).toStdString() : "",
                             "a profile needs points, each with a number in Distance."};
  platform::DoubleArray table(platform::Bounds{0, m - 1}, platform::Bounds{0, 3});
  const int32_t shownRows = shown_.Rank() == 2 ? shown_.UBound(1) + 1 : 0;
  for (int32_t i = 0; i < m; ++i)
    for (int32_t f = 0; f < 4; ++f) {
      const GridModel::Cell& cell = grid_->At(i + 2, f + 1);
      // The grid shows six significant digits, so reading 1234.5678 back from the display could
      // turn it into 1234.57; a cell that still holds its value takes the full number from shown_.
      // Rows past the end of shown_, such as those added by a resize, are read from their text.
      if (cell.hasValue && i < shownRows && f <= shown_.UBound(2)) {
        table(i, f) = shown_(i, f);  // untouched: exactly what was shown
        continue;
      }
      const std::string text = cell.text.toStdString();
      const auto v = fieldtext::StrictNumber(text);
      // The message counts points from 1: a bad text in grid row 4 has i = 2 and is named as point
      // 3.
      if (!v)
        throw fieldtext::Refused{"the profile, point " + std::to_string(i + 1) + ", column " + kFieldTitles[f], text,
                                 "it is not a number."};
      table(i, f) = *v;
    }
  return table;
}

// Returns false only after the user has been told why, so Paste and ResizeTable simply stop on
// false without a message of their own.
bool InputTrackProfile::DataSet() {
  EditorEnvironment& env = host_->Environment();
  try {
    const std::string description = txtDescription_->toPlainText().toStdString();
    if (description != profile_->Description()) profile_->SetDescription(description);
    const platform::DoubleArray table = ReadGrid();
    if (table == shown_) return true;  // nothing changed: the stored points stay exactly as they were
    // An upper bound of 0 means one row, as ReadGrid has already refused an empty grid. The test
    // follows the comparison with shown_, so a single point that was loaded and left alone is
    // still accepted.
    if (table.UBound(1) == 0)
      throw fieldtext::Refused{"the profile", "", "a profile of one point cannot be stored: give at least two points."};
    profile_->SetTrackProfileTable(table, env.Units().Units(velmora::eUCDistance));
    // Set only after the store has succeeded: if that raises, the old baseline stays and the next
    // attempt still sees the change.
    shown_ = table;
    return true;
  } catch (const fieldtext::Refused& refused) {
    fieldtext::RefuseField(env, refused.field, refused.text, refused.why);
  } catch (...) {
    // Errors raised while storing end as the same kind of refusal as a bad cell, so they do not
    // escape to the host.
    const platform::Error e = platform::CurrentError();
    fieldtext::RefuseField(env, "the profile", "", e.Description());
  }
  return false;
}

// The column numbers are grid columns, with Gear as the case left when neither other option is
// checked. Beyond drawing, this can show a message and change the first distance cell, so calling
// it is not free of side effects.
void InputTrackProfile::PlotRefresh() {
  int32_t column = 4;
  QString title = "Gear v. Distance";
  if (optBank_->isChecked()) {
    column = 2;
    title = "Bank v. Distance";
  } else if (optZValue_->isChecked()) {
    column = 3;
    title = "Z v. Distance";
  }
  const int32_t rows = grid_->NumericRowCount(1);
  TableChart::Series series;
  // Points start below the two heading rows: with 3 numeric distances, rows 2, 3 and 4 are
  // plotted.
  for (int32_t r = 2; r < 2 + rows; ++r) series.points.emplace_back(grid_->Number(r, 1), grid_->Number(r, column));
  graGraph_->SetSeries({series});
  graGraph_->SetTitles(title, "Distance", QString::fromStdString(grid_->Text(0, column).toStdString()));
  // A first distance such as 12.5 is reported and replaced by 0 in the grid only; the profile gets
  // it with the next DataSet. A grid with headings alone has no row 2 and is skipped.
  if (grid_->Rows() > 2 && grid_->Columns() > 1 &&
      platform::LeadingNumber(grid_->Text(2, 1).toStdString()) > 0) {
    host_->Environment().messages.MessageShow("First distance value must be 0", 48, "");
    grid_->SetText(2, 1, "0");
  }
}

// The redraw comes before the grid handles the key, and the base call lets the event through, so
// no key is swallowed. The error is caught here because Qt does not support exceptions leaving an
// event handler.
bool InputTrackProfile::eventFilter(QObject* watched, QEvent* event) {
  // Keys typed into an open cell editor go to the editor, not to the grid.
  if (watched == grdEntry_ && event->type() == QEvent::KeyPress) {
    try {
      PlotRefresh();
    } catch (const platform::Error& e) {
      LogPassedOver(host_->Environment(), "grdEntry_KeyPress", e);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Entry point for the host and the grid's shortcuts. Actions not listed are ignored, and a
// platform error that leaves a command ends in the log.
void InputTrackProfile::Action(int32_t aeAction) {
  try {
    switch (aeAction) {
      case eActionCopy: Copy(); break;
      case eActionPaste: Paste(); break;
      case eActionResize: ResizeTable(); break;
      default: break;
    }
  } catch (const platform::Error& e) {
    LogPassedOver(host_->Environment(), "Action " + std::to_string(aeAction), e);
  }
}

// A failed copy is shown to the user here, so it does not end as a mere log line in Action.
void InputTrackProfile::Copy() {
  try {
    host_->Environment().windows.SetClipboardText(grid_->DataClipText());
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    host_->Environment().messages.MessageShow("There was an error copying data.\r\rError was: " + e.Description(), 48, "");
  }
}

// The question, the empty-clipboard test and the row limit all come before the first change to the
// grid, so each early return leaves it intact.
void InputTrackProfile::Paste() {
  EditorEnvironment& env = host_->Environment();
  if (env.messages.MessageShow(
          "This will paste data from the Windows Clipboard into the table.\rAny current data will be cleared.\r\rProceed?",
          4 + 48, "") != 6)
    return;
  const std::string text = env.windows.ClipboardText();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    env.messages.MessageShow("The clipboard holds no table to paste; the grid is unchanged.", 48, "");
    return;
  }
  ClipBlock block;
  try {
    // The limit is 100000 * 4 * 4 = 1600000 cells, four times what the grid can use, so a block at
    // the row limit may be up to 16 columns wide. Columns after the fourth are dropped below.
    block = ParseClipText(text, static_cast<int64_t>(kMaxPasteRows) * 4 * 4);
  } catch (const platform::Error&) {
    block.rows = kMaxPasteRows + 1;  // a text beyond the cells it may hold is refused as too long, below
  }
  if (block.rows > kMaxPasteRows) {
    env.messages.MessageShow("The clipboard holds more than " + std::to_string(kMaxPasteRows) +
                                 " rows; at most that many profile points can be pasted. The grid is unchanged.",
                             48, "");
    return;
  }
  grid_->SetBulk(true);
  GridLayout(block.rows);
  for (int32_t r = 0; r < block.rows; ++r)
    for (int32_t c = 0; c < std::min(block.columns, 4); ++c)
      grid_->SetText(r + 2, c + 1, QString::fromStdString(block.At(r, c)));
  grid_->SetBulk(false);
  // A grid that cannot be stored stays as pasted, with the cell named, for the user to mend.
  if (!DataSet()) return;
  // Reloads from the profile, so the grid and shown_ both hold what was really stored rather than
  // the pasted text.
  DataGet();
  PlotRefresh();
}

void InputTrackProfile::ResizeTable() {
  EditorEnvironment& env = host_->Environment();
  try {
    // The dialog works on the profile's stored table, so pending edits must be stored first or
    // they would be lost from the resized grid.
    if (!DataSet()) return;
    frmResizeTable dialog(env, this);
    dialog.Raise(profile_->TrackProfileTable(env.Units().Units(velmora::eUCDistance)), "Track Profile", "Row Count", "",
                 "", 2);
    if (dialog.Cancelled()) return;
    // The new rows are shown for the user to fill; OK stores them.
    Fill(dialog.ResizedTable());
    PlotRefresh();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    env.messages.MessageShow(
        ProcedureErrorText(e.Number(), e.Description(), 0, "ResizeTable", "User Control", "InputTrackProfile"), 0, "");
  }
}

// Writes the grid as it stands, with edits not yet stored, and leaves the profile alone. A
// cancelled dialog gives no path and ends without a message.
void InputTrackProfile::SaveAsCsv() {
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

}  // namespace velmoraui::editors
