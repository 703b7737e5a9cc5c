// The sweep report: its setup (output folder, per-run exports, report file, report columns) with the text
// form "SWEEPREPORT 1.0", and the report of the current sweep built run by run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bku {
class CFileStream;
}

namespace velmoraui {

class COutputChannels;

/// Special values: limiter time, gear changes, top-gear RPM.
enum ESweepSpecial : int32_t { eSpecialLimiterTime = 1, eSpecialGearChanges = 2, eSpecialTopGearRpm = 4 };
/// Statistics of a report channel.
enum ESweepMetric : int32_t { eMetricMin = 1, eMetricMax = 2, eMetricMean = 4, eMetricSd = 8 };

class CSweepReport {
public:
  static constexpr const char* kVersion = "SWEEPREPORT 1.0";
  static constexpr int32_t kSlots = 40;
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

private:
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
};

}  // namespace velmoraui
