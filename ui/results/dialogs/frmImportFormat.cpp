// The column import format dialog: binds its boxes, options and presets to the format's steps and shows the
// raw text and the preview.
#include "results/dialogs/frmImportFormat.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/MousePointer.h"
#include "platform/NumberText.h"
#include "results/MeasuredImport.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "shell/Services.h"
#include "shell/Caught.h"
#include "shell/widgets/DataGridView.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui {

namespace {

/// The raw view's text of a file's bytes: control characters other than TAB and line ends shown as "."
QString RawText(const std::string& bytes) {
  // Works on a copy and swaps one byte for one byte, so line ends and columns stay where they are
  // in the file.
  std::string clean = bytes;
  for (char& c : clean) {
    // Where char is signed, bytes from 128 up would be negative and pass the test below 32. As
    // unsigned, 0xE9 is 233 and is kept, while 0x00 becomes ".".
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 && c != '\t' && c != '\n' && c != '\r') c = '.';
  }
  // QString::fromStdString expects UTF-8, so the Windows-1252 bytes are converted first.
  return QString::fromStdString(platform::Cp1252ToUtf8(clean));
}

/// Up and down buttons that step a row box's whole number (not below 1).
QWidget* Stepper(QLineEdit* box, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int step : {1, -1}) {
    auto* button = new QToolButton(holder);
    button->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
    button->setFixedSize(16, 11);
    // With the box as context object, Qt drops the connection when the box is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(button, &QToolButton::clicked, box, [box, step] {
      double v = 0;
      if (!platform::TryParseNumber(box->text().trimmed().toStdString(), v)) return;
      // The cast drops any fraction: "9" or "9.7" stepped up gives 10. "1" stepped down gives 0,
      // which fails the test below and leaves the box alone. Text that is not a number is left
      // alone too.
      const long next = static_cast<long>(v) + step;
      if (next >= 1) box->setText(QString::number(next));
    });
    layout->addWidget(button);
  }
  return holder;
}

}  // namespace

