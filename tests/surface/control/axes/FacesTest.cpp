// Faces and Face: the masters with their event order, the gate on mastered lets, persistence, and
// the face drawing read back from a headless picture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "../../format/Recorder.h"
#include "../render/RenderFixture.h"
#include "TestSupport.h"
#include "control/axes/Axis.h"
#include "control/axes/Faces.h"
#include "format/PropertyBag.h"

using namespace bksurface;
using format_test::Names;
using format_test::Recorder;

namespace {

struct DefaultFaces : Faces {
  DefaultFaces() { ApplyDefaults(); }
};

Names FourOf(const std::string& face) {
  return {face + "EdgeVisible", face + "MajorGridVisible", face + "FillColor", face + "FillVisible"};
}

Names Concat(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

TEST(Faces, MasterLetsPushIntoEveryFaceAndRaiseTheirEventsFirst) {
  DefaultFaces faces;
  Recorder r(faces.PropertyChanged);
  faces.XYFace().SetFillVisible(false);  // mastered: nothing at all
  EXPECT_TRUE(faces.XYFace().FillVisible());
  EXPECT_TRUE(r.names.empty());

  faces.SetFillVisibleMaster(false);
  EXPECT_EQ(r.Take(), Concat({FourOf("XYFace."), FourOf("XZFace."), FourOf("YZFace."), {"FillVisibleMaster"}}));
  for (Face* f : {&faces.XYFace(), &faces.XZFace(), &faces.YZFace()}) EXPECT_FALSE(f->FillVisible());

  // The face lines' own events are not forwarded: only the faces' four each.
  faces.EdgeLineMaster().SetWidth(3);
  EXPECT_EQ(r.Take(), Concat({{"EdgeLineMaster.Width"}, FourOf("XYFace."), FourOf("XZFace."), FourOf("YZFace.")}));
  for (Face* f : {&faces.XYFace(), &faces.XZFace(), &faces.YZFace()}) EXPECT_EQ(f->EdgeLine().Width(), 3);

  // A mastered line changed directly is put back at once, silently.
  faces.YZFace().EdgeLine().SetColor(255);
  EXPECT_EQ(faces.YZFace().EdgeLine().Color(), 0);
  EXPECT_TRUE(r.names.empty());
}

TEST(Faces, WithoutMastersEachFaceKeepsItsOwnUntilTheMastersReturn) {
  DefaultFaces faces;
  faces.SetUseMasterProperties(false);
  Recorder r(faces.PropertyChanged);
  faces.XZFace().SetFillColor(0x00FF00);
  EXPECT_EQ(r.Take(), Names{"XZFace.FillColor"});
  EXPECT_EQ(faces.XZFace().FillColor(), 0x00FF00);
  EXPECT_EQ(faces.XYFace().FillColor(), 0xFFFFFF);
  faces.XZFace().EdgeLine().SetColor(255);
  EXPECT_EQ(faces.XZFace().EdgeLine().Color(), 255);
  EXPECT_TRUE(r.names.empty());

  faces.SetUseMasterProperties(true);
  EXPECT_EQ(r.Take(), Concat({FourOf("XYFace."), FourOf("XZFace."), FourOf("YZFace."), {"UseMasterProperties"}}));
  EXPECT_EQ(faces.XZFace().FillColor(), 0xFFFFFF);
  EXPECT_EQ(faces.XZFace().EdgeLine().Color(), 0);
}

TEST(Faces, DefaultsKeysAndARoundTripThatPushesTheMasters) {
  DefaultFaces faces;
  EXPECT_EQ(faces.EdgeLineMaster().Width(), 2);
  EXPECT_EQ(faces.MajorGridLineMaster().DrawStyle(), bkcDrawStyleDot);
  EXPECT_EQ(faces.XYFace().EdgeLine().Width(), 2);
  EXPECT_EQ(faces.XYFace().MajorGridLine().DrawStyle(), bkcDrawStyleDot);

  faces.SetUseMasterProperties(false);
  faces.XYFace().SetFillColor(0x123456);
  faces.SetFillColorMaster(0x00FFFF);
  PropertyBag bag;
  faces.WriteProperties("Faces.", bag);
  EXPECT_EQ(bag.ReadLong("faces.xyface.edgeline.width", 0), 2);
  EXPECT_EQ(bag.ReadLong("Faces.FillColorMaster", 0), 0x00FFFF);

  Faces copy;
  Recorder r(copy.PropertyChanged);
  copy.ReadProperties("Faces.", bag);
  EXPECT_TRUE(r.names.empty());
  EXPECT_EQ(copy.XYFace().FillColor(), 0x123456);

  // The same bag with the masters in use: the loaded faces show the masters.
  bag.WriteBoolean("Faces.UseMasterProperties", true);
  PropertyBag first;  // a bag answers the first entry of a key: rebuild with the flag first
  first.WriteBoolean("Faces.UseMasterProperties", true);
  for (const auto& e : bag.Entries()) first.Write(e.key, e.value);
  Faces mastered;
  mastered.ReadProperties("Faces.", first);
  EXPECT_TRUE(r.names.empty());
  for (Face* f : {&mastered.XYFace(), &mastered.XZFace(), &mastered.YZFace()}) EXPECT_EQ(f->FillColor(), 0x00FFFF);
}

TEST(Faces, AStoredMasterStyleOutsideTheEnumerationIsRefusedWithoutChange) {
  DefaultFaces faces;
  PropertyBag bag;
  bag.WriteLong("Faces.MajorGridLineMaster.DrawStyle", 7);
  bag.WriteLong("Faces.FillColorMaster", 0x0000FF);
  const auto raised = testing_support::Catch([&] { faces.ReadProperties("Faces.", bag); });
  EXPECT_EQ(raised.number, 380);
  EXPECT_NE(raised.description.find("Faces.MajorGridLineMaster.DrawStyle"), std::string::npos);
  EXPECT_EQ(faces.FillColorMaster(), 0xFFFFFF);
  Recorder r(faces.PropertyChanged);  // the loading flag is down: events pass again
  faces.SetEdgeVisibleMaster(true);
  EXPECT_EQ(r.names.back(), "EdgeVisibleMaster");
}

namespace {

// The control's axis routines as a face drawing calls them.
class RecordingAxes : public IBoxAxes {
public:
  void DrawXAxis(double y, double z, LabelGroup&) override { calls.push_back("X " + Text(y) + " " + Text(z)); }
  void DrawYAxis(double x, double z, LabelGroup&) override { calls.push_back("Y " + Text(x) + " " + Text(z)); }
  void DrawZAxis(double x, double y, bool first, bool last, LabelGroup&) override {
    calls.push_back("Z " + Text(x) + " " + Text(y) + (first ? " first" : "") + (last ? " last" : ""));
  }
  std::vector<std::string> calls;

private:
  static std::string Text(double v) { return std::to_string(static_cast<int>(v * 10)); }
};

// An axis from 0 to 1 with ticks every 0.25.
struct QuarterAxis : Axis {
  QuarterAxis() {
    ApplyDefaults();
    SetAutoRangeType(bkcAutoRangeOff);
    SetMax(1);
    SetMajorIntervalCount(4);
  }
};

constexpr int kSize = 100;

// Whether some pixel of the 3 x 3 block around (x, y) has the colour: lines on a pixel boundary
// may land on either side.
bool Near(const render_test::CurrentSurface& t, int x, int y, int32_t colour) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (t.At(x + dx, y + dy) == colour) return true;
  return false;
}

// The unit square of the XY plane fills pixels 10 ... 90 of a 100 x 100 picture.
void BoxProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.125, 1.125, -0.125, 1.125, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
}

}  // namespace

