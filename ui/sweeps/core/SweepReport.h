// The sweep report: its setup (output folder, per-run exports, report file, report columns) with the text
// form "SWEEPREPORT 1.0", and the report of the current sweep built run by run.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace bku {
class CFileStream;
}

namespace velmoraui {

class COutputChannels;
class CSweepControl;

/// The report grid without a toolkit: text cells addressed (row, column) from 0, with its fixed rows and
/// columns; the window shows it as it is.
struct SweepGridModel {
  int32_t rows = 1;
  int32_t cols = 1;
  int32_t fixedRows = 1;
  int32_t fixedCols = 1;
  bool mergeFixed = false;
  std::vector<std::string> cells = std::vector<std::string>(1);
  void Reshape(int32_t r, int32_t c, int32_t fr, int32_t fc);
  const std::string& Cell(int32_t r, int32_t c) const;
  void SetCell(int32_t r, int32_t c, std::string text);
};

/// The report's page chooser without a toolkit: the column headers and the one chosen.
struct SweepPageList {
  std::vector<std::string> items;
  int32_t selected = -1;
};

/// What the report draws its graph on: one trace of a report quantity against a swept parameter. The sweep
/// graph (sweeps/graph/SweepGraph.h) is one; tests record the calls.
class SweepGraphTarget {
public:
  virtual ~SweepGraphTarget() = default;
  /// Channels 1..N of values (channel, point) [internal units] with their information (channel, 1..3 or
  /// 1..5: long name, short name, units class, axis minimum and maximum [display units]); channel `xChannel`
  /// runs along X, rising with the point index when `xMonotonic`.
  virtual void DisplayPlot(const platform::DoubleArray& data, const platform::VariantArray& channelInfo,
                           int32_t xChannel, bool xMonotonic) = 0;
  /// Empties the graph.
  virtual void Clear() = 0;
  /// Empties the graph for a new sweep: as Clear, and any zoom goes back to the full view.
  virtual void Reset() { Clear(); }
};

/// What the report takes of the program while a sweep runs.
struct SweepReportContext {
  /// The question box (prompt, buttons-and-icon code, title) → the button pressed; 0 in quiet mode.
  std::function<int(const std::string&, int, const std::string&)> ask;
  /// A warning shown and logged (text, source).
  std::function<void(const std::string&, const std::string&)> warn;
  /// Quiet mode: nothing is shown, so existing output is deleted only when `replaceExisting` is set.
  bool quiet = false;
  bool replaceExisting = false;
  /// The event's file path.
  std::function<std::string()> eventPath;
  /// The results of the run just finished (channel index by state).
  std::function<platform::DoubleArray()> results;
  /// The lap time of the program's current results.
  std::function<double()> lapTime;
  /// The gearbox's number of gears.
  std::function<int32_t()> topGear;
  /// The units converter's text of an internal value of a class, and the value in display units.
  std::function<std::string(double, int32_t)> unitsText;
  std::function<double(double, int32_t)> unitsValue;
  /// The per-run export's extension ("csv" or "txt") and the export itself (path, the channel indices, or
  /// none for every channel); raises on failure.
  std::string exportExtension = "csv";
  std::function<void(const std::string&, const std::vector<int32_t>*)> exportRun;
  /// A line for the log and the status bar.
  std::function<void(const std::string&)> status;
  /// A failed step that the sweep goes on after (text).
  std::function<void(const std::string&)> problem;
  /// The engine's title for the report file.
  std::string applicationTitle;
  /// The time now.
  std::function<std::time_t()> clock;
};

/// Special values: limiter time, gear changes, top-gear RPM.
enum ESweepSpecial : int32_t { eSpecialLimiterTime = 1, eSpecialGearChanges = 2, eSpecialTopGearRpm = 4 };
/// Statistics of a report channel.
enum ESweepMetric : int32_t { eMetricMin = 1, eMetricMax = 2, eMetricMean = 4, eMetricSd = 8 };

class CSweepReport {
public:
  static constexpr const char* kVersion = "SWEEPREPORT 1.0";
  static constexpr int32_t kSlots = 40;
  /// The most values (runs times columns) a sweep's report holds.
  static constexpr int64_t kMaxReportCells = 10'000'000;
  static constexpr int32_t kIncompatibleVersion = static_cast<int32_t>(0x80048442u);

