// The track import dialog: its five steps bound to the track import's logic and the map preview.
#include "results/dialogs/frmImportTrack.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "platform/NumberText.h"
#include "results/ImportFiles.h"
#include "results/MeasuredImport.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/dialogs/frmImportFormat.h"
#include "results/view/VelmoraTrackMap.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "shell/widgets/WindowServices.h"
#include "track/Track.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui {

namespace {

// Runs a modal five-step form that turns a delimited file of logged data into a track's segments.
// Raise fills the boxes from stored settings and creates a column importer that lives until done
// runs. Import loads the file into that importer, converts the boxes' text to numbers and hands
// both to trackimport::Generate, whose outcome goes to the results text and, on success, the map.
// The format dialog passes its choices back only through the importer's stored settings, which are
// read again after it closes. Raise has to come before Import, because it supplies both the track
// and the importer.
QGroupBox* StepFrame(const char* caption, QWidget* parent) {
  auto* frame = new QGroupBox(caption, parent);
  QFont bold = frame->font();
  bold.setBold(true);
  frame->setFont(bold);
  return frame;
}

/// The font of the controls inside the bold step frames.
QFont PlainFont() {
  // Qt passes a group box's bold font down to its children. Setting the weight explicitly marks it
  // as chosen, so it wins over the inherited one; a default QFont left untouched would not.
  QFont plain;
  plain.setBold(false);
  return plain;
}

/// A units name in bold red.
QLabel* UnitsName(QWidget* parent) {
  auto* label = new QLabel(parent);
  // Keeps a units name from being taken for rich text should it contain markup characters.
  label->setTextFormat(Qt::PlainText);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  label->setStyleSheet("color: red");
  return label;
}

/// Up and down buttons calling `step` with +1 or -1.
QWidget* UpDown(QWidget* parent, std::function<void(int)> step) {
  auto* holder = new QWidget(parent);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (int s : {1, -1}) {
    auto* button = new QToolButton(holder);
    button->setArrowType(s > 0 ? Qt::UpArrow : Qt::DownArrow);
    button->setFixedSize(16, 11);
    // Both captures are copies, because clicks arrive long after the loop and the parameter are
    // gone. With holder as the context object, the connection ends when holder is destroyed.
    QObject::connect(button, &QToolButton::clicked, holder, [step, s] { step(s); });
    layout->addWidget(button);
  }
  return holder;
}

/// Steps a number box by whole units when it holds a number.
void StepBox(QLineEdit* box, int step) {
  // Text that does not parse stays as typed. The fraction survives a step: 2.5 stepped down
  // becomes 1.5.
  double v = 0;
  if (platform::TryParseNumber(box->text().trimmed().toStdString(), v))
    box->setText(QString::fromStdString(platform::NumberText(v + step)));
}

}  // namespace

