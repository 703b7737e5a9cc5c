// The report grid for a QTableView: every cell of the report's grid model, its fixed rows and columns
// included (they are addressed as the report addresses them, row 0 and column 0 the headings), drawn
// as headings. It copies nothing: the report owns the texts, and the window says what changed.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

namespace velmoraui {

struct SweepGridModel;

class SweepGridTableModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  /// A span of merged heading cells.
  struct Span {
    int32_t row = 0;
    int32_t column = 0;
    int32_t columns = 1;
    friend bool operator==(const Span&, const Span&) = default;
  };

  explicit SweepGridTableModel(const SweepGridModel& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// The grid was laid out afresh (a new sweep); shows it again after Blank.
  void Reshaped();
  /// Shows no cells until the next Reshaped (while a new sweep's grid is not laid out yet).
  void Blank();
  bool IsBlank() const noexcept { return blank_; }
  /// One recorded run: its row, or its one cell.
  void RowChanged(int32_t row);
  void CellChanged(int32_t row, int32_t column);
  /// Every value cell (a page switch).
  void ValuesChanged();
  bool IsFixed(int32_t row, int32_t column) const;

  /// The merged headings: equal neighbours in row 0 of a grid that merges its fixed cells.
  std::vector<Span> Spans() const;
  /// Rows `row1` to `row2` and columns `col1` to `col2` as text: cells apart by TAB, rows by CR LF.
  std::string TabText(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const;
  /// The whole grid as comma-separated values, every field quoted.
  std::string CsvText() const;
  /// Cells changed since the counter was last read (for the benchmark and tests).
  int64_t ChangedCells() const noexcept { return changedCells_; }

private:
  const SweepGridModel& grid_;
  bool blank_ = false;
  int64_t changedCells_ = 0;
};

}  // namespace velmoraui
