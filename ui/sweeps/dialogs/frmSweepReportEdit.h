// The sweep report setup dialog, "Report Setup": where the outputs go, whether the sweep report and each
// run's results are saved and in which form, and what the report holds; it loads and saves the setup as a
// ".srs" file and opens the channel picker for the two channel lists.
//
// SweepReportEditor lives for the whole run of the program: the working setup, the file last used and the
// cancelled flag. The window keeps its edits in its controls and writes them into the working setup only
// on OK and Save; the picker writes the channel lists into the working setup directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/widgets/HelpDialog.h"
#include "sweeps/core/SweepReport.h"

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace velmoraui {

class COutputChannels;
class SweepDialogServices;

class SweepReportEditor {
public:
  SweepReportEditor(const COutputChannels& channels, SweepDialogServices& services);

  /// The working setup's "SWEEPREPORT 1.0" text.
  std::string State() const;
  /// Replaces the working setup (a text that cannot be read raises and leaves it as it was).
  void SetState(const std::string& text);
  /// True unless the dialog was last left with a valid OK (Cancel, Escape and the close box all cancel).
  bool WasCancelled() const noexcept { return cancelled_; }
  /// Shows the dialog modally over `parent`.
  void Show(QWidget* parent);
  /// State in, the dialog shown, the edited State text out; none when cancelled or when `state` cannot be
  /// read (shown).
  std::optional<std::string> Edit(QWidget* parent, const std::string& state);

  /// The working setup's lists, slots 1 to 40 (element 0 unused); the setters copy the given lists in.
  std::vector<std::string> ExportChannelsList() const { return working_.ExportChannelsList(); }
  void SetExportChannelsList(std::vector<std::string> list) { working_.SetExportChannelsList(std::move(list)); }
  std::vector<std::string> ReportChannelsList() const { return working_.ReportChannelsList(); }
  void SetReportChannelsList(std::vector<std::string> list) { working_.SetReportChannelsList(std::move(list)); }
  std::vector<int32_t> ReportMetricsList() const { return working_.ReportMetricsList(); }
  void SetReportMetricsList(std::vector<int32_t> list) { working_.SetReportMetricsList(std::move(list)); }

  CSweepReport& Working() noexcept { return working_; }
  const COutputChannels& Channels() const noexcept { return channels_; }
  SweepDialogServices& Services() const noexcept { return services_; }
  /// The report setup file last loaded or saved in this run of the program (empty at first).
  std::string lastSetupFile;

private:
  friend class frmSweepReportEdit;
  const COutputChannels& channels_;
  SweepDialogServices& services_;
  CSweepReport working_;
  bool cancelled_ = true;
};

class frmSweepReportEdit : public HelpDialog {
  Q_OBJECT

public:
  /// The window over `editor`'s working setup, its controls filled (the cancelled flag set until OK).
  explicit frmSweepReportEdit(SweepReportEditor& editor, QWidget* parent = nullptr);

  QLineEdit* FolderBox() const noexcept { return txtOutputFolder_; }
  QPushButton* BrowseButton() const noexcept { return cmdBrowseForFolder_; }
  QCheckBox* UniqueSubFoldersBox() const noexcept { return chkUniqueSubFolders_; }
  QCheckBox* SaveReportBox() const noexcept { return chkSaveReport_; }
  QRadioButton* ReportFormatOption(int i) const { return optReportFormat_[i]; }
  QCheckBox* SaveResultsBox() const noexcept { return chkSaveResults_; }
  QRadioButton* ResultsOption(int i) const { return optResults_[i]; }
  QPushButton* SelectResultsButton() const noexcept { return cmdSelectResults_; }
  QCheckBox* LaptimeBox() const noexcept { return chkLaptime_; }
  QCheckBox* LimiterTimeBox() const noexcept { return chkLimiterTime_; }
  QCheckBox* GearChangeCountBox() const noexcept { return chkGearChangeCount_; }
  QCheckBox* MaxTopGearRpmBox() const noexcept { return chkMaxTopGearRpm_; }
  QCheckBox* MetricsBox() const noexcept { return chkMetrics_; }
  QPushButton* SelectMetricsButton() const noexcept { return cmdSelectMetrics_; }
  QPushButton* LoadButton() const noexcept { return cmdLoad_; }
  QPushButton* SaveButton() const noexcept { return cmdSave_; }
  QPushButton* OkButton() const noexcept { return cmdOK_; }
  QPushButton* CancelButton() const noexcept { return cmdCancel_; }
  QPushButton* HelpButton() const noexcept { return cmdHelp_; }

protected:
  void Help() override;

private:
  void ReportControlsFill();
  void ReportControlsCommit();
  bool ReportSetupValidate(bool withMessage);
  void EnablingApply();
  void BrowseForFolder();
  void PickChannels(int32_t mode);
  void Ok();
  void Load();
  void Save();
  void ShowError(const std::string& procedure);

  SweepReportEditor& editor_;
  QLineEdit* txtOutputFolder_;
  QPushButton* cmdBrowseForFolder_;
  QCheckBox* chkUniqueSubFolders_;
  QCheckBox* chkSaveReport_;
  QRadioButton* optReportFormat_[2];
  QCheckBox* chkSaveResults_;
  QRadioButton* optResults_[2];
  QPushButton* cmdSelectResults_;
  QCheckBox* chkLaptime_;
  QCheckBox* chkLimiterTime_;
  QCheckBox* chkGearChangeCount_;
  QCheckBox* chkMaxTopGearRpm_;
  QCheckBox* chkMetrics_;
  QPushButton* cmdSelectMetrics_;
  QPushButton* cmdLoad_;
  QPushButton* cmdSave_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
};

}  // namespace velmoraui
