// ExternalLibraries: loading and binding of the external model libraries, the typed calls, the
// start-up handshake, the callbacks handed to the libraries and the event's compatibility checks.
#include "external/ExternalLibraries.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "external/MGenericDll.h"
#include "foundation/EngineErrors.h"
#include "foundation/EngineLibrary.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Settings.h"

namespace velmora {

namespace {

// The two error numbers Bind raises itself: the file exists but cannot be loaded, and the file is
// loaded but lacks the function. A missing file has its own platform number.
constexpr int32_t kErrorLoadingDll = 48;
constexpr int32_t kEntryPointNotFound = 453;

// The blank at the end belongs to the prefix; GenericHostText cuts off exactly this length.
constexpr const char* kHostIdentityPrefix = "VELMORA_IDENT ";

/// The object the plain callbacks reach: the libraries hold bare function pointers without context, so the
/// C interface leaves one per process. It is the engine's only process-wide object; nothing else reads it.
std::atomic<ExternalLibraries*> gCallbackTarget{nullptr};

// An empty folder stays empty, which ExternalLibraryFile reads as "not chosen yet"; a lone "/"
// would pass for an absolute folder.
std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// A missing or unreadable setting gives the engine's own folder, and an absolute one is used with
// a trailing slash. A relative one gives an empty text, which Path passes on and Bind reports as a
// file not found.
std::string ExternalModelFolder() {
  std::string configured;
  try {
    configured = platform::GetSetting("Velmora2", "Settings", kExternalModelFolderKey);
  } catch (...) {
    configured.clear();
  }
  if (configured.empty()) return EngineLibraryFolder();
  // A relative folder would resolve against the working folder, which is never a source of libraries.
  if (configured.front() != '/') return {};
  return WithTrailingSlash(std::move(configured));
}

// --- ExternalLibraryFile --------------------------------------------------------------------------

ExternalLibraryFile::ExternalLibraryFile(std::string baseName, std::string folder)
    : baseName_(std::move(baseName)), folder_(WithTrailingSlash(std::move(folder))), folderResolved_(!folder_.empty()) {}

ExternalLibraryFile::~ExternalLibraryFile() { Unload(); }

// The folder is looked up on first use and then kept, so a later change of the setting goes
// unnoticed until SetFolder("") makes it unresolved again.
std::string ExternalLibraryFile::Path() {
  if (!folderResolved_) {
    folder_ = ExternalModelFolder();
    folderResolved_ = true;
  }
  // Also turns away a relative folder given by the caller. Bind thus hands dlopen an absolute
  // path, never a bare file name, which dlopen would search for in the system's library folders.
  if (folder_.empty() || folder_.front() != '/') return {};
  return folder_ + FileName();
}

// The same folder keeps a loaded library in place; another one unloads it, so the next Bind loads
// from the new folder. Either way an earlier failure is forgotten and the file may be tried again.
void ExternalLibraryFile::SetFolder(std::string folder) {
  folder = WithTrailingSlash(std::move(folder));
  if (handle_ != nullptr && folder != folder_) Unload();
  folder_ = std::move(folder);
  folderResolved_ = !folder_.empty();
  loadFailed_ = false;
}

// Loads the library on the first call and then only looks up the function. A missing file or
// failed load is remembered in loadFailed_, so later calls raise "File not found" at once without
// trying the disk again.
void* ExternalLibraryFile::Bind(const char* functionName) {
  const std::string source = baseName_ + "." + functionName;
  if (handle_ == nullptr) {
    const std::string path = Path();
    if (loadFailed_ || path.empty() || !platform::IsRegularFile(path)) {
      loadFailed_ = true;
      platform::Raise(platform::err::kFileNotFound, source, "File not found: " + FileName());
    }
    // Clears any older message, so that the reason read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves the library's symbols here, so a missing dependency shows at loading and
    // not in the middle of a run. RTLD_LOCAL keeps its exports to itself, which matters because
    // the model libraries offer functions for the same tasks.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      loadFailed_ = true;
      const char* reason = dlerror();
      platform::Raise(kErrorLoadingDll, source,
                      std::string("Error in loading DLL ") + FileName() + (reason != nullptr ? std::string(": ") + reason : ""));
    }
    // Changes with every load and unload, so an address bound under an older number can be
    // recognised as stale.
    ++generation_;
  }
  dlerror();
  // A missing function does not set loadFailed_: the library stays loaded and its other functions
  // can still be bound.
  void* address = dlsym(handle_, functionName);
  if (address == nullptr)
    platform::Raise(kEntryPointNotFound, source,
                    std::string("Can't find DLL entry point ") + functionName + " in " + FileName());
  return address;
}

// Function addresses bound earlier are dead after dlclose, hence the new generation. A second call
// does nothing, since the handle is cleared.
void ExternalLibraryFile::Unload() noexcept {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
    ++generation_;
  }
}

