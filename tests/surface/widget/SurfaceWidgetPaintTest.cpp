// The widget on screen: it paints the control's last frame (saved from grab() as PNG files), makes
// the control's surface again at each resize, turns key presses into the control's keys, puts the
// frame on QClipboard and prints through DrawToDC.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <set>

#include "RenderFixture.h"
#include "WidgetTestSupport.h"
#include "control/render/MSurface.h"
#include "widget/SurfaceWidget.h"

using namespace bksurface;
using bksurface::widget::SurfaceWidget;

namespace {

void SavePicture(const QImage& image, const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories("pictures", ignored);
  image.save(QString::fromStdString("pictures/" + name + ".png"));
}

/// Distinct colours of an image: a blank picture has one or two.
std::size_t Colours(const QImage& image) {
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) seen.insert(image.pixel(x, y));
  return seen.size();
}

class WidgetPaint : public ::testing::Test {
protected:
  void SetUp() override {
    widget_test::App();
    ASSERT_TRUE(pinned_.Ready());
  }
  render_test::PinnedFont pinned_;
};

}  // namespace

TEST_F(WidgetPaint, ThePaintedWidgetShowsTheControlsFrameAtEverySize) {
  SurfaceWidget w;
  w.resize(320, 240);
  w.Control().ShowSampleData();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB888);
  SavePicture(shot, "widget-sample-320x240");
  ASSERT_EQ(shot.size(), QSize(320, 240));
  EXPECT_GT(Colours(shot), 20u);
  const QImage frame = w.Frame().convertToFormat(QImage::Format_RGB888);
  EXPECT_EQ(shot, frame);

  w.resize(200, 300);
  QTest::qWait(20);
  const QImage tall = w.grab().toImage().convertToFormat(QImage::Format_RGB888);
  SavePicture(tall, "widget-sample-200x300");
  EXPECT_EQ(w.Control().OffscreenSurface().Width(), 200);
  EXPECT_EQ(w.Control().OffscreenSurface().Height(), 300);
  EXPECT_EQ(tall.size(), QSize(200, 300));
  EXPECT_EQ(w.Frame().size(), QSize(200, 300));
  EXPECT_GT(Colours(tall), 20u);
}

TEST_F(WidgetPaint, KeyPressesReachTheControlAsItsKeyCodes) {
  SurfaceWidget w;
  w.resize(160, 120);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::keyClick(&w, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(w.Control().Zoom(), 1.2);
  QTest::keyClick(&w, Qt::Key_Plus);  // the main keyboard's plus is another key
  EXPECT_DOUBLE_EQ(w.Control().Zoom(), 1.2);
  QTest::keyClick(&w, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(w.Control().Zoom(), 1.0);
  QTest::keyClick(&w, Qt::Key_D);
  EXPECT_DOUBLE_EQ(w.Control().LightingIntensitySpotlight(), 0.9);
  w.Control().SetZoom(2.0);
  QTest::keyClick(&w, Qt::Key_Home);
  EXPECT_EQ(w.Control().Zoom(), 1.0);
}

TEST_F(WidgetPaint, TheClipboardTakesTheLastFrame) {
  SurfaceWidget w;
  w.resize(161, 100);  // an odd width pads the bitmap's rows
  w.Control().ShowSampleData();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.grab();
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  clipboard->clear();
  ASSERT_TRUE(w.Control().CopyToClipboard());
  const QImage copied = clipboard->image().convertToFormat(QImage::Format_RGB888);
  SavePicture(copied, "widget-clipboard");
  EXPECT_EQ(copied, w.Frame().convertToFormat(QImage::Format_RGB888));

  // Bytes that are no 24-bit packed bitmap give no image.
  std::vector<uint8_t> dib = MSurface::PackedDib(w.Control().OffscreenSurface());
  ASSERT_FALSE(dib.empty());
  EXPECT_FALSE(bksurface::widget::ImageFromPackedDib(dib).isNull());
  EXPECT_TRUE(bksurface::widget::ImageFromPackedDib(std::vector<uint8_t>(dib.begin(), dib.end() - 1)).isNull());
  dib[14] = 32;  // bits per pixel
  EXPECT_TRUE(bksurface::widget::ImageFromPackedDib(dib).isNull());
}

TEST_F(WidgetPaint, PrintingDrawsAtThePagesSizeAndLeavesTheWidgetAtItsOwn) {
  SurfaceWidget w;
  w.resize(200, 150);
  w.Control().ShowSampleData();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QImage page(500, 400, QImage::Format_RGB888);
  page.fill(Qt::black);
  {
    QPainter painter(&page);
    w.Print(painter, QRect(50, 40, 400, 300));
  }
  SavePicture(page, "widget-print");
  EXPECT_EQ(page.pixel(10, 10), qRgb(0, 0, 0));            // outside the target
  EXPECT_EQ(page.pixel(60, 50), qRgb(255, 255, 255));      // the plot's white background
  EXPECT_GT(Colours(page.copy(50, 40, 400, 300)), 20u);
  EXPECT_EQ(w.Frame().size(), QSize(200, 150));
  EXPECT_EQ(w.Control().TargetWidth(), 200);
}
