// The track editor's element grid.
#include "editors/track/TrackGrid.h"

#include <QColor>
#include <QString>

#include "editors/framework/FieldText.h"
#include "editors/framework/GridModel.h"
#include "editors/framework/MLibInputForm.h"
#include "editors/track/EnergyFunction.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "results/TrackMapGeometry.h"
#include "track/Track.h"

namespace velmoraui::editors::trackgrid {

namespace {

/// The units of a column: a fixed text, or a units class whose current name is shown.
struct ColumnInfo {
  const char* title;
  const char* units;  ///< nullptr: the class's name
  // Looked at only when units is null, so the 0 beside a fixed text has no meaning.
  int32_t unitsClass;
  // Tells ReadElements how to turn typed text in this column into a number.
  Reading reading;
};

// The position in this array is the grid column. From X on, the rows follow the columns of the
// track's element table, so an entry cannot be moved or added without changing that table's order
// and the column constants. The first three have Reading::None: they are worked out from the track
// and not read back.
const ColumnInfo kColumnInfo[kColumns] = {
    {"Element", "", 0, Reading::None},
    {"Length", nullptr, velmora::eUCDistance, Reading::None},
    {"Dist", nullptr, velmora::eUCDistance, Reading::None},
    {"X", nullptr, velmora::eUCDistance, Reading::Strict},
    {"Y", nullptr, velmora::eUCDistance, Reading::Strict},
    {"Grade", "deg", 0, Reading::Strict},
    {"Radius", nullptr, velmora::eUCDistance, Reading::Strict},
    {"Bank", "deg", 0, Reading::Strict},
    {"Grip", "%", 0, Reading::Grip},
    {"Gear", "-", 0, Reading::Tolerant},
    {"Vert. Radius", nullptr, velmora::eUCDistance, Reading::Tolerant},
    {"Eng. Map", "-", 0, Reading::TolerantWhole},
    {"Wind Speed", nullptr, velmora::eUCSpeed, Reading::Tolerant},
    {"Wind Dir.", nullptr, velmora::eUCAngle, Reading::Tolerant},
    {"Offset CzF", "-", 0, Reading::Tolerant},
    {"Offset CzR", "-", 0, Reading::Tolerant},
    {"Offset Cx", "-", 0, Reading::Tolerant},
    {"Energy Function", "-", 0, Reading::EnergyFunction},
    {"Energy Data", "-", 0, Reading::Tolerant},
};

// The lowest byte is red and the third is blue, the reverse of Qt's usual order: 0x0000FF becomes
// pure red, 0xFF0000 pure blue.
QColor ColourOf(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

/// Writes a code's text into an energy-function cell; the cell gives back the code while unchanged.
void SetEnergyCell(GridModel& grid, int32_t row, int32_t code) {
  grid.SetText(row, kEnergyFunctionColumn, QString::fromStdString(energyfunction::Text(code)));
  // The code goes in after the text, so the cell shows words yet ReadElements gets the number
  // straight from it without parsing them.
  GridModel::Cell& cell = grid.At(row, kEnergyFunctionColumn);
  cell.value = code;
  cell.hasValue = true;
}

}  // namespace

// Here and in ReadingOf the column is an index from 0 to kColumns - 1, and it is not checked.
std::string Title(int32_t column) { return kColumnInfo[column].title; }
Reading ReadingOf(int32_t column) { return kColumnInfo[column].reading; }

// Gives title and units by turns, starting at column 1; callers write the heading of column 0
// themselves. Column c has its title at index 2 * (c - 1): Grade, column 5, is at 8 and its "deg"
// at 9.
std::vector<std::string> Titles(const velmora::UnitsConverter& units) {
  std::vector<std::string> titles;
  for (int32_t c = 1; c < kColumns; ++c) {
    titles.emplace_back(kColumnInfo[c].title);
    titles.push_back(kColumnInfo[c].units != nullptr ? std::string(kColumnInfo[c].units)
                                                     : units.UnitsName(kColumnInfo[c].unitsClass));
  }
  return titles;
}

void Layout(GridModel& grid, int32_t rows, const velmora::UnitsConverter& units) {
  MLibInputForm::GridHeadersSet(grid, rows, 2, true, Titles(units));
  grid.At(0, 0).text = "Element";
}

// The function cell takes the colour of its own code, the data cell that of the code StartOf gives
// for it. Code 0 turns both black, which also clears colours left from an earlier code.
void EnergyCellsColour(GridModel& grid, int32_t row, int32_t code) {
  QColor function(Qt::black), data(Qt::black);
  if (code != 0) {
    bool cancel = false;
    function = ColourOf(trackmap::EnergyFunctionColour(code, cancel));
    data = ColourOf(trackmap::EnergyFunctionColour(energyfunction::StartOf(code), cancel));
  }
  grid.At(row, kEnergyFunctionColumn).foreground = function;
  grid.At(row, kEnergyDataColumn).foreground = data;
}

// Returns the table exactly as the track gave it. The caller keeps it and hands it to ReadElements
// as shown, so cells left alone go back without rounding.
platform::DoubleArray FillElements(GridModel& grid, const velmora::Track& track, const velmora::UnitsConverter& units) {
  const int32_t distance = units.Units(velmora::eUCDistance);
  const platform::DoubleArray table =
      track.ElementDataTable2(distance, units.Units(velmora::eUCSpeed), velmora::eUCAngle_deg);
  const int32_t n = track.ElementCount();
  grid.SetBulk(true);
  grid.ClearData();
  // The segment view puts "Segment" in this cell, so the heading is set again on the way back to
  // elements.
  grid.At(0, 0).text = "Element";
  // The grid only grows here. Spare rows stay blank after ClearData, and ElementRows stops at the
  // first of them.
  if (grid.Rows() < n + 2) grid.Resize(n + 2, kColumns);
  for (int32_t i = 1; i <= n; ++i) {
    // Three counts meet here: element 1 is table row 0 and grid row 2, below the two heading rows.
    const int32_t row = i + 1;
    grid.At(row, 0).text = QString::number(i);
    // Length and distance are plain text with two decimals, which loses nothing because they are
    // not read back.
    grid.SetText(row, 1, QString::fromStdString(platform::FormatNumber(track.ElementLength(i, distance), "0.00")));
    grid.SetText(row, 2, QString::fromStdString(platform::FormatNumber(track.ElementDistance(i, distance), "0.00")));
    for (int32_t t = 0; t < kTableColumns; ++t) {
      const int32_t column = kFirstTableColumn + t;
      const double v = table(i - 1, t);
      // Grip is a fraction in the table and a percentage on screen: 0.95 is shown as 95, and
      // ReadElements divides typed text by 100 again.
      if (column == kGripColumn)
        grid.SetNumber(row, column, v * 100);
      else if (column == kEnergyFunctionColumn)
        SetEnergyCell(grid, row, static_cast<int32_t>(v));
      else
        grid.SetNumber(row, column, v);
    }
    EnergyCellsColour(grid, row, static_cast<int32_t>(table(i - 1, kEnergyFunctionColumn - kFirstTableColumn)));
  }
  grid.SetBulk(false);
  return table;
}

// Fills the same columns from the track's segments, for looking only: no table is returned to
// compare with, so this view must not be passed to ReadElements as if it held elements. Unlike
// FillElements it fits the row count exactly, shrinking the grid when needed.
void FillSegments(GridModel& grid, const velmora::Track& track) {
  const int32_t n = track.SegmentCount();
  grid.SetBulk(true);
  grid.Resize(n + 2, kColumns);
  grid.ClearData();
  grid.At(0, 0).text = "Segment";
  // Segments hold curvature while the columns show radius: 0.02 becomes 50, and a curvature of 0,
  // a straight, is shown as 0 instead of dividing by zero.
  const auto inverse = [](double curvature) { return curvature == 0 ? 0.0 : 1 / curvature; };
  for (int32_t s = 1; s <= n; ++s) {
    const int32_t row = s + 1;
    // The index is the grid column; entry 0 is a filler, as the segment number is written as text.
    const double values[] = {0,
                             track.SegmentLength(s),
                             track.SegmentDistance(s),
                             track.SegmentX(s),
                             track.SegmentY(s),
                             track.SegmentGradient(s),
                             inverse(track.SegmentInvRadius(s)),
                             track.SegmentBanking(s),
                             track.SegmentGripModifierLocal(s) * 100,
                             static_cast<double>(track.SegmentGear(s)),
                             inverse(track.SegmentInvVerticalRadius(s)),
                             static_cast<double>(track.SegmentEngineMap(s)),
                             track.SegmentWindSpeed(s),
                             track.SegmentWindDirection(s),
                             track.SegmentOffsetCzF(s),
                             track.SegmentOffsetCzR(s),
                             track.SegmentOffsetCx(s)};
    grid.At(row, 0).text = QString::number(s);
    // Columns 1 to 16 match the 17 entries of values; the two energy columns after them are set
    // separately because of their text and colours.
    for (int32_t c = 1; c <= 16; ++c) grid.SetNumber(row, c, values[c]);
    const int32_t code = track.SegmentEnergyFunction(s);
    SetEnergyCell(grid, row, code);
    grid.SetNumber(row, kEnergyDataColumn, track.SegmentEnergyData(s));
    EnergyCellsColour(grid, row, code);
  }
  grid.SetBulk(false);
}

namespace {
std::string text_of(const GridModel::Cell& cell) { return cell.text.toStdString(); }
}  // namespace

// Counts rows up to the first blank X, so a gap hides what is below it: with X filled in rows 2,
// 3, 4 and 6 the answer is 3.
int32_t ElementRows(const GridModel& grid) {
  int32_t n = 0;
  for (int32_t r = 2; r < grid.Rows(); ++r) {
    if (grid.Text(r, kFirstTableColumn).isEmpty()) break;
    ++n;
  }
  return n;
}

platform::DoubleArray ReadElements(const GridModel& grid, const platform::DoubleArray* shown) {
  const int32_t n = ElementRows(grid);
  // An empty grid still gives a table of one row, which the loop leaves unfilled; ElementRows is
  // what tells no elements from one.
  platform::DoubleArray table(platform::Bounds{0, std::max(n, 1) - 1}, platform::Bounds{0, kTableColumns - 1});
  // With no shown table, or one that is not two-dimensional, this is 0 and the cells' own text is
  // read throughout.
  const int32_t shownRows = shown != nullptr && shown->Rank() == 2 ? shown->UBound(1) + 1 : 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t row = i + 2;
    for (int32_t t = 0; t < kTableColumns; ++t) {
      const int32_t column = kFirstTableColumn + t;
      const GridModel::Cell& cell = grid.At(row, column);
      if (column == kEnergyFunctionColumn) {  // a cell given a code holds it; typed text is parsed
        table(i, t) = cell.hasValue ? cell.value : energyfunction::Parse(text_of(cell)).code;
        continue;
      }
      // For Grip this also avoids multiplying by 100 and dividing again, which could alter the
      // last digits.
      if (cell.hasValue && i < shownRows && t <= shown->UBound(2)) {
        table(i, t) = (*shown)(i, t);  // untouched: exactly what was shown
        continue;
      }
      const std::string text = cell.text.toStdString();
      switch (ReadingOf(column)) {
        case Reading::Strict: {
          // A text that is no number stops the whole read, naming the element counted from 1 and
          // the column; the half-filled table is dropped.
          const auto v = fieldtext::StrictNumber(text);
          if (!v)
            throw fieldtext::Refused{"the element grid, element " + std::to_string(i + 1) + ", column " + Title(column),
                                     text, "it is not a number."};
          table(i, t) = *v;
          break;
        }
        case Reading::Grip: {
          // Text that reads as 0 becomes 1, full grip, so an element cannot be given zero grip by
          // typing; 95 becomes 0.95.
          if (fieldtext::TolerantNumber(text) == 0) {
            table(i, t) = 1;
          } else {
            const auto v = fieldtext::StrictNumber(text);
            if (!v)
              throw fieldtext::Refused{"the element grid, element " + std::to_string(i + 1) + ", column Grip", text,
                                       "it is not a number."};
            table(i, t) = *v / 100;
          }
          break;
        }
        case Reading::TolerantWhole: table(i, t) = fieldtext::TolerantWhole(text); break;
        // Only the Tolerant columns arrive here: the energy function was handled above, and the
        // Reading::None columns lie before the first table column.
        default: table(i, t) = fieldtext::TolerantNumber(text);
      }
    }
  }
  return table;
}

}  // namespace velmoraui::editors::trackgrid