frmImportTrack::frmImportTrack(const velmora::UnitsConverter& units, ResultsDialogServices& services, QWidget* parent)
    : HelpDialog(parent), units_(units), services_(services) {
  setObjectName("frmImportTrack");
  setWindowTitle("Import Track");
  setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);

  auto* step1 = StepFrame("1 Choose import file", this);
  file_ = new QLineEdit(step1);
  file_->setObjectName("txtFileName");
  file_->setAlignment(Qt::AlignRight);
  file_->setFont(PlainFont());
  browse_ = new QPushButton("...", step1);
  browse_->setToolTip("Browse for files");
  browse_->setFont(PlainFont());
  browse_->setFixedWidth(30);
  auto* l1 = new QHBoxLayout(step1);
  l1->addWidget(file_, 1);
  l1->addWidget(browse_);

  auto* step2 = StepFrame("2 Check channel names and units", this);
  auto* l2 = new QGridLayout(step2);
  lateralG_ = new QLineEdit(step2);
  speed_ = new QLineEdit(step2);
  lapDistance_ = new QLineEdit(step2);
  int row = 0;
  // The order here fixes the label slots: 0 lateral G, 1 speed, 2 lap distance. Raise writes the
  // units names by these indexes, so a reordered row needs the same change there.
  for (auto [caption, box] : {std::pair{"Lateral G:", lateralG_}, std::pair{"Speed:", speed_},
                              std::pair{"Lap Distance:", lapDistance_}}) {
    auto* label = new QLabel(caption, step2);
    label->setFont(PlainFont());
    box->setFont(PlainFont());
    units_labels_[row] = UnitsName(step2);
    l2->addWidget(label, row, 0);
    l2->addWidget(box, row, 1);
    l2->addWidget(units_labels_[row], row, 2);
    ++row;
  }

  auto* step3 = StepFrame("3 Adjust conversion settings", this);
  auto* l3 = new QGridLayout(step3);
  gain_ = new QLineEdit(step3);
  offset_ = new QLineEdit(step3);
  rotation_ = new QLineEdit(step3);
  units_labels_[3] = UnitsName(step3);
  // Undoes the bold red that UnitsName applies, so the offset's units look like the % and deg
  // texts beside the other two boxes.
  units_labels_[3]->setFont(PlainFont());
  units_labels_[3]->setStyleSheet(QString());
  const std::pair<const char*, QLineEdit*> numbers[] = {
      {"Lateral G gain:", gain_}, {"Lateral G offset:", offset_}, {"Rotation angle:", rotation_}};
  row = 0;
  for (const auto& [caption, box] : numbers) {
    auto* label = new QLabel(caption, step3);
    label->setFont(PlainFont());
    box->setFont(PlainFont());
    box->setMaximumWidth(80);
    l3->addWidget(label, row, 0);
    l3->addWidget(box, row, 1);
    // A plain pointer copy for the lambdas below: structured bindings cannot be captured before
    // C++20, and a reference to the loop's binding would dangle by the time of a click.
    QLineEdit* target = box;
    // The offset steps an integer counter and has its text derived from it, while gain and
    // rotation parse their own text and move by whole units, so 100 becomes 101.
    l3->addWidget(UpDown(step3,
                         target == offset_ ? std::function<void(int)>([this](int s) { SetOffsetSpinner(offsetSpinner_ + s); })
                                           : std::function<void(int)>([target](int s) { StepBox(target, s); })),
                  row, 2);
    ++row;
  }
  auto* percent = new QLabel("%", step3);
  auto* degrees = new QLabel("deg", step3);
  for (QLabel* l : {percent, degrees}) l->setFont(PlainFont());
  l3->addWidget(percent, 0, 3);
  l3->addWidget(units_labels_[3], 1, 3);
  l3->addWidget(degrees, 2, 3);
  join_ = new QCheckBox("&Join Ends", step3);
  invert_ = new QCheckBox("I&nvert", step3);
  for (QCheckBox* b : {join_, invert_}) b->setFont(PlainFont());
  l3->addWidget(join_, 3, 0);
  l3->addWidget(invert_, 3, 1);

  auto* step4 = StepFrame("4 Choose import format", this);
  format_ = new QPushButton("Import &Format...", step4);
  format_->setFont(PlainFont());
  (new QHBoxLayout(step4))->addWidget(format_);
  auto* step5 = StepFrame("5 Import ", this);
  import_ = new QPushButton("&Import", step5);
  import_->setFont(PlainFont());
  import_->setDefault(true);
  (new QHBoxLayout(step5))->addWidget(import_);

  map_ = new VelmoraTrackMap(this);
  map_->setMinimumSize(320, 260);
  results_ = new QPlainTextEdit(this);
  results_->setObjectName("rtbResults");
  results_->setMaximumHeight(110);

  help_ = new QPushButton("&Help", this);
  close_ = new QPushButton("Close", this);

  auto* left = new QVBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(step1), static_cast<QWidget*>(step2), static_cast<QWidget*>(step3),
                     static_cast<QWidget*>(step4), static_cast<QWidget*>(step5)})
    left->addWidget(w);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(map_, 1);
  right->addWidget(new QLabel("Import results:", this));
  right->addWidget(results_);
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

  connect(browse_, &QPushButton::clicked, this, &frmImportTrack::Browse);
  connect(format_, &QPushButton::clicked, this, &frmImportTrack::ImportFormat);
  connect(import_, &QPushButton::clicked, this, &frmImportTrack::Import);
  connect(help_, &QPushButton::clicked, this, &frmImportTrack::Help);
  connect(close_, &QPushButton::clicked, this, &frmImportTrack::reject);
}

