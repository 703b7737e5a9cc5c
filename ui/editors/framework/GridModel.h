// The cells of an editor grid as a Qt table model: every cell, the fixed title rows included, is a model
// row and column (the grid addresses of the editors: (row, column) from 0, HR fixed rows and HC fixed
// columns). A cell holds its text, boldness and colours, and the number it was given: a cell whose text
// was not changed reads back as exactly that number, a changed one is read once from its text. A grid may
// show its numbers rounded to six significant digits (SetRoundedDisplay): the cell's text, which an edit
// starts from and a copy and the CSV give, keeps all 15.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace velmoraui::editors {

struct ClipBlock;

class GridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit GridModel(QObject* parent = nullptr);

  /// One cell.
  struct Cell {
    QString text;
    double value = 0;       ///< the number shown, while `hasValue`
    bool hasValue = false;  ///< the text is the one written for `value` and was not changed since
    bool rounded = false;   ///< shown to six significant digits while its text is the number's
    bool bold = false;
    QColor foreground;      ///< invalid: the default
    QColor background;      ///< invalid: the default
  };

  // --- shape ---
  int32_t Rows() const noexcept { return rows_; }
  int32_t Columns() const noexcept { return columns_; }
  int32_t FixedRows() const noexcept { return fixedRows_; }
  int32_t FixedColumns() const noexcept { return fixedColumns_; }
  /// Empties the grid and gives it a shape (every cell empty and plain).
  void Reset(int32_t rows, int32_t columns, int32_t fixedRows, int32_t fixedColumns);
  /// Changes the counts keeping the cells that stay (new cells empty).
  void Resize(int32_t rows, int32_t columns);

  // --- cells ---
  const Cell& At(int32_t row, int32_t column) const { return cells_[Index(row, column)]; }
  Cell& At(int32_t row, int32_t column) { return cells_[Index(row, column)]; }
  QString Text(int32_t row, int32_t column) const { return At(row, column).text; }
  /// Sets a text (the cell's number is forgotten when the text differs).
  void SetText(int32_t row, int32_t column, const QString& text);
  /// Shows a number in its general text form (15 significant digits, the user's decimal separator), or
  /// rounded to six significant digits where the grid shows its numbers rounded.
  void SetNumber(int32_t row, int32_t column, double value);
  /// Whether the numbers set from now on are shown rounded to six significant digits (off unless set).
  void SetRoundedDisplay(bool rounded) noexcept { roundedDisplay_ = rounded; }
  /// The cell's number: the one it was given when its text is unchanged, else its text read tolerantly
  /// (text that is no number is 0).
  double Number(int32_t row, int32_t column) const;
  /// Whether a cell holds numeric text.
  bool IsNumeric(int32_t row, int32_t column) const;
  /// Every data-area cell empty (one change notice, or none while in bulk).
  void ClearData();
  /// Cells of the row from column HC rightwards while they hold numeric text (0 beyond the last row).
  int32_t NumericColumnCount(int32_t row) const;
  /// Cells of the column from row HR downwards while they hold numeric text (0 beyond the last column).
  int32_t NumericRowCount(int32_t column) const;
  /// The text of the data area as the table copy gives it (TAB, CR, no final line end).
  std::string DataClipText() const;
  /// Pastes a block at (HR, HC): the data cells are emptied, the grid takes lines + HR rows and HC + fields
  /// columns; titles of merged fixed rows and the last column's and row's boldness stretch over the new
  /// cells. One model reset.
  void PasteBlock(const ClipBlock& block, bool mergedTitles);
  /// The grid as comma-separated text (fields quoted where needed, LF line ends).
  std::string CsvText() const;

  /// While on, cell changes raise no change notice of their own; switching it off raises one for every cell.
  void SetBulk(bool bulk);

  // --- editing ---
  /// Whether the cell (2, 0) may be edited (point lists only).
  void SetCornerEditable(bool editable) noexcept { cornerEditable_ = editable; }
  /// Editing allowed at all.
  void SetEditable(bool editable) noexcept { editable_ = editable; }
  bool Editable() const noexcept { return editable_; }
  /// Whether any cell text changed since the last Reset or MarkClean.
  bool Edited() const noexcept { return edited_; }
  void MarkClean() noexcept { edited_ = false; }

  // --- QAbstractTableModel ---
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  /// A user edit of a cell ended (setData from the view).
  void cellEdited(int row, int column);

private:
  /// Takes the new size, keeping the cells that lie in both sizes where they are; the others are empty.
  /// Signals nothing (the callers reset the model around it).
  void Reshape(int32_t rows, int32_t columns);
  /// Empties the text and number of every cell outside the fixed rows and columns; signals nothing.
  void EmptyDataCells();
  std::size_t Index(int32_t row, int32_t column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
  }

  int32_t rows_ = 0;
  int32_t columns_ = 0;
  int32_t fixedRows_ = 0;
  int32_t fixedColumns_ = 0;
  std::vector<Cell> cells_;
  bool cornerEditable_ = false;
  bool editable_ = true;
  bool edited_ = false;
  bool bulk_ = false;
  bool roundedDisplay_ = false;
};

}  // namespace velmoraui::editors
