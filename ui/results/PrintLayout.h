// What the print preview lays out without windows: the page header's three parts and the table's pages,
// worked out page by page so that no page needs the others held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmoraui::printing {

/// The page header: program and version on the left, the event's file title in the centre, time, date and
/// the page number on the right.
struct PageHeader {
  std::string left;
  std::string centre;
  std::string rightBeforePage;  ///< time, two blanks, date, six blanks, "Page "

  /// The right part on page `page` (from 1).
  std::string Right(int32_t page) const { return rightBeforePage + std::to_string(page); }
};

/// The header of a document built at `time` and `date` (the caller's short time and medium date texts).
PageHeader MakePageHeader(const std::string& programTitle, const std::string& version, const std::string& eventFile,
                          const std::string& time, const std::string& date);

/// The file title of a path: its name without the folder and without the extension.
std::string FileTitle(const std::string& path);

/// The table's pages: bands of data rows (the two header rows repeated on every page) by bands of columns
/// (the index column repeated), row bands first.
class TablePages {
public:
  /// `dataRows` rows under `headerRows`; `columnWidths` from grid column 0 (the index column) [device units];
  /// `rowsPerPage` data rows fit a page under the header rows, `pageWidth` the width.
  TablePages(int32_t dataRows, int32_t rowsPerPage, const int32_t* columnWidths, int32_t columns, int32_t pageWidth);

  int32_t PageCount() const noexcept { return rowBands_ * static_cast<int32_t>(bandStarts_.size()); }
  /// The data rows (from 0, end exclusive) and grid columns (from 1, end exclusive) of page `page` (from 0).
  void Page(int32_t page, int32_t& firstRow, int32_t& endRow, int32_t& firstColumn, int32_t& endColumn) const;

private:
  int32_t dataRows_, rowsPerPage_, columns_;
  int32_t rowBands_;
  std::vector<int32_t> bandStarts_;  ///< first grid column of each column band
};

}  // namespace velmoraui::printing
