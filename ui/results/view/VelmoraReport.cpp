#include "results/view/VelmoraReport.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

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
  for (int twips : kReportTabStops) tabs.append(QTextOption::Tab(twips * dpi / 1440.0, QTextOption::LeftTab));
  cursor.beginEditBlock();
  cursor.setBlockFormat(block);
  bool tabbed = false;  // the current paragraph runs on the tab stops
  for (const ReportDocument::Piece& p : doc.Pieces()) {
    switch (p.kind) {
      case ReportDocument::Kind::Text: cursor.insertText(QString::fromStdString(p.text), current); break;
      case ReportDocument::Kind::Bold: current = bold; break;
      case ReportDocument::Kind::Plain: current = plain; break;
      case ReportDocument::Kind::Par:
        cursor.insertBlock(block, current);
        tabbed = false;
        break;
      case ReportDocument::Kind::Tab: {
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

}  // namespace

VelmoraReport::VelmoraReport(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent)
    : QWidget(parent), channels_(channels), units_(units) {
  box_ = new QTextEdit(this);
  box_->setReadOnly(true);
  box_->setLineWrapMode(QTextEdit::NoWrap);
  box_->setContextMenuPolicy(Qt::NoContextMenu);  // the host shows the View menu on RightClick
  box_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box_->viewport()->installEventFilter(this);
  box_->installEventFilter(this);
  box_->setGeometry(rect());
}

VelmoraReport::~VelmoraReport() {
  QTextEdit* box = box_;
  box_ = nullptr;
  delete box;
}

void VelmoraReport::DisplayReport(const platform::DoubleArray& results, const ReportContext& context) {
  DisplayReport(velmora::ResultsView::Of(results), context);
}

void VelmoraReport::DisplayReport(const velmora::ResultsView& results, const ReportContext& context) {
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
  if (ours) delete old;
}

QTextDocument* VelmoraReport::RenderDocument() const { return box_->document(); }

void VelmoraReport::Copy() const {
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(PlainText()));
  const QByteArray rtf = QByteArray::fromStdString(TextRTF());
  mime->setData(QStringLiteral("text/rtf"), rtf);
  mime->setData(QStringLiteral("application/rtf"), rtf);
  QApplication::clipboard()->setMimeData(mime);
}

bool VelmoraReport::Save(const QString& path) const {
  const QString ext = QFileInfo(path).suffix().toLower();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (ext == QLatin1String("pdf")) {
    {
      QPdfWriter pdf(&file);
      pdf.setResolution(300);
      pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
      QTextDocument doc;
      RenderInto(document_, doc, pdf.resolution());
      doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
      doc.print(&pdf);
    }
  } else {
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
