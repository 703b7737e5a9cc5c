// The results of one run: the matrix of channel values by state (channel index first, state second, with
// the bounds it was made with), the run's lap time, and the read-only look at its rows that the views and
// the export read through. A results object is made once, when a run ends, a run is read back or measured
// data are laid over a run, and is never changed afterwards: the program's current results, the reference
// results, the run history and the window's results model all share the one object by pointer. Whoever
// wants other values (the time difference to another run, imported channels) makes a new object. No GUI
// toolkit here: the run without windows holds the same objects.
#pragma once

#include <cstdint>
#include <memory>

#include "control/ResultsView.h"
#include "platform/SafeArray.h"

namespace velmoraui {

class RunResults;
/// A results object as it is shared: never changed by anyone holding it.
using SharedResults = std::shared_ptr<const RunResults>;

class RunResults {
public:
  /// The empty results, the single element (0, 0) holding 0: what there is before the first run.
  RunResults();
  /// Takes the matrix over (channel index by state, any bounds), with the run's lap time [s].
  explicit RunResults(platform::DoubleArray matrix, double lapTime = 0.0);
  /// Shared, never copied: its view points into its own matrix.
  RunResults(const RunResults&) = delete;
  RunResults& operator=(const RunResults&) = delete;

  /// A shared object of the empty results, and of a matrix taken over.
  static SharedResults Empty();
  static SharedResults Of(platform::DoubleArray matrix, double lapTime = 0.0);

  /// The matrix itself, channel index by state.
  const platform::DoubleArray& Matrix() const noexcept { return matrix_; }
  /// The rows of states 1 to the last state (none when the matrix is not two-dimensional or begins above 1).
  velmora::ResultsView View() const noexcept { return view_; }
  /// The lap time the run ended with [s]; 0 for a manoeuvre and for results without a lap.
  double LapTime() const noexcept { return lapTime_; }
  /// True when results are held: the matrix has two dimensions and its channel bound is above 0.
  bool Exist() const noexcept;
  /// The bounds of the channels and of the states; 0 to -1 (none) when the matrix is not two-dimensional.
  int32_t FirstChannel() const noexcept { return bounds_[0].lower; }
  int32_t LastChannel() const noexcept { return bounds_[0].upper; }
  int32_t FirstState() const noexcept { return bounds_[1].lower; }
  int32_t LastState() const noexcept { return bounds_[1].upper; }

private:
  platform::DoubleArray matrix_;
  double lapTime_ = 0.0;
  platform::Bounds bounds_[2];
  velmora::ResultsView view_;
};

}  // namespace velmoraui
