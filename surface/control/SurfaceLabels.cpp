// The plot control's contour labels on screen and the axis label sets.
#include "control/SurfaceLabels.h"

#include <cmath>
#include <optional>

#include "control/Surface.h"
#include "control/axes/CCoordMapper.h"
#include "control/render/FontMap.h"
#include "platform/Numbers.h"

namespace bksurface {

// Top and Bottom read the same flag in opposite ways, so at most one of them shows its labels at a
// time. The remaining position depends only on its plot having labels to show.
bool SurfaceLabels::ContourLabelsShown(int32_t position) const {
  const bksurface::Plot* plot = s_.GetPlot(position);
  if (!plot || !plot->AnyViewShowsLabels(s_.dataSets_)) return false;
  if (position == PlotPosition::Top) return !s_.farFaceAtZMin_;
  if (position == PlotPosition::Bottom) return s_.farFaceAtZMin_;
  return true;
}

// Each data set's labels are first thinned along their own lines; the pass across all levels and
// data sets follows, and only if some position is shown.
void SurfaceLabels::FilterContourLabels() {
  bool any = false;
  for (int32_t d = 0; d < s_.dataSets_.Count(); ++d)
    for (int32_t position = 0; position < 3; ++position)
      if (ContourLabelsShown(position)) {
        any = true;
        CLabelsManager::LabelsFilterAlongLines(s_.dataSets_.Item(d).GetContourLabels(position));
      }
  if (any) FilterContourLabelsAcrossLevels();
}

void SurfaceLabels::FilterContourLabelsAcrossLevels() {
  const Axis& x = s_.axes_.XAxis();
  if (!(x.Min() < x.Max() && x.MajorInterval() > 0.0)) return;
  int64_t total = 0;
  std::size_t n = 0;
  for (int32_t d = 0; d < s_.dataSets_.Count(); ++d)
    for (int32_t position = 0; position < 3; ++position)
      if (ContourLabelsShown(position)) {
        // total counts labels while n counts the groups holding them: 12 labels on 3 lines add 12
        // and 3. The first decides whether there is anything to do, the second sizes the array.
        total += s_.dataSets_.Item(d).GetContourLabelCount(position);
        n += s_.dataSets_.Item(d).GetContourLabels(position).size();
      }
  if (total == 0) return;
  // Holds shared pointers to the data sets' own groups, not copies, so what the filter changes in
  // a label is changed in the data set.
  LabelGroupArray all;
  all.reserve(n > 0 ? n : 1);
  for (int32_t d = 0; d < s_.dataSets_.Count(); ++d)
    for (int32_t position = 0; position < 3; ++position)
      if (ContourLabelsShown(position))
        for (const auto& group : s_.dataSets_.Item(d).GetContourLabels(position))
          if (group) all.push_back(group);
  if (!all.empty()) CLabelsManager::LabelsFilter(all);
}

void SurfaceLabels::UpdateContourLabelsScreenInfo(int32_t position) {
  CCoordMapper m;
  for (int32_t d = 0; d < s_.dataSets_.Count(); ++d) {
    const DataSet& dataSet = s_.dataSets_.Item(d);
    // The mapping depends on the data set as well as the axes, so it is set up anew for each one.
    m.Init(dataSet, s_.axes_);
    for (const auto& group : dataSet.GetContourLabels(position)) {
      if (!group) continue;
      for (const auto& label : *group) {
        if (!label) continue;
        // The line's screen angle is taken in the box coordinates; the line keeps its own.
        CLine& line = *label->Line;
        // The mapped ends replace the line's own only for the call below. Without the restore, the
        // next update would map values that are already mapped.
        const double kept[6] = {line.X1, line.Y1, line.Z1, line.X2, line.Y2, line.Z2};
        line.X1 = m.CXNEVToGNEV(kept[0]);
        line.Y1 = m.CYNEVToGNEV(kept[1]);
        line.Z1 = m.CZNEVToGNEV(kept[2]);
        line.X2 = m.CXNEVToGNEV(kept[3]);
        line.Y2 = m.CYNEVToGNEV(kept[4]);
        line.Z2 = m.CZNEVToGNEV(kept[5]);
        // Overwrites Hide whatever it was, so this update has to come before the contour label
        // filters or their result is lost.
        label->Hide = !manager_.LabelGetScreenInfo(*label);
        line.X1 = kept[0];
        line.Y1 = kept[1];
        line.Z1 = kept[2];
        line.X2 = kept[3];
        line.Y2 = kept[4];
        line.Z2 = kept[5];
      }
    }
  }
}

// Returns one label per tick in tick order, with those not to be shown marked Hide and not
// removed. DrawBoxAxis depends on this when it takes the first or last entry for an end tick.
LabelGroup SurfaceLabels::BuildAxisLabelSet(const Axis& axis, const double* x, const double* y, const double* z,
                                      int32_t count, int32_t horizontalCode, int32_t verticalCode) {
  LabelGroup labels;
  if (count <= 0) return labels;
  labels.reserve(static_cast<std::size_t>(count));
  const CLine blank;
  CFontMap* map = s_.fonts_.MapOr(axis.LabelsFont(), s_.fonts_.Labels());
  for (int32_t i = 0; i < count; ++i) {
    auto label = std::make_shared<CLabel>();
    label->Line = std::make_shared<CLine>(blank);
    label->X = x[i];
    label->Y = y[i];
    label->Z = z[i];
    label->Text = axis.FormatLabel(axis.MajorTickValue(i));
    int32_t w = 0, h = 0;
    // Without a map both sizes stay 0 and the label is shifted by the fixed 2 pixels alone.
    if (map) map->GetTextExtent(label->Text, w, h);
    label->TextWidth = w;
    label->TextHeight = h;
    if (!manager_.LabelGetScreenInfo(*label)) {
      label->Hide = true;
    } else {
      label->Hide = false;
      // The codes index these tables: 0 and 2 move the label half its height plus 2 pixels up or
      // down the ScreenY scale, and 1 leaves that alone; horizontally 0 leaves it and 1 and 2
      // shift it. A width of 30 gives 0, 17 and -17, a height of 12 gives 8, 0 and -8. Other codes
      // move nothing.
      const double dx[3] = {0.0, w / 2.0 + 2.0, -w / 2.0 - 2.0};
      const double dy[3] = {h / 2.0 + 2.0, 0.0, -h / 2.0 - 2.0};
      if (horizontalCode >= 0 && horizontalCode <= 2)
        label->ScreenX += platform::RoundHalfEven(dx[horizontalCode]);
      if (verticalCode >= 0 && verticalCode <= 2) label->ScreenY += platform::RoundHalfEven(dy[verticalCode]);
    }
    labels.push_back(std::move(label));
  }
  // A label that would run into the last one shown along the axis (many ticks on a short axis) is left
  // out, with a gap of a few pixels kept between those shown; the first label always stays.
  std::optional<CLabel> shown;  // the last shown, with the gap as its margin
  // Each label is compared with the last one shown, not with its neighbour: if label 1 is hidden
  // for touching label 0, label 2 is again tested against label 0. Labels already hidden take no
  // part.
  for (const auto& label : labels) {
    if (label->Hide) continue;
    // The margin is widened on a copy, so the label itself keeps its own.
    CLabel padded = *label;
    padded.Margin = label->Margin + 2;
    if (shown && CLabelsManager::LabelsOverlap(*shown, padded)) {
      label->Hide = true;
      continue;
    }
    shown = padded;
  }
  return labels;
}

// The angle is in degrees and weighs the largest label's height against its width. With a height
// of 12, a width of 30 and a gap of 3, a level axis gives 15 + 4 = 19, an upright one 33 + 4 = 37,
// and one at 45 degrees about 38. Without labels a fixed 10 is enough.
int32_t SurfaceLabels::GetAxisTitleOffset(double angle, bool labelsVisible) const {
  if (!labelsVisible) return 10;
  const double g = s_.scaling_.GetTickLabelGap();
  const double a = angle * 3.14159265358979323846 / 180.0;
  return platform::ToLongRounded(std::fabs(std::cos(a)) * (s_.maxLabelHeight_ + g) +
                                 std::fabs(std::sin(a)) * (s_.maxLabelWidth_ + g) + 4.0);
}

}  // namespace bksurface
