// Contour label placement along a data set's contour lines.
#include "control/labels/ContourLabels.h"

#include <cmath>

#include "control/axes/Axes.h"
#include "control/axes/CCoordMapper.h"
#include "control/render/FontMap.h"
#include "gridding/DataSet.h"
#include "gridding/MLibMaths.h"
#include "platform/Random.h"

namespace bksurface {

// Each of the three views starts from a fresh one-element array and a zero count, and whatever
// results is stored, so a view that has turned invisible loses its earlier labels too. The dirty
// flag is cleared last; an exception on the way leaves it as it was.
void RefreshContourLabels(DataSet& dataSet, const Axes& axes, double xAspectScale, double yAspectScale,
                                   const CFontMap* fontMap) {
  int32_t w = 0, h = 0;
  // The height of one capital letter serves as h for the margin of every view; without a font map
  // h stays 0.
  if (fontMap) fontMap->GetTextExtent("I", w, h);
  for (int32_t p = 0; p < 3; ++p) {
    LabelGroupArray labels(1);
    int32_t count = 0;
    const View& view = *dataSet.GetView(p);
    if (view.Visible())
      PlaceContourLabels(dataSet, axes, xAspectScale, yAspectScale, fontMap, view.ContourLabelsDensity(),
                         view.ContourLabelsLevelSkipping(), view.ContourLabelsRotation(), view.ContourLabelMargin(h),
                         labels, count);
    dataSet.SetContourLabels(p, std::move(labels));
    dataSet.SetContourLabelCount(p, count);
  }
  dataSet.SetContourLabelsDirty(false);
}

void PlaceContourLabels(const DataSet& dataSet, const Axes& axes, double xAspectScale, double yAspectScale, const CFontMap* fontMap,
                        int32_t density, int32_t levelSkipping, bool rotate, int32_t margin, LabelGroupArray& labels,
                        int32_t& count) {
  platform::RandomSequence random;  // the same start at every call: equal lines, equal labels
  const double xmin = Axis::NormalisedMin(), xmax = Axis::NormalisedMax();
  const double ymin = Axis::NormalisedMin(), ymax = Axis::NormalisedMax();
  // Returning before labels and count are touched leaves the caller's values in place, and it
  // keeps the division by density below away from zero.
  if (density < 1) return;
  const double sx = xAspectScale, sy = yAspectScale;
  // With scaled box sides of 3 and 4 the diagonal is 5, so a density of 10 puts labels 0.5 apart.
  const double spacing = MLibMaths::VectorLength3d((xmax - xmin) * sx, (ymax - ymin) * sy, 0.0) / density;
  const int32_t step = levelSkipping >= 0 ? levelSkipping + 1 : 1;

  const std::vector<ContourLevelLines>& store = dataSet.ContourLines();
  // Slots are indexed by level, also when levels are skipped. A slot stays null until its level
  // has at least one label, so readers must expect null groups.
  labels.assign(store.size(), nullptr);
  count = 0;
  const Axis& xAxis = axes.XAxis();
  if (!(xAxis.MajorInterval() > 0.0) || xAxis.Min() >= xAxis.Max()) return;
  // Aspect scales not yet worked out (0) would make the walk stand still.
  if (!(spacing > 0.0) || !std::isfinite(spacing)) return;

  CCoordMapper m;
  m.Init(dataSet, axes);
  const Axis& zAxis = axes.ZAxis();
  int32_t total = 0;
  for (std::size_t k = 0; k < store.size() && total < kMaxContourLabelsPerView; k += static_cast<std::size_t>(step)) {
    auto group = std::make_shared<LabelGroup>();
    group->reserve(11);
    // The text of a level is the same for all its labels: formatted and measured once per height.
    double textZ = std::nan("");
    std::string text;
    int32_t textWidth = 0, textHeight = 0;
    for (const auto& list : store[k]) {
      if (!list || total >= kMaxContourLabelsPerView) continue;
      // d is the distance from the start of the current piece to the next label. It is drawn once
      // per polyline and carried from piece to piece.
      double d = random.Next() * spacing;
      for (CLinePtr piece = list->GetHead(); piece && total < kMaxContourLabelsPerView;
           piece = CLineList::GetNext(*piece)) {
        const double x1 = m.CXNEVToGNEV(piece->X1), y1 = m.CYNEVToGNEV(piece->Y1);
        const double x2 = m.CXNEVToGNEV(piece->X2), y2 = m.CYNEVToGNEV(piece->Y2);
        const double len = MLibMaths::VectorLength3d((x2 - x1) * sx, (y2 - y1) * sy, 0.0);
        // With spacing 5, d = 2 and a piece of length 8, labels fall at 2 and 7; d becomes 12, and
        // the next piece starts with d = 4. A piece of length 0 never enters the loop, so d / len
        // does not divide by zero.
        while (d < len && total < kMaxContourLabelsPerView) {
          auto label = std::make_shared<CLabel>();
          label->X = x1 + (x2 - x1) * d / len;
          label->Y = y1 + (y2 - y1) * d / len;
          label->Z = m.CZNEVToGNEV(piece->Z1);
          label->Line = piece;
          // textZ starts as NaN, which equals nothing, so the first label of a level is always
          // formatted.
          if (!(piece->Z1 == textZ)) {
            textZ = piece->Z1;
            text = zAxis.FormatLabel(dataSet.ZMin() + (dataSet.ZMax() - dataSet.ZMin()) * piece->Z1);
            textWidth = textHeight = 0;
            if (fontMap) fontMap->GetTextExtent(text, textWidth, textHeight);
          }
          label->Text = text;
          label->TextWidth = textWidth;
          label->TextHeight = textHeight;
          label->Rotate = rotate;
          label->Margin = margin;
          group->push_back(std::move(label));
          ++total;
          d += spacing;
        }
        d -= len;
      }
    }
    if (!group->empty()) {
      group->shrink_to_fit();
      labels[k] = std::move(group);
    }
  }
  count = total;
}

}  // namespace bksurface
