/*
 * Draws the track into an off-screen image and adds the cursor only when a picture is composed, so
 * moving the cursor does not redraw the map. Init supplies the geometry, then DrawTrackMap creates
 * the image and the scale that single segments, the wind arrow, the cursor and clicks depend on.
 * Painting, copying and saving share Composed and so give the same picture. Clicks go the other
 * way, from pixel to track position and the nearest row.
 */
#include "results/view/VelmoraTrackMap.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

#include "results/view/PlotCanvas.h"

namespace velmoraui {
namespace {

constexpr int kCursorPixels = 9;  // 135 twips at 96 dots per inch

int32_t ToColourValue(double colour) {
  // Casting a NaN or a value outside the 32-bit range would be undefined, so these become 0. Other
  // values are rounded, not cut off.
  if (!std::isfinite(colour) || std::fabs(colour) > 2147483647.0) return 0;
  return static_cast<int32_t>(std::nearbyint(colour));
}

}  // namespace

VelmoraTrackMap::VelmoraTrackMap(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  setPalette(p);
  // The widget needs the keyboard focus for keyPressEvent to see the copy key; a click gives it.
  setFocusPolicy(Qt::ClickFocus);
}

VelmoraTrackMap::~VelmoraTrackMap() = default;

void VelmoraTrackMap::Init(const platform::DoubleArray& segmentTable, int32_t startRow) {
  // Only the geometry changes here. Image and scale stay as they were until DrawTrackMap runs.
  geometry_.Init(segmentTable, startRow);
}

QPointF VelmoraTrackMap::PixelOf(trackmap::Point p) const {
  // Without a scale or an image the result is (0, 0), which looks like a real pixel, so callers
  // check scale_.valid first.
  if (!scale_.valid || image_.isNull()) return {};
  return {scale_.PixelX(p.x, image_.width()), scale_.PixelY(p.y, image_.height())};
}

void VelmoraTrackMap::Clear() {
  // Blanks the image but keeps it and the scale, so DrawSegment can go on drawing into it.
  if (!image_.isNull()) image_.fill(palette().color(QPalette::Base));
  cursorRow_ = 0;
  update();
}

void VelmoraTrackMap::Dot(int32_t row, int32_t colour) {
  const trackmap::Row& r = geometry_.At(row);
  if (!r.hasPoint) return;
  const QPointF at = PixelOf(r.p);
  if (!std::isfinite(at.x()) || !std::isfinite(at.y())) return;
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int w = std::max(penWidth_, 1);
  const double half = w / 2.0;
  // A square of w pixels around the point, snapped to whole pixels: with w = 3 and x = 10.2 the
  // left edge is floor(9.2) = 9, which covers 9 to 11.
  painter.fillRect(QRectF(std::floor(at.x() - half + 0.5), std::floor(at.y() - half + 0.5), w, w), ToQColor(colour));
}

void VelmoraTrackMap::DrawSegment(int32_t segment, double straightColour, double curveColour) {
  if (geometry_.RowCount() == 0 || segment < 1 || segment > geometry_.RowCount() || image_.isNull() || !scale_.valid)
    return;
  // Exactly zero curvature counts as straight. Passing the same colour twice, as for the start,
  // makes the choice irrelevant.
  const int32_t colour = geometry_.At(segment).curvature == 0 ? ToColourValue(straightColour) : ToColourValue(curveColour);
  Dot(segment, colour);
  update();
}

void VelmoraTrackMap::DrawTrackMap(bool drawStart, bool drawEnergyFunction) {
  // Comes before the row check, so that a map without rows still wipes the old picture.
  Clear();
  const int32_t n = geometry_.RowCount();
  if (n < 1) return;
  // The image takes the widget's size at this moment and keeps it through later resizes until the
  // map is drawn again.
  image_ = QImage(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
  if (!image_.isNull()) image_.fill(palette().color(QPalette::Base));
  scale_ = geometry_.Fit(image_.width(), image_.height());
  penWidth_ = 3;
  if (scale_.valid) {
    for (int32_t i = 1; i <= n; ++i) DrawSegment(i, trackmap::kStraight, trackmap::kCurve);
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (drawStart) {
      // Dot opens its own painter on image_, and an image can have only one active painter, so
      // this one is ended first and begun again after.
      painter.end();
      DrawSegment(geometry_.StartRow(), trackmap::kStart, trackmap::kStart);
      painter.begin(&image_);
      painter.setRenderHint(QPainter::Antialiasing, false);
      const int32_t r = geometry_.StartDiscRow();
      if (r >= 1 && r <= n && geometry_.At(r).hasPoint) {
        // An image 600 pixels wide gives a radius of 10.
        const double radius = image_.width() / 60.0;  // the scale width / 60, in pixels
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(ToQColor(trackmap::kStart));
        painter.drawEllipse(PixelOf(geometry_.At(r).p), radius, radius);
      }
    }
    penWidth_ = 2;
    if (drawEnergyFunction) {
      for (int32_t i = 1; i <= n; ++i) {
        trackmap::Marker m;
        if (!geometry_.MarkerOf(i, scale_.width, m)) continue;
        const QColor colour = ToQColor(m.colour);
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        const QPointF to = PixelOf(m.to);
        painter.drawLine(PixelOf(m.from), to);
        // Only the disc's fill shows the switched-off state; its outline and the line keep the
        // marker's colour.
        painter.setBrush(m.switchedOff ? ToQColor(trackmap::kSwitchedOff) : colour);
        // Converts track units to pixels: a radius of 5 on a scale 1000 wide, in an image of 500
        // pixels, becomes 2.5.
        const double radius = m.discRadius / scale_.width * image_.width();
        painter.drawEllipse(to, radius, radius);
      }
    }
  }
  // Stays in force for later DrawSegment calls, whose dots are then 2 pixels wide, or 1 after
  // DrawWindDirection.
  penWidth_ = 2;
  shown_ = true;
  update();
}

void VelmoraTrackMap::DrawWindDirection(double windAngle) {
  penWidth_ = 1;
  if (image_.isNull() || !scale_.valid) return;
  const trackmap::Corner corner = geometry_.WindCorner(scale_);
  const double w = image_.width(), h = image_.height();
  const bool left = corner == trackmap::Corner::TopLeft || corner == trackmap::Corner::BottomLeft;
  const bool top = corner == trackmap::Corner::TopLeft || corner == trackmap::Corner::TopRight;
  // The arrow's centre lies 15 % in from both edges of the chosen corner: (120, 60) for the top
  // left of an 800 by 400 image.
  const QPointF centre(left ? 0.15 * w : 0.85 * w, top ? 0.15 * h : 0.85 * h);
  // Arrow points are in percent of the image with y upwards, hence the minus: (10, 10) in that
  // image lies 80 pixels right of the centre and 40 above it.
  const auto pixel = [&](trackmap::Point p) { return QPointF(centre.x() + p.x * w / 100, centre.y() - p.y * h / 100); };
  QPainter painter(&image_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
  for (const trackmap::Stroke& s : trackmap::WindArrow(windAngle)) painter.drawLine(pixel(s.from), pixel(s.to));
  update();
}

void VelmoraTrackMap::DrawCursor(double distance, int32_t segment) {
  if (geometry_.RowCount() == 0) return;
  cursorRow_ = geometry_.CursorRow(distance, segment);
  // A row without a point, or a map without a scale, hides the cursor instead of drawing it at (0,
  // 0).
  if (cursorRow_ > 0 && (!geometry_.At(cursorRow_).hasPoint || !scale_.valid)) cursorRow_ = 0;
  if (cursorRow_ > 0) cursorAt_ = PixelOf(geometry_.At(cursorRow_).p);
  update();
}

QImage VelmoraTrackMap::Composed() const {
  QImage picture(size(), QImage::Format_RGB32);
  picture.fill(palette().color(QPalette::Base));
  QPainter painter(&picture);
  if (shown_ && !image_.isNull()) painter.drawImage(0, 0, image_);
  if (cursorRow_ > 0) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ToQColor(trackmap::kCursor));
    const double half = kCursorPixels / 2.0;
    // The outline adds a pixel to the rectangle's size, so 8 gives a cursor 9 pixels across.
    painter.drawEllipse(QRectF(cursorAt_.x() - half, cursorAt_.y() - half, kCursorPixels - 1, kCursorPixels - 1));
  }
  return picture;
}

void VelmoraTrackMap::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  QPainter painter(this);
  painter.drawImage(0, 0, Composed());
}

