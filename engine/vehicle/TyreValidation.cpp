// The tyre's validation report, its comparison with another tyre within the tolerances of the tyre
// data, and its unsaved-change test, each handed to the external tyre library under full external use.
#include <string>

#include "external/ExternalLibraries.h"
#include "external/ModuleEventLinks.h"
#include "external/ComponentEnvironment.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "utilities/CMathUtils.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora {

namespace {

using platform::Variant;

// Judges a tyre in three ways: whether its data are valid, whether it differs from another tyre
// and whether it has unsaved changes. Under full external use the library holds the answers, and
// the tyre's own tables and the base class are bypassed. Otherwise validation picks which internal
// checks apply and adds its findings to one problem text, while the other two questions go to the
// base class. A saved state links the last two: it is renewed when the library reports a corner
// clean and serves as the reference once the tyre is detached.
constexpr const char* kCrLf = "\r\n";
constexpr int32_t kGreater = bku::evcGreaterThan;
// The inclusive flag is added to a direction, so with limit 0 a value of 0 passes kAtLeast but
// fails kGreater.
constexpr int32_t kAtLeast = bku::evcGreaterThan + bku::evcInclusive;
constexpr int32_t kLess = bku::evcLessThan;
constexpr int32_t kAtMost = bku::evcLessThan + bku::evcInclusive;
constexpr int32_t kWithin = bku::evcBetween + bku::evcInclusive;

/// The ordinary text of a real in a label.
std::string Text(double v) { return platform::NumberText(v); }

}  // namespace

// --- validation ---------------------------------------------------------------------------------------

void Tyre::Validate(std::string& problems) const {
  // The library's status text is appended whatever the call returns, and none of the tyre's own
  // tables are checked.
  if (fullAltUse_) {
    std::string status;
    Library().GetIsValid(Client(), corner_, status);
    problems += status;
    return;
  }
  // A tyre without an owner, or whose set no event has wired, counts as one whose event does not
  // use the external model.
  const ModuleEventLinks* links = owner_ != nullptr ? owner_->EventLinks() : nullptr;
  const bool eventUsesAltTyre = links != nullptr && links->altTyreUse;
  if (eventUsesAltTyre && !partialAltUse_) {
    if (!wired::LibraryAvailable(WiredEnvironment(), eModelLibraryTyre)) {
      problems += std::string("* External Tyre module is not available") + kCrLf;
      return;
    }
    // The library answers for none of this tyre's data: an available library does not make it valid.
    ValidateInternal(problems, false);
    return;
  }
  // Partial checks need both the event's switch and interface version 200; with any other version
  // the tyre's own loss coefficient and rolling radius are checked instead.
  ValidateInternal(problems, eventUsesAltTyre && InterfaceVersion() == 200);
}

