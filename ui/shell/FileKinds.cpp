// The program's table of the kinds of file it edits.
#include "shell/FileKinds.h"

#include <cctype>
#include <type_traits>

#include "external/ExtGeneric.h"
#include "platform/Error.h"
#include "powertrain/Energy.h"
#include "powertrain/Engine.h"
#include "powertrain/Gearbox.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/SuspInventory.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "track/Environment.h"
#include "track/Track.h"
#include "track/TrackProfile.h"
#include "vehicle/Aero.h"
#include "vehicle/AeroTrimSet.h"
#include "vehicle/AeroVariable.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmoraui {

namespace {

using K = FileKind::ModuleKind;

/// "Invalid procedure call or argument": a class or module the table has no row for.
constexpr int32_t kNoRow = 5;

// Instantiated for each row's class and kept as a plain function pointer in FileKind::is, so that
// a walk over the table can test an object without naming T.
template <class T>
bool IsA(const velmora::DataComponent& object) {
  if constexpr (std::is_base_of_v<velmora::DataComponent, T>)
    return dynamic_cast<const T*>(&object) != nullptr;
  else
    return false;  // the generic library's module is no data component
}

// Returning the base pointer gives every instantiation the same signature, which is what lets them
// share the one field FileKind::make.
template <class T>
std::unique_ptr<velmora::DataComponent> Make() {
  return std::make_unique<T>();
}

/// A row as it is written: its parts one by one.
struct Row {
  // Each setter below fills one part of this and returns the row, so that a row reads as one
  // chained expression. Parts left out keep FileKind's defaults, which stand for none: no editor
  // id, DataMenu::kNone, no icon, group -1.
  FileKind kind;

