// SurfaceWidget: the plot control hosted in a Qt window. The widget owns a bksurface::Surface and
// is its container: it paints the control's last frame with QPainter (the control renders when it
// must), makes the control's surface again at every resize, passes Qt's mouse and key input on in
// the control's codes (KeyMapping.h), works in pixels (MouseMove reports X and Y in the widget's
// pixels: one container unit is one pixel), answers the control's questions about held mouse
// buttons from Qt, puts CopyToClipboard's frame on QClipboard, prints through DrawToDC, and tells
// its host of every persisted property change through propertyChanged.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

#include "control/Surface.h"

namespace bksurface::widget {

class SurfaceWidget : public QWidget {
  Q_OBJECT

public:
  explicit SurfaceWidget(QWidget* parent = nullptr);
  ~SurfaceWidget() override;

  /// The control, for the host's formatting and data.
  bksurface::Surface& Control() noexcept { return *control_; }
  const bksurface::Surface& Control() const noexcept { return *control_; }

  /// Draws the plot at the target's size into the painter's device (a printer page, a picture)
  /// through DrawToDC, at the device's resolution; the widget is drawn at its own size afterwards.
  void Print(QPainter& painter, const QRect& target);
  /// The control's last frame as an image (empty before the first paint).
  QImage Frame() const;

signals:
  /// The control's container notification: the persisted property named changed.
  void propertyChanged(const QString& name);
  /// The control's events, with its arguments (X and Y in pixels).
  void mouseDown(int button, int shift, float x, float y);
  void mouseMoved(int button, int shift, float x, float y);
  void doubleClicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  std::unique_ptr<bksurface::Surface> control_;
};

/// Answers the control's held-button questions from Qt (1 the primary button, 2 the secondary;
/// 16, 17 and 18 the shift, control and alt keys). Installed by the first widget made.
void InstallQtKeyState();
/// Makes QClipboard the control's clipboard: a packed bitmap goes on it as an image. Installed by
/// the first widget made.
void InstallQtClipboard();
/// The image of a packed 24-bit bitmap (header, then padded rows from the bottom); null for
/// anything else.
QImage ImageFromPackedDib(const std::vector<uint8_t>& packedDib);
/// A device picture (rows from the top, blue, green, red, padded) as an image of its own.
QImage ImageFromDevice(const bksurface::DeviceImage& device);

}  // namespace bksurface::widget
