// Pictures of the editors under test: a grab of the editor (each page of a tab control in turn) saved as
// PNG files in the test program's pictures folder, so that a person can look at what the tests drove.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QWidget>

#include <string>

namespace editor_testing {

/// Saves the widget's picture as `<name>.png`; the path.
inline std::string SaveEditorPicture(QWidget& widget, const std::string& name) {
  const QString folder = QString::fromUtf8(VELMORA_EDITOR_PICTURES_DIR);
  QDir().mkpath(folder);
  const QString path = folder + "/" + QString::fromStdString(name) + ".png";
  widget.show();
  QApplication::processEvents();
  const QPixmap picture = widget.grab();
  EXPECT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  return path.toStdString();
}

/// Saves one picture per tab page that can be selected, `<name>-<tab index>.png`; the number saved.
inline int SaveTabPictures(QWidget& widget, QTabWidget& tabs, const std::string& name) {
  int saved = 0;
  const int current = tabs.currentIndex();
  for (int i = 0; i < tabs.count(); ++i) {
    if (!tabs.isTabEnabled(i)) continue;
    tabs.setCurrentIndex(i);
    SaveEditorPicture(widget, name + "-" + std::to_string(i));
    ++saved;
  }
  tabs.setCurrentIndex(current);
  return saved;
}

}  // namespace editor_testing
