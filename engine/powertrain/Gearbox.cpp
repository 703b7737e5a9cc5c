// The gearbox data module: properties and their limits, the ratio table, comparison, the
// "GEARBOX 2.3" file text (2.0 to 2.2 read), the validity check and the self-test.
#include "powertrain/Gearbox.h"

#include <cmath>

#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

constexpr const char* kCrLf = "\r\n";

/// Raises 8004843F when a change gear number lies outside first to 10.
void CheckGearNumber(int32_t gear, int32_t first, const char* property) {
  if (gear < first || gear > Gearbox::kMaxChangeGears) {
    platform::Raise(err::kArgumentOutOfRange, std::string("Gearbox.") + property,
                    "Change gear number must be between " + std::to_string(first) + " and " +
                        std::to_string(Gearbox::kMaxChangeGears));
  }
}

/// The values of a multi-value field, from 0; error 9 naming the field when it is missing or holds
/// fewer than lastIndex + 1 values.
platform::DoubleArray FieldValues(bku::CFileStream& fs, const std::string& name, int32_t lastIndex) {
  if (!fs.FieldExists(name)) platform::Raise(platform::err::kSubscriptOutOfRange, "", "The field \"" + name + "\" is missing");
  const platform::Variant v = fs.GetFieldNumber(name);
  platform::DoubleArray values;
  if (v.IsArray()) {
    values = platform::ToDoubleArray(v.Array());
  } else {
    values = platform::DoubleArray::FromList({v.ToDouble()});
  }
  if (values.LBound() != 0 || values.UBound() < lastIndex) {
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + name + "\" holds " + std::to_string(values.Count()) + " values where " +
                        std::to_string(lastIndex + 1) + " are needed");
  }
  return values;
}

/// The whole number a file value stands for (halves to even).
int32_t WholeValue(double v) { return platform::ToLongRounded(v); }

/// Appends a problem line naming a gear or pair: the number takes the place of a sign.
void AddGearLine(std::string& problems, const char* what, int32_t index) {
  problems += std::string("* ") + what + " for ratio " + platform::SignedNumberText(index) + " must be greater than 0" + kCrLf;
}

}  // namespace

Gearbox& Gearbox::operator=(Gearbox&& other) noexcept {
  // The ratio table is derived data: it keeps its values until the next Refresh.
  DataComponent::operator=(std::move(other));
  changeGearCount_ = other.changeGearCount_;
  changeDelay_ = other.changeDelay_;
  changeDownRpm_ = other.changeDownRpm_;
  changeUpRpm_ = other.changeUpRpm_;
  teethIn_ = other.teethIn_;
  teethOut_ = other.teethOut_;
  changeTimes_ = other.changeTimes_;
  mechanicalEfficiency_ = other.mechanicalEfficiency_;
  isCVT_ = other.isCVT_;
  return *this;
}

// --- properties ---------------------------------------------------------------------------------

int32_t Gearbox::ChangeDownRPM(int32_t anGearNumber) const {
  CheckGearNumber(anGearNumber, 1, "ChangeDownRPM");
  return changeDownRpm_[static_cast<std::size_t>(anGearNumber)];
}

void Gearbox::SetChangeDownRPM(int32_t anGearNumber, int32_t value) {
  CheckGearNumber(anGearNumber, 1, "ChangeDownRPM");
  changeDownRpm_[static_cast<std::size_t>(anGearNumber)] = value;
}

void Gearbox::SetChangeGearCount(int32_t value) {
  if (value > kMaxChangeGears) {
    platform::Raise(err::kArgumentOutOfRange, "Gearbox.ChangeGearCount",
                    "Change gear number count must be less than or equal to " + std::to_string(kMaxChangeGears));
  }
  changeGearCount_ = value;
}

int32_t Gearbox::ChangeGearTeethIn(int32_t anGearNumber) const {
  CheckGearNumber(anGearNumber, 1, "ChangeGearTeethIn");
  return teethIn_[static_cast<std::size_t>(anGearNumber)];
}

void Gearbox::SetChangeGearTeethIn(int32_t anGearNumber, int32_t value) {
  CheckGearNumber(anGearNumber, 1, "ChangeGearTeethIn");
  teethIn_[static_cast<std::size_t>(anGearNumber)] = value;
}

int32_t Gearbox::ChangeGearTeethOut(int32_t anGearNumber) const {
  CheckGearNumber(anGearNumber, 1, "ChangeGearTeethOut");
  return teethOut_[static_cast<std::size_t>(anGearNumber)];
}

