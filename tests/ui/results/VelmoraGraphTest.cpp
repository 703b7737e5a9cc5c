// The plot view on the offscreen platform: traces and their colours, clipping and gaps as painted, the
// overlay, the cursor's labels, zoom by box, keys and commands, the host's signals, and the plot's files.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "ChannelTestSupport.h"
#include "GraphTestSupport.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/UnitsClasses.h"
#include "results/view/PlotCanvas.h"

using namespace results_testing;
using velmoraui::VelmoraGraph;
namespace plot = velmoraui::plot;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kStates = 201;

class Graph : public ::testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    c_ = &h_.Built();
    ldis_ = c_->Item("LDIS")->Index();
    rpm_ = c_->Item("RPM")->Index();
    sp_ = c_->Item("SP")->Index();
    graph_ = std::make_unique<VelmoraGraph>(*c_, h_.units);
    graph_->resize(800, 500);
    graph_->SetBeep([this] { ++beeps_; });
    // Lap distance 0 to 5000 m in 25 m steps; the engine speed a fixed 0 to 100 axis.
    results_ = MatrixOf(298, kStates, [this](int32_t ch, int32_t s) {
      if (ch == ldis_) return 25.0 * (s - 1);
      if (ch == rpm_) return rpmAt_(s);
      return std::sin(0.01 * s * ch);
    });
    const auto rpm = c_->Item("RPM");
    rpm->SetMin(0);
    rpm->SetMax(100);
    rpm->SetColor(0x0000FF);
    rpm->SetStatus(-1);
  }
  void Plot(bool monotonic = true) {
    results_ = MatrixOf(298, kStates, [this](int32_t ch, int32_t s) {
      if (ch == ldis_) return 25.0 * (s - 1);
      if (ch == rpm_) return rpmAt_(s);
      return std::sin(0.01 * s * ch);
    });
    graph_->DisplayPlot(results_, reference_, ldis_, false, monotonic);
  }
  QRgb PixelAt(double x, double y) const {
    const QPointF p = DeviceAt(*graph_, x, y);
    return graph_->Picture().pixel(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  }
  /// Whether a red pixel lies within two pixels of a plot point.
  bool RedNear(double x, double y) const {
    const QPointF p = DeviceAt(*graph_, x, y);
    const QImage img = graph_->Picture();
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) {
        const int px = static_cast<int>(std::floor(p.x())) + dx, py = static_cast<int>(std::floor(p.y())) + dy;
        if (img.valid(px, py) && img.pixel(px, py) == qRgb(255, 0, 0)) return true;
      }
    return false;
  }

  CatalogueHarness h_;
  velmoraui::COutputChannels* c_ = nullptr;
  int32_t ldis_ = 0, rpm_ = 0, sp_ = 0;
  std::unique_ptr<VelmoraGraph> graph_;
  platform::DoubleArray results_, reference_;
  std::function<double(int32_t)> rpmAt_ = [](int32_t) { return 50.0; };
  int beeps_ = 0;
};

