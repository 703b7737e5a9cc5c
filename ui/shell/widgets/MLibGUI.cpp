// Dialog placement in the settings store.
#include "shell/widgets/MLibGUI.h"

#include <QGuiApplication>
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

/// The screen area the window at `frame` lies on, else the nearest one's.
QRect AreaFor(const QRect& frame) {
  QRect best(0, 0, 1024, 768);
  long long bestDistance = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    if (area.intersects(frame)) return area;
    const long long dx = std::max({0, area.left() - frame.right(), frame.left() - area.right()});
    const long long dy = std::max({0, area.top() - frame.bottom(), frame.top() - area.bottom()});
    const long long distance = dx * dx + dy * dy;
    if (bestDistance < 0 || distance < bestDistance) {
      best = area;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void FormPlacementRestore(QWidget& form, int32_t defaultWidth, int32_t defaultHeight) {
  const std::string section = SectionOf(form);
  const int32_t width = Stored(section, "Width", defaultWidth);
  const int32_t height = Stored(section, "Height", defaultHeight);
  if (width > 0) form.resize(std::max(1, width / kTwipsPerPixel), form.height());
  if (height > 0) form.resize(form.width(), std::max(1, height / kTwipsPerPixel));
  QRect screen(0, 0, 1024, 768);
  if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
  const int32_t centredLeft = (screen.left() + (screen.width() - form.width()) / 2) * kTwipsPerPixel;
  const int32_t centredTop = (screen.top() + (screen.height() - form.height()) / 2) * kTwipsPerPixel;
  int32_t left = Stored(section, "Left", centredLeft);
  int32_t top = Stored(section, "Top", centredTop);
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  QPoint at(left / kTwipsPerPixel, top / kTwipsPerPixel);
  // A position on no screen (a screen since taken away, a value stored by hand) moves onto the nearest one.
  const QRect area = AreaFor(QRect(at, form.size()));
  if (!area.intersects(QRect(at, form.size()))) {
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - form.width() + 1)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - form.height() + 1)));
  }
  form.move(at);
}

void FormPlacementSave(const QWidget& form, bool saveSize) {
  if (form.isMaximized()) return;
  const std::string section = SectionOf(form);
  const auto save = [&](const char* key, int32_t value) {
    platform::SaveSetting(kProgramTitle, section, key, std::to_string(value));
  };
  save("Left", form.x() * kTwipsPerPixel);
  save("Top", form.y() * kTwipsPerPixel);
  save("Width", saveSize ? form.width() * kTwipsPerPixel : 0);
  save("Height", saveSize ? form.height() * kTwipsPerPixel : 0);
}

}  // namespace velmoraui::MLibGUI
