// The results of one run.
#include "results/RunResults.h"

#include <utility>

namespace velmoraui {

namespace {

platform::DoubleArray SingleElement() {
  platform::DoubleArray m(platform::Bounds{0, 0}, platform::Bounds{0, 0});
  m(0, 0) = 0.0;
  return m;
}

}  // namespace

RunResults::RunResults() : RunResults(SingleElement()) {}

RunResults::RunResults(platform::DoubleArray matrix, double lapTime) : matrix_(std::move(matrix)), lapTime_(lapTime) {
  if (matrix_.Rank() == 2) {
    bounds_[0] = platform::Bounds{matrix_.LBound(1), matrix_.UBound(1)};
    bounds_[1] = platform::Bounds{matrix_.LBound(2), matrix_.UBound(2)};
  }
  // The view points into the matrix, which this object owns and never changes.
  view_ = velmora::ResultsView::Of(matrix_);
}

SharedResults RunResults::Empty() { return std::make_shared<const RunResults>(); }

SharedResults RunResults::Of(platform::DoubleArray matrix, double lapTime) {
  return std::make_shared<const RunResults>(std::move(matrix), lapTime);
}

bool RunResults::Exist() const noexcept { return matrix_.Rank() == 2 && bounds_[0].upper > 0; }

}  // namespace velmoraui
