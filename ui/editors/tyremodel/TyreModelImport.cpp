// Ranges, coefficient checks and tyre tables of the tyre-model import.
#include "editors/tyremodel/TyreModelImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Services.h"

namespace velmoraui::tyremodel {

namespace {

/// A 3-D table of 0..0 in every dimension, or a 2-D one, holding a single 0.
platform::DoubleArray SingleElement(int rank) {
  platform::DoubleArray a;
  if (rank == 3) a.ReDim({0, 0}, {0, 0}, {0, 0});
  else a.ReDim({0, 0}, {0, 0});
  return a;
}

// The order follows ERange, since CheckValueRanges indexes this array with the same number as
// ranges_. The plural wording completes lines such as "* Must be >= 2 slip angles".
const char* const kRangeNames[3] = {"slip angles", "normal loads", "camber angles"};

}  // namespace

// CheckAtRanges and BuildTables both name a failing point through this. They pass the load in the
// user's force unit, not the internal value the equations take.
std::string PointText(std::optional<double> slip, double load, const std::string& forceUnits, double camber) {
  std::string text;
  if (slip) text = "slip angle " + platform::NumberText(*slip) + " deg, ";
  return text + "normal load " + platform::NumberText(load) + " " + forceUnits + ", camber angle " +
         platform::NumberText(camber) + " deg";
}

// Counts From, each whole step after it and, where the last step stops clearly short, To as well.
// From -4 to 4 by 3 the quotient is 2.67, so n = 2 gives -4, -1 and 2; the remaining gap of 2 is
// more than 0.15, so To becomes the fourth point. The codes for a range that cannot be counted are
// negative, so they fall below any minimum a caller asks for.
int32_t PointCount(double from, double to, double step) {
  if (from > to) return kRangeDecreasing;
  if (step < 0) return kRangeNegativeStep;
  if (step == 0) return from == to ? 1 : kRangeZeroStep;
  if (from == to) return 1;
  // A wide span over a tiny step can reach infinity here, so the limit is tested before anything
  // is cast to int32_t.
  const double quotient = (to - from) / step;
  if (!(quotient < static_cast<double>(kMaxRangePoints))) return kRangeTooMany;  // also inf and NaN
  const double n = std::trunc(quotient);
  double count = n + 1;
  // A twentieth of a step is the tolerance. From 0 to 10.04 by 1 leaves 0.04, so the count stays
  // 11 and the last point is simply To. From 0 to 0.3 by 0.1 the quotient comes out just under 3
  // and truncates to 2; the gap of 0.1 then brings back the fourth point.
  if (std::fabs(to - (from + n * step)) > std::fabs(0.05 * step)) count += 1;
  // The limit is tested again because the extra point for To can pass it: a quotient of 99999.5
  // gives 100000 points and then 100001.
  if (count > kMaxRangePoints) return kRangeTooMany;
  return static_cast<int32_t>(count);
}

double PointValue(int32_t i, double from, double to, double step, int32_t n) {
  if (i <= 1) return from;
  // The last point is To itself, not a sum of steps, so rounding cannot move the end of the range
  // and a shortened last step still ends on it. For a range of one point the line above has
  // already answered From.
  if (i >= n) return to;
  return from + static_cast<double>(i - 1) * step;
}

double ReadValue(const std::string& text) {
  const double v = Services::ValueToDouble(platform::Variant(text));
  // Infinity and NaN become 0, so the checks start from finite numbers. The text has to be looked
  // at separately, by IsNonFiniteNumber, to tell such a cell from one that holds a real 0.
  return std::isfinite(v) ? v : 0.0;
}

std::string CheckMessage::Text() const {
  std::string text = heading + "\r\n\r\n";
  for (const std::string& line : problems) text += line + "\r\n";
  return text;
}

// The tables start as single-element placeholders of the right rank, so the accessors have an
// array to return before the first BuildTables.
TyreModelImport::TyreModelImport() : lateral_(SingleElement(3)), shape_(SingleElement(2)), aligning_(SingleElement(3)) {}

bool TyreModelImport::IsNonFiniteNumber(const std::string& text) {
  // Blanks and tabs are dropped wherever they stand and the user's decimal separator becomes '.',
  // the only one from_chars accepts.
  std::string t;
  for (char c : text)
    if (c != ' ' && c != '\t') t.push_back(c == platform::UserDecimalSeparator() ? '.' : c);
  // from_chars takes no leading '+', and the sign has no bearing on whether the size fits a
  // double, so either sign is removed.
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.erase(0, 1);
  if (t.empty()) return false;
  double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
  if (end != t.data() + t.size()) return false;  // not wholly a number: letters, read as 0
  if (error == std::errc()) return !std::isfinite(value);  // "inf", "nan"
  if (error != std::errc::result_out_of_range) return false;
  // Beyond a double: too large, or so small that it reads as 0 (a finite number).
  const std::size_t e = t.find_first_of("eE");
  // strtoll saturates on an exponent with very many digits. The clamp keeps the additions below
  // from overflowing and is still far outside the exponents of a double.
  const long long exponent =
      std::clamp(e == std::string::npos ? 0LL : std::strtoll(t.c_str() + e + 1, nullptr, 10), -100000LL, 100000LL);
  const std::string mantissa = t.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const std::string whole = mantissa.substr(0, point);
  const std::size_t lead = whole.find_first_not_of('0');
  long long order = exponent;  // the power of ten of the leading digit, within one
  if (lead != std::string::npos) {
    // Digits before the point raise the order, leading zeros not counted: "1e309" has one such
    // digit, so the order is 309 + 1 = 310 and the number is too large.
    order += static_cast<long long>(whole.size() - lead);
  } else if (point != std::string::npos) {
    // With only zeros before the point, the zeros after it lower the order. In "0.001e400" the
    // point is at 1 and the first non-zero digit at 4, so the order is 400 - 3 = 397, still too
    // large.
    const std::size_t first = mantissa.find_first_not_of('0', point + 1);
    order -= static_cast<long long>((first == std::string::npos ? mantissa.size() : first) - point);
  }
  // Only numbers out of a double's range get here, so they lie far to one side or the other and an
  // order that is one off cannot change the answer. "1e-400" has order -399 and counts as finite.
  return order > 0;
}

// Goes by the value and not by the text: cells holding "0", letters or a number too large all read
// as 0, so a table of nothing else counts as empty.
bool TyreModelImport::IsTableEmpty(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells)
    if (!cell.empty() && ReadValue(cell) != 0.0) return false;
  return true;
}

