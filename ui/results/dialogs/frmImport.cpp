// The measured-data import dialog: its four steps bound to the import attempt, the grid and the closing question.
#include "results/dialogs/frmImport.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmImportFormat.h"
#include "shell/Services.h"
#include "shell/Caught.h"
#include "shell/widgets/DataGridView.h"
#include "shell/widgets/WindowServices.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui {

namespace {

// Qt passes a group box's font down to its children, so the bold set here for the caption also
// reaches the widgets later created inside the frame. Those that should look normal get
// PlainFont().
QGroupBox* StepFrame(const char* caption, QWidget* parent) {
  auto* frame = new QGroupBox(caption, parent);
  QFont bold = frame->font();
  bold.setBold(true);
  frame->setFont(bold);
  return frame;
}

// Calling setBold(false) marks the weight as set explicitly, so a widget given this font keeps a
// normal weight inside a bold StepFrame. Attributes not set here are still inherited from the
// parent.
QFont PlainFont() {
  QFont plain;
  plain.setBold(false);
  return plain;
}

}  // namespace

// Builds the widgets only; the boxes stay empty until Open() fills them on each showing. units_
// and services_ are held as references and must outlive the dialog.
frmImport::frmImport(const velmora::UnitsConverter& units, std::function<std::string()> projectFolder,
                     measured::OverlayImport overlay, ResultsDialogServices& services, QWidget* parent)
    : HelpDialog(parent),
      units_(units),
      projectFolder_(std::move(projectFolder)),
      overlay_(std::move(overlay)),
      services_(services) {
  setObjectName("frmImport");
  setWindowTitle("Import");
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);

  auto* step1 = StepFrame("1 Choose import file", this);
  file_ = new QLineEdit(step1);
  file_->setObjectName("txtFileName");
  file_->setAlignment(Qt::AlignRight);
  browse_ = new QPushButton("...", step1);
  browse_->setToolTip("Browse for files");
  browse_->setFixedWidth(30);
  // The casts give the list a single element type, which the range-for needs to deduce it.
  for (QWidget* w : {static_cast<QWidget*>(file_), static_cast<QWidget*>(browse_)}) w->setFont(PlainFont());
  auto* l1 = new QHBoxLayout(step1);
  l1->addWidget(file_, 1);
  l1->addWidget(browse_);

  auto* step2 = StepFrame("2 Check channel name and units", this);
  auto* label = new QLabel("Lap Distance:", step2);
  lapDistance_ = new QLineEdit(step2);
  units_label_ = new QLabel(step2);
  units_label_->setTextFormat(Qt::PlainText);
  units_label_->setStyleSheet("color: red");
  // units_label_ is not in this list, so it keeps the frame's bold weight along with its red
  // colour.
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(lapDistance_)}) w->setFont(PlainFont());
  auto* l2 = new QHBoxLayout(step2);
  l2->addWidget(label);
  l2->addWidget(lapDistance_, 1);
  l2->addWidget(units_label_);

  auto* step3 = StepFrame("3 Choose import format", this);
  format_ = new QPushButton("Import &Format...", step3);
  format_->setFont(PlainFont());
  (new QHBoxLayout(step3))->addWidget(format_);
  auto* step4 = StepFrame("4 Import", this);
  import_ = new QPushButton("&Import", step4);
  import_->setFont(PlainFont());
  // As the default button, this is what Enter presses while the cursor is in one of the text
  // boxes.
  import_->setDefault(true);
  (new QHBoxLayout(step4))->addWidget(import_);

  grid_ = new DataGridView(this);
  grid_->setObjectName("grdImported");
  grid_->setMinimumSize(360, 280);

  help_ = new QPushButton("&Help", this);
  close_ = new QPushButton("Close", this);

  auto* left = new QVBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(step1), static_cast<QWidget*>(step2), static_cast<QWidget*>(step3),
                     static_cast<QWidget*>(step4)})
    left->addWidget(w);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Imported data:", this));
  right->addWidget(grid_, 1);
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

  connect(browse_, &QPushButton::clicked, this, &frmImport::Browse);
  connect(format_, &QPushButton::clicked, this, &frmImport::ImportFormat);
  connect(import_, &QPushButton::clicked, this, &frmImport::Import);
  connect(help_, &QPushButton::clicked, this, &frmImport::Help);
  // Close goes through reject(), which stores the boxes and then reaches done() and its question.
  connect(close_, &QPushButton::clicked, this, &frmImport::reject);
}

// Defined here, where CImportColumnData is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
frmImport::~frmImport() = default;

