// Painting of a plot scene: layout, frame and grid, labels and captions, title, zoom caption, traces.
#include "results/view/PlotCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <QPen>

#include <cmath>
#include <optional>

#include "platform/NumberText.h"
#include "results/NumberDisplay.h"

namespace velmoraui {
namespace {

using plot::kPlotHeight;
using plot::kPlotWidth;

// Turns a plot scene into QPainter calls on whatever device the painter has. Paint clears the area
// to white, asks Layout for the margins and the two scale factors, then runs DrawGrid and
// DrawLines with that layout. Positions stay in plot units, with Y growing upwards, and become
// device units through the layout only when something is drawn. Layout measures the same label
// font that DrawGrid writes with, so the margins follow the size of the text on the device in use.
// The traces come last and lie over the grid.
QFont LabelFont() {
  QFont f = QGuiApplication::font();
  f.setPointSizeF(8);
  f.setBold(false);
  return f;
}

QFont TitleFont() {
  QFont f = QGuiApplication::font();
  f.setPointSizeF(10);
  f.setBold(true);
  return f;
}

QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

/// A tick's value in its axis's number format (significant digits for a format that gives them all), a
/// value next to a multiple of the tick step written as that multiple.
std::string Formatted(double v, const std::string& frmt, double step = 0) { return DisplayNumberText(v, frmt, step); }

/// Draws text with its top left corner at a plot point.
class TextWriter {
public:
  TextWriter(QPainter& p, const plot::PlotLayout& l) : p_(p), l_(l) {}
  // Must be called before any measuring or writing: the metrics do not exist until a font has been
  // chosen. They are taken for the painter's own device, so sizes fit a page as well as a screen.
  void Use(const QFont& font, QColor colour) {
    p_.setFont(font);
    p_.setPen(QPen(colour));
    fm_.emplace(font, p_.device());
  }
  // Device width divided by the scale, so the result can be mixed with plot positions: 80 device
  // units at a kx of 0.05 are 1600 plot units.
  double Width(const QString& s) const { return fm_->horizontalAdvance(s) / l_.kx; }
  double Height(const QString& s) const { return fm_->boundingRect(s).height() / l_.ky; }
  double LineHeight() const { return fm_->height() / l_.ky; }
  void At(double x, double y, const QString& s) {
    // drawText takes the baseline, so the ascent is added to get from the wanted top edge down to
    // it.
    p_.drawText(QPointF(l_.DeviceX(x), l_.DeviceY(y) + fm_->ascent()), s);
  }

private:
  QPainter& p_;
  const plot::PlotLayout& l_;
  std::optional<QFontMetricsF> fm_;
};

void DrawGrid(QPainter& p, const plot::PlotLayout& l, const plot::PlotScene& s) {
  const auto dev = [&l](double x, double y) { return QPointF(l.DeviceX(x), l.DeviceY(y)); };
  TextWriter text(p, l);
  text.Use(LabelFont(), Qt::black);
  const double h8 = l.digitH;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 0, Qt::SolidLine));
  p.drawRect(QRectF(dev(0, kPlotHeight), dev(kPlotWidth, 0)));
  p.setPen(QPen(Qt::black, 0, Qt::DotLine));
  const plot::ZoomState& z = s.zoom;
  const int32_t gX = plot::GridDivisions(z.zoomX), gY = plot::GridDivisions(z.zoomY);
  const auto gridX = [&](int32_t k) { return (k * kPlotWidth / (10.0 * gX) - z.panX) * z.zoomX; };
  const auto gridY = [&](int32_t k) { return (k * kPlotHeight / (10.0 * gY) - z.panY) * z.zoomY; };
  // The loop leaves out both end lines, which the frame already draws; the label loops below
  // include them.
  for (int32_t k = 1; k < 10 * gX; ++k) {
    const double x = gridX(k);
    if (plot::PointInPlotExact(x, 0)) p.drawLine(dev(x, 0), dev(x, kPlotHeight));
  }
  for (int32_t k = 1; k < 10 * gY; ++k) {
    const double y = gridY(k);
    if (plot::PointInPlotExact(0, y)) p.drawLine(dev(0, y), dev(kPlotWidth, y));
  }

  // X tick labels and caption in the X channel's own colour.
  const plot::AxisText& xa = s.xAxis;
  text.Use(LabelFont(), ToQColor(xa.colour));
  // The value between two neighbouring ticks: a range of 0 to 100 with gX 2 gives steps of 5, so
  // tick 3 reads 15.
  const double xStep = (xa.max - xa.min) / 10 / gX;
  for (int32_t k = 0; k <= 10 * gX; ++k) {
    const double x = gridX(k);
    if (plot::PointInPlotExact(x, 0)) text.At(x - 20, -h8 / 2, Text(Formatted(xa.min + k * xStep, xa.frmt, xStep)));
  }
  const QString caption = Text(xa.shortName + " [" + xa.unitsName + "]");
  text.At(5000 - text.Width(caption) / 2, -2 * h8, caption);

