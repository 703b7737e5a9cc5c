// The gearbox data module: properties and their limits, the ratio table, comparison, the
// "GEARBOX 2.3" file text (2.0 to 2.2 read), the validity check and the self-test.
#include "powertrain/Gearbox.h"

#include <algorithm>
#include <cmath>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

/// Raises 8004843F: a change gear number must lie between first and 10.
[[noreturn]] void RaiseGearNumber(int32_t first, const char* property) {
  platform::Raise(err::kArgumentOutOfRange, std::string("Gearbox.") + property,
                  "Change gear number must be between " + std::to_string(first) + " and " +
                      std::to_string(Gearbox::kMaxChangeGears));
}

/// Raises 8004843F when a change gear number lies outside first to 10.
void CheckGearNumber(int32_t gear, int32_t first, const char* property) {
  if (gear < first || gear > Gearbox::kMaxChangeGears) RaiseGearNumber(first, property);
}

/// The values of a list field; error 9 naming the field when it is missing or holds fewer than
/// lastIndex + 1 values.
std::vector<double> FieldValues(bku::CFileStream& fs, const std::string& name, int32_t lastIndex) {
  if (!fs.FieldExists(name)) platform::Raise(platform::err::kSubscriptOutOfRange, "", "The field \"" + name + "\" is missing");
  std::vector<double> values = MLibDataClass::ReadNumberList(fs, name);
  if (static_cast<int32_t>(values.size()) < lastIndex + 1) {
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + name + "\" holds " + std::to_string(values.size()) + " values where " +
                        std::to_string(lastIndex + 1) + " are needed");
  }
  return values;
}

/// The whole number a file value stands for (halves to even); error 6 naming the field beyond a whole number's range.
int32_t WholeValue(double v, const std::string& field) {
  if (!(v > -2147483648.5 && v < 2147483647.5))
    platform::Raise(platform::err::kOverflow, "", "The field \"" + field + "\" holds a number beyond a whole number's range");
  return platform::ToLongRounded(v);
}

/// Appends a problem line naming a gear or pair: the number takes the place of a sign.
void AddGearLine(std::string& problems, const char* what, int32_t index) {
  problems += std::string("* ") + what + " for ratio " + platform::SignedNumberText(index) + " must be greater than 0" + kCrLf;
}

}  // namespace

void gears::RaiseChangeGearNumber(const char* property, int32_t) { RaiseGearNumber(1, property); }

// --- properties ---------------------------------------------------------------------------------

int32_t Gearbox::ChangeDownRPM(int32_t anGearNumber) const { return kChangeDownRPM.Held(data_, anGearNumber); }

void Gearbox::SetChangeDownRPM(int32_t anGearNumber, int32_t value) { kChangeDownRPM.SetHeld(data_, anGearNumber, value); }

void Gearbox::SetChangeGearCount(int32_t value) {
  if (value > kMaxChangeGears) {
    platform::Raise(err::kArgumentOutOfRange, "Gearbox.ChangeGearCount",
                    "Change gear number count must be less than or equal to " + std::to_string(kMaxChangeGears));
  }
  data_.changeGearCount = value;
}

int32_t Gearbox::ChangeGearTeethIn(int32_t anGearNumber) const { return kChangeGearTeethIn.Held(data_, anGearNumber); }

void Gearbox::SetChangeGearTeethIn(int32_t anGearNumber, int32_t value) {
  kChangeGearTeethIn.SetHeld(data_, anGearNumber, value);
}

int32_t Gearbox::ChangeGearTeethOut(int32_t anGearNumber) const { return kChangeGearTeethOut.Held(data_, anGearNumber); }

void Gearbox::SetChangeGearTeethOut(int32_t anGearNumber, int32_t value) {
  kChangeGearTeethOut.SetHeld(data_, anGearNumber, value);
}

double Gearbox::ChangeTimes(int32_t anGearNumber) const {
  const double held = kChangeTimes.Held(data_, anGearNumber);
  return anGearNumber == 1 ? 0 : held;
}

void Gearbox::SetChangeTimes(int32_t anGearNumber, double value) {
  CheckGearNumber(anGearNumber, 2, "ChangeTimes");
  kChangeTimes.SetHeld(data_, anGearNumber, value);
}

int32_t Gearbox::ChangeUpRPM(int32_t anGearNumber) const { return kChangeUpRPM.Held(data_, anGearNumber); }

void Gearbox::SetChangeUpRPM(int32_t anGearNumber, int32_t value) { kChangeUpRPM.SetHeld(data_, anGearNumber, value); }

// --- derived ratios -----------------------------------------------------------------------------

void Gearbox::Refresh() {
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kFinalDrivePair); ++i) {
    ratio_[i] = (data_.teethIn[i] >= 1 && data_.teethOut[i] >= 1)
                    ? static_cast<double>(data_.teethOut[i]) / static_cast<double>(data_.teethIn[i])
                    : 0.0;
  }
}

int32_t Gearbox::RatioIndex(double value, const char* procedure) {
  const double whole = platform::RoundHalfEven(value + 0.1);
  if (!(whole >= 0 && whole <= kFinalDrivePair)) {
    platform::Raise(platform::err::kSubscriptOutOfRange, std::string("Gearbox.") + procedure);
  }
  return static_cast<int32_t>(whole);
}

