// The trim grid of an aero trim set as a Qt table model: front trims down the rows, rear trims across
// the columns, each data cell one front and rear pair. Every cell of the grid, the two fixed title rows
// and columns included, is a model row and column: row 0 "Rear Items", row 1 the rear names, column 0
// "Front Items", column 1 the front names, the pair (i, j) at row i + 1 and column j + 1. The cells hold
// the trim set's own items, so a tick or an edit changes the set at once. The colour role shows each
// item's availability (and the current cell in edit mode); in selection mode the check-state role ticks
// a pair, and a tick on an item that is not available is taken back. Also the grid's selection texts
// ("front~rear") and its resize, plain code over the trim set.
#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "vehicle/AeroTrimSet.h"

namespace velmoraui::editors {

/// The modes of the trim grid (aeGridMode).
enum ETrimGridMode : int32_t {
  eTrimGridEdit = 0,       ///< names and values edited in detail boxes beside the grid
  eTrimGridSelection = 1,  ///< a check box per data cell switches that pair on for the aero
};

class AeroTrimGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using ItemRef = velmora::AeroTrimSet::ItemRef;

  explicit AeroTrimGridModel(QObject* parent = nullptr);

  /// The cell colours.
  static QColor AvailableColour() { return QColor(200, 255, 200); }
  static QColor UnavailableColour() { return QColor(255, 200, 200); }
  static QColor CurrentAvailableColour() { return QColor(0, 200, 0); }
  static QColor CurrentUnavailableColour() { return QColor(255, 0, 0); }
  /// The fill of the four corner cells (the application workspace colour).
  static QColor CornerColour() { return QColor(171, 171, 171); }

  void SetMode(int32_t mode);
  int32_t Mode() const noexcept { return mode_; }

  /// Shows the set's grid: its names and its own items; in selection mode each cell is ticked when its item
  /// is selected. A set whose name arrays are shorter than its grid shows empty names for the rest.
  void Load(const velmora::AeroTrimSet& set);
  /// Writes the grid back: the items (the set's own, as edited) and, when asked, the names.
  void StoreInto(velmora::AeroTrimSet& set, bool names) const;

  int32_t FrontCount() const noexcept { return static_cast<int32_t>(front_.size()); }
  int32_t RearCount() const noexcept { return static_cast<int32_t>(rear_.size()); }
  /// Whether the grid address is a data cell.
  bool IsDataCell(int32_t row, int32_t column) const noexcept;
  /// The item of a data cell; null elsewhere.
  ItemRef Item(int32_t row, int32_t column) const;
  /// Front name i (1..front count) and rear name j (1..rear count).
  const std::string& FrontName(int32_t i) const { return front_.at(static_cast<std::size_t>(i - 1)); }
  const std::string& RearName(int32_t j) const { return rear_.at(static_cast<std::size_t>(j - 1)); }
  void SetFrontName(int32_t i, const std::string& name);
  void SetRearName(int32_t j, const std::string& name);

  /// Whether a data cell is ticked (selection mode).
  bool Ticked(int32_t row, int32_t column) const;
  /// Ticks or clears a data cell without touching its item.
  void SetTicked(int32_t row, int32_t column, bool ticked);
  /// The ticked pairs, row by row from the top and column by column within a row, each "front~rear", as a
  /// name list (element 0 empty).
  platform::StringArray Selections() const;
  /// Ticks the cell of every element (from index 0) that splits at "~" into exactly two parts naming a front
  /// and a rear trim (the last row and column of those names, exact comparison). Nothing is cleared; other
  /// elements are passed over.
  void ApplySelections(const platform::StringArray& selections);

  /// The current cell (grid address), whose colour differs in edit mode.
  void SetCurrent(int32_t row, int32_t column);
  int32_t CurrentRow() const noexcept { return currentRow_; }
  int32_t CurrentColumn() const noexcept { return currentColumn_; }
  /// The fill of a cell: the availability colours for data cells, the corner colour for the four corner
  /// cells, none (invalid) for the title and name cells.
  QColor CellColour(int32_t row, int32_t column) const;
  /// Tells the views that the item of a data cell changed (availability, values).
  void ItemChanged(int32_t row, int32_t column);

  // --- QAbstractTableModel ---
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  /// The check-state role of a data cell in selection mode: an available item takes the tick and its
  /// selection follows it (cellTicked is emitted); an unavailable one keeps its cell clear and its
  /// selection unchanged (false).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  /// The user ticked or cleared the cell of an available item, whose selection now follows it.
  void cellTicked(int row, int column);
  /// The user's tick on an unavailable item was taken back.
  void tickRefused(int row, int column);

private:
  std::size_t CellIndex(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row - 2) * rear_.size() + static_cast<std::size_t>(column - 2);
  }

  int32_t mode_ = eTrimGridEdit;
  std::vector<std::string> front_, rear_;
  std::vector<ItemRef> items_;  ///< front by rear, rear fastest
  std::vector<char> ticked_;
  int32_t currentRow_ = -1, currentColumn_ = -1;
};

namespace trimgrid {

/// The most front or rear items a grid may be resized to, and the most items in all.
inline constexpr int32_t kMaxCount = 1000;
inline constexpr int64_t kMaxItems = 100000;

/// Whether a resize to these counts is possible: both above 0, neither beyond kMaxCount, their product
/// not beyond kMaxItems.
bool CountsAllowed(int32_t front, int32_t rear) noexcept;
/// Resizes the set's grid to the counts: every pair inside the old size keeps its item (the top-left
/// block), every new pair gets a new item, the names are kept or cut and new ones are empty. False, and
/// nothing changed, for counts that are not allowed or equal to the old ones.
bool Resize(velmora::AeroTrimSet& set, int32_t front, int32_t rear);

}  // namespace trimgrid
}  // namespace velmoraui::editors
