// The windowed program's grid control for Services::DataGrid: a read-only table view whose fixed rows are its
// column headers (one line of the header per fixed row), whose fixed column is its row header, and whose
// corner shows the fixed cells where the two meet; so the titles stay in view while the values scroll.
// Numbers show seven significant digits in the user's format, the whole number in the cell's tool tip.
#pragma once

#include <QTableView>

#include <cstdint>
#include <string>

#include "shell/Services.h"

namespace velmoraui {

class DataGridModel;

class DataGridView : public QTableView, public Services::DataGrid {
  Q_OBJECT

public:
  explicit DataGridView(QWidget* parent = nullptr);
  ~DataGridView() override;

  // --- Services::DataGrid ---
  void SetVisible(bool visible) override;
  void SetShape(int32_t rows, int32_t columns, int32_t fixedRows, int32_t fixedColumns) override;
  void SetColumnWidth(int32_t column, int32_t twips) override;
  void SetText(int32_t row, int32_t column, const std::string& text) override;
  void SetNumber(int32_t row, int32_t column, double value) override;

  /// The grid's shape, fixed rows and columns included.
  int32_t Rows() const noexcept;
  int32_t Columns() const noexcept;
  int32_t FixedRows() const noexcept;
  int32_t FixedColumns() const noexcept;
  /// What a cell shows (fixed cells included), as the user reads it; empty outside the grid.
  QString Text(int32_t row, int32_t column) const;
  /// The text the corner shows: the fixed cells where fixed rows and fixed columns meet, one line each.
  QString CornerText() const;
  /// Whether the grid is being filled (hidden).
  bool Filling() const noexcept { return filling_; }
  /// Every cell gone, no shape.
  void Clear();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  /// Widths after a fill: each column as wide as its titles and values need, at least its least width.
  void FitColumns();

  DataGridModel* model_;
  bool filling_ = false;
  std::vector<int32_t> leastWidths_;  ///< [twips] by grid column, 0: none
};

}  // namespace velmoraui
