// The track map on the offscreen platform: the colours as painted, the start disc, markers and their click
// selection, the cursor laid over the picture, the wind arrow, and bad input.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include "GraphTestSupport.h"
#include "TestSupport.h"
#include "results/view/PlotCanvas.h"
#include "results/view/VelmoraTrackMap.h"

using namespace results_testing;
using velmoraui::VelmoraTrackMap;
namespace mapg = velmoraui::trackmap;

namespace {

/// A square lap of 4 x 25 rows around (0, 0) to (100, 100), corners curved, with energy codes where given.
platform::DoubleArray Square(const std::map<int32_t, double>& codes = {}) {
  platform::DoubleArray t(platform::Bounds{0, 100}, platform::Bounds{0, 16});
  for (int32_t i = 1; i <= 100; ++i) {
    const int32_t side = (i - 1) / 25, k = (i - 1) % 25;
    const double u = 4.0 * k;
    const double x[] = {u, 100, 100 - u, 0}, y[] = {0, u, 100, 100 - u};
    t(i, 0) = x[side];
    t(i, 1) = y[side];
    t(i, 3) = k == 0 ? 0.05 : 0;
    t(i, 14) = codes.count(i) ? codes.at(i) : 0;
    t(i, 16) = 4.0 * (i - 1);
  }
  return t;
}

QColor At(const QImage& img, QPointF p) { return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y()))); }

class Map : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    map_ = std::make_unique<VelmoraTrackMap>();
    map_->resize(400, 300);
  }
  QPointF Pixel(int32_t row) const { return map_->PixelOf(map_->Geometry().At(row).p); }
  std::unique_ptr<VelmoraTrackMap> map_;
};

TEST_F(Map, DotsStartAndMarkersInTheirColours) {
  map_->Init(Square({{10, 1}, {40, 2000}}), 51);
  map_->DrawTrackMap(true, true);
  ASSERT_TRUE(map_->PictureShown());
  const QImage& img = map_->Picture();
  EXPECT_EQ(At(img, Pixel(5)), velmoraui::ToQColor(mapg::kStraight));
  EXPECT_EQ(At(img, Pixel(26)), velmoraui::ToQColor(mapg::kCurve));
  EXPECT_EQ(At(img, Pixel(51)), velmoraui::ToQColor(mapg::kStart));  // the start row's dot
  // The start disc on the row before the start row, filled green inside its black outline.
  const QPointF disc = Pixel(50);
  EXPECT_EQ(At(img, disc + QPointF(3, 0)), velmoraui::ToQColor(mapg::kStart));
  // The markers: a disc at the end of a line across the track, dark green for boost, white in teal for lift off.
  mapg::Marker m;
  ASSERT_TRUE(map_->Geometry().MarkerOf(10, map_->MapScale().width, m));
  EXPECT_EQ(At(img, map_->PixelOf(m.to)), velmoraui::ToQColor(32768));
  ASSERT_TRUE(map_->Geometry().MarkerOf(40, map_->MapScale().width, m));
  EXPECT_EQ(At(img, map_->PixelOf(m.to)), QColor(Qt::white));
  const double r = m.discRadius / map_->MapScale().width * img.width();
  QPointF rim = map_->PixelOf(m.to) + QPointF(r, 0);
  bool teal = false;
  for (int dx = -2; dx <= 1; ++dx) teal = teal || At(img, rim + QPointF(dx, 0)) == velmoraui::ToQColor(8421376);
  EXPECT_TRUE(teal);
  // Antialiasing off: only the colours drawn, no blends.
  std::set<QRgb> colours;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
  EXPECT_LE(colours.size(), 8u);
}

TEST_F(Map, AClickOnAMarkerPicksTheNearestRowWithThatFunction) {
  map_->Init(Square({{10, 2}, {12, 0}}), 1);
  map_->DrawTrackMap(true, true);
  QSignalSpy clicks(map_.get(), &VelmoraTrackMap::SegmentClick);
  mapg::Marker m;
  ASSERT_TRUE(map_->Geometry().MarkerOf(10, map_->MapScale().width, m));
  const QPointF at = map_->PixelOf(m.to);
  const auto release = [&](QPointF p, Qt::MouseButton b) {
    QMouseEvent e(QEvent::MouseButtonRelease, p, map_->mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map_.get(), &e);
  };
  release(at, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0);  // selection is off
  map_->SetMouseSelect(true);
  release(at, Qt::RightButton);
  EXPECT_EQ(clicks.count(), 0);
  release(at, Qt::LeftButton);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks[0][0].toInt(), 10);
  EXPECT_EQ(clicks[0][1].toInt(), 2);
  // Beside the track away from markers: the nearest row, bit 0.
  release(Pixel(60) + QPointF(0, 6), Qt::LeftButton);
  ASSERT_EQ(clicks.count(), 2);
  EXPECT_EQ(clicks[1][0].toInt(), 60);
  EXPECT_EQ(clicks[1][1].toInt(), 0);
}

