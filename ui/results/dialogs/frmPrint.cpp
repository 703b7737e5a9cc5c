// The print preview window: the document of the current view, its preview, printing, printer setup and PDF.
#include "results/dialogs/frmPrint.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTime>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/Error.h"
#include "platform/MousePointer.h"
#include "results/dialogs/ResultsDialogServices.h"
#include "results/view/VelmoraGraph.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"
#include "shell/ProgramVersion.h"
#include "shell/widgets/MLibGUI.h"
#include "shell/widgets/WindowServices.h"

namespace velmoraui {

namespace {

/// The program's version as major.minor.revision.
std::string VersionText() {
  return std::to_string(version::kMajor) + "." + std::to_string(version::kMinor) + "." +
         std::to_string(version::kRevision);
}

/// Pages beyond which printing shows its progress.
constexpr int kProgressPages = 3;

}  // namespace

// The connections and the printer must be in place before the first preview is asked for at the
// end, because that request already builds and paints a document.
frmPrint::frmPrint(PrintSource source, ResultsDialogServices& services, QWidget* parent)
    : QDialog(parent), source_(std::move(source)), services_(services) {
  setObjectName("frmPrint");
  setWindowTitle("Print");
  // CustomizeWindowHint drops the default title bar buttons, so the window shows a title only and
  // is left through its own buttons or Escape.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);  // left 2 cm, right 1 cm
  // An empty document stands in until the first build, so that Document() has something to refer
  // to.
  document_ = std::make_unique<PrintDocument>(printing::PageHeader{});

  frame_ = new QFrame(this);
  frame_->setObjectName("fraFrame");
  print_ = new QPushButton("&Print", frame_);
  setup_ = new QPushButton("&Setup...", frame_);
  close_ = new QPushButton("Close", frame_);
  pdf_ = new QPushButton("Save as &PDF...", frame_);
  print_->setDefault(true);
  auto* buttons = new QHBoxLayout(frame_);
  buttons->setContentsMargins(4, 4, 4, 4);
  for (QPushButton* b : {pdf_, print_, setup_, close_}) buttons->addWidget(b);
  // The row takes the height its buttons need at the font shown.
  frame_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

  preview_ = new QPrintPreviewWidget(printer_.get(), this);
  preview_->setObjectName("vsPrinter");
  // Each repaint of the preview rebuilds the document from the view, so the pages follow the
  // view's present state. Nothing is painted when the build finds nothing to print.
  connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
    if (DocumentBuild()) PaintOn(*printer, "previewed");
  });

  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(frame_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top);
  layout->addWidget(preview_, 1);

  connect(print_, &QPushButton::clicked, this, &frmPrint::Print);
  connect(setup_, &QPushButton::clicked, this, &frmPrint::Setup);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(pdf_, &QPushButton::clicked, this, &frmPrint::SaveAsPdf);

  // The main window's place and size.
  if (source_.mainWindow != nullptr) setGeometry(source_.mainWindow->geometry());
  else resize(900, 700);
  PreviewShow();
}

// Defined here because the header only forward-declares QPrinter and QTextDocument, and the
// unique_ptr members need the complete types to delete them.
frmPrint::~frmPrint() = default;

void frmPrint::PreviewShow() { preview_->updatePreview(); }

// Collects the header texts, then attaches the one control that matches the view kind. The new
// document replaces the old one even when there is nothing to print, so after a false result
// document_ holds a header without content.
bool frmPrint::DocumentBuild() {
  const QLocale locale;
  std::string eventFile;
  try {
    // A failure to get the event path costs only that header text; the build goes on with it
    // empty.
    if (source_.eventFile) eventFile = source_.eventFile();
  } catch (const std::exception& e) {
    LogCaught("frmPrint.DocumentBuild", e);
  }
  // The clock is read once, so that the time and date in the header belong together even around
  // midnight.
  const QDateTime now = QDateTime::currentDateTime();
  auto document = std::make_unique<PrintDocument>(printing::MakePageHeader(
      kProgramTitle, VersionText(), eventFile, locale.toString(now.time(), QLocale::ShortFormat).toStdString(),
      locale.toString(now.date(), QStringLiteral("dd MMM yyyy")).toStdString()));
  bool ok = false;
  switch (source_.viewKind) {
    case eViewTables:
      if (source_.table != nullptr) {
        document->SetTable(&source_.table->Model());
        ok = true;
      }
      break;
    case eViewReports:
      if (source_.report != nullptr) {
        // Laid out at the page's own resolution, as Save View As writes it, whatever the screen's.
        report_ = source_.report->PageDocument(QSizeF(100, 100));
        // The document gets a bare pointer, so report_ has to keep the laid-out text alive as long
        // as this document may be painted.
        document->SetReport(report_.get());
        ok = true;
      }
      break;
    // Every kind other than tables (5) and reports (7) is treated as a plot.
    default:
      if (source_.plot != nullptr) {
        document->SetPlot(&source_.plot->Scene());
        ok = true;
      }
      break;
  }
  document_ = std::move(document);
  try {
    // The reset runs whether or not there was content, and its failure is logged without changing
    // the result.
    if (source_.resetUI) source_.resetUI(false);
  } catch (const std::exception& e) {
    LogCaught("frmPrint.DocumentBuild", e);
  }
  if (!ok) services_.Report(this, "frmPrint.DocumentBuild", "The current view has nothing to print.", eSevWarning);
  return ok;
}

