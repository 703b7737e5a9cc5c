// The views' tests: one application on the offscreen platform with Liberation Sans pinned as its font, a
// synthetic results matrix, mouse and key events addressed in plot units, and the clicks and copy of a
// view shown in a widget of its own.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <string>

#include "OffscreenApplication.h"
#include "platform/SafeArray.h"
#include "results/view/VelmoraGraph.h"

namespace results_testing {

/// The application of the tests (made on first use).
inline QApplication& TestApplication() { return testing_support::LiberationSansApplication(); }

/// A results matrix of channels 1 to `channels`, states 1 to n.
inline platform::DoubleArray MatrixOf(int32_t channels, int32_t n, const std::function<double(int32_t, int32_t)>& value) {
  platform::DoubleArray m(platform::Bounds{1, channels}, platform::Bounds{1, n});
  for (int32_t s = 1; s <= n; ++s)
    for (int32_t c = 1; c <= channels; ++c) m(c, s) = value(c, s);
  return m;
}

/// Device position of a plot point on the graph's last layout.
inline QPointF DeviceAt(const velmoraui::VelmoraGraph& g, double x, double y) {
  return QPointF(g.Layout().DeviceX(x), g.Layout().DeviceY(y));
}

inline void SendMouse(velmoraui::VelmoraGraph& g, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, g.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&g, &e);
}

/// A left-button drag between two plot points.
inline void Drag(velmoraui::VelmoraGraph& g, double x0, double y0, double x1, double y1) {
  SendMouse(g, QEvent::MouseButtonPress, DeviceAt(g, x0, y0), Qt::LeftButton, Qt::LeftButton);
  SendMouse(g, QEvent::MouseMove, DeviceAt(g, (x0 + x1) / 2, (y0 + y1) / 2), Qt::NoButton, Qt::LeftButton);
  SendMouse(g, QEvent::MouseMove, DeviceAt(g, x1, y1), Qt::NoButton, Qt::LeftButton);
  SendMouse(g, QEvent::MouseButtonRelease, DeviceAt(g, x1, y1), Qt::LeftButton, Qt::NoButton);
}

inline void Key(velmoraui::VelmoraGraph& g, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&g, &e);
}

/// Clicks on a view's viewport and Ctrl+C on its box: a left or middle press raises nothing, a right press
/// RightClick, a double click DblClick, and Ctrl+C puts `copied` on the clipboard.
template <class View>
void ExpectClicksAndCopy(View& view, QWidget* viewport, QWidget* box, const std::string& copied) {
  QSignalSpy dbl(&view, &View::DblClick), right(&view, &View::RightClick);
  const auto send = [&](QEvent::Type type, Qt::MouseButton b) {
    QMouseEvent e(type, QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), b, b, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonPress, Qt::MiddleButton);
  EXPECT_EQ(right.count(), 0);
  send(QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(right.count(), 1);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_EQ(dbl.count(), 1);
  QApplication::clipboard()->clear();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(box, &copy);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), copied);
}

}  // namespace results_testing
