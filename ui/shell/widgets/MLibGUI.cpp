// Dialog placement in the settings store.
#include "shell/widgets/MLibGUI.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <string>

#include "platform/Settings.h"
#include "shell/AppSetting.h"
#include "shell/Services.h"

namespace velmoraui::MLibGUI {

namespace {

std::string SectionOf(const QWidget& form) {
  const std::string name = form.objectName().toStdString();
  return name.empty() ? std::string("Form") : name;
}

int32_t Stored(const std::string& section, const char* key, int32_t fallback) {
  if (!platform::HasSetting(kProgramTitle, section, key)) return fallback;
  return Services::ValueToLong(platform::Variant(platform::GetSetting(kProgramTitle, section, key, "")));
}

}  // namespace

void FormPlacementRestore(QWidget& form, int32_t defaultWidth, int32_t defaultHeight) {
  const std::string section = SectionOf(form);
  const int32_t width = Stored(section, "Width", defaultWidth);
  const int32_t height = Stored(section, "Height", defaultHeight);
  if (width > 0 && height > 0) form.resize(width / kTwipsPerPixel, height / kTwipsPerPixel);
  QRect screen(0, 0, 1024, 768);
  if (const QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
  const int32_t centredLeft = (screen.width() - form.width()) / 2 * kTwipsPerPixel;
  const int32_t centredTop = (screen.height() - form.height()) / 2 * kTwipsPerPixel;
  int32_t left = Stored(section, "Left", centredLeft);
  int32_t top = Stored(section, "Top", centredTop);
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  form.move(left / kTwipsPerPixel, top / kTwipsPerPixel);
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
