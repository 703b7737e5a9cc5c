/*
 * Builds the report once as a ReportDocument and turns that one source into the on-screen text,
 * the page layouts, the RTF and the plain text. DisplayReport replaces document_; rendering,
 * copying and saving only read it, so they reflect the last report built. The box sets its tab
 * stops at its own resolution, while pages are measured at 96 units to the inch and the painter is
 * scaled to the device. Events of the inner box come through an event filter, which turns them
 * into signals or a copy.
 */
#include "results/view/VelmoraReport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace velmoraui {
namespace {

QFont ReportFont(bool bold) {
  QFont font(QStringLiteral("Arial"), 8);
  font.setStyleHint(QFont::SansSerif);
  font.setBold(bold);
  return font;
}

/// Paints the document's pieces into a text document at `dpi` (tab stops are in twips).
void RenderInto(const ReportDocument& doc, QTextDocument& target, double dpi) {
  target.clear();
  target.setDefaultFont(ReportFont(false));
  QTextCursor cursor(&target);
  QTextCharFormat plain;
  plain.setFont(ReportFont(false));
  QTextCharFormat bold = plain;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat current = plain;
  QTextBlockFormat block;
  QList<QTextOption::Tab> tabs;
  // A twip is 1/1440 inch, so a stop at 720 twips falls at 48 units when `dpi` is 96 and at 72
  // when it is 144.
  for (int twips : kReportTabStops) tabs.append(QTextOption::Tab(twips * dpi / 1440.0, QTextOption::LeftTab));
  cursor.beginEditBlock();
  cursor.setBlockFormat(block);
  bool tabbed = false;  // the current paragraph runs on the tab stops
  for (const ReportDocument::Piece& p : doc.Pieces()) {
    switch (p.kind) {
      case ReportDocument::Kind::Text: cursor.insertText(QString::fromStdString(p.text), current); break;
      // Bold and Plain only switch the format for the text that follows. The switch outlasts a
      // paragraph end, because Par passes `current` on to the new block.
      case ReportDocument::Kind::Bold: current = bold; break;
      case ReportDocument::Kind::Plain: current = plain; break;
      case ReportDocument::Kind::Par:
        cursor.insertBlock(block, current);
        tabbed = false;
        break;
      case ReportDocument::Kind::Tab: {
        // The stops go onto a paragraph at its first tab only. Par starts the next one from the
        // bare `block` format, so the flag must be cleared there or later paragraphs would get no
        // stops.
        if (!tabbed) {
          QTextBlockFormat withTabs = cursor.blockFormat();
          withTabs.setTabPositions(tabs);
          cursor.setBlockFormat(withTabs);
          tabbed = true;
        }
        cursor.insertText(QStringLiteral("\t"), current);
        break;
      }
    }
  }
  cursor.endEditBlock();
}

/// Page layouts measure their text at 96 dots per inch, the logical units the pages are painted in.
QPaintDevice& LogicalPageDevice() {
  // Layouts keep a pointer to their paint device, so it has to outlive them. One pixel is enough,
  // since only the resolution is used.
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    // 96 dots / 0.0254 m = 3779.5, rounded up to a whole number.
    image.setDotsPerMeterX(3780);  // 96 dots per inch
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return device;
}

constexpr double kLogicalDpi = 96.0;

}  // namespace

VelmoraReport::VelmoraReport(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent)
    : QWidget(parent), channels_(channels), units_(units) {
  box_ = new QTextEdit(this);
  box_->setReadOnly(true);
  box_->setLineWrapMode(QTextEdit::NoWrap);
  box_->setContextMenuPolicy(Qt::NoContextMenu);  // the host shows the View menu on RightClick
  box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Mouse events reach the viewport and key presses the box itself, so both need the filter.
  box_->viewport()->installEventFilter(this);
  box_->installEventFilter(this);
  box_->setGeometry(rect());
}

VelmoraReport::~VelmoraReport() {
  QTextEdit* box = box_;
  // Cleared before the delete, so that eventFilter returns at once for events sent while the box
  // is torn down.
  box_ = nullptr;
  delete box;
}

void VelmoraReport::DisplayReport(const platform::DoubleArray& results, const ReportContext& context) {
  DisplayReport(velmora::ResultsView::Of(results), context);
}

void VelmoraReport::DisplayReport(const velmora::ResultsView& results, const ReportContext& context) {
  // Statistics and report are finished before document_ is assigned. If either call throws, the
  // old report stays and Render is not reached.
  const std::vector<ChannelStatistics> stats = PostProcessStats(channels_, results);
  document_ = BuildReport(context, channels_, units_, results, stats);
  Render();
}