// --- conversions ----------------------------------------------------------------------------------

namespace xm {

// Lends the table's own memory without copying, so the view holds only while the table is neither
// resized nor destroyed, and what a library writes lands in the caller's table. DoubleArray counts
// dimensions from 1, the view from 0: a table (1 To 5, 0 To 9) gives lower {1, 0} and count {5,
// 10}. An unallocated table gives rank 0 and null data.
XmDoubleTable TableView(platform::DoubleArray& table) noexcept {
  XmDoubleTable view{};
  if (!table.IsAllocated()) return view;
  view.rank = table.Rank();
  for (int d = 0; d < view.rank; ++d) {
    view.lower[d] = table.LBound(d + 1);
    view.count[d] = table.Count(d + 1);
  }
  view.data = table.data();
  return view;
}

// Uses malloc because TakeText and ~TextArgument release texts with free; memory from new must not
// end up there. One more byte holds the terminator: "abc" takes 4. The caller owns the result.
XmText MakeText(std::string_view utf8) {
  const std::string bytes = platform::Utf8ToCp1252(utf8);
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (text == nullptr) throw std::bad_alloc();
  std::memcpy(text, bytes.c_str(), bytes.size() + 1);
  return text;
}

// Takes ownership: the text is copied, then freed, and must not be used again by the caller. Null
// gives an empty string. Freeing before the conversion means an error in it leaks nothing.
std::string TakeText(XmText text) {
  if (text == nullptr) return {};
  const std::string bytes(text);
  std::free(text);
  return platform::Cp1252ToUtf8(bytes);
}

// For borrowed texts: unlike TakeText it frees nothing, so the owner keeps the memory.
std::string ReadText(const char* text) { return text == nullptr ? std::string() : platform::Cp1252ToUtf8(text); }

// Releases whatever text the argument holds at the end, also when the call in between raised; free
// accepts null.
TextArgument::~TextArgument() { std::free(text_); }

}  // namespace xm

// --- ModelLibrary ---------------------------------------------------------------------------------

bool ModelLibrary::Init(std::string& challenge, XmResultsStateCallback resultsState, int32_t reserved) {
  // The function is bound before the text is made, so a missing library raises with `challenge`
  // untouched. After the call the library's text is taken over whether it answered true or false.
  XmInitFn* fn = init_.Get(file_);
  xm::TextArgument text(challenge);
  const bool ok = xm::IsTrue(fn(text.Ref(), resultsState, reserved));
  challenge = text.Value();
  return ok;
}

std::string ModelLibrary::GetIdent(int32_t client) { return xm::TakeText(getIdent_.Get(file_)(client)); }

// `identifier` goes both ways: it comes back as the library left it, even on a refusal. Callers
// that need the original afterwards must pass a copy.
bool ModelLibrary::GetIsCompatible(int32_t client, std::string& identifier) {
  XmGetIsCompatibleFn* fn = getIsCompatible_.Get(file_);
  xm::TextArgument text(identifier);
  const bool ok = xm::IsTrue(fn(client, text.Ref()));
  identifier = text.Value();
  return ok;
}

