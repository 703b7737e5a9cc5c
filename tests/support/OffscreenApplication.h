// The one Qt application of a test or benchmark program that makes widgets, on the offscreen platform, so
// that it needs no display. Only programs that link Qt Widgets include this header.
#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>

#include <cstdlib>

namespace testing_support {

/// Made on first use, with QT_QPA_PLATFORM set to "offscreen" for it; lives as long as the program.
inline QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "velmora-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

/// The offscreen application with Liberation Sans (regular and bold) as its 9-point font, so that texts
/// measure and draw alike on every machine.
inline QApplication& LiberationSansApplication() {
  static QApplication* app = [] {
    QApplication* a = &OffscreenApplication();
    QString family = "Liberation Sans";
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString("/usr/share/fonts/truetype/liberation2/") + file);
      if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        family = QFontDatabase::applicationFontFamilies(id).front();
    }
    QApplication::setFont(QFont(family, 9));
    return a;
  }();
  return *app;
}

}  // namespace testing_support