// Works in stages, each entered only when the earlier ones found nothing: signs and order of the
// values, then the point counts, then the table size. The values and counts are stored in ranges_
// even on failure, so a caller must go by the answer before building.
bool TyreModelImport::CheckValueRanges(const std::array<RangeTexts, 3>& texts, CheckMessage& message) {
  message.heading = kRangesHeading;
  message.problems.clear();
  auto& p = message.problems;
  for (std::size_t r = 0; r < 3; ++r) {
    InputRange& range = ranges_[r];
    range.from = ReadValue(texts[r].from);
    range.to = ReadValue(texts[r].to);
    range.step = ReadValue(texts[r].step);
  }
  // This is a reference into ranges_, as are load and camber below, so the counts worked out later
  // are visible through it when the table size is computed.
  const InputRange& slip = ranges_[eRangeSlip];
  if (!(slip.from < 0 && slip.to > 0)) p.push_back("* Slip angle must run from negative to positive angle");
  if (!(slip.step > 0)) p.push_back("* Slip angle step must be > 0");
  const InputRange& load = ranges_[eRangeLoad];
  if (!(load.from > 0 && load.to > load.from)) p.push_back("* Normal load must be > 0 and increasing");
  if (!(load.step > 0)) p.push_back("* Normal load step must be > 0");
  const InputRange& camber = ranges_[eRangeCamber];
  if (camber.from > camber.to) p.push_back("* Camber angle 'To' must be >= 'From'");
  if (camber.step < 0) p.push_back("* Camber angle step must be >= 0");
  // Counted for invalid ranges too, so that no count of an earlier check survives next to new
  // From, To and Step values.
  for (InputRange& range : ranges_) range.count = PointCount(range.from, range.to, range.step);
  if (p.empty()) {
    const int32_t minimum[3] = {2, 2, 1};
    for (std::size_t r = 0; r < 3; ++r) {
      // Tested before the minimum because this code is negative and would otherwise be reported as
      // too few points. The other codes do end up there: camber angles from 0 to 5 with step 0
      // give "* Must be >= 1 camber angles".
      if (ranges_[r].count == kRangeTooMany)
        p.push_back("* Must be <= " + std::to_string(kMaxRangePoints) + " " + kRangeNames[r]);
      else if (ranges_[r].count < minimum[r])
        p.push_back("* Must be >= " + std::to_string(minimum[r]) + " " + kRangeNames[r]);
    }
  }
  if (p.empty()) {
    // One is added per dimension for index 0, where BuildTables keeps the axis values. Counts of
    // 200, 100 and 100 need 201 * 101 * 101 = 2050401 elements. The 64-bit product cannot
    // overflow, as each count is at most kMaxRangePoints by now.
    const int64_t elements = (static_cast<int64_t>(slip.count) + 1) * (static_cast<int64_t>(load.count) + 1) *
                             (static_cast<int64_t>(camber.count) + 1);
    if (elements > kMaxTableElements)
      p.push_back("* Tables must hold <= " + std::to_string(kMaxTableElements) + " values");
  }
  return p.empty();
}

