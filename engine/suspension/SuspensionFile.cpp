// The suspension file: its fields declared once, the older versions' key numbers, anti-roll bar data
// and rocker and camber tables (converted into geometry kept in memory until the suspension is
// written), the comparison of names, and the writing of converted geometry under titles that
// replace no file.
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "external/ComponentEnvironment.h"
#include "foundation/EngineErrors.h"
#include "foundation/FieldIndex.h"
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "suspension/CDSusStrut.h"
#include "suspension/SuspFileFields.h"
#include "suspension/SuspVariable.h"
#include "suspension/Suspension.h"
#include "utilities/CFileStream.h"
#include "vehicle/Chassis.h"

namespace velmora {

namespace {

using Data = Suspension::Data;
using F = FieldList<Data>;
using platform::Variant;

std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }

// The keys a declaration makes of a word and numbers, which its entries point into: made with the declaration
// and living as long as it (in a deque, so that a key stays where it is as more are made).
class DeclaredKeys {
public:
  // A key word followed by a position as its number text writes it: "RH STATIC 4".
  const char* Numbered(const char* word, int32_t n) { return Keep(std::string(word) + " " + std::to_string(n)); }
  // A stiffness key: "CAMBER STIFFNESS FORCE 0: 1".
  const char* Axis(const char* word, int32_t axis, int32_t axle) {
    return Keep(std::string(word) + " " + std::to_string(axis) + ": " + std::to_string(axle));
  }

private:
  const char* Keep(std::string text) {
    keys_.push_back(std::move(text));
    return keys_.back().c_str();
  }
  std::deque<std::string> keys_;
};

bool NamesInventory(const Data& d) { return !MServices::BlankIfNone(d.suspInventoryComponentName).empty(); }

F::Entry Position(const char* key, const Suspension::PositionValue& value, int32_t p) { return F::Number(key, value, p); }

F::Entry Name(const char* key, const Suspension::PositionName& name, int32_t p) {
  return F::Field(FieldKind::Text, key, name, p);
}

F::Entry Name(const char* key, Suspension::PositionNames Data::*member, int32_t p) {
  return F::Field(FieldKind::Text, key, member, Index(p));
}

// The fields in the order written, their numbered keys made in `keys`. `axleKeysForCorners`: the oldest
// version numbered the corners' keys by their axle (both front corners read "MAX TRAVEL 1", as the front
// centre element does). A corner and its axle's centre element share the caption of a quantity; the
// checks are the bounds Validate applies, some of them only with fixed characteristics ("VEL RATIO",
// "ARB RATIO") or without an inventory ("K SPRING", "ARB TORSIONAL RATE").
std::vector<F::Entry> Declare(DeclaredKeys& keys, bool axleKeysForCorners) {
  using C = FieldCheck;
  std::vector<F::Entry> v;
  v.push_back(F::Flag("FIXED CHAR", &Data::isFixedCharacteristics));
  for (int32_t c = ePosFL; c <= ePosRR; ++c) {
    const int32_t k = axleKeysForCorners ? MServices::AxleOfCorner(c) : c;
    // The rear-right setup ride height follows from the other three and is no data.
    if (c != ePosRR)
      v.push_back(Position(keys.Numbered("RH STATIC", k), Suspension::kRideHeightSetup, c).Compare(3)
                      .Caption("&Setup ride height:"));
    v.push_back(Position(keys.Numbered("MAX TRAVEL", k), Suspension::kBumpTravel, c).Compare(3)
                    .Caption("Max strut &bump:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("DROOP TRAVEL", k), Suspension::kDroopTravel, c).Compare(3)
                    .Caption("Max strut droo&p:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("K SPRING", k), Suspension::kSpringRate, c).Compare(3)
                    .Caption("Sprin&g rate:").Check(C::Above(0)));
    v.push_back(Name(keys.Numbered("SPRING NAME", k), Suspension::kSpringName, c).WrittenWhen(NamesInventory)
                    .Caption("Sprin&g name:"));
    v.push_back(Position(keys.Numbered("K INSTALL", k), Suspension::kVerticalInstallationRate, c).Compare(3)
                    .Caption("Vertical installation stiffness:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("P DAMPER", k), Suspension::kDamperPreload, c).Compare(3)
                    .Caption("Da&mper preload:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("P SPRING", k), Suspension::kSpringPreload, c).Compare(3)
                    .Caption("Spring pr&eload:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("DL STATIC", k), Suspension::kStrutLengthSetup, c).Compare(3)
                    .Caption("Setup strut &length:"));
    v.push_back(Position(keys.Numbered("VEL RATIO", k), Suspension::kVelocityRatioFixed, c).Compare(5)
                    .Caption("Velocit&y ratio:").Check(C::Above(0)));
    v.push_back(Position(keys.Numbered("CAMBER", k), Suspension::kCamberSetup, c).Compare(3).Caption("&Static camber:"));
    // Component titles compare without letter case (DataDiffers).
    v.push_back(Name(keys.Numbered("BUMP RUBBER FILE", k), &Data::bumpRubberComponentName, c).NotCompared()
                    .Caption("B&ump rubber:"));
    v.push_back(Name(keys.Numbered("SUSPVAR FILE", k), &Data::suspVariableComponentName, c).NotCompared()
                    .Caption("&Variable susp file:"));
  }
  // The compliance stiffnesses' captions by axis (0 to 2, then the moment), for camber and toe.
  const char* const camberCaptions[] = {"&X stiffness:", "&Y stiffness:", "&Z stiffness:", "&Mz stiffness:"};
  const char* const toeCaptions[] = {"X &stiffness:", "Y s&tiffness:", "Z stiff&ness:", "Mz stiffn&ess:"};
  for (int32_t m = ePosF; m <= ePosR; ++m) {
    v.push_back(Position(keys.Numbered("MAX TRAVEL", m), Suspension::kBumpTravel, m).Compare(3)
                    .Caption("Max strut &bump:").Check(C::AtLeast(0)));
    v.push_back(Name(keys.Numbered("BUMP RUBBER FILE", m), &Data::bumpRubberComponentName, m).NotCompared()
                    .Caption("B&ump rubber:"));
    v.push_back(Position(keys.Numbered("DROOP TRAVEL CENTRE", m), Suspension::kDroopTravel, m).Compare(3)
                    .Caption("Max strut droo&p:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("DROOP GAP CENTRE", m), Suspension::kDroopGapCentre, m).Compare(3)
                    .Caption("Droo&p gap:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("ARB TORSIONAL RATE", m), Suspension::kARBTorsionalRate, m).Compare(3)
                    .Caption("&ARB rate:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("ARB RATIO", m), Suspension::kARBRatio, m).Compare(5)
                    .Caption("ARB r&atio:").UnitsLabel("deg/%u").Check(C::Above(0)));
    v.push_back(Name(keys.Numbered("ARB NAME", m), Suspension::kARBName, m).WrittenWhen(NamesInventory)
                    .Caption("&ARB name:"));
    v.push_back(Name(keys.Numbered("SPRING NAME CENTRE", m), Suspension::kSpringName, m).WrittenWhen(NamesInventory)
                    .Caption("Sprin&g name:"));
    v.push_back(Position(keys.Numbered("K SPRING CENTRE", m), Suspension::kSpringRate, m).Compare(3)
                    .Caption("Sprin&g rate:").Check(C::AtLeast(0)));
    v.push_back(Position(keys.Numbered("DL STATIC CENTRE", m), Suspension::kStrutLengthSetup, m).Compare(3)
                    .Caption("Setup strut &length:"));
    // A centre element's ratio is 1 at reset (Data), but an older file without the key gives 0.
    v.push_back(Position(keys.Numbered("VEL RATIO CENTRE", m), Suspension::kVelocityRatioFixed, m).Compare(5)
                    .AbsentReads(0).Caption("Velocit&y ratio:").Check(C::Above(0)));
    for (int32_t a = 0; a <= 2; ++a) {
      v.push_back(F::Number(keys.Axis("CAMBER STIFFNESS FORCE", a, m),
                            F::Ref<double>(&Data::camberStiffnessForce, Index(a), Index(m)))
                      .Units(Suspension::kStiffnessForceUnits)
                      .Compare(3)
                      .Caption(camberCaptions[a]));
      v.push_back(F::Number(keys.Axis("TOE STIFFNESS FORCE", a, m),
                            F::Ref<double>(&Data::toeStiffnessForce, Index(a), Index(m)))
                      .Units(Suspension::kStiffnessForceUnits)
                      .Compare(3)
                      .Caption(toeCaptions[a]));
    }
    v.push_back(Position(keys.Axis("CAMBER STIFFNESS MOMENT", 5, m), Suspension::kCamberStiffnessMoment, m).Compare(3)
                    .Caption(camberCaptions[3]));
    v.push_back(Position(keys.Axis("TOE STIFFNESS MOMENT", 5, m), Suspension::kToeStiffnessMoment, m).Compare(3)
                    .Caption(toeCaptions[3]));
  }
  const C anti = C::Within(-89, 89);
  v.push_back(F::Number("ANTI DIVE", Suspension::kAntiDiveFixed).Compare(3)
                  .Caption("A&nti-dive angle (Reference):").Check(anti));
  v.push_back(F::Number("ANTI LIFT", Suspension::kAntiLiftFixed).Compare(3)
                  .Caption("Anti-lif&t angle (Reference):").Check(anti));
  v.push_back(F::Number("ANTI RISE", Suspension::kAntiRiseFixed).Compare(3)
                  .Caption("A&nti-rise angle (Reference):").Check(anti));
  v.push_back(F::Number("ANTI SQUAT", Suspension::kAntiSquatFixed).Compare(3)
                  .Caption("Anti-s&quat angle (Reference):").Check(anti));
  v.push_back(Position("RC HEIGHT F", Suspension::kRollCentreHeightRef, ePosF).Compare(3)
                  .Caption("Roll cen&tre height (Reference):"));
  v.push_back(Position("RC HEIGHT R", Suspension::kRollCentreHeightRef, ePosR).Compare(3)
                  .Caption("Roll cen&tre height (Reference):"));
  v.push_back(F::Number("RACK RATIO", Suspension::kRackRatio).Compare(3).Caption("Rac&k ratio:").UnitsLabel("deg/%u")
                  .Check(C::Above(0)));
  v.push_back(F::Text("SUSP INVENTORY FILE", &Data::suspInventoryComponentName).Caption("Suspension &Inventory file:"));
  return v;
}

// A declaration with the keys it made.
struct Declaration {
  explicit Declaration(bool axleKeysForCorners) : fields(Declare(keys, axleKeysForCorners)) {}
  DeclaredKeys keys;
  F fields;
};

// The fields of the oldest version, which numbered the corners' keys by their axle (read only).
const F& OldestFields() {
  static const Declaration declaration(true);
  return declaration.fields;
}

// The ratio with which the fixed anti-roll bar force of the older files' linear rate comes out unchanged.
double LinearRateARBRatio() { return std::sqrt(0.18 / 3.141592654); }

// The path of an older table file named by a bare title in the project folder; error 53 naming the field
// when the field names none or the file is missing.
std::string LegacyTablePath(const std::string& folder, const std::string& title, const char* extension,
                            const std::string& key) {
  if (title.empty())
    platform::Raise(platform::err::kFileNotFound, "", "The field \"" + key + "\" names no table file");
  std::string path;
  try {
    path = MLibDataClass::ComponentFilePath(folder, title, extension);
  } catch (const platform::Error& e) {
    throw platform::Error(e.Number(), e.Source(), e.Description() + " (field \"" + key + "\")");
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    platform::Raise(platform::err::kFileNotFound, "", "File \"" + path + "\" not found (field \"" + key + "\")");
  return path;
}

// Whether anything stands at the path of a geometry file of the title in the project folder: a file, a
// folder or a link, even one that leads nowhere (which no write goes through, so its title is taken too).
bool GeometryFileExists(const std::string& folder, const std::string& title) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(MLibDataClass::ComponentFilePath(folder, title, "svr"), ec));
}

// A title for a converted geometry that no geometry file of the project folder has.
std::string FreeGeometryTitle(const std::string& folder, const std::string& base) {
  std::string title = base;
  for (int n = 2; GeometryFileExists(folder, title); ++n) title = base + " " + std::to_string(n);
  return title;
}

// The titles FreeGeometryTitle gives the corners a read converts, while nothing in the project folder
// changes: its names are listed once, and a title that no name of the listing spells (its extension in
// any letter case) has no file there, which the path of its title would otherwise be looked for as. A
// title some name spells is looked for as FreeGeometryTitle looks.
class FreeGeometryTitles {
public:
  explicit FreeGeometryTitles(std::string folder) : folder_(std::move(folder)) {
    std::string dir = folder_;
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      names_.push_back(it->path().filename().string());
    listed_ = !ec;
  }
  std::string For(const std::string& base) const {
    std::string title = base;
    for (int n = 2; Exists(title); ++n) title = base + " " + std::to_string(n);
    return title;
  }

private:
  bool Exists(const std::string& title) const {
    if (listed_) {
      const bool spelt = std::any_of(names_.begin(), names_.end(), [&](const std::string& name) {
        return name.size() == title.size() + 4 && name.compare(0, title.size(), title) == 0 &&
               name[title.size()] == '.' && platform::EqualsIgnoreCase(name.substr(title.size() + 1), "svr");
      });
      if (!spelt) return false;
    }
    return GeometryFileExists(folder_, title);
  }
  std::string folder_;
  std::vector<std::string> names_;
  bool listed_ = false;
};

// The anti-roll angle [deg] seen from the contact patch, half a track out, up to the roll centre,
// rounded to two decimals whatever the user's number format.
double ConversionAntiRoll(double height, double halfTrack) {
  const double angle = std::atan(height / halfTrack) / 0.017453293;
  double rounded = 0;
  if (!platform::TryParseNumber(platform::FormatNumber(angle, "0.00"), rounded, platform::UserDecimalSeparator()))
    platform::Raise(platform::err::kOverflow, "", "The anti-roll angle of an older suspension cannot be formed");
  return rounded;
}

}  // namespace

const FieldList<Suspension::Data>& Suspension::Fields() {
  static const Declaration declaration(false);
  return declaration.fields;
}

void Suspension::ReadFields(const ReadContext& context) {
  const std::string version = MLibDataClass::VersionNumberOf(context.version);
  const auto compare = [&](const char* v) { return MLibDataClass::CompareVersionNumbers(version, v); };
  const bool oldest = compare("2.0") == 0;
  const F& declared = oldest ? OldestFields() : Fields();
  // A suspension file holds some 170 declared fields: they are found through one index of the text.
  static const std::vector<std::string> currentKeys = FieldIndex::KeysOf(Fields());
  static const std::vector<std::string> oldestKeys = FieldIndex::KeysOf(OldestFields());
  const std::vector<std::string>& keys = oldest ? oldestKeys : currentKeys;
  const FieldIndex index(context);
  index.ReadDeclared(declared, keys, data_);
  Data& d = data_;
  // A text the file could not be written with again is refused here, before anything is taken in.
  for (std::size_t k = 0; k < declared.Entries().size(); ++k) {
    const F::Entry& e = declared.Entries()[k];
    if (e.info.kind == FieldKind::Text) susp_fields::RequireWritableText(keys[k], e.Value<std::string>(d));
  }

  // The names go through their setters: "none" is no name, and a name marks its component for reading.
  const auto name = [](std::string& title, bool& changed) {
    if (!title.empty()) changed = true;
    title = MServices::BlankIfNone(title);
  };
  name(d.suspInventoryComponentName, suspInventoryChanged_);
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    if (p == ePosT) continue;
    name(d.bumpRubberComponentName[Index(p)], bumpRubberChanged_[Index(p)]);
    if (p >= ePosFL) name(d.suspVariableComponentName[Index(p)], suspVariableChanged_[Index(p)]);
  }

  // Older files gave each corner's velocity ratio and camber as fixed values or table files of their own;
  // two flags, the same for all corners, say which.
  bool fixedRocker = true;
  bool fixedCamber = true;
  index.ReadFlag("FIXED ROCKER 4", fixedRocker);
  index.ReadFlag("FIXED CAMBER 4", fixedCamber);
  if (!fixedRocker || !fixedCamber) {
    const std::string folder = wired::ProjectFolder(WiredEnvironment());
    // The corners naming the same table files take their first read, and the converted geometry's
    // titles are found in one listing of the folder: nothing is written there meanwhile.
    SuspVariable::LegacyFileReads reads;
    std::optional<FreeGeometryTitles> titles;
    for (int32_t c = ePosFL; c <= ePosRR; ++c) {
      const int32_t k = oldest ? MServices::AxleOfCorner(c) : c;
      const auto title = [&](const char* word, const char* extension) {
        const std::string key = std::string(word) + " " + std::to_string(k);
        // The title is taken as it stands (a list's parts joined by their TABs): the path check names it.
        std::string text(index.Value(key));
        text = MServices::BlankIfNone(text);
        LegacyTablePath(folder, text, extension, key);
        return Variant(text);
      };
      const Variant ratio = fixedRocker ? Variant(d.velocityRatioFixed[Index(c)]) : title("VEL RATIO FILE", "roc");
      const Variant camber = fixedCamber ? Variant(0.0) : title("CAMBER FILE", "cam");
      const int32_t axle = MServices::AxleOfCorner(c);
      double halfTrack = conversionChassis_ != nullptr ? conversionChassis_->Track(axle, eUCDisplacement_mm) / 2 : 0;
      if (halfTrack == 0) halfTrack = 1000;
      const double rideHeight = d.rideHeightSetup[Index(c == ePosRR ? ePosRL : c)];
      const double antiRoll = ConversionAntiRoll(rideHeight + d.rollCentreHeightRef[Index(axle)], halfTrack);
      struts_[Index(c)]->SuspVariable().LegacyConvert(folder, ratio, camber, d.antiDiveFixed, d.antiLiftFixed,
                                                      d.antiRiseFixed, d.antiSquatFixed, antiRoll, &reads);
      // The converted geometry stays in memory under a title that names no file yet; DataWrite writes it.
      if (!titles) titles.emplace(folder);
      d.suspVariableComponentName[Index(c)] = titles->For("autoconversion " + MLibDataClass::PositionName(k, false));
      suspVariableChanged_[Index(c)] = false;
      suspVariableUnsaved_[Index(c)] = true;
    }
    d.isFixedCharacteristics = false;
  }

  // Anti-roll bars: files up to 3.8 held a linear rate, which a torsional rate with this ratio gives back;
  // 3.8 held the torsional rate already for the geometry tables, with no ratio.
  for (int32_t m = ePosF; m <= ePosR; ++m) {
    if (compare("3.8") > 0) continue;
    if (d.isFixedCharacteristics || compare("3.8") != 0) {
      d.arbTorsionalRate[Index(m)] = 0;
      index.ReadNumber("K ARB " + std::to_string(m), d.arbTorsionalRate[Index(m)]);
      d.arbRatio[Index(m)] = LinearRateARBRatio();
    } else {
      d.arbRatio[Index(m)] = 0;
    }
  }
}

bool Suspension::DataDiffers(const DataComponent& other) const {
  if (Component<Suspension>::DataDiffers(other)) return true;
  const Data& o = static_cast<const Suspension&>(other).data_;
  for (int32_t p = ePosF; p <= ePosRR; ++p) {
    if (p == ePosT) continue;
    if (!platform::EqualsIgnoreCase(data_.bumpRubberComponentName[Index(p)], o.bumpRubberComponentName[Index(p)]))
      return true;
  }
  if (data_.isFixedCharacteristics) return false;
  for (int32_t c = ePosFL; c <= ePosRR; ++c)
    if (!platform::EqualsIgnoreCase(data_.suspVariableComponentName[Index(c)], o.suspVariableComponentName[Index(c)]))
      return true;
  return false;
}

bool Suspension::DiffersFromSnapshot(const DataComponent& snapshot) const {
  if (IsDifferent(snapshot)) return true;
  // The titles are written whatever the mode and letter case matters to the file system: a change that
  // the comparison passes over is still a change the file would lose.
  const Data& o = static_cast<const Suspension&>(snapshot).data_;
  return data_.bumpRubberComponentName != o.bumpRubberComponentName ||
         data_.suspVariableComponentName != o.suspVariableComponentName;
}

bool Suspension::DataWrite(const std::string& asFilePath) {
  try {
    // Converted geometry is written first, each under a title no file of the project folder has yet, so
    // that the suspension file names what exists. Corners converted from one oldest-format axle share it.
    const std::string folder = wired::ProjectFolder(WiredEnvironment());
    std::map<std::string, std::string> written;  // title on reading -> title written
    for (int32_t c = ePosFL; c <= ePosRR; ++c) {
      if (!suspVariableUnsaved_[Index(c)]) continue;
      std::string& title = data_.suspVariableComponentName[Index(c)];
      const auto done = written.find(title);
      if (done != written.end()) {
        title = done->second;
      } else {
        const std::string free = FreeGeometryTitle(folder, title);
        velmora::SuspVariable& geometry = struts_[Index(c)]->SuspVariable();
        if (!geometry.DataWrite(MLibDataClass::ComponentFilePath(folder, free, "svr"))) return false;
        written.emplace(title, free);
        title = free;
      }
      suspVariableUnsaved_[Index(c)] = false;
    }
  } catch (...) {
    platform::Reraise("Suspension.DataWrite");
  }
  return Component<Suspension>::DataWrite(asFilePath);
}

}  // namespace velmora