// Creates the controls first and connects their signals afterwards, so the starting values set on
// the way trigger no preview. The stored settings are then read into importer_, and Fill() copies
// them to the boxes and runs the first preview.
frmImportFormat::frmImportFormat(const std::string& filepath, ResultsDialogServices& services, QWidget* parent)
    : HelpDialog(parent), services_(services), importer_(std::make_unique<bku::CImportColumnData>()) {
  setObjectName("frmImportFormat");
  setWindowTitle("Import Format");
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);
  importer_->SetFilepath(filepath);

  auto* format = new QGroupBox("Format", this);
  // This row number and the one for the first value row are only starting texts; Fill() overwrites
  // both from importer_ before the constructor ends.
  headerRow_ = new QLineEdit("9", format);
  headerRow_->setObjectName("txtHeaderRow");
  firstRow_ = new QLineEdit("11", format);
  firstRow_->setObjectName("txtFirstValueRow");
  for (QLineEdit* box : {headerRow_, firstRow_}) box->setMaximumWidth(60);
  auto* rows = new QGridLayout;
  rows->addWidget(new QLabel("Header row:", format), 0, 0);
  rows->addWidget(headerRow_, 0, 1);
  rows->addWidget(Stepper(headerRow_, format), 0, 2);
  rows->addWidget(new QLabel("First value row:", format), 1, 0);
  rows->addWidget(firstRow_, 1, 1);
  rows->addWidget(Stepper(firstRow_, format), 1, 2);
  rows->setColumnStretch(3, 1);

  auto* delimiters = new QGroupBox("Value Delimiter", format);
  auto* group = new QButtonGroup(delimiters);
  auto* delimiterLayout = new QGridLayout(delimiters);
  int i = 0;
  // The captions must stay in the order of importformat::EDelimiter. The position serves as button
  // id, grid row and index into options_, and Option() casts it back to the enum.
  for (const char* caption : {"&Tab", "&Space", "&Comma +Tab", "&Comma", "C&ustom:"}) {
    auto* option = new QRadioButton(caption, delimiters);
    group->addButton(option, i);
    options_.push_back(option);
    delimiterLayout->addWidget(option, i, 0);
    ++i;
  }
  custom_ = new QLineEdit(delimiters);
  custom_->setObjectName("txtCustomDelimiter");
  custom_->setMaximumWidth(60);
  // The enum value doubles as the grid row, which puts the box beside its own option.
  delimiterLayout->addWidget(custom_, importformat::eDelimCustom, 1);
  options_[importformat::eDelimTab]->setChecked(true);

  asc_ = new QPushButton("ASC Default", format);
  prn_ = new QPushButton("PRN Default", format);
  auto* presets = new QHBoxLayout;
  presets->addWidget(asc_);
  presets->addWidget(prn_);
  auto* formatLayout = new QVBoxLayout(format);
  formatLayout->addLayout(rows);
  formatLayout->addWidget(delimiters);
  formatLayout->addLayout(presets);

  result_ = new QLabel(this);
  result_->setObjectName("lblResult");
  result_->setFrameShape(QFrame::Box);
  result_->setWordWrap(true);
  result_->setTextFormat(Qt::PlainText);
  result_->setMinimumHeight(90);
  result_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  raw_ = new QPlainTextEdit(this);
  raw_->setObjectName("rtbRawData");
  raw_->setReadOnly(true);
  // Without wrapping, each line of the file takes one line in the view, so header and value rows
  // can be counted by eye.
  raw_->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed("Courier New");
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  raw_->setFont(fixed);
  rawNote_ = new QLabel(this);
  rawNote_->setTextFormat(Qt::PlainText);
  grid_ = new DataGridView(this);
  grid_->setObjectName("grdPreview");
  previewNote_ = new QLabel(this);
  previewNote_->setTextFormat(Qt::PlainText);
  previewNote_->setWordWrap(true);

  help_ = new QPushButton("&Help", this);
  close_ = new QPushButton("Close", this);
  close_->setDefault(true);

  auto* left = new QVBoxLayout;
  left->addWidget(format);
  left->addWidget(new QLabel("Import results:", this));
  left->addWidget(result_);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Raw data:", this));
  right->addWidget(raw_, 1);
  right->addWidget(rawNote_);
  right->addWidget(new QLabel("Imported data:", this));
  right->addWidget(grid_, 1);
  right->addWidget(previewNote_);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(help_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(860, 560);

  connect(headerRow_, &QLineEdit::textChanged, this, &frmImportFormat::RowChanged);
  connect(firstRow_, &QLineEdit::textChanged, this, &frmImportFormat::RowChanged);
  // The custom delimiter has no effect on the row numbers, so it goes straight to Refresh() and
  // not through RowChanged().
  connect(custom_, &QLineEdit::textChanged, this, &frmImportFormat::Refresh);
  // Switching options toggles two buttons, the old one off and the new one on. Reacting only to
  // the one turned on gives a single preview per switch.
  connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) Refresh();
  });
  connect(asc_, &QPushButton::clicked, this, [this] { ApplyPreset(importformat::kAscDefault); });
  connect(prn_, &QPushButton::clicked, this, [this] { ApplyPreset(importformat::kPrnDefault); });
  connect(help_, &QPushButton::clicked, this, &frmImportFormat::Help);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  // Opening: each step runs even when one before failed.
  try {
    MLibGUI::FormPlacementRestore(*this, -1, -1);
  } catch (const std::exception& e) {
    LogCaught("frmImportFormat.frmImportFormat", e);
  }
  try {
    importer_->SettingsReadFromRegistry();
  } catch (const std::exception& e) {
    LogCaught("frmImportFormat.frmImportFormat", e);
  }
  Fill();
}

frmImportFormat::~frmImportFormat() = default;

const std::string& frmImportFormat::Filepath() const { return importer_->Filepath(); }

// The raw view is read again only if the path really differs; the preview runs in either case.
void frmImportFormat::SetFilepath(const std::string& path) {
  importer_->SetFilepath(path);
  Refresh();
}

// Copies the importer's settings to the controls with suppress_ set. Otherwise setting the header
// row would run RowChanged(), which could rewrite the first value row, and each setter would start
// a preview from half-filled boxes. One Refresh() follows at the end.
void frmImportFormat::Fill() {
  suppress_ = true;
  headerRow_->setText(QString::number(importer_->HeaderRow()));
  firstRow_->setText(QString::number(importer_->FirstValueRow()));
  // The present custom text is handed to DelimiterOption() and the variable is written back to the
  // box afterwards.
  std::string custom = custom_->text().toStdString();
  const importformat::EDelimiter option = importformat::DelimiterOption(importer_->Delimiter(), custom);
  custom_->setText(QString::fromStdString(custom));
  options_[static_cast<std::size_t>(option)]->setChecked(true);
  suppress_ = false;
  Refresh();
}

// Turns the position of the checked button into the enum value, and answers Tab if none is
// checked.
importformat::EDelimiter frmImportFormat::Option() const {
  for (std::size_t i = 0; i < options_.size(); ++i)
    if (options_[i]->isChecked()) return static_cast<importformat::EDelimiter>(i);
  return importformat::eDelimTab;
}

