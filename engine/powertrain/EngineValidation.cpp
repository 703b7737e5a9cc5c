// The engine's validity check: the external model's own problem list while it stands in, otherwise
// the engine's limits, factors, torque-map ordinates and fuel table, one "* " line per problem.
#include <string>

#include "external/ExternalLibraries.h"
#include "external/ModuleEventLinks.h"
#include "external/ComponentEnvironment.h"
#include "foundation/MLibDataClass.h"
#include "platform/Variant.h"
#include "powertrain/Engine.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

void AddLine(std::string& problems, const std::string& line) { problems += line + kCrLf; }

}  // namespace

void Engine::Validate(std::string& problems) const {
  if (altEngineUse_) {
    std::string status;
    Library().GetIsValid(Client(), status);
    problems += status;
    return;
  }
  // The engine runs on its own data whenever the external model does not stand in, also when the event
  // asks for it but the library is absent or refused the engine: those data are checked then too.
  if (eventLinks_ != nullptr && eventLinks_->altEngineUse &&
      !wired::LibraryAvailable(WiredEnvironment(), eModelLibraryEngine))
    AddLine(problems, "* External Engine module is not available");
  if (inUse_) ValidateOwnData(problems);
}

void Engine::ValidateOwnData(std::string& problems) const {
  // Written so that an undefined value fails as well.
  if (!(data_.airboxEfficiency >= 0)) AddLine(problems, "* Airbox efficiency must be greater than or equal to 0");
  if (data_.airboxEfficiency > 1) AddLine(problems, "* Airbox efficiency must be less than or equal to 1");
  if (!(data_.inertiaEngine >= 0)) AddLine(problems, "* Engine inertia must be greater than or equal to 0");
  if (data_.maxRpm < 1) AddLine(problems, "* Max rpm must be greater than 0");
  if (data_.minRpm < 1) AddLine(problems, "* Min rpm must be greater than 0");
  if (data_.minRpm >= data_.maxRpm) AddLine(problems, "* Min rpm must be less than Max rpm");
  if (!(data_.outputModifier > 0)) AddLine(problems, "* Output modifier must be greater than 0");

  for (std::size_t m = 0; m < data_.maps.size(); ++m) {
    const platform::DoubleArray& map = data_.maps[m];
    const std::string mapText = std::to_string(m);
    if (data_.rpmCount <= 1) AddLine(problems, "* There must be at least 2 rpm data points");
    for (int32_t c = 1; c <= data_.pageCount; ++c) {
      for (int32_t i = 1; i <= data_.rpmCount; ++i) {
        if (!(map(i, 0, c) > 0)) {
          AddLine(problems, "* RPM value " + std::to_string(i) + " on page " + std::to_string(c) + " of map " + mapText +
                                " must be greater than 0");
        }
      }
    }
    if (data_.throttleCount > 1) {
      if (map(0, 1, 1) != 0) AddLine(problems, "* First throttle value of map " + mapText + " must be 0%");
      if (map(0, data_.throttleCount, 1) != 1) AddLine(problems, "* Last throttle value of map " + mapText + " must be 100%");
      for (int32_t t = 1; t <= data_.throttleCount; ++t) {
        if (map(0, t, 1) < 0) {
          AddLine(problems, "* Throttle value " + std::to_string(t) + "  of map " + mapText +
                                " must be greater than or equal to 0");
        }
      }
    } else {
      AddLine(problems, "* There must be at least 2 throttle data points");
    }
  }

  if (data_.bsfc.UBound(2) > 1)
    MLibDataClass::CheckRowMonotonic(data_.bsfc, 0, 1, bku::emsPositive, "BSFC Data Table Throttle ordinates", problems);
  if (data_.bsfc.UBound(1) > 1)
    MLibDataClass::CheckColumnMonotonic(data_.bsfc, 0, 1, bku::emsPositive, "BSFC Data Table RPM ordinates", problems);
  if (data_.bsfc.UBound(1) > 1 || data_.bsfc.UBound(2) > 1)
    MLibDataClass::CheckFirstRowInBounds(data_.bsfc, "BSFC", problems, bku::evcGreaterThan + bku::evcInclusive, platform::Variant(0.0));
}

}  // namespace velmora
