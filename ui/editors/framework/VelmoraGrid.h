// VelmoraGrid: the table editor control of the editors. It shows a point list, a two-way table or a
// stack of pages (chosen in a box above the grid) of doubles in the user's current units, with titles
// and units, percentages shown multiplied by 100, numbers shown to six significant digits (a cell's text,
// which an edit starts from and a copy gives, keeps 15), a chart of the table, and copy, paste and resize.
// A cell left unchanged gives back exactly the number it was given (whatever the percent scaling);
// a changed one is read once from its text. The editable page box shows its page values the same way:
// six significant digits in the list and the box, the full number while the box has the focus (an edit
// starts from it), the given number back for an entry not edited and the typed text read for one edited.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "editors/framework/TableTypes.h"
#include "platform/Event.h"
#include "platform/SafeArray.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QTableView;

namespace velmoraui::editors {

struct EditorEnvironment;
class GridModel;
class TableChart;

class VelmoraGrid : public QWidget {
public:
  VelmoraGrid(EditorEnvironment& env, QWidget* parent = nullptr);
  ~VelmoraGrid() override;

  /// One entry of the page data of Init.
  struct PageItem {
    std::string text;
    int32_t number = 0;  ///< a units class or a page key
  };

  /// Sets the control up. `pageData` by type: 1 (value title, value class); 2 (second column's title, its
  /// class); 3 triples (page name, key, class) as consecutive entries; 0, 4, 5 (page label, page class, value
  /// title, value class). Texts go in `text`, numbers in `number` of the entries.
  void Init(int32_t aeTableType, TableChart* aoChart, bool abPlotRows, const std::string& asRowTitle,
            int32_t aeRowUnitsClass, const std::string& asColumnTitle, int32_t aeColumnUnitsClass,
            const std::vector<PageItem>& aPageData);
  /// Takes a table in the user's current units and shows it (percent parts multiplied by 100 unless asked not).
  void DataTableLet(const platform::DoubleArray& arDataTable, bool abNoPercentFix = false);
  /// The table as edited (percent parts divided by 100 unless asked not).
  platform::DoubleArray DataTableGet(bool abNoPercentFix = false);
  /// Whether any cell, page ordinate or the table's shape changed since the last DataTableLet.
  bool IsEdited() const noexcept { return edited_; }

  /// Copies the data area to the clipboard.
  void PageCopy();
  /// Pastes the clipboard into the table (after the question), resizing the table to the block.
  void PagePaste();
  /// Asks for new counts in the resize dialog and reshapes the table.
  void ResizeTable();
  /// Redraws the chart, one curve per row (x the column ordinates) or per column.
  void Replot(bool abPlotRows);
  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);
  /// Moves and sizes the visible page box [twips].
  void AdjustPageCombo(int32_t anLeft, int32_t anWidth);
  /// Moves the page label [twips] and sets its caption and boldness.
  void AdjustPageLabel(int32_t anLeft, const std::string& asCaption, bool abBold);
  /// The name of the page selected in the fixed page list.
  std::string CurrentBodyName() const;
  /// The grid as comma-separated text.
  std::string TableCsv() const;

  /// Raised after a page or table was shown, after a cell edit and after a paste: the current page index
  /// (0 for types 1 and 2) and the page box's text.
  platform::Event<int32_t, const std::string&> PageChanged;

  // --- parts, for the editors and tests ---
  GridModel& Model() noexcept { return *model_; }
  QTableView& View() noexcept { return *view_; }
  QComboBox& PageBoxEditable() noexcept { return *cboPageEditable_; }
  QComboBox& PageBoxFixed() noexcept { return *cboPageNonEditable_; }
  QLabel& PageLabel() noexcept { return *labPage_; }
  int32_t CurrentPage() const noexcept { return currentPage_; }
  /// Selects a page in the visible page box as a click does (the edits of the page left are kept).
  void SelectPage(int32_t pageIndex);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Column {
    std::string title;
    int32_t unitsClass = 0;
    bool isRowVariable = false;
  };

  QComboBox* VisiblePageBox() const;
  void LayOutGrid(int32_t columns, int32_t rows);
  void ShowTable();
  void ShowPage(int32_t page);
  void FillPageBox();
  void ReadBack();
  void AfterShow();
  void Recolour();
  void OnPageActivated(int index);
  void OnCellEdited(int row, int column);
  void ApplySpans();
  bool PercentPart(int32_t r, int32_t c, int32_t page) const;
  std::string UnitsName(int32_t unitsClass) const;
  int32_t PageOfEntry(int index) const;
  std::string CurrentPageName() const;
  std::string CurrentPageUnits() const;

  EditorEnvironment& env_;
  GridModel* model_;
  QTableView* view_;
  QLabel* labPage_;
  QHBoxLayout* pageRow_ = nullptr;  ///< the page's label and lists
  QComboBox* cboPageEditable_;
  QComboBox* cboPageNonEditable_;
  TableChart* chart_ = nullptr;

  int32_t type_ = eTableType2D;
  bool plotRows_ = false;
  std::string rowTitle_, rowUnits_, columnTitle_, columnUnits_, valueTitle_, valueUnits_, pageLabel_;
  Column columns_[2];
  std::vector<int32_t> pageClasses_;
  std::vector<std::string> pageNames_;
  int32_t firstPage_ = 1;
  int32_t currentPage_ = -1;
  bool rowPercent_ = false, columnPercent_ = false, valuePercent_ = false;
  platform::DoubleArray table_;  ///< as shown: percent parts multiplied by 100
  platform::DoubleArray exact_;  ///< the numbers given to DataTableLet, NaN where a cell was changed
  bool busy_ = false;
  bool enabled_ = true;
  bool edited_ = false;
};

}  // namespace velmoraui::editors
