// Reading clipboard text into a block of cells, measured before it is allocated.
#include "editors/framework/ClipText.h"

#include "platform/Error.h"

namespace velmoraui::editors {

namespace {

/// The end of the line starting at `pos` (the index of its line end, or the text's size).
std::size_t LineEnd(std::string_view text, std::size_t pos) {
  const std::size_t end = text.find_first_of("\r\n", pos);
  return end == std::string_view::npos ? text.size() : end;
}

/// The start of the next line after a line ending at `end`.
std::size_t NextLine(std::string_view text, std::size_t end) {
  if (end >= text.size()) return text.size() + 1;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

ClipBlock ParseClipText(std::string_view text, int64_t maxCells) {
  const char* source = "MLibInputForm.TablePaste";
  if (text.empty()) platform::Raise(5, source, "The clipboard holds no text to paste");
  // Measure: lines (a final line end adds none) and the first line's fields.
  int64_t lines = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    ++lines;
    pos = NextLine(text, LineEnd(text, pos));
  }
  const std::string_view first = text.substr(0, LineEnd(text, 0));
  int64_t fields = 1;
  for (char ch : first)
    if (ch == '\t') ++fields;
  if (lines * fields > maxCells)
    platform::Raise(7, source,
                    "The clipboard holds " + std::to_string(lines) + " lines of " + std::to_string(fields) +
                        " fields, more than the " + std::to_string(maxCells) + " cells a table can hold");

  ClipBlock block;
  block.rows = static_cast<int32_t>(lines);
  block.columns = static_cast<int32_t>(fields);
  block.cells.resize(static_cast<std::size_t>(lines * fields));
  std::size_t row = 0;
  for (std::size_t pos = 0; pos < text.size(); ++row) {
    const std::size_t end = LineEnd(text, pos);
    std::size_t column = 0, start = pos;
    while (column < static_cast<std::size_t>(fields)) {
      std::size_t tab = text.find('\t', start);
      if (tab == std::string_view::npos || tab > end) tab = end;
      block.cells[row * fields + column] = std::string(text.substr(start, tab - start));
      ++column;
      if (tab >= end) break;
      start = tab + 1;
    }
    pos = NextLine(text, end);
  }
  return block;
}

}  // namespace velmoraui::editors
