// The track map: a plan view of the circuit from the track's segment table, drawn into a picture with
// antialiasing off so that the pixel under the pointer has the colour drawn: blue dots on straights, red in
// curves, the start segment and disc in green, energy-function markers, the wind arrow in a free corner,
// and a yellow cursor disc laid over the picture. The geometry is results/TrackMapGeometry.h.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/SafeArray.h"
#include "results/TrackMapGeometry.h"

namespace velmoraui {

class VelmoraTrackMap : public QWidget {
  Q_OBJECT

public:
  explicit VelmoraTrackMap(QWidget* parent = nullptr);
  ~VelmoraTrackMap() override;

  /// Clears the picture and hides the cursor.
  void Clear();
  /// Places the cursor on the row of a lap distance [m], or with -999 on segment `segment`; hides it for
  /// a row outside the table.
  void DrawCursor(double distance = trackmap::kNoDistance, int32_t segment = 0);
  /// Draws one segment's dot at the current pen width, in the straight or the curve colour.
  void DrawSegment(int32_t segment, double straightColour, double curveColour);
  /// Fits the picture to the track and draws the whole map.
  void DrawTrackMap(bool drawStart = true, bool drawEnergyFunction = false);
  /// Draws the wind arrow [deg, counter-clockwise from up] in the first free corner.
  void DrawWindDirection(double windAngle);
  /// The colour of an energy-function code (0x00BBGGRR), `isCancel` when it came from the switched-off set.
  static int32_t EnergyFunctionColour(int32_t code, bool& isCancel) {
    return trackmap::EnergyFunctionColour(code, isCancel);
  }
  /// Copies the segment table and the start row; error 9 for a table that is not two-dimensional.
  void Init(const platform::DoubleArray& segmentTable, int32_t startRow);
  bool MouseSelect() const noexcept { return mouseSelect_; }
  void SetMouseSelect(bool on) noexcept { mouseSelect_ = on; }

  /// The picture as drawn (no cursor); null before the first map.
  const QImage& Picture() const noexcept { return image_; }
  bool PictureShown() const noexcept { return shown_; }
  const trackmap::Scale& MapScale() const noexcept { return scale_; }
  const trackmap::TrackMapGeometry& Geometry() const noexcept { return geometry_; }
  /// The cursor's row (0: hidden) and its pixel centre.
  int32_t CursorRow() const noexcept { return cursorRow_; }
  QPointF CursorCentre() const noexcept { return cursorAt_; }
  /// The pixel of a track point on the picture.
  QPointF PixelOf(trackmap::Point p) const;
  /// Copies the picture with the cursor to the clipboard.
  void Copy() const;
  /// Saves the picture with the cursor as PNG; false when it could not be written.
  bool SavePicture(const QString& path) const;

signals:
  /// A click picked a row (and the energy bit whose colour lay under the pointer, 0 for none).
  void SegmentClick(int segmentIndex, int energyFunction);
  void DblClick();
  void RightClick();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  QImage Composed() const;
  void Dot(int32_t row, int32_t colour);

  trackmap::TrackMapGeometry geometry_;
  trackmap::Scale scale_;
  QImage image_;
  bool shown_ = false;
  int penWidth_ = 1;
  bool mouseSelect_ = false;
  int32_t cursorRow_ = 0;
  QPointF cursorAt_;
};

}  // namespace velmoraui