  // The axes of the first four traces, each in its label column.
  for (std::size_t i = 0; i < s.yAxes.size() && i < static_cast<std::size_t>(plot::kAxisTraces); ++i) {
    const plot::AxisText& ya = s.yAxes[i];
    const double left = l.columnLeft[i + 1];
    text.Use(LabelFont(), ToQColor(ya.colour));
    const double yStep = (ya.max - ya.min) / 10 / gY;
    for (int32_t k = 0; k <= 10 * gY; ++k) {
      const double y = gridY(k);
      if (plot::PointInPlotExact(0, y)) text.At(left, y + h8 / 2, Text(Formatted(ya.min + k * yStep, ya.frmt, yStep)));
    }
    // The page's lower edge is at minus the bottom margin, so the units stand one text height
    // below the short name written next.
    text.At(left, 1.5 * h8 - l.margins.bottom, Text("[" + ya.unitsName + "]"));
    text.At(left, 2.5 * h8 - l.margins.bottom, Text(ya.shortName));
  }

  text.Use(TitleFont(), Qt::black);
  if (!s.title.empty()) {
    const QString title = Text(s.title);
    text.At(5000 - text.Width(title) / 2, (2 * text.Height("0") + l.margins.top) / 2 + kPlotHeight, title);
  }
  if (z.zoomX != 1 || z.zoomY != 1) {
    const QString zoomCaption = " ZOOM x " + Text(Formatted(plot::ZoomCaptionFactor(z), "0.0"));
    // The title font is still selected here while the caption is drawn in the smaller label font,
    // so the box is measured from the text less its last two characters.
    const double w = text.Width(zoomCaption.left(zoomCaption.size() - 2));
    const double h = text.Height("Z");
    p.setBrush(ToQColor(0x80FFFF));
    p.setPen(QPen(Qt::black, 0, Qt::SolidLine));
    p.drawRect(QRectF(dev(1, kPlotHeight), dev(w, kPlotHeight - h)));
    text.Use(LabelFont(), Qt::black);
    text.At(1, kPlotHeight, zoomCaption);
  }
}

void DrawLines(QPainter& p, const plot::PlotLayout& l, const plot::PlotScene& s) {
  // Keeps thick lines equally thick on paper and on screen: 3 units at 96 dpi become 3 * 12.5 =
  // 37.5 units at 1200 dpi.
  const double dpiScale = p.device() != nullptr ? p.device()->logicalDpiX() / 96.0 : 1.0;
  const double markerRadius = 25 * l.kx;
  // A polyline of one connected stretch. Points closer than half a device unit to the last one kept add
  // nothing a pen of one unit shows: they are passed over, and the stretch's last point is always kept.
  QPolygonF run;
  QPointF tail;
  bool tailPending = false;
  std::vector<QPointF> markers;
  const auto flush = [&] {
    // Puts back the end point that thinning held over; without it a stretch would stop short of
    // its last state.
    if (tailPending) run.append(tail);
    tailPending = false;
    if (run.size() >= 2) p.drawPolyline(run);
    run.clear();
  };
  for (const plot::TraceLine& line : s.lines) {
    if (!line.x || !line.y) continue;
    const int32_t n = static_cast<int32_t>(std::min(line.x->size(), line.y->size()));
    // States count from 1. A range left at 0 to 0 gives first 1 and last 0 and is skipped, as is a
    // single state, which has no segment.
    const int32_t first = std::max(line.first, 1), last = std::min(line.last, n);
    if (last <= first) continue;
    QPen pen(ToQColor(line.colour), s.thickLines ? 3 * dpiScale : 0, Qt::SolidLine);
    // A cosmetic pen of width 0 stays one device pixel wide at any resolution; the thick pen must
    // scale instead.
    pen.setCosmetic(!s.thickLines);
    p.setPen(pen);
    p.setBrush(Qt::white);
    markers.clear();
    const double* xs = line.x->data();
    const double* ys = line.y->data();
    const auto point = [&](int32_t st) {
      return plot::Point{line.sx.ToPlot(xs[st - 1]), line.sy.ToPlot(ys[st - 1])};
    };
    const auto segment = [&](plot::Point a, plot::Point b) {
      const QPointF da(l.DeviceX(a.x), l.DeviceY(a.y)), db(l.DeviceX(b.x), l.DeviceY(b.y));
      const QPointF& end = tailPending ? tail : (run.isEmpty() ? da : run.back());
      // A segment that does not start where the last one ended, as after leaving the frame or
      // after a gap, closes the stretch and begins a new one.
      if (run.isEmpty() || end != da) {
        flush();
        run.append(da);
      }
      // The distance is taken from the last point kept, not from the held one, so small steps add
      // up: after 10.0, a point at 10.3 is held, and one at 10.6 is kept and replaces it.
      if (std::fabs(db.x() - run.back().x()) < 0.5 && std::fabs(db.y() - run.back().y()) < 0.5) {
        tail = db;
        tailPending = true;
      } else {
        run.append(db);
        tailPending = false;
      }
      if (s.markers) markers.push_back(db);
    };
    plot::Point p0 = point(first);
    bool finite0 = std::isfinite(p0.x) && std::isfinite(p0.y);
    bool in0 = finite0 && plot::PointInPlot(p0.x, p0.y);
    for (int32_t st = first + 1; st <= last; ++st) {
      const plot::Point p1 = point(st);
      const bool finite1 = std::isfinite(p1.x) && std::isfinite(p1.y);
      const bool in1 = finite1 && plot::PointInPlot(p1.x, p1.y);
      if (finite0 && finite1) {  // a value that is not finite breaks the trace
        plot::Point entry, exit;
        if (in0 && in1) {
          segment(p0, p1);
        } else if (in0) {
          // One end lies inside, so exactly one crossing of the frame is expected; any other
          // answer draws nothing.
          if (plot::ClipSegment(p0, p1, entry, exit) == 1) segment(p0, exit);
        } else if (in1) {
          if (plot::ClipSegment(p0, p1, entry, exit) == 1) segment(entry, p1);
        } else if (plot::ClipSegment(p0, p1, entry, exit) == 2) {
          // Both ends lie outside, yet the segment can still cut across the frame. It is drawn
          // between its two crossings.
          segment(entry, exit);
        }
      }
      p0 = p1;
      finite0 = finite1;
      in0 = in1;
    }
    flush();
    // Drawn after the whole trace, so the white discs cover the line beneath them.
    for (const QPointF& m : markers) p.drawEllipse(m, markerRadius, markerRadius);
  }
}

}  // namespace

