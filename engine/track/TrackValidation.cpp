// Whether a track is fit for a run: its counts and limits, then element by element its geometry,
// grip, grade, bank, gear and energy-function onsets.
#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/MLibDataClass.h"
#include "platform/Numbers.h"
#include "platform/Variant.h"
#include "track/Track.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

// Onset bits of the energy function.
constexpr int32_t kOnsetBoost = 1;
// Value 2 has no constant because no energy-data test below depends on it; it is still accepted as
// a valid single onset.
constexpr int32_t kOnsetRegen = 4;
constexpr int32_t kOnsetMotorControl = 8;
constexpr int32_t kOnsetPriority = 16;

// The onset value: the energy function rounded (halves to even), the remainder of 1000 with its sign.
int32_t OnsetValue(double energyFunction) { return platform::ToLongRounded(energyFunction) % 1000; }

}  // namespace

// Appends to problems and never clears it, so the caller's earlier text stays. The checks before
// the loop all run and can each add a line. Inside the loop, a geometry, grip, grade, bank or gear
// failure returns at once, which also leaves that element's energy data and all later elements
// unchecked, while energy problems accumulate from element to element.
void Track::Validate(std::string& problems) const {
  using platform::Variant;
  MLibDataClass::CheckInBounds(Variant(data_.elementCount), "Number of Track elements", problems, bku::evcGreaterThan,
                               Variant(0));
  // The resolution must be at least 1000; as a whole number that is "greater than 999", which is what
  // the message then says.
  MLibDataClass::CheckInBounds(Variant(data_.resolution), "Resolution", problems, bku::evcGreaterThan, Variant(999));
  MLibDataClass::CheckInBounds(Variant(data_.startElement), "Start Element", problems, bku::evcGreaterThan, Variant(0));
  // The count guard keeps an empty track from also being reported here. With 3 elements, start
  // element 3 passes and 4 is reported.
  if (data_.elementCount > 0 && data_.startElement > data_.elementCount)
    problems += "* Start Element " + std::to_string(data_.startElement) + " is beyond the last Track element (" +
                std::to_string(data_.elementCount) + ")" + kCrLf;
  if (data_.useOfficialTrackLength)
    MLibDataClass::CheckInBounds(Variant(data_.trackLengthOfficial), "Official track length ", problems,
                                 bku::evcGreaterThan + bku::evcInclusive, Variant(0));
  // Without elements there is no row 0 to read, so the table checks must stay below this return.
  if (data_.elementCount <= 0) return;

  // Element 1 has no previous row to compare with, so its length is tested here against the
  // origin. A failure does not return, and the loop still runs.
  if (data_.elementTable(0, eColX) == 0.0 && data_.elementTable(0, eColY) == 0.0)
    problems += std::string("* X and Y values for element 1 are 0. X and Y values define the endpoint of the element "
                            "and X and/or Y must be non-zero for element 1 (whose start point is X=0,Y=0).") +
                kCrLf;

  const platform::VariantArray motorControlModes =
      platform::VariantArray::FromList({Variant(1), Variant(2), Variant(3)});
  for (int32_t i = 1; i <= data_.elementCount; ++i) {
    // Table rows count from 0, while the messages number elements from 1.
    const int32_t r = i - 1;
    const std::string n = std::to_string(i);
    // The first failing test of geometry, grip, grade, bank or gear ends the element checks.
    if (i >= 2 && data_.elementTable(r, eColX) == data_.elementTable(r - 1, eColX) &&
        data_.elementTable(r, eColY) == data_.elementTable(r - 1, eColY)) {
      problems += "* One or more element lengths are 0 (element " + n + "). Check element X, Y values" + kCrLf;
      return;
    }
    // The negated comparison also catches NaN, which a test for <= 0 would let through.
    if (!(data_.elementTable(r, eColGrip) > 0.0)) {
      problems += "* One or more element grip modifiers are 0 (element " + n +
                  "). Grip modifier values must be greater than 0" + kCrLf;
      return;
    }
    // The absolute value covers downhill as well as uphill; exactly 30 passes.
    if (std::fabs(data_.elementTable(r, eColGrade)) > 30.0) {
      problems += "* One or more element gradients are greater than 30 degrees (element " + n +
                  "). This is unlikely to be correct." + kCrLf;
      return;
    }
    if (std::fabs(data_.elementTable(r, eColBank)) > 90.0) {
      problems += "* One or more element bank angles are greater than 90 degrees (element " + n +
                  "). This is unlikely to be correct." + kCrLf;
      return;
    }
    // Gear 0 is accepted.
    if (data_.elementTable(r, eColGear) < 0.0) {
      problems += "* One or more element gears is less than 0 (element " + n + "). This is unlikely to be correct." +
                  kCrLf;
      return;
    }

    // Thousands are dropped before the bits are read: 2004 gives 4, a regen onset.
    const int32_t onset = OnsetValue(data_.elementTable(r, eColEnergyFunction));
    // 0 means no onset and is not reported. A combination such as 5 is reported, then still goes
    // through both the boost and regen tests below, so one element can add several lines.
    if (onset > 0 && onset != 1 && onset != 2 && onset != 4 && onset != 8 && onset != 16)
      problems += "* Energy function at element " + n + " should only contain a single function onset" + kCrLf;
    const double data = data_.elementTable(r, eColEnergyData);
    if (onset & kOnsetBoost) {
      if (!(data > 0.0)) problems += "* Energy data for boost onset at element " + n + " should be > 0" + kCrLf;
    }
    // The required sign follows the demand type: -50 passes as a torque demand but is reported as
    // a power demand.
    if (onset & kOnsetRegen) {
      if (data_.useRegenTorqueDemand) {
        if (!(data < 0.0)) problems += "* Energy data for regen torque onset at element " + n + " should be < 0" + kCrLf;
      } else if (!(data > 0.0)) {
        problems += "* Energy data for regen power onset at element " + n + " should be > 0" + kCrLf;
      }
    }
    if (onset & kOnsetMotorControl)
      MLibDataClass::CheckOneOf(Variant(data), "Energy data for motor control onset at element " + n, problems,
                                motorControlModes);
    if (onset & kOnsetPriority) {
      if (!(data > 0.0)) problems += "* Energy data for priority level onset at element " + n + " should be > 0" + kCrLf;
    }
  }
}

}  // namespace velmora