  /// A report whose channel names are looked up in `channels` (none: every name is unknown).
  explicit CSweepReport(const COutputChannels* channels = nullptr);

  // --- setup ---
  const std::string& OutputFolder() const noexcept { return outputFolder_; }
  void SetOutputFolder(std::string value) { outputFolder_ = std::move(value); }
  bool UniqueOutputSubFolders() const noexcept { return uniqueSubFolders_; }
  void SetUniqueOutputSubFolders(bool value) noexcept { uniqueSubFolders_ = value; }
  bool ExportResults() const noexcept { return exportResults_; }
  void SetExportResults(bool value) noexcept { exportResults_ = value; }
  bool ExportAllChannels() const noexcept { return exportAll_; }
  void SetExportAllChannels(bool value) noexcept { exportAll_ = value; }
  /// Slots 1 to 40 (element 0 unused).
  const std::vector<std::string>& ExportChannelsList() const noexcept { return exportChannels_; }
  void SetExportChannelsList(std::vector<std::string> list);
  bool SaveReportFile() const noexcept { return saveReport_; }
  void SetSaveReportFile(bool value) noexcept { saveReport_ = value; }
  bool SaveReportCSV() const noexcept { return saveCsv_; }
  void SetSaveReportCSV(bool value) noexcept { saveCsv_ = value; }
  bool ReportLaptime() const noexcept { return reportLaptime_; }
  void SetReportLaptime(bool value) noexcept { reportLaptime_ = value; }
  int32_t ReportSpecials() const noexcept { return specials_; }
  void SetReportSpecials(int32_t value) noexcept { specials_ = value; }
  bool ReportMetrics() const noexcept { return reportMetrics_; }
  void SetReportMetrics(bool value) noexcept { reportMetrics_ = value; }
  const std::vector<std::string>& ReportChannelsList() const noexcept { return reportChannels_; }
  void SetReportChannelsList(std::vector<std::string> list);
  const std::vector<int32_t>& ReportMetricsList() const noexcept { return reportMetricsList_; }
  void SetReportMetricsList(std::vector<int32_t> list);
  bool GraphResults() const noexcept { return graphResults_; }
  void SetGraphResults(bool value) noexcept { graphResults_ = value; }

  int32_t ExportChannelsCount() const;
  int32_t ReportChannelsCount() const;
  /// The number of report columns the setup asks for.
  int32_t ReportCount() const;

  std::string State() const;
  /// Replaces the setup by a "SWEEPREPORT 1.0" text; a text that cannot be read leaves it as it was.
  void SetState(const std::string& text);
  /// Reads the setup fields; on a refusal (raised, naming the field and `file`) the setup is as it was.
  bool StreamRead(bku::CFileStream& fs, const std::string& file = std::string());
  bool StreamWrite(bku::CFileStream& fs) const;
  bool DataRead(const std::string& path);
  bool DataWrite(const std::string& path) const;

  /// The channel catalogue the names are looked up in.
  const COutputChannels* Channels() const noexcept { return channels_; }

  // --- the report of a sweep ---
  /// Prepares the output folder and prefix, removes this event's earlier sweep outputs (after asking),
  /// lays out the columns and the grid. False when the sweep may not start.
  bool ReportInit(int32_t totalRuns, int32_t dimensions, const std::vector<CSweepControl*>& sweep,
                  const SweepReportContext& context);
  /// Records run `index` (1-based) and exports it; never raises (a failure is handed to context.problem).
  void ReportUpdate(int32_t index, const std::vector<CSweepControl*>& sweep, const SweepReportContext& context);
  /// Says in run `index`'s cells why the run was not made (the dimensions' positions place it).
  void NoteRun(int32_t index, const std::vector<CSweepControl*>& sweep, const std::string& why);
  /// Shows report column `page` in a two-parameter grid.
  void SetReportPage(int32_t page);
  /// The graph the report keeps up to date while `GraphResults` is set (none: no graph). Not owned.
  void SetGraph(SweepGraphTarget* graph) noexcept { graph_ = graph; }
  SweepGraphTarget* Graph() const noexcept { return graph_; }
  /// Chooses what the graph shows: grid column `index`, or grid row `index` when `isRow` (a row only in a
  /// two-parameter sweep); below 1 none. The same choice again does nothing.
  void SetGridSelection(int32_t index, bool isRow);
  int32_t GridSelectionIndex() const noexcept { return selection_; }
  bool GridSelectionIsRow() const noexcept { return selectionIsRow_; }
  /// Hands `graph` the trace of the current grid selection and page: the swept parameter along X (its whole
  /// range) and the report quantity along Y, a run not recorded being a gap. False (nothing handed) when
  /// there is no graph, `GraphResults` is off, or the selection does not suit the sweep or has fewer
  /// than 2 points. Never raises.
  bool DisplayGraph(SweepGraphTarget* graph) const;
  /// The graph data's position of dimension `d` (0 or 1) at the run last recorded.
  int32_t GraphPosition(int32_t d) const noexcept { return d == 0 || d == 1 ? graphDims_[static_cast<std::size_t>(d)].position : 0; }