// The header only forward declares CImportColumnData, and destroying the unique_ptr needs the
// complete type, so the destructor is defined here.
frmImportTrack::~frmImportTrack() = default;

// The index is not checked; it has to be 0 to 3.
QLabel* frmImportTrack::UnitsLabel(int which) const { return units_labels_[which]; }

void frmImportTrack::SetOffsetSpinner(int value) {
  // The counter serves only the up and down buttons. Import and the stored settings take the
  // offset from the box's text, so the text is rewritten with every change of the counter.
  offsetSpinner_ = value;
  offset_->setText(QString::fromStdString(trackimport::OffsetText(value)));
}

trackimport::Boxes frmImportTrack::BoxesShown() const {
  // Copies the text unparsed and untrimmed; ReadConversion turns it into numbers for an import and
  // WriteSettings stores it on closing. The Join and Invert checks are not part of Boxes, so
  // Import passes them separately.
  trackimport::Boxes b;
  b.fileName = file_->text().toStdString();
  b.lateralG = lateralG_->text().toStdString();
  b.speed = speed_->text().toStdString();
  b.lapDistance = lapDistance_->text().toStdString();
  b.gain = gain_->text().toStdString();
  b.offset = offset_->text().toStdString();
  b.rotation = rotation_->text().toStdString();
  return b;
}

void frmImportTrack::Raise(velmora::Track& track) {
  // Only the address is kept, so the track has to live for as long as the dialog is shown.
  track_ = &track;
  closingByFrame_ = false;
  const std::string acceleration = units_.UnitsName(velmora::eUCAcceleration);
  units_labels_[0]->setText(QString::fromStdString(acceleration));
  units_labels_[3]->setText(QString::fromStdString(acceleration));
  units_labels_[1]->setText(QString::fromStdString(units_.UnitsName(velmora::eUCSpeed)));
  units_labels_[2]->setText(QString::fromStdString(units_.UnitsName(velmora::eUCDistance)));
  // Declared outside the try so that a failed read still leaves default boxes to show; the dialog
  // opens either way.
  trackimport::Boxes boxes;
  try {
    boxes = trackimport::ReadSettings();
  } catch (const std::exception& e) {
    LogCaught("frmImportTrack.Raise", e);
  }
  file_->setText(QString::fromStdString(boxes.fileName));
  lateralG_->setText(QString::fromStdString(boxes.lateralG));
  speed_->setText(QString::fromStdString(boxes.speed));
  lapDistance_->setText(QString::fromStdString(boxes.lapDistance));
  gain_->setText(QString::fromStdString(boxes.gain));
  offset_->setText(QString::fromStdString(boxes.offset));
  rotation_->setText(QString::fromStdString(boxes.rotation));
  file_->selectAll();
  results_->setReadOnly(true);
  // A new importer for each showing, since done discards the previous one. It has to exist before
  // ExecDialog, because Import returns at once without it.
  importer_ = std::make_unique<bku::CImportColumnData>();
  try {
    importer_->SettingsReadFromRegistry();
  } catch (const std::exception& e) {
    LogCaught("frmImportTrack.Raise", e);
  }
  services_.Windows().ExecDialog(*this);
}

void frmImportTrack::Browse() {
  FileDialogRequest request;
  request.kind = eFileDialogOpen;
  request.filter = measured::kFileFilter;
  request.folder = measured::BrowseFolder(file_->text().toStdString(), std::string());
  try {
    const std::optional<std::string> chosen = services_.Windows().FileNameDialog(this, request);
    // Cancelling leaves the box alone, which is how Import recognises that it still has no file.
    if (!chosen) return;
    file_->setText(QString::fromStdString(*chosen));
    // Scrolls a long path to its end, where the file name is.
    file_->setCursorPosition(static_cast<int>(file_->text().size()));
  } catch (const std::exception& e) {
    LogCaught("frmImportTrack.Browse", e);
  }
}

