// The run history control of the main window: the runs of the project as a list (number, lap time, event),
// the best lap in bold and the reference run in italics, with the "Save to &Disk" check box. The list and
// its rules are RunHistory's; the control shows them through a model of its own and turns clicks into them.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "results/CRun.h"
#include "results/RunHistory.h"

class QCheckBox;
class QTableView;

namespace velmoraui {

/// The rows of the list: one per run, in the history's sort, with its cells and marks.
class HistoryModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit HistoryModel(const RunHistory& history, QObject* parent = nullptr);
  /// Takes the list, its sort and its marks again from the history.
  void Reload();
  /// The run number of a row; 0 for a row that is not there.
  int32_t RunAt(int row) const;
  /// The row that shows a run; -1 when none does.
  int RowOfRun(int32_t number) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  const RunHistory& history_;
  std::vector<int32_t> order_;
  int32_t best_ = 0;
  int32_t reference_ = 0;
};

class VelmoraHistory final : public QWidget {
  Q_OBJECT

public:
  /// Loading at least this many runs shows a progress window with Cancel.
  static constexpr int32_t kProgressFromRuns = 20;

  /// The control over the program's run history (which it keeps informed of nothing but clicks).
  explicit VelmoraHistory(RunHistory& history, QWidget* parent = nullptr);
  ~VelmoraHistory() override;

  /// Appends a run and saves it when asked; never raises RunClicked.
  void AddRun(std::shared_ptr<CRun> run, bool writeToDisk);
  /// Replaces the list by the runs saved in the project folder, with a progress window for many runs.
  void LoadRunsFromFile(const std::string& projectFolder, const std::string& eventFilepath);
  /// Empties the list, deleting the run folders when asked.
  void RemoveAllRuns(bool deleteFiles);
  /// Removes the run of the list's current row; the last run then becomes current (RunClicked).
  void RemoveSelectedRun();
  /// Rebuilds the list from the history, selects the current run (RunClicked when that changes it) and sets
  /// the check box.
  void ResetHistory(bool saveHistory);
  /// The number of runs.
  int32_t RunCount() const noexcept { return history_.RunCount(); }
  /// The run of the list's current row; none when no row is current.
  std::shared_ptr<CRun> SelectedRun() const;

  /// The list and the check box, for the main window's layout and for tests.
  QTableView& Grid() const noexcept { return *grid_; }
  QCheckBox& SaveToDisk() const noexcept { return *saveToDisk_; }

signals:
  /// Another run has been made current; its results are in memory.
  void RunClicked(std::shared_ptr<velmoraui::CRun> run);
  /// The right mouse button was released over the list.
  void RightClick();
  /// The check box was clicked: true when it is ticked now.
  void SaveHistoryClicked(bool saveHistory);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Refresh();
  void ShowCurrentRow();
  void Select(int32_t number);
  void HeaderClicked(int section);

  RunHistory& history_;
  HistoryModel* model_;
  QTableView* grid_;
  QCheckBox* saveToDisk_;
};

}  // namespace velmoraui