void Gearbox::SetChangeGearTeethOut(int32_t anGearNumber, int32_t value) {
  CheckGearNumber(anGearNumber, 1, "ChangeGearTeethOut");
  teethOut_[static_cast<std::size_t>(anGearNumber)] = value;
}

double Gearbox::ChangeTimes(int32_t anGearNumber) const {
  CheckGearNumber(anGearNumber, 1, "ChangeTimes");
  if (anGearNumber == 1) return 0;
  return changeTimes_[static_cast<std::size_t>(anGearNumber)];
}

void Gearbox::SetChangeTimes(int32_t anGearNumber, double value) {
  CheckGearNumber(anGearNumber, 2, "ChangeTimes");
  changeTimes_[static_cast<std::size_t>(anGearNumber)] = value;
}

int32_t Gearbox::ChangeUpRPM(int32_t anGearNumber) const {
  CheckGearNumber(anGearNumber, 1, "ChangeUpRPM");
  return changeUpRpm_[static_cast<std::size_t>(anGearNumber)];
}

void Gearbox::SetChangeUpRPM(int32_t anGearNumber, int32_t value) {
  CheckGearNumber(anGearNumber, 1, "ChangeUpRPM");
  changeUpRpm_[static_cast<std::size_t>(anGearNumber)] = value;
}

// --- derived ratios -----------------------------------------------------------------------------

void Gearbox::Refresh() {
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kFinalDrivePair); ++i) {
    ratio_[i] = (teethIn_[i] >= 1 && teethOut_[i] >= 1)
                    ? static_cast<double>(teethOut_[i]) / static_cast<double>(teethIn_[i])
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
  changeDelay_ = 0;
  changeDownRpm_.fill(0);
  changeUpRpm_.fill(0);
  changeTimes_.fill(0);
  mechanicalEfficiency_ = 1;
  SetChangeGearCount(6);
  teethIn_.fill(1);
  teethOut_.fill(1);
  teethIn_[0] = teethOut_[0] = 0;
  ratio_.fill(0);
}

void Gearbox::WriteFields(bku::CFileStream& fs) const {
  using platform::Variant;
  fs.AddField("CHANGE DELAY", Variant(changeDelay_));
  fs.AddField("P EFF", Variant(mechanicalEfficiency_));
  fs.AddField("N CHANGE RATIOS", Variant(changeGearCount_));
  fs.AddField("IS CVT", Variant(isCVT_ ? -1 : 0));
  for (int32_t g = 1; g <= changeGearCount_; ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    const Variant changeTime = g == 1 ? Variant(std::string()) : Variant(changeTimes_[i]);
    fs.AddField("RATIO" + platform::SignedNumberText(g),
                Variant::List({Variant(0), Variant(teethIn_[i]), Variant(teethOut_[i]), Variant(changeUpRpm_[i]),
                               Variant(changeDownRpm_[i]), changeTime}));
  }
  for (int32_t pair = 1; pair <= 3; ++pair) {
    const std::size_t i = static_cast<std::size_t>(pair + 10);
    fs.AddField("OTHER" + platform::SignedNumberText(pair),
                Variant::List({Variant(0), Variant(teethIn_[i]), Variant(teethOut_[i])}));
  }
}