// Refills the whole coefficient state before judging it and collects every problem instead of
// stopping at the first. CheckAtRanges, Model and BuildTables later use what is stored here, so
// this has to run before them and again after any cell or the version changes.
bool TyreModelImport::CheckModelValues(bool modelChosen, int32_t version, const TableTexts& tables,
                                       CheckMessage& message) {
  message.heading = kModelHeading;
  message.problems.clear();
  auto& p = message.problems;
  if (!modelChosen) p.push_back("* No model chosen");
  // An unknown version falls back to eMF50 so that the row lookups below have a valid one; this
  // adds no problem line.
  if (version < 0 || version >= kModelVersionCount) version = eMF50;
  version_ = version;
  // Every table is read, an empty one as its empty cells: no coefficient keeps a value of an earlier check.
  std::vector<std::string> nonFinite;
  for (int32_t c = 0; c < kCoefCount; ++c) {
    const auto coef = static_cast<Coef>(c);
    // A coefficient the version offers starts as an empty cell worth 0, and one it lacks takes its
    // fixed value. Rows beyond the cells handed in simply keep this state.
    coefficients_[coef] = Offers(version, coef) ? 0.0 : FixedValue(coef);
    emptyCells_[static_cast<std::size_t>(c)] = Offers(version, coef);
  }
  for (int32_t t = 0; t < kCoefTableCount; ++t) {
    const auto rows = TableRows(version, t);
    const auto& cells = tables[static_cast<std::size_t>(t)];
    for (std::size_t r = 0; r < rows.size() && r < cells.size(); ++r) {
      coefficients_[rows[r]] = ReadValue(cells[r]);
      // Only a blank cell counts as empty. One holding letters also reads as 0 but is not flagged,
      // so CheckAtRanges shows it as a value of 0.
      emptyCells_[static_cast<std::size_t>(rows[r])] = cells[r].find_first_not_of(" \t") == std::string::npos;
      if (IsNonFiniteNumber(cells[r]))
        nonFinite.push_back("* " + std::string(CoefName(rows[r])) + " must be a finite number, not \"" + cells[r] + "\"");
    }
  }
  const CoefficientSet& c = coefficients_;
  // An empty table gives this one line instead of a separate complaint for each of its
  // coefficients.
  if (IsTableEmpty(tables[eTableBasics])) {
    p.push_back("* Basics & scaling not defined");
  } else {
    const auto notZero = [&](Coef coef) {
      if (c[coef] == 0.0) p.push_back("* " + std::string(CoefName(coef)) + " must not be 0");
    };
    const auto unitInterval = [&](Coef coef) {
      if (c[coef] <= 0.0 || c[coef] > 1.0) p.push_back("* " + std::string(CoefName(coef)) + " must be > 0 and <= 1");
    };
    notZero(Coef::Fz0);
    notZero(Coef::LFz0);
    notZero(Coef::LCx);
    notZero(Coef::Lmux);
    unitInterval(Coef::LEx);
    notZero(Coef::LKx);
    notZero(Coef::LCy);
    notZero(Coef::Lmuy);
    unitInterval(Coef::LEy);
    notZero(Coef::LKy);
  }
  // The product serves as the nominal load in Model and in the search for the nominal point in
  // CheckAtRanges, so it is kept with the coefficients it came from.
  fz0Scaled_ = c[Coef::LFz0] * c[Coef::Fz0];
  if (!std::isfinite(fz0Scaled_)) fz0Scaled_ = 0.0;  // both are finite; their product may not be
  if (IsTableEmpty(tables[eTableLateral])) p.push_back("* Lateral coefficients not defined");
  // Longitudinal and aligning tables may be left empty: the flags only make the later steps skip
  // shape factor and aligning torque. The lateral table is required.
  longitudinalGiven_ = !IsTableEmpty(tables[eTableLongitudinal]);
  aligningGiven_ = !IsTableEmpty(tables[eTableAligning]);
  if (aligningGiven_ && c[Coef::R0] == 0.0) p.push_back("* R0 must not be 0 for aligning torque calculation");
  // A Pi0 of 0 is accepted as long as all the listed coefficients are 0 as well; a single non-zero
  // one brings the problem line.
  if (version == eMF61 && c[Coef::Pi0] == 0.0) {
    static constexpr Coef kPressure[] = {Coef::ppx1, Coef::ppx2, Coef::ppx3, Coef::ppx4, Coef::ppy1, Coef::ppy2,
                                         Coef::ppy3, Coef::ppy4, Coef::ppy5, Coef::ppz1, Coef::ppz2};
    bool any = false;
    for (Coef coef : kPressure) any = any || c[coef] != 0.0;
    if (any) p.push_back("* P0 must not be 0 when any of ppx*, ppy*, ppz* are non-zero");
  }
  p.insert(p.end(), nonFinite.begin(), nonFinite.end());
  return p.empty();
}

