// CImportColumnData: reads a delimited text file of measured data (a header line naming the columns,
// then one line of values per sample) into column names and one array of doubles per column, and
// keeps the header line, first value line and delimiter in the per-user settings store. A field in
// double quotes is read without them (a delimiter inside it belongs to it, a doubled quote stands for
// one); the program's own results exports are read by the layout they state, whatever is set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/Common.h"

namespace bku {

class CImportColumnData {
public:
  /// How a file was laid out: as set (HeaderRow, FirstValueRow, Delimiter), or as one of the program's own
  /// exports, which name their own lines: the comma-separated results export (comment lines beginning
  /// "'" or "$", the quoted names, the quoted units, then the values) and the TAB-separated one (its block
  /// ending "{ChannelBlock}", the names, then the values).
  enum ELayout : int32_t { eLayoutAsSet = 0, eLayoutResultsExport = 1, eLayoutToolboxExport = 2 };
  struct Layout {
    ELayout kind = eLayoutAsSet;
    int32_t headerRow = 0;
    int32_t firstValueRow = 0;
    std::string delimiter;
  };
  /// The layout an export states in its first lines; kind eLayoutAsSet for any other text.
  static Layout ExportLayout(std::string_view text);

  /// A new importer: column limit 20, no settings loaded, no data.
  CImportColumnData() = default;

  /// Number of imported columns.
  int32_t ColumnCount() const noexcept { return static_cast<int32_t>(headers_.size()); }
  /// The whole column (0-based array of doubles) when `anDataIndex` is -1, else the one value at that row;
  /// error 9 for a column or row outside the imported data.
  platform::Variant ColumnData(int32_t anColumnIndex, int32_t anDataIndex) const;
  /// The values of a column (rows from 0) without a copy; error 9 for a column outside the imported data.
  const platform::DoubleArray& Column(int32_t anColumnIndex) const;
  /// The header text of a column (from 0); error 9 for a column outside the imported data.
  platform::Variant ColumnHeaderData(int32_t anIndex) const;
  /// The units of a column (from 0) as the file states them: the field of the one line between the names
  /// and the values when that line has a field for every name and none is a number (an export's units
  /// line), else empty. Error 9 for a column outside the imported data.
  std::string ColumnUnits(int32_t anIndex) const;
  /// How the last successful import read its file (eLayoutAsSet without one).
  ELayout LayoutUsed() const noexcept { return layout_; }
  /// Number of imported lines of values.
  int32_t DataRowCount() const noexcept { return dataRowCount_; }
  /// Text that separates the fields of a line; runs of it count as one.
  const std::string& Delimiter() const noexcept { return delimiter_; }
  /// Sets the field delimiter (may be longer than one character).
  void SetDelimiter(const std::string& asDelimiter) { delimiter_ = asDelimiter; }
  /// Path of the file to import.
  const std::string& Filepath() const noexcept { return filepath_; }
  /// Sets the path of the file to import.
  void SetFilepath(const std::string& asFilepath) { filepath_ = asFilepath; }
  /// Line number (from 1) of the first line of values.
  int32_t FirstValueRow() const noexcept { return firstValueRow_; }
  /// Sets the line number (from 1) of the first line of values.
  void SetFirstValueRow(int32_t anRow) noexcept { firstValueRow_ = anRow; }
  /// Line number (from 1) of the header line.
  int32_t HeaderRow() const noexcept { return headerRow_; }
  /// The line (from 1) the last successful import took the column names from; 0 without one.
  int32_t HeaderLine() const noexcept { return headerLine_; }
  /// The line (from 1) of the last successful import's first values (its later values stand on the lines
  /// after it, one each); 0 without one.
  int64_t FirstValueLine() const noexcept { return firstValueLine_; }
  /// Sets the line number (from 1) of the header line.
  void SetHeaderRow(int32_t anRow) noexcept { headerRow_ = anRow; }
  /// Imports the file at Filepath; true on success. `asStatus` receives the column-limit warning or
  /// the error text (naming the file and line where it can) and is otherwise left as passed.
  bool Import(std::string& asStatus);
  /// As Import on the file's bytes read by the caller (Filepath only names the file in the texts).
  bool ImportBytes(std::string bytes, std::string& asStatus);
  /// True when the last Import succeeded.
  bool LastImportSuccessful() const noexcept { return lastImportSuccessful_; }
  /// Column limit: at most MaxColumns - 1 columns are imported.
  int32_t MaxColumns() const noexcept { return maxColumns_; }
  /// Sets the column limit.
  void SetMaxColumns(int32_t anMaxColumns) noexcept { maxColumns_ = anMaxColumns; }
  /// Subtracts `arOffsetValue` from every value of the column; nothing while no rows are imported,
  /// else error 9 for a column outside the imported data.
  void OffsetColumnData(int32_t anColumnIndex, double arOffsetValue);
  /// Loads HeaderRow, FirstValueRow and Delimiter from the settings store (defaults 9, 11, TAB);
  /// error 13 when a stored row number is not a number.
  void SettingsReadFromRegistry();
  /// Saves HeaderRow, FirstValueRow and Delimiter in the settings store.
  void SettingsWriteToRegistry() const;

private:
  /// Takes the next field from `rest` (leading delimiters skipped); false when there is none. A field in double
  /// quotes that close before a delimiter or the end is given without them (`quoted` set; doubled quotes
  /// inside are left for FieldText).
  static bool NextToken(std::string_view delimiter, std::string_view& rest, std::string_view& token,
                        bool* quoted = nullptr);
  /// The number at the start of a field (":" read as "."); 0 when the field starts with no number;
  /// error 6 for a number beyond the range of a double.
  double FieldValue(std::string_view field);
  /// Clears the imported columns and rows.
  void ClearData() noexcept;

  int32_t maxColumns_ = 20;
  int32_t headerRow_ = 0;
  int32_t firstValueRow_ = 0;
  std::string delimiter_;
  std::string filepath_;
  bool lastImportSuccessful_ = false;
  int32_t dataRowCount_ = 0;
  int32_t headerLine_ = 0;
  int64_t firstValueLine_ = 0;
  ELayout layout_ = eLayoutAsSet;
  std::vector<std::string> headers_;
  std::vector<std::string> units_;
  std::vector<platform::DoubleArray> columns_;
  std::string scratch_;  // reused by FieldValue for fields holding ":"
};

}  // namespace bku