void Gearbox::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  // Layouts by version: per-gear change times from 2.2 on, the fixed pairs under OTHER 1 to 3 from 2.3 on.
  const std::string number = MLibDataClass::VersionNumberOf(context.version);
  const bool singleChangeTime = MLibDataClass::CompareVersionNumbers(number, "2.2") < 0;
  const bool pairsFromOne = MLibDataClass::CompareVersionNumbers(number, "2.3") >= 0;

  changeDelay_ = fs.GetFieldNumber("CHANGE DELAY", platform::Variant(0.0)).ToDouble();
  mechanicalEfficiency_ = fs.GetFieldNumber("P EFF").ToDouble();
  SetChangeGearCount(WholeValue(fs.GetFieldNumber("N CHANGE RATIOS", platform::Variant(1.0)).ToDouble()));
  isCVT_ = fs.GetFieldNumber("IS CVT", platform::Variant(0.0)).ToDouble() != 0.0;

  const double commonChangeTime =
      singleChangeTime ? fs.GetFieldNumber("CHANGE TIME", platform::Variant(0.0)).ToDouble() : 0.0;
  for (int32_t g = 1; g <= changeGearCount_; ++g) {
    const std::string name = "RATIO" + platform::SignedNumberText(g);
    const bool readsChangeTime = g >= 2 && !singleChangeTime;
    platform::DoubleArray values = FieldValues(fs, name, readsChangeTime ? 5 : 3);
    SetChangeGearTeethIn(g, WholeValue(values(1)));
    SetChangeGearTeethOut(g, WholeValue(values(2)));
    SetChangeUpRPM(g, WholeValue(values(3)));
    // A field that ends after one speed gives it to both change speeds.
    SetChangeDownRPM(g, WholeValue(values.UBound() == 3 ? values(3) : values(4)));
    if (g >= 2) SetChangeTimes(g, readsChangeTime ? values(5) : commonChangeTime);
  }
  for (int32_t index = kInputPair; index <= kFinalDrivePair; ++index) {
    const int32_t field = pairsFromOne ? index - 10 : index - 3;
    platform::DoubleArray values = FieldValues(fs, "OTHER" + platform::SignedNumberText(field), 2);
    teethIn_[static_cast<std::size_t>(index)] = WholeValue(values(1));
    teethOut_[static_cast<std::size_t>(index)] = WholeValue(values(2));
  }
}

bool Gearbox::DataDiffers(const DataComponent& otherComponent) const {
  const Gearbox& other = static_cast<const Gearbox&>(otherComponent);
  if (MLibDataClass::NumbersDiffer(mechanicalEfficiency_, other.mechanicalEfficiency_, 5)) return true;
  if (changeGearCount_ != other.changeGearCount_) return true;
  if (MLibDataClass::NumbersDiffer(changeDelay_, other.changeDelay_, 5)) return true;
  for (int32_t g = 1; g <= changeGearCount_; ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    if (changeUpRpm_[i] != other.changeUpRpm_[i] || changeDownRpm_[i] != other.changeDownRpm_[i] ||
        teethIn_[i] != other.teethIn_[i] || teethOut_[i] != other.teethOut_[i])
      return true;
    if (g >= 2 && MLibDataClass::NumbersDiffer(changeTimes_[i], other.changeTimes_[i], 5)) return true;
  }
  return InputGearTeethIn() != other.InputGearTeethIn() || InputGearTeethOut() != other.InputGearTeethOut() ||
         isCVT_ != other.isCVT_ || FinalDriveTeethIn() != other.FinalDriveTeethIn() ||
         FinalDriveTeethOut() != other.FinalDriveTeethOut() || TransferTeethIn() != other.TransferTeethIn() ||
         TransferTeethOut() != other.TransferTeethOut();
}

// --- validity -----------------------------------------------------------------------------------

void Gearbox::Validate(std::string& problems) const {
  if (!(mechanicalEfficiency_ > 0)) {
    problems += std::string("* Mechanical efficiency must be greater than 0") + kCrLf;
  } else if (mechanicalEfficiency_ > 1) {
    // An efficiency above 1 would make the driveline create thrust.
    problems += std::string("* Mechanical efficiency must not be greater than 1") + kCrLf;
  }
  if (isCVT_) return;
  if (changeGearCount_ < 1) problems += std::string("* Number of change gears must be greater than 0") + kCrLf;
  for (int32_t g = 1; g <= changeGearCount_; ++g) {
    const std::size_t i = static_cast<std::size_t>(g);
    if (changeDownRpm_[i] < 1) AddGearLine(problems, "Change Down RPM", g);
    // The top gear in use has no gear to change up into; everything else about it is checked.
    if (g < changeGearCount_ && changeUpRpm_[i] < 1) AddGearLine(problems, "Change Up RPM", g);
    if (teethIn_[i] < 1) AddGearLine(problems, "Teeth In", g);
    if (teethOut_[i] < 1) AddGearLine(problems, "Teeth out", g);
  }
  for (int32_t index = kInputPair; index <= kFinalDrivePair; ++index) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (teethIn_[i] < 1) AddGearLine(problems, "Teeth In", index);
    if (teethOut_[i] < 1) AddGearLine(problems, "Teeth out", index);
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

void Gearbox::TestsRun(bku::TestList& failed, bku::TestList& passed) const {
  Gearbox copy;
  std::unique_ptr<Gearbox> sample = CreateSampleGearbox();
  MLibDataClass::SelfTestSerialise("gearbox.gbx", failed, passed, *sample, copy);
}

}  // namespace velmora
