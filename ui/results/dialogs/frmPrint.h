// frmPrint, "Print": a print preview of the current view (plot, table or report) under the page header, with
// "&Print", "&Setup..." and "Close", and "Save as &PDF...". Printing shows its progress with Cancel; a build or
// print that fails is reported.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "results/dialogs/PrintDocument.h"

class QFrame;
class QPrinter;
class QTextDocument;
class QPrintPreviewWidget;
class QPushButton;

namespace velmoraui {

class ResultsDialogServices;
class VelmoraGraph;
class VelmoraReport;
class VelmoraTable;

/// What the print preview prints, from the main window.
struct PrintSource {
  int16_t viewKind = 6;               ///< 6 plots, 5 tables, 7 reports
  VelmoraGraph* plot = nullptr;       ///< the current view's control of that kind
  VelmoraTable* table = nullptr;
  VelmoraReport* report = nullptr;
  std::function<std::string()> eventFile;  ///< the path of the engine's current event
  std::function<void(bool)> resetUI;       ///< the main window's interface reset after each build (may be empty)
  QWidget* mainWindow = nullptr;           ///< whose place and size the window takes (may be none)
};

class frmPrint : public QDialog {
  Q_OBJECT

public:
  frmPrint(PrintSource source, ResultsDialogServices& services, QWidget* parent = nullptr);
  ~frmPrint() override;

  QPrinter& Printer() const noexcept { return *printer_; }
  QPrintPreviewWidget* Preview() const noexcept { return preview_; }
  QPushButton* PrintButton() const noexcept { return print_; }
  QPushButton* SetupButton() const noexcept { return setup_; }
  QPushButton* CloseButton() const noexcept { return close_; }
  QPushButton* PdfButton() const noexcept { return pdf_; }

  /// The document of the current view as last built (its header's time and date are those of that build).
  const PrintDocument& Document() const noexcept { return *document_; }
  /// Builds the document afresh from the view; false (reported) when the view has nothing to print.
  bool DocumentBuild();
  /// Prints on the printer (progress with Cancel); true when every page was printed.
  bool PrintNow();
  /// Saves the document as PDF at the path (through the printer, replacing the file only once written).
  bool SavePdf(const std::string& path);
  /// What the progress window is told (tests answer in its place); false cancels.
  void SetProgress(std::function<bool(int done, int total)> progress) { progress_ = std::move(progress); }

private:
  void PreviewShow();
  void Print();
  void Setup();
  void SaveAsPdf();
  bool PaintOn(QPagedPaintDevice& device, const char* what);

  PrintSource source_;
  ResultsDialogServices& services_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<PrintDocument> document_;
  std::unique_ptr<QTextDocument> report_;  ///< the report laid out for pages, which the document shows
  std::function<bool(int, int)> progress_;
  QPrintPreviewWidget* preview_;
  QFrame* frame_;
  QPushButton* print_;
  QPushButton* setup_;
  QPushButton* close_;
  QPushButton* pdf_;
};

}  // namespace velmoraui
