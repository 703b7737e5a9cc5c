// The plot control's axis box: the far faces, the axes along their near edges, ticks, tick
// labels and titles.
#include <GL/gl.h>

#include <vector>

#include "control/Surface.h"
#include "control/render/FontMap.h"

namespace bksurface {

namespace {

// The point of an axis at coordinate t along it, the other two fixed.
void AxisPoint(int axis, double t, double c1, double c2, double& x, double& y, double& z) {
  // The two fixed coordinates fill the remaining slots in x, y, z order, so for axis 1 c1 is the x
  // and c2 the z. An axis number other than 0 or 1 is taken as Z.
  switch (axis) {
    case 0: x = t, y = c1, z = c2; break;
    case 1: x = c1, y = t, z = c2; break;
    default: x = c1, y = c2, z = t; break;
  }
}

}  // namespace

// The face calls hand their labels back in first and second instead of leaving them drawn. They
// are gathered for the whole box, filtered together and drawn last.
void SurfaceRenderer::DrawFaces() {
  SetColorFore();
  const Axis& ax = s_.axes_.XAxis();
  const Axis& ay = s_.axes_.YAxis();
  const Axis& az = s_.axes_.ZAxis();
  // The test is negated so that a NaN limit fails it too. One axis without a range or a positive
  // interval leaves the whole box undrawn.
  for (const Axis* a : {&ax, &ay, &az})
    if (!(a->Min() < a->Max() && a->MajorInterval() > 0.0)) return;

  const double lo = Axis::NormalisedMin(), hi = Axis::NormalisedMax();
  LabelGroupArray groups;
  std::vector<const Font*> fonts;
  // Keeps groups and fonts in step: entry i of one belongs to entry i of the other, which the
  // drawing loop at the end relies on. The labels are moved out, so the caller's group must be
  // cleared before it is used again.
  auto add = [&](LabelGroup& labels, const Axis& axis) {
    groups.push_back(std::make_shared<LabelGroup>(std::move(labels)));
    fonts.push_back(&axis.LabelsFont());
  };
  LabelGroup first, second;
  if (s_.plotType_ == bkcPlotType2D) {
    s_.faces_.PlotXYFace(ax, ay, lo, s_, false, false, first, second);
    add(first, ax);
    add(second, ay);
  } else {
    // Each face is put at the low or high end of its fixed axis by that axis's own flag, and the
    // flags of its two other axes go along with it. With farFaceAtZMin_ set, the XY face lies at
    // lo.
    s_.faces_.PlotXYFace(ax, ay, s_.farFaceAtZMin_ ? lo : hi, s_, s_.farFaceAtYMin_, s_.farFaceAtXMin_, first, second);
    add(first, ax);
    add(second, ay);
    // A moved-from group is valid but its content is unspecified, so both are emptied before the
    // next face fills them.
    first.clear(), second.clear();
    s_.faces_.PlotXZFace(ax, az, s_.farFaceAtYMin_ ? lo : hi, s_, s_.farFaceAtZMin_, s_.farFaceAtXMin_, first, second);
    add(first, ax);
    add(second, az);
    first.clear(), second.clear();
    s_.faces_.PlotYZFace(ay, az, s_.farFaceAtXMin_ ? lo : hi, s_, s_.farFaceAtZMin_, s_.farFaceAtYMin_, first, second);
    add(first, ay);
    add(second, az);
  }
  // Both filters see the groups of all axes at once and must finish before the loop below, since
  // DrawLabelSet decides by each label's Hide flag.
  CLabelsManager::LabelsFilterAlongLines(groups);
  CLabelsManager::LabelsFilter(groups);
  for (std::size_t i = 0; i < groups.size(); ++i)
    DrawLabelSet(*groups[i], s_.fonts_.MapOr(*fonts[i], s_.fonts_.Labels()), 0, 1, 0, 0);
}

void Surface::DrawXAxis(double y, double z, LabelGroup& labels) { renderer_.DrawBoxAxis(0, y, z, true, true, labels); }

void Surface::DrawYAxis(double x, double z, LabelGroup& labels) { renderer_.DrawBoxAxis(1, x, z, true, true, labels); }

void Surface::DrawZAxis(double x, double y, bool keepFirstLabel, bool keepLastLabel, LabelGroup& labels) {
  renderer_.DrawBoxAxis(2, x, y, keepFirstLabel, keepLastLabel, labels);
}

// Draws the line, ticks and title at once but only hands the tick labels back through labels. That
// group is left untouched when the axis gets no placement, its labels are off or it has fewer than
// two major ticks.
void SurfaceRenderer::DrawBoxAxis(int which, double c1, double c2, bool keepFirstLabel, bool keepLastLabel,
                          LabelGroup& labels) {
  const Axis& axis = which == 0 ? s_.axes_.XAxis() : which == 1 ? s_.axes_.YAxis() : s_.axes_.ZAxis();
  const double lo = Axis::NormalisedMin(), hi = Axis::NormalisedMax();
  // The line, ticks and title are drawn without writing depth, so they cannot hide what is drawn
  // after them. The push saves the depth mask, and each way out of the function has to pop it.
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_FALSE);
  switch (which) {
    case 0: Faces::PlotXAxisLine(axis, c1, c2); break;
    case 1: Faces::PlotYAxisLine(axis, c1, c2); break;
    default: Faces::PlotZAxisLine(axis, c1, c2); break;
  }
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  AxisPoint(which, lo, c1, c2, x1, y1, z1);
  AxisPoint(which, hi, c1, c2, x2, y2, z2);
  AxisLabelPlacement placement;
  if (!s_.screen_.GetAxisLabelPlacement(x1, y1, z1, x2, y2, z2, placement)) {
    glPopAttrib();
    return;
  }
  const double angle = s_.screen_.GetSegmentScreenAngle(x1, y1, z1, x2, y2, z2, true);

