// frmExport, "Export": has the engine write the current results to a text file, either the channels of the
// view tab on screen or all channels, one row per track segment or resampled at a fixed step of time or
// distance typed in the user's display units, as comma-separated text or a Toolbox ASCII data set. The
// dialog remembers the file, format, base and steps in the program's settings; it closes after either
// export button, whatever became of the export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/SafeArray.h"
#include "results/ViewDefinitions.h"
#include "shell/widgets/HelpDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {
class UnitsConverter;
}

namespace velmoraui {

struct AppSetting;
class COutputChannels;
class CViewManager;
class MMessage;
class ResultsExporter;
class WindowServices;

/// The dialog's help topic.
inline constexpr int32_t kExportHelpTopic = 1227;
/// The file types of the file dialog; the first names "*.txt" when comma-separated files are to be so named.
inline constexpr const char* kExportFilter = "CSV files (*.csv)|*.csv|Toolbox ASCII files (*.txt)|*.txt";
inline constexpr const char* kExportFilterCsvAsTxt = "CSV files (*.txt)|*.txt|Toolbox ASCII files (*.txt)|*.txt";

/// What the dialog works with of the program.
struct ExportContext {
  AppSetting& app;  ///< ExportFile, ExportFormat, ExportBase, ExportStepTime, ExportStepDistance, ExportCsvAsTxt
  const velmora::UnitsConverter& units;
  COutputChannels& channels;
  ResultsExporter& exporter;
  MMessage& messages;
  WindowServices& windows;
  std::function<CViewManager*()> currentViewMgr;      ///< the main window's current view manager (may be none)
  std::function<void(const std::string&)> status;     ///< the main window's status bar
  /// Why the file chosen may not be written (a file the program reads or keeps, StartMain::OutputRefusal);
  /// empty, or no function, when it may.
  std::function<std::string(const std::string&)> outputRefusal;
};

/// The engine indices of a view's channels in view order, from index 1: the slots up to the first empty one,
/// without imported channels and names the catalogue does not know. Empty (no element) when none is left.
platform::LongArray ExportChannelIndices(const ViewSlots& names, const COutputChannels& channels);

class frmExport : public HelpDialog {
  Q_OBJECT

public:
  explicit frmExport(ExportContext context, QWidget* parent = nullptr);
  ~frmExport() override;

  /// The base the option buttons choose: 0 segment, 1 time, 2 distance; 0 when none is chosen.
  int32_t ExportBaseGet() const;
  /// Fills the step field and its units for the chosen base from that base's remembered step.
  void StepFieldRefresh();
  /// The file dialog, then the export of all channels or of the current view; failures are reported here.
  /// True when a file was written.
  bool ExportRun(bool allChannels);
  /// Exports the channels of the current view; reports its own failures. True when a file was written.
  bool ExportView(const std::string& path, int32_t format, int32_t base, double step);

  QPushButton* CurrentViewButton() const noexcept { return cmdCurrentView_; }
  QPushButton* AllChannelsButton() const noexcept { return cmdAllChannels_; }
  QPushButton* CancelButton() const noexcept { return cmdCancel_; }
  QPushButton* HelpButton() const noexcept { return cmdHelp_; }
  QRadioButton* SegmentOption() const noexcept { return optSegmentBase_; }
  QRadioButton* TimeOption() const noexcept { return optTimeBase_; }
  QRadioButton* DistanceOption() const noexcept { return optDistanceBase_; }
  QLineEdit* StepField() const noexcept { return txtExportStep_; }
  QLabel* StepLabel() const noexcept { return labExportStep_; }
  QLabel* StepUnitsLabel() const noexcept { return labStepUnits_; }

private:
  void Help() override;

  ExportContext context_;
  QRadioButton* optSegmentBase_;
  QRadioButton* optTimeBase_;
  QRadioButton* optDistanceBase_;
  QLabel* labExportStep_;
  QLineEdit* txtExportStep_;
  QLabel* labStepUnits_;
  QPushButton* cmdCurrentView_;
  QPushButton* cmdAllChannels_;
  QPushButton* cmdCancel_;
  QPushButton* cmdHelp_;
};

}  // namespace velmoraui