double Gearbox::Ratio(double index) const { return ratio_[static_cast<std::size_t>(RatioIndex(index, "Ratio"))]; }

double Gearbox::OverallRatio(double gear) const {
  const std::size_t g = static_cast<std::size_t>(RatioIndex(gear, "OverallRatio"));
  return ((ratio_[kInputPair] * ratio_[g]) * ratio_[kTransferPair]) * ratio_[kFinalDrivePair];
}

// --- defaults, file text, comparison ------------------------------------------------------------

void Gearbox::ResetData() {
  // IsCVT is left as it is: a gearbox that is initialised again keeps its switch.
  const bool isCVT = data_.isCVT;
  Component<Gearbox>::ResetData();
  data_.isCVT = isCVT;
  data_.teethIn.fill(1);
  data_.teethOut.fill(1);
  data_.teethIn[0] = data_.teethOut[0] = 0;
  ratio_.fill(0);
}

namespace {

using Data = Gearbox::Data;

// Refused above ten as soon as it is read: the gear lists after it are read for each gear it counts.
void CheckGearCount(const Data& d) {
  if (d.changeGearCount > Gearbox::kMaxChangeGears) {
    platform::Raise(err::kArgumentOutOfRange, "Gearbox.ChangeGearCount",
                    "Change gear number count must be less than or equal to " + std::to_string(Gearbox::kMaxChangeGears));
  }
}

// One "RATIO n" field per gear in use: 0, teeth in, teeth out, change-up and change-down speed, change
// time (gear 1 has no change time).
void WriteGears(const Data& d, bku::CFileStream& fs) {
  using platform::Variant;
  for (int32_t g = 1; g <= d.changeGearCount; ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    const Variant changeTime = g == 1 ? Variant(std::string()) : Variant(d.changeTimes[i]);
    fs.AddField("RATIO" + platform::SignedNumberText(g),
                Variant::List({Variant(0), Variant(d.teethIn[i]), Variant(d.teethOut[i]), Variant(d.changeUpRpm[i]),
                               Variant(d.changeDownRpm[i]), changeTime}));
  }
}

// The input, transfer and final-drive pairs as "OTHER 1" to 3: 0, teeth in, teeth out.
void WritePairs(const Data& d, bku::CFileStream& fs) {
  using platform::Variant;
  for (int32_t pair = 1; pair <= 3; ++pair) {
    const std::size_t i = static_cast<std::size_t>(pair + 10);
    fs.AddField("OTHER" + platform::SignedNumberText(pair),
                Variant::List({Variant(0), Variant(d.teethIn[i]), Variant(d.teethOut[i])}));
  }
}

void ReadGears(Data& d, const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  // Before 2.2 one change time served all gears.
  const bool singleChangeTime = !context.VersionHolds("2.2", nullptr);
  double commonChangeTime = 0;
  if (singleChangeTime) MLibDataClass::ReadNumberField(fs, "CHANGE TIME", commonChangeTime);
  for (int32_t g = 1; g <= d.changeGearCount; ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    const std::string name = "RATIO" + platform::SignedNumberText(g);
    const bool readsChangeTime = g >= 2 && !singleChangeTime;
    const std::vector<double> values = FieldValues(fs, name, readsChangeTime ? 5 : 3);
    d.teethIn[i] = WholeValue(values[1], name);
    d.teethOut[i] = WholeValue(values[2], name);
    d.changeUpRpm[i] = WholeValue(values[3], name);
    // A field that ends after one speed gives it to both change speeds.
    d.changeDownRpm[i] = WholeValue(values.size() == 4 ? values[3] : values[4], name);
    if (g >= 2) d.changeTimes[i] = readsChangeTime ? values[5] : commonChangeTime;
  }
}

void ReadPairs(Data& d, const ReadContext& context) {
  // From 2.3 on the pairs stand under OTHER 1 to 3, before under OTHER 8 to 10.
  const bool pairsFromOne = context.VersionHolds("2.3", nullptr);
  for (int32_t index = Gearbox::kInputPair; index <= Gearbox::kFinalDrivePair; ++index) {
    const std::size_t i = static_cast<std::size_t>(index);
    const std::string name = "OTHER" + platform::SignedNumberText(pairsFromOne ? index - 10 : index - 3);
    const std::vector<double> values = FieldValues(context.stream, name, 2);
    d.teethIn[i] = WholeValue(values[1], name);
    d.teethOut[i] = WholeValue(values[2], name);
  }
}

bool GearsDiffer(const Data& a, const Data& b) {
  for (int32_t g = 1; g <= a.changeGearCount; ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    if (a.changeUpRpm[i] != b.changeUpRpm[i] || a.changeDownRpm[i] != b.changeDownRpm[i] ||
        a.teethIn[i] != b.teethIn[i] || a.teethOut[i] != b.teethOut[i])
      return true;
    if (g >= 2 && MLibDataClass::NumbersDiffer(a.changeTimes[i], b.changeTimes[i], 5)) return true;
  }
  return false;
}

bool PairsDiffer(const Data& a, const Data& b) {
  for (int32_t index = Gearbox::kInputPair; index <= Gearbox::kFinalDrivePair; ++index) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (a.teethIn[i] != b.teethIn[i] || a.teethOut[i] != b.teethOut[i]) return true;
  }
  return false;
}

}  // namespace

