// Painting the editor chart.
#include "editors/framework/TableChart.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmoraui::editors {

namespace {

/// Round step of about a fifth of the span.
double NiceStep(double span) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / 5;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / magnitude;
  return (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * magnitude;
}

}  // namespace

QString TableChart::TickLabel(double value, double step) {
  if (!(step > 0) || !std::isfinite(step)) return QString::number(value, 'g', 6);
  const double k = std::round(value / step);
  if (std::fabs(value - k * step) <= 1e-9 * step) value = k * step;
  if (std::fabs(value) < 1e-12 * step) value = 0;
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 9);
  return QString::number(value, 'f', decimals);
}

int TableChart::LabelStride(double labelSize, double spacing, int ticks) {
  int stride = 1;
  while (stride < ticks && spacing * stride < labelSize) ++stride;
  return stride;
}

TableChart::TableChart(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setMinimumSize(160, 120);
}

void TableChart::SetSeries(std::vector<Series> series) {
  series_ = std::move(series);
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
  return kColours[i % (sizeof(kColours) / sizeof(kColours[0]))];
}

void TableChart::SetTitles(const QString& title, const QString& xTitle, const QString& yTitle) {
  title_ = title;
  xTitle_ = xTitle;
  yTitle_ = yTitle;
  update();
}

bool TableChart::SavePng(const QString& path) { return grab().save(path, "PNG"); }

void TableChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm = painter.fontMetrics();
  const int th = fm.height();
  const QRectF plot(QPointF(8 + th + 48, 8 + th + 4), QPointF(width() - 12, height() - 8 - 2 * th - 8));
  painter.drawText(QRectF(0, 4, width(), th), Qt::AlignHCenter, title_);
  QFont axisFont = painter.font();
  axisFont.setPointSize(10);
  painter.setFont(axisFont);
  painter.drawText(QRectF(plot.left(), height() - th - 4, plot.width(), th), Qt::AlignHCenter, xTitle_);
  painter.save();
  painter.translate(6, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), th), Qt::AlignHCenter, yTitle_);
  painter.restore();
  if (plot.width() < 4 || plot.height() < 4) return;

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
  if (x1 - x0 <= 0) x0 -= 0.5, x1 += 0.5;
  if (y1 - y0 <= 0) y0 -= 0.5, y1 += 0.5;
  const double sx = NiceStep(x1 - x0), sy = NiceStep(y1 - y0);
  x0 = std::floor(x0 / sx) * sx, x1 = std::ceil(x1 / sx) * sx;
  y0 = std::floor(y0 / sy) * sy, y1 = std::ceil(y1 / sy) * sy;
  const auto map = [&](QPointF p) {
    return QPointF(plot.left() + (p.x() - x0) / (x1 - x0) * plot.width(),
                   plot.bottom() - (p.y() - y0) / (y1 - y0) * plot.height());
  };

  const bool gridDrawable = std::isfinite((x1 - x0) / sx) && std::isfinite((y1 - y0) / sy) &&
                            (x1 - x0) / sx < 100 && (y1 - y0) / sy < 100;
  // Ticks counted from the axis start, so that no sum of steps leaves a remnant beside a round value (a
  // tick at zero reads 0), labelled with the decimals of the step; a label that would run into the one
  // before it is left out, every label of a kept stride drawn.
  const int xTicks = gridDrawable ? static_cast<int>(std::lround((x1 - x0) / sx)) : -1;
  const int yTicks = gridDrawable ? static_cast<int>(std::lround((y1 - y0) / sy)) : -1;
  const QFontMetrics lfm = painter.fontMetrics();
  const auto label = [](double v, double step) { return TickLabel(v, step); };
  int xStride = 1;
  if (xTicks > 0) {
    double widest = 0;
    for (int i = 0; i <= xTicks; ++i) widest = std::max<double>(widest, lfm.horizontalAdvance(label(x0 + i * sx, sx)));
    xStride = LabelStride(widest + lfm.horizontalAdvance(QStringLiteral("  ")), plot.width() / xTicks, xTicks);
  }
  painter.setPen(QPen(QColor(200, 200, 200), 1));
  for (int i = 0; i <= xTicks; ++i) {
    const double x = x0 + i * sx;
    const double px = map({x, y0}).x();
    painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    if (i % xStride == 0) {
      painter.setPen(Qt::black);
      painter.drawText(QRectF(px - 40, plot.bottom() + 2, 80, th), Qt::AlignHCenter, label(x, sx));
    }
    painter.setPen(QPen(QColor(200, 200, 200), 1));
  }
  const int yStride = yTicks > 0 ? LabelStride(th * 1.2, plot.height() / yTicks, yTicks) : 1;
  for (int i = 0; i <= yTicks; ++i) {
    const double y = y0 + i * sy;
    const double py = map({x0, y}).y();
    painter.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    if (i % yStride == 0) {
      painter.setPen(Qt::black);
      painter.drawText(QRectF(plot.left() - 52, py - th / 2.0, 48, th), Qt::AlignRight | Qt::AlignVCenter, label(y, sy));
    }
    painter.setPen(QPen(QColor(200, 200, 200), 1));
  }
  painter.setPen(Qt::black);
  painter.drawRect(plot);

  painter.setClipRect(plot.adjusted(-4, -4, 4, 4));
  for (const Series& s : series_) {
    painter.setPen(QPen(s.colour, 1));
    QPainterPath path;
    bool started = false;
    for (const QPointF& p : s.points) {
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) continue;
      const QPointF q = map(p);
      if (started)
        path.lineTo(q);
      else
        path.moveTo(q), started = true;
    }
    painter.drawPath(path);
    painter.setBrush(s.colour);
    for (const QPointF& p : s.points)
      if (std::isfinite(p.x()) && std::isfinite(p.y())) painter.drawRect(QRectF(map(p) - QPointF(2, 2), QSizeF(4, 4)));
    painter.setBrush(Qt::NoBrush);
  }
}

}  // namespace velmoraui::editors
