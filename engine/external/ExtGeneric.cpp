// ExtGeneric: the event's proxy of the external generic library.
#include "external/ExtGeneric.h"

#include "external/MGenericDll.h"
#include "platform/Error.h"

namespace velmora {

namespace {
constexpr const char* kCrLf = "\r\n";
}

ExtGeneric::ExtGeneric(MGenericDll* library) : library_(library) { Initialise(); }

void ExtGeneric::Initialise(const platform::VariantArray& avParamarray) {
  (void)avParamarray;
  inUse_ = false;
}

// False covers both a module not in use and a library that refused the file; in neither case are
// listeners told. The raise lies inside the try, so an error thrown by a listener also leaves with
// this method's source.
bool ExtGeneric::DataRead(const std::string& asFilePath) {
  try {
    MGenericDll* library = ActiveLibrary();
    if (library == nullptr || !library->DataRead(asFilePath)) return false;
    FilepathChanged.Raise(asFilePath);
    return true;
  } catch (...) {
    platform::Reraise("ExtGeneric.DataRead");
  }
}

bool ExtGeneric::DataWrite(const std::string& asFilePath) {
  try {
    MGenericDll* library = ActiveLibrary();
    if (library == nullptr || !library->DataWrite(asFilePath)) return false;
    FilepathChanged.Raise(asFilePath);
    return true;
  } catch (...) {
    platform::Reraise("ExtGeneric.DataWrite");
  }
}

// An empty Variant tells a module without an active library apart from a library whose path is an
// empty text.
platform::Variant ExtGeneric::Filepath() const {
  try {
    MGenericDll* library = ActiveLibrary();
    if (library == nullptr) return platform::Variant();
    return platform::Variant(library->Filepath());
  } catch (...) {
    platform::Reraise("ExtGeneric.Filepath");
  }
}

bool ExtGeneric::IsDirty() const {
  try {
    MGenericDll* library = ActiveLibrary();
    return library != nullptr && library->IsDirty();
  } catch (...) {
    platform::Reraise("ExtGeneric.IsDirty");
  }
}

// Asks the active library first; without one, only an event that wants an unavailable library is a
// problem. `asStatus` is written only when the answer is false, so on true the caller's text stays
// as it was.
bool ExtGeneric::IsValid(std::string& asStatus) const {
  std::string problem;
  try {
    if (MGenericDll* library = ActiveLibrary()) {
      if (library->IsValid(problem)) return true;
    } else if (eventUse_ && eventUse_() && (library_ == nullptr || !library_->Available())) {
      // Without a library object there is no state to ask for, so the name of the "not
      // initialised" state is reported instead.
      const std::string state = library_ != nullptr ? library_->StateName() : MGenericDll::StateName(kGenericStateNotInitialised);
      problem = "* External Generic module is not available: " + state + kCrLf;
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    // Keeps whatever problem text was gathered before the error, and leaves out the "ExtGeneric
    // Data" heading that the normal report carries.
    asStatus = problem + "An error occurred while testing input data for validity" + kCrLf + "Error was: " +
               e.Description() + kCrLf;
    return false;
  }
  if (problem.empty()) return true;
  asStatus = Name() + " Data" + kCrLf + std::string(16, '-') + kCrLf + problem;
  return false;
}

void ExtGeneric::RaiseEditDialog(std::string& asFilePath) {
  try {
    if (MGenericDll* library = ActiveLibrary()) library->RaiseEditDialog(asFilePath);
  } catch (...) {
    platform::Reraise("ExtGeneric.RaiseEditDialog");
  }
}

// The one test behind the six hook queries below. Going through ActiveLibrary makes them all false
// as soon as the module is out of use, even if the library itself offers the hook.
bool ExtGeneric::HookAvailable(int32_t code) const noexcept {
  const MGenericDll* library = ActiveLibrary();
  return library != nullptr && library->HookFlag(code);
}

bool ExtGeneric::CentreSpringHookAvailable() const noexcept { return HookAvailable(kHookCentreSpring); }
bool ExtGeneric::ChassisHookAvailable() const noexcept { return HookAvailable(kHookChassis); }
bool ExtGeneric::AeroHookAvailable() const noexcept { return HookAvailable(kHookAero); }
bool ExtGeneric::AntiRollBarHookAvailable() const noexcept { return HookAvailable(kHookAntiRollBar); }
bool ExtGeneric::RollingResistanceHookAvailable() const noexcept { return HookAvailable(kHookRollingResistance); }
bool ExtGeneric::PowertrainHookAvailable() const noexcept { return HookAvailable(kHookPowertrain); }

}  // namespace velmora
