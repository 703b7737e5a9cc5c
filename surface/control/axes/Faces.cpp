// Box faces.
#include "control/axes/Faces.h"

#include <GL/gl.h>

#include <cmath>

#include "control/axes/Axis.h"
#include "format/PropertyBag.h"
#include "control/render/LineStyles.h"
#include "platform/Error.h"

namespace bksurface {

namespace {

void CheckStoredStyle(const LineFormat& line, const std::string& prefix) {
  if (line.drawStyle < bkcDrawStyleSolid || line.drawStyle > bkcDrawStyleDashDotDot)
    platform::Raise(platform::err::kInvalidPropertyValue, std::string(Faces::kSource),
                    "Invalid property value: " + Key(prefix, "DrawStyle") + " = " + std::to_string(line.drawStyle));
}

// The plane of a face: which box coordinate the first (s) and second (t) axis run along.
enum class Plane { XY, XZ, YZ };

void Vertex(Plane plane, double s, double t, double c) {
  switch (plane) {
    case Plane::XY: glVertex3d(s, t, c); break;
    case Plane::XZ: glVertex3d(s, c, t); break;
    case Plane::YZ: glVertex3d(c, s, t); break;
  }
}

void Point(Plane plane, double s, double t, double c, double& x, double& y, double& z) {
  switch (plane) {
    case Plane::XY: x = s, y = t, z = c; break;
    case Plane::XZ: x = s, y = c, z = t; break;
    case Plane::YZ: x = c, y = s, z = t; break;
  }
}

void DrawFace(const Face& face, const Axis& first, const Axis& second, Plane plane, double c) {
  if (!std::isfinite(c)) return;
  const double sMin = Axis::NormalisedMin(), sMax = Axis::NormalisedMax();
  const double tMin = Axis::NormalisedMin(), tMax = Axis::NormalisedMax();
  const Line& grid = face.MajorGridLine();

  if (face.FillVisible()) {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, static_cast<GLfloat>(grid.Width()));
    MSurface::SetGLColor(face.FillColor());
    glDepthMask(GL_FALSE);
    glBegin(GL_QUADS);
    Vertex(plane, sMin, tMin, c);
    Vertex(plane, sMax, tMin, c);
    Vertex(plane, sMax, tMax, c);
    Vertex(plane, sMin, tMax, c);
    glEnd();
    glPopAttrib();
  }

  // A grid line of width 0 (or less) is not drawn: OpenGL refuses such a width.
  if (face.MajorGridVisible() && grid.Width() > 0) {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LINE_BIT);
    glEnable(GL_LINE_STIPPLE);
    MSurface::SetLineStipple(grid.DrawStyle());
    glLineWidth(static_cast<GLfloat>(grid.Width()));
    MSurface::SetGLColor(grid.Color());
    glDepthMask(GL_FALSE);
    glBegin(GL_LINES);
    const int32_t lastS = first.LastMajorTickIndex();
    for (int32_t i = 0; i <= lastS; ++i) {
      const double p = first.MajorTickPosition(i);
      Vertex(plane, p, tMin, c);
      Vertex(plane, p, tMax, c);
      if (i == lastS) break;
    }
    const int32_t lastT = second.LastMajorTickIndex();
    for (int32_t i = 0; i <= lastT; ++i) {
      const double p = second.MajorTickPosition(i);
      Vertex(plane, sMin, p, c);
      Vertex(plane, sMax, p, c);
      if (i == lastT) break;
    }
    glEnd();
    glPopAttrib();
  }

  if (face.EdgeVisible()) {
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    const double corners[4][2] = {{sMin, tMin}, {sMax, tMin}, {sMax, tMax}, {sMin, tMax}};
    for (int k = 0; k < 4; ++k) {
      double x1, y1, z1, x2, y2, z2;
      Point(plane, corners[k][0], corners[k][1], c, x1, y1, z1);
      Point(plane, corners[(k + 1) % 4][0], corners[(k + 1) % 4][1], c, x2, y2, z2);
      MSurface::DrawLine3d(face.EdgeLine(), x1, y1, z1, x2, y2, z2);
    }
    glPopAttrib();
  }
}

}  // namespace