void frmImportTrack::ImportFormat() {
  {
    // The block destroys the format dialog before the settings are read again below. A failed read
    // is logged and leaves this dialog open.
    frmImportFormat format(file_->text().toStdString(), services_, this);
    services_.Windows().ExecDialog(format);
  }
  try {
    if (importer_) importer_->SettingsReadFromRegistry();
  } catch (const std::exception& e) {
    LogCaught("frmImportTrack.ImportFormat", e);
  }
}

void frmImportTrack::Import() {
  if (track_ == nullptr || !importer_) return;
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  try {
    // An empty box opens the file dialog first; the second test ends the import quietly if nothing
    // was chosen there.
    if (file_->text().isEmpty()) Browse();
    if (file_->text().isEmpty()) return;
    const std::string path = file_->text().toStdString();
    importer_->SetFilepath(path);
    FileBytes file;
    std::string status;
    // The short circuit matters: parsing runs only after a successful read, and whichever step
    // fails leaves its reason in status. The bytes are moved into the importer, so file is not to
    // be used afterwards.
    if (!ReadRegularFile(path, 0, file, status) || !importer_->ImportBytes(std::move(file.bytes), status)) {
      // The map stays as it was; the reason is shown where the results go.
      results_->setPlainText(QString::fromStdString(status));
      return;
    }
    trackimport::Conversion conversion;
    // An error raised for a box's text gets a plain message and ends the import before the track
    // is passed to Generate. Exceptions of other types go on to the outer handler.
    try {
      conversion = trackimport::ReadConversion(BoxesShown(), join_->isChecked(), invert_->isChecked());
    } catch (const platform::Error& error) {
      services_.MessageShow(this, error.Description(), platform::mb::kExclamation, std::string());
      return;
    }
    const trackimport::Outcome outcome = trackimport::Generate(*track_, *importer_, conversion, units_);
    // The map is redrawn only for a generated track. A failure shows its results text and a
    // message, and leaves the previous drawing in place.
    if (outcome.generated) {
      map_->Init(track_->SegmentDataTable(), 1);
      map_->DrawTrackMap(true);
      results_->setPlainText(QString::fromStdString(outcome.resultsText));
      if (!outcome.gapMessage.empty())
        services_.MessageShow(this, outcome.gapMessage, platform::mb::kInformation, std::string());
    } else {
      results_->setPlainText(QString::fromStdString(outcome.resultsText));
      services_.MessageShow(this, outcome.failMessage, platform::mb::kExclamation, std::string());
    }
  } catch (...) {
    // Runs from a Qt slot, and Qt does not support exceptions leaving one, so everything is caught
    // here. CurrentError has to be called inside the handler, while the exception is still active.
    const platform::Error error = platform::CurrentError();
    services_.Report(this, "frmImportTrack.Import", "The track could not be imported: " + error.Description(),
                     eSevWarning);
  }
}

void frmImportTrack::reject() {
  // The Close button arrives with the flag clear and saves the boxes; closing by the window's
  // frame arrives with it set and discards them. A failed save is logged and does not keep the
  // dialog open.
  if (!closingByFrame_) {
    try {
      trackimport::WriteSettings(BoxesShown());
    } catch (const std::exception& e) {
      LogCaught("frmImportTrack.reject", e);
    }
  }
  QDialog::reject();
}

void frmImportTrack::done(int result) {
  // Both accept and reject of a QDialog end in done, so the importer is released here for either
  // result.
  importer_.reset();
  QDialog::done(result);
}

void frmImportTrack::closeEvent(QCloseEvent* event) {
  // QDialog::closeEvent calls the virtual reject, so the flag has to be set before it and cleared
  // after it; left set, it would stop a later Close from saving.
  closingByFrame_ = true;
  QDialog::closeEvent(event);
  closingByFrame_ = false;
}

void frmImportTrack::Help() { services_.Windows().HelpContextShow(this, trackimport::kHelpTopic); }

}  // namespace velmoraui
