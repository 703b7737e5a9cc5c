// The document the print preview shows and prints: every page under the page header, the plot painted
// straight onto the page by its canvas (the plot on screen keeps its size), the table paged through its
// model with its two header rows on every page, the report's text document flowed over pages. Pages are
// painted one after the other onto any paged device (the preview, a printer, a PDF), none held for another;
// a table printed to a PDF file is written into it directly, the same pages without the painter.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QFont>
#include <QSizeF>

#include "results/PlotScene.h"
#include "results/PrintLayout.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QString;
class QTextDocument;

namespace velmoraui {

class ResultsTableModel;

class PrintDocument {
public:
  explicit PrintDocument(printing::PageHeader header) : header_(std::move(header)) {}

  /// What the document shows (one of them; the last set wins).
  void SetPlot(const plot::PlotScene* scene) { scene_ = scene, table_ = nullptr, report_ = nullptr; }
  void SetTable(const ResultsTableModel* table) { table_ = table, scene_ = nullptr, report_ = nullptr; }
  void SetReport(const QTextDocument* report) { report_ = report, scene_ = nullptr, table_ = nullptr; }

  const printing::PageHeader& Header() const noexcept { return header_; }

  /// Paints every page onto the device (a new page for each after the first). `progress` is told each page
  /// painted (pages done, pages in all) and answers false to stop. The pages painted; -1 when the device could
  /// not be painted on.
  int Paint(QPagedPaintDevice& device, const std::function<bool(int done, int total)>& progress = {}) const;
  /// The number of pages the document takes on the device.
  int PageCount(QPagedPaintDevice& device) const;
  /// Whether a table printed on `printer` is written into its PDF file here rather than painted: a PDF file in
  /// colour, fonts embedded, one copy, of the PDF version the painter writes by default.
  static bool WritesPdfItself(const QPrinter& printer);

  /// The header font (Arial 8 pt bold) and the table's font, at 96 dots per inch of the page's logical units.
  static QFont HeaderFont();
  static QFont TableFont();

private:
  struct Geometry;
  Geometry Measure(QPagedPaintDevice& device) const;
  void PaintHeader(QPainter& painter, const Geometry& g, int page) const;
  /// Tells `cell` each text of a table page with its cell (inside its padding), whether bold and whether
  /// right-aligned, row by row; the rules under the rows and the table's right edge [logical units].
  void WalkTablePage(const Geometry& g, int page,
                     const std::function<void(const QString&, const QRectF&, bool, bool)>& cell,
                     std::vector<double>& rules, double& right) const;
  void PaintTablePage(QPainter& painter, const Geometry& g, int page) const;
  /// The table's pages written into the printer's PDF file: the pages written (-1 when the file could not
  /// be written), nothing when a text needs a face the file's fonts do not hold (it is painted instead).
  std::optional<int> WriteTablePdf(QPrinter& printer, const std::function<bool(int, int)>& progress) const;
  void PaintReportPage(QPainter& painter, const Geometry& g, QTextDocument& laidOut, int page) const;

  printing::PageHeader header_;
  const plot::PlotScene* scene_ = nullptr;
  const ResultsTableModel* table_ = nullptr;
  const QTextDocument* report_ = nullptr;
};

}  // namespace velmoraui
