// Pages of the print preview: header, plot, table pages and report pages, painted in turn.
#include "results/dialogs/PrintDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLineF>
#include <QRawFont>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "results/dialogs/PdfPages.h"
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

/// Glyph places are written on a grid this many times finer than the page's logical units: the grid a
/// painter rounds every glyph to, where each place is a whole number.
constexpr int kFine = 64;

/// A page's cells of one font as one run of glyphs: the characters' glyphs and advances are looked up once,
/// so that a page of thousands of numbers is laid out without shaping each and painted (or written) in one
/// piece. A text with a character the font's table does not hold is painted on its own, or written from its
/// laid-out line.
class CellRun {
public:
  explicit CellRun(const QFont& font) : raw_(QRawFont::fromFont(font)) {}

  const QRawFont& Raw() const { return raw_; }

  /// Adds a text within a cell, right-aligned or left-aligned and centred vertically; false when it must
  /// be painted on its own.
  bool Add(const QString& text, const QRectF& cell, bool right) {
    if (!raw_.isValid()) return false;
    double width = 0;
    const qsizetype first = glyphs_.size();
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= 128) {
        Drop(first);
        return false;
      }
      Glyph& g = Lookup(u);
      if (g.index == 0 && u != ' ') {
        Drop(first);
        return false;
      }
      glyphs_.append(g.index);
      positions_.append(QPointF(width, 0));
      advances_.push_back(g.fine);
      width += g.advance;
    }
    const double x = right ? cell.right() - width : cell.left();
    const double baseline = cell.top() + (cell.height() + raw_.ascent() - raw_.descent()) / 2;
    for (qsizetype i = first; i < positions_.size(); ++i) positions_[i] += QPointF(x, baseline);
    return true;
  }

  /// Adds glyphs laid out elsewhere (of this run's face), at their places, with the characters they show.
  void Add(const QList<quint32>& glyphs, const QList<QPointF>& positions, const QString& text) {
    const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
    const QList<quint32> mapped = raw_.glyphIndexesForString(text);
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      glyphs_.append(glyphs[i]);
      positions_.append(positions[i]);
      advances_.push_back(i < advances.size() ? qRound64(advances[i].x() * kFine) : 0);
      extra_.emplace_back(glyphs[i], 0);
    }
    // The characters of the glyphs that stand for one each, for the file's text.
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < mapped.size() && i < characters.size(); ++i)
      if (mapped[i] != 0) extra_.emplace_back(mapped[i], static_cast<char32_t>(characters[i]));
  }

  void Paint(QPainter& painter) {
    if (glyphs_.isEmpty()) return;
    QGlyphRun run;
    run.setGlyphIndexes(glyphs_);
    if (painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Pdf) {
      // A PDF writer places each glyph at the nearest 1/64 unit and writes every offset in full decimals:
      // the same places on the fine grid are whole numbers, written in a few digits, with the font that
      // many times larger under a transform as many times smaller.
      if (!fine_.isValid()) {
        fine_ = raw_;
        fine_.setPixelSize(raw_.pixelSize() * kFine);
      }
      for (QPointF& at : positions_) at = QPointF(qRound(at.x() * kFine), qRound(at.y() * kFine));
      run.setRawFont(fine_);
      run.setPositions(positions_);
      painter.save();
      painter.scale(1.0 / kFine, 1.0 / kFine);
      painter.drawGlyphRun(QPointF(0, 0), run);
      painter.restore();
    } else {
      run.setRawFont(raw_);
      run.setPositions(positions_);
      painter.drawGlyphRun(QPointF(0, 0), run);
    }
    Clear();
  }

  /// Writes the run as one text object of font `font` (on a page of `scale` dots a logical unit), its glyphs
  /// on the fine grid at the places a painter rounds them to, a glyph that follows the one before at its
  /// advance in the same string.
  void Write(std::string& out, printing::PdfPages& pdf, int font, double scale) {
    for (char16_t u = 0; u < 128; ++u)
      if (table_[u].used && table_[u].index != 0) pdf.UseGlyph(font, table_[u].index, u);
    for (const auto& [glyph, character] : extra_) pdf.UseGlyph(font, glyph, character);
    if (glyphs_.isEmpty()) return;
    out += "q\n";
    printing::PdfPages::Cut9(out, scale / kFine);
    out += "0 0 ";
    printing::PdfPages::Cut9(out, scale / kFine);
    out += "0 0 cm\nBT\n" + printing::PdfPages::FontName(font) + " ";
    printing::PdfPages::Cut9(out, raw_.pixelSize() * kFine);
    out += "Tf 1 0 0 -1 0 0 Tm\n";
    static const char* digits = "0123456789ABCDEF";
    int64_t lineX = 0, lineY = 0, penX = 0, penY = 0;
    bool open = false;
    for (qsizetype i = 0; i < glyphs_.size(); ++i) {
      const int64_t x = qRound64(positions_[i].x() * kFine), y = qRound64(positions_[i].y() * kFine);
      if (!open || x != penX || y != penY) {
        if (open) out += "> Tj\n";
        printing::PdfPages::Integer(out, x - lineX);
        printing::PdfPages::Integer(out, lineY - y);
        out += "Td <";
        lineX = x, lineY = y, open = true;
      }
      const quint32 g = glyphs_[i];
      const char hex[4] = {digits[(g >> 12) & 0xf], digits[(g >> 8) & 0xf], digits[(g >> 4) & 0xf], digits[g & 0xf]};
      out.append(hex, 4);
      penX = x + advances_[static_cast<std::size_t>(i)], penY = y;
    }
    if (open) out += "> Tj\n";
    out += "ET\nQ\n";
    Clear();
  }