TEST_F(Graph, TracesAreClippedAtTheFrameAndBrokenAtGaps) {
  graph_->SetAppearance(false, false);
  // Level at mid-height, above the axis from 1250 to 1500 m, missing from 3000 to 3250 m.
  rpmAt_ = [](int32_t s) {
    const double d = 25.0 * (s - 1);
    if (d >= 1250 && d <= 1500) return 150.0;
    if (d >= 3000 && d <= 3250) return kNaN;
    return 50.0;
  };
  Plot();
  ASSERT_FALSE(graph_->Picture().isNull());
  EXPECT_EQ(graph_->XChannelShortName(), "LDIS");
  EXPECT_TRUE(RedNear(1000, 5000));
  EXPECT_TRUE(RedNear(8000, 5000));
  EXPECT_FALSE(RedNear(6300, 5000));  // the gap (3150 m)
  EXPECT_TRUE(RedNear(2475, 9999));   // where it leaves through the top (1237.5 m), drawn up to the frame
  EXPECT_FALSE(RedNear(2700, 9999));
  // Nothing of the trace outside the frame.
  const QImage img = graph_->Picture();
  const int top = static_cast<int>(DeviceAt(*graph_, 0, 10000).y());
  for (int y = 0; y < top - 1; ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_NE(img.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
  EXPECT_EQ(PixelAt(10000, 5000) == qRgb(255, 0, 0), true);
  EXPECT_NE(img.pixel(static_cast<int>(DeviceAt(*graph_, 10000, 5000).x()) + 4,
                      static_cast<int>(DeviceAt(*graph_, 10000, 5000).y())),
            qRgb(255, 0, 0));
}

TEST_F(Graph, MarkersSitAtTheEndOfEveryDrawnSegment) {
  graph_->SetAppearance(false, false);
  graph_->SetShowMarkers(true);
  graph_->resize(4000, 2500);  // markers of 50 plot units are large enough to find
  // States at 0, 2500 and 5000 m: level at mid-height, then leaving through the top at 3333 m.
  results_ = MatrixOf(298, 3, [this](int32_t ch, int32_t s) {
    if (ch == ldis_) return 2500.0 * (s - 1);
    if (ch == rpm_) return s <= 2 ? 50.0 : 200.0;
    return 0.0;
  });
  graph_->DisplayPlot(results_, reference_, ldis_, false, true);
  const double r = 25 * graph_->Layout().kx / graph_->Layout().ky;  // the marker's half height [plot units]
  const auto redAt = [this](double x, double y) {
    const QPointF p = DeviceAt(*graph_, x, y);
    const QImage img = graph_->Picture();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (img.pixel(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy) == qRgb(255, 0, 0)) return true;
    return false;
  };
  EXPECT_TRUE(redAt(5000, 5000 + r));          // the top of state 2's marker
  EXPECT_FALSE(redAt(0, 5000 + r));            // the first drawn state has none
  EXPECT_TRUE(redAt(20000.0 / 3 + 25, 10000));  // where the trace leaves: on the frame
  graph_->SetShowMarkers(false);
  graph_->DisplayPlot(results_, reference_, ldis_, false, true);
  EXPECT_FALSE(redAt(5000, 5000 + r));
}

TEST_F(Graph, PaletteColoursAllButImportedChannels) {
  const auto imported = c_->CreateImportedChannel("Damper FL");
  imported->SetColor(0x123456);
  results_ = MatrixOf(imported->Index(), 5, [](int32_t, int32_t s) { return s; });
  int shown = 0;
  for (const auto& ch : *c_) {
    ch->SetStatus(0);
    if (ch->Index() <= 11 || ch == imported) {
      ch->SetStatus(-1);
      ++shown;
    }
  }
  graph_->DisplayPlot(results_, reference_, ldis_, false, true);
  const std::vector<int32_t> colours = graph_->TraceColours();
  ASSERT_EQ(static_cast<int>(colours.size()), shown);
  // Index order: the eleven built-in channels take blue, dark green, magenta, ..., red, blue; the imported last.
  const std::vector<int32_t> expected = {0xFF0000, 0x008000, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x008080,
                                         0x808000, 0x000080, 0x800000, 0x0000FF, 0xFF0000, 0x123456};
  EXPECT_EQ(colours, expected);
  // Each plot starts the palette again.
  graph_->DisplayPlot(results_, reference_, ldis_, false, true);
  EXPECT_EQ(graph_->TraceColours(), expected);
  graph_->SetAppearance(false, true);
  graph_->DisplayPlot(results_, reference_, ldis_, false, true);
  EXPECT_EQ(graph_->TraceColours().front(), c_->ItemByIndex(1)->Color());  // trace 1 is engine index 1
  EXPECT_TRUE(graph_->Scene().thickLines);
}

TEST_F(Graph, TitleListsShownChannelsAndOnlyFourAxes) {
  for (const char* name : {"SP", "AX", "AY", "ZA_T", "RH_F"}) c_->Item(name)->SetStatus(-1);
  Plot();
  const plot::PlotScene& s = graph_->Scene();
  EXPECT_EQ(s.yAxes.size(), 4u);
  EXPECT_EQ(s.lines.size(), 6u);
  // Index order, which is not the catalogue's.
  std::string title;
  for (int32_t i = 1; i <= c_->Count(); ++i)
    if (c_->ItemByIndex(i)->Status() == -1) title += (title.empty() ? "" : ", ") + c_->ItemByIndex(i)->LongName();
  EXPECT_EQ(s.title, title + " v " + c_->Item("LDIS")->LongName());
  EXPECT_EQ(s.xAxis.shortName, "LDIS");
  EXPECT_EQ(s.xAxis.min, 0);
  EXPECT_EQ(s.xAxis.max, 5000);

  // No channel shown: frame and X axis, no title, no traces, and no cursor.
  c_->ResetChannelStatus();
  Plot();
  EXPECT_TRUE(graph_->Scene().title.empty());
  EXPECT_TRUE(graph_->Scene().lines.empty());
  ASSERT_TRUE(graph_->Layout().valid);
  graph_->DrawCursors(5000, 5000, false);
  EXPECT_FALSE(graph_->Cursor().shown);
}

TEST_F(Graph, OverlayDrawsTheReferenceInBlackByItsOwnX) {
  graph_->SetShowOverlayPlot(true);
  Plot();  // no reference data: a beep, the current run as usual
  EXPECT_EQ(beeps_, 1);
  ASSERT_EQ(graph_->Scene().lines.size(), 1u);
  // A shorter reference run over half the distance at another level, on the current run's scales.
  reference_ = MatrixOf(298, 51, [this](int32_t ch, int32_t s) {
    if (ch == ldis_) return 50.0 * (s - 1);
    if (ch == rpm_) return 23.0;
    return 0.0;
  });
  Plot();
  EXPECT_EQ(beeps_, 1);
  const plot::PlotScene& s = graph_->Scene();
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].colour, 0);
  EXPECT_EQ(s.lines[0].last, 51);
  // The reference's X values place it: at 2350 m it is drawn, beyond its last X (2500 m) it is not.
  const auto blackNear = [this](double x, double y) {
    const QPoint p = DeviceAt(*graph_, x, y).toPoint();
    for (int dy = -2; dy <= 2; ++dy)
      if (graph_->Picture().pixel(p.x(), p.y() + dy) == qRgb(0, 0, 0)) return true;
    return false;
  };
  EXPECT_TRUE(blackNear(4700, 2300));
  EXPECT_FALSE(blackNear(6300, 2300));
}

