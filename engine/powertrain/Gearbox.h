// The gearbox data module: up to ten change gears with their change speeds and times, the input,
// transfer and final drive pairs, change delay, driveline efficiency and the CVT switch; the ratio
// table derived from the tooth counts and the overall ratio of any gear for the powertrain model.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DataComponent.h"
#include "foundation/FieldAccess.h"
#include "foundation/UnitsClasses.h"
#include "utilities/Common.h"

namespace velmora {

namespace MLibDataClass {
class SelfTestRun;
}

namespace gears {
/// A change gear number, 1 to 10.
constexpr bool ChangeGear(int32_t gear) noexcept { return gear >= 1 && gear <= 10; }
/// Raises 8004843F, source "Gearbox." and the property's name, for a change gear number outside 1 to 10.
[[noreturn]] void RaiseChangeGearNumber(const char* property, int32_t gear);
}  // namespace gears

class Gearbox : public Component<Gearbox> {
public:
  /// Highest number of change gears.
  static constexpr int32_t kMaxChangeGears = 10;
  /// Index of the input pair in the tooth and ratio tables.
  static constexpr int32_t kInputPair = 11;
  /// Index of the transfer pair in the tooth and ratio tables.
  static constexpr int32_t kTransferPair = 12;
  /// Index of the final drive pair in the tooth and ratio tables.
  static constexpr int32_t kFinalDrivePair = 13;

  /// What the gearbox file holds.
  struct Data {
    int32_t changeGearCount = 6;
    double changeDelay = 0;                   ///< [s]
    std::array<int32_t, 11> changeDownRpm{};  ///< gears 1 to 10 [rpm]
    std::array<int32_t, 11> changeUpRpm{};    ///< gears 1 to 10 [rpm]
    std::array<int32_t, 14> teethIn{};        ///< indices 1 to 13
    std::array<int32_t, 14> teethOut{};       ///< indices 1 to 13
    std::array<double, 11> changeTimes{};     ///< gears 1 to 10 [s]; gear 1 unused
    double mechanicalEfficiency = 1;          ///< [fraction]
    bool isCVT = false;
  };
  /// The gearbox file's fields.
  static const FieldList<Data>& Fields();

  /// The values of the change gears (numbered 1 to 10), as their accessors reach them.
  using GearCount = IndexedQuantity<Data, int32_t, 11>;
  using GearTeeth = IndexedQuantity<Data, int32_t, 14>;
  static constexpr GearCount kChangeDownRPM{&Data::changeDownRpm, {}, gears::ChangeGear, gears::RaiseChangeGearNumber,
                                            "ChangeDownRPM"};
  static constexpr GearCount kChangeUpRPM{&Data::changeUpRpm, {}, gears::ChangeGear, gears::RaiseChangeGearNumber,
                                          "ChangeUpRPM"};
  static constexpr GearTeeth kChangeGearTeethIn{&Data::teethIn, {}, gears::ChangeGear, gears::RaiseChangeGearNumber,
                                                "ChangeGearTeethIn"};
  static constexpr GearTeeth kChangeGearTeethOut{&Data::teethOut, {}, gears::ChangeGear, gears::RaiseChangeGearNumber,
                                                 "ChangeGearTeethOut"};
  /// Gear 1 has no change time: it reads 0 and is not set.
  static constexpr IndexedQuantity<Data, double, 11> kChangeTimes{&Data::changeTimes, {eUCTime}, gears::ChangeGear,
                                                                  gears::RaiseChangeGearNumber, "ChangeTimes"};
  static constexpr Quantity<Data> kChangeDelay{&Data::changeDelay, {eUCTime}};
  static constexpr Quantity<Data> kMechanicalEfficiency{&Data::mechanicalEfficiency, {eUCScalar_percent}};

  /// A gearbox at its defaults (six gears, all tooth counts and ratios 1, efficiency 1).
  Gearbox() { Initialise(); }

