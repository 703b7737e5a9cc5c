// The sweep's set-up: the number of swept parameters, the two dimensions and the report, with the
// parameter set file "SWEEPPARAMSET 1.0" and the project's settings file "SWEEPSETTINGS 1.0" (the same
// followed by the report setup). Every read commits only when the whole file was read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepReport.h"

namespace velmoraui {

class SweepSetup {
public:
  static constexpr const char* kSetVersion = "SWEEPPARAMSET 1.0";
  static constexpr const char* kSettingsVersion = "SWEEPSETTINGS 1.0";
  static constexpr const char* kSettingsFileName = "sweepsettings.dat";

  SweepSetup(const CSweepParams* catalogue, const COutputChannels* channels);

  int32_t DimensionCount() const noexcept { return count_; }
  void SetDimensionCount(int32_t count);
  CSweepControl& Slot(int32_t i) { return i == 2 ? second_ : first_; }
  const CSweepControl& Slot(int32_t i) const { return i == 2 ? second_ : first_; }
  CSweepReport& Report() noexcept { return report_; }
  const CSweepReport& Report() const noexcept { return report_; }

  /// Writes the fields; false (nothing further written) when a taking part dimension has no parameter.
  bool StreamWrite(bku::CFileStream& fs, bool withReport) const;
  /// Reads the fields (PARAM COUNT 1 or 2, else refused with "Invalid sweep dimension: " and the number);
  /// raises on a refusal, leaving the set-up as it was. The dimensions must pass their validation, except
  /// that the settings file's report setup is read even when they do not; false then.
  bool StreamRead(bku::CFileStream& fs, bool withReport, const std::string& file = std::string());

  /// A parameter set file; raises naming the file and field when it cannot be read.
  bool DataRead(const std::string& path);
  /// Writes a parameter set file (through a temporary file); false when nothing was written.
  bool DataWrite(const std::string& path) const;

  /// Reads the project's settings file from `folder` (none there: the defaults stay) and remembers the
  /// folder it belongs to; an empty output folder becomes the folder's "SweepOutput"; the graph is fed. A
  /// file that is there but cannot be read (another version, damaged) leaves the defaults and is kept:
  /// SettingsKept says so, and SettingsWrite never replaces it.
  bool SettingsRead(const std::string& folder);
  /// Writes the settings file back into the folder it was read from (or first asked for); false, saying
  /// why in `why`, when nothing was written (as for a file the read could not take).
  bool SettingsWrite(std::string& why) const;
  const std::string& SettingsFolder() const noexcept { return settingsFolder_; }
  /// Why the settings file the last SettingsRead found is kept as it is (empty when it was read or missing).
  const std::string& SettingsKept() const noexcept { return settingsKept_; }

private:
  const CSweepParams* catalogue_;
  int32_t count_ = 2;
  CSweepControl first_;
  CSweepControl second_;
  CSweepReport report_;
  std::string settingsFolder_;
  std::string settingsKept_;
};

}  // namespace velmoraui
