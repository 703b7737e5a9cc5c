// CLabel: one text placed on the picture, anchored at a point of the normalised axis box: a
// contour label on its piece of contour line, or an axis tick label. The label manager gives it
// its window position and hides it when it is off screen, covered or thinned out; hidden labels
// stay in their groups with Hide set and are not drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gridding/CLine.h"

namespace bksurface {

class CLabel {
public:
  /// Hidden: off screen, covered by a nearer label or thinned out.
  bool Hide = false;
  /// Anchor in the normalised box coordinates.
  double X = 0.0, Y = 0.0, Z = 0.0;
  /// Window position of the label's centre [px] and the anchor's window depth (0 near, 1 far).
  double ScreenX = 0.0, ScreenY = 0.0, ScreenZ = 0.0;
  /// Pixel extent of Text in the label's font.
  int32_t TextWidth = 0, TextHeight = 0;
  /// The piece of line the label sits on (a contour label: data set normalised coordinates; an
  /// axis label: all six coordinates 0). Shared with whoever copies the label.
  std::shared_ptr<CLine> Line = std::make_shared<CLine>();
  /// The text turns with the on-screen direction of Line.
  bool Rotate = false;
  /// That direction [deg], kept upright; set when Rotate is true.
  double Angle = 0.0;
  /// Free space kept around the text on every side [px].
  int32_t Margin = 0;
  std::string Text;

  /// Copies all fourteen members of the other label (Line by reference).
  void CopyFrom(const CLabel& other) { *this = other; }
};

/// The labels of one line (or of one axis), in their order along it.
using LabelGroup = std::vector<std::shared_ptr<CLabel>>;
/// One element per contour level; an element without a group (null) is empty.
using LabelGroupArray = std::vector<std::shared_ptr<LabelGroup>>;

}  // namespace bksurface
