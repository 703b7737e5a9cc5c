// CLabelsManager: gives labels their window positions through the control's projection and thins
// them out: along each line a label that overlaps the last one kept is hidden, then every label
// of every line is tested against the others in an interleaved order, nearer labels winning.
// The tests across all labels look only at labels whose anchors lie within reach (a grid of
// window cells), with the results of testing every pair.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gridding/CLabel.h"

namespace bksurface {

/// What the label manager needs of the control: the projection of the last frame.
class ILabelProjection {
public:
  virtual ~ILabelProjection() = default;
  /// The window position and depth of a normalised point; false when it does not project.
  virtual bool ProjectPoint(double x, double y, double z, double& winX, double& winY, double& winZ) const = 0;
  /// On-screen direction [deg] of the line from its second end to its first (kept upright when asked).
  virtual double GetLineScreenAngle(const CLine& line, std::optional<bool> keepUpright) const = 0;
};

class CLabelsManager {
public:
  /// Anchors projected for the test of pixels near each other: squared window distance below D2.
  static constexpr double kNearTolerance = 2.2204460492503102e-14;

  /// Projects the anchor with the control's last captured transformation: the centre and depth,
  /// and the angle of the label's line (kept upright) when Rotate is set. False, the label
  /// unchanged, when the anchor does not project or the manager has no control.
  bool LabelGetScreenInfo(CLabel& label) const;
  /// Hides labels overlapping a label kept before them, across all groups: groups in the order 0,
  /// 2, 4, ..., 1, 3, ..., labels of a group likewise; a label still shown at its turn hides the
  /// overlapping labels that are not nearer than it.
  static void LabelsFilter(const LabelGroupArray& labels);
  /// Hides each label of the line that overlaps the last label kept before it.
  static void LabelsFilterAlongLine(const LabelGroup& labels);
  static void LabelsFilterAlongLines(const LabelGroupArray& labels);
  /// With a context current: hides labels whose anchor lies behind the depth buffer's content.
  static void LabelsFilterHidden(const LabelGroupArray& labels);
  /// Keeps the projection of the control that owns the manager (and outlives it).
  void Init(const ILabelProjection* projection) noexcept { projection_ = projection; }
  /// LabelGetScreenInfo on every label; Hide = not visible.
  void UpdateScreenInfo(const LabelGroupArray& labels) const;

  /// The label rectangle: half sizes TextWidth / 2 + Margin and TextHeight / 2 + Margin around
  /// the centre, turned by Angle when Rotate is set; corners (-w, -h), (w, -h), (w, h), (-w, h).
  static void GetLabelCorners(const CLabel& label, std::array<double, 4>& x, std::array<double, 4>& y);
  /// The squared window distance from (x, y) to the other label's centre is below d2.
  static bool IsNearLabel(double d2, double x, double y, const CLabel& other) noexcept;
  /// The rectangles overlap (touching along an edge or at a corner counts).
  static bool LabelsOverlap(const CLabel& a, const CLabel& b);

private:
  const ILabelProjection* projection_ = nullptr;
};

/// One question of a pixel test: a point in the current coordinates and its window position.
struct PixelQuery {
  double x = 0, y = 0, z = 0;
  double winX = 0, winY = 0;
};

/// Whether a point drawn at a given depth would be visible in the current picture. Tests run
/// between BeginPixelTests and EndPixelTests with the surface's context current.
class IPixelVisibility {
public:
  virtual ~IPixelVisibility() = default;
  virtual void BeginPixelTests() {}
  virtual void EndPixelTests() {}
  /// (x, y, z) in the current coordinates, (winX, winY) its window position.
  virtual bool PixelVisible(double x, double y, double z, double winX, double winY) {
    (void)x, (void)y, (void)z, (void)winX, (void)winY;
    return false;
  }
  /// Whether the answers of PixelVisible stay the same when the picture's colours change between
  /// the questions (drawing without depth or stencil writes), so that many can be asked at once.
  virtual bool AnswersInBatches() const noexcept { return false; }
  /// PixelVisible for each query in order (1 visible, 0 not), as if asked one by one; visible
  /// holds at least as many entries as there are queries.
  virtual void PixelsVisible(std::span<const PixelQuery> queries, std::span<uint8_t> visible) {
    for (std::size_t k = 0; k < queries.size(); ++k) {
      const PixelQuery& q = queries[k];
      visible[k] = PixelVisible(q.x, q.y, q.z, q.winX, q.winY) ? 1 : 0;
    }
  }
};

/// A disc of the window [pixels] that holds everything one drawing changed; a negative radius for
/// nothing drawn.
struct WindowReach {
  double x = 0, y = 0, radius = -1;
};

/// Asks the visibility of the points in order and has draw(k) draw point k when it is visible,
/// before the next point is asked, as asking one by one between the drawings would; draw returns
/// the reach of what it drew. A test that answers in batches is asked all points at once, in the
/// picture before the first drawing; a point is asked again at its turn only when its 3 x 3 block
/// comes within the reach of a drawing before it, so most runs cost one read-back.
void DrawVisibleInOrder(IPixelVisibility& test, std::span<const PixelQuery> queries,
                        const std::function<WindowReach(std::size_t)>& draw);

/// Marks the point in the stencil buffer where it passes the depth test and looks for the mark
/// around its window position; the mark is cleared again.
class CPixelVisibilityStencil : public IPixelVisibility {
public:
  void BeginPixelTests() override;
  bool PixelVisible(double x, double y, double z, double winX, double winY) override;
  /// A non-zero stencil value in the 3 x 3 block around the pixel.
  static bool StencilSetNear(double winX, double winY);
  /// The stencil and depth buffers are all a test reads, and each test leaves the stencil clear.
  bool AnswersInBatches() const noexcept override { return true; }
  /// The same answers with one wait for the rasteriser per round of up to 255 points instead of one
  /// per point (the round's blocks are then read one by one, nine bytes each):
  /// each point of a round marks its own pixel with its own number where it passes the depth test
  /// (points that would land on a pixel already taken wait for the next round), and a point is
  /// visible when its number is found at its pixel, which is the centre of its 3 x 3 block. The
  /// stencil is left clear, as after single tests.
  void PixelsVisible(std::span<const PixelQuery> queries, std::span<uint8_t> visible) override;

private:
  std::vector<std::size_t> round_;
  std::vector<std::array<int32_t, 2>> roundPixels_;
  std::vector<uint8_t> pending_;
};

/// Draws the point in the inverse of the colour under it and looks for that colour around its
/// window position; the colour is put back.
class CPixelVisibilityRGB : public IPixelVisibility {
public:
  bool PixelVisible(double x, double y, double z, double winX, double winY) override;
  /// A pixel of the colour in the 3 x 3 block around the pixel.
  static bool ColourNear(double winX, double winY, float r, float g, float b);
};

}  // namespace bksurface
