// Painting the editor chart.
#include "editors/framework/TableChart.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ComponentFields.h"

namespace velmoraui::editors {

namespace {

/// Round step of about a fifth of the span.
double NiceStep(double span) {
  // Written as !(span > 0) so that NaN is caught along with zero and negative spans, before the
  // logarithm below would see them.
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // f is raw scaled to between 1 and 10, then taken to 1, 2, 5 or 10: a span of 34 gives raw 6.8
  // and step 5, a span of 37 gives raw 7.4 and step 10. The span then holds between 3 and 7.5
  // steps.
  const double f = raw / magnitude;
  return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * magnitude;
}

}  // namespace

// Takes the smallest stride whose ticks are at least a label apart: labels of 50 on a spacing of
// 20 give 3. The stride stops at the number of ticks, which ends the loop for a spacing of 0, and
// is at least 1, so paintEvent can divide by it.
int TableChart::LabelStride(double labelSize, double spacing, int ticks) {
  int stride = 1;
  while (stride < ticks && spacing * stride < labelSize) ++stride;
  return stride;
}

TableChart::TableChart(QWidget* parent) : QWidget(parent) {
  // paintEvent draws no background of its own, so the white comes from this fill with the
  // palette's Window colour.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setMinimumSize(160, 120);
}

void TableChart::SetSeries(std::vector<Series> series) {
  series_ = std::move(series);
  // The colour is settled here by index and kept in the series, so painting and SeriesColour agree
  // on it.
  for (std::size_t i = 0; i < series_.size(); ++i)
    if (!series_[i].colour.isValid()) series_[i].colour = AutoColour(i);
  update();
}

QColor TableChart::SeriesColour(std::size_t i) const {
  return i < series_.size() ? series_[i].colour : AutoColour(i);
}

QColor TableChart::AutoColour(std::size_t i) {
  static const QColor kColours[] = {QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(0, 128, 0),
                                    QColor(255, 128, 0), QColor(128, 0, 128), QColor(0, 128, 128),
                                    QColor(128, 64, 0),  QColor(255, 0, 255), QColor(64, 64, 64)};
  // The colours repeat after the ninth, so index 9 is blue again.
  return kColours[i % (sizeof(kColours) / sizeof(kColours[0]))];
}

void TableChart::SetTitles(const QString& title, const QString& xTitle, const QString& yTitle) {
  title_ = title;
  xTitle_ = xTitle;
  yTitle_ = yTitle;
  update();
}

// grab() renders the widget through paintEvent, so the picture has the widget's current size.
bool TableChart::SavePng(const QString& path) { return grab().save(path, "PNG"); }

std::vector<TableChart::Tick> TableChart::Ticks(double from, double to, double step) {
  std::vector<Tick> ticks;
  if (!(step > 0) || !std::isfinite(from / step) || !std::isfinite(to / step) || (to - from) / step >= 100) return ticks;
  // Each tick is a whole number of steps, so that the one at zero is 0 and not what adding steps leaves.
  for (double k = std::round(from / step); k * step <= to + step * 1e-9; ++k) {
    // The loop's margin of a billionth of a step keeps the last tick when rounding puts it just
    // past the end: 3 * 0.1 is slightly more than 0.3.
    const double at = k * step;
    ticks.push_back({at, QString::fromStdString(velmora::ShownNumberText(at, velmora::kSignificantDecimals))});
  }
  return ticks;
}

// Works in a fixed order, as each stage needs the one before: the range of the data, round steps
// and limits, ticks, margins measured from the tick labels, then titles, grid, frame and curves.
void TableChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm = painter.fontMetrics();
  const int th = fm.height();

