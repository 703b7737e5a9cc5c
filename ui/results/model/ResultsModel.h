// The window's one results model: a table model over the current run's results object (results/RunResults.h),
// one row per state and one column per channel, with the reference results beside it. The plot, table and
// report views read the objects it holds (the views copy nothing but what they draw: the plot its traces, the
// table its row and column choice), the run history holds the same objects, and the views follow its
// signals instead of being handed the results: RunEnded after every run routine, the model reset whenever
// other results are shown. It holds the objects by pointer and never changes them. Qt Core only, so that
// anything with a Qt event loop can show it.
#pragma once

#include <QAbstractTableModel>

#include "results/RunResults.h"

namespace velmoraui {

class ResultsModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  /// The role that answers a cell's value as a double [internal units] (Qt::DisplayRole answers it too).
  static constexpr int kValueRole = Qt::UserRole + 1;

  explicit ResultsModel(QObject* parent = nullptr);

  /// The results shown and the reference results (never none: the empty results until a run).
  const SharedResults& Results() const noexcept { return results_; }
  const SharedResults& Reference() const noexcept { return reference_; }
  /// Shows other results (none: the empty results): a model reset, then ResultsReplaced.
  void SetResults(SharedResults results, SharedResults reference);
  /// The run routine ended (with or without new results): RunEnded.
  void EndRun();

  /// Rows: the states of the results from state 1 (RunResults::View); columns: the channels from the
  /// matrix's first channel. Nothing below a parent.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  /// A cell's value for Qt::DisplayRole and kValueRole; nothing for other roles.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  /// The state number of a row and the channel index of a column (Qt::DisplayRole).
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
  /// Other results are shown (after the model reset).
  void ResultsReplaced();
  /// A run routine has ended; the results it left are the model's.
  void RunEnded();

private:
  SharedResults results_;
  SharedResults reference_;
};

}  // namespace velmoraui