void ModelLibrary::RunComplete(int32_t client, platform::DoubleArray& results) {
  XmRunCompleteFn* fn = runComplete_.Get(file_);
  // The view lives on this stack frame, so the library can use it only during the call.
  XmDoubleTable view = xm::TableView(results);
  fn(client, &view);
}

int32_t ModelLibrary::InitEnvironment(int32_t client, double humidity, double pressure, double temperature,
                                      double windSpeed, double windDirection) {
  return initEnvironment_.Get(file_)(client, humidity, pressure, temperature, windSpeed, windDirection);
}

// The path goes in as the dialog's starting value and comes back as the library left it, changed
// or not.
void ModelLibrary::RaiseEditDialog(int32_t client, std::string& filePath) {
  XmRaiseEditDialogFn* fn = raiseEditDialog_.Get(file_);
  xm::TextArgument text(filePath);
  fn(client, text.Ref());
  filePath = text.Value();
}

// --- ModelDataLibrary -----------------------------------------------------------------------------

bool ModelDataLibrary::DataRead(int32_t client, const std::string& filePath) {
  XmDataFileFn* fn = dataRead_.Get(file_);
  // The converted path is a temporary that lives until the end of this expression; the library
  // must copy it if it needs it later.
  return xm::IsTrue(fn(client, platform::Utf8ToCp1252(filePath).c_str()));
}

bool ModelDataLibrary::DataWrite(int32_t client, const std::string& filePath) {
  XmDataFileFn* fn = dataWrite_.Get(file_);
  return xm::IsTrue(fn(client, platform::Utf8ToCp1252(filePath).c_str()));
}

std::string ModelDataLibrary::GetFilepath(int32_t client) { return xm::TakeText(getFilepath_.Get(file_)(client)); }

bool ModelDataLibrary::GetIsDirty(int32_t client) { return xm::IsTrue(getIsDirty_.Get(file_)(client)); }

bool ModelDataLibrary::GetIsValid(int32_t client, std::string& status) {
  XmGetIsValidFn* fn = getIsValid_.Get(file_);
  // Starts empty, so `status` afterwards holds only what this call reported; the caller's earlier
  // text is replaced even when the data is valid.
  xm::TextArgument text("");
  const bool ok = xm::IsTrue(fn(client, text.Ref()));
  status = text.Value();
  return ok;
}

std::string ModelDataLibrary::GetState(int32_t client) { return xm::TakeText(getState_.Get(file_)(client)); }

// --- XMAero2 --------------------------------------------------------------------------------------

void XMAero2::FindAeroCoeffs(int32_t client, platform::DoubleArray& input, double& czf, double& czr, double& cx) {
  XmFindAeroCoeffsFn* fn = findAeroCoeffs_.Get(file_);
  XmDoubleTable view = xm::TableView(input);
  // The three coefficients are written straight into the caller's variables; one the library does
  // not set keeps its earlier value.
  fn(client, &view, &czf, &czr, &cx);
}

double XMAero2::GetDensity(int32_t client) { return getDensity_.Get(file_)(client); }

// --- XMEngine2 ------------------------------------------------------------------------------------

double XMEngine2::FindEngineThrottle(int32_t client, platform::DoubleArray& stateVector, double rpm, double torque) {
  XmFindEngineThrottleFn* fn = findEngineThrottle_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, &view, rpm, torque);
}

double XMEngine2::FindEngineTorque(int32_t client, platform::DoubleArray& stateVector, double rpm, double throttle,
                                   bool& revLimiter) {
  XmFindEngineTorqueFn* fn = findEngineTorque_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  // The interface passes the flag as a 16-bit number, not a C++ bool, so it is converted on the
  // way in and back after the call. The library sees the caller's value and may change it.
  int16_t flag = revLimiter ? XM_TRUE : XM_FALSE;
  const double torque = fn(client, &view, rpm, throttle, &flag);
  revLimiter = xm::IsTrue(flag);
  return torque;
}

