// The program's one road to the engine's results export, so that tests can watch what is exported and
// the export can be pointed at the engine's writer in one place.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {
class SimControl;
}

namespace velmoraui {

class ResultsExporter {
public:
  virtual ~ResultsExporter() = default;
  /// Every visible built-in channel as tab-separated text, with the extra header lines when asked.
  virtual void ExportAll(const std::string& path, bool withHeader) = 0;
  /// Every visible built-in channel in a format (1 text, 2 Pi Toolbox), base (0 segment, 1 time, 2 distance)
  /// and step [s or m].
  virtual void ExportAllFormatted(const std::string& path, int32_t format, int32_t base, double step) = 0;
};

/// The error raised while the engine offers no results export.
inline constexpr int32_t kExportNotAvailable = static_cast<int32_t>(0x80048440u);

/// The export through the engine's entry object. This build of the engine has no results export yet:
/// both calls raise 80048440 and write nothing.
class EngineResultsExporter final : public ResultsExporter {
public:
  explicit EngineResultsExporter(velmora::SimControl& engine) : engine_(engine) {}
  void ExportAll(const std::string& path, bool withHeader) override;
  void ExportAllFormatted(const std::string& path, int32_t format, int32_t base, double step) override;

private:
  velmora::SimControl& engine_;
};

}  // namespace velmoraui
