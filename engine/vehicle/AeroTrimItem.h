// AeroTrimItem: one aerodynamic trim option of a trim set, with its drag and front and rear
// downforce coefficient deltas, the name of a trim-list item, and its availability and selection marks.
#pragma once

#include <string>

namespace velmora {

/// One trim option. A plain value object: the trim set shares it by reference with its callers.
/// The deltas are dimensionless coefficients.
class AeroTrimItem {
public:
  /// Front downforce-coefficient delta.
  double CzF() const noexcept { return czf_; }
  void SetCzF(double value) noexcept { czf_ = value; }
  /// Rear downforce-coefficient delta.
  double CzR() const noexcept { return czr_; }
  void SetCzR(double value) noexcept { czr_ = value; }
  /// Drag-coefficient delta.
  double Cx() const noexcept { return cx_; }
  void SetCx(double value) noexcept { cx_ = value; }
  /// Whether a grid cell is an available combination (kept for the trim editor; no calculation reads it).
  bool IsAvailable() const noexcept { return isAvailable_; }
  void SetIsAvailable(bool value) noexcept { isAvailable_ = value; }
  /// Whether the item is selected; set by the trim set's selections, never stored in a file.
  bool IsSelected() const noexcept { return isSelected_; }
  void SetIsSelected(bool value) noexcept { isSelected_ = value; }
  /// Name of a trim-list item (grid cells are named by their front and rear names instead).
  const std::string& Name() const noexcept { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }

private:
  double czf_ = 0;
  double czr_ = 0;
  double cx_ = 0;
  bool isAvailable_ = false;
  std::string name_;
  bool isSelected_ = false;
};

}  // namespace velmora
