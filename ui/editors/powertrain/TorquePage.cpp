// The engine editor's torque page.
#include "editors/powertrain/TorquePage.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "editors/framework/FieldText.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/MLibInputForm.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"

namespace velmoraui::editors::torquepage {

// Moves one gear page of a three-dimensional torque table into a grid and back, viewed as torque
// or as power. In the table, index 0 of the first dimension holds the throttles and index 0 of the
// second the rpm values. Show fills the grid and marks it clean; Store then reads only cells that
// have lost their value flag, so it depends on a grid filled by Show. PowerOf and TorqueOf are
// inverses: 100 N.m at 6000 rpm is about 62832 W.
double PowerOf(double rpm, double torque) { return ((rpm * torque) * 2 * kPi) / 60; }

// Divides by the angular speed, about 628.32 rad/s at 6000 rpm. At 0 rpm it would divide by zero,
// so Store skips such rows first.
double TorqueOf(double rpm, double power) { return power / (((rpm * 2) * kPi) / 60); }

void Layout(GridModel& grid, int32_t rpmCount, int32_t throttleCount, bool asTorque,
            const velmora::UnitsConverter& units) {
  // Must be the same unit class that Show and Store convert with, or the title would name the
  // wrong unit.
  const int32_t valueClass = asTorque ? velmora::eUCTorque : velmora::eUCPower;
  MLibInputForm::Grid2DHeadersSet(grid, throttleCount, rpmCount, "Throttle", units.UnitsName(velmora::eUCScalar_percent),
                                  "RPM", units.UnitsName(velmora::eUCScalar_0dp), asTorque ? "Torque" : "Power",
                                  units.UnitsName(valueClass));
}

void Show(GridModel& grid, const platform::DoubleArray& table, int32_t g, bool asTorque,
          const velmora::UnitsConverter& units) {
  const int32_t R = table.UBound(1), N = table.UBound(2);
  grid.SetBulk(true);
  Layout(grid, R, N, asTorque, units);
  // Grid rows 0 to 2 are headings, so table row 1 lands in grid row 3.
  for (int32_t r = 1; r <= R; ++r) grid.SetNumber(r + 2, 0, table(r, 0, g));
  for (int32_t t = 1; t <= N; ++t) grid.SetNumber(2, t, table(0, t, g) * 100);
  for (int32_t r = 1; r <= R; ++r)
    for (int32_t t = 1; t <= N; ++t) {
      const double torque = table(r, t, g);
      grid.SetNumber(r + 2, t,
                     asTorque ? units.CExtVal(torque, velmora::eUCTorque)
                              : units.CExtVal(PowerOf(table(r, 0, g), torque), velmora::eUCPower));
    }
  // Follows the last SetNumber, so the fill itself does not count as an edit.
  grid.MarkClean();
  grid.SetBulk(false);
}

std::string CellName(const GridModel& grid, int32_t row, int32_t column) {
  return "the torque table at " + grid.Text(row, 0).toStdString() + " rpm and " + grid.Text(2, column).toStdString() +
         " % throttle";
}

bool Store(const GridModel& grid, platform::DoubleArray& table, int32_t g, bool asTorque,
           const velmora::UnitsConverter& units) {
  const int32_t R = table.UBound(1), N = table.UBound(2), G = table.UBound(3);
  const auto changed = [&grid](int32_t row, int32_t column) { return !grid.At(row, column).hasValue; };
  // The rpm of each row as it now stands, and which ordinates the user changed.
  std::vector<double> rpm(static_cast<std::size_t>(R) + 1);
  // A power typed in a row whose rpm was also edited is converted at the new rpm: 3000 changed to
  // 4000 converts at 4000.
  for (int32_t r = 1; r <= R; ++r) rpm[r] = changed(r + 2, 0) ? grid.Number(r + 2, 0) : table(r, 0, g);
  // All changes go into a copy, so a refusal thrown midway leaves the caller's table as it was.
  platform::DoubleArray result = table;
  bool any = false;
  for (int32_t r = 1; r <= R; ++r)
    for (int32_t t = 1; t <= N; ++t) {
      if (!changed(r + 2, t)) continue;
      const std::string text = grid.Text(r + 2, t).toStdString();
      const std::optional<double> number = fieldtext::StrictNumber(text);
      if (!number) throw fieldtext::Refused{CellName(grid, r + 2, t), text, "it is not a number."};
      double torque = 0;
      if (asTorque) {
        torque = units.CIntVal(*number, velmora::eUCTorque);
      } else {
        if (rpm[r] == 0) continue;  // no torque gives power at 0 rpm: the stored one stays
        torque = TorqueOf(rpm[r], units.CIntVal(*number, velmora::eUCPower));
      }
      if (!std::isfinite(torque)) throw fieldtext::Refused{CellName(grid, r + 2, t), text, "it is beyond the range of a number."};
      // Compared before the cell is overwritten; retyping the same value does not report a change.
      any = any || torque != result(r, t, g);
      result(r, t, g) = torque;
    }
  for (int32_t t = 1; t <= N; ++t) {
    if (!changed(2, t)) continue;
    const double throttle = grid.Number(2, t) / 100;
    // The pages share their axes, so a new throttle goes into all of them: 50 % is written as 0.5
    // on each page.
    for (int32_t k = 1; k <= G; ++k) {
      any = any || result(0, t, k) != throttle;
      result(0, t, k) = throttle;
    }
  }
  for (int32_t r = 1; r <= R; ++r) {
    if (!changed(r + 2, 0)) continue;
    for (int32_t k = 1; k <= G; ++k) {
      any = any || result(r, 0, k) != rpm[r];
      result(r, 0, k) = rpm[r];
    }
  }
  table = std::move(result);
  return any;
}

}  // namespace velmoraui::editors::torquepage