double XMEngine2::GetAirboxEfficiency(int32_t client) { return getAirboxEfficiency_.Get(file_)(client); }
double XMEngine2::GetInertiaEngine(int32_t client) { return getInertiaEngine_.Get(file_)(client); }
int32_t XMEngine2::GetMaxPowerRpm(int32_t client) { return getMaxPowerRpm_.Get(file_)(client); }
int32_t XMEngine2::GetMaxRpm(int32_t client) { return getMaxRpm_.Get(file_)(client); }
int32_t XMEngine2::GetMinRpm(int32_t client) { return getMinRpm_.Get(file_)(client); }
double XMEngine2::GetOutputModifier(int32_t client) { return getOutputModifier_.Get(file_)(client); }

// --- XMTyre2 --------------------------------------------------------------------------------------

bool XMTyre2::DataRead(int32_t client, int32_t slot, const std::string& filePath) {
  // As in ModelDataLibrary::DataRead, with the tyre slot passed along beside the client; the
  // converted path again lasts only for the call.
  XmSlotDataFileFn* fn = dataRead_.Get(file_);
  return xm::IsTrue(fn(client, slot, platform::Utf8ToCp1252(filePath).c_str()));
}

bool XMTyre2::DataWrite(int32_t client, int32_t slot, const std::string& filePath) {
  XmSlotDataFileFn* fn = dataWrite_.Get(file_);
  return xm::IsTrue(fn(client, slot, platform::Utf8ToCp1252(filePath).c_str()));
}

std::string XMTyre2::GetFilepath(int32_t client, int32_t slot) {
  return xm::TakeText(getFilepath_.Get(file_)(client, slot));
}

bool XMTyre2::GetIsDirty(int32_t client, int32_t slot) { return xm::IsTrue(getIsDirty_.Get(file_)(client, slot)); }

// The slot's own report: the text starts empty and replaces `status` whatever the answer.
bool XMTyre2::GetIsValid(int32_t client, int32_t slot, std::string& status) {
  XmSlotGetIsValidFn* fn = getIsValid_.Get(file_);
  xm::TextArgument text("");
  const bool ok = xm::IsTrue(fn(client, slot, text.Ref()));
  status = text.Value();
  return ok;
}

std::string XMTyre2::GetState(int32_t client, int32_t slot) { return xm::TakeText(getState_.Get(file_)(client, slot)); }

void XMTyre2::LetState(int32_t client, int32_t slot, const std::string& state) {
  XmSlotLetStateFn* fn = letState_.Get(file_);
  // The state text is lent for the duration of the call only, unlike the one GetState receives,
  // which TakeText frees.
  fn(client, slot, platform::Utf8ToCp1252(state).c_str());
}

// This and the queries below lend the state vector through a view, so the library works on the
// caller's array directly and no values are copied.
double XMTyre2::FindAligningTorque(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                                   platform::DoubleArray& stateVector) {
  XmTyreQueryFn* fn = findAligningTorque_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, slipAngle, load, camber, &view);
}

int32_t XMTyre2::FindLatLongMaxForces(int32_t client, int32_t slot, double slipAngle, double load, double camber,
                                      platform::DoubleArray& stateVector, double& lateralForce,
                                      double& longitudinalForce) {
  XmFindLatLongMaxForcesFn* fn = findLatLongMaxForces_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  // Two kinds of result come back: the number the library returns, passed on unchanged, and the
  // two forces written through the references.
  return fn(client, slot, slipAngle, load, camber, &view, &lateralForce, &longitudinalForce);
}

double XMTyre2::FindLoadedRadius(int32_t client, int32_t slot, double speed, double load,
                                 platform::DoubleArray& stateVector) {
  // Bound with the signature without camber; FindLoadedRadiusEx is the same question with camber
  // and has a function of its own in the library.
  XmTyreQueryNoCamberFn* fn = findLoadedRadius_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, speed, load, &view);
}