// ---- Face ----

Face::Face() {
  edgeLine_.PropertyChanged.Subscribe([this](const std::string&) { OnLineChanged(true); });
  majorGridLine_.PropertyChanged.Subscribe([this](const std::string&) { OnLineChanged(false); });
}

const Faces* Face::Owner() const {
  if (!holder_) return nullptr;
  return holder_->GetObject();
}

bool Face::UsesMasterProperties() const {
  const Faces* owner = Owner();
  return owner != nullptr && owner->UseMasterProperties();
}

void Face::OnLineChanged(bool edge) {
  if (guard_ || !UsesMasterProperties()) return;
  const Faces* owner = Owner();
  const FlagScope guard(guard_);
  if (edge)
    CopyLineFormat(owner->EdgeLineMaster(), edgeLine_);
  else
    CopyLineFormat(owner->MajorGridLineMaster(), majorGridLine_);
}

void Face::SetEdgeVisible(bool visible) {
  if (UsesMasterProperties()) return;
  edgeVisible_ = visible;
  PropertyChanged.Raise("EdgeVisible");
}

void Face::SetFillColor(OleColor color) {
  if (UsesMasterProperties()) return;
  fillColor_ = color;
  PropertyChanged.Raise("FillColor");
}

void Face::SetFillVisible(bool visible) {
  if (UsesMasterProperties()) return;
  fillVisible_ = visible;
  PropertyChanged.Raise("FillVisible");
}

void Face::SetMajorGridVisible(bool visible) {
  if (UsesMasterProperties()) return;
  majorGridVisible_ = visible;
  PropertyChanged.Raise("MajorGridVisible");
}

void Face::ApplyDefaults() {
  const FlagScope guard(guard_);
  fillColor_ = 0xFFFFFF;
  fillVisible_ = edgeVisible_ = majorGridVisible_ = true;
  edgeLine_.ApplyDefaults();
  edgeLine_.SetWidth(2);
  majorGridLine_.ApplyDefaults();
  majorGridLine_.SetDrawStyle(bkcDrawStyleDot);
}

void Face::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteBoolean(Key(prefix, "EdgeVisible"), edgeVisible_);
  bag.WriteLong(Key(prefix, "FillColor"), fillColor_);
  bag.WriteBoolean(Key(prefix, "FillVisible"), fillVisible_);
  bag.WriteBoolean(Key(prefix, "MajorGridVisible"), majorGridVisible_);
  edgeLine_.WriteProperties(Key(prefix, "EdgeLine."), bag);
  majorGridLine_.WriteProperties(Key(prefix, "MajorGridLine."), bag);
}

FaceFormat Face::ReadFormat(std::string_view prefix, const PropertyBag& bag) {
  FaceFormat f;
  f.edgeVisible = bag.ReadBoolean(Key(prefix, "EdgeVisible"), true);
  f.fillColor = bag.ReadLong(Key(prefix, "FillColor"), 0xFFFFFF);
  f.fillVisible = bag.ReadBoolean(Key(prefix, "FillVisible"), true);
  f.majorGridVisible = bag.ReadBoolean(Key(prefix, "MajorGridVisible"), true);
  f.edgeLine = Line::ReadFormat(Key(prefix, "EdgeLine."), bag);
  f.majorGridLine = Line::ReadFormat(Key(prefix, "MajorGridLine."), bag);
  return f;
}

FaceFormat Face::Format() const {
  return FaceFormat{edgeVisible_, fillColor_, fillVisible_, majorGridVisible_, edgeLine_.Format(),
                    majorGridLine_.Format()};
}