TEST_F(Graph, CursorLabelsReadAxesAndTracesWithinTheirData) {
  h_.units.SetUnits(velmora::eUCDistance, velmora::eUCDistance_m);
  c_->ResetChannelUnitsInfo();
  rpmAt_ = [](int32_t s) { return s < 100 ? 10.0 : 90.0; };
  // X data 0 to 2510 m, fitted to an axis of 0 to 3000 m: beyond 2510 m no state answers.
  results_ = MatrixOf(298, 101, [this](int32_t ch, int32_t s) {
    if (ch == ldis_) return 25.1 * (s - 1);
    if (ch == rpm_) return s < 50 ? 10.0 : 90.0;
    return 0.0;
  });
  graph_->DisplayPlot(results_, reference_, ldis_, false, true);
  ASSERT_EQ(c_->Item("LDIS")->Max(), 3000);
  graph_->DrawCursors(2000, 2500, false);  // 600 m, a quarter up the 0 to 100 axis
  const velmoraui::CursorReadout& r = graph_->Cursor();
  ASSERT_TRUE(r.shown);
  EXPECT_EQ(r.xLabel, h_.units.CExtStr(platform::Variant(600.0), velmora::eUCDistance));
  EXPECT_TRUE(r.axisShown[0]);
  EXPECT_EQ(r.axisLabel[0], h_.units.CExtStr(platform::Variant(25.0), c_->Item("RPM")->UnitsType()));
  EXPECT_FALSE(r.axisShown[1]);
  ASSERT_TRUE(r.valueShown[0]);
  EXPECT_EQ(r.valueLabel[0], h_.units.CExtStr(platform::Variant(10.0), c_->Item("RPM")->UnitsType()));
  // The value label stands above the plot, clear of its axis's top tick label.
  const QRectF value = graph_->ValueLabelBox(1);
  ASSERT_FALSE(value.isEmpty());
  EXPECT_FALSE(value.intersects(graph_->TickLabelBox(1, velmoraui::plot::kPlotHeight)));
  EXPECT_LT(value.bottom(), graph_->Layout().DeviceY(velmoraui::plot::kPlotHeight));
  EXPECT_GE(value.top(), 0);
  EXPECT_TRUE(graph_->ValueLabelBox(2).isEmpty()) << "no second trace";
  graph_->DrawCursors(9000, 2500, false);  // 2700 m: past the data
  EXPECT_TRUE(r.shown);
  EXPECT_TRUE(r.axisShown[0]);
  EXPECT_FALSE(r.valueShown[0]);
  // The keys move the cursor by one plot unit.
  Key(*graph_, Qt::Key_Left);
  Key(*graph_, Qt::Key_Up);
  EXPECT_EQ(r.x, 8999);
  EXPECT_EQ(r.y, 2501);
  // Over the margins: hidden.
  graph_->DrawCursors(10001, 2500, false);
  EXPECT_FALSE(r.shown);
  EXPECT_FALSE(r.axisShown[0]);
  // An X channel that is not monotonic has no trace value labels.
  graph_->DisplayPlot(results_, reference_, ldis_, false, false);
  graph_->DrawCursors(2000, 2500, false);
  EXPECT_TRUE(r.axisShown[0]);
  EXPECT_FALSE(r.valueShown[0]);
}

