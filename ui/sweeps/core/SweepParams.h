// The program's catalogue of sweepable engine parameters: CSweepParam, one parameter with its name,
// number, group, kind and units class, and its Value, read from and written to the module the program
// holds for the current event at the moment of the call; CSweepParams, the keyed, ordered catalogue;
// MSweep's group names and the procedure that fills the catalogue.
//
// The engine is reached only through SweepEngineAccess, which the program hands in (its module
// references and units converter), so the same catalogue follows the program when it points its
// references at other modules. Every module value the catalogue reads or writes goes through one table
// of rows (SweepValueTable.cpp), one row per parameter with its get and its set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"
#include "session/StartMain.h"

namespace velmora {
class DataComponent;
struct FieldCheck;
struct FieldInfo;
class UnitsConverter;
}  // namespace velmora

namespace velmoraui {

/// What the sweep catalogue takes of the program: the module references of the current event and the
/// units converter, both asked at every call.
struct SweepEngineAccess {
  std::function<const ModuleRefs&()> modules;
  std::function<velmora::UnitsConverter&()> units;
};

/// The kinds of a sweep parameter.
enum ESweepParamType : int32_t {
  eSweepReal = 1,
  eSweepWhole = 2,
  eSweepModuleFile = 3,
  eSweepComponentFile = 4,
};

/// One row of the catalogue's value table: how a parameter reaches its module.
struct SweepValueRow;

class CSweepParam {
public:
  /// Stores the five fields; checks nothing.
  void Init(std::string asName, int32_t aeNumber, int32_t aeGroup, int32_t aeType, int32_t aeUnitsType);

  const std::string& Name() const noexcept { return name_; }
  int32_t Number() const noexcept { return number_; }
  int32_t Group() const noexcept { return group_; }
  int32_t ParamType() const noexcept { return type_; }
  int32_t UnitsType() const noexcept { return unitsType_; }

  /// The value in the user's current display units of the parameter's class.
  double CExtVal(double arValue) const;
  /// The value in internal units.
  double CIntVal(double arValue) const;
  /// The units text as shown (the class's unit name with the parameter's own suffix or prefix).
  std::string UnitsName() const;

  /// The parameter's current value: a double in display units (×100 rows as a percentage), a whole
  /// number, a module file's path or a component name. Empty for a number no row knows. Errors of the
  /// engine go to the caller.
  platform::Variant Value() const;
  /// Writes the value into the module and refreshes the module once. Raises when the value cannot be
  /// set: a text that is no number for a numeric parameter (13), a module file that is not read, a
  /// component that the refresh cannot read, no module. A number no row knows sets nothing.
  void SetValue(const platform::Variant& value);

  /// The component's declaration of the value where the parameter is a declared field: its key, default,
  /// check, decimals and caption as the component declares them (units class: UnitsType). None for the
  /// others (files, components, values the module computes or holds outside its declared data).
  const velmora::FieldInfo* Field() const;
  /// A value of the parameter (in the units Value gives) as its declared field shows it, to the field's
  /// decimals (ShownNumberText) where those show it whole, else to six significant digits; the number's own
  /// text without a declaration.
  std::string NumberShown(double value) const;
  /// The declared field's check with its bounds in the units Value gives (the display unit, a percentage for
  /// a fraction held); no bound without a declaration or where the field has none.
  velmora::FieldCheck ShownCheck() const;
  /// "" when the declared field's check takes `value` (in the units Value gives); else the refusal, naming
  /// the parameter and its field: "\"Wheelbase\" (WHEELBASE) must be greater than 0: the start is -1".
  /// `what` names the value ("the start").
  std::string CheckProblem(double value, const std::string& what) const;
  /// Whether the parameter has a row that reaches its module's value (a number no row knows has none).
  bool HasRow() const { return Row() != nullptr; }

  /// The engine access the parameter uses (set by its catalogue).
  void SetAccess(std::shared_ptr<const SweepEngineAccess> access) { access_ = std::move(access); }
  const SweepEngineAccess* Access() const noexcept { return access_.get(); }

private:
  const SweepValueRow* Row() const;

  std::string name_;
  int32_t number_ = 0;
  int32_t group_ = 0;
  int32_t type_ = 0;
  int32_t unitsType_ = 0;
  std::shared_ptr<const SweepEngineAccess> access_;
  mutable const SweepValueRow* row_ = nullptr;
  mutable bool rowLooked_ = false;
};

class CSweepParams {
public:
  explicit CSweepParams(SweepEngineAccess access = {});

  int32_t Count() const noexcept { return static_cast<int32_t>(params_.size()); }
  /// Creates a parameter, adds it at the end and returns it; error 457 when the name is already held
  /// (letter case ignored), adding nothing.
  CSweepParam& CreateParam(const std::string& asName, int32_t aeNumber, int32_t aeGroup, int32_t aeType,
                           int32_t aeUnitsType);
  /// The parameter of that name (letter case ignored); none for an empty or unknown name. Never raises.
  CSweepParam* Item(std::string_view name) const noexcept;
  /// The parameters in catalogue order.
  std::vector<CSweepParam*> Params() const;

private:
  std::shared_ptr<const SweepEngineAccess> access_;
  std::vector<std::unique_ptr<CSweepParam>> params_;
};

/// The text of one module of the event and its sub-components as they are held in memory: their State
/// texts (file path included) and dirtiness, kept before a sweep changes anything and put back at its
/// end without reading any file.
class SweepModuleKeep {
public:
  /// Keeps the group's module (0 to 7) as it is now; error 91 without a module.
  SweepModuleKeep(const SweepEngineAccess& access, int32_t group);
  int32_t Group() const noexcept { return group_; }
  /// Puts the module and its sub-components back and refreshes the module. Raises the first failure
  /// after trying every part.
  void GiveBack(const SweepEngineAccess& access) const;

private:
  struct Part {
    std::string state;
    bool dirty = false;
  };
  int32_t group_ = 0;
  Part module_;
  std::vector<Part> subs_;
};

namespace MSweep {
/// The name of a group as the file kinds give it ("Aero", "Chassis", ..., "Tyres", "Environment", "Track");
/// "(unknown)" for a number no module has.
std::string GroupName(int32_t group);
/// Creates every parameter of the catalogue in its order.
void ParamCatalogueCreate(CSweepParams& params);
/// The number of rows of the catalogue.
int32_t CatalogueSize();
}  // namespace MSweep

}  // namespace velmoraui
