// One straight piece of a contour or hull line in normalised 3-D coordinates, with the flags that
// say whether it lies outside the data hull or the user hull; also the node of a line list.
#pragma once

#include <memory>

namespace bksurface {

class CLine;
/// A line piece as line lists hand it out: whoever holds it keeps it alive.
using CLinePtr = std::shared_ptr<CLine>;

class CLine {
public:
  CLine() = default;
  /// A copy of the coordinates and flags only: the copy sits in no list.
  CLine(const CLine& source) { CopyFrom(source); }
  CLine& operator=(const CLine&) = delete;
  /// Clears both links; a run of following pieces that nobody else holds is freed one by one.
  ~CLine();

  /// Copies the six coordinates and the two flags of `source`; the links stay.
  void CopyFrom(const CLine& source);

  double X1 = 0.0, Y1 = 0.0, Z1 = 0.0;  ///< start point
  double X2 = 0.0, Y2 = 0.0, Z2 = 0.0;  ///< end point
  bool OutsideDataHull = false;         ///< the piece lies outside the data hull
  bool OutsideUserHull = false;         ///< the piece lies outside the user hull
  CLinePtr Next;                        ///< following piece while in a list (held)
  std::weak_ptr<CLine> Prev;            ///< preceding piece while in a list (not held)
};

}  // namespace bksurface
