// The export through the engine.
#include "shell/ResultsExporter.h"

#include "control/SimControl.h"

namespace velmoraui {

void EngineResultsExporter::ExportAll(const std::string& path, bool withHeader) {
  engine_.ResultsExportAll(path, withHeader);
}

void EngineResultsExporter::ExportAllFormatted(const std::string& path, int32_t format, int32_t base, double step) {
  engine_.ResultsExportAllFormatted(path, format, base, step);
}

void EngineResultsExporter::ExportFormatted(const std::string& path, const platform::LongArray& channels,
                                            int32_t format, int32_t base, double step) {
  engine_.ResultsExportFormatted(path, channels, format, base, step);
}

}  // namespace velmoraui
