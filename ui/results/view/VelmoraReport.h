// The report view: the lap or manoeuvre report of the results shown (results/ReportBuilder.h), rendered
// from one document into a read-only QTextEdit for showing and printing, into RTF by our own writer and
// into plain text for copying and saving.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

#include "control/ResultsView.h"
#include "platform/SafeArray.h"
#include "results/COutputChannels.h"
#include "results/ReportBuilder.h"
#include "results/ReportDocument.h"

class QPainter;
class QTextDocument;
class QTextEdit;

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

class VelmoraReport : public QWidget {
  Q_OBJECT

public:
  VelmoraReport(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent = nullptr);
  ~VelmoraReport() override;

  /// Computes the statistics of the shown channels and shows the report of the context's run mode. A shown
  /// channel the results do not hold raises error 9 with the previous report left in place.
  void DisplayReport(const platform::DoubleArray& results, const ReportContext& context);
  void DisplayReport(const velmora::ResultsView& results, const ReportContext& context);

  /// The report as RTF ("" when empty) and as plain text.
  std::string TextRTF() const { return ToRtf(document_); }
  std::string PlainText() const { return ToPlainText(document_); }
  const ReportDocument& Document() const noexcept { return document_; }
  /// Puts the plain text and the RTF on the clipboard.
  void Copy() const;
  /// Saves the report as PDF, RTF or text by the path's extension; false when it could not be written.
  bool Save(const QString& path) const;
  /// The shown document.
  QTextDocument* RenderDocument() const;
  /// The report laid out for pages of `page` logical units (96 to the inch, whatever the screen's
  /// resolution), its tab stops in the same units, as the print preview and the PDF show it.
  std::unique_ptr<QTextDocument> PageDocument(QSizeF page) const;
  /// Lays a copy of a document out again at 96 dots per inch for pages of `page` logical units.
  static std::unique_ptr<QTextDocument> LaidOutForPages(const QTextDocument& document, QSizeF page);
  /// Paints page `page` (from 0) of a document laid out for pages into `content` [logical units of the
  /// painter].
  static void PaintPage(QPainter& painter, QTextDocument& laidOut, const QRectF& content, int page);
  QTextEdit* TextBox() const noexcept { return box_; }

signals:
  void DblClick();
  void RightClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Render();

  COutputChannels& channels_;
  const velmora::UnitsConverter& units_;
  ReportDocument document_;
  QTextEdit* box_ = nullptr;
};

}  // namespace velmoraui