// Tries a few telling points before the full build, so that a failure can be traced to a
// coefficient. The first failing evaluation ends the check with one problem line. Each range gives
// at most three points, so there are at most 27 lateral, 27 aligning and 9 shape factor
// evaluations.
bool TyreModelImport::CheckAtRanges(int32_t convention, const velmora::UnitsConverter& units,
                                    CheckMessage& message) const {
  message.heading = kModelHeading;
  message.problems.clear();
  const InputRange& rs = ranges_[eRangeSlip];
  const InputRange& rl = ranges_[eRangeLoad];
  const InputRange& rc = ranges_[eRangeCamber];
  if (rs.count < 1 || rl.count < 1 || rc.count < 1) return true;  // no range to build over
  const int32_t forceUnit = units.Units(velmora::eUCForce);
  const SignFactors signs = SignFactorsOf(convention);
  // The points: the ends of each range, and its point at slip 0, at the nominal load and at camber 0.
  const auto points = [](const InputRange& r, const std::function<bool(double)>& special) {
    // From and To come first and the special point last, searched only among the inner points so
    // that no end is listed twice. The values come from PointValue, as in BuildTables, so the
    // exact comparison tests the points the build will use.
    std::vector<double> values = {PointValue(1, r.from, r.to, r.step, r.count)};
    if (r.count > 1) values.push_back(PointValue(r.count, r.from, r.to, r.step, r.count));
    for (int32_t i = 2; i < r.count; ++i)
      if (const double v = PointValue(i, r.from, r.to, r.step, r.count); special(v)) {
        values.push_back(v);
        break;
      }
    return values;
  };
  const auto internalLoad = [&](double shown) { return units.CIntVal(shown, velmora::eUCForce, forceUnit); };
  const std::vector<double> slips = points(rs, [](double v) { return v == 0.0; });
  // The typed load is converted and given the convention's sign before it is compared, because
  // fz0Scaled_ is held in that form.
  const std::vector<double> loads = points(rl, [&](double v) { return internalLoad(v) * signs.fz == fz0Scaled_; });
  const std::vector<double> cambers = points(rc, [](double v) { return v == 0.0; });
  const std::string forceName = units.UnitsName(velmora::eUCForce);

  // One evaluation at one point, with a coefficient set of its own.
  struct Evaluation {
    std::function<void(const MagicFormula&)> run;
    std::string point;
  };
  std::vector<Evaluation> evaluations;
  for (double load : loads)
    for (double camber : cambers) {
      const double fz = internalLoad(load);
      for (double slip : slips) {
        const std::string point = PointText(slip, load, forceName, camber);
        // The lambda copies load, camber and slip, since it runs after these loops have ended. It
        // takes the model as an argument so that the same point can be repeated with a changed
        // coefficient set.
        evaluations.push_back({[=](const MagicFormula& m) { m.CalcFy(fz, camber, slip); }, point});
        if (aligningGiven_) evaluations.push_back({[=](const MagicFormula& m) { m.CalcMz(fz, camber, slip); }, point});
      }
      if (longitudinalGiven_)
        evaluations.push_back({[=](const MagicFormula& m) { m.CalcShapeFactor(fz, camber); },
                               PointText(std::nullopt, load, forceName, camber)});
    }
  const MagicFormula model = Model(convention);
  for (const Evaluation& evaluation : evaluations) {
    try {
      evaluation.run(model);
      continue;
    } catch (const platform::Error& e) {
      // Which coefficient makes it fail: the one that, set to 1, lets the same evaluation through.
      const std::optional<Quantity> quantity = FailedQuantity(e);
      std::vector<std::string> culprits;
      if (quantity) {
        for (Coef c : QuantityCoefficients(*quantity, version_)) {
          // Setting a coefficient that is already 1 to 1 would repeat the same failing evaluation.
          if (coefficients_[c] == 1.0) continue;
          CoefficientSet trial = coefficients_;
          trial[c] = 1.0;
          // The nominal load moves with Fz0 and LFz0 only where it is what fails: elsewhere it would move every
          // load-dependent term and let almost anything through.
          double fz0 = fz0Scaled_;
          if (*quantity == Quantity::dfz) {
            fz0 = trial[Coef::LFz0] * trial[Coef::Fz0];
            if (!std::isfinite(fz0)) fz0 = 0.0;
          }
          try {
            // The trial uses a copy of the coefficients, so the stored set stays as it was typed.
            // If this evaluation fails too, the coefficient is not a culprit.
            evaluation.run(MagicFormula(version_, trial, fz0, signs));
          } catch (const platform::Error&) {
            continue;
          }
          culprits.push_back(std::string(CoefName(c)) +
                             (emptyCells_[static_cast<std::size_t>(c)] ? " (an empty cell, read as 0)"
                                                                       : " = " + platform::NumberText(coefficients_[c])));
        }
      }
      // Several coefficients can each cure the failure alone; all are listed, and the verb follows
      // their number. Without a known quantity or a culprit, the error's own description is shown
      // with the point.
      if (quantity && !culprits.empty()) {
        std::string line = "* ";
        for (std::size_t i = 0; i < culprits.size(); ++i) line += (i ? ", " : "") + culprits[i];
        line += culprits.size() == 1 ? " makes the " : " make the ";
        line += std::string(QuantityName(*quantity)) + " " + std::string(QuantitySymbol(*quantity)) +
                (e.Number() == platform::err::kDivisionByZero ? " divide by zero" : " overflow") + " at " +
                evaluation.point;
        message.problems.push_back(std::move(line));
      } else {
        message.problems.push_back("* " + e.Description() + " at " + evaluation.point);
      }
      return false;
    }
  }
  return true;
}

