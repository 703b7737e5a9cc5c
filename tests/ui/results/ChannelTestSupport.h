// A catalogue of output channels on an engine channel list of its own, with its reports recorded and its
// project folder a scratch folder of the test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsConverter.h"
#include "results/COutputChannels.h"

namespace results_testing {

struct RecordedReport {
  std::string source;
  std::string text;
  int32_t severity = 0;
  int32_t errorNumber = 0;
  std::string errorDescription;
};

class CatalogueHarness {
public:
  CatalogueHarness() { engine.emplace(Environment()); }

  velmora::ChannelEnvironment Environment() {
    velmora::ChannelEnvironment env;
    env.units = &units;
    env.runMode = [this] { return runMode; };
    env.diagnosticsFolder = [this] { return scratch.Path(); };
    return env;
  }
  /// The catalogue built on the engine's 298 channels (Init).
  velmoraui::COutputChannels& Built() {
    velmora::MDataChannels::Init(*engine);
    channels.Init(*engine);
    return channels;
  }
  std::string File(const std::string& name) const { return folder + name; }

  testing_support::ScratchFolder scratch;
  velmora::UnitsConverter units;
  int32_t runMode = 4;
  std::optional<velmora::DataChannels> engine;
  std::string folder = scratch.Path();
  std::vector<RecordedReport> reports;
  velmoraui::COutputChannels channels{
      units, [this] { return folder; },
      [this](const std::string& source, const std::string&, const std::string& text, int32_t severity,
             const platform::Error* error) {
        reports.push_back({source, text, severity, error ? error->Number() : 0, error ? error->Description() : ""});
      }};
};

}  // namespace results_testing