// Adds problems without stopping at the first, so one call can report faults from several tables.
// The caller's partialChecks decides whether the external radius model or the tyre's own rolling
// data is examined.
void Tyre::ValidateInternal(std::string& problems, bool partialChecks) const {
  const Data& d = data_;
  const auto check = [&problems](double value, const std::string& label, int32_t mode, double limit) {
    MLibDataClass::CheckInBounds(Variant(value), label, problems, mode, Variant(limit));
  };
  const auto checkCount = [&problems](int32_t value, const std::string& label, int32_t limit) {
    MLibDataClass::CheckInBounds(Variant(value), label, problems, kGreater, Variant(limit));
  };

  // Scalars and counts.
  if (d.isFixedSpringRate) {
    check(SpringRate(eUCSpringRate_N_per_mm), "Tyre spring rate", kGreater, 0);
  } else {
    checkCount(d.loadedRadiusCounts.rows, "No of speeds", 0);
  }
  const TableCounts& lf = d.lateralForceCounts;
  // The limit itself fails: one slip angle is reported and two pass, whereas a single load or
  // camber is enough.
  checkCount(lf.rows, "No of slip angles", 1);
  checkCount(lf.cols, "No of vertical loads", 0);
  checkCount(lf.pages, "No of cambers", 0);
  if (d.isFixedFEShapeFactor) {
    check(d.feShapeFactorFixed, "Fixed shape factor", kGreater, 0);
  } else {
    // Row 0 and column 0 hold the slip angles and vertical loads, so the factors start at (1, 1)
    // and the ordinates serve only as labels.
    const platform::DoubleArray& t = d.shapeFactor;
    for (int32_t i = 1; i <= d.shapeFactorCounts.rows; ++i)
      for (int32_t j = 1; j <= d.shapeFactorCounts.cols; ++j)
        check(t(i, j),
              "Shape Factor table value " + Text(t(i, j)) + "(Vertical Load=" + Text(t(i, 0)) +
                  ", Slip Angle=" + Text(t(0, j)) + ")",
              kGreater, 0);
  }

  // Lateral-force ordinates: cambers, vertical loads and slip angles must rise.
  const platform::DoubleArray& f = d.lateralForce;
  // Starts at the second page because each camber is compared with the one before; a single camber
  // has nothing to rise from.
  for (int32_t k = 2; k <= lf.pages; ++k)
    check(f(0, 0, k), "Camber ordinate value " + Text(f(0, 0, k)), kGreater, f(0, 0, k - 1));
  for (int32_t k = 1; k <= lf.pages; ++k) {
    // The first load is compared with 0 and later ones with their left neighbour: loads 1000,
    // 3000, 2000 fail at the third, and a first load of 0 fails too.
    for (int32_t m = 1; m <= lf.cols; ++m)
      check(f(0, m, k), "Vertical Load ordinate value " + Text(f(0, m, k)), kGreater, m == 1 ? 0.0 : f(0, m - 1, k));
  }
  for (int32_t k = 1; k <= lf.pages; ++k)
    for (int32_t i = 2; i <= lf.rows; ++i)
      check(f(i, 0, k), "Slip Angle ordinate value " + Text(f(i, 0, k)), kGreater, f(i - 1, 0, k));

  // Loaded-radius table.
  if (!d.isFixedSpringRate) {
    // This table counts only without a fixed spring rate. Pages are cambers, rows speeds and
    // columns vertical loads, with the ordinates at index 0.
    const platform::DoubleArray& r = d.loadedRadius;
    const TableCounts& n = d.loadedRadiusCounts;
    for (int32_t k = 1; k <= n.pages; ++k) {
      const std::string camber = Text(r(0, 0, k));
      if (k >= 2) check(r(0, 0, k), "Loaded radius table Camber ordinate value " + camber, kGreater, r(0, 0, k - 1));
      for (int32_t l = 1; l <= n.rows; ++l) {
        const std::string speed = Text(r(l, 0, k));
        if (l >= 2) check(r(l, 0, k), "Loaded radius table Speed ordinate value " + speed, kGreater, r(l - 1, 0, k));
        for (int32_t m = 1; m <= n.cols; ++m) {
          if (m == 1) {
            // Both inclusive limits are 0, so the first load must be exactly 0, unlike in the
            // lateral-force table, where it must be above 0.
            MLibDataClass::CheckInBounds(
                Variant(r(0, 1, k)),
                "Loaded radius table first Vertical Load ordinate value (Camber=" + camber + ", Speed=" + speed + ",)",
                problems, kWithin, Variant(0.0), Variant(0.0));
          } else {
            // Later loads need only be above 0 here; they are not compared with their neighbours.
            // The load row belongs to the camber page, so it is tested again for each speed.
            check(r(0, m, k),
                  "Loaded radius table Vertical Load ordinate value index " + std::to_string(m) + " (Camber=" + camber +
                      ", Speed=" + speed + ",)",
                  kGreater, 0);
          }
          check(r(l, m, k),
                "Loaded radius table radius value " + Text(r(l, m, k)) + " (" + "Camber=" + camber + ", Speed=" + speed +
                    ", Vert Load=" + Text(r(0, m, k)) + ") ",
                kGreater, 0);
        }
      }
    }
  }

  // The external radius model (partial use) or the tyre's own loss coefficient and rolling radius.
  if (partialChecks) {
    if (!wired::LibraryAvailable(WiredEnvironment(), eModelLibraryTyre)) {
      problems += std::string("* External Tyre module is not available") + kCrLf;
    } else {
      if (d.loadedRadiusComponentName.empty())
        problems += std::string("* Loaded radius data file name must be provided when using alternative radius model.") + kCrLf;
      // The library is asked by corner, so a tyre whose corner is still 0 skips the query. Its
      // status is added only when it answers false.
      if (corner_ != 0) {
        std::string status;
        if (!Library().GetIsValid(Client(), corner_, status)) problems += kCrLf + status;
      }
    }
  } else {
    // The loss coefficient must be zero or negative: -0.01 passes and 0.01 is reported.
    check(d.feLossCoefficient, "Loss coefficient", kAtMost, 0);
    if (d.isFixedRollingRadius) {
      check(RollingRadius(eUCDisplacement_mm), "Rolling radius", kGreater, 0);
    } else {
      const platform::DoubleArray& r = d.rollingRadiusTable;
      const TableCounts& n = d.rollingRadiusCounts;
      for (int32_t k = 1; k <= n.pages; ++k) {
        const std::string camber = Text(r(0, 0, k));
        if (k >= 2) check(r(0, 0, k), "Rolling radius table Camber ordinate value " + camber, kGreater, r(0, 0, k - 1));
        for (int32_t l = 1; l <= n.rows; ++l) {
          const std::string speed = Text(r(l, 0, k));
          if (l >= 2) check(r(l, 0, k), "Rolling radius table Speed ordinate value " + speed, kGreater, r(l - 1, 0, k));
          for (int32_t m = 1; m <= n.cols; ++m) {
            // Loads are checked from the second column on, but the radii of the first column are
            // checked as well.
            if (m >= 2)
              check(r(0, m, k),
                    "Rolling radius table Vertical Load ordinate value index " + std::to_string(m) + " (Camber=" +
                        camber + ", Speed=" + speed + ",)",
                    kGreater, 0);
            check(r(l, m, k),
                  "Rolling radius table radius value " + Text(r(l, m, k)) + " (" + "Camber=" + camber +
                      ", Speed=" + speed + ", Vert Load=" + Text(r(0, m, k)) + ") ",
                  kGreater, 0);
          }
        }
      }
    }
  }

  // Only the upper side is bounded, and strictly: 0.02 passes while 0.1 is reported.
  check(d.rollingResistanceCoeff, "Rolling resistance coeff", kLess, 0.1);
  check(d.slipRatioFixed, "Slip ratio", kAtLeast, 0);
  check(d.slipAngleModifier, "Slip angle modifier", kGreater, 0);

  // Aligning-torque ordinates: the first page that does not rise ends each check.
  const platform::DoubleArray& at = d.aligningTorque;
  // Leaving this loop early does not skip the vertical load loop below, so each kind of ordinate
  // can be reported once.
  for (int32_t k = 1; k <= d.aligningTorqueCounts.pages; ++k)
    if (!MLibDataClass::CheckPageColumnMonotonic(at, 0, k, 1, bku::emsPositive, "Aligning Torque Slip Angle ordinates",
                                                 problems))
      break;
  for (int32_t k = 1; k <= d.aligningTorqueCounts.pages; ++k)
    if (!MLibDataClass::CheckPageRowMonotonic(at, 0, k, 1, bku::emsPositive, "Aligning Torque Vertical Load ordinates",
                                              problems))
      break;
}

