// The sweep graph's widget: the scene rendered once per drawing, the cursor and zoom box painted over it,
// mouse and keys handed to the graph in plot units, the clipboard copy and the PNG and PDF files.
#include "sweeps/graph/SweepGraphWidget.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

#include "results/view/PlotCanvas.h"
#include "shell/Caught.h"

namespace velmoraui {
namespace {

/// The graph's button of a Qt mouse button, or a set of them.
int32_t ButtonsOf(Qt::MouseButtons b) {
  // Each held button adds its own bit, so left and right together give 1 | 2 = 3. Buttons outside
  // these three share bit 8, which keeps such a press from arriving as 0, the value for no button
  // at all.
  int32_t out = 0;
  if (b & Qt::LeftButton) out |= eButtonLeft;
  if (b & Qt::RightButton) out |= eButtonRight;
  if (b & Qt::MiddleButton) out |= eButtonMiddle;
  if (b & ~(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) out |= 8;
  return out;
}

/// The Windows key code of a key the graph answers (0 for the others).
int32_t KeyCodeOf(const QKeyEvent& e) {
  // Qt reports one key for both plus keys and one for both minus keys; the keypad modifier tells
  // them apart, since their Windows codes differ (107 and 187 for plus).
  const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
  switch (e.key()) {
    case Qt::Key_Escape: return eKeyEscape;
    case Qt::Key_Left: return eKeyLeft;
    case Qt::Key_Right: return eKeyRight;
    case Qt::Key_Up: return eKeyUp;
    case Qt::Key_Down: return eKeyDown;
    case Qt::Key_Minus: return keypad ? eKeyNumMinus : eKeyMinus;
    case Qt::Key_Plus: return keypad ? eKeyNumPlus : eKeyPlus;
    case Qt::Key_Equal: return eKeyPlus;  // the plus key unshifted
    default: return 0;
  }
}

// The byte count is passed along, so the conversion does not depend on a terminating zero.
QString Text(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

SweepGraphWidget::SweepGraphWidget(const velmora::UnitsConverter& units, QWidget* parent)
    : QWidget(parent), graph_(units) {
  // Key events need focus, which this policy gives by click as well as by Tab.
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and the graph would not hear of
  // plain mouse movement.
  setMouseTracking(true);
  // Qt skips erasing the background; this holds only as long as paintEvent fills the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A new drawing rebuilds the image, while an overlay change only schedules a paint over the
  // image already there. Cursor moves therefore don't render the scene again.
  graph_.onRedraw = [this] { Render(); };
  graph_.onOverlay = [this] { update(); };
  graph_.onDblClick = [this] { emit DblClick(); };
  graph_.onRightClick = [this] { emit RightClick(); };
  graph_.onMouseMoveData = [this](double x, double y) { emit MouseMoveData(x, y); };
}

SweepGraphWidget::~SweepGraphWidget() {
  // The graph's events reach this widget only while it lives.
  graph_.onRedraw = nullptr;
  graph_.onOverlay = nullptr;
  graph_.onDblClick = nullptr;
  graph_.onRightClick = nullptr;
  graph_.onMouseMoveData = nullptr;
}

// Renews the cached image and its layout together, because the mouse handlers and the overlay
// convert between pixels and plot units with that layout. A widget without area drops both.
void SweepGraphWidget::Render() {
  try {
    const QSize s = size();
    if (s.width() <= 0 || s.height() <= 0) {
      image_ = QImage();
      layout_ = plot::PlotLayout{};
    } else {
      if (image_.size() != s) image_ = QImage(s, QImage::Format_RGB32);
      QPainter painter(&image_);
      layout_ = PlotCanvas::Paint(painter, QSizeF(s), graph_.Scene());
    }
  } catch (const std::exception& e) {
    // the drawing stays as far as it got
    LogCaught("SweepGraphWidget.Render", e);
  }
  // Stands outside the try, so a repaint is requested after a failed rendering too.
  update();
}

void SweepGraphWidget::Copy() const {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(image_);
}

// A PDF is painted anew from the scene at page size; any other extension gets the cached image as
// PNG. QSaveFile writes aside and replaces the target only on commit, so each early return leaves
// an existing file alone.
bool SweepGraphWidget::SavePicture(const QString& path) const {
  try {
    if (path.endsWith(".pdf", Qt::CaseInsensitive)) {
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly)) return false;
      {
        // The inner block matters: painter and writer are destroyed at its end, in that order,
        // which finishes the PDF before the file is committed.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&writer);
        if (!painter.isActive()) return false;
        PlotCanvas::Paint(painter, QSizeF(writer.width(), writer.height()), graph_.Scene());
      }
      return file.commit();
    }
    // There is no image until the widget has been rendered at a size with area.
    if (image_.isNull()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image_.save(&file, "PNG")) return false;
    return file.commit();
  } catch (...) {
    return false;
  }
}

// Paints in layers: white ground, cached drawing, zoom box, cursor lines, labels. Without a valid
// layout it stops after the drawing, since the overlay's plot units could not be placed.
void SweepGraphWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!image_.isNull()) p.drawImage(0, 0, image_);
  if (!layout_.valid) return;
  try {
    const plot::PlotLayout& l = layout_;
    // Pixels per twip, 1/1440 inch: at 96 dpi this is 1/15, so the 50 twips used below are about
    // 3.3 pixels.
    const double twip = logicalDpiX() / 1440.0;
    if (graph_.ZoomBoxShown()) {
      const plot::Point a = graph_.ZoomBoxFirst(), b = graph_.ZoomBoxLast();
      p.setPen(QPen(Qt::black, 0, Qt::DashDotLine));
      p.setBrush(QBrush(ToQColor(0xC0C0C0), Qt::Dense4Pattern));
      // The box may be dragged in any direction, so its corners are sorted first. Plot Y grows
      // upwards and device Y downwards, hence the larger Y gives the top edge.
      p.drawRect(QRectF(QPointF(l.DeviceX(std::min(a.x, b.x)), l.DeviceY(std::max(a.y, b.y))),
                        QPointF(l.DeviceX(std::max(a.x, b.x)), l.DeviceY(std::min(a.y, b.y)))));
    }
    const SweepGraphCursor& c = graph_.Cursor();
    if (!c.shown) return;
    p.setPen(QPen(ToQColor(0xC0C0C0), 0));
    p.drawLine(QPointF(l.DeviceX(c.x), l.DeviceY(0)), QPointF(l.DeviceX(c.x), l.DeviceY(plot::kPlotHeight)));
    p.drawLine(QPointF(l.DeviceX(0), l.DeviceY(c.y)), QPointF(l.DeviceX(plot::kPlotWidth), l.DeviceY(c.y)));
    QFont font = QGuiApplication::font();
    font.setPointSizeF(7);
    const QFontMetricsF fm(font, this);
    const double labelH = fm.height() + 2;
    // A label: left edge, top, width (0: its text's), colour, border, underline.
    const auto label = [&](const std::string& text, double left, double top, double width, QColor colour, bool border,
                           bool underline) {
      // Underlining goes on a copy, so it does not carry over to the labels drawn next.
      QFont f = font;
      f.setUnderline(underline);
      p.setFont(f);
      const QString s = Text(text);
      const QRectF box(left, top, width > 0 ? width : fm.horizontalAdvance(s) + 4, labelH);
      if (border) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(palette().window());
        p.drawRect(box);
      }
      p.setPen(colour);
      p.drawText(box, Qt::AlignCenter, s);
    };
    for (int32_t g = 1; g <= plot::kAxisTraces; ++g) {
      // Traces count from 1 and the cursor's arrays from 0, while the layout's columns are indexed
      // by the trace number itself.
      const auto k = static_cast<std::size_t>(g - 1);
      const double left = l.DeviceX(l.columnLeft[g]);
      const double width = l.columnWidth[g] * l.kx;
      // Centred on the cursor's height over the trace's axis column. The floor of 1 matters
      // because a width of 0 or less would make the label take its text's width.
      if (c.axisShown[k])
        label(c.axisLabel[k], left - 50 * twip, l.DeviceY(c.y) - labelH / 2, std::max(width - 20 * twip, 1.0), Qt::black,
              true, false);
      // Stands above the plot's top edge with half a label height between, in the trace's colour
      // to tell the values apart.
      if (c.valueShown[k])
        label(c.valueLabel[k], left, l.DeviceY(plot::kPlotHeight) - 1.5 * labelH, 0,
              ToQColor(graph_.Trace(g).colour), false, true);
    }
    if (c.xLabelShown) {
      // Measured beforehand, with the same 4 pixels of padding as in the label function, because
      // centring on the cursor needs the width.
      const double w = fm.horizontalAdvance(Text(c.xLabel)) + 4;
      label(c.xLabel, l.DeviceX(c.x) - w / 2, l.DeviceY(-l.digitH / 2) - 50 * twip, w, Qt::black, true, false);
    }
  } catch (const std::exception& e) {
    LogCaught("SweepGraphWidget.paintEvent", e);
  }
}

void SweepGraphWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Render();
}

void SweepGraphWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Qt also sends this event when a parent is disabled, so the graph follows the effective state,
  // not just this widget's own setting.
  if (event->type() == QEvent::EnabledChange) graph_.SetEnabled(isEnabled());
}

void SweepGraphWidget::mouseDoubleClickEvent(QMouseEvent*) {
  try {
    graph_.DoubleClick();
  } catch (const std::exception& e) {
    LogCaught("SweepGraphWidget.mouseDoubleClickEvent", e);
  }
}

void SweepGraphWidget::mousePressEvent(QMouseEvent* event) {
  try {
    // Without a plot only the right button is handed on; the others need a position in the plot.
    if (!layout_.valid && event->button() != Qt::RightButton) return;
    graph_.MouseDown(ButtonsOf(event->button()), layout_.PlotX(event->position().x()),
                     layout_.PlotY(event->position().y()));
  } catch (const std::exception& e) {
    LogCaught("SweepGraphWidget.mousePressEvent", e);
  }
}

void SweepGraphWidget::mouseMoveEvent(QMouseEvent* event) {
  try {
    if (!layout_.valid) return;
    // A move passes the set of buttons held, 0 for none, whereas press and release pass the one
    // button that changed.
    graph_.MouseMove(ButtonsOf(event->buttons()), layout_.PlotX(event->position().x()),
                     layout_.PlotY(event->position().y()));
  } catch (const std::exception& e) {
    LogCaught("SweepGraphWidget.mouseMoveEvent", e);
  }
}

void SweepGraphWidget::mouseReleaseEvent(QMouseEvent* event) {
  try {
    // Passed on without a layout check, so a press handed on earlier still gets its release if the
    // plot has gone meanwhile.
    graph_.MouseUp(ButtonsOf(event->button()), layout_.PlotX(event->position().x()),
                   layout_.PlotY(event->position().y()));
  } catch (const std::exception& e) {
    LogCaught("SweepGraphWidget.mouseReleaseEvent", e);
  }
}

void SweepGraphWidget::keyPressEvent(QKeyEvent* event) {
  try {
    if (event->matches(QKeySequence::Copy)) {
      Copy();
      return;
    }
    const int32_t code = KeyCodeOf(*event);
    // A key the graph used ends here and stays accepted; the rest go to the base class, which lets
    // the parent have them.
    if (code != 0 && graph_.KeyDown(code)) return;
  } catch (...) {
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace velmoraui
