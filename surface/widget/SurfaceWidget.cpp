// The plot control's Qt widget.
#include "widget/SurfaceWidget.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include "control/render/MLibGDI.h"
#include "widget/KeyMapping.h"

namespace bksurface::widget {

void InstallQtKeyState() {
  MLibGDI::KeyStateHook hook;
  hook.keyDown = [](int32_t code) {
    switch (code) {
      case MLibGDI::kLeftButton: return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
      case MLibGDI::kRightButton: return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
      case 16: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
      case 17: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
      case 18: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
      default: return false;
    }
  };
  hook.buttonsSwapped = [] { return false; };  // Qt reports logical buttons already
  MLibGDI::SetKeyStateHook(std::move(hook));
}

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent), control_(std::make_unique<bksurface::Surface>()) {
  static const bool installed = [] {
    InstallQtKeyState();
    return true;
  }();
  (void)installed;
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  control_->SetContainerScale(1.0, 1.0);
  control_->ContainerPropertyChanged.Subscribe(
      [this](const std::string& name) { emit propertyChanged(QString::fromStdString(name)); });
  control_->MouseDown.Subscribe(
      [this](int16_t& button, int16_t& shift, float& x, float& y) { emit mouseDown(button, shift, x, y); });
  control_->MouseMove.Subscribe(
      [this](int16_t& button, int16_t& shift, float& x, float& y) { emit mouseMoved(button, shift, x, y); });
  control_->DblClick.Subscribe([this] { emit doubleClicked(); });
  control_->InitProperties();
}

SurfaceWidget::~SurfaceWidget() = default;

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  control_->OnMouseDown(ButtonBits(event->button()), ShiftBits(event->modifiers()), static_cast<float>(p.x()),
                        static_cast<float>(p.y()));
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  control_->OnMouseMove(ButtonBits(event->buttons()), ShiftBits(event->modifiers()), static_cast<float>(p.x()),
                        static_cast<float>(p.y()));
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent*) { control_->OnDblClick(); }

}  // namespace bksurface::widget