// --- comparison ------------------------------------------------------------------------------------------

bool Tyre::IsDifferent(const DataComponent& aoRefObject) const {
  if (!fullAltUse_) return DataComponent::IsDifferent(aoRefObject);
  try {
    // The pointer form of the cast gives null for another component type, which is raised as a
    // type mismatch and passes through the handler below.
    const Tyre* other = dynamic_cast<const Tyre*>(&aoRefObject);
    if (other == nullptr) platform::Raise(platform::err::kTypeMismatch, "", "Compared with an object that is no Tyre");
    // A detached tyre compares switch and state itself; otherwise the library's dirty answer for
    // this corner decides, and the other tyre serves only for the type check.
    if (IsDetached()) return AltTyreUse() != other->AltTyreUse() || State() != other->State();
    return Library().GetIsDirty(Client(), corner_);
  } catch (...) {
    platform::Reraise("Tyre.IsDifferent");
  }
}

// --- dirtiness ---------------------------------------------------------------------------------------------

bool Tyre::IsDirty() const {
  if (!fullAltUse_) return DataComponent::IsDirty();
  if (!IsDetached()) {
    // A clean answer also stores the current state, so this const call has a side effect: the
    // snapshot stays at the last state seen clean and becomes the reference after detaching.
    if (Library().GetIsDirty(Client(), corner_)) return true;
    altSnapshot_ = State();
    return false;
  }
  // Rebuilds the last clean tyre from the snapshot. It takes over this tyre's switch, so that
  // IsDifferent, which also compares switches, is left to decide on the state.
  Tyre saved;
  saved.SetEnvironment(WiredEnvironment());
  saved.SetAltTyreUse(AltTyreUse());
  saved.SetState(altSnapshot_);
  return IsDifferent(saved);
}

void Tyre::SetIsDirty(bool abIsDirty) {
  // Under full external use the request is ignored, because IsDirty then takes its answer from the
  // library or the snapshot and not from the base class's flag.
  if (fullAltUse_) return;
  DataComponent::SetIsDirty(abIsDirty);
}

}  // namespace velmora