  Row& Editor(const char* id, int32_t helpId, const char* fileFilter) {
    kind.editor.id = id;
    kind.editor.helpId = helpId;
    kind.editor.fileFilter = fileFilter;
    return *this;
  }
  Row& Import(const char* caption, const char* tip) {
    kind.editor.importCaption = caption;
    kind.editor.importTip = tip;
    return *this;
  }
  Row& CloneAll() {
    kind.editor.cloneAll = true;
    return *this;
  }
  Row& Menu(DataMenu place, const char* entry, const char* caption, const char* separatorBefore = nullptr) {
    // The braces follow the field order of FileKind::Menu. Its last three fields are all text
    // pointers, so reordering them there would still compile and put captions where control names
    // belong.
    kind.menu = {place, entry, caption, separatorBefore};
    return *this;
  }
  Row& Node(const char* icon, const char* prefix = "") {
    kind.tree = {icon, prefix};
    return *this;
  }
  Row& Sweep(int32_t group, const char* name) {
    kind.sweep = {group, name};
    return *this;
  }
  // For component rows, whose flag otherwise stays false; a module's row gets it from the engine
  // in Module().
  Row& LapOnly() {
    kind.lapOnly = true;
    return *this;
  }
};

/// The row's engine class: its test, and its maker where the class makes itself.
template <class T>
Row Typed() {
  Row row;
  // The exact class, which FileKindOf compares; the test on the next line also accepts derived
  // classes.
  row.kind.type = std::type_index(typeid(T));
  row.kind.is = &IsA<T>;
  // For a class that is no DataComponent or has no default constructor, make stays null, so a
  // caller has to test it before calling.
  if constexpr (std::is_base_of_v<velmora::DataComponent, T> && std::is_default_constructible_v<T>)
    row.kind.make = &Make<T>;
  return row;
}

/// A module's row: its class, name and lap-run rule as the engine declares them.
template <class T>
Row Module(K module) {
  // The engine's word serves as both class name and key. Component() takes the two apart, because
  // they can differ: "SuspBumpRubber" has the key "BumpRubber".
  const velmora::SimEvent::ModuleInfo& info = velmora::SimEvent::Module(module);
  Row row = Typed<T>();
  row.kind.module = module;
  row.kind.className = info.word;
  row.kind.key = info.word;
  row.kind.lapOnly = info.lapOnly;
  return row;
}

/// A component's (or the event's) row.
template <class T>
Row Component(const char* className, const char* key) {
  // The row's module stays empty, so the lookup by module kind can never land on a component or
  // the event.
  Row row = Typed<T>();
  row.kind.className = className;
  row.kind.key = key;
  return row;
}

// Builds the table that the lookups below scan from the top, each answering with the first match.
// Module, class, key and sweep group (where there is one) must therefore be unique among the rows,
// or the later row could not be found. Icons may repeat, as "aerotrim" and "tyres" do. The order
// of the rows matters as well, since it is that of the Data menu and the event tree.
std::vector<FileKind> MakeTable() {
  using M = DataMenu;
  // Each chain ends in a reference to a temporary Row, which the array copies before the temporary
  // goes. Keeping such a reference instead of a copy would leave it dangling.
  const Row rows[] = {
      // The event itself: the root of the tree. Its Data menu entry edits the loaded event, a command of its own.
      Component<velmora::SimEvent>("SimEvent", "Event").Editor("InputEvent", 1164, "EVENT files (*.EVT)|*.evt").Node("flag"),
      // The modules, in the order of the Data menu and the event tree.
      Module<velmora::Aero>(K::kAero)
          .Editor("InputAero", 1170, "ARO files (*.ARO)|*.aro")
          .CloneAll()
          .Menu(M::kModules, "mnuEAero", "&Aerodynamic...")
          .Node("aero")
          .Sweep(0, "Aero"),
      Module<velmora::Chassis>(K::kChassis)
          .Editor("InputChassis", 1173, "CHASSIS files (*.CHA)|*.cha")
          .Menu(M::kModules, "mnuEChassis", "&Chassis...")
          .Node("chassis")
          .Sweep(1, "Chassis"),
      Module<velmora::Engine>(K::kEngine)
          .Editor("InputEngine", 1178, "ENGINE files (*.ENG)|*.eng")
          .Menu(M::kModules, "mnuEEngine", "&Engine...")
          .Node("engine")
          .Sweep(2, "Engine"),
      Module<velmora::Energy>(K::kEnergy)
          .Editor("InputEnergy", 1312, "ENERGY files (*.EGY)|*.egy")
          .Menu(M::kModules, "mnuEEnergy", "Ene&rgy...")
          .Node("energy"),
      Module<velmora::Gearbox>(K::kGearbox)
          .Editor("InputGears", 1183, "GEARBOX files (*.GBX)|*.gbx")
          .Menu(M::kModules, "mnuEGears", "&Gearbox...")
          .Node("gear")
          .Sweep(3, "Gearbox"),
      Module<velmora::Suspension>(K::kSuspension)
          .Editor("InputSuspension", 1184, "SUS files (*.SUS)|*.sus")
          .CloneAll()
          .Menu(M::kModules, "mnuESuspension", "&Suspension...")
          .Node("susp")
          .Sweep(4, "Suspension"),
      Module<velmora::TyreSet>(K::kTyreSet)
          .Editor("InputTyreSet", 1188, "TYRE files (*.TYR)|*.TYR")
          .Menu(M::kModules, "mnuETyreset", "T&yre Set...")
          .Node("tyres")
          .Sweep(5, "Tyres"),
      Module<velmora::Environment>(K::kEnvironment)
          .Editor("InputEnvironment", 1182, "ENVIRONMENT files (*.ENV)|*.env")
          .Menu(M::kModules, "mnuEEnvironment", "E&nvironment...", "mnuSep4")
          .Node("env", "Env")
          .Sweep(6, "Environment"),
      Module<velmora::Track>(K::kTrack)
          .Editor("InputTrack", 1187, "TRACK files (*.TRK)|*.trk")
          .Import("&Import Track...", "Import Track")
          .Menu(M::kModules, "mnuETrack", "&Track...")
          .Node("track")
          .Sweep(7, "Track"),
      // The generic library's module: no editor of the program's, only its node.
      Module<velmora::ExtGeneric>(K::kGeneric).Node("aerotrim"),
      // The components, in the order of the Data menu's Components.
      Component<velmora::AeroTrimSet>("AeroTrimSet", "AeroTrimSet")
          .Editor("InputAeroTrim", 1190, "TRIM files (*.TRM)|*.trm")
          .Menu(M::kComponents, "mnuETrim", "&Aero Trim...")
          .Node("aerotrim"),
      Component<velmora::AeroVariable>("AeroVariable", "AeroVariable")
          .Editor("InputAeroVar", 1193, "AEROVAR files (*.EXT)|*.ext")
          .Menu(M::kComponents, "mnuEAeroVar", "Aero &Variable...")
          .Node("contour"),
      Component<velmora::SuspBumpRubber>("SuspBumpRubber", "BumpRubber")
          .Editor("InputSuspBumpRubber", 1194, "BUMP RUBBER files (*.RUB)|*.rub")
          .Menu(M::kComponents, "mnueBump", "&Bump Rubber...")
          .Node("bump"),
      Component<velmora::SuspVariable>("SuspVariable", "SuspVariable")
          .Editor("InputSuspVariable", 1196, "SUSPVAR files (*.SVR)|*.svr")
          .Menu(M::kComponents, "mnuESuspensionCharacteristics", "&Suspension Variable...")
          .Node("suspvar"),
      Component<velmora::SuspInventory>("SuspInventory", "SuspInventory")
          .Editor("InputSuspInventory", 1195, "SUSP INVENTORY files (*.SIN)|*.sin")
          .Menu(M::kComponents, "mnuESuspensionInventory", "Suspension &Inventory...")
          .Node("aerotrim"),
      // A track's profile belongs to lap runs, as the track does; the tree shows none.
      Component<velmora::TrackProfile>("TrackProfile", "TrackProfile")
          .Editor("InputTrackProfile", 1210, "TRACK PROFILE files (*.TPR)|*.tpr")
          .Menu(M::kComponents, "mnuETrackProfile", "Track &Profile...")
          .LapOnly(),
      Component<velmora::Tyre>("Tyre", "Tyre")
          .Editor("InputTyre", 1199, "TYRE DATA files (*.TD1)|*.TD1")
          .Import("&Import Tyre Model...", "Import Tyre Model")
          .Menu(M::kComponents, "mnueTyres", "&Tyre...")
          .Node("tyres"),
  };
  std::vector<FileKind> table;
  // Only the FileKind inside is kept; Row is just the notation for writing it.
  for (const Row& row : rows) table.push_back(row.kind);
  return table;
}

}  // namespace

