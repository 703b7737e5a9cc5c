// Pages of the print preview: header, plot, table pages and report pages, painted in turn.
#include "results/dialogs/PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLineF>
#include <QRawFont>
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

namespace {

/// A page's cells of one font as one run of glyphs: the characters' glyphs and advances are looked up once,
/// so that a page of thousands of numbers is laid out without shaping each and painted in one piece. A text
/// with a character the font's table does not hold is painted on its own.
class CellRun {
public:
  explicit CellRun(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)), metrics_(font) {}

  /// Adds a text within a cell, right-aligned or left-aligned and centred vertically; false when it must
  /// be painted on its own.
  bool Add(const QString& text, const QRectF& cell, bool right) {
    if (!raw_.isValid()) return false;
    double width = 0;
    const qsizetype first = glyphs_.size();
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= 128) {
        glyphs_.resize(first);
        positions_.resize(first);
        return false;
      }
      Glyph& g = Lookup(u);
      if (g.index == 0 && u != ' ') {
        glyphs_.resize(first);
        positions_.resize(first);
        return false;
      }
      glyphs_.append(g.index);
      positions_.append(QPointF(width, 0));
      width += g.advance;
    }
    const double x = right ? cell.right() - width : cell.left();
    const double baseline = cell.top() + (cell.height() + raw_.ascent() - raw_.descent()) / 2;
    for (qsizetype i = first; i < positions_.size(); ++i) positions_[i] += QPointF(x, baseline);
    return true;
  }

  void Paint(QPainter& painter) {
    if (glyphs_.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions_);
    painter.drawGlyphRun(QPointF(0, 0), run);
    glyphs_.clear();
    positions_.clear();
  }

private:
  struct Glyph {
    quint32 index = 0;
    double advance = 0;
    bool known = false;
  };
  Glyph& Lookup(char16_t u) {
    Glyph& g = table_[u];
    if (!g.known) {
      g.known = true;
      const QList<quint32> index = raw_.glyphIndexesForString(QString(QChar(u)));
      if (!index.isEmpty()) {
        g.index = index.front();
        const QList<QPointF> advance = raw_.advancesForGlyphIndexes(index);
        g.advance = advance.isEmpty() ? 0 : advance.front().x();
      }
    }
    return g;
  }

  QFont font_;
  QRawFont raw_;
  QFontMetricsF metrics_;
  Glyph table_[128];
  QList<quint32> glyphs_;
  QList<QPointF> positions_;
};

}  // namespace

void PrintDocument::PaintTablePage(QPainter& painter, const Geometry& g, int page) const {
  int32_t firstRow = 0, endRow = 0, firstColumn = 1, endColumn = 1;
  g.tablePages->Page(page, firstRow, endRow, firstColumn, endColumn);
  std::vector<int> columns = {0};
  for (int c = firstColumn; c < endColumn; ++c) columns.push_back(c);
  QFont bold = TableFont();
  bold.setBold(true);
  CellRun plainRun(TableFont()), boldRun(bold);
  double right = g.content.left();
  for (int c : columns) right += g.columnWidths[static_cast<std::size_t>(c)];
  std::vector<double> rules;  // the lines under the rows
  const auto drawRow = [&](int gridRow, double y, bool isBold) {
    CellRun& run = isBold ? boldRun : plainRun;
    double x = g.content.left();
    for (int c : columns) {
      const double w = g.columnWidths[static_cast<std::size_t>(c)];
      const QRectF cell = QRectF(x, y, w, g.rowHeight).adjusted(4, 0, -4, 0);
      const QString text = QString::fromStdString(table_->GridText(gridRow, c));
      if (!text.isEmpty() && !run.Add(text, cell, c != 0)) {
        painter.setFont(isBold ? bold : TableFont());
        painter.setPen(Qt::black);
        painter.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
      }
      x += w;
    }
    rules.push_back(y + g.rowHeight);
  };
  double y = g.content.top();
  drawRow(0, y, true);
  drawRow(1, y += g.rowHeight, true);
  for (int r = firstRow; r < endRow; ++r) drawRow(r + 2, y += g.rowHeight, false);
  painter.setPen(QPen(Qt::gray, 0));
  QVector<QLineF> lines;
  lines.reserve(static_cast<qsizetype>(rules.size()));
  for (double at : rules) lines.append(QLineF(QPointF(g.content.left(), at), QPointF(right, at)));
  painter.drawLines(lines);
  painter.setPen(Qt::black);
  boldRun.Paint(painter);
  plainRun.Paint(painter);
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