TEST_F(Graph, APlotThatKeepsTheScalesDrawsItsFitsButLeavesTheChannelsAsTheyWere) {
  // The lap's scales: the speed fixed at 0 to 400, the engine speed fixed, the lateral acceleration automatic.
  const auto sp = c_->Item("SP");
  const auto ay = c_->Item("AY");
  sp->SetMin(0);
  sp->SetMax(400);
  sp->SetAutoScale(false);
  ay->SetMin(0);
  ay->SetMax(0);
  ay->SetAutoScale(true);
  ay->SetStatus(-1);
  const int32_t ayIndex = ay->Index();
  // A manoeuvre: the speed from 0 to 230 along X, the lateral acceleration beside it.
  results_ = MatrixOf(298, kStates, [&](int32_t ch, int32_t s) {
    if (ch == sp_) return (s - 1) * 230.0 / (kStates - 1) / sp->CFactor();
    if (ch == ayIndex) return 0.05 * s;
    return 1.0;
  });
  graph_->SetKeepsScales(true);
  graph_->DisplayPlot(results_, reference_, sp_, false, true);
  // Drawn with the ranges fitted to the manoeuvre...
  EXPECT_DOUBLE_EQ(graph_->Scene().xAxis.min, 0);
  EXPECT_DOUBLE_EQ(graph_->Scene().xAxis.max, 250);
  ASSERT_GE(graph_->Scene().yAxes.size(), 2u);
  const double ayMax = graph_->Scene().yAxes[1].max;
  EXPECT_GT(ayMax, 0);
  // ...which stay the plot's own: the channels keep the lap's, automatic still automatic.
  EXPECT_DOUBLE_EQ(sp->Min(), 0);
  EXPECT_DOUBLE_EQ(sp->Max(), 400);
  EXPECT_FALSE(sp->AutoScale());
  EXPECT_TRUE(ay->AutoScale());
  EXPECT_DOUBLE_EQ(ay->Max(), 0);
  EXPECT_DOUBLE_EQ(c_->Item("RPM")->Max(), 100);
  // A zoom step redraws with the plot's own ranges, and still leaves the channels alone.
  graph_->ZoomOut(true);
  EXPECT_DOUBLE_EQ(graph_->Scene().xAxis.max, 250);
  EXPECT_DOUBLE_EQ(graph_->Scene().yAxes[1].max, ayMax);
  EXPECT_DOUBLE_EQ(sp->Max(), 400);
  EXPECT_TRUE(ay->AutoScale());

  // The lap plot after it fits the automatic channel to its own data and keeps it, as plots do.
  graph_->SetKeepsScales(false);
  Plot();
  EXPECT_FALSE(ay->AutoScale());
  EXPECT_NE(ay->Min(), ay->Max());
  EXPECT_DOUBLE_EQ(sp->Max(), 400);
}