  // Stays zero when the labels are off, as no ticks are drawn then; the title is in that case
  // placed from the axis line itself.
  double dx = 0, dy = 0, dz = 0;
  if (axis.LabelsVisible()) {
    // One vector, taken at the low end, serves every tick of the axis, the label anchors and the
    // title.
    s_.screen_.GetTickVector(x1, y1, z1, Axis::TickSize(), placement.BoxSide, placement.NormalX, placement.NormalY, dx, dy, dz);
    switch (which) {
      case 0: Faces::PlotXTickMarks(axis, c1, c2, dx, dy, dz); break;
      case 1: Faces::PlotYTickMarks(axis, c1, c2, dx, dy, dz); break;
      default: Faces::PlotZTickMarks(axis, c1, c2, dx, dy, dz); break;
    }
    const int32_t n = axis.LastMajorTickIndex();
    // The index counts from zero, so n = 4 means five ticks and five labels.
    if (n >= 1) {
      const auto count = static_cast<std::size_t>(n) + 1;
      std::vector<double> ex(count), ey(count), ez(count);
      for (std::size_t i = 0; i < count; ++i) {
        AxisPoint(which, axis.MajorTickPosition(static_cast<int32_t>(i)), c1, c2, ex[i], ey[i], ez[i]);
        ex[i] += dx, ey[i] += dy, ez[i] += dz;
      }
      labels = s_.labels_.BuildAxisLabelSet(axis, ex.data(), ey.data(), ez.data(), static_cast<int32_t>(count),
                                 placement.HorizontalCode, placement.VerticalCode);
      // Only Z can lose its end labels. The last one goes only if its tick closes the final
      // interval: with 5 intervals, a last index of 5 drops it while a last index of 4 keeps it.
      if (which == 2) {
        if (!labels.empty() && n == axis.MajorIntervalCount() && !keepLastLabel) labels.pop_back();
        if (!labels.empty() && !keepFirstLabel) labels.erase(labels.begin());
      }
    }
  }
  if (axis.TitleVisible()) {
    CFontMap* map = s_.fonts_.MapOr(axis.TitleFont(), s_.fonts_.Titles());
    const int32_t offset = s_.labels_.GetAxisTitleOffset(angle, axis.LabelsVisible());
    double tx = 0, ty = 0, tz = 0;
    AxisPoint(which, (hi - lo) / 2.0 + lo, c1, c2, tx, ty, tz);
    DrawText3D(axis.Title(), map, tx + dx, ty + dy, tz + dz, 0, placement.TitleCode, 0, offset, angle);
  }
  glPopAttrib();
}

void SurfaceRenderer::DrawLabelSet(const LabelGroup& labels, CFontMap* fontMap, int32_t hAlign, int32_t vAlign,
                           int32_t hOffset, int32_t vOffset) {
  for (const auto& label : labels)
    if (label && !label->Hide)
      DrawTextAtWindow(label->Text, fontMap, label->ScreenX, label->ScreenY, label->ScreenZ, hAlign, vAlign, hOffset,
                       vOffset, 0.0);
}

}  // namespace bksurface
