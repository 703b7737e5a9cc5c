// The channel and metric picker: chooses up to 40 result channels for the report setup dialog, in mode 1
// ("Select Channels") the channels each run's results are saved with, in mode 2 ("Select Metrics") the
// report's channels, each with its set of statistics (minimum, maximum, mean, standard deviation).
//
// It reads its starting choice from the report setup's lists and writes the new choice back into them on
// OK; channels stored there that are no longer catalogued or not valid for the current event are left out
// of the choice, and OK names them before the lists are written without them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/widgets/HelpDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QListWidget;
class QPushButton;
class QWidget;

namespace velmoraui {

class COutputChannels;
class SweepReportEditor;

class frmSweepChanList : public HelpDialog {
  Q_OBJECT

public:
  /// The settings application and section of the group shown last ("LastGroup", its position plus 1).
  static constexpr const char* kSettingsApplication = "Velmora2";
  static constexpr const char* kSettingsSection = "frmSweepChanList";

  /// The picker in `mode` (1 export channels, 2 report channels and metrics) over the report setup
  /// dialog's lists, filled as it opens.
  frmSweepChanList(SweepReportEditor& report, int32_t mode, QWidget* parent = nullptr);
  ~frmSweepChanList() override;

  int32_t OperationMode() const noexcept { return mode_; }

  QComboBox* Groups() const noexcept { return cboGroups_; }
  QListWidget* Available() const noexcept { return lstAvailable_; }
  QListWidget* Selected() const noexcept { return lstSelected_; }
  QPushButton* AddButton() const noexcept { return cmdAdd_; }
  QPushButton* RemoveButton() const noexcept { return cmdRemove_; }
  QPushButton* UpButton() const noexcept { return cmdUp_; }
  QPushButton* DownButton() const noexcept { return cmdDown_; }
  QGroupBox* MetricsFrame() const noexcept { return fraMetrics_; }
  QCheckBox* MetricBox(int k) const { return chkMetric_[k]; }
  QPushButton* OkButton() const noexcept { return cmdOK_; }
  QPushButton* CancelButton() const noexcept { return cmdCancel_; }
  QPushButton* HelpButton() const noexcept { return cmdHelp_; }
  /// The short names left out of the choice as it opened (not catalogued, or not valid for the event).
  const std::vector<std::string>& Dropped() const noexcept { return dropped_; }

private:
  void GroupListFill();
  void AvailableListFill(int group);
  void SelectedListFill();
  void ListsWidenToEntries();
  void Add();
  void Remove();
  void SelectedItemMove(int step);
  void SelectionChanged();
  void MetricClicked(int k);
  void Ok();
  void SelectionCommit();
  void Help() override;

  SweepReportEditor& report_;
  int32_t mode_;
  bool updating_ = false;
  std::vector<std::string> dropped_;
  QGroupBox* fraAvailable_;
  QComboBox* cboGroups_;
  QListWidget* lstAvailable_;
  QGroupBox* fraSelected_;
  QListWidget* lstSelected_;
  QPushButton* cmdAdd_;
  QPushButton* cmdRemove_;
  QPushButton* cmdUp_;
  QPushButton* cmdDown_;
  QGroupBox* fraMetrics_;
  QCheckBox* chkMetric_[4];
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
};

}  // namespace velmoraui