  /// Writes the report file; raises on failure (the file is replaced whole or not at all).
  void WriteReport(std::time_t start, const std::vector<CSweepControl*>& sweep, const SweepReportContext& context);
  /// Forgets the report of this sweep: values, texts, grid rows, and removes the files it wrote.
  void Discard();

  const std::string& OutputPrefix() const noexcept { return prefix_; }
  int32_t ColumnCount() const noexcept { return static_cast<int32_t>(headers_.size()); }
  const std::vector<std::string>& Headers() const noexcept { return headers_; }
  const std::vector<std::string>& UnitsTexts() const noexcept { return units_; }
  /// Whether run i (1-based) was recorded, its value and text in column c (1-based).
  bool Recorded(int32_t run) const;
  double Value(int32_t run, int32_t column) const;
  const std::string& Text(int32_t run, int32_t column) const;
  const SweepGridModel& Grid() const noexcept { return grid_; }
  const SweepPageList& Pages() const noexcept { return pages_; }
  /// The files this sweep wrote (exports and report).
  const std::vector<std::string>& Written() const noexcept { return written_; }
  /// The gear changes over a closed lap of gears.
  static int32_t GearChanges(const std::vector<double>& gears);

private:
  void RunResults(const platform::DoubleArray& results, int32_t run, const SweepReportContext& context);
  std::string ReportPath() const;
  const COutputChannels* channels_ = nullptr;
  std::string outputFolder_;
  bool uniqueSubFolders_ = false;
  bool exportResults_ = false;
  bool exportAll_ = false;
  std::vector<std::string> exportChannels_ = std::vector<std::string>(kSlots + 1);
  bool saveReport_ = false;
  bool saveCsv_ = false;
  bool reportLaptime_ = true;
  int32_t specials_ = 0;
  bool reportMetrics_ = false;
  std::vector<std::string> reportChannels_ = std::vector<std::string>(kSlots + 1);
  std::vector<int32_t> reportMetricsList_ = std::vector<int32_t>(kSlots + 1, 0);
  bool graphResults_ = false;

  std::string prefix_;
  std::vector<int32_t> exportIndices_;
  std::vector<std::string> headers_;
  std::vector<std::string> units_;
  std::vector<int32_t> unitsClasses_;
  int32_t totalRuns_ = 0;
  int32_t dimensions_ = 1;
  std::vector<double> values_;
  std::vector<std::string> texts_;
  std::vector<char> recorded_;
  int32_t page_ = 0;
  SweepGridModel grid_;
  SweepPageList pages_;
  std::vector<std::string> written_;

  /// What the graph feed knows of each dimension, from ReportInit, and its position at the run last recorded.
  struct GraphDimension {
    int32_t count = 0;
    int32_t position = 0;
    std::string name;
    int32_t unitsClass = 0;
    int32_t sweepType = 0;
    std::vector<double> steps;  ///< steps 1..count [display units], or the file's number in a list
  };
  void RefreshGraph();
  std::array<GraphDimension, 2> graphDims_{};
  SweepGraphTarget* graph_ = nullptr;
  int32_t selection_ = -1;
  bool selectionIsRow_ = false;
};

}  // namespace velmoraui