TEST(FacesDrawing, AxesAreAskedForAtTheEdgesTheFlagsChoose) {
  render_test::CurrentSurface target(kSize, kSize);
  ASSERT_TRUE(target.Ready());
  BoxProjection();
  DefaultFaces faces;
  QuarterAxis x, y, z;
  RecordingAxes control;
  LabelGroup a, b;
  faces.PlotXYFace(x, y, 0.0, control, true, false, a, b);
  faces.PlotXZFace(x, z, 1.0, control, false, true, a, b);
  faces.PlotYZFace(y, z, 0.0, control, true, true, a, b);
  EXPECT_EQ(control.calls, (std::vector<std::string>{"X 10 0", "Y 0 0", "X 10 0", "Z 10 10", "Y 0 10", "Z 0 10"}));
}

TEST(FacesDrawing, FillGridAndEdgesAndLinesOfWidthZeroDrawNothing) {
  render_test::CurrentSurface target(kSize, kSize);
  ASSERT_TRUE(target.Ready());
  BoxProjection();
  DefaultFaces faces;
  faces.SetUseMasterProperties(false);
  Face& face = faces.XYFace();
  face.SetFillColor(Rgb(255, 0, 0));
  face.MajorGridLine().SetDrawStyle(bkcDrawStyleSolid);
  face.MajorGridLine().SetColor(Rgb(0, 0, 255));
  face.EdgeLine().SetColor(Rgb(0, 255, 0));
  QuarterAxis x, y;
  RecordingAxes control;
  LabelGroup a, b;

  faces.PlotXYFace(x, y, 0.0, control, false, false, a, b);
  ASSERT_TRUE(target.ReadBack());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(target.At(30, 30), Rgb(255, 0, 0));  // inside a grid cell
  EXPECT_TRUE(Near(target, 50, 30, Rgb(0, 0, 255)));  // on the grid line x = 0.5
  EXPECT_TRUE(Near(target, 30, 50, Rgb(0, 0, 255)));  // on the grid line y = 0.5
  EXPECT_TRUE(Near(target, 50, 90, Rgb(0, 255, 0)));  // the edge at y = 1
  EXPECT_EQ(target.At(5, 5), 0);                 // outside the face

  glClear(GL_COLOR_BUFFER_BIT);
  face.MajorGridLine().SetWidth(0);
  face.EdgeLine().SetWidth(0);
  faces.PlotXYFace(x, y, 0.0, control, false, false, a, b);
  ASSERT_TRUE(target.ReadBack());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (int d = -1; d <= 1; ++d) {
    EXPECT_EQ(target.At(50 + d, 30), Rgb(255, 0, 0));  // no grid: the fill shows
    EXPECT_EQ(target.At(50, 89 + d), d == 1 ? 0 : Rgb(255, 0, 0));  // no edge
  }
  EXPECT_EQ(target.At(30, 30), Rgb(255, 0, 0));
}