void Face::SetFormat(const FaceFormat& f) {
  edgeVisible_ = f.edgeVisible;
  fillColor_ = f.fillColor;
  fillVisible_ = f.fillVisible;
  majorGridVisible_ = f.majorGridVisible;
  edgeLine_.SetFormat(f.edgeLine);
  majorGridLine_.SetFormat(f.majorGridLine);
}

void Face::SetHolder(const Faces& faces) { holder_ = faces.GetHolder(); }

// ---- Faces ----

Faces::Faces() {
  majorGridLineMaster_.PropertyChanged.Subscribe(
      [this](const std::string& name) { OnMasterLineChanged("MajorGridLineMaster.", name); });
  edgeLineMaster_.PropertyChanged.Subscribe(
      [this](const std::string& name) { OnMasterLineChanged("EdgeLineMaster.", name); });
  xyFace_.SetHolder(*this);
  xzFace_.SetHolder(*this);
  yzFace_.SetHolder(*this);
  xyFace_.PropertyChanged.Subscribe([this](const std::string& name) { Forward("XYFace.", name); });
  xzFace_.PropertyChanged.Subscribe([this](const std::string& name) { Forward("XZFace.", name); });
  yzFace_.PropertyChanged.Subscribe([this](const std::string& name) { Forward("YZFace.", name); });
}

void Faces::Forward(const char* key, const std::string& name) {
  if (!loading_) PropertyChanged.Raise(key + name);
}

void Faces::OnMasterLineChanged(const char* key, const std::string& name) {
  if (loading_) return;
  PropertyChanged.Raise(key + name);
  ApplyMasterProperties();
}

void Faces::SetEdgeVisibleMaster(bool visible) {
  edgeVisibleMaster_ = visible;
  ApplyMasterProperties();
  PropertyChanged.Raise("EdgeVisibleMaster");
}

void Faces::SetFillColorMaster(OleColor color) {
  fillColorMaster_ = color;
  ApplyMasterProperties();
  PropertyChanged.Raise("FillColorMaster");
}

void Faces::SetFillVisibleMaster(bool visible) {
  fillVisibleMaster_ = visible;
  ApplyMasterProperties();
  PropertyChanged.Raise("FillVisibleMaster");
}

void Faces::SetMajorGridVisibleMaster(bool visible) {
  majorGridVisibleMaster_ = visible;
  ApplyMasterProperties();
  PropertyChanged.Raise("MajorGridVisibleMaster");
}

void Faces::SetUseMasterProperties(bool use) {
  useMasterProperties_ = use;
  ApplyMasterProperties();
  PropertyChanged.Raise("UseMasterProperties");
}

void Faces::ApplyMasterProperties() {
  ApplyMasterPropertiesToFace(xyFace_);
  ApplyMasterPropertiesToFace(xzFace_);
  ApplyMasterPropertiesToFace(yzFace_);
}

void Faces::ApplyMasterPropertiesToFace(Face& face) {
  if (!useMasterProperties_) return;
  struct Restore {
    bool& flag;
    ~Restore() { flag = true; }
  } restore{useMasterProperties_};
  useMasterProperties_ = false;
  CopyLineFormat(edgeLineMaster_, face.EdgeLine());
  face.SetEdgeVisible(edgeVisibleMaster_);
  CopyLineFormat(majorGridLineMaster_, face.MajorGridLine());
  face.SetMajorGridVisible(majorGridVisibleMaster_);
  face.SetFillColor(fillColorMaster_);
  face.SetFillVisible(fillVisibleMaster_);
}

void Faces::ApplyDefaults() {
  const FlagScope loading(loading_);
  edgeVisibleMaster_ = fillVisibleMaster_ = majorGridVisibleMaster_ = useMasterProperties_ = true;
  fillColorMaster_ = 0xFFFFFF;
  edgeLineMaster_.ApplyDefaults();
  edgeLineMaster_.SetWidth(2);
  majorGridLineMaster_.ApplyDefaults();
  majorGridLineMaster_.SetDrawStyle(bkcDrawStyleDot);
  // The faces' defaults equal the masters', so nothing is pushed.
  xyFace_.ApplyDefaults();
  xzFace_.ApplyDefaults();
  yzFace_.ApplyDefaults();
}

