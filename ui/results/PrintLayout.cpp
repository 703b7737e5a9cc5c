// Page header texts and the table's page bands.
#include "results/PrintLayout.h"

#include <algorithm>

namespace velmoraui::printing {

PageHeader MakePageHeader(const std::string& programTitle, const std::string& version, const std::string& eventFile,
                          const std::string& time, const std::string& date) {
  PageHeader header;
  header.left = programTitle + " " + version;
  header.centre = FileTitle(eventFile);
  header.rightBeforePage = time + "  " + date + "      Page ";
  return header;
}

std::string FileTitle(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // The dot must lie past the first character: "run.v2.evt" gives "run.v2", while ".evt" keeps its
  // whole name.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

TablePages::TablePages(int32_t dataRows, int32_t rowsPerPage, const int32_t* columnWidths, int32_t columns,
                       int32_t pageWidth)
    : dataRows_(std::max(dataRows, 0)), rowsPerPage_(std::max(rowsPerPage, 1)), columns_(std::max(columns, 1)) {
  // Rounds up so that a part-filled last page counts: 95 rows at 40 a page give (95 + 39) / 40 =
  // 3. An empty table still gets one row band.
  rowBands_ = std::max<int32_t>(1, (dataRows_ + rowsPerPage_ - 1) / rowsPerPage_);
  // Column bands: as many columns as fit beside the index column, at least one.
  const int32_t room = std::max(pageWidth - (columns > 0 ? columnWidths[0] : 0), 1);
  int32_t c = 1;
  while (c < columns_) {
    bandStarts_.push_back(c);
    // The first column of a band is taken without a width test, so one wider than the room still
    // gets a band and the loop advances. With room 400 and widths 150, 200 and 180 from column 1,
    // bands start at 1 and 3.
    int32_t used = columnWidths[c];
    ++c;
    while (c < columns_ && used + columnWidths[c] <= room) used += columnWidths[c++];
  }
  // A table with only the index column still needs one band, as Page divides by the band count.
  if (bandStarts_.empty()) bandStarts_.push_back(1);
}

void TablePages::Page(int32_t page, int32_t& firstRow, int32_t& endRow, int32_t& firstColumn,
                      int32_t& endColumn) const {
  const int32_t bands = static_cast<int32_t>(bandStarts_.size());
  // Pages go across the column bands before moving down: with two bands, page 3 is row band 1,
  // column band 1.
  const int32_t rowBand = page / bands;
  const int32_t columnBand = page % bands;
  firstRow = std::min(rowBand * rowsPerPage_, dataRows_);
  endRow = std::min(firstRow + rowsPerPage_, dataRows_);
  firstColumn = bandStarts_[static_cast<std::size_t>(columnBand)];
  endColumn = columnBand + 1 < bands ? bandStarts_[static_cast<std::size_t>(columnBand) + 1] : columns_;
  if (endColumn < firstColumn) endColumn = firstColumn;
}

}  // namespace velmoraui::printing
