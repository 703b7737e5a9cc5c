// The results export dialog.
#include "mainwindow/frmExport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "control/SimControl.h"  // the export base and format
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/MousePointer.h"
#include "platform/Variant.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "results/view/CViewManager.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/MException.h"
#include "shell/MMessage.h"
#include "shell/ResultsExporter.h"
#include "shell/Services.h"
#include "shell/widgets/WindowServices.h"
#include "utilities/CFile.h"

namespace velmoraui {

namespace {

// The source and the text of the single warning that ExportRun reports for whatever goes wrong in
// it.
constexpr const char* kExportSource = "frmMain.mnuExport_Click";
constexpr const char* kExportFailed = "Export operation failed";
// "Invalid property value": what the engine answers for a step it cannot resample at.
constexpr int32_t kInvalidValue = 380;

}  // namespace

// Turns the channel names of a view into the engine's channel indices, in the order of the slots.
// The result may be shorter than the list of names, so positions in the two do not correspond.
platform::LongArray ExportChannelIndices(const ViewSlots& names, const COutputChannels& channels) {
  std::vector<int32_t> indices;
  for (const std::string& name : names) {
    // The first empty slot ends the list: for the slots "A", "B", "", "C" only A and B are looked
    // up.
    if (name.empty()) break;
    // A name the catalogue has lost since the view was made is passed over, as are imported channels,
    // which the engine's results do not hold.
    if (!channels.Exists(name)) continue;
    const std::shared_ptr<COutputChannel> channel = channels.Item(name);
    if (channel == nullptr || channel->IsImported()) continue;
    indices.push_back(channel->Index());
  }
  // An array that was not allocated is the sign for "nothing to export"; ExportView tests for it
  // before it calls the exporter.
  if (indices.empty()) return platform::LongArray();
  return platform::LongArray::FromVector(std::move(indices), 1);
}

frmExport::frmExport(ExportContext context, QWidget* parent) : HelpDialog(parent), context_(std::move(context)) {
  setObjectName("frmExport");
  setWindowTitle("Export");
  setModal(true);

  auto* baseLabel = new QLabel("Export base:", this);
  // The three radio buttons share this dialog as parent, which makes them exclusive in Qt without
  // a button group.
  optSegmentBase_ = new QRadioButton("&Segment", this);
  optSegmentBase_->setObjectName("optSegmentBase");
  optTimeBase_ = new QRadioButton("&Time", this);
  optTimeBase_->setObjectName("optTimeBase");
  optDistanceBase_ = new QRadioButton("&Distance", this);
  optDistanceBase_->setObjectName("optDistanceBase");
  labExportStep_ = new QLabel("E&xport step:", this);
  labExportStep_->setObjectName("labExportStep");
  txtExportStep_ = new QLineEdit(this);
  txtExportStep_->setObjectName("txtExportStep");
  // The buddy makes the label's mnemonic, Alt+X, move the focus to the step field.
  labExportStep_->setBuddy(txtExportStep_);
  labStepUnits_ = new QLabel(this);
  labStepUnits_->setObjectName("labStepUnits");
  // Unit names are shown literally; automatic detection could take one for rich text.
  labStepUnits_->setTextFormat(Qt::PlainText);
  labStepUnits_->setMinimumWidth(40);

  cmdCurrentView_ = new QPushButton("Export Current &View...", this);
  cmdCurrentView_->setObjectName("cmdCurrentView");
  // Enter in the dialog exports the current view.
  cmdCurrentView_->setDefault(true);
  cmdCurrentView_->setAutoDefault(true);
  cmdAllChannels_ = new QPushButton("Export &All Channels...", this);
  cmdAllChannels_->setObjectName("cmdAllChannels");
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdCancel_->setObjectName("cmdCancel");
  cmdHelp_ = new QPushButton("&Help", this);
  cmdHelp_->setObjectName("cmdHelp");

  auto* choices = new QGridLayout;
  choices->addWidget(baseLabel, 0, 0, 1, 3);
  choices->addWidget(optSegmentBase_, 1, 0, 1, 3);
  choices->addWidget(optTimeBase_, 2, 0, 1, 3);
  choices->addWidget(optDistanceBase_, 3, 0, 1, 3);
  choices->addWidget(labExportStep_, 4, 0);
  choices->addWidget(txtExportStep_, 4, 1);
  choices->addWidget(labStepUnits_, 4, 2);
  // The empty row below takes the spare height, so the choices stay together at the top.
  choices->setRowStretch(5, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {cmdCurrentView_, cmdAllChannels_, cmdCancel_, cmdHelp_}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(choices, 1);
  layout->addLayout(buttons);

  // Connected before the remembered base is checked below, because it is that change which fills
  // the step field. A change of base signals twice, once for the button going off and once for the
  // one going on; only the second refreshes.
  for (QRadioButton* option : {optSegmentBase_, optTimeBase_, optDistanceBase_})
    connect(option, &QRadioButton::toggled, this, [this](bool on) {
      if (on) StepFieldRefresh();
    });
  // The dialog closes whatever ExportRun returns, also after a cancelled file dialog; messages
  // about a failure have been shown by then.
  connect(cmdCurrentView_, &QPushButton::clicked, this, [this] {
    ExportRun(false);
    accept();
  });
  connect(cmdAllChannels_, &QPushButton::clicked, this, [this] {
    ExportRun(true);
    accept();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdHelp_, &QPushButton::clicked, this, [this] { Help(); });

  // The remembered base; any other value chooses none, which leaves the step field empty and disabled.
  switch (context_.app.ExportBase) {
    // Checking a button fires its toggled signal, which calls StepFieldRefresh; the default case
    // checks none and has to call it directly.
    case velmora::eExportBaseSegment: optSegmentBase_->setChecked(true); break;
    case velmora::eExportBaseTime: optTimeBase_->setChecked(true); break;
    case velmora::eExportBaseDistance: optDistanceBase_->setChecked(true); break;
    default: StepFieldRefresh(); break;
  }
}

frmExport::~frmExport() = default;

// With no button checked the answer is the segment base. An unknown remembered base is therefore
// exported by segment, and ExportRun then stores that as the new remembered base.
int32_t frmExport::ExportBaseGet() const {
  if (optDistanceBase_->isChecked()) return velmora::eExportBaseDistance;
  if (optTimeBase_->isChecked()) return velmora::eExportBaseTime;
  return velmora::eExportBaseSegment;
}

// Fills the step field from the remembered step of the chosen base. A step typed but not yet
// exported is lost when the base changes, since only ExportRun stores it.
void frmExport::StepFieldRefresh() {
  const int32_t base = ExportBaseGet();
  const bool stepped = base != velmora::eExportBaseSegment;
  txtExportStep_->setEnabled(stepped);
  labExportStep_->setEnabled(stepped);
  if (!stepped) {
    labStepUnits_->clear();
    txtExportStep_->clear();
    return;
  }
  // The segment base has returned above, so whatever is not distance here is time. The units class
  // and the remembered step must be picked by the same test, or a time would be shown in distance
  // units.
  const int32_t unitsClass = base == velmora::eExportBaseDistance ? velmora::eUCDistance : velmora::eUCTime;
  const double step = base == velmora::eExportBaseDistance ? context_.app.ExportStepDistance : context_.app.ExportStepTime;
  labStepUnits_->setText(QString::fromStdString(context_.units.UnitsName(unitsClass)));
  // Converts the stored step into the units shown to the user; ExportRun reverses this with
  // CIntVal under the same units class.
  txtExportStep_->setText(QString::fromStdString(context_.units.CExtStr(platform::Variant(step), unitsClass)));
}

// Asks for the file, checks the path and then the step, and only then writes. True means that the
// export was written; a cancel, a refusal and an error all give false.
bool frmExport::ExportRun(bool allChannels) {
  AppSetting& app = context_.app;
  try {
    bku::CFile files;
    std::string path;
    // The last export's name and folder are what the file dialog starts from.
    std::string fileName = files.ParseFileTitle(app.ExportFile);
    std::string extension;
    // The format is also the filter index, in the file dialog and in PathWithFilterExtension, so
    // the order of the types in both filters has to match the exporter's format numbers.
    int32_t format = app.ExportFormat;
    const char* filter = app.ExportCsvAsTxt ? kExportFilterCsvAsTxt : kExportFilter;
    // A cancel leaves here before any setting has been changed.
    if (!Services::FileNameDialog(context_.windows, context_.messages, this, eFileDialogExport, filter,
                                  files.ParseFileDir(app.ExportFile), path, format, fileName, extension))
      return false;
    // A bare name takes the extension of the type it was chosen under, as Save View As gives it.
    path = Services::PathWithFilterExtension(path, filter, format);
    // Before anything is written: never over a file the program reads or keeps.
    if (const std::string why = context_.outputRefusal ? context_.outputRefusal(path) : std::string(); !why.empty()) {
      context_.messages.MessageShow("Nothing was exported: " + why + ".", platform::mb::kExclamation, std::string());
      return false;
    }
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
    if (context_.status) context_.status("Exporting data...");
    // The file, the format and the base are remembered before the step is checked, so they are
    // kept for the next export even if this one is then refused or fails.
    app.ExportFile = path;
    app.ExportFormat = format;
    const int32_t base = ExportBaseGet();
    app.ExportBase = base;
    // Stays 0 for the segment base, which has no step; the text field is not read in that case.
    double step = 0;
    if (base != velmora::eExportBaseSegment) {
      const int32_t unitsClass = base == velmora::eExportBaseDistance ? velmora::eUCDistance : velmora::eUCTime;
      const std::string text = txtExportStep_->text().toStdString();
      // The converter's error is raised again with its own number but with a text that quotes what
      // was typed. The outer catch reports it.
      try {
        step = context_.units.CIntVal(platform::Variant(text), unitsClass);
      } catch (...) {
        const platform::Error e = platform::CurrentError();
        platform::Raise(e.Number(), "frmExport.ExportRun", "The export step \"" + text + "\" is not a number");
      }
      // A step of nothing or less would give no rows or never end: refused as a text that is no number is.
      if (!std::isfinite(step) || step <= 0)
        platform::Raise(kInvalidValue, "frmExport.ExportRun",
                        "The export step \"" + text + "\" is not a number above 0");
      // Reached only by a finite step above 0, so a refused one leaves the remembered step as it
      // was. The value is stored after conversion, not as typed, and time and distance each keep
      // their own.
      if (base == velmora::eExportBaseDistance) app.ExportStepDistance = step;
      else app.ExportStepTime = step;
    }
    bool written = true;
    // The export of all channels counts as written unless it throws, while ExportView tells by its
    // result.
    if (allChannels) context_.exporter.ExportAllFormatted(path, format, base, step);
    else written = ExportView(path, format, base, step);
    // A view that could not be written has said why; the status bar then keeps what it shows.
    if (written && context_.status) context_.status("Finished exporting data");
    return written;
  } catch (...) {
    // Every error raised above ends here as one warning, and the buttons' handlers still go on to
    // close the dialog.
    const platform::Error e = platform::CurrentError();
    try {
      context_.messages.Report(kExportSource, std::string(), kExportFailed, eSevWarning, &e);
    } catch (const std::exception& failed) {
      LogCaught("frmExport.ExportRun", failed);
    }
    return false;
  }
}

// Handles its own errors and answers false, so that a failure shows one message here and is not
// reported a second time by ExportRun.
bool frmExport::ExportView(const std::string& path, int32_t format, int32_t base, double step) {
  try {
    CViewManager* manager = context_.currentViewMgr ? context_.currentViewMgr() : nullptr;
    // Raised to be caught just below, which gives a missing view the same kind of message as a
    // failed export.
    if (manager == nullptr) platform::Raise(91, "frmExport.ExportView", "There is no current view");
    const platform::LongArray indices = ExportChannelIndices(manager->CurrentView().ChannelNames(), context_.channels);
    // Happens when the view has no names, or when all of its channels are imported or gone from
    // the catalogue. Stopping here means that the exporter is not called and no file is written.
    if (!indices.IsAllocated()) {
      context_.messages.MessageShow("Nothing was exported to " + path + ": the view \"" +
                                        manager->CurrentView().Name() +
                                        "\" shows no channel that can be exported (imported channels are not).",
                                    platform::mb::kExclamation, std::string());
      return false;
    }
    context_.exporter.ExportFormatted(path, indices, format, base, step);
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    try {
      // The message is built from the error's number and description with this procedure's name;
      // if showing it fails as well, that is only logged.
      context_.messages.MessageShow(ProcedureErrorText(e.Number(), e.Description(), 0, "ExportView", "Form", "frmExport"),
                                    platform::mb::kExclamation, std::string());
    } catch (const std::exception& failed) {
      LogCaught("frmExport.ExportView", failed);
    }
    return false;
  }
}

void frmExport::Help() { context_.windows.HelpContextShow(this, kExportHelpTopic); }

}  // namespace velmoraui
