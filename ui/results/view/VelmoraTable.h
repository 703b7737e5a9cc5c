// The table view: the shown result channels as columns (ascending engine index) over at most 10000 result
// states spread evenly over the run, every value in the user's display units, formatted when a cell is
// shown. A QTableView over our own model, which holds the results object it shows (shared, not copied) with
// the states and channels it picked of it; the state numbers head the rows, each column is headed by the
// channel's short name over its units.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "results/COutputChannels.h"
#include "results/RunResults.h"

class QTableView;

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

/// The table's cells: rows are shown states, column 0 the state number, columns 1 to m the channels.
class ResultsTableModel : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit ResultsTableModel(const velmora::UnitsConverter& units, QObject* parent = nullptr);

  struct Column {
    std::string shortName;
    std::string unitsName;
    int32_t unitsClass = 0;
    int32_t channel = 0;  ///< the channel's index in the results
  };
  /// Replaces everything shown: the states (1 to the results' state count) and channels of the results.
  void Reset(SharedResults results, std::vector<int32_t> states, std::vector<Column> columns);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  /// The text of a cell of the whole grid, its two header rows and the index column included.
  std::string GridText(int gridRow, int gridColumn) const;
  int GridRows() const noexcept { return static_cast<int>(states_.size()) + 2; }
  int GridColumns() const noexcept { return static_cast<int>(columns_.size()) + 1; }

private:
  const velmora::UnitsConverter& units_;
  SharedResults results_;
  std::vector<int32_t> states_;
  std::vector<Column> columns_;
};

class VelmoraTable : public QWidget {
  Q_OBJECT

public:
  VelmoraTable(COutputChannels& channels, const velmora::UnitsConverter& units, QWidget* parent = nullptr);
  ~VelmoraTable() override;

  /// Shows the channels marked -1 of the results object (channel index by state), which the table holds
  /// from now on. A shown channel that the results do not hold raises error 9 with the table left as it was.
  void DisplayTable(SharedResults results);
  /// As above with results of a copy of the matrix.
  void DisplayTable(const platform::DoubleArray& results);

  /// The whole table as text: cells separated by tabs, rows ended by CR LF.
  std::string CopyText() const;
  /// Puts CopyText on the clipboard.
  void Copy() const;
  /// Saves the whole table as comma-separated text; false when it could not be written.
  bool SaveCsv(const QString& path) const;

  const ResultsTableModel& Model() const noexcept { return *model_; }
  /// The grid that print preview draws.
  QTableView* RenderControl() const noexcept { return view_; }

signals:
  void DblClick();
  void RightClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  /// Makes the column of state numbers wide enough for the corner's "index" at the view's font.
  void FitIndexColumn();

  COutputChannels& channels_;
  const velmora::UnitsConverter& units_;
  ResultsTableModel* model_ = nullptr;
  QTableView* view_ = nullptr;
};

}  // namespace velmoraui
