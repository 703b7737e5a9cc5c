// The export through the engine.
#include "shell/ResultsExporter.h"

#include "control/SimControl.h"
#include "platform/Error.h"

namespace velmoraui {

namespace {

[[noreturn]] void NotAvailable(const char* source) {
  platform::Raise(kExportNotAvailable, source, "The results export is not available in this build of the engine");
}

}  // namespace

// When the engine's export is part of the build, these become engine_.ResultsExportAll(path, withHeader)
// and engine_.ResultsExportAllFormatted(path, format, base, step).
void EngineResultsExporter::ExportAll(const std::string&, bool) { NotAvailable("SimControl.ResultsExportAll"); }

void EngineResultsExporter::ExportAllFormatted(const std::string&, int32_t, int32_t, double) {
  NotAvailable("SimControl.ResultsExportAllFormatted");
}

}  // namespace velmoraui
