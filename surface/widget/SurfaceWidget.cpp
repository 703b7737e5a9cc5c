// The plot control's Qt widget.
#include "widget/SurfaceWidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <cstring>

#include "control/ErrorMessage.h"
#include "control/render/DeviceImage.h"
#include "control/render/MLibGDI.h"
#include "control/render/MSurface.h"
#include "widget/KeyMapping.h"

namespace bksurface::widget {

// Connects the plot control to Qt. The control draws into its own device image, which is copied
// into a QImage and painted; Qt's key and mouse events are translated through KeyMapping and
// passed to the control, whose events come back out as Qt signals. Key state and clipboard access
// reach the control through hooks that the first widget installs for the whole process. The same
// image conversion serves printing.
void InstallQtKeyState() {
  MLibGDI::KeyStateHook hook;
  hook.keyDown = [](int32_t code) {
    switch (code) {
      case MLibGDI::kLeftButton: return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
      case MLibGDI::kRightButton: return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
      // The modifiers are queried from the window system at the moment of the call, not taken from
      // the last event received.
      case 16: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
      case 17: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
      case 18: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
      default: return false;
    }
  };
  hook.buttonsSwapped = [] { return false; };  // Qt reports logical buttons already
  MLibGDI::SetKeyStateHook(std::move(hook));
}

QImage ImageFromDevice(const DeviceImage& device) {
  if (device.Width() <= 0 || device.Height() <= 0) return QImage();
  // The QImage constructor only borrows the device's pixels; copy() gives the result its own, so
  // it stays valid when the device is redrawn or destroyed.
  return QImage(device.Row(0), device.Width(), device.Height(), device.Stride(), QImage::Format_BGR888).copy();
}

QImage ImageFromPackedDib(const std::vector<uint8_t>& packedDib) {
  BitmapInfoHeader header;
  if (packedDib.size() < sizeof header) return QImage();
  // Copied out because a byte buffer need not be aligned for the header's fields.
  std::memcpy(&header, packedDib.data(), sizeof header);
  // Only uncompressed 24-bit bitmaps pass, so there is no colour table and the pixels follow the
  // header directly. A negative height, which marks top-down rows, is refused as well.
  if (header.biSize != sizeof header || header.biBitCount != 24 || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || header.biHeight <= 0)
    return QImage();
  const int64_t stride = MSurface::DibStride(header.biWidth);
  // Compared in 64 bits, so that a large width and height cannot overflow the product and slip
  // past the size test.
  if (static_cast<int64_t>(packedDib.size()) - static_cast<int64_t>(sizeof header) < stride * header.biHeight)
    return QImage();
  // Bottom-up rows: the image's first row is the bitmap's last.
  const QImage bottomUp(packedDib.data() + sizeof header, header.biWidth, header.biHeight, static_cast<qsizetype>(stride),
                        QImage::Format_BGR888);
  // The flip writes to a new image, so the result does not depend on packedDib, whose bytes
  // bottomUp merely borrows.
  return bottomUp.mirrored(false, true);
}

void InstallQtClipboard() {
  // The hook is noexcept, so an exception leaving it would end the program; failures are reported
  // as false instead.
  MSurface::SetClipboardHook([](const std::vector<uint8_t>& packedDib) noexcept {
    try {
      QClipboard* clipboard = QGuiApplication::clipboard();
      const QImage image = ImageFromPackedDib(packedDib);
      if (!clipboard || image.isNull()) return false;
      clipboard->setImage(image);
      return true;
    } catch (...) {
      return false;
    }
  });
}

namespace {

/// Window events must not raise into Qt's event loop: an error is shown through the message sink.
template <class F>
void Guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    // Called inside the handler, while the exception is still the current one.
    ShowCurrentError();
  }
}

}  // namespace

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent), control_(std::make_unique<bksurface::Surface>()) {
  // A function-local static runs its initialiser once, so further widgets do not install the hooks
  // again.
  static const bool installed = [] {
    InstallQtKeyState();
    InstallQtClipboard();
    return true;
  }();
  (void)installed;
  // Without tracking, Qt delivers move events only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Promises Qt that paintEvent covers the whole widget, so the background is not erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  control_->SetContainerScale(1.0, 1.0);
  control_->ContainerPropertyChanged.Subscribe(
      [this](const std::string& name) { emit propertyChanged(QString::fromStdString(name)); });
  control_->MouseDown.Subscribe(
      [this](int16_t& button, int16_t& shift, float& x, float& y) { emit mouseDown(button, shift, x, y); });
  control_->MouseMove.Subscribe(
      [this](int16_t& button, int16_t& shift, float& x, float& y) { emit mouseMoved(button, shift, x, y); });
  control_->DblClick.Subscribe([this] { emit doubleClicked(); });
  // Comes after the scale and the subscriptions, so that both are in place while the properties
  // are initialised.
  control_->InitProperties();
}

SurfaceWidget::~SurfaceWidget() = default;

QImage SurfaceWidget::Frame() const { return ImageFromDevice(control_->Window()); }

void SurfaceWidget::paintEvent(QPaintEvent*) {
  // Must precede Frame(), which copies whatever the control's window image holds at that moment.
  control_->Paint();
  QPainter painter(this);
  const QImage frame = Frame();
  // The image is null while the control's window has no area; the fill then keeps the promise of
  // WA_OpaquePaintEvent.
  if (frame.isNull())
    painter.fillRect(rect(), palette().window());
  else
    painter.drawImage(QPoint(0, 0), frame);
}

void SurfaceWidget::resizeEvent(QResizeEvent*) { control_->Resize(width(), height()); }

void SurfaceWidget::keyPressEvent(QKeyEvent* event) {
  const int16_t code = KeyCode(event->key(), event->modifiers());
  const int16_t shift = ShiftBits(event->modifiers());
  Guarded([&] { control_->OnKeyDown(code, shift); });
  // Outside the guarded call, so a repaint is also requested after an error.
  update();
}

void SurfaceWidget::Print(QPainter& painter, const QRect& target) {
  if (target.width() <= 0 || target.height() <= 0) return;
  DeviceImage page(target.width(), target.height());
  // Set before DrawToDC so that the page carries the target device's resolution while it is drawn;
  // without a device the page keeps its own value.
  if (QPaintDevice* device = painter.device()) page.Device.LogPixelsY = device->logicalDpiY();
  control_->DrawToDC(page, 0, 0, target.width(), target.height());
  painter.drawImage(target.topLeft(), ImageFromDevice(page));
  update();
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // button() is the one button that caused this event: pressing right while left is held passes 2.
  control_->OnMouseDown(ButtonBits(event->button()), ShiftBits(event->modifiers()), static_cast<float>(p.x()),
                        static_cast<float>(p.y()));
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // buttons() is the set of all held buttons, so the same two held during a move pass 3.
  const int16_t buttons = ButtonBits(event->buttons()), shift = ShiftBits(event->modifiers());
  Guarded([&] { control_->OnMouseMove(buttons, shift, static_cast<float>(p.x()), static_cast<float>(p.y())); });
  update();
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent*) { control_->OnDblClick(); }

}  // namespace bksurface::widget
