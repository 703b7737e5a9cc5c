// What the track map draws, without a drawing surface: the segment table's points, curvatures, energy-
// function codes and lap distances, the scale that fits the track into a picture, the colours of the
// energy functions, the markers, the start disc, the cursor's row, the wind arrow's corner and strokes,
// and the row a click picks. No GUI toolkit here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/SafeArray.h"

namespace velmoraui::trackmap {

/// Colours of the map (Windows colour values 0x00BBGGRR).
inline constexpr int32_t kStraight = 16711680;  ///< blue
inline constexpr int32_t kCurve = 255;          ///< red
inline constexpr int32_t kStart = 65280;        ///< green
inline constexpr int32_t kCursor = 65535;       ///< yellow
inline constexpr int32_t kSwitchedOff = 16777215;

/// The distance argument of CursorRow that asks for a segment instead.
inline constexpr double kNoDistance = -999;

struct Point {
  double x = 0, y = 0;
};

/// One segment row as the map reads it; a column the table does not have reads as missing.
struct Row {
  bool hasPoint = false;
  Point p;
  double curvature = 0;  ///< 0 when missing (drawn as a straight)
  int32_t code = 0;      ///< energy-function code; 0 when none or missing
};

/// The picture's scale in track units: left and top edge, width and (negative, y up) height.
struct Scale {
  bool valid = false;
  double left = 0, top = 0, width = 0, height = 0;
  /// Pixel position of a track point in a picture of the given size.
  double PixelX(double x, double pictureWidth) const noexcept { return (x - left) / width * pictureWidth; }
  double PixelY(double y, double pictureHeight) const noexcept { return (y - top) / height * pictureHeight; }
  double TrackX(double px, double pictureWidth) const noexcept { return left + px / pictureWidth * width; }
  double TrackY(double py, double pictureHeight) const noexcept { return top + py / pictureHeight * height; }
};

/// A marker at a segment with an energy function: a line perpendicular to the track, a disc at its end.
struct Marker {
  Point from, to;
  int32_t colour = 0;
  bool switchedOff = false;  ///< the disc is filled white
  double discRadius = 0;     ///< track units
};

/// The corners of the picture in which the wind arrow may stand, in the order they are tried.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

struct Stroke {
  Point from, to;  ///< arrow units: 1 % of the picture's width and height, y up, origin at the centre
};

/// The colour of an energy-function code: the first of bits 1, 4, 2, 8, 16 switched on, else switched off
/// (then `isCancel`); 0 when neither set has one.
int32_t EnergyFunctionColour(int32_t code, bool& isCancel);
/// The energy bit a picture colour stands for (0 for any other colour).
int32_t EnergyBitOfColour(int32_t colour);
/// The three strokes of the wind arrow at an angle [deg], counter-clockwise from up.
std::array<Stroke, 3> WindArrow(double angleDegrees);

class TrackMapGeometry {
public:
  /// Copies the segment table (rows 1 to its upper bound, columns 0 to its upper bound) and the start row;
  /// error 9 for a table that is not two-dimensional.
  void Init(const platform::DoubleArray& table, int32_t startRow);

  int32_t RowCount() const noexcept { return static_cast<int32_t>(rows_.size()); }
  const Row& At(int32_t row) const { return rows_.at(static_cast<std::size_t>(row - 1)); }
  int32_t StartRow() const noexcept { return start_; }
  /// The lap distances of rows 1 to n at positions 0 to n - 1; the single value 0 for fewer than 2 rows.
  const std::vector<double>& Distances() const noexcept { return distances_; }

  /// The scale that fits the track (and the origin) into a picture of the given size with equal units on
  /// both axes, y up, 10 % margin in the tighter direction, centred in the other. Invalid without rows
  /// or for a picture of no size.
  Scale Fit(double pictureWidth, double pictureHeight) const;
  /// The row the start disc stands on: the one before the start row, row 1 for a start row of 1.
  int32_t StartDiscRow() const noexcept { return start_ == 1 ? 1 : start_ - 1; }
  /// The marker of a row with an energy function; false when it has none or no direction can be formed.
  bool MarkerOf(int32_t row, double scaleWidth, Marker& marker) const;
  /// The row the cursor stands on (0: hidden): with `distance` -999 the segment, else the row whose
  /// lap-distance interval holds the distance after the start row's offset, wrapped into the lap.
  int32_t CursorRow(double distance, int32_t segment) const;
  /// The first corner no point lies in (top-left when every one holds points).
  Corner WindCorner(const Scale& scale) const;
  /// The row nearest a track point among those the bit allows (all for bit 0, else the rows whose energy
  /// code has the bit on or off); ties keep the earlier row; 0 when none.
  int32_t NearestRow(Point at, int32_t bit) const;

private:
  std::vector<Row> rows_;
  std::vector<double> distances_{0.0};
  int32_t start_ = 0;
};

}  // namespace velmoraui::trackmap