void VelmoraTrackMap::Copy() const { QApplication::clipboard()->setImage(Composed()); }

bool VelmoraTrackMap::SavePicture(const QString& path) const {
  if (width() <= 0 || height() <= 0) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!Composed().save(&file, "PNG")) return false;
  return file.commit();
}

void VelmoraTrackMap::mouseReleaseEvent(QMouseEvent* event) {
  if (!mouseSelect_ || geometry_.RowCount() < 1 || event->button() != Qt::LeftButton || !scale_.valid) return;
  const QPoint at = event->position().toPoint();
  int32_t bit = 0;
  // The widget can be larger than the image. A click outside the image keeps bit 0 and is matched
  // by position alone.
  if (image_.valid(at)) {
    const QRgb c = image_.pixel(at);
    // Packs red into the lowest byte and blue into the third, so pure red is 255 and pure blue
    // 16711680. Markers are drawn without antialiasing, which keeps their colours unblended for
    // this lookup.
    bit = trackmap::EnergyBitOfColour(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
  }
  const trackmap::Point track{scale_.TrackX(event->position().x(), image_.width()),
                              scale_.TrackY(event->position().y(), image_.height())};
  const int32_t row = geometry_.NearestRow(track, bit);
  if (row > 0) emit SegmentClick(row, bit);
}

void VelmoraTrackMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) emit RightClick();
}

// Qt delivers the first click's release before this event, so SegmentClick may already have been
// emitted.
void VelmoraTrackMap::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }

void VelmoraTrackMap::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace velmoraui