private:
  struct Glyph {
    quint32 index = 0;
    double advance = 0;
    int64_t fine = 0;  ///< the advance on the fine grid
    bool known = false;
    bool used = false;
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
        g.fine = qRound64(g.advance * kFine);
      }
    }
    g.used = true;
    return g;
  }
  void Drop(qsizetype first) {
    glyphs_.resize(first);
    positions_.resize(first);
    advances_.resize(static_cast<std::size_t>(first));
  }
  void Clear() {
    glyphs_.clear();
    positions_.clear();
    advances_.clear();
    extra_.clear();
  }

  QRawFont raw_;
  QRawFont fine_;
  Glyph table_[128];
  QList<quint32> glyphs_;
  QList<QPointF> positions_;
  std::vector<int64_t> advances_;  ///< on the fine grid
  std::vector<std::pair<quint32, char32_t>> extra_;
};

/// Lays out one line of text in a rectangle as a painter's drawText does (no wrapping, trailing blanks
/// kept) and adds its glyphs to `run`; false when any glyph is of a face other than the run's.
bool AddLaidOut(CellRun& run, const QString& text, const QFont& font, const QRectF& r, Qt::Alignment align) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(std::max<qreal>(0, r.width()));
    line.setPosition(QPointF(0, 0));
  }
  const bool more = layout.createLine().isValid();
  layout.endLayout();
  if (!line.isValid()) return true;
  if (more) return false;
  const double height = line.ascent() + line.descent();
  double yoff = 0, xoff = 0;
  if (align & Qt::AlignBottom) yoff = r.height() - height;
  else if (align & Qt::AlignVCenter) yoff = (r.height() - height) / 2;
  const double advance = line.horizontalAdvance();
  if (align & Qt::AlignRight) xoff = r.width() - advance;
  else if (align & Qt::AlignHCenter) xoff = (r.width() - advance) / 2;
  // The line's origin on the 1/64 grid as a painter takes it, cut towards zero; the glyphs' places from
  // it are on the grid already.
  const QPointF origin(std::trunc((r.x() + xoff) * kFine) / kFine, std::trunc((r.y() + yoff) * kFine) / kFine);
  for (const QGlyphRun& glyphs : layout.glyphRuns()) {
    const QRawFont face = glyphs.rawFont();
    if (face.familyName() != run.Raw().familyName() || face.styleName() != run.Raw().styleName() ||
        face.pixelSize() != run.Raw().pixelSize())
      return false;
    QList<QPointF> positions = glyphs.positions();
    for (QPointF& at : positions) at += origin;
    run.Add(glyphs.glyphIndexes(), positions, text);
  }
  return true;
}

}  // namespace

void PrintDocument::WalkTablePage(const Geometry& g, int page,
                                  const std::function<void(const QString&, const QRectF&, bool, bool)>& cell,
                                  std::vector<double>& rules, double& right) const {
  int32_t firstRow = 0, endRow = 0, firstColumn = 1, endColumn = 1;
  g.tablePages->Page(page, firstRow, endRow, firstColumn, endColumn);
  std::vector<int> columns = {0};
  for (int c = firstColumn; c < endColumn; ++c) columns.push_back(c);
  right = g.content.left();
  for (int c : columns) right += g.columnWidths[static_cast<std::size_t>(c)];
  const auto row = [&](int gridRow, double y, bool isBold) {
    double x = g.content.left();
    for (int c : columns) {
      const double w = g.columnWidths[static_cast<std::size_t>(c)];
      const QString text = QString::fromStdString(table_->GridText(gridRow, c));
      if (!text.isEmpty()) cell(text, QRectF(x, y, w, g.rowHeight).adjusted(4, 0, -4, 0), isBold, c != 0);
      x += w;
    }
    rules.push_back(y + g.rowHeight);  // the line under the row
  };
  double y = g.content.top();
  row(0, y, true);
  row(1, y += g.rowHeight, true);
  for (int r = firstRow; r < endRow; ++r) row(r + 2, y += g.rowHeight, false);
}

