// Box faces.
#include "control/axes/Faces.h"

#include <GL/gl.h>

#include <cmath>

#include "control/axes/MasterProperties.h"
#include "control/axes/Axis.h"
#include "format/PropertyBag.h"
#include "control/render/LineStyles.h"
#include "platform/Error.h"

namespace bksurface {

namespace {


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

const FormatProperties<FaceFormat>& Face::Properties() {
  static const FormatProperties<FaceFormat> properties = [] {
    FormatProperties<FaceFormat> p("Face");
    p.Add("EdgeVisible", &FaceFormat::edgeVisible, true);
    p.Add("FillColor", &FaceFormat::fillColor, 0xFFFFFF);
    p.Add("FillVisible", &FaceFormat::fillVisible, true);
    p.Add("MajorGridVisible", &FaceFormat::majorGridVisible, true);
    p.Child("EdgeLine.", &FaceFormat::edgeLine, Line::Properties(), LineFormat{0, bkcDrawStyleSolid, 2});
    p.Child("MajorGridLine.", &FaceFormat::majorGridLine, Line::Properties(), LineFormat{0, bkcDrawStyleDot, 1});
    return p;
  }();
  return properties;
}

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

void Face::SetEdgeVisible(bool visible) { Let(&FaceFormat::edgeVisible, visible); }

void Face::SetFillColor(OleColor color) { Let(&FaceFormat::fillColor, color); }

void Face::SetFillVisible(bool visible) { Let(&FaceFormat::fillVisible, visible); }

void Face::SetMajorGridVisible(bool visible) { Let(&FaceFormat::majorGridVisible, visible); }

void Face::ApplyDefaults() {
  const FlagScope guard(guard_);
  SetFormat(Properties().Initial());
}

void Face::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

FaceFormat Face::ReadFormat(std::string_view prefix, const PropertyBag& bag) { return Properties().Read(prefix, bag); }

FaceFormat Face::Format() const {
  FaceFormat f = s_;
  f.edgeLine = edgeLine_.Format();
  f.majorGridLine = majorGridLine_.Format();
  return f;
}

void Face::SetFormat(const FaceFormat& f) {
  s_ = f;
  edgeLine_.SetFormat(f.edgeLine);
  majorGridLine_.SetFormat(f.majorGridLine);
}

void Face::SetHolder(const Faces& faces) { holder_ = faces.GetHolder(); }

// ---- Faces ----

const FormatProperties<FacesFormat>& Faces::Properties() {
  static const FormatProperties<FacesFormat> properties = [] {
    using F = FacesFormat;
    const FaceFormat face = Face::Properties().Initial();
    FormatProperties<F> p("Faces");
    p.Add("FillColorMaster", &F::fillColorMaster, face.fillColor);
    p.Add("FillVisibleMaster", &F::fillVisibleMaster, face.fillVisible);
    p.Add("MajorGridVisibleMaster", &F::majorGridVisibleMaster, face.majorGridVisible);
    p.Add("EdgeVisibleMaster", &F::edgeVisibleMaster, face.edgeVisible);
    p.Add("UseMasterProperties", &F::useMasterProperties, true);
    p.Child("EdgeLineMaster.", &F::edgeLineMaster, Line::Properties(), face.edgeLine);
    p.Child("MajorGridLineMaster.", &F::majorGridLineMaster, Line::Properties(), face.majorGridLine);
    p.Child("XYFace.", &F::xy, Face::Properties());
    p.Child("XZFace.", &F::xz, Face::Properties());
    p.Child("YZFace.", &F::yz, Face::Properties());
    return p;
  }();
  return properties;
}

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

void Faces::SetEdgeVisibleMaster(bool visible) { LetMaster(&FacesFormat::edgeVisibleMaster, visible); }

void Faces::SetFillColorMaster(OleColor color) { LetMaster(&FacesFormat::fillColorMaster, color); }

void Faces::SetFillVisibleMaster(bool visible) { LetMaster(&FacesFormat::fillVisibleMaster, visible); }

void Faces::SetMajorGridVisibleMaster(bool visible) { LetMaster(&FacesFormat::majorGridVisibleMaster, visible); }

void Faces::SetUseMasterProperties(bool use) { LetMaster(&FacesFormat::useMasterProperties, use); }

void Faces::ApplyMasterProperties() {
  PushMasters(s_.useMasterProperties, {&xyFace_, &xzFace_, &yzFace_}, [this](Face& face) {
    CopyLineFormat(edgeLineMaster_, face.EdgeLine());
    face.SetEdgeVisible(s_.edgeVisibleMaster);
    CopyLineFormat(majorGridLineMaster_, face.MajorGridLine());
    face.SetMajorGridVisible(s_.majorGridVisibleMaster);
    face.SetFillColor(s_.fillColorMaster);
    face.SetFillVisible(s_.fillVisibleMaster);
  });
}

void Faces::ApplyDefaults() {
  const FlagScope loading(loading_);
  // The faces' defaults equal the masters', so nothing is pushed.
  StoreFormat(Properties().Initial());
}

void Faces::WriteProperties(std::string_view prefix, PropertyBag& bag) const { Properties().Write(prefix, bag, Format()); }

void Faces::ReadProperties(std::string_view prefix, const PropertyBag& bag) {
  const FacesFormat f = Properties().Read(prefix, bag);
  if (f.useMasterProperties) {
    CheckMasterLineStyle(f.edgeLineMaster, Key(prefix, "EdgeLineMaster."), kSource);
    CheckMasterLineStyle(f.majorGridLineMaster, Key(prefix, "MajorGridLineMaster."), kSource);
  }
  const FlagScope loading(loading_);
  StoreFormat(f);
  ApplyMasterProperties();
}

void Faces::StoreFormat(const FacesFormat& f) {
  s_ = f;
  edgeLineMaster_.SetFormat(f.edgeLineMaster);
  majorGridLineMaster_.SetFormat(f.majorGridLineMaster);
  xyFace_.SetFormat(f.xy);
  xzFace_.SetFormat(f.xz);
  yzFace_.SetFormat(f.yz);
}

FacesFormat Faces::Format() const {
  FacesFormat f = s_;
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
