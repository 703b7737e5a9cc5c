// The one Qt application of a widget test program, on the offscreen platform.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace widget_test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "surface-widget-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace widget_test
