// Delimiters, presets, row boxes and the preview of the column import format dialog.
#include "results/ImportFormat.h"

#include <cmath>
#include <limits>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui::importformat {

namespace {

// Leaves value untouched on failure. "12" passes, while "12.5" fails because it differs from its
// floor.
bool WholeNumber(const std::string& text, int32_t& value) {
  double v = 0;
  // The finite and range tests must precede the cast below, since converting a double outside the
  // int32_t range is undefined behaviour.
  if (!platform::TryParseNumber(text, v) || !std::isfinite(v) || v != std::floor(v) ||
      v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// The inverse of DelimiterOption for the four fixed choices; custom is ignored for them.
std::string DelimiterText(EDelimiter option, const std::string& custom) {
  switch (option) {
    case eDelimTab: return "\t";
    case eDelimSpace: return " ";
    case eDelimCommaTab: return ",\t";
    case eDelimComma: return ",";
    case eDelimCustom: break;
  }
  return custom;
}

// Compares the whole text, so ",\t" is not taken for a plain comma. A text such as ";" and an
// empty text both end up as custom.
EDelimiter DelimiterOption(const std::string& delimiter, std::string& custom) {
  if (delimiter == "\t") return eDelimTab;
  if (delimiter == " ") return eDelimSpace;
  if (delimiter == ",") return eDelimComma;
  if (delimiter == ",\t") return eDelimCommaTab;
  custom = delimiter;
  return eDelimCustom;
}

// Raises instead of returning a default, and Preview turns the error into the result box's text.
int32_t RowBoxValue(const std::string& text, const std::string& boxCaption) {
  int32_t value = 0;
  if (!WholeNumber(text, value))
    platform::Raise(platform::err::kTypeMismatch, "frmImportFormat.Refresh",
                    boxCaption + " \"" + text + "\" is not a whole number");
  return value;
}

// Header 12 with first value row 12 gives "13"; header 9 with first value row 11 gives an empty
// text, which means leave the box alone.
std::string FollowingFirstValueRow(const std::string& headerText, const std::string& firstText) {
  int32_t header = 0, first = 0;
  if (!WholeNumber(headerText, header) || !WholeNumber(firstText, first)) return {};
  // The largest int32_t is excluded because adding 1 to it would overflow.
  if (first > header || header == std::numeric_limits<int32_t>::max()) return {};
  return std::to_string(header + 1);
}

std::string ImportFailedText() { return std::string("Import failed.") + "\r" + " Check your settings."; }

std::string ImportErrorText(const std::string& description) {
  return std::string("There was an error while importing.") + "\r" + "Check your settings." + "\r" + "Error was: " +
         description + "\r";
}

// The result has three outcomes: not attempted, attempted but failed, and imported. Errors raised
// by the importer or by RowBoxValue are caught here and become resultText, so the caller needs no
// handler of its own.
PreviewResult Preview(bku::CImportColumnData& importer, const std::string& headerText, const std::string& firstText,
                      EDelimiter option, const std::string& custom, std::size_t limit) {
  PreviewResult result;
  try {
    // The settings reach the importer before the path and delimiter are checked, so they are
    // applied even when no import follows. The first value row is read before the header row, so
    // with two bad boxes the message names the first value row.
    importer.SetDelimiter(DelimiterText(option, custom));
    importer.SetFirstValueRow(RowBoxValue(firstText, "First value row:"));
    importer.SetHeaderRow(RowBoxValue(headerText, "Header row:"));
    if (importer.Filepath().empty()) return result;
    if (option == eDelimCustom && custom.empty()) return result;
    result.attempted = true;
    std::string reason;
    // With the default limit at most 1048576 bytes are read; a limit of 0 would read the whole
    // file.
    if (!ReadRegularFile(importer.Filepath(), limit, result.file, reason)) {
      result.status = reason;
      result.resultText = ImportFailedText();
      return result;
    }
    result.imported = importer.ImportBytes(std::move(result.file.bytes), result.status);
    // The move left the string in an unspecified state, so it is emptied explicitly. The size,
    // read and truncated fields stay filled, as PartialNote needs them.
    result.file.bytes = std::string();
    result.resultText = result.imported ? kImportSuccessful : ImportFailedText();
  } catch (...) {
    // A bad row box raises before attempted was set above. Setting it here makes the error text
    // count even when no path is given.
    result.attempted = true;
    result.imported = false;
    result.resultText = ImportErrorText(platform::CurrentError().Description());
  }
  return result;
}

// Uses the byte count after the cut at the last line end, so the first size can be a little below
// the read limit.
std::string PartialNote(const FileBytes& file) {
  if (!file.truncated) return {};
  return "Only the start of the file is shown (" + SizeText(file.read) + " of " +
         SizeText(file.size) + ").";
}

std::string LayoutNote(const bku::CImportColumnData& importer) {
  const auto line = [](int64_t n) { return "line " + std::to_string(n); };
  switch (importer.LayoutUsed()) {
    case bku::CImportColumnData::eLayoutResultsExport:
      return "Read as a results export of this program: the names on " + line(importer.HeaderLine()) +
             ", the units on " + line(importer.HeaderLine() + 1) + ", the values from " +
             line(importer.FirstValueLine()) + ", comma-separated. The format set here is for other files.";
    case bku::CImportColumnData::eLayoutToolboxExport:
      return "Read as a TAB-separated results export of this program: the names on " + line(importer.HeaderLine()) +
             ", the values from " + line(importer.FirstValueLine()) + ". The format set here is for other files.";
    case bku::CImportColumnData::eLayoutAsSet: break;
  }
  return {};
}

}  // namespace velmoraui::importformat