// Paints document_ as last built, so the callers run DocumentBuild first. `what` completes the
// failure message and also tells a preview from real output.
bool frmPrint::PaintOn(QPagedPaintDevice& device, const char* what) {
  int total = 0;
  try {
    // If counting fails, total stays 0: no progress window appears, and painting is still tried.
    total = document_->PageCount(device);
  } catch (const std::exception& e) {
    LogCaught("frmPrint.PaintOn", e);
  }
  std::unique_ptr<QProgressDialog> window;
  // A callback given through SetProgress takes the place of the window. Otherwise a 3-page job
  // runs without one and a 4-page job gets one; a preview never does.
  std::function<bool(int, int)> progress = progress_;
  if (!progress && total > kProgressPages && std::string(what) != "previewed") {
    window = std::make_unique<QProgressDialog>("Printing...", "Cancel", 0, total, this);
    window->setWindowModality(Qt::WindowModal);
    window->setMinimumDuration(500);
    progress = [&window](int done, int) {
      window->setValue(done);
      // Painting runs on the interface's own thread, so events are handled here to let the window
      // redraw and a click on Cancel be seen.
      QApplication::processEvents();
      return !window->wasCanceled();
    };
  }
  int painted = -1;
  try {
    painted = document_->Paint(device, progress);
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    services_.Report(this, "frmPrint.DocumentBuild",
                     std::string("The document could not be ") + what + ": " + error.Description(), eSevWarning);
    return false;
  }
  if (painted < 0) {
    services_.Report(this, "frmPrint.DocumentBuild",
                     std::string("The document could not be ") + what + ": the printer could not be started.",
                     eSevWarning);
    return false;
  }
  // A job that stopped early, say 2 pages of 5, gives false with no message, unlike the two
  // failures above.
  return painted == total;
}

bool frmPrint::PrintNow() {
  platform::CMousePointer pointer;
  pointer.SetPointer(platform::pointer::kHourglass);
  if (!DocumentBuild()) return false;
  return PaintOn(*printer_, "printed");
}

void frmPrint::Print() {
  // The window closes only after a complete print; otherwise it stays open for another try.
  if (PrintNow()) accept();
}

void frmPrint::Setup() {
  {
    // The inner block ends the pointer object's life before the page setup dialog opens.
    platform::CMousePointer pointer;
    pointer.SetPointer(platform::pointer::kHourglass);
  }
  QPageSetupDialog dialog(printer_.get(), this);
  // The dialog changes printer_ itself, which the preview, printing and the PDF's page layout
  // share. The preview is drawn again only when the dialog was accepted.
  if (services_.Windows().ExecDialog(dialog) == QDialog::Accepted) PreviewShow();
}

bool frmPrint::SavePdf(const std::string& path) {
  const QString target = QString::fromStdString(path);
  // Printed into a new file beside the target, which replaces the target (never written through a link)
  // only once the document is whole.
  QTemporaryFile temporary(QFileInfo(target).absolutePath() + "/.velmora-print-XXXXXX.pdf");
  // Opening creates the file and settles its unique name, which the PDF printer needs below. Being
  // in the target's folder keeps the later rename within one file system.
  if (!temporary.open()) {
    services_.Report(this, "frmPrint.SavePdf", "The PDF file \"" + path + "\" could not be written.", eSevWarning);
    return false;
  }
  // Only the handle is closed; the file stays, and is deleted with this object unless auto-removal
  // is turned off.
  temporary.close();
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(temporary.fileName());
  pdf.setPageLayout(printer_->pageLayout());
  // On a failure or a cancelled job the target is left as it was, and the temporary file goes with
  // its object. The failure has been reported by then.
  if (!DocumentBuild() || !PaintOn(pdf, "saved as PDF")) return false;
  if (std::rename(temporary.fileName().toLocal8Bit().constData(), target.toLocal8Bit().constData()) != 0) {
    services_.Report(this, "frmPrint.SavePdf", "The PDF file \"" + path + "\" could not be written.", eSevWarning);
    return false;
  }
  // The file now bears the target's name, so the temporary object has nothing left to remove.
  temporary.setAutoRemove(false);
  return true;
}

void frmPrint::SaveAsPdf() {
  FileDialogRequest request;
  request.kind = eFileDialogSave;
  request.filter = "PDF files (*.pdf)|*.pdf";
  const std::optional<std::string> path = services_.Windows().FileNameDialog(this, request);
  // A cancelled file dialog gives no path and nothing is written. The result is not needed here,
  // as SavePdf reports its failures itself.
  if (path) SavePdf(*path);
}

}  // namespace velmoraui
