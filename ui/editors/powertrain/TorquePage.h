// The engine editor's torque page, plain code over the grid's cells: one gear page of the torque table
// (rpm down, throttle across) shown as torque or as power, and stored back as torque. A cell the user
// left alone gives back exactly the number it was shown for; only changed cells are read, all of them
// before anything is written, so that a cell that cannot be read stores nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"

namespace velmora {
class UnitsConverter;
}

namespace velmoraui::editors {

class GridModel;

namespace torquepage {

/// The constant of the power view: power [W] = ((rpm × torque [N.m]) × 2 × π) / 60 with π as written here.
inline constexpr double kPi = 3.141592654;
/// Power [W] at an engine speed [rpm] and torque [N.m].
double PowerOf(double rpm, double torque);
/// Torque [N.m] of a power [W] at an engine speed [rpm] (not 0).
double TorqueOf(double rpm, double power);

/// The grid's layout for R rpm rows and N throttle columns: titles with the current units of the view.
void Layout(GridModel& grid, int32_t rpmCount, int32_t throttleCount, bool asTorque, const velmora::UnitsConverter& units);
/// Shows page `g` of a torque table (N.m, rpm, throttle fraction) in the grid, laid out for its counts:
/// rpm in column 0 from row 3, throttle in percent in row 2, torque or power in the current units.
void Show(GridModel& grid, const platform::DoubleArray& table, int32_t g, bool asTorque,
          const velmora::UnitsConverter& units);
/// Stores the grid into page `g` of the table: a changed value cell as torque (the power view converts at
/// its row's rpm; a row at 0 rpm keeps its torque, which power cannot give), a changed rpm or throttle
/// into every page. Raises fieldtext::Refused naming the first changed value cell that holds no number
/// or gives no finite torque; the table is then unchanged. True when any cell of the table changed.
bool Store(const GridModel& grid, platform::DoubleArray& table, int32_t g, bool asTorque,
           const velmora::UnitsConverter& units);
/// The name of a value cell in the messages: "the torque table at 6000 rpm and 50 % throttle".
std::string CellName(const GridModel& grid, int32_t row, int32_t column);

}  // namespace torquepage
}  // namespace velmoraui::editors