void VelmoraReport::Render() {
  // Filled apart from the box and laid out once when the box takes it.
  auto* shown = new QTextDocument(box_);
  shown->setUndoRedoEnabled(false);
  RenderInto(document_, *shown, box_->logicalDpiX());
  QTextDocument* old = box_->document();
  const bool ours = old != nullptr && old->parent() == box_;  // the box deletes its own first document itself
  box_->setDocument(shown);
  // Deleted only after the box has taken the new document, as it uses the old one until then.
  if (ours) delete old;
}

QTextDocument* VelmoraReport::RenderDocument() const { return box_->document(); }

void VelmoraReport::Copy() const {
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(PlainText()));
  const QByteArray rtf = QByteArray::fromStdString(TextRTF());
  mime->setData(QStringLiteral("text/rtf"), rtf);
  mime->setData(QStringLiteral("application/rtf"), rtf);
  // The clipboard takes ownership of the mime data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(mime);
}

std::unique_ptr<QTextDocument> VelmoraReport::PageDocument(QSizeF page) const {
  auto doc = std::make_unique<QTextDocument>();
  doc->setUndoRedoEnabled(false);
  // Set before the text goes in, so that it is measured at 96 dots per inch whatever the screen.
  doc->documentLayout()->setPaintDevice(&LogicalPageDevice());
  RenderInto(document_, *doc, kLogicalDpi);
  doc->setPageSize(page);
  return doc;
}

std::unique_ptr<QTextDocument> VelmoraReport::LaidOutForPages(const QTextDocument& document, QSizeF page) {
  // The clone leaves the source's layout alone and has no parent, so the caller owns it. Positions
  // stored in the formats, such as tab stops, are copied and not worked out anew as in
  // PageDocument.
  std::unique_ptr<QTextDocument> doc(document.clone());
  doc->documentLayout()->setPaintDevice(&LogicalPageDevice());
  doc->setPageSize(page);
  return doc;
}

void VelmoraReport::PaintPage(QPainter& painter, QTextDocument& laidOut, const QRectF& content, int page) {
  painter.save();
  const double h = content.height();
  // Laid-out pages lie one below the other. For page 2 of height 1000 the document moves up by
  // 2000, and the clip, in document coordinates, runs from 2000 to 3000.
  painter.translate(content.left(), content.top() - page * h);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(0, page * h, content.width(), h);
  context.palette.setColor(QPalette::Text, Qt::black);
  painter.setClipRect(context.clip);
  laidOut.documentLayout()->draw(&painter, context);
  painter.restore();
}

bool VelmoraReport::Save(const QString& path) const {
  const QString ext = QFileInfo(path).suffix().toLower();
  // QSaveFile replaces the target only on commit, so an early return leaves an existing file as it
  // was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (ext == QLatin1String("pdf")) {
    {
      // Laid out and painted as the print preview pages it: text and tab stops in logical units of 96 to
      // the inch, the painter scaled to the writer's resolution.
      QPdfWriter pdf(&file);
      pdf.setPageSize(QPageSize(QPageSize::A4));
      pdf.setPageMargins(QMarginsF(20, 10, 10, 10), QPageLayout::Millimeter);
      // At 1200 dots per inch the scale is 12.5, and the 180 mm between the A4 margins come to
      // about 680 units.
      const double scale = std::max(1, pdf.logicalDpiX()) / kLogicalDpi;
      const QRectF content(0, 0, pdf.width() / scale, pdf.height() / scale);
      const std::unique_ptr<QTextDocument> doc = PageDocument(content.size());
      QPainter painter;
      if (!painter.begin(&pdf)) return false;
      const int pages = std::max(1, doc->pageCount());
      for (int page = 0; page < pages; ++page) {
        // The writer already stands on its first page, so a new one is asked for only from the
        // second on.
        if (page > 0 && !pdf.newPage()) return false;
        // Without the reset the scale would multiply from page to page, 12.5 and then 156.25.
        painter.resetTransform();
        painter.scale(scale, scale);
        PaintPage(painter, *doc, content, page);
      }
      painter.end();
    }
  } else {
    // An extension other than pdf or rtf, or none, gives plain text.
    const std::string text = ext == QLatin1String("rtf") ? TextRTF() : PlainText();
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
  }
  return file.commit();
}

bool VelmoraReport::eventFilter(QObject* watched, QEvent* event) {
  if (box_ == nullptr) return false;
  if (watched == box_->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      emit DblClick();
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      emit RightClick();
      return true;  // the View menu stands in for the box's own menu
    }
  } else if (watched == box_ && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    // Copies the whole report, not just the selection. Returning true keeps the box from putting
    // its own copy on the clipboard afterwards.
    Copy();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void VelmoraReport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  box_->setGeometry(rect());
}

}  // namespace velmoraui