double XMTyre2::FindLoadedRadiusEx(int32_t client, int32_t slot, double speed, double load, double camber,
                                   platform::DoubleArray& stateVector) {
  XmTyreQueryFn* fn = findLoadedRadiusEx_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, speed, load, camber, &view);
}

// Takes a deflection where FindLoadedRadius takes a load; both share one function type, so the
// compiler does not notice the two values being mixed up.
double XMTyre2::FindNormalForce(int32_t client, int32_t slot, double speed, double deflection,
                                platform::DoubleArray& stateVector) {
  XmTyreQueryNoCamberFn* fn = findNormalForce_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, speed, deflection, &view);
}

double XMTyre2::FindNormalLoadEx(int32_t client, int32_t slot, double speed, double deflection, double camber,
                                 platform::DoubleArray& stateVector) {
  XmTyreQueryFn* fn = findNormalLoadEx_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, speed, deflection, camber, &view);
}

double XMTyre2::FindRollingRadius(int32_t client, int32_t slot, double speed, double load, double camber,
                                  platform::DoubleArray& stateVector) {
  XmTyreQueryFn* fn = findRollingRadius_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, speed, load, camber, &view);
}

double XMTyre2::FindRollingResistance(int32_t client, int32_t slot, double speed, double load, double camber,
                                      platform::DoubleArray& stateVector) {
  XmTyreQueryFn* fn = findRollingResistance_.Get(file_);
  XmDoubleTable view = xm::TableView(stateVector);
  return fn(client, slot, speed, load, camber, &view);
}

double XMTyre2::GetRollingRadius(int32_t client, int32_t slot) { return getRollingRadius_.Get(file_)(client, slot); }

double XMTyre2::GetSlipAngleMax(int32_t client, int32_t slot) { return getSlipAngleMax_.Get(file_)(client, slot); }

void XMTyre2::RaiseComponentEditDialog(int32_t client, int32_t position) {
  raiseComponentEditDialog_.Get(file_)(client, position);
}

// --- callbacks ------------------------------------------------------------------------------------

struct ExternalLibrariesCallbacks {
  // Called from inside a library, across a C interface that no C++ exception may cross. Every
  // failure therefore becomes a number in `errorNumber`, 0 meaning success. Without a target or a
  // hook the results stay null and CopyResultsState answers "subscript out of range".
  static void ResultsState(int32_t index, int32_t offset, XmDoubleTable* row, int32_t* errorNumber) noexcept {
    int32_t number = platform::err::kSubscriptOutOfRange;
    try {
      ExternalLibraries* target = gCallbackTarget.load();
      const platform::DoubleArray* results = nullptr;
      if (target != nullptr && target->resultsHook_) results = target->resultsHook_();
      number = ExternalLibraries::CopyResultsState(results, index, offset, row);
    } catch (...) {
      // Reading the current error may itself throw, and leaving a noexcept function that way would
      // end the process; the internal error number stands in then.
      try {
        number = platform::CurrentError().Number();
      } catch (...) {
        number = platform::err::kInternalError;
      }
    }
    if (errorNumber != nullptr) *errorNumber = number;
  }

  // Null means no target, no hook, no current event or an error while asking; the library cannot
  // tell these apart.
  static void* CurrentEvent() noexcept {
    try {
      ExternalLibraries* target = gCallbackTarget.load();
      if (target != nullptr && target->eventHook_) return target->eventHook_();
    } catch (...) {
      // The library gets "no event" rather than an error it cannot handle.
    }
    return nullptr;
  }
};