TEST(FacesDrawing, TickMarksFollowTheLastTickIndex) {
  render_test::CurrentSurface target(kSize, kSize);
  ASSERT_TRUE(target.Ready());
  BoxProjection();
  glColor3ub(255, 255, 255);
  QuarterAxis x;
  x.SetMajorIntervalCount(1);  // ticks at 0 and 1
  Faces::PlotXTickMarks(x, 0.5, 0.0, 0.0, 0.25, 0.0);
  ASSERT_TRUE(target.ReadBack());
  EXPECT_TRUE(Near(target, 10, 60, 0xFFFFFF));
  EXPECT_TRUE(Near(target, 90, 60, 0xFFFFFF));
  EXPECT_FALSE(Near(target, 50, 60, 0xFFFFFF));  // no tick at 0.5

  glClear(GL_COLOR_BUFFER_BIT);
  QuarterAxis none;
  none.SetMax(0);  // Max = Min: no tick at all
  none.AxisLine().SetColor(Rgb(0, 255, 0));
  Faces::PlotXTickMarks(none, 0.5, 0.0, 0.0, 0.25, 0.0);
  Faces::PlotXAxisLine(none, 0.2, 0.0);
  ASSERT_TRUE(target.ReadBack());
  EXPECT_FALSE(Near(target, 10, 60, 0xFFFFFF));
  EXPECT_TRUE(Near(target, 50, 26, Rgb(0, 255, 0)));  // the axis line still runs from 0 to 1
}
