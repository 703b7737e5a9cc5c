// Dialog placement in the settings store.
#include "shell/widgets/MLibGUI.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <string>

#include "platform/Settings.h"
#include "platform/Variant.h"
#include "shell/AppSetting.h"
#include "shell/Services.h"

namespace velmoraui::MLibGUI {

namespace {

std::string SectionOf(const QWidget& form) {
  const std::string name = form.objectName().toStdString();
  return name.empty() ? std::string("Form") : name;
}

/// A stored number [twips]; `fallback` when missing or not a number.
int32_t Stored(const std::string& section, const char* key, int32_t fallback) {
  if (!platform::HasSetting(kProgramTitle, section, key)) return fallback;
  const platform::Variant value(platform::GetSetting(kProgramTitle, section, key, ""));
  if (!value.IsNumeric()) return fallback;
  return Services::ValueToLong(value);
}

/// The screen area the rectangle lies on (the one it overlaps most), else the nearest one's.
QRect AreaFor(const QRect& frame) {
  QRect best(0, 0, 1024, 768);
  long long bestDistance = -1;
  long long bestOverlap = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    const QRect overlap = area.intersected(frame);
    const long long shared = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
    if (shared > bestOverlap) {
      best = area;
      bestOverlap = shared;
      bestDistance = 0;
      continue;
    }
    if (bestOverlap > 0) continue;
    const long long dx = std::max({0LL, static_cast<long long>(area.left()) - frame.right(),
                                   static_cast<long long>(frame.left()) - area.right()});
    const long long dy = std::max({0LL, static_cast<long long>(area.top()) - frame.bottom(),
                                   static_cast<long long>(frame.top()) - area.bottom()});
    const long long distance = dx * dx + dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      best = area;
      bestDistance = distance;
    }
  }
  return best;
}

/// The frame a window manager draws around a window, as the visible windows show it (none known: none).
QMargins FrameMargins(const QWidget& form) {
  QMargins margins;
  const auto take = [&margins](const QWidget& w) {
    if (!w.isVisible()) return;
    const QRect inside = w.geometry(), frame = w.frameGeometry();
    margins.setLeft(std::max(margins.left(), inside.left() - frame.left()));
    margins.setTop(std::max(margins.top(), inside.top() - frame.top()));
    margins.setRight(std::max(margins.right(), frame.right() - inside.right()));
    margins.setBottom(std::max(margins.bottom(), frame.bottom() - inside.bottom()));
  };
  take(form);
  if (margins.isNull())
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w != &form) take(*w);
  // A window embedded elsewhere can show strange values: no frame is assumed beyond a title bar's height.
  if (margins.left() > 20 || margins.top() > 60 || margins.right() > 20 || margins.bottom() > 20) return {};
  return margins;
}

/// The size the window opens with: its own once set or laid out, else the one its layout asks for.
QSize OpeningSize(QWidget& form) {
  if (form.isVisible() || form.testAttribute(Qt::WA_Resized)) return form.size();
  if (QLayout* layout = form.layout()) layout->activate();
  QSize size = form.sizeHint();
  if (!size.isValid()) return form.size();
  return size.expandedTo(form.minimumSize()).boundedTo(form.maximumSize());
}

/// Where the inside of the window goes: the stored place, else centred on its owner, with the frame within
/// the screen.
QPoint PlaceOf(QWidget& form, QSize size) {
  const std::string section = SectionOf(form);
  const QMargins frame = FrameMargins(form);
  // Each coordinate from the store, else centred on the owner.
  QRect around;
  const QWidget* owner = form.parentWidget() != nullptr ? form.parentWidget()->window() : nullptr;
  if (owner != nullptr && owner->isVisible()) {
    around = owner->geometry();
  } else if (const QScreen* screen = form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen()) {
    around = screen->availableGeometry();
  } else {
    around = QRect(0, 0, 1024, 768);
  }
  const int32_t centredLeft = (around.center().x() + 1 - size.width() / 2) * kTwipsPerPixel;
  const int32_t centredTop = (around.center().y() + 1 - size.height() / 2) * kTwipsPerPixel;
  const int32_t left = std::max<int32_t>(0, Stored(section, "Left", centredLeft));
  const int32_t top = std::max<int32_t>(0, Stored(section, "Top", centredTop));
  const QPoint at(left / kTwipsPerPixel, top / kTwipsPerPixel);
  const QRect outer = QRect(at, size).marginsAdded(frame);
  const QRect area = AreaFor(outer);
  // Within the screen, the top left corner first when the window is larger than the screen.
  QPoint corner = outer.topLeft();
  corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - outer.width())));
  corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - outer.height())));
  return corner + QPoint(frame.left(), frame.top());
}

/// Places the window again when it is shown, with the size its layout gave it.
class PlaceWhenShown final : public QObject {
public:
  explicit PlaceWhenShown(QWidget& form) : QObject(&form), form_(&form) { form.installEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Show && !event->spontaneous()) {
      QWidget& form = *form_;
      form.removeEventFilter(this);
      // Through the window's inside (not its frame), as it is stored.
      form.setGeometry(QRect(PlaceOf(form, form.size()), form.size()));
      deleteLater();
    }
    return false;
  }

private:
  QPointer<QWidget> form_;
};

}  // namespace

void FormPlacementRestore(QWidget& form, int32_t defaultWidth, int32_t defaultHeight) {
  const std::string section = SectionOf(form);
  const int32_t width = Stored(section, "Width", defaultWidth);
  const int32_t height = Stored(section, "Height", defaultHeight);
  if (width > 0) form.resize(std::max(1, width / kTwipsPerPixel), form.height());
  if (height > 0) form.resize(form.width(), std::max(1, height / kTwipsPerPixel));
  if (form.isVisible()) {
    form.setGeometry(QRect(PlaceOf(form, form.size()), form.size()));
    return;
  }
  // Placed now for those who ask where it will be, and again once shown at its real size. Its inside is
  // placed (not its frame, as a move would), and the size it has is kept: it has not been resized when
  // only its layout will size it.
  const bool resized = form.testAttribute(Qt::WA_Resized);
  form.setGeometry(QRect(PlaceOf(form, OpeningSize(form)), form.size()));
  form.setAttribute(Qt::WA_Resized, resized);
  // One placement waits for the showing, the last asked for.
  for (QObject* child : form.children())
    if (auto* old = dynamic_cast<PlaceWhenShown*>(child)) {
      form.removeEventFilter(old);
      old->deleteLater();
    }
  new PlaceWhenShown(form);
}

void FormPlacementSave(const QWidget& form, bool saveSize) {
  if (form.isMaximized()) return;
  const std::string section = SectionOf(form);
  const auto save = [&](const char* key, int32_t value) {
    platform::SaveSetting(kProgramTitle, section, key, std::to_string(value));
  };
  const QRect inside = form.geometry();
  save("Left", inside.x() * kTwipsPerPixel);
  save("Top", inside.y() * kTwipsPerPixel);
  save("Width", saveSize ? form.width() * kTwipsPerPixel : 0);
  save("Height", saveSize ? form.height() * kTwipsPerPixel : 0);
}

}  // namespace velmoraui::MLibGUI