extern "C" {
// Free functions with C linkage, as the libraries expect; they only forward to the struct, which
// can reach the private hooks of ExternalLibraries.
static void VelmoraResultsStateCallback(int32_t index, int32_t offset, XmDoubleTable* row, int32_t* errorNumber) {
  ExternalLibrariesCallbacks::ResultsState(index, offset, row, errorNumber);
}
static void* VelmoraSimEventCallback(void) { return ExternalLibrariesCallbacks::CurrentEvent(); }
}

// --- ExternalLibraries ----------------------------------------------------------------------------

ExternalLibraries::ExternalLibraries() : generic_(std::make_unique<MGenericDll>()) {}

// Values given here are kept by InitAltModels, which loads its own only when none are set. The
// folder applies to all four libraries.
ExternalLibraries::ExternalLibraries(std::string folder, const HandshakeValues& values)
    : aero_(folder), engine_(folder), tyre_(folder), generic_(std::make_unique<MGenericDll>(folder)), values_(values) {}

ExternalLibraries::~ExternalLibraries() {
  ExternalLibraries* self = this;
  // Clears the target only if it is still this object; a newer one that has taken over keeps it. A
  // failed exchange writes the current target into its first argument, hence the local copy of
  // `this`.
  gCallbackTarget.compare_exchange_strong(self, nullptr);
}

// Version 2, 1, 5 gives "VELMORA_IDENT VelmoraCalc 2.1.5". The engine library receives this text
// in StartModel.
std::string ExternalLibraries::HostIdentityText(int32_t major, int32_t minor, int32_t revision) {
  return std::string(kHostIdentityPrefix) + "VelmoraCalc " + std::to_string(major) + "." + std::to_string(minor) + "." +
         std::to_string(revision);
}

// Removes the prefix for the generic library: "VELMORA_IDENT VelmoraCalc 2.1.5" becomes
// "VelmoraCalc 2.1.5". A text without it passes unchanged.
std::string ExternalLibraries::GenericHostText(const std::string& hostIdentity) {
  const std::string_view prefix(kHostIdentityPrefix);
  if (hostIdentity.compare(0, prefix.size(), prefix) == 0) return hostIdentity.substr(prefix.size());
  return hostIdentity;
}

ModelLibrary& ExternalLibraries::Library(EModelLibrary library) {
  switch (library) {
    case eModelLibraryAero:
      return aero_;
    case eModelLibraryEngine:
      return engine_;
    case eModelLibraryTyre:
      return tyre_;
  }
  // Reached only with a value outside the enumeration, such as a number cast to it.
  platform::Raise(platform::err::kInvalidProcedureCall, "ExternalLibraries.Library");
}

const ModelLibraryState& ExternalLibraries::State(EModelLibrary library) const {
  // The value is used as an array index below, so it is checked against both ends first.
  if (library < eModelLibraryAero || library > eModelLibraryTyre)
    platform::Raise(platform::err::kInvalidProcedureCall, "ExternalLibraries.State");
  return states_[library];
}

// The last caller wins: with several objects alive, the callbacks of all libraries reach the one
// that ran InitAltModels last.
void ExternalLibraries::MakeCallbackTarget() noexcept { gCallbackTarget.store(this); }

XmResultsStateCallback ExternalLibraries::ResultsStateCallback() noexcept { return &VelmoraResultsStateCallback; }

XmEventCallback ExternalLibraries::SimEventCallback() noexcept { return &VelmoraSimEventCallback; }

