// SurfaceWidget: the plot control hosted in a Qt window. The widget owns a bksurface::Surface and
// is its container: it passes Qt's mouse and key input on in the control's codes (KeyMapping.h),
// works in pixels (MouseMove reports X and Y in the widget's pixels: one container unit is one
// pixel), answers the control's questions about held mouse buttons from Qt, and tells its host of
// every persisted property change through propertyChanged.
#pragma once

#include <QWidget>
#include <memory>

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

signals:
  /// The control's container notification: the persisted property named changed.
  void propertyChanged(const QString& name);
  /// The control's events, with its arguments (X and Y in pixels).
  void mouseDown(int button, int shift, float x, float y);
  void mouseMoved(int button, int shift, float x, float y);
  void doubleClicked();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  std::unique_ptr<bksurface::Surface> control_;
};

/// Answers the control's held-button questions from Qt (1 the primary button, 2 the secondary;
/// 16, 17 and 18 the shift, control and alt keys). Installed by the first widget made.
void InstallQtKeyState();

}  // namespace bksurface::widget
