// The report's graph feed: the trace of the selected grid column or row against its swept parameter, and
// the grid selection that chooses it.
#include <cmath>
#include <limits>

#include "foundation/UnitsConverter.h"
#include "results/COutputChannels.h"
#include "shell/Caught.h"
#include "sweeps/core/SweepReport.h"

namespace velmoraui {
namespace {

/// Display units per internal unit of a class; 1 when there is no converter or the factor is 0.
double FactorOf(const COutputChannels* channels, int32_t unitsClass) {
  if (channels == nullptr) return 1;
  try {
    const double f = channels->Units().CFactor(unitsClass);
    return f == 0 || !std::isfinite(f) ? 1 : f;
  } catch (...) {
    return 1;
  }
}

}  // namespace

void CSweepReport::SetGridSelection(int32_t index, bool isRow) {
  if (index == selection_ && isRow == selectionIsRow_) return;
  selection_ = index;
  selectionIsRow_ = isRow;
  if (graph_ == nullptr || !graphResults_) return;
  try {
    if (index < 1 || !DisplayGraph(graph_)) graph_->Clear();
  } catch (const std::exception& e) {
    LogCaught("CSweepReport.SetGridSelection", e);
  }
}

void CSweepReport::RefreshGraph() {
  if (graph_ == nullptr || !graphResults_ || selection_ <= 0) return;
  try {
    if (!DisplayGraph(graph_)) graph_->Clear();
  } catch (const std::exception& e) {
    LogCaught("CSweepReport.RefreshGraph", e);
  }
}

bool CSweepReport::DisplayGraph(SweepGraphTarget* graph) const {
  if (graph == nullptr || !graphResults_) return false;
  try {
    const int32_t columns = ColumnCount();
    // The X dimension, the Y column and the runs of the points 1..n.
    const GraphDimension* x = nullptr;
    int32_t column = 0, n = 0;
    std::vector<int32_t> runs;
    if (dimensions_ == 1) {
      if (selectionIsRow_ || selection_ < 1 || selection_ > columns) return false;
      x = &graphDims_[0];
      column = selection_;
      n = x->position;
      if (n < 2) return false;
      for (int32_t k = 1; k <= n; ++k) runs.push_back(k);
    } else if (dimensions_ == 2) {
      if (page_ < 1 || page_ > columns) return false;
      column = page_;
      const int32_t c2 = graphDims_[1].count;
      const int32_t p1 = graphDims_[0].position, p2 = graphDims_[1].position;
      if (selectionIsRow_) {
        const int32_t r = selection_;
        if (r < 2 || r > p1 + 1) return false;
        x = &graphDims_[1];
        n = p1 >= r ? c2 : p2;
        if (n < 2) return false;
        for (int32_t k = 1; k <= n; ++k) runs.push_back((r - 2) * c2 + k);
      } else {
        const int32_t c = selection_;
        if (c < 1 || c > c2 || p1 < 2) return false;
        x = &graphDims_[0];
        n = p1 - 1 + (p2 >= c ? 1 : 0);
        if (n < 2) return false;
        for (int32_t k = 1; k <= n; ++k) runs.push_back(c + (k - 1) * c2);
      }
    } else {
      return false;
    }
    if (x->count < n || static_cast<int32_t>(x->steps.size()) < x->count) return false;

    const int32_t yClass = unitsClasses_[static_cast<std::size_t>(column - 1)];
    const double fx = FactorOf(channels_, x->unitsClass), fy = FactorOf(channels_, yClass);
    const double firstStep = x->steps.front(), lastStep = x->steps[static_cast<std::size_t>(x->count - 1)];
    // A falling range is drawn rising: the axis from its lowest step, the points in reverse order.
    const bool falling = firstStep > lastStep;
    platform::DoubleArray data(platform::Bounds{1, 2}, platform::Bounds{1, n});
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t at = falling ? n + 1 - k : k;
      const int32_t run = runs[static_cast<std::size_t>(at - 1)];
      data(1, k) = x->steps[static_cast<std::size_t>(at - 1)] / fx;
      // A run not recorded (skipped, or failed) is a gap in the trace, not a point at 0.
      data(2, k) = Recorded(run) ? Value(run, column) / fy : std::numeric_limits<double>::quiet_NaN();
    }
    platform::VariantArray info(platform::Bounds{1, 2}, platform::Bounds{1, 5});
    info(1, 1) = platform::Variant(x->name);
    info(1, 2) = platform::Variant(x->name);
    info(1, 3) = platform::Variant(x->unitsClass);
    info(1, 4) = platform::Variant(falling ? lastStep : firstStep);
    info(1, 5) = platform::Variant(falling ? firstStep : lastStep);
    const std::string& header = headers_[static_cast<std::size_t>(column - 1)];
    info(2, 1) = platform::Variant(header);
    info(2, 2) = platform::Variant(header);
    info(2, 3) = platform::Variant(yClass);
    info(2, 4) = platform::Variant(0.0);
    info(2, 5) = platform::Variant(0.0);
    graph->DisplayPlot(data, info, 1, true);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace velmoraui