std::string FileKind::FilePattern() const {
  const std::string filter = editor.fileFilter;
  const std::size_t start = filter.find('|');
  // A kind without an editor has the default empty filter and leaves here.
  if (start == std::string::npos) return std::string();
  // In "GEARBOX files (*.GBX)|*.gbx" the bar is at 21, so the pattern starts at 22. With no second
  // bar the find gives npos, and the huge length that results is cut by substr at the end of the
  // text. A second bar at 27 would give 27 - 21 - 1 = 5 characters, again "*.gbx".
  std::string pattern = filter.substr(start + 1, filter.find('|', start + 1) - start - 1);
  // Some filters are written in capitals, such as "*.TYR" and "*.TD1". The cast to unsigned char
  // is needed because tolower is undefined for negative characters other than EOF.
  for (char& c : pattern) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return pattern;
}

const std::vector<FileKind>& FileKinds() {
  // Built on the first call, which the language makes safe across threads, and constant from then
  // on. The references and pointers the lookups hand out point into this vector, so they stay
  // valid as long as it lives.
  static const std::vector<FileKind> rows = MakeTable();
  return rows;
}

// An empty optional equals no module kind, so the event's and the components' rows are passed
// over.
const FileKind& FileKindOf(FileKind::ModuleKind module) {
  for (const FileKind& row : FileKinds())
    if (row.module == module) return row;
  platform::Raise(kNoRow, "FileKinds", "No row for module " + std::string(velmora::SimEvent::Module(module).word));
}

// Matches the exact class only: the type of a class derived from a row's class is not found here,
// though that row's is() accepts the object.
const FileKind& FileKindOf(std::type_index type) {
  for (const FileKind& row : FileKinds())
    if (row.type == type) return row;
  platform::Raise(kNoRow, "FileKinds", std::string("No row for class ") + type.name());
}

// A tree key with a corner ahead of it, such as "FL BumpRubber", finds nothing until the corner is
// cut off.
const FileKind* FileKindKeyed(const std::string& key) {
  for (const FileKind& row : FileKinds())
    if (row.key == key) return &row;
  return nullptr;
}

const FileKind* SweepGroupKind(int32_t group) {
  // Rows without a group carry -1, so without this test a lookup of -1 would answer with the
  // event's row.
  if (group < 0) return nullptr;
  for (const FileKind& row : FileKinds())
    if (row.sweep.group == group) return &row;
  // Reached for 8 and above, as the table's groups run from 0 to 7.
  return nullptr;
}

}  // namespace velmoraui