TEST_F(Graph, MouseZoomsByBoxAndTellsTheHost) {
  Plot();
  QSignalSpy moves(graph_.get(), &VelmoraGraph::MouseMoveData);
  QSignalSpy right(graph_.get(), &VelmoraGraph::RightClick);
  QSignalSpy dbl(graph_.get(), &VelmoraGraph::DblClick);
  // A box of 99 units across does nothing; the unconnected plot redraws itself after a real box.
  Drag(*graph_, 1000, 8000, 1099, 2000);
  EXPECT_EQ(graph_->Zoom().levels, 0);
  ASSERT_GE(moves.count(), 2);
  EXPECT_NEAR(moves.back().at(0).toDouble(), 1099 * 0.5, 1);  // lap distance [m] under the mouse
  EXPECT_EQ(moves.back().at(1).toDouble(), 0);
  Drag(*graph_, 2000, 8000, 6000, 2000);
  EXPECT_EQ(graph_->Zoom().levels, 1);
  EXPECT_DOUBLE_EQ(graph_->Zoom().zoomX, 2.5);
  EXPECT_NEAR(graph_->Scales().ValueToPlotX(1000), 0, 1e-6);
  EXPECT_FALSE(graph_->ZoomBoxShown());
  EXPECT_FALSE(graph_->Cursor().shown);  // the redraw hid it

  // With a host, the host is asked to redraw.
  QSignalSpy refresh(graph_.get(), &VelmoraGraph::RefreshRequested);
  Drag(*graph_, 0, 10000, 5000, 0);
  ASSERT_EQ(refresh.count(), 1);
  EXPECT_EQ(refresh.front().at(0).toInt(), 0);
  EXPECT_EQ(graph_->Zoom().levels, 2);

  // The right button: the host's menu, never a box; a double click too.
  SendMouse(*graph_, QEvent::MouseButtonPress, DeviceAt(*graph_, 5000, 5000), Qt::RightButton, Qt::RightButton);
  SendMouse(*graph_, QEvent::MouseMove, DeviceAt(*graph_, 8000, 2000), Qt::NoButton, Qt::RightButton);
  EXPECT_FALSE(graph_->ZoomBoxShown());
  SendMouse(*graph_, QEvent::MouseButtonRelease, DeviceAt(*graph_, 8000, 2000), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(right.count(), 1);
  EXPECT_EQ(graph_->Zoom().levels, 2);
  SendMouse(*graph_, QEvent::MouseButtonDblClick, DeviceAt(*graph_, 5000, 5000), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(dbl.count(), 1);
}

TEST_F(Graph, KeysAndCommandsStepThroughFourLevels) {
  Plot();
  Key(*graph_, Qt::Key_Plus);  // no cursor: the middle half
  EXPECT_DOUBLE_EQ(graph_->Zoom().zoomX, 2);
  EXPECT_DOUBLE_EQ(graph_->Zoom().panX, 2500);
  graph_->DrawCursors(9000, 5000, false);
  Key(*graph_, Qt::Key_Equal);  // around the cursor, kept inside the window
  EXPECT_DOUBLE_EQ(graph_->Zoom().zoomX, 4);
  EXPECT_DOUBLE_EQ(graph_->Zoom().panX, 2500 + 2500);
  EXPECT_TRUE(graph_->Cursor().shown);  // shown again after the redraw
  graph_->ZoomIn();
  graph_->ZoomIn();
  EXPECT_EQ(graph_->Zoom().levels, 4);
  EXPECT_EQ(beeps_, 0);
  const plot::ZoomState four = graph_->Zoom();
  graph_->ZoomIn();  // a fifth level: refused with a beep
  EXPECT_EQ(beeps_, 1);
  EXPECT_EQ(graph_->Zoom().zoomX, four.zoomX);
  Key(*graph_, Qt::Key_Minus);
  EXPECT_EQ(graph_->Zoom().levels, 3);
  Key(*graph_, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(graph_->Zoom().levels, 2);
  Key(*graph_, Qt::Key_Escape);
  EXPECT_EQ(graph_->Zoom().levels, 0);
  EXPECT_EQ(graph_->Zoom().zoomX, 1);
  // An X channel that is not monotonic cannot be zoomed in by key.
  Plot(false);
  graph_->ZoomIn();
  EXPECT_EQ(graph_->Zoom().levels, 0);
}

TEST_F(Graph, ZoomedPlotDrawsAndSavesOnlyTheVisibleStates) {
  Plot();
  Drag(*graph_, 5000, 10000, 5625, 0);  // x 16: 2500 to 2812.5 m
  ASSERT_DOUBLE_EQ(graph_->Zoom().zoomX, 16);
  const plot::TraceLine& line = graph_->Scene().lines.front();
  EXPECT_EQ(line.first, 101);  // 2500 m, on the left edge
  EXPECT_EQ(line.last, 114);   // 2825 m, the first beyond the right edge
  testing_support::ScratchFolder out;
  ASSERT_TRUE(graph_->SaveVisibleStates(QString::fromStdString(out.File("visible.csv"))));
  const std::string csv = testing_support::ReadBytes(out.File("visible.csv"));
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "\"LDIS [" + c_->Item("LDIS")->UnitsName() + "]\",\"RPM [" +
                                                 c_->Item("RPM")->UnitsName() + "]\"");
  int rows = 0;
  for (char ch : csv) rows += ch == '\n';
  EXPECT_EQ(rows, 1 + 14);
  EXPECT_NE(csv.find("\r\n2500,"), std::string::npos);

  ASSERT_TRUE(graph_->SavePicture(QString::fromStdString(out.File("plot.png"))));
  QImage png(QString::fromStdString(out.File("plot.png")));
  EXPECT_EQ(png.size(), graph_->size());
  ASSERT_TRUE(graph_->SavePicture(QString::fromStdString(out.File("plot.pdf"))));
  EXPECT_EQ(testing_support::ReadBytes(out.File("plot.pdf")).substr(0, 5), "%PDF-");
  EXPECT_FALSE(graph_->SavePicture(QString::fromStdString(out.File("missing/plot.png"))));

  Key(*graph_, Qt::Key_C, Qt::ControlModifier);
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  EXPECT_EQ(clipboard->image().size(), graph_->size());
}

TEST_F(Graph, BadInputNeverBreaksThePlot) {
  // No states, fewer matrix channels than the catalogue, a zero-size widget, all values missing.
  const platform::DoubleArray none;
  graph_->DisplayPlot(none, none, ldis_, false, true);
  EXPECT_EQ(beeps_, 1);
  graph_->DrawCursors(5000, 5000, false);
  EXPECT_FALSE(graph_->Cursor().valueShown[0]);
  const platform::DoubleArray few = MatrixOf(60, 10, [](int32_t, int32_t s) { return s; });
  graph_->DisplayPlot(few, few, ldis_, true, true);  // RPM lies beyond the matrix's channels
  EXPECT_FALSE(graph_->Picture().isNull());
  const platform::DoubleArray gaps = MatrixOf(298, 10, [](int32_t, int32_t) { return kNaN; });
  graph_->SetShowOverlayPlot(true);
  graph_->SetShowMarkers(true);
  graph_->DisplayPlot(gaps, few, ldis_, false, true);
  graph_->resize(0, 0);
  Plot();
  EXPECT_TRUE(graph_->Picture().isNull());
  graph_->DrawCursors(5000, 5000, false);
  Key(*graph_, Qt::Key_Plus);
  graph_->resize(30, 20);  // too small for the margins: a blank picture
  Plot();
  EXPECT_FALSE(graph_->Layout().valid);
}

/// The sample event's plot from a speed sweep: pictures unzoomed, zoomed and overlaid on the run before.
TEST(GraphSampleEvent, PicturesOfTheSweep) {
  TestApplication();
  testing_support::ScratchFolder home, project;
  testing_support::EnvScope settings("VELMORA_SETTINGS_DIR", home.File("settings"));
  testing_support::EnvScope data("XDG_DATA_HOME", home.File("data"));
  std::filesystem::create_directories(home.File("data"));
  velmora::SimControl control;
  control.Initialise();
  std::filesystem::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", project.Path(),
                        std::filesystem::copy_options::recursive);
  control.SetProjectFolder(project.Path());
  auto event = std::make_shared<velmora::SimEvent>(control.Services());
  std::string status;
  control.Session().SetRunMode(2);
  ASSERT_TRUE(event->DataReadAll(project.File("sample.evt"), status)) << status;
  event->Refresh();
  control.SetSimEvent(event);
  control.SetRunMode(2);
  const auto sweep = [&](double maxSpeed) {
    event->SetRPVariable(0);
    event->SetRPSpeedMin(10);
    event->SetRPSpeedMax(maxSpeed);
    event->SetRPSpeedStep(2);
    event->SetRPLatMin(0);
    control.RunStart();
    event->SetRPLongMin(0);
    return control.ResultsStates(0);
  };
  event->SetRPLongMin(-5);  // the run before, at another longitudinal acceleration
  const platform::DoubleArray reference = sweep(60);
  const platform::DoubleArray results = sweep(80);
  ASSERT_EQ(results.UBound(2), 36);

  velmoraui::COutputChannels channels(control.Units(), [&] { return control.ProjectFolder(); });
  channels.Init(control.Channels());
  for (const char* name : {"RH_F", "RH_R", "XA", "ZA_T", "ZT_T"}) channels.Item(name)->SetStatus(-1);
  const int32_t x = channels.Item("SP")->Index();
  VelmoraGraph graph(channels, control.Units());
  graph.resize(1200, 700);
  graph.DisplayPlot(results, reference, x, false, true);
  const std::string folder = VELMORA_PLOT_PICTURES_DIR;
  std::filesystem::create_directories(folder);
  const QImage unzoomed = graph.grab().toImage();
  ASSERT_TRUE(unzoomed.save(QString::fromStdString(folder + "/sample-sweep-unzoomed.png")));
  // The front ride height falls with speed as the downforce grows: its trace ends lower than it starts.
  // Traces follow engine index order: find the front ride height's.
  std::vector<int32_t> shown;
  for (const char* name : {"RH_F", "RH_R", "XA", "ZA_T", "ZT_T"}) shown.push_back(channels.Item(name)->Index());
  std::sort(shown.begin(), shown.end());
  const auto trace = std::find(shown.begin(), shown.end(), channels.Item("RH_F")->Index()) - shown.begin();
  const plot::TraceLine& rhf = graph.Scene().lines[static_cast<std::size_t>(trace)];
  ASSERT_EQ(rhf.colour, graph.TraceColours()[static_cast<std::size_t>(trace)]);
  EXPECT_LT(rhf.sy.ToPlot(rhf.y->back()), rhf.sy.ToPlot(rhf.y->front()));

  Drag(graph, 2500, 9000, 7500, 1000);
  ASSERT_EQ(graph.Zoom().levels, 1);
  const QImage zoomed = graph.grab().toImage();
  ASSERT_TRUE(zoomed.save(QString::fromStdString(folder + "/sample-sweep-zoomed.png")));
  graph.ZoomOut(true);
  graph.SetShowOverlayPlot(true);
  graph.DisplayPlot(results, reference, x, false, true);
  const QImage overlaid = graph.grab().toImage();
  ASSERT_TRUE(overlaid.save(QString::fromStdString(folder + "/sample-sweep-overlaid.png")));
  EXPECT_NE(unzoomed, zoomed);
  EXPECT_NE(unzoomed, overlaid);
  EXPECT_EQ(graph.Scene().lines.size(), 10u);
}

}  // namespace