// Copies one state, a column of the results, into the library's row, channel by channel. The state
// wraps round the ends as on a closed lap: with 100 states, index 1 and offset -1 give 0 and so
// 100, while index 100 and offset 1 give 101 and so 1. Returns 0, or the subscript error.
int32_t ExternalLibraries::CopyResultsState(const platform::DoubleArray* results, int32_t index, int32_t offset,
                                            XmDoubleTable* row) noexcept {
  constexpr int32_t kOutOfRange = platform::err::kSubscriptOutOfRange;
  if (results == nullptr || results->Rank() != 2 || row == nullptr || row->rank != 1) return kOutOfRange;
  const int64_t n = results->UBound(2);
  // Added in 64 bits, so that large values from a library cannot overflow.
  int64_t state = static_cast<int64_t>(index) + offset;
  if (state <= 0) {
    // Wraps once only: with 100 states, a sum of 250 becomes 150, which the Contains test below
    // turns away.
    state += n;
  } else if (state > n) {
    state -= n;
  }
  const int64_t rowLower = row->lower[0];
  const int64_t rowUpper = rowLower + row->count[0] - 1;
  // A null data pointer is accepted only when the row has no channel to fill.
  if (rowUpper >= 1 && row->data == nullptr) return kOutOfRange;
  // Channels count from 1 whatever the row's lower bound: in a row 0 To 20 the elements 1 to 20
  // are filled and element 0 is left alone.
  for (int64_t channel = 1; channel <= rowUpper; ++channel) {
    // A row that begins above 1 fails at channel 1, and one longer than the results fails at the
    // first channel they lack; the elements before it are already copied then. The range test on
    // the state comes first so the casts cannot cut it off.
    if (channel < rowLower || state < INT32_MIN || state > INT32_MAX ||
        !results->Contains(static_cast<int32_t>(channel), static_cast<int32_t>(state)))
      return kOutOfRange;
    row->data[channel - rowLower] = (*results)(static_cast<int32_t>(channel), static_cast<int32_t>(state));
  }
  return 0;
}

// May run again: it resets the states and repeats the handshakes. Afterwards State tells for each
// model library whether it can be used and under which client identifier.
void ExternalLibraries::InitAltModels(const std::string& hostIdentity) {
  // Done before the first Init, which already hands out the callback; a library may use it
  // straight away.
  MakeCallbackTarget();
  for (ModelLibraryState& state : states_) state = ModelLibraryState{};
  try {
    // Loaded once and kept, so a repeated start-up uses the same values. If loading fails, default
    // ones take their place and start-up continues.
    if (!values_) values_ = LoadHandshakeValues();
  } catch (...) {
    values_ = HandshakeValues{};
  }
  // StartModel computes the client identifiers with this table, so it must be built first.
  crc_.BuildCRCTable(values_->polynomial);

  // One challenge text runs through the three model libraries: each Init gets what the one before left.
  std::string challenge;
  // The order is part of the handshake, since each library changes the text the next one receives.
  StartModel(eModelLibraryAero, challenge, hostIdentity);
  StartModel(eModelLibraryEngine, challenge, hostIdentity);
  StartModel(eModelLibraryTyre, challenge, hostIdentity);

  try {
    // Handed over before StartUp, so that the generic library's own handshake can use them.
    generic_->SetHandshakeValues(*values_);
    generic_->StartUp(GenericHostText(hostIdentity), ResultsStateCallback(), SimEventCallback(), 0);
  } catch (...) {
    // Start-up goes on without the generic library.
  }
}

