// The widget as the control's container: property changes reach the host as a signal, mouse input
// reaches the control and comes back as its events in the widget's pixels.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "WidgetTestSupport.h"
#include "widget/SurfaceWidget.h"

using bksurface::widget::SurfaceWidget;

TEST(SurfaceWidget, PropertyChangesReachTheHostByTheirPersistedNames) {
  widget_test::App();
  SurfaceWidget w;
  QSignalSpy spy(&w, &SurfaceWidget::propertyChanged);
  w.Control().SetOffsetHorizontal(0.5);
  w.Control().DataSets().Item(0).ViewMain().SetVisible(false);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(0).at(0).toString(), "HorizontalOffset");
  EXPECT_EQ(spy.at(1).at(0).toString(), "Main_Visible");
}

TEST(SurfaceWidget, MouseInputReachesTheControlAndReturnsAsItsEventsInPixels) {
  widget_test::App();
  SurfaceWidget w;
  w.resize(200, 100);
  QSignalSpy down(&w, &SurfaceWidget::mouseDown);
  QSignalSpy moved(&w, &SurfaceWidget::mouseMoved);
  QSignalSpy clicked(&w, &SurfaceWidget::doubleClicked);
  QTest::mousePress(&w, Qt::RightButton, Qt::ShiftModifier, QPoint(30, 40));
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down.at(0).at(0).toInt(), 2);
  EXPECT_EQ(down.at(0).at(1).toInt(), 1);
  EXPECT_EQ(down.at(0).at(2).toFloat(), 30.0f);
  EXPECT_EQ(down.at(0).at(3).toFloat(), 40.0f);
  EXPECT_EQ(w.Control().LastMouseX(), 30.0f);
  QTest::mouseMove(&w, QPoint(70, 20));
  ASSERT_GE(moved.count(), 1);
  EXPECT_EQ(moved.last().at(2).toFloat(), 70.0f);
  EXPECT_EQ(moved.last().at(3).toFloat(), 20.0f);
  QTest::mouseDClick(&w, Qt::LeftButton);
  EXPECT_EQ(clicked.count(), 1);
}