void Faces::WriteProperties(std::string_view prefix, PropertyBag& bag) const {
  bag.WriteLong(Key(prefix, "FillColorMaster"), fillColorMaster_);
  bag.WriteBoolean(Key(prefix, "FillVisibleMaster"), fillVisibleMaster_);
  bag.WriteBoolean(Key(prefix, "MajorGridVisibleMaster"), majorGridVisibleMaster_);
  bag.WriteBoolean(Key(prefix, "EdgeVisibleMaster"), edgeVisibleMaster_);
  bag.WriteBoolean(Key(prefix, "UseMasterProperties"), useMasterProperties_);
  edgeLineMaster_.WriteProperties(Key(prefix, "EdgeLineMaster."), bag);
  majorGridLineMaster_.WriteProperties(Key(prefix, "MajorGridLineMaster."), bag);
  xyFace_.WriteProperties(Key(prefix, "XYFace."), bag);
  xzFace_.WriteProperties(Key(prefix, "XZFace."), bag);
  yzFace_.WriteProperties(Key(prefix, "YZFace."), bag);
}

void Faces::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  FacesFormat f;
  f.fillColorMaster = bag.ReadLong(Key(prefix, "FillColorMaster"), 0xFFFFFF);
  f.fillVisibleMaster = bag.ReadBoolean(Key(prefix, "FillVisibleMaster"), true);
  f.majorGridVisibleMaster = bag.ReadBoolean(Key(prefix, "MajorGridVisibleMaster"), true);
  f.edgeVisibleMaster = bag.ReadBoolean(Key(prefix, "EdgeVisibleMaster"), true);
  f.useMasterProperties = bag.ReadBoolean(Key(prefix, "UseMasterProperties"), true);
  f.edgeLineMaster = Line::ReadFormat(Key(prefix, "EdgeLineMaster."), bag);
  f.majorGridLineMaster = Line::ReadFormat(Key(prefix, "MajorGridLineMaster."), bag);
  if (f.useMasterProperties) {
    CheckStoredStyle(f.edgeLineMaster, Key(prefix, "EdgeLineMaster."));
    CheckStoredStyle(f.majorGridLineMaster, Key(prefix, "MajorGridLineMaster."));
  }
  f.xy = Face::ReadFormat(Key(prefix, "XYFace."), bag);
  f.xz = Face::ReadFormat(Key(prefix, "XZFace."), bag);
  f.yz = Face::ReadFormat(Key(prefix, "YZFace."), bag);

  const FlagScope loading(loading_);
  fillColorMaster_ = f.fillColorMaster;
  fillVisibleMaster_ = f.fillVisibleMaster;
  majorGridVisibleMaster_ = f.majorGridVisibleMaster;
  edgeVisibleMaster_ = f.edgeVisibleMaster;
  useMasterProperties_ = f.useMasterProperties;
  edgeLineMaster_.SetFormat(f.edgeLineMaster);
  majorGridLineMaster_.SetFormat(f.majorGridLineMaster);
  xyFace_.SetFormat(f.xy);
  xzFace_.SetFormat(f.xz);
  yzFace_.SetFormat(f.yz);
  ApplyMasterProperties();
}

FacesFormat Faces::Format() const {
  FacesFormat f;
  f.fillColorMaster = fillColorMaster_;
  f.fillVisibleMaster = fillVisibleMaster_;
  f.majorGridVisibleMaster = majorGridVisibleMaster_;
  f.edgeVisibleMaster = edgeVisibleMaster_;
  f.useMasterProperties = useMasterProperties_;
  f.edgeLineMaster = edgeLineMaster_.Format();
  f.majorGridLineMaster = majorGridLineMaster_.Format();
  f.xy = xyFace_.Format();
  f.xz = xzFace_.Format();
  f.yz = yzFace_.Format();
  return f;
}

