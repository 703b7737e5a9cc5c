// The procedures the editors, the table control and the host dialog share: the validity check with its
// warning dialog, "none" names, column widths, the lists of component files of the project folder and
// the selection of list entries.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace velmora {
class DataComponent;
}

namespace velmoraui::editors {

struct EditorEnvironment;
class GridModel;

namespace MLibInputForm {


/// Checks the object (IsValidAll for an event when `whole`, else IsValid). Problems are shown in frmWarn
/// (or, without windows, logged); true means cancel: the user did not choose to use the data anyway, or
/// the check itself failed (reported as a warning). Never raises the engine's error.
bool DataValidityCheck(EditorEnvironment& env, const velmora::DataComponent& object, bool whole,
                       QWidget* owner = nullptr);

/// The list layout: two fixed title rows (names, then units in brackets), an optional fixed "Index" column
/// numbering the data rows from 1, one column per (name, units name) pair of `titles`, data from row 2.
void GridHeadersSet(GridModel& grid, int32_t dataRows, int32_t extraFixedColumns, bool indexColumn,
                    const std::vector<std::string>& titles);
/// The two-way layout: two fixed title rows, the column ordinates in row 2, the row ordinates in column 0
/// from row 3, the values from (3, 1); the corner (2, 0) grey and holding no value.
void Grid2DHeadersSet(GridModel& grid, int32_t dataColumns, int32_t dataRows, const std::string& columnTitle,
                      const std::string& columnUnits, const std::string& rowTitle, const std::string& rowUnits,
                      const std::string& valueTitle, const std::string& valueUnits);

/// " none" and "none" (a whole text) become empty; any other text is returned unchanged.
std::string NoneToEmpty(const std::string& text);

/// Frames a label that shows a value the editor derives (sunken panel) and makes it as high as an entry
/// box, its text centred vertically, so that it reads as a box beside the entry boxes on its line.
void ValueFrameSet(QLabel& label);

/// Column widths after the minimums of `spec` [twips]: widths of the auto-sized columns, `fixedColumns`
/// header columns; spec {-1, total}: every column at least total / data columns; otherwise pairs (column,
/// minimum), a negative column -k naming the block from column k - 1 to the last, widened together
/// (shares rounded to the nearest twip, then up to a multiple of 15).
std::vector<int32_t> ColumnWidthsApply(std::vector<int32_t> widths, int32_t fixedColumns,
                                       const std::vector<int32_t>& spec);

/// The titles (file names without extension) of the project folder's files whose extension is the pattern's
/// ("*.rub"), in any letter case, sorted by name; the engine's component lookup finds each of them by title.
std::vector<std::string> ComponentFileTitles(const std::string& folder, const std::string& pattern);
/// Fills a combo box with " none" and the component file titles, selecting " none".
void ComponentFileListFill(QWidget& comboBox, const std::string& folder, const std::string& pattern);
/// "Could not find <kind> file: <file> which is specified in the <form kind> data setup form." and the advice.
std::string ComponentFileMissingText(const std::string& kind, const std::string& file, const std::string& formKind);
/// The same text in a message box with the exclamation icon, the default title and OK.
void ComponentFileMissingMessage(EditorEnvironment& env, const std::string& kind, const std::string& file,
                                 const std::string& formKind);
/// Selects the entry whose text equals the item text in any letter case (the first entry for an empty
/// text); true when one was selected. A target that is no list or combo box is an internal fault (false).
bool SelectItemInList(EditorEnvironment& env, QWidget* target, const std::string& itemText);
/// As above; a list entry with a tick box is ticked besides. A target that is no list or combo box is
/// handed to `internalFault` (source, condition) and answers false.
bool SelectItemInList(QWidget* target, const std::string& itemText,
                      const std::function<void(const std::string&, const std::string&)>& internalFault);

}  // namespace MLibInputForm
}  // namespace velmoraui::editors
