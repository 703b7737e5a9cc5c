// ExtGeneric: the event's module for the external generic library, the engine-side proxy through
// which the event reads, writes, checks and edits the library's data while the event uses it, and
// through which the models ask which hooks the library offers.
#pragma once

#include <functional>
#include <string>

#include "platform/Event.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"

namespace velmora {

class MGenericDll;

/// The generic library's module of one event. Without a library (or while not in use) it answers as an
/// unused module does.
class ExtGeneric {
public:
  /// A module reaching the engine's generic library (nullptr: none); starts initialised, not in use.
  explicit ExtGeneric(MGenericDll* library = nullptr);
  ExtGeneric(const ExtGeneric&) = delete;
  ExtGeneric& operator=(const ExtGeneric&) = delete;

  /// In use: the library reads the file (code 2); on success raises FilepathChanged and returns true.
  /// Not in use: false. Errors are raised again with the source "ExtGeneric.DataRead".
  bool DataRead(const std::string& asFilePath);
  /// As DataRead, with the library writing the file (code 3); source "ExtGeneric.DataWrite".
  bool DataWrite(const std::string& asFilePath);
  /// The stored description.
  const std::string& Description() const noexcept { return description_; }
  /// Stores the description.
  void SetDescription(std::string asDescription) { description_ = std::move(asDescription); }
  /// In use: the library's file path (code 4) as a text; not in use: empty. Source "ExtGeneric.Filepath".
  platform::Variant Filepath() const;
  /// Sets in use to false.
  void Initialise(const platform::VariantArray& avParamarray = {});
  /// In use: whether the library holds unsaved changes (code 7); not in use: false. Source "ExtGeneric.IsDirty".
  bool IsDirty() const;
  /// True when there is no problem; otherwise false and the report ("ExtGeneric Data", 16 dashes, the problem)
  /// in `asStatus`. Never raises.
  bool IsValid(std::string& asStatus) const;
  /// "ExtGeneric".
  std::string Name() const { return "ExtGeneric"; }
  /// In use: the library's edit dialog (code 1), which may replace the path; not in use: nothing.
  /// Source "ExtGeneric.RaiseEditDialog".
  void RaiseEditDialog(std::string& asFilePath);

  /// Raised by DataRead and DataWrite with the path.
  platform::Event<const std::string&> FilepathChanged;

  /// Whether the event uses the generic library.
  bool InUse() const noexcept { return inUse_; }
  /// Sets in use; only the event does this, after its compatibility check.
  void SetInUse(bool inUse) noexcept { inUse_ = inUse; }
  /// The library this module reaches.
  MGenericDll* Library() const noexcept { return library_; }
  /// Sets the library this module reaches.
  void SetLibrary(MGenericDll* library) noexcept { library_ = library; }
  /// Sets how the module learns the event's own switch for the generic library (IsValid reports a switch
  /// that is on while the module is not in use and the library is not available). Unset: off.
  void SetEventUseQuery(std::function<bool()> query) { eventUse_ = std::move(query); }

  /// In use and the library offers hook 401 (centre spring).
  bool CentreSpringHookAvailable() const noexcept;
  /// In use and the library offers hook 501 (chassis loads).
  bool ChassisHookAvailable() const noexcept;
  /// In use and the library offers hook 502 (aero deltas).
  bool AeroHookAvailable() const noexcept;
  /// In use and the library offers hook 503 (anti-roll bar).
  bool AntiRollBarHookAvailable() const noexcept;
  /// In use and the library offers hook 504 (rolling resistance).
  bool RollingResistanceHookAvailable() const noexcept;
  /// In use and the library offers hook 601 (powertrain).
  bool PowertrainHookAvailable() const noexcept;

private:
  MGenericDll* ActiveLibrary() const noexcept { return inUse_ ? library_ : nullptr; }
  bool HookAvailable(int32_t code) const noexcept;

  MGenericDll* library_ = nullptr;
  bool inUse_ = false;
  std::string description_;
  std::function<bool()> eventUse_;
};

}  // namespace velmora