// Fills the boxes with loaded_ false, during which Import() returns at once. A failure is logged
// and skips the remaining fills, but loaded_ still becomes true so that the user can type values
// and import. imported_ is left alone, so a second showing remembers the last attempt.
void frmImport::Open() {
  loaded_ = false;
  closingByFrame_ = false;
  try {
    units_label_->setText(QString::fromStdString(units_.UnitsName(velmora::eUCDistance)));
    const measured::Settings stored = measured::ReadSettings();
    lapDistance_->setText(QString::fromStdString(stored.lapDistance));
    file_->setText(QString::fromStdString(stored.fileName));
  } catch (const std::exception& e) {
    LogCaught("frmImport.Open", e);
  }
  loaded_ = true;
}

int frmImport::ShowModal() {
  Open();
  return services_.Windows().ExecDialog(*this);
}

// The texts exactly as typed, without trimming. The import attempt and the stored settings both
// take their values from here.
measured::Settings frmImport::Boxes() const {
  return {file_->text().toStdString(), lapDistance_->text().toStdString()};
}

void frmImport::Import() {
  if (!loaded_) return;
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  // Cleared before the attempt, so an attempt that fails or throws cannot leave an earlier success
  // standing and silence the closing question in done().
  imported_ = false;
  // Each attempt starts with a fresh importer, so no columns from an earlier file remain in it.
  importer_ = std::make_unique<bku::CImportColumnData>();
  const measured::Attempt attempt = measured::RunImport(*importer_, Boxes(), overlay_);
  std::string message = attempt.message;
  // The columns are shown whenever they were read, even if the attempt did not end as imported;
  // the two results are separate.
  if (attempt.columnsRead) {
    try {
      Services::ViewData(*grid_, *importer_);
    } catch (...) {
      // A failure to show the columns is reported only if the attempt has no message of its own,
      // so the user sees one box at most. It does not change whether the attempt counts as
      // imported.
      if (message.empty()) message = measured::ImportErrorText(platform::CurrentError().Description());
    }
  }
  imported_ = attempt.imported;
  if (!message.empty()) services_.MessageShow(this, message, platform::mb::kExclamation, std::string());
}

void frmImport::Browse() {
  FileDialogRequest request;
  request.kind = eFileDialogOpen;
  request.filter = measured::kFileFilter;
  try {
    // Calling an empty std::function throws, so a dialog made without a project folder function
    // passes an empty text instead.
    request.folder = measured::BrowseFolder(file_->text().toStdString(), projectFolder_ ? projectFolder_() : "");
    const std::optional<std::string> chosen = services_.Windows().FileNameDialog(this, request);
    // Cancelling the file dialog leaves the path as it was and starts no import.
    if (!chosen) return;
    file_->setText(QString::fromStdString(*chosen));
    // With the cursor at the end, a path longer than the box shows its last part, the file name.
    file_->setCursorPosition(static_cast<int>(file_->text().size()));
  } catch (...) {
    return;
  }
  Import();
}

void frmImport::ImportFormat() {
  {
    // The inner block destroys the format dialog before the repaint and the import. Its done()
    // writes the format settings on closing. The dialog's result is ignored, so the import runs
    // however it was closed.
    frmImportFormat format(file_->text().toStdString(), services_, this);
    services_.Windows().ExecDialog(format);
  }
  repaint();
  Import();
}

// Reached from Close, from Escape and, through QDialog::closeEvent, from the window frame. Only
// the frame route skips storing the boxes. The settings are written before done() asks its
// question, so they are stored even if the user then answers No and stays.
void frmImport::reject() {
  if (!closingByFrame_) {
    try {
      measured::WriteSettings(Boxes());
    } catch (const std::exception& e) {
      LogCaught("frmImport.reject", e);
    }
  }
  // QDialog::reject() calls the virtual done(), which can still refuse to close.
  QDialog::reject();
}

// Asks for confirmation only when the latest attempt did not import. On No it returns without
// calling QDialog::done(), which is what keeps the dialog open.
void frmImport::done(int result) {
  if (!imported_ &&
      services_.MessageShow(this, measured::kCloseQuestion, platform::mb::kYesNo | platform::mb::kQuestion,
                            std::string()) == static_cast<int>(platform::MsgBoxResult::No))
    return;
  QDialog::done(result);
}

void frmImport::closeEvent(QCloseEvent* event) {
  // QDialog::closeEvent() calls reject() while this flag is set, which is how reject() recognises
  // a close from the frame. It is cleared afterwards because the user may answer No and later use
  // Close, which must store the boxes.
  closingByFrame_ = true;
  QDialog::closeEvent(event);
  closingByFrame_ = false;
}

void frmImport::Help() { services_.Windows().HelpContextShow(this, measured::kHelpTopic); }

}  // namespace velmoraui
