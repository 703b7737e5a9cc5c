// The suspension's check of its settings before a run: travels, preloads, rates, ratios, the chosen
// inventory items and the fixed anti angles, one line per problem.
#include "foundation/MLibDataClass.h"
#include "foundation/MServices.h"
#include "suspension/SuspInventory.h"
#include "suspension/Suspension.h"
#include "utilities/CMathUtils.h"

namespace velmora {

namespace {

using platform::Variant;

// Checks the entered settings and appends a message to the caller's text for each problem found.
// Small helpers wrap the bounds check for values that must be at least zero or above zero, and for
// inventory items looked up by name. The check goes through the corners, then the axles, then the
// settings of the whole suspension, and carries on after a problem so that one pass reports them
// together. It reads the stored settings rather than the struts and changes neither.
constexpr const char* kCrLf = "\r\n";
// The comparison flags are added together: greater-than plus inclusive accepts 0 itself, while
// greater-than alone rejects it.
constexpr int32_t kAtLeast = bku::evcGreaterThan + bku::evcInclusive;
constexpr int32_t kAbove = bku::evcGreaterThan;

// Expects a valid position: a negative number would turn into a huge index.
std::size_t Index(int32_t p) noexcept { return static_cast<std::size_t>(p); }

void CheckAtLeastZero(double value, const std::string& label, std::string& status) {
  MLibDataClass::CheckInBounds(Variant(value), label, status, kAtLeast, Variant(0));
}

void CheckAboveZero(double value, const std::string& label, std::string& status) {
  MLibDataClass::CheckInBounds(Variant(value), label, status, kAbove, Variant(0));
}

void MissingItem(const char* kind, const std::string& name, std::string& status) {
  status += std::string("* The following ") + kind +
            " inventory item was selected but could not be found in the Suspension Inventory component:" + kCrLf +
            name + kCrLf + kCrLf + "This can happen if the component has been edited since the selection was made." +
            kCrLf;
}

// An inventory item chosen by name: its value checked, or the lines saying it cannot be found.
void CheckItem(const InventoryItem* item, const char* kind, const std::string& label, const std::string& name,
               int32_t mode, std::string& status) {
  // The lookup gives null for a name it cannot find, so this test has to come before the value is
  // read.
  if (item == nullptr) {
    MissingItem(kind, name, status);
    return;
  }
  MLibDataClass::CheckInBounds(Variant(item->Value()), label + name, status, mode, Variant(0));
}

}  // namespace

// Text already in status is kept, so the caller decides whether it starts out empty.
void Suspension::Validate(std::string& status) const {
  const Data& d = data_;
  const bool inventory = HasSuspInventory();
  for (int32_t c = ePosFL; c <= ePosRR; ++c) {
    const std::size_t i = Index(c);
    const std::string name = MLibDataClass::PositionName(c, false);
    CheckAtLeastZero(d.bumpTravel[i], "Bump travel ", status);
    CheckAtLeastZero(d.droopTravel[i], "Droop travel " + name + " ", status);
    CheckAtLeastZero(d.damperPreload[i], "Damper preload ", status);
    CheckAtLeastZero(d.verticalInstallationRate[i], "Installation rate " + name + " ", status);
    CheckAtLeastZero(d.springPreload[i], "Spring preload ", status);
    // A preloaded spring leaves no droop travel before it is loose: BuildCorner takes the possible
    // travel as 0 when the preload is not 0, and would cut any droop travel entered.
    if (d.springPreload[i] != 0 && d.droopTravel[i] != 0)
      status += std::string("* Either spring preload or droop travel must be 0") + kCrLf;
    // A corner takes its velocity ratio either from the fixed value or from the named component,
    // so only the source in use is checked.
    if (d.isFixedCharacteristics) {
      CheckAboveZero(d.velocityRatioFixed[i], "Velocity ratio ", status);
    } else if (MServices::BlankIfNone(d.suspVariableComponentName[i]).empty()) {
      status += std::string("* SuspVariable component name is blank ") + kCrLf;
    }
    // With an inventory the rate comes from the chosen item, so the typed-in rate is checked only
    // without one.
    if (inventory) {
      CheckItem(inventory_->FindSpringItem(d.springName[i]), "Spring", "Suspension Inventory spring item: ",
                d.springName[i], kAbove, status);
    } else {
      // Zero is refused at a corner because BuildCorner divides the setup spring force by this
      // rate.
      CheckAboveZero(d.springRate[i], "Spring rate " + name + " ", status);
    }
  }
  // The axles use the same tables as the corners, at their own positions; here the spring entries
  // mean the centre spring.
  for (int32_t m = ePosF; m <= ePosR; ++m) {
    const std::size_t i = Index(m);
    const std::string name = MLibDataClass::PositionName(m, false);
    if (d.isFixedCharacteristics) CheckAboveZero(d.arbRatio[i], "Arb ratio " + name, status);
    CheckAtLeastZero(d.bumpTravel[i], "Bump travel ", status);
    CheckAtLeastZero(d.droopTravel[i], "Droop travel centre " + name, status);
    CheckAtLeastZero(d.droopGapCentre[i], "Droop gap centre " + name, status);
    // Unlike a corner spring, a centre spring may have rate 0, which stands for an axle without
    // one; the inventory branch below allows the same.
    CheckAtLeastZero(d.springRate[i], "Spring rate centre " + name, status);
    CheckAboveZero(d.velocityRatioFixed[i], "Velocity ratio centre" + name, status);
    if (inventory) {
      CheckItem(inventory_->FindARBItem(d.arbName[i]), "ARB", "Suspension Inventory ARB item: ", d.arbName[i], kAtLeast,
                status);
      CheckItem(inventory_->FindSpringItem(d.springName[i]), "Spring", "Suspension Inventory spring item: ",
                d.springName[i], kAtLeast, status);
    } else {
      CheckAtLeastZero(d.arbTorsionalRate[i], "Arb torsional rate " + name, status);
    }
  }
  const struct {
    double value;
    const char* label;
  } antis[] = {{d.antiDiveFixed, "AntiDiveFixed"},
               {d.antiLiftFixed, "AntiLiftFixed"},
               {d.antiRiseFixed, "AntiRiseFixed"},
               {d.antiSquatFixed, "AntiSquatFixed"}};
  // Both limits are allowed, so 89 passes and 90 is reported.
  for (const auto& a : antis)
    MLibDataClass::CheckInBounds(Variant(a.value), a.label, status, bku::evcBetween + bku::evcInclusive, Variant(-89),
                                 Variant(89));
  CheckAboveZero(d.rackRatio, "Rack ratio", status);
}

}  // namespace velmora