const FieldList<Gearbox::Data>& Gearbox::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      F::Number("CHANGE DELAY", kChangeDelay).Compare(5).Caption("&Min time in gear:").Decimals(3).UnitsLabel("s"),
      F::Number("P EFF", kMechanicalEfficiency).Compare(5).AbsentReads(0).Caption("Overall  &efficiency:").Decimals(0)
          .Check(FieldCheck::AboveUpTo(0, 1)),
      // A file without the count has one gear. The check is that of a gearbox of change gears (not a CVT).
      F::Integer("N CHANGE RATIOS", &Data::changeGearCount).AbsentReads(1).CheckedWith(CheckGearCount)
          .Caption("&Number of ratios:").Check(FieldCheck::Within(1, kMaxChangeGears)),
      F::Flag("IS CVT", &Data::isCVT).Caption("Use &continuously variable transmission"),
      // Custom: one field per gear in use holds that gear's list of values (older files one change time).
      F::Custom("RATIO 1", WriteGears, ReadGears, GearsDiffer),
      // Custom: each pair's teeth stand as a list in one field, numbered 8 to 10 before 2.3.
      F::Custom("OTHER 1", WritePairs, ReadPairs, PairsDiffer),
  };
  return fields;
}

// --- validity -----------------------------------------------------------------------------------

void Gearbox::Validate(std::string& problems) const {
  if (!(data_.mechanicalEfficiency > 0)) {
    problems += std::string("* Mechanical efficiency must be greater than 0") + kCrLf;
  } else if (data_.mechanicalEfficiency > 1) {
    // An efficiency above 1 would make the driveline create thrust.
    problems += std::string("* Mechanical efficiency must not be greater than 1") + kCrLf;
  }
  if (data_.isCVT) return;
  if (data_.changeGearCount < 1) problems += std::string("* Number of change gears must be greater than 0") + kCrLf;
  // More gears than the tables hold cannot be read or set; a count written in place is told too.
  if (data_.changeGearCount > kMaxChangeGears)
    problems += "* Number of change gears must not be greater than " + std::to_string(kMaxChangeGears) + kCrLf;
  for (int32_t g = 1; g <= std::min(data_.changeGearCount, kMaxChangeGears); ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    if (data_.changeDownRpm[i] < 1) AddGearLine(problems, "Change Down RPM", g);
    // The top gear in use has no gear to change up into; everything else about it is checked.
    if (g < data_.changeGearCount && data_.changeUpRpm[i] < 1) AddGearLine(problems, "Change Up RPM", g);
    if (data_.teethIn[i] < 1) AddGearLine(problems, "Teeth In", g);
    if (data_.teethOut[i] < 1) AddGearLine(problems, "Teeth out", g);
  }
  for (int32_t index = kInputPair; index <= kFinalDrivePair; ++index) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (data_.teethIn[i] < 1) AddGearLine(problems, "Teeth In", index);
    if (data_.teethOut[i] < 1) AddGearLine(problems, "Teeth out", index);
  }
}

// --- self-test ----------------------------------------------------------------------------------

std::unique_ptr<Gearbox> Gearbox::CreateSampleGearbox() {
  auto g = std::make_unique<Gearbox>();
  for (int32_t gear = 2; gear <= 7; ++gear) g->SetChangeTimes(gear, 0.1);
  g->SetChangeGearCount(6);
  g->SetChangeDelay(0.2);
  g->SetMechanicalEfficiency(0.9);
  g->SetDescription("sample data");
  for (int32_t gear = 1; gear <= 5; ++gear) g->SetChangeDownRPM(gear, 7250);
  g->SetChangeDownRPM(6, 0);
  for (int32_t gear = 1; gear <= 5; ++gear) g->SetChangeUpRPM(gear, 7300);
  g->SetChangeUpRPM(6, 0);
  const int32_t teethIn[] = {14, 17, 19, 19, 22, 20};
  const int32_t teethOut[] = {40, 37, 34, 28, 28, 23};
  for (int32_t gear = 1; gear <= 6; ++gear) {
    g->SetChangeGearTeethIn(gear, teethIn[gear - 1]);
    g->SetChangeGearTeethOut(gear, teethOut[gear - 1]);
  }
  g->SetInputGearTeethIn(21);
  g->SetInputGearTeethOut(23);
  g->SetIsCVT(true);
  g->SetTransferTeethIn(1);
  g->SetTransferTeethOut(1);
  g->SetFinalDriveTeethIn(17);
  g->SetFinalDriveTeethOut(39);
  return g;
}

void Gearbox::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const {
  Gearbox copy;
  std::unique_ptr<Gearbox> sample = CreateSampleGearbox();
  MLibDataClass::SelfTestSerialise(run, "gearbox.gbx", failed, passed, *sample, copy);
}

}  // namespace velmora
