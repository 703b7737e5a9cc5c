// The sweep graph's widget on the offscreen platform: what it paints (a gap where a run is missing, the
// zoom caption once zoomed), the mouse and keys it hands on, its signals, the clipboard copy and the
// PNG and PDF files. It leaves pictures of a graph and of a zoomed graph in sweep-pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cmath>
#include <filesystem>
#include <limits>

#include "OffscreenApplication.h"
#include "TestSupport.h"
#include "foundation/UnitsConverter.h"
#include "sweeps/graph/SweepGraphWidget.h"

namespace {

namespace fs = std::filesystem;
using velmoraui::SweepGraphWidget;

QApplication& App() { return testing_support::LiberationSansApplication(); }

bool IsTraceBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90; }
bool IsZoomYellow(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 100 && qBlue(c) < 160; }

/// The pixels of the picture within device columns [x0, x1] and the plot's rows that pass `test`.
int32_t Count(const QImage& image, const velmoraui::plot::PlotLayout& l, double x0, double x1, bool (*test)(QRgb)) {
  int32_t n = 0;
  const int top = static_cast<int>(l.DeviceY(10000)) + 1, bottom = static_cast<int>(l.DeviceY(0)) - 1;
  for (int x = std::max(0, static_cast<int>(std::ceil(x0))); x <= std::min(image.width() - 1, static_cast<int>(x1)); ++x)
    for (int y = std::max(0, top); y <= std::min(image.height() - 1, bottom); ++y)
      if (test(image.pixel(x, y))) ++n;
  return n;
}

class SweepGraphView : public ::testing::Test {
protected:
  SweepGraphView() {
    App();
    widget_ = std::make_unique<SweepGraphWidget>(units_);
    widget_->resize(900, 520);
    widget_->Graph().beep = [] {};
  }
  /// A lap time over eleven steps of a wing angle from 0 to 10, the run at 4 not recorded.
  void Plot() {
    platform::DoubleArray data(platform::Bounds{1, 2}, platform::Bounds{1, 11});
    platform::VariantArray info(platform::Bounds{1, 2}, platform::Bounds{1, 5});
    for (int32_t k = 1; k <= 11; ++k) {
      data(1, k) = k - 1;
      data(2, k) = k == 5 ? std::numeric_limits<double>::quiet_NaN() : 80 + 3 * std::sin(k / 2.0);
    }
    const char* names[2][2] = {{"Rear wing angle", "Rear wing angle"}, {"Lap time", "Lap time"}};
    for (int32_t c = 1; c <= 2; ++c) {
      info(c, 1) = platform::Variant(names[c - 1][0]);
      info(c, 2) = platform::Variant(names[c - 1][1]);
      info(c, 3) = platform::Variant(c == 1 ? 6 : 23);  // degrees, seconds
    }
    info(1, 4) = platform::Variant(0.0);
    info(1, 5) = platform::Variant(10.0);
    info(2, 4) = platform::Variant(0.0);
    info(2, 5) = platform::Variant(0.0);
    widget_->Graph().DisplayPlot(data, info, 1, true);
  }
  QPointF At(double x, double y) const { return {widget_->Layout().DeviceX(x), widget_->Layout().DeviceY(y)}; }
  double DeviceOfX(double value) const { return widget_->Layout().DeviceX(widget_->Graph().DataToPlotX(value)); }
  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, widget_->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget_.get(), &e);
  }
  void Drag(QPointF from, QPointF to) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget_.get(), &e);
  }

  velmora::UnitsConverter units_;
  std::unique_ptr<SweepGraphWidget> widget_;
};

TEST_F(SweepGraphView, PicturesOfAGraphWithAGapAndOfItZoomed) {
  Plot();
  ASSERT_TRUE(widget_->Layout().valid);
  const QImage graph = widget_->grab().toImage();
  const velmoraui::plot::PlotLayout l = widget_->Layout();
  // The trace is drawn on both sides of the missing run and not across it (from step 3 to step 5).
  EXPECT_GT(Count(graph, l, DeviceOfX(0) + 2, DeviceOfX(3) - 2, IsTraceBlue), 20);
  EXPECT_EQ(Count(graph, l, DeviceOfX(3) + 2, DeviceOfX(5) - 2, IsTraceBlue), 0);
  EXPECT_GT(Count(graph, l, DeviceOfX(5) + 2, DeviceOfX(10) - 2, IsTraceBlue), 20);
  EXPECT_EQ(Count(graph, l, 0, graph.width(), IsZoomYellow), 0) << "no zoom caption at full view";

  // A box over steps 5 to 10: the left part of the trace leaves the picture, the caption appears.
  Drag(At(5000, 9500), At(10000, 500));
  EXPECT_EQ(widget_->Graph().Zoom().levels, 1);
  const QImage zoomed = widget_->grab().toImage();
  EXPECT_GT(Count(zoomed, widget_->Layout(), 0, zoomed.width(), IsZoomYellow), 20);
  EXPECT_NEAR(DeviceOfX(5), widget_->Layout().DeviceX(0), 1e-6);
  EXPECT_GT(Count(zoomed, widget_->Layout(), DeviceOfX(5) + 2, DeviceOfX(10) - 2, IsTraceBlue), 40);

  const fs::path folder = VELMORA_SWEEP_PICTURES_DIR;
  fs::create_directories(folder);
  EXPECT_TRUE(graph.save(QString::fromStdString((folder / "graph.png").string())));
  EXPECT_TRUE(zoomed.save(QString::fromStdString((folder / "zoomed-graph.png").string())));
}

