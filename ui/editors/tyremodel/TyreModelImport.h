// What the tyre-model import does without its windows: the point rule of a From/To/Step range, the
// checks of the three ranges and of the four coefficient tables with their messages, and the three
// tyre tables built over the ranges (lateral force and aligning torque over slip angle, normal load and
// camber angle; shape factor over normal load and camber angle). The dialog hands in the texts of its
// boxes and cells; nothing here reads a file or reaches the engine-wide state. No Qt here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editors/tyremodel/MagicFormula.h"
#include "platform/SafeArray.h"

namespace velmora {
class UnitsConverter;
}

namespace velmoraui::tyremodel {

/// The most points one range may have, and the most elements one table may hold; a range beyond them
/// is refused by the range check before anything is allocated.
inline constexpr int32_t kMaxRangePoints = 100'000;
inline constexpr int64_t kMaxTableElements = 4'000'000;

/// The codes PointCount answers for a range it cannot count.
inline constexpr int32_t kRangeDecreasing = -1;  ///< From > To
inline constexpr int32_t kRangeNegativeStep = -2;
inline constexpr int32_t kRangeZeroStep = -3;    ///< step 0 with From != To
inline constexpr int32_t kRangeTooMany = -4;     ///< more than kMaxRangePoints points

/// The number of points of a range, or one of the codes above.
int32_t PointCount(double from, double to, double step);
/// Point i (from 1) of a range of n points: From for i <= 1, To for i >= n, else From + (i - 1) * Step.
double PointValue(int32_t i, double from, double to, double step, int32_t n);

/// A point of the tables as the messages name it: "slip angle -4 deg, normal load 2000 N, camber angle 0 deg"
/// (without the slip angle for the shape factor's points).
std::string PointText(std::optional<double> slip, double load, const std::string& forceUnits, double camber);

/// Reads a cell or box the tolerant way: its number, or 0 for text that is no number (letters, empty)
/// or a number beyond a double ("1e309").
double ReadValue(const std::string& text);

/// One range as typed, with its point count.
struct InputRange {
  double from = 0, to = 0, step = 0;
  int32_t count = 0;
};
enum ERange : int32_t { eRangeSlip = 0, eRangeLoad = 1, eRangeCamber = 2 };

/// The texts of one range's boxes.
struct RangeTexts {
  std::string from, to, step;
};

/// A message of a check: its heading and its problem lines, each beginning "* ".
struct CheckMessage {
  std::string heading;
  std::vector<std::string> problems;
  /// The heading, CR LF twice, then every problem line followed by CR LF.
  std::string Text() const;
};

/// The state of one import: model version, coefficient set, ranges with their counts, the two given
/// flags and the result tables, as the checks and the last build left them.
class TyreModelImport {
public:
  TyreModelImport();

  /// The value cells of the four tables, each in the row order of the version (a table with fewer
  /// cells than rows is read as empty beyond its cells).
  using TableTexts = std::array<std::vector<std::string>, kCoefTableCount>;

  /// Reads the three ranges, sets their counts (whether or not the check passes) and answers the
  /// problem lines under "Input value ranges are invalid:"; no problem: true.
  bool CheckValueRanges(const std::array<RangeTexts, 3>& texts, CheckMessage& message);
  /// Reads the four tables into the coefficient set for `version`, with the fixed values of the
  /// coefficients the version lacks, works out Fz0' and the two given flags and answers the problem
  /// lines under "Model values are invalid:"; no problem: true. `modelChosen` false adds "* No model
  /// chosen" first; a cell of the version that holds a number no finite double holds adds its line last.
  bool CheckModelValues(bool modelChosen, int32_t version, const TableTexts& tables, CheckMessage& message);

  /// Works the equations out, with the coefficients of the last coefficient check in a sign convention, at the
  /// ends of the ranges of the last range check and at slip angle 0, the nominal load Fz0' and camber angle 0
  /// where the ranges hold them (loads typed in the converter's force unit): the lateral force, and the
  /// aligning torque and shape factor when their tables are given. The first that fails gives the problem line
  /// under "Model values are invalid:" naming the coefficient whose value makes it fail (the one that, set to 1,
  /// lets it through), the quantity and the point, else the failure with the coefficients its quantity takes.
  /// No problem: true.
  bool CheckAtRanges(int32_t convention, const velmora::UnitsConverter& units, CheckMessage& message) const;

  /// Whether no value cell of a table holds a non-zero number.
  static bool IsTableEmpty(const std::vector<std::string>& cells);
  /// Whether a cell's text is a number no finite double holds ("1e309", "-1e400", "nan", "inf").
  static bool IsNonFiniteNumber(const std::string& text);

  /// Builds the three tables over the ranges of the last range check with the coefficients of the last
  /// coefficient check in a sign convention. Loads are typed in the converter's current force unit, forces
  /// and torques come out in its current force and torque units. Errors of the equations pass on with the
  /// point they stopped at added to their description; a table is replaced when its building starts, so an
  /// error leaves the tables as far as they got.
  void BuildTables(int32_t convention, const velmora::UnitsConverter& units);

  const CoefficientSet& Coefficients() const noexcept { return coefficients_; }
  double Fz0Scaled() const noexcept { return fz0Scaled_; }
  int32_t Version() const noexcept { return version_; }
  bool LongitudinalGiven() const noexcept { return longitudinalGiven_; }
  bool AligningGiven() const noexcept { return aligningGiven_; }
  const InputRange& Range(int32_t which) const { return ranges_.at(static_cast<std::size_t>(which)); }

  const platform::DoubleArray& LateralForceTable() const noexcept { return lateral_; }
  const platform::DoubleArray& ShapeFactorTable() const noexcept { return shape_; }
  const platform::DoubleArray& AligningTorqueTable() const noexcept { return aligning_; }
  /// The longitudinal-given flag is set and the shape factor table has the bounds of the range counts.
  bool GotShapeFactor() const;
  /// The aligning-given flag is set and the aligning torque table has the bounds of the range counts.
  bool GotAligningTorque() const;

  /// The evaluations over the coefficients of the last check in a convention.
  MagicFormula Model(int32_t convention) const noexcept {
    return MagicFormula(version_, coefficients_, fz0Scaled_, SignFactorsOf(convention));
  }

private:
  CoefficientSet coefficients_;
  std::array<bool, kCoefCount> emptyCells_{};  ///< the coefficients read from an empty cell
  double fz0Scaled_ = 0;
  int32_t version_ = eMF50;
  bool longitudinalGiven_ = false;
  bool aligningGiven_ = false;
  std::array<InputRange, 3> ranges_{};
  platform::DoubleArray lateral_;
  platform::DoubleArray shape_;
  platform::DoubleArray aligning_;
};

/// The problem lines of a range check as the dialog shows them (heading "Input value ranges are invalid:").
inline constexpr const char* kRangesHeading = "Input value ranges are invalid:";
inline constexpr const char* kModelHeading = "Model values are invalid:";

}  // namespace velmoraui::tyremodel
