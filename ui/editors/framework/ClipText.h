// The clipboard text of a table block: fields separated by TAB and lines by CR with no line end after
// the last line (as a table is copied), read back from text with any line end (CR LF, CR or LF, as
// other programs and Linux clipboards give it). The reader measures the block before it allocates.
// No Qt here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmoraui::editors {

/// A block of cell texts read from the clipboard, row by row.
struct ClipBlock {
  int32_t rows = 0;
  int32_t columns = 0;
  std::vector<std::string> cells;  ///< rows * columns texts, row after row

  const std::string& At(int32_t row, int32_t column) const { return cells[static_cast<std::size_t>(row) * columns + column]; }
};

/// Reads a clipboard text into a block. Lines end at CR LF, CR or LF; a line end after the last line adds
/// no line. The columns are the TAB-separated fields of the first line; a later line's fields beyond them
/// are dropped and its missing ones are empty. Error 5 for a text without any line (empty), error 7 when
/// lines times columns exceed `maxCells`; both are raised before any cell is allocated.
ClipBlock ParseClipText(std::string_view text, int64_t maxCells);

/// The text of a block of cells as the table copy writes it: TAB between fields, CR between lines,
/// nothing after the last line. `cell(r, c)` gives each text.
template <class CellText>
std::string BuildClipText(int32_t rows, int32_t columns, CellText&& cell) {
  std::string text;
  for (int32_t r = 0; r < rows; ++r) {
    if (r > 0) text.push_back('\r');
    for (int32_t c = 0; c < columns; ++c) {
      if (c > 0) text.push_back('\t');
      text += cell(r, c);
    }
  }
  return text;
}

}  // namespace velmoraui::editors