TEST_F(SweepGraphView, MouseAndKeysReachTheGraphInPlotUnits) {
  Plot();
  QSignalSpy right(widget_.get(), &SweepGraphWidget::RightClick);
  QSignalSpy dbl(widget_.get(), &SweepGraphWidget::DblClick);
  QSignalSpy moved(widget_.get(), &SweepGraphWidget::MouseMoveData);
  Mouse(QEvent::MouseMove, At(2500, 5000), Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_NEAR(moved.at(0).at(0).toDouble(), 2.5, 0.02) << "the X value under the mouse";
  EXPECT_EQ(moved.at(0).at(1).toDouble(), 0);
  EXPECT_TRUE(widget_->Graph().Cursor().shown);
  // The cursor is painted over the drawing, not into it: the picture and the copy stay without it.
  const QImage withCursor = widget_->grab().toImage();
  const int cursorColumn = static_cast<int>(std::lround(At(2500, 5000).x()));
  const int row = static_cast<int>(At(2500, 7500).y());
  EXPECT_EQ(QColor(withCursor.pixel(cursorColumn, row)), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_NE(QColor(widget_->Picture().pixel(cursorColumn, row)), QColor(0xC0, 0xC0, 0xC0));
  const fs::path folder = VELMORA_SWEEP_PICTURES_DIR;
  fs::create_directories(folder);
  EXPECT_TRUE(withCursor.save(QString::fromStdString((folder / "graph-cursor.png").string())));
  Mouse(QEvent::MouseButtonPress, At(5000, 5000), Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, At(5000, 5000), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(right.count(), 1);
  EXPECT_EQ(widget_->Graph().Zoom().levels, 0);
  Mouse(QEvent::MouseButtonDblClick, At(5000, 5000), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(dbl.count(), 1);

  // A drag from the left margin zooms nowhere.
  Drag(At(-600, 5000), At(6000, 2000));
  EXPECT_EQ(widget_->Graph().Zoom().levels, 0);
  // Plus on either keyboard zooms in, minus and Escape out.
  Mouse(QEvent::MouseMove, At(9000, 5000), Qt::NoButton, Qt::NoButton);
  Key(Qt::Key_Plus);
  EXPECT_EQ(widget_->Graph().Zoom().levels, 1);
  EXPECT_DOUBLE_EQ(widget_->Graph().Zoom().panX, 5000) << "about the cursor at 9000";
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  Key(Qt::Key_Equal);
  EXPECT_EQ(widget_->Graph().Zoom().levels, 3);
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(widget_->Graph().Zoom().levels, 2);
  Key(Qt::Key_Escape);
  EXPECT_EQ(widget_->Graph().Zoom().levels, 0);
  const double x = widget_->Graph().Cursor().x;
  widget_->Graph().DrawCursors(x, 5000, false);
  Key(Qt::Key_Left);
  EXPECT_EQ(widget_->Graph().Cursor().x, x - 1);
  // A disabled widget hands nothing on.
  widget_->setEnabled(false);
  EXPECT_FALSE(widget_->Graph().Enabled());
  widget_->setEnabled(true);
  EXPECT_TRUE(widget_->Graph().Enabled());
}

TEST_F(SweepGraphView, CopySnapshotAndSavedPictures) {
  testing_support::ScratchFolder home;
  // Nothing drawn at no size: nothing to save, and a file in the way stays as it was.
  SweepGraphWidget empty(units_);
  empty.resize(0, 0);
  testing_support::WriteBytes(home.File("keep.png"), "old");
  EXPECT_FALSE(empty.SavePicture(QString::fromStdString(home.File("keep.png"))));
  EXPECT_EQ(testing_support::ReadBytes(home.File("keep.png")), "old");

  Plot();
  widget_->Copy();
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), widget_->size());
  EXPECT_EQ(copied, widget_->Picture().convertToFormat(copied.format()));

  ASSERT_TRUE(widget_->SavePicture(QString::fromStdString(home.File("graph.png"))));
  const QImage saved(QString::fromStdString(home.File("graph.png")));
  EXPECT_EQ(saved.size(), widget_->size());
  ASSERT_TRUE(widget_->SavePicture(QString::fromStdString(home.File("graph.PDF"))));
  EXPECT_EQ(testing_support::ReadBytes(home.File("graph.PDF")).substr(0, 5), "%PDF-");
  EXPECT_FALSE(widget_->SavePicture(QString::fromStdString(home.File("missing/graph.png"))));
  EXPECT_FALSE(widget_->SavePicture(QString::fromStdString(home.File("missing/graph.pdf"))));
}

}  // namespace
