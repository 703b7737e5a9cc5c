// The program's sweep dialogs as the sweep window calls them: one parameter dialog (for either dimension)
// and one report setup dialog, each keeping its working object and the files last used for the whole run
// of the program. Each call takes the object's State text and answers the edited text, or none when the
// user cancelled.
#pragma once

#include <optional>
#include <string>

#include "sweeps/dialogs/SweepDialogServices.h"
#include "sweeps/dialogs/frmSweepParamEdit.h"
#include "sweeps/dialogs/frmSweepReportEdit.h"

class QWidget;

namespace velmoraui {

class COutputChannels;
class CSweepParams;

class SweepDialogs {
public:
  SweepDialogs(const CSweepParams& catalogue, const COutputChannels& channels, SweepDialogServices& services)
      : parameter_(catalogue, services), report_(channels, services) {}

  /// The parameter dialog over a dimension's "SWEEPPARAM 1.0" text.
  std::optional<std::string> EditParameter(QWidget* parent, const std::string& state) {
    return parameter_.Edit(parent, state);
  }
  /// The report setup dialog over a "SWEEPREPORT 1.0" text.
  std::optional<std::string> EditReport(QWidget* parent, const std::string& state) {
    return report_.Edit(parent, state);
  }

  SweepParamEditor& Parameter() noexcept { return parameter_; }
  SweepReportEditor& Report() noexcept { return report_; }

private:
  SweepParamEditor parameter_;
  SweepReportEditor report_;
};

}  // namespace velmoraui