void Faces::PlotXYFace(const Axis& xAxis, const Axis& yAxis, double z, IBoxAxes& control, bool yEdgeAtMax,
                       bool xEdgeAtMax, LabelGroup& xLabels, LabelGroup& yLabels) const {
  DrawFace(xyFace_, xAxis, yAxis, Plane::XY, z);
  control.DrawXAxis(yEdgeAtMax ? Axis::NormalisedMax() : Axis::NormalisedMin(), z, xLabels);
  control.DrawYAxis(xEdgeAtMax ? Axis::NormalisedMax() : Axis::NormalisedMin(), z, yLabels);
}

void Faces::PlotXZFace(const Axis& xAxis, const Axis& zAxis, double y, IBoxAxes& control, bool zEdgeAtMax,
                       bool xEdgeAtMax, LabelGroup& xLabels, LabelGroup& zLabels) const {
  DrawFace(xzFace_, xAxis, zAxis, Plane::XZ, y);
  control.DrawXAxis(y, zEdgeAtMax ? Axis::NormalisedMax() : Axis::NormalisedMin(), xLabels);
  control.DrawZAxis(xEdgeAtMax ? Axis::NormalisedMax() : Axis::NormalisedMin(), y, false, false, zLabels);
}

void Faces::PlotYZFace(const Axis& yAxis, const Axis& zAxis, double x, IBoxAxes& control, bool zEdgeAtMax,
                       bool yEdgeAtMax, LabelGroup& yLabels, LabelGroup& zLabels) const {
  DrawFace(yzFace_, yAxis, zAxis, Plane::YZ, x);
  control.DrawYAxis(x, zEdgeAtMax ? Axis::NormalisedMax() : Axis::NormalisedMin(), yLabels);
  control.DrawZAxis(x, yEdgeAtMax ? Axis::NormalisedMax() : Axis::NormalisedMin(), false, false, zLabels);
}

void Faces::PlotXAxisLine(const Axis& axis, double y, double z) {
  MSurface::DrawLine3d(axis.AxisLine(), Axis::NormalisedMin(), y, z, Axis::NormalisedMax(), y, z);
}

void Faces::PlotYAxisLine(const Axis& axis, double x, double z) {
  MSurface::DrawLine3d(axis.AxisLine(), x, Axis::NormalisedMin(), z, x, Axis::NormalisedMax(), z);
}

void Faces::PlotZAxisLine(const Axis& axis, double x, double y) {
  MSurface::DrawLine3d(axis.AxisLine(), x, y, Axis::NormalisedMin(), x, y, Axis::NormalisedMax());
}

namespace {

template <class Emit>
void TickMarks(const Axis& axis, double dx, double dy, double dz, Emit emit) {
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) return;
  const int32_t last = axis.LastMajorTickIndex();
  glBegin(GL_LINES);
  for (int32_t i = 0; i <= last; ++i) {
    emit(axis.MajorTickPosition(i));
    if (i == last) break;
  }
  glEnd();
}

}  // namespace

void Faces::PlotXTickMarks(const Axis& axis, double y, double z, double dx, double dy, double dz) {
  TickMarks(axis, dx, dy, dz, [&](double p) {
    glVertex3d(p, y, z);
    glVertex3d(p + dx, y + dy, z + dz);
  });
}

void Faces::PlotYTickMarks(const Axis& axis, double x, double z, double dx, double dy, double dz) {
  TickMarks(axis, dx, dy, dz, [&](double p) {
    glVertex3d(x, p, z);
    glVertex3d(x + dx, p + dy, z + dz);
  });
}

void Faces::PlotZTickMarks(const Axis& axis, double x, double y, double dx, double dy, double dz) {
  TickMarks(axis, dx, dy, dz, [&](double p) {
    glVertex3d(x, y, p);
    glVertex3d(x + dx, y + dy, p + dz);
  });
}

}  // namespace bksurface