// Needs the counts of a range check that passed, as they size the arrays, and the coefficients of
// the last CheckModelValues. Every table keeps its axes at index 0 and its results from index 1.
void TyreModelImport::BuildTables(int32_t convention, const velmora::UnitsConverter& units) {
  const InputRange& rs = ranges_[eRangeSlip];
  const InputRange& rl = ranges_[eRangeLoad];
  const InputRange& rc = ranges_[eRangeCamber];
  const int32_t nSlip = rs.count, nLoad = rl.count, nCamber = rc.count;
  const int32_t forceUnit = units.Units(velmora::eUCForce);
  const int32_t torqueUnit = units.Units(velmora::eUCTorque);
  // The axis arrays have one element more than points, with element 0 unused, so that the same
  // index serves them and the tables.
  std::vector<double> slip(static_cast<std::size_t>(nSlip) + 1, 0.0);
  std::vector<double> load(static_cast<std::size_t>(nLoad) + 1, 0.0);
  std::vector<double> loadShown(static_cast<std::size_t>(nLoad) + 1, 0.0);
  std::vector<double> camber(static_cast<std::size_t>(nCamber) + 1, 0.0);
  for (int32_t i = 1; i <= nSlip; ++i) slip[i] = PointValue(i, rs.from, rs.to, rs.step, nSlip);
  for (int32_t j = 1; j <= nLoad; ++j) {
    // The equations get the internal load; the axis and the messages get the value converted back
    // to the user's unit.
    load[j] = units.CIntVal(PointValue(j, rl.from, rl.to, rl.step, nLoad), velmora::eUCForce, forceUnit);
    loadShown[j] = units.CExtVal(load[j], velmora::eUCForce, forceUnit);
  }
  for (int32_t k = 1; k <= nCamber; ++k) camber[k] = PointValue(k, rc.from, rc.to, rc.step, nCamber);
  const MagicFormula model = Model(convention);
  const std::string forceName = units.UnitsName(velmora::eUCForce);
  // A step of the equations that fails is told with the point it failed at.
  const auto failedAt = [&](const std::string& point) {
    // Reads the error being handled, so this may only be called from inside a catch block. The
    // number is kept and just the description grows.
    const platform::Error e = platform::CurrentError();
    platform::Raise(e.Number(), "TyreModelImport.BuildTables", e.Description() + " at " + point);
  };

  const auto build3 = [&](platform::DoubleArray& table, auto&& value, int32_t unitsClass, int32_t unit) {
    table.ReDim({0, nSlip}, {0, nLoad}, {0, nCamber});
    double* d = table.data();
    for (int32_t k = 1; k <= nCamber; ++k) {
      // The slip and load axes are repeated in each camber layer, and element (0, 0, k) holds the
      // camber angle of layer k.
      for (int32_t i = 1; i <= nSlip; ++i) d[table.OffsetUnchecked(i, 0, k)] = slip[i];
      for (int32_t j = 1; j <= nLoad; ++j) d[table.OffsetUnchecked(0, j, k)] = loadShown[j];
      d[table.OffsetUnchecked(0, 0, k)] = camber[k];
    }
    for (int32_t i = 1; i <= nSlip; ++i)
      for (int32_t j = 1; j <= nLoad; ++j)
        for (int32_t k = 1; k <= nCamber; ++k) {
          try {
            // The equations take load, camber, slip while the table is indexed slip, load, camber.
            // The unit conversion is inside the try as well, so its errors are also told with the
            // point.
            d[table.OffsetUnchecked(i, j, k)] = units.CExtVal(value(load[j], camber[k], slip[i]), unitsClass, unit);
          } catch (const platform::Error&) {
            failedAt(PointText(slip[i], loadShown[j], forceName, camber[k]));
          }
        }
  };
  build3(lateral_, [&](double l, double g, double a) { return model.CalcFy(l, g, a); }, velmora::eUCForce, forceUnit);
  if (longitudinalGiven_) {
    shape_.ReDim({0, nLoad}, {0, nCamber});
    for (int32_t j = 1; j <= nLoad; ++j) shape_(j, 0) = loadShown[j];
    for (int32_t k = 1; k <= nCamber; ++k) shape_(0, k) = camber[k];
    for (int32_t j = 1; j <= nLoad; ++j)
      for (int32_t k = 1; k <= nCamber; ++k) {
        try {
          // The shape factor is stored as calculated, without the unit conversion the other two
          // tables get.
          shape_(j, k) = model.CalcShapeFactor(load[j], camber[k]);
        } catch (const platform::Error&) {
          failedAt(PointText(std::nullopt, loadShown[j], forceName, camber[k]));
        }
      }
  } else {
    // Replaces the table of an earlier build, which would otherwise outlive the coefficients it
    // was made from.
    shape_ = SingleElement(2);
  }
  if (aligningGiven_)
    build3(aligning_, [&](double l, double g, double a) { return model.CalcMz(l, g, a); }, velmora::eUCTorque,
           torqueUnit);
  else
    aligning_ = SingleElement(3);
}

// Comparing bounds with the current counts catches a table that no longer fits: after a range
// check that changes the number of loads from 5 to 8, the old table still ends at 5 and this
// answers false until the next build.
bool TyreModelImport::GotShapeFactor() const {
  return longitudinalGiven_ && shape_.Rank() == 2 && shape_.LBound(1) == 0 &&
         shape_.UBound(1) == ranges_[eRangeLoad].count && shape_.LBound(2) == 0 &&
         shape_.UBound(2) == ranges_[eRangeCamber].count;
}

bool TyreModelImport::GotAligningTorque() const {
  return aligningGiven_ && aligning_.Rank() == 3 && aligning_.LBound(1) == 0 &&
         aligning_.UBound(1) == ranges_[eRangeSlip].count && aligning_.UBound(2) == ranges_[eRangeLoad].count &&
         aligning_.UBound(3) == ranges_[eRangeCamber].count;
}

}  // namespace velmoraui::tyremodel
