// The program's one road to the engine's results export, so that tests can watch what is exported and
// the export can be pointed at the engine's writer in one place.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"

namespace velmora {
class SimControl;
}

namespace velmoraui {

class ResultsExporter {
public:
  virtual ~ResultsExporter() = default;
  /// Every visible built-in channel as comma-separated text, one line per state, with the extra header
  /// lines when asked.
  virtual void ExportAll(const std::string& path, bool withHeader) = 0;
  /// Every visible built-in channel in a format (1 text, 2 Pi Toolbox), base (0 segment, 1 time, 2 distance)
  /// and step [s or m].
  virtual void ExportAllFormatted(const std::string& path, int32_t format, int32_t base, double step) = 0;
  /// The channels of `channels` (engine indices from index 1, in their order) as ExportAllFormatted writes.
  virtual void ExportFormatted(const std::string& path, const platform::LongArray& channels, int32_t format,
                               int32_t base, double step) = 0;
};

/// The export through the engine's entry object (SimControl::ResultsExportAll,
/// SimControl::ResultsExportAllFormatted and SimControl::ResultsExportFormatted); the engine's errors pass on
/// unchanged.
class EngineResultsExporter final : public ResultsExporter {
public:
  explicit EngineResultsExporter(velmora::SimControl& engine) : engine_(engine) {}
  void ExportAll(const std::string& path, bool withHeader) override;
  void ExportAllFormatted(const std::string& path, int32_t format, int32_t base, double step) override;
  void ExportFormatted(const std::string& path, const platform::LongArray& channels, int32_t format, int32_t base,
                       double step) override;

private:
  velmora::SimControl& engine_;
};

}  // namespace velmoraui