namespace {

TEST(PlotCanvasTest, APageLaysOutLikeTheScreen) {
  TestApplication();
  // The same plot on a device of twice the resolution: the text grows with it, the margins stay.
  QImage screen(800, 500, QImage::Format_RGB32);
  QImage page(1600, 1000, QImage::Format_RGB32);
  page.setDotsPerMeterX(screen.dotsPerMeterX() * 2);
  page.setDotsPerMeterY(screen.dotsPerMeterY() * 2);
  QPainter ps(&screen), pp(&page);
  const plot::PlotLayout a = velmoraui::PlotCanvas::Layout(ps, QSizeF(screen.size()));
  const plot::PlotLayout b = velmoraui::PlotCanvas::Layout(pp, QSizeF(page.size()));
  ASSERT_TRUE(a.valid && b.valid);
  EXPECT_NEAR(b.margins.left / a.margins.left, 1, 0.1);  // hinting rounds small text
  EXPECT_NEAR(b.margins.bottom / a.margins.bottom, 1, 0.1);
  EXPECT_NEAR(b.kx / a.kx, 2, 0.1);
}

TEST(PlotCanvasTest, WindowsColoursHoldRedInTheLowByte) {
  EXPECT_EQ(velmoraui::ToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(velmoraui::ToQColor(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(velmoraui::ToQColor(0x80FFFF), QColor(255, 255, 128));
  EXPECT_EQ(velmoraui::ToQColor(0x008000), QColor(0, 128, 0));
}

}  // namespace
