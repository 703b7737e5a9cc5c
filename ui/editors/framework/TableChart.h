// The XY chart beside an editor table: one line with markers per series, light grey grid lines, a
// title and axis titles, painted with QPainter. The table control fills it from its grid.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <vector>

namespace velmoraui::editors {

class TableChart : public QWidget {
public:
  explicit TableChart(QWidget* parent = nullptr);

  /// Every how many ticks a label is written, so that labels `labelSize` long [pixels] on ticks `spacing`
  /// apart do not run into each other.
  static int LabelStride(double labelSize, double spacing, int ticks);

  /// One curve.
  struct Series {
    std::vector<QPointF> points;
    QColor colour;
  };

  /// Replaces the curves; series without a colour take the automatic colour of their index.
  void SetSeries(std::vector<Series> series);
  const std::vector<Series>& AllSeries() const noexcept { return series_; }
  /// The pen colour of series i (from 0).
  QColor SeriesColour(std::size_t i) const;
  /// The automatic colour of the series index.
  static QColor AutoColour(std::size_t i);
  void SetTitles(const QString& title, const QString& xTitle, const QString& yTitle);
  const QString& Title() const noexcept { return title_; }
  const QString& XTitle() const noexcept { return xTitle_; }
  const QString& YTitle() const noexcept { return yTitle_; }
  /// Writes the chart as a PNG picture; true when written.
  bool SavePng(const QString& path);

  /// A grid line of an axis and its label.
  struct Tick {
    double at;
    QString text;  ///< six significant digits, a tick at zero "0"
  };
  /// The ticks from `from` to `to` (each a multiple of `step`), every `step`; none when there would be 100
  /// or more, or the step is not a positive finite number.
  static std::vector<Tick> Ticks(double from, double to, double step);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::vector<Series> series_;
  QString title_;
  QString xTitle_;
  QString yTitle_;
};

}  // namespace velmoraui::editors
