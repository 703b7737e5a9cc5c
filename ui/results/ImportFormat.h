// The column import format dialog's logic without windows: the five delimiter choices and the text each
// stands for, the two presets, reading the row boxes, keeping the first value row after the header row,
// and the preview of a file's columns as they would be imported, from the start of a large file only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "results/ImportFiles.h"

namespace bku {
class CImportColumnData;
}

namespace velmoraui::importformat {

/// The delimiter options, in the dialog's order.
enum EDelimiter : int32_t { eDelimTab = 0, eDelimSpace = 1, eDelimCommaTab = 2, eDelimComma = 3, eDelimCustom = 4 };

/// The `Delimiter` text of an option (the custom box's text as typed for eDelimCustom).
std::string DelimiterText(EDelimiter option, const std::string& custom);
/// The option of a stored delimiter, tested TAB, space, comma, comma followed by TAB; any other text is
/// custom, with `custom` set to it (left alone otherwise).
EDelimiter DelimiterOption(const std::string& delimiter, std::string& custom);

/// What a preset button sets.
struct Preset {
  const char* headerRow;
  const char* firstValueRow;
  EDelimiter delimiter;
};
inline constexpr Preset kAscDefault{"9", "11", eDelimCommaTab};
inline constexpr Preset kPrnDefault{"12", "13", eDelimSpace};

/// Reads a row box as a whole number in the user's format; a text that is not wholly a whole number raises
/// 13 naming the box ("Header row: ..."). Blanks around the number are allowed.
int32_t RowBoxValue(const std::string& text, const std::string& boxCaption);

/// The first-value-row text the box must take so that it follows the header row (the header row plus 1),
/// or empty when it already does or either box does not hold a whole number.
std::string FollowingFirstValueRow(const std::string& headerText, const std::string& firstText);

/// The start of a file that the preview imports and the raw view shows.
inline constexpr std::size_t kPreviewBytes = 1u << 20;
inline constexpr std::size_t kRawViewBytes = 256u << 10;

/// The result box's texts.
inline constexpr const char* kImportSuccessful = "Import successful";
std::string ImportFailedText();
std::string ImportErrorText(const std::string& description);

/// The outcome of one preview import.
struct PreviewResult {
  bool attempted = false;  ///< false: no path, or custom delimiter without text
  bool imported = false;
  std::string resultText;  ///< the result box's text (when attempted)
  std::string status;      ///< the importer's status text
  FileBytes file;          ///< what was read (bytes emptied after the import)
};

/// The refresh's import: the importer's settings from the boxes and option (a row box that is no whole number
/// gives the error text naming it), then, with a path and a usable delimiter, the start of the file imported.
/// A file that is not a regular file, or cannot be read, fails as "Import failed." does. Never raises.
PreviewResult Preview(bku::CImportColumnData& importer, const std::string& headerText, const std::string& firstText,
                      EDelimiter option, const std::string& custom, std::size_t limit = kPreviewBytes);

/// The note under the preview when only the start of the file was read ("" when it was read whole).
std::string PartialNote(const FileBytes& file);
/// The note under the preview when the file was read by the layout it states (one of the program's own
/// exports) rather than by the format set ("" otherwise): where the names, units and values stood.
std::string LayoutNote(const bku::CImportColumnData& importer);

}  // namespace velmoraui::importformat
