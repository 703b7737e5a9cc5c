// Helpers of the shell windows' tests: the offscreen application with Liberation Sans pinned, a picture of
// a window left in the build tree, and a way to answer the next modal box as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "../support/TextFit.h"
#include "OffscreenApplication.h"

namespace shell_testing {

inline QApplication& App() { return testing_support::LiberationSansApplication(); }

/// Saves the window's picture as `<name>.png` in the build tree's shell-pictures folder; the path.
inline std::string SavePicture(QWidget& window, const std::string& name) {
  const QString folder = QString::fromUtf8(VELMORA_SHELL_PICTURES_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  window.ensurePolished();
  QApplication::processEvents();  // the layouts inside (tab pages) settle on their posted requests
  if (window.layout() != nullptr) window.layout()->activate();
  EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
  return path.toStdString();
}

/// Makes the window at the desktop's font and at 125 %, expecting every text on every page to fit; the
/// pictures are `<name>-100-<n>.png` and `<name>-125-<n>.png` in the shell-pictures folder.
inline void ExpectTextsFit(const std::function<std::unique_ptr<QWidget>()>& make, const std::string& name) {
  ui_testing::ExpectTextsFitAtDesktopSizes(make, name, [](QWidget& w, const std::string& picture) {
    SavePicture(w, picture);
  });
}

/// Shows the window laid out, so that clicks land where a user would click.
inline void ShowNow(QWidget& window) {
  window.show();
  if (window.layout() != nullptr) window.layout()->activate();
  window.activateWindow();
  QApplication::processEvents();
}

/// Clicks a check box or option button on its indicator, where it takes the click (a wide button takes no
/// click in the empty space after its text).
inline void ClickIndicator(QWidget* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

/// Runs `act` on the next modal widget once it shows (polled from the event loop, at most `limit` tries).
inline void OnNextModal(std::function<void(QWidget&)> act, int limit = 200) {
  auto tries = std::make_shared<int>(0);
  auto step = std::make_shared<std::function<void()>>();
  *step = [act, tries, step, limit] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(*modal);
      return;
    }
    if (++*tries < limit) QTimer::singleShot(10, *step);
  };
  QTimer::singleShot(0, *step);
}

}  // namespace shell_testing
