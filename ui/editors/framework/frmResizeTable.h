// frmResizeTable: asks for the new numbers of row, column and page ordinates of a table and reshapes
// it, keeping every value that still has a place. Counts beyond what a table can hold are refused
// before anything is allocated; the dialog then stays open.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "editors/framework/TableTypes.h"
#include "platform/SafeArray.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmoraui::editors {

struct EditorEnvironment;

class frmResizeTable : public QDialog {
public:
  frmResizeTable(EditorEnvironment& env, QWidget* parent = nullptr);

  /// Shows the dialog modally for a table; returns when it has closed.
  void Raise(const platform::DoubleArray& arTable, const std::string& asTableName, const std::string& asRowName,
             const std::string& asColumnName, const std::string& asPageName, int32_t aeTableType);
  bool Cancelled() const noexcept { return cancelled_; }
  const platform::DoubleArray& ResizedTable() const noexcept { return resized_; }
  int32_t RowCountNew() const noexcept { return rowCountNew_; }
  int32_t ColCountNew() const noexcept { return colCountNew_; }
  int32_t PageCountNew() const noexcept { return pageCountNew_; }
  /// The table reshaped to the counts; -1 takes the type of the last Raise or the count accepted last.
  platform::DoubleArray ResizeTable(const platform::DoubleArray& arTableOrig, int32_t aeTableType,
                                    int32_t anRowCountNew, int32_t anColCountNew, int32_t anPageCountNew) const;

  // --- parts, for tests ---
  QLineEdit& RowBox() const noexcept { return *txtRowOrdinateCount_; }
  QLineEdit& ColumnBox() const noexcept { return *txtColOrdinateCount_; }
  QLineEdit& PageBox() const noexcept { return *txtPageOrdinateCount_; }
  QLabel& RowLabel() const noexcept { return *labRows_; }
  QLabel& ColumnLabel() const noexcept { return *labColumns_; }
  QLabel& PageLabel() const noexcept { return *labPages_; }
  /// OK: reads the counts (not a number or not positive: 1) and reshapes; an oversized table is refused
  /// with a message and the dialog stays open.
  void OkClicked();
  void CancelClicked();

private:
  EditorEnvironment& env_;
  QLabel* labRows_;
  QLabel* labColumns_;
  QLabel* labPages_;
  QLineEdit* txtRowOrdinateCount_;
  QLineEdit* txtColOrdinateCount_;
  QLineEdit* txtPageOrdinateCount_;
  QPushButton* cmdOk_;
  QPushButton* cmdCancel_;
  platform::DoubleArray table_;
  int32_t type_ = eTableType2D;
  bool cancelled_ = true;
  platform::DoubleArray resized_;
  int32_t rowCountNew_ = 1;
  int32_t colCountNew_ = 1;
  int32_t pageCountNew_ = 1;
};

}  // namespace velmoraui::editors