void PrintDocument::PaintTablePage(QPainter& painter, const Geometry& g, int page) const {
  QFont bold = TableFont();
  bold.setBold(true);
  CellRun plainRun(TableFont()), boldRun(bold);
  std::vector<double> rules;
  double right = 0;
  WalkTablePage(
      g, page,
      [&](const QString& text, const QRectF& cell, bool isBold, bool alignRight) {
        if (!(isBold ? boldRun : plainRun).Add(text, cell, alignRight)) {
          painter.setFont(isBold ? bold : TableFont());
          painter.setPen(Qt::black);
          painter.drawText(cell, (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
      },
      rules, right);
  painter.setPen(QPen(Qt::gray, 0));
  QVector<QLineF> lines;
  lines.reserve(static_cast<qsizetype>(rules.size()));
  for (double at : rules) lines.append(QLineF(QPointF(g.content.left(), at), QPointF(right, at)));
  painter.drawLines(lines);
  painter.setPen(Qt::black);
  boldRun.Paint(painter);
  plainRun.Paint(painter);
}

bool PrintDocument::WritesPdfItself(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() &&
         printer.colorMode() == QPrinter::Color && printer.pdfVersion() == QPagedPaintDevice::PdfVersion_1_4 &&
         printer.fontEmbeddingEnabled() && printer.copyCount() == 1;
}

std::optional<int> PrintDocument::WriteTablePdf(QPrinter& printer,
                                                const std::function<bool(int, int)>& progress) const {
  const Geometry g = Measure(printer);
  QFont bold = TableFont();
  bold.setBold(true);
  CellRun plainRun(TableFont()), boldRun(bold), headerRun(HeaderFont());
  if (!printing::PdfPages::Embeddable(plainRun.Raw()) || !printing::PdfPages::Embeddable(boldRun.Raw()) ||
      headerRun.Raw().familyName() != boldRun.Raw().familyName() ||
      headerRun.Raw().styleName() != boldRun.Raw().styleName() ||
      headerRun.Raw().pixelSize() != boldRun.Raw().pixelSize())
    return std::nullopt;
  printing::PdfPages pdf(printer.pageLayout(), printer.resolution(), printer.docName(), printer.creator());
  if (!pdf.Open(printer.outputFileName())) return -1;
  const int plainFont = pdf.AddFont(plainRun.Raw()), boldFont = pdf.AddFont(boldRun.Raw());
  const QRectF band(0, 0, g.page.width(), g.headerHeight / 2);
  const QFont headerFont = HeaderFont();
  int written = 0;
  std::vector<double> rules;
  for (int page = 0; page < g.pages; ++page) {
    std::string& out = pdf.Content();
    out += "/GSa gs\n" + pdf.PageMatrix() + "q\n";
    if (!AddLaidOut(boldRun, QString::fromStdString(header_.left), headerFont, band, Qt::AlignLeft | Qt::AlignVCenter) ||
        !AddLaidOut(boldRun, QString::fromStdString(header_.centre), headerFont, band,
                    Qt::AlignHCenter | Qt::AlignVCenter) ||
        !AddLaidOut(boldRun, QString::fromStdString(header_.Right(page + 1)), headerFont, band,
                    Qt::AlignRight | Qt::AlignVCenter))
      return std::nullopt;
    out += "0 g\n";
    boldRun.Write(out, pdf, boldFont, g.scale);
    rules.clear();
    double right = 0;
    bool laidOut = true;
    WalkTablePage(
        g, page,
        [&](const QString& text, const QRectF& cell, bool isBold, bool alignRight) {
          CellRun& run = isBold ? boldRun : plainRun;
          if (!run.Add(text, cell, alignRight))
            laidOut = AddLaidOut(run, text, isBold ? bold : TableFont(), cell,
                                 (alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter) &&
                      laidOut;
        },
        rules, right);
    if (!laidOut) return std::nullopt;
    // The rules in the grey of Qt::gray, as thin as the device draws, in its dots.
    const QColor grey(Qt::gray);
    for (double part : {grey.redF(), grey.greenF(), grey.blueF()}) printing::PdfPages::Cut9(out, part);
    out += "RG 0 w 2 J 2 j\n";
    for (double at : rules) {
      printing::PdfPages::Cut9(out, g.content.left() * g.scale);
      printing::PdfPages::Cut9(out, at * g.scale);
      out += "m ";
      printing::PdfPages::Cut9(out, right * g.scale);
      printing::PdfPages::Cut9(out, at * g.scale);
      out += "l\n";
    }
    out += "S\n";
    boldRun.Write(out, pdf, boldFont, g.scale);
    plainRun.Write(out, pdf, plainFont, g.scale);
    out += "Q\n";
    if (!pdf.EndPage()) break;
    ++written;
    if (progress && !progress(written, g.pages)) break;
  }
  if (!pdf.Close()) return -1;
  return written;
}

void PrintDocument::PaintReportPage(QPainter& painter, const Geometry& g, QTextDocument& laidOut, int page) const {
  VelmoraReport::PaintPage(painter, laidOut, g.content, page);
}

int PrintDocument::Paint(QPagedPaintDevice& device, const std::function<bool(int, int)>& progress) const {
  if (table_ != nullptr)
    if (auto* printer = dynamic_cast<QPrinter*>(&device); printer != nullptr && WritesPdfItself(*printer))
      if (const std::optional<int> written = WriteTablePdf(*printer, progress)) return *written;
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