// Runs one library's handshake: Init, client identifier, ident, then the interface versions from
// newest to oldest. Any error ends it quietly, and `available` stays false unless a version was
// accepted before.
void ExternalLibraries::StartModel(EModelLibrary library, std::string& challenge, const std::string& hostIdentity) {
  ModelLibraryState& state = states_[library];
  ModelLibrary& lib = Library(library);
  lib.File().Retry();
  try {
    // On a refusal the state stays as reset, but the text the library left in `challenge` still
    // goes on to the next one.
    if (!lib.Init(challenge, ResultsStateCallback(), 0)) return;
    // The identifier is the checksum of the text as this library left it. It must be computed now,
    // before the next library's Init changes the text, and every later call passes it to the
    // library.
    state.clientIdentifier = static_cast<int32_t>(crc_.ComputeCRC(challenge, values_->modelLibrarySeed));
    const int32_t client = state.clientIdentifier;
    // Kept for CheckCompatibleForEvent, which gives it to events that saved no identifier.
    state.ident = lib.GetIdent(client);
    std::string identifier;
    switch (library) {
      case eModelLibraryAero:
        identifier = "INTERFACE_IDENT XMAERO 2.0";
        state.available = lib.GetIsCompatible(client, identifier);
        if (state.available) state.interfaceVersion = 200;
        break;
      case eModelLibraryEngine:
        identifier = "INTERFACE_IDENT XMENGINE 2.2";
        if (lib.GetIsCompatible(client, identifier)) {
          // An engine library of interface 2.2 must also accept the host's identity.
          std::string host = hostIdentity;
          // Asked on a copy, because GetIsCompatible writes into its argument. A library that
          // accepts 2.2 but refuses the host is not asked about 2.1.
          state.available = lib.GetIsCompatible(client, host);
          state.interfaceVersion = 220;
        } else {
          // Written afresh, since the first question may have changed the text.
          identifier = "INTERFACE_IDENT XMENGINE 2.1";
          state.available = lib.GetIsCompatible(client, identifier);
          if (state.available) state.interfaceVersion = 210;
        }
        break;
      case eModelLibraryTyre:
        identifier = "INTERFACE_IDENT XMTYRE 2.1";
        // The newer interface is asked for first, so a library that supports both is recorded as
        // 210; 2.0 is tried only after a refusal.
        if (lib.GetIsCompatible(client, identifier)) {
          state.available = true;
          state.interfaceVersion = 210;
        } else {
          identifier = "INTERFACE_IDENT XMTYRE 2.0";
          state.available = lib.GetIsCompatible(client, identifier);
          if (state.available) state.interfaceVersion = 200;
        }
        break;
    }
  } catch (...) {
    // A missing library or function, or an error inside it, leaves the library unavailable.
  }
}

// Returns quietly when the event may use the library and raises otherwise: one error for a library
// that is not available, another for an identifier it refuses. `savedIdent` may change, by the
// fill-in below and by the library, which gets it by reference; the messages show it after the
// call.
void ExternalLibraries::CheckCompatibleForEvent(EModelLibrary library, std::string& savedIdent) {
  const ModelLibraryState& state = State(library);
  // An event that saved no identifier is switched on with the one the library gave at start-up.
  if (state.available && savedIdent.empty()) savedIdent = state.ident;
  switch (library) {
    case eModelLibraryAero:
      if (!state.available)
        platform::Raise(err::kExternalModelNotAvailable, "", "External Aero module is required but not available");
      // Even an identifier just filled in from the library is checked, so both cases pass through
      // the same test.
      if (!aero_.GetIsCompatible(state.clientIdentifier, savedIdent))
        platform::Raise(err::kExternalDataIncompatible, "",
                        "Saved Aero ident: \"" + savedIdent + "\" is not valid for the current external Aero model.");
      break;
    case eModelLibraryEngine:
      if (!state.available) platform::Raise(err::kExternalModelNotAvailable, "", "External Engine module is not available");
      if (!engine_.GetIsCompatible(state.clientIdentifier, savedIdent))
        platform::Raise(err::kExternalDataIncompatible, "",
                        "Saved Engine ident: " + savedIdent + " is not valid for the current external Engine model.");
      break;
    case eModelLibraryTyre:
      if (!state.available) platform::Raise(err::kExternalModelNotAvailable, "", "External Tyre module is not available");
      if (!tyre_.GetIsCompatible(state.clientIdentifier, savedIdent))
        platform::Raise(err::kExternalDataIncompatible, "",
                        "Saved Tyre ident: " + savedIdent + " is not valid for the current external Tyre model.");
      break;
  }
}

// Passes the finished results to one library under the client identifier from start-up. It does
// not check that the library is available; a library that cannot be loaded raises from Bind.
void ExternalLibraries::RunComplete(EModelLibrary library, platform::DoubleArray& results) {
  Library(library).RunComplete(ClientIdentifier(library), results);
}

}  // namespace velmora