  /// Change delay, the minimum time in a gear [s].
  double ChangeDelay() const noexcept { return data_.changeDelay; }
  void SetChangeDelay(double value) noexcept { data_.changeDelay = value; }
  /// Engine speed at which gear `anGearNumber` (1 to 10) is changed down [rpm]; error 8004843F outside 1 to 10.
  int32_t ChangeDownRPM(int32_t anGearNumber) const;
  void SetChangeDownRPM(int32_t anGearNumber, int32_t value);
  /// Number of change gears in use.
  int32_t ChangeGearCount() const noexcept { return data_.changeGearCount; }
  /// Sets the number of change gears; error 8004843F above 10 (lower counts are accepted).
  void SetChangeGearCount(int32_t value);
  /// Input-side tooth count of change gear `anGearNumber` (1 to 10); error 8004843F outside 1 to 10.
  int32_t ChangeGearTeethIn(int32_t anGearNumber) const;
  void SetChangeGearTeethIn(int32_t anGearNumber, int32_t value);
  /// Output-side tooth count of change gear `anGearNumber` (1 to 10); error 8004843F outside 1 to 10.
  int32_t ChangeGearTeethOut(int32_t anGearNumber) const;
  void SetChangeGearTeethOut(int32_t anGearNumber, int32_t value);
  /// Time of the change from the gear below into gear `anGearNumber` [s]: 0 for gear 1; error 8004843F outside 1 to 10.
  double ChangeTimes(int32_t anGearNumber) const;
  /// Sets the change time of gear `anGearNumber` (2 to 10) [s]; error 8004843F for other gears.
  void SetChangeTimes(int32_t anGearNumber, double value);
  /// Engine speed at which gear `anGearNumber` (1 to 10) is changed up [rpm]; error 8004843F outside 1 to 10.
  int32_t ChangeUpRPM(int32_t anGearNumber) const;
  void SetChangeUpRPM(int32_t anGearNumber, int32_t value);
  /// Teeth in of the final drive pair.
  int32_t FinalDriveTeethIn() const noexcept { return data_.teethIn[kFinalDrivePair]; }
  void SetFinalDriveTeethIn(int32_t value) noexcept { data_.teethIn[kFinalDrivePair] = value; }
  /// Teeth out of the final drive pair.
  int32_t FinalDriveTeethOut() const noexcept { return data_.teethOut[kFinalDrivePair]; }
  void SetFinalDriveTeethOut(int32_t value) noexcept { data_.teethOut[kFinalDrivePair] = value; }
  /// Teeth in of the input pair.
  int32_t InputGearTeethIn() const noexcept { return data_.teethIn[kInputPair]; }
  void SetInputGearTeethIn(int32_t value) noexcept { data_.teethIn[kInputPair] = value; }
  /// Teeth out of the input pair.
  int32_t InputGearTeethOut() const noexcept { return data_.teethOut[kInputPair]; }
  void SetInputGearTeethOut(int32_t value) noexcept { data_.teethOut[kInputPair] = value; }
  /// True when the gearbox is a continuously variable transmission (Initialise leaves it as it is).
  bool IsCVT() const noexcept { return data_.isCVT; }
  void SetIsCVT(bool value) noexcept { data_.isCVT = value; }
  /// Mechanical efficiency of the driveline [fraction, 1 = 100 %].
  double MechanicalEfficiency() const noexcept { return data_.mechanicalEfficiency; }
  void SetMechanicalEfficiency(double value) noexcept { data_.mechanicalEfficiency = value; }
  /// Rebuilds the ratio table from the tooth counts (teeth out / teeth in; 0 when either is below 1).
  void Refresh() override;
  /// Teeth in of the transfer pair.
  int32_t TransferTeethIn() const noexcept { return data_.teethIn[kTransferPair]; }
  void SetTransferTeethIn(int32_t value) noexcept { data_.teethIn[kTransferPair] = value; }
  /// Teeth out of the transfer pair.
  int32_t TransferTeethOut() const noexcept { return data_.teethOut[kTransferPair]; }
  void SetTransferTeethOut(int32_t value) noexcept { data_.teethOut[kTransferPair] = value; }
  /// "Gearbox".
  const char* Name() const override { return "Gearbox"; }

  // --- engine-internal operations ---
  /// The ratio table's entry at the whole number nearest to index + 0.1 (halves to even), as of the
  /// last Refresh; error 9 outside 0 to 13.
  double Ratio(double index) const;
  /// Engine speed over wheel speed in gear g = nearest whole number to gear + 0.1 (halves to even):
  /// input × gear × transfer × final drive ratio, as of the last Refresh; error 9 outside 0 to 13.
  double OverallRatio(double gear) const;

  // --- self-tests ---
  /// Write-and-read-back test of the sample gearbox against "ref self test gearbox.gbx".
  void TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const;
  /// The sample gearbox of the self-tests.
  static std::unique_ptr<Gearbox> CreateSampleGearbox();

protected:
  std::string_view CurrentVersion() const override { return "GEARBOX 2.3"; }
  bool StateLetReadsTextAlone() const override { return true; }
  /// An object is as a new one once initialised unless it keeps the CVT switch on (its reset keeps it).
  const std::string* InitialisedState() const override {
    return !data_.isCVT ? &InitialisedStateOf<Gearbox>() : nullptr;
  }
  std::vector<std::string> CompatibleVersions() const override {
    return {"GEARBOX 2.0", "GEARBOX 2.1", "GEARBOX 2.2"};
  }
  void ResetData() override;
  /// A file read depends on the file's text alone: its data replaced whole, the CVT switch of a new gearbox.
  bool KeepsReads() const override { return true; }
  void Validate(std::string& problems) const override;
  int DashCount() const override { return 16; }

private:
  /// Whole-number index of a loosely typed gear or pair number; error 9 outside 0 to 13.
  static int32_t RatioIndex(double value, const char* procedure);

  friend class Component<Gearbox>;
  Data data_;
  std::array<double, 14> ratio_{};  ///< derived: 1 to 10 gears, 11 input, 12 transfer, 13 final drive
};

static_assert(gears::ChangeGear(Gearbox::kMaxChangeGears) && !gears::ChangeGear(Gearbox::kMaxChangeGears + 1),
              "the change gear rule follows the highest number of change gears");

}  // namespace velmora
