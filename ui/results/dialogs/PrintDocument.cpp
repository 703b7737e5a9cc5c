// Pages of the print preview: header, plot, table pages and report pages, painted in turn.
#include "results/dialogs/PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "results/view/PlotCanvas.h"
#include "results/view/VelmoraReport.h"
#include "results/view/VelmoraTable.h"

namespace velmoraui {

namespace {

/// The page's logical units: 96 per inch, whatever the device's resolution.
constexpr double kLogicalDpi = 96.0;

QFont PixelFont(double points, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, static_cast<int>(points * kLogicalDpi / 72.0 + 0.5)));
  font.setBold(bold);
  return font;
}

}  // namespace

QFont PrintDocument::HeaderFont() { return PixelFont(8, true); }
QFont PrintDocument::TableFont() { return PixelFont(8, false); }

struct PrintDocument::Geometry {
  double scale = 1;  ///< device pixels per logical unit
  QSizeF page;       ///< the paintable area [logical units]
  double headerHeight = 0;
  QRectF content;    ///< under the header [logical units]
  // The table's layout.
  double rowHeight = 0;
  std::vector<double> columnWidths;
  std::optional<printing::TablePages> tablePages;
  // The report's layout.
  std::shared_ptr<QTextDocument> report;
  int pages = 1;
};

PrintDocument::Geometry PrintDocument::Measure(QPagedPaintDevice& device) const {
  Geometry g;
  g.scale = std::max(1, device.logicalDpiX()) / kLogicalDpi;
  g.page = QSizeF(device.width() / g.scale, device.height() / g.scale);
  const QFontMetricsF header(HeaderFont());
  g.headerHeight = header.height() * 2;
  g.content = QRectF(0, g.headerHeight, g.page.width(), std::max(1.0, g.page.height() - g.headerHeight));
  if (table_ != nullptr) {
    const QFontMetricsF fm(TableFont());
    g.rowHeight = fm.height() + 4;
    const int rows = table_->GridRows(), columns = table_->GridColumns();
    // Widths from the header rows and a spread of data rows (the values of a column share their format).
    g.columnWidths.assign(static_cast<std::size_t>(columns), 0.0);
    std::vector<int> sample = {0, 1};
    const int dataRows = rows - 2;
    const int step = std::max(1, dataRows / 200);
    for (int r = 2; r < rows; r += step) sample.push_back(r);
    if (rows > 2) sample.push_back(rows - 1);
    for (int c = 0; c < columns; ++c)
      for (int r : sample)
        g.columnWidths[static_cast<std::size_t>(c)] = std::max(
            g.columnWidths[static_cast<std::size_t>(c)],
            fm.horizontalAdvance(QString::fromStdString(table_->GridText(r, c))) + 12.0);
    std::vector<int32_t> widths(g.columnWidths.size());
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = static_cast<int32_t>(g.columnWidths[c] + 1);
    const int rowsPerPage = std::max(1, static_cast<int>(g.content.height() / g.rowHeight) - 2);
    g.tablePages.emplace(dataRows, rowsPerPage, widths.data(), columns, static_cast<int32_t>(g.content.width()));
    g.pages = g.tablePages->PageCount();
  } else if (report_ != nullptr) {
    g.report = VelmoraReport::LaidOutForPages(*report_, g.content.size());
    g.pages = std::max(1, g.report->pageCount());
  }
  return g;
}

int PrintDocument::PageCount(QPagedPaintDevice& device) const { return Measure(device).pages; }

void PrintDocument::PaintHeader(QPainter& painter, const Geometry& g, int page) const {
  painter.setFont(HeaderFont());
  painter.setPen(Qt::black);
  const QRectF band(0, 0, g.page.width(), g.headerHeight / 2);
  painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(header_.left));
  painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(header_.centre));
  painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(header_.Right(page)));
}

void PrintDocument::PaintTablePage(QPainter& painter, const Geometry& g, int page) const {
  int32_t firstRow = 0, endRow = 0, firstColumn = 1, endColumn = 1;
  g.tablePages->Page(page, firstRow, endRow, firstColumn, endColumn);
  painter.setFont(TableFont());
  std::vector<int> columns = {0};
  for (int c = firstColumn; c < endColumn; ++c) columns.push_back(c);
  const auto drawRow = [&](int gridRow, double y, bool bold) {
    QFont font = TableFont();
    font.setBold(bold);
    painter.setFont(font);
    double x = g.content.left();
    for (int c : columns) {
      const double w = g.columnWidths[static_cast<std::size_t>(c)];
      const QRectF cell(x, y, w, g.rowHeight);
      painter.drawText(cell.adjusted(4, 0, -4, 0), (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                       QString::fromStdString(table_->GridText(gridRow, c)));
      x += w;
    }
    painter.setPen(QPen(Qt::gray, 0));
    painter.drawLine(QPointF(g.content.left(), y + g.rowHeight), QPointF(x, y + g.rowHeight));
    painter.setPen(Qt::black);
  };
  double y = g.content.top();
  drawRow(0, y, true);
  drawRow(1, y += g.rowHeight, true);
  for (int r = firstRow; r < endRow; ++r) drawRow(r + 2, y += g.rowHeight, false);
}

void PrintDocument::PaintReportPage(QPainter& painter, const Geometry& g, QTextDocument& laidOut, int page) const {
  VelmoraReport::PaintPage(painter, laidOut, g.content, page);
}

int PrintDocument::Paint(QPagedPaintDevice& device, const std::function<bool(int, int)>& progress) const {
  const Geometry g = Measure(device);
  QPainter painter;
  if (!painter.begin(&device)) return -1;
  int painted = 0;
  for (int page = 0; page < g.pages; ++page) {
    if (page > 0 && !device.newPage()) break;
    painter.resetTransform();
    painter.scale(g.scale, g.scale);
    PaintHeader(painter, g, page + 1);
    if (scene_ != nullptr) {
      // The plot in device pixels, its text sized by the device's own font metrics.
      painter.save();
      painter.resetTransform();
      painter.translate(g.content.left() * g.scale, g.content.top() * g.scale);
      PlotCanvas::Paint(painter, QSizeF(g.content.width() * g.scale, g.content.height() * g.scale), *scene_);
      painter.restore();
    } else if (table_ != nullptr) {
      PaintTablePage(painter, g, page);
    } else if (g.report) {
      PaintReportPage(painter, g, *g.report, page);
    }
    ++painted;
    if (progress && !progress(painted, g.pages)) break;
  }
  painter.end();
  return painted;
}

}  // namespace velmoraui