  // The limits start reversed, so the first finite point sets all four; with no such point x0
  // stays above x1 and the axes fall back to 0 to 1.
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const Series& s : series_)
    for (const QPointF& p : s.points) {
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      x0 = std::min(x0, p.x());
      x1 = std::max(x1, p.x());
      y0 = std::min(y0, p.y());
      y1 = std::max(y1, p.y());
    }
  if (!(x0 <= x1)) x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  // Points sharing one value get a span for map to divide by: 5 alone becomes 4.5 to 5.5, which
  // the rounding below widens to 4.4 to 5.6 in steps of 0.2.
  if (x1 - x0 <= 0) x0 -= 0.5, x1 += 0.5;
  if (y1 - y0 <= 0) y0 -= 0.5, y1 += 0.5;
  const double sx = NiceStep(x1 - x0), sy = NiceStep(y1 - y0);
  // Both limits move outwards to whole steps, so that the outer ticks lie on the frame: 3 to 37
  // with step 5 becomes 0 to 40.
  x0 = std::floor(x0 / sx) * sx, x1 = std::ceil(x1 / sx) * sx;
  y0 = std::floor(y0 / sy) * sy, y1 = std::ceil(y1 / sy) * sy;
  const std::vector<Tick> xTicks = Ticks(x0, x1, sx), yTicks = Ticks(y0, y1, sy);

  // The tick labels are in the axis font; the plot leaves room for the widest y label on its left and for
  // half of the last x label, which is centred on the right edge.
  QFont axisFont = painter.font();
  axisFont.setPointSize(10);
  const QFontMetrics axisMetrics(axisFont, this);
  const int ath = axisMetrics.height();
  int yLabelWidth = axisMetrics.horizontalAdvance(QStringLiteral("0"));
  for (const Tick& t : yTicks) yLabelWidth = std::max(yLabelWidth, axisMetrics.horizontalAdvance(t.text));
  const int lastXHalf = xTicks.empty() ? 0 : (axisMetrics.horizontalAdvance(xTicks.back().text) + 1) / 2;
  const double left = 8 + th + 4 + yLabelWidth + 4;
  const double right = width() - std::max(12, lastXHalf + 4);
  const QRectF plot(QPointF(left, 8 + th + 4), QPointF(right, height() - 2 * ath - 10));
  painter.drawText(QRectF(0, 4, width(), th), Qt::AlignHCenter, title_);
  painter.setFont(axisFont);
  painter.drawText(QRectF(plot.left(), height() - ath - 4, plot.width(), ath), Qt::AlignHCenter, xTitle_);
  // Turned by -90 degrees, the painter's x axis runs up the widget, so the title's width is the
  // plot's height. Without the restore everything after it would be drawn turned too.
  painter.save();
  painter.translate(6, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), ath), Qt::AlignHCenter, yTitle_);
  painter.restore();
  // A widget too small for a plot shows its titles only; the label spacings below count on a
  // positive plot size.
  if (plot.width() < 4 || plot.height() < 4) return;

  const auto map = [&](QPointF p) {
    // Widget y grows downwards, so y values are measured up from the bottom edge: y0 lands on the
    // bottom and y1 on the top.
    return QPointF(plot.left() + (p.x() - x0) / (x1 - x0) * plot.width(),
                   plot.bottom() - (p.y() - y0) / (y1 - y0) * plot.height());
  };

  // A label that would run into the one before it is left out, every label of a kept stride drawn.
  const QPen gridPen(QColor(200, 200, 200), 1);
  int xStride = 1;
  if (xTicks.size() > 1) {
    int widest = 0;
    for (const Tick& t : xTicks) widest = std::max(widest, axisMetrics.horizontalAdvance(t.text));
    const int intervals = static_cast<int>(xTicks.size()) - 1;
    // Two blanks are added to the widest label as a gap. Nine ticks on 320 pixels are 40 apart, so
    // a label of 60 with its gap gives stride 2 and labels on every other tick.
    xStride = LabelStride(widest + axisMetrics.horizontalAdvance(QStringLiteral("  ")), plot.width() / intervals, intervals);
  }
  for (std::size_t i = 0; i < xTicks.size(); ++i) {
    const Tick& t = xTicks[i];
    const double px = map({t.at, y0}).x();
    painter.setPen(gridPen);
    painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    if (i % xStride != 0) continue;
    painter.setPen(Qt::black);
    const double w = axisMetrics.horizontalAdvance(t.text) + 2;
    painter.drawText(QRectF(px - w / 2, plot.bottom() + 2, w, ath), Qt::AlignHCenter, t.text);
  }
  const int yIntervals = std::max(1, static_cast<int>(yTicks.size()) - 1);
  const int yStride = LabelStride(ath * 1.2, plot.height() / yIntervals, yIntervals);
  for (std::size_t i = 0; i < yTicks.size(); ++i) {
    const Tick& t = yTicks[i];
    const double py = map({x0, t.at}).y();
    painter.setPen(gridPen);
    painter.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    if (i % yStride != 0) continue;
    painter.setPen(Qt::black);
    painter.drawText(QRectF(plot.left() - 4 - yLabelWidth - 2, py - ath / 2.0, yLabelWidth + 2, ath),
                     Qt::AlignRight | Qt::AlignVCenter, t.text);
  }
  painter.setPen(Qt::black);
  painter.drawRect(plot);

  // Markers reach 2 pixels around their point, so the clip leaves 4 pixels beyond the frame for
  // those on its edge.
  painter.setClipRect(plot.adjusted(-4, -4, 4, 4));
  for (const Series& s : series_) {
    painter.setPen(QPen(s.colour, 1));
    QPainterPath path;
    bool started = false;
    for (const QPointF& p : s.points) {
      // A point that is not finite is passed over without ending the path, so the line joins its
      // neighbours directly.
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      const QPointF q = map(p);
      if (started)
        path.lineTo(q);
      else
        path.moveTo(q), started = true;
    }
    painter.drawPath(path);
    // The brush is set only after the path is drawn, as drawPath would fill the curve with it, and
    // is taken away again for the next series.
    painter.setBrush(s.colour);
    for (const QPointF& p : s.points)
      if (std::isfinite(p.x()) && std::isfinite(p.y())) painter.drawRect(QRectF(map(p) - QPointF(2, 2), QSizeF(4, 4)));
    painter.setBrush(Qt::NoBrush);
  }
}

}  // namespace velmoraui::editors