QColor ToQColor(int32_t c) {
  // Red is in the lowest byte: 0x80FFFF gives red 255, green 255 and blue 128, the light yellow
  // behind the zoom caption.
  const auto u = static_cast<uint32_t>(c);
  return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

plot::PlotLayout PlotCanvas::Layout(QPainter& painter, QSizeF size) {
  plot::PlotLayout l;
  const QFontMetricsF fm(LabelFont(), painter.device());
  const double w = fm.horizontalAdvance("0"), h = fm.height();
  // The early return comes before valid is set, which tells Paint to stop after the background.
  if (!plot::PageMargins(w, h, size.width(), size.height(), l.margins)) return l;
  // Device units for each plot unit, with the margins counted in plot units too, so plot and
  // margins together fill the device exactly.
  l.kx = size.width() / (l.margins.left + kPlotWidth + l.margins.right);
  l.ky = size.height() / (l.margins.top + kPlotHeight + l.margins.bottom);
  l.digitW = w / l.kx;
  l.digitH = h / l.ky;
  const double L = l.margins.left, R = l.margins.right, dw = l.digitW;
  l.columnLeft[0] = 0;
  l.columnWidth[0] = 0;
  // Columns 1 and 2 share the left margin, 3 and 4 the right one. With L 1200 and a digit width of
  // 100, column 2 runs from -1100 to -600 and column 1 from -600 to 0, so they meet without
  // overlapping.
  l.columnLeft[1] = -L / 2;
  l.columnWidth[1] = L / 2;
  l.columnLeft[2] = dw - L;
  l.columnWidth[2] = L / 2 - dw;
  l.columnLeft[3] = kPlotWidth + 2 * dw;
  l.columnWidth[3] = R / 2 - 2 * dw;
  l.columnLeft[4] = kPlotWidth + R / 2;
  l.columnWidth[4] = l.columnWidth[3];
  l.valid = true;
  return l;
}

plot::PlotLayout PlotCanvas::Paint(QPainter& painter, QSizeF size, const plot::PlotScene& scene) {
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  if (!scene.drawn) return plot::PlotLayout{};
  const plot::PlotLayout layout = Layout(painter, size);
  if (!layout.valid) return layout;
  // The grid and traces change pen, brush and font; the caller gets its painter back with its own
  // settings.
  painter.save();
  DrawGrid(painter, layout, scene);
  DrawLines(painter, layout, scene);
  painter.restore();
  return layout;
}

}  // namespace velmoraui
