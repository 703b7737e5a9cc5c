// The one Qt application of a test or benchmark program that makes widgets, on the offscreen platform, so
// that it needs no display. Only programs that link Qt Widgets include this header.
#pragma once

#include <QApplication>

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

}  // namespace testing_support