TEST_F(Map, TheCursorLiesOverThePicture) {
  map_->Init(Square(), 1);
  map_->DrawTrackMap();
  map_->DrawCursor(2.0);  // the first interval: row 1
  ASSERT_EQ(map_->CursorRow(), 1);
  const QImage shown = map_->grab().toImage();
  EXPECT_EQ(At(shown, map_->CursorCentre()), velmoraui::ToQColor(mapg::kCursor));
  EXPECT_NE(At(map_->Picture(), map_->CursorCentre()), velmoraui::ToQColor(mapg::kCursor));  // not drawn in
  map_->DrawCursor(-999, 30);
  EXPECT_EQ(map_->CursorRow(), 30);
  map_->DrawCursor(-999, 101);
  EXPECT_EQ(map_->CursorRow(), 0);
  // Copied and saved with the cursor, as shown.
  map_->DrawCursor(-999, 30);
  QApplication::clipboard()->clear();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(map_.get(), &copy);
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(At(copied, map_->CursorCentre()), velmoraui::ToQColor(mapg::kCursor));
  testing_support::ScratchFolder folder;
  ASSERT_TRUE(map_->SavePicture(QString::fromStdString(folder.File("map.png"))));
  const QImage saved(QString::fromStdString(folder.File("map.png")));
  EXPECT_EQ(At(saved, map_->CursorCentre()), velmoraui::ToQColor(mapg::kCursor));
  EXPECT_FALSE(map_->SavePicture(QString::fromStdString(folder.File("none/map.png"))));
  map_->Clear();
  EXPECT_EQ(map_->CursorRow(), 0);
}

TEST_F(Map, TheWindArrowStandsInAFreeCorner) {
  // A track in the lower right only: the top left is free.
  platform::DoubleArray t(platform::Bounds{0, 3}, platform::Bounds{0, 16});
  const double pts[3][2] = {{50, -50}, {100, -50}, {100, -100}};
  for (int i = 1; i <= 3; ++i) {
    t(i, 0) = pts[i - 1][0];
    t(i, 1) = pts[i - 1][1];
  }
  map_->Init(t, 1);
  map_->DrawTrackMap(false);
  const QImage before = map_->Picture();
  map_->DrawWindDirection(0);
  const QImage& after = map_->Picture();
  int changedLeft = 0, changedRight = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (after.pixel(x, y) != before.pixel(x, y)) (x < after.width() / 2 ? changedLeft : changedRight)++;
  EXPECT_GT(changedLeft, 10);
  EXPECT_EQ(changedRight, 0);
  // The shaft is vertical at angle 0, at 15 % from the left.
  const int cx = int(0.15 * after.width());
  EXPECT_NE(after.pixel(cx, int(0.15 * after.height())), before.pixel(cx, int(0.15 * after.height())));
}

TEST_F(Map, BadInputDrawsNothingAndNeverFails) {
  map_->Init(platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, 16}), 1);
  map_->DrawTrackMap(true, true);
  EXPECT_FALSE(map_->PictureShown());  // never drawn: stays hidden
  map_->DrawCursor(10);
  map_->DrawWindDirection(45);
  EXPECT_EQ(map_->CursorRow(), 0);
  EXPECT_THROW(map_->Init(platform::DoubleArray(platform::Bounds{0, 3}), 1), platform::Error);
  // One row: a dot, no marker, the start disc on row 1's own point.
  platform::DoubleArray one(platform::Bounds{0, 1}, platform::Bounds{0, 16});
  one(1, 0) = 5;
  one(1, 1) = 5;
  one(1, 14) = 1;
  map_->Init(one, 1);
  map_->DrawTrackMap(true, true);
  EXPECT_EQ(At(map_->Picture(), Pixel(1)), velmoraui::ToQColor(mapg::kStart));
  // Too few columns: points missing, nothing drawn, nothing raised.
  map_->Init(platform::DoubleArray(platform::Bounds{0, 4}, platform::Bounds{0, 0}), 1);
  map_->DrawTrackMap(true, true);
  map_->DrawCursor(-999, 2);
  EXPECT_EQ(map_->CursorRow(), 0);
  // A widget of no size.
  map_->resize(0, 0);
  map_->Init(Square(), 1);
  map_->DrawTrackMap(true, true);
  map_->DrawWindDirection(10);
  map_->DrawCursor(-999, 3);
  map_->grab();
  EXPECT_EQ(map_->CursorRow(), 0);
}

}  // namespace