void frmImportFormat::LoadRawView() {
  // Refresh() comes here on each edit of the format, so the file is read once per path. A change
  // to the file on disk under the same path does not show. rawLoaded_ is needed because an empty
  // path would otherwise look already loaded on the first call.
  if (rawLoaded_ && rawPath_ == importer_->Filepath()) return;
  // Recorded before the read, so a file that cannot be read is not tried again until the path
  // changes; its reason stays in the note.
  rawPath_ = importer_->Filepath();
  rawLoaded_ = true;
  raw_->clear();
  rawNote_->clear();
  if (rawPath_.empty()) return;
  FileBytes file;
  std::string reason;
  // Reads with kRawViewBytes as the limit, and PartialNote() below supplies the note for what was
  // read.
  if (!ReadRegularFile(rawPath_, importformat::kRawViewBytes, file, reason)) {
    rawNote_->setText(QString::fromStdString(reason));
    return;
  }
  raw_->setPlainText(RawText(file.bytes));
  rawNote_->setText(QString::fromStdString(importformat::PartialNote(file)));
}

// Every change of format ends here. The raw view and the preview are handled separately: if
// loading the raw view throws, the error is logged and the preview still runs.
void frmImportFormat::Refresh() {
  if (suppress_) return;
  ++refreshes_;
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  try {
    LoadRawView();
  } catch (const std::exception& e) {
    LogCaught("frmImportFormat.Refresh", e);
  }
  const importformat::PreviewResult preview =
      importformat::Preview(*importer_, headerRow_->text().toStdString(), firstRow_->text().toStdString(), Option(),
                            custom_->text().toStdString());
  // When no preview was attempted, the last result, grid and note stay on show.
  if (!preview.attempted) return;
  result_->setText(QString::fromStdString(preview.resultText));
  result_->setToolTip(QString::fromStdString(preview.status));
  // A failed import changes only the result text and its tooltip; the grid and its note keep the
  // last preview that worked.
  if (preview.imported) {
    try {
      Services::ViewData(*grid_, *importer_);
      std::string note = importformat::PartialNote(preview.file);
      const std::string layout = importformat::LayoutNote(*importer_);
      // The line break is added only between two notes. A layout note on its own starts without an
      // empty line.
      if (!layout.empty()) note += (note.empty() ? "" : "\n") + layout;
      previewNote_->setText(QString::fromStdString(note));
    } catch (...) {
      // If showing the columns fails, the error replaces the result text set above.
      result_->setText(QString::fromStdString(importformat::ImportErrorText(platform::CurrentError().Description())));
    }
  }
}

void frmImportFormat::RowChanged() {
  if (suppress_) return;
  // An empty answer means that the first value row can stay as it is; any other text replaces it.
  const std::string fix =
      importformat::FollowingFirstValueRow(headerRow_->text().toStdString(), firstRow_->text().toStdString());
  if (!fix.empty()) {
    // Setting the box would signal RowChanged() again, so the signal is suppressed and the single
    // Refresh() below covers both boxes.
    suppress_ = true;
    firstRow_->setText(QString::fromStdString(fix));
    suppress_ = false;
  }
  Refresh();
}

// Sets both rows and the delimiter as one change. Without suppress_, the new header row could make
// RowChanged() adjust the first value row, and several previews would run. The custom delimiter
// text is not touched.
void frmImportFormat::ApplyPreset(const importformat::Preset& preset) {
  suppress_ = true;
  headerRow_->setText(preset.headerRow);
  firstRow_->setText(preset.firstValueRow);
  options_[static_cast<std::size_t>(preset.delimiter)]->setChecked(true);
  suppress_ = false;
  Refresh();
}

// Close arrives here through accept(), Escape and the window frame through reject(). The settings
// are written whatever the result, so no way of closing discards them. Each save has its own
// handler, so a failed one stops neither the other nor the closing.
void frmImportFormat::done(int result) {
  try {
    importer_->SettingsWriteToRegistry();
  } catch (const std::exception& e) {
    LogCaught("frmImportFormat.done", e);
  }
  try {
    MLibGUI::FormPlacementSave(*this, false);
  } catch (const std::exception& e) {
    LogCaught("frmImportFormat.done", e);
  }
  // Comes last, so the placement is saved while the window is still open.
  QDialog::done(result);
}

// Opens the same help topic as frmImport.
void frmImportFormat::Help() { services_.Windows().HelpContextShow(this, measured::kHelpTopic); }

}  // namespace velmoraui
