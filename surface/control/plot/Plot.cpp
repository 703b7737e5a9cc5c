// Per-position drawing state.
#include "control/plot/Plot.h"

#include "gridding/DataSets.h"

namespace bksurface {

bool Plot::AnyViewVisible(const DataSets& dataSets) const {
  for (const auto& dataSet : dataSets) {
    const View* view = dataSet->GetView(position_);
    if (view && view->Visible()) return true;
  }
  return false;
}

bool Plot::AnyViewShowsLabels(const DataSets& dataSets) const {
  for (const auto& dataSet : dataSets) {
    const View* view = dataSet->GetView(position_);
    if (view && view->Visible() && view->ContourLabelsVisible()) return true;
  }
  return false;
}

}  // namespace bksurface
