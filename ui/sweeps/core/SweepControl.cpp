/*
 * Steps one parameter through a range of numbers or a list of files, and turns that setup into
 * text and back. SetParam fixes the sweep type, which decides whether the range fields or list_
 * supply the values. The range setters store internal units and end in RangeUpdate, which keeps
 * step and count in agreement. StepValue maps a position, counted from 1, to the value that
 * SweepStart, SweepStep and ApplyCurrent set on the parameter. SweepStart has to succeed before
 * SweepStep does anything, and SweepStop hands the module back. Clone, the state methods and the
 * file methods all go through StreamWrite and StreamRead.
 */
#include "sweeps/core/SweepControl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "shell/Caught.h"
#include "sweeps/core/SweepFields.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"

namespace velmoraui {
namespace {

constexpr const char* kCrLf = "\r\n";
// The units class whose name CurrentStr sets directly against the number, without a space.
constexpr int32_t kPercentClass = 4;

// Takes a double because a tiny step can ask for more values than an integer holds, or for
// infinitely many, which the message calls endless.
[[noreturn]] void RaiseTooManyValues(double values) {
  platform::Raise(platform::err::kOverflow, "",
                  "The range holds " + (std::isfinite(values) ? platform::NumberText(values) : std::string("endless")) +
                      " values, more than the " + std::to_string(CSweepControl::kMaxRangeValues) +
                      " a sweep can take");
}

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

/// The nearest 32-bit whole number, halves to the even neighbour; error 6 beyond the range.
int32_t RoundEven(double v) {
  // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
  // gives 4.
  const double r = std::nearbyint(v);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too
  // instead of reaching the cast.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    platform::Raise(platform::err::kOverflow, "", "Overflow");
  return static_cast<int32_t>(r);
}

}  // namespace

CSweepControl::CSweepControl(const CSweepParams* catalogue) : catalogue_(catalogue) {}

// Clears the setup and the running state but leaves the catalogue and the keep handed in by the
// runner. It drops keep_ without giving the module back; that is the work of SweepStop.
void CSweepControl::Reset() {
  param_ = nullptr;
  type_ = 0;
  start_ = end_ = step_ = 0;
  count_ = 1;
  autoStep_ = false;
  list_.clear();
  position_ = 0;
  active_ = false;
  saved_ = platform::Variant();
  keep_.reset();
}

// Copies by way of the text form, so the copy holds what that text holds: no running state and no
// handed keep. If the text cannot be read back, the failure is logged and the copy stays an empty
// dimension.
std::unique_ptr<CSweepControl> CSweepControl::Clone() const {
  auto copy = std::make_unique<CSweepControl>(catalogue_);
  try {
    copy->SetState(State());
  } catch (const std::exception& e) {
    LogCaught("CSweepControl.Clone", e);
  }
  return copy;
}

int32_t CSweepControl::Count() const {
  if (type_ == eSweepTypeRealRange || type_ == eSweepTypeWholeRange) return count_;
  if (type_ == eSweepTypeModuleFiles || type_ == eSweepTypeComponentFiles) return static_cast<int32_t>(list_.size());
  return 0;
}

// A range takes a count just under auto step; otherwise the count follows from the step. A file
// list is cut at its end or padded with empty entries, which IsValid reports until they are
// filled.
void CSweepControl::SetCount(int32_t value) {
  if (type_ == eSweepTypeRealRange || type_ == eSweepTypeWholeRange) {
    if (autoStep_ && value > 0) {
      count_ = value;
      RangeUpdate();
    }
  } else if (type_ == eSweepTypeModuleFiles || type_ == eSweepTypeComponentFiles) {
    list_.resize(value > 0 ? static_cast<std::size_t>(value) : 0);
  }
}

void CSweepControl::SetParam(CSweepParam* param) {
  // Choosing the same parameter again keeps the range or list already entered; any other choice
  // wipes it through Reset.
  if (param_ != nullptr && param != nullptr && param_->Number() == param->Number()) return;
  Reset();
  param_ = param;
  if (param_ != nullptr) {
    // The numbers 1 to 4 are those of ESweepType. Anything else becomes 0, which IsValid reports
    // as unsupported.
    const int32_t t = param_->ParamType();
    type_ = t >= 1 && t <= 4 ? t : 0;
  }
}

// Derives whichever of step and count is not given: the step under auto step, otherwise the count.
// It has to run after every change to start, end, step, count or mode, and it puts the position
// back to 0.
void CSweepControl::RangeUpdate() {
  position_ = 0;
  if (autoStep_) {
    if (count_ < 1) count_ = 1;
    // The values include both ends, so n values have n - 1 gaps: 0 to 10 in 5 values gives a step
    // of 2.5. A single value has no gap and would divide by zero.
    step_ = count_ == 1 ? 0 : (end_ - start_) / (count_ - 1);
    return;
  }
  // A zero step cannot be divided by and means one value. IsValid accepts it when start and end
  // are equal.
  if (step_ == 0) {
    count_ = 1;
    return;
  }
  const double quotient = std::trunc((end_ - start_) / step_);
  // Tested as a double, since casting a value too large for int64_t is undefined. The negated form
  // also catches infinity and NaN.
  if (!(std::fabs(quotient) < kMaxRangeValues)) RaiseTooManyValues(std::fabs(quotient) + 1);
  int64_t count = static_cast<int64_t>(quotient);
  // A step pointing away from the end is turned round: 10 to 0 with step 2 gives a quotient of -5,
  // so the step becomes -2 and the count 5. A quotient between -1 and 0 truncates to zero and
  // leaves the sign for IsValid to report.
  if (count < 0) {
    step_ = -step_;
    count = -count;
  }
  // What is left after the whole steps gets a shorter step of its own if it exceeds 5% of a step.
  // From 0 to 10 by 3, three steps reach 9 and leave 1, so the values are 0, 3, 6, 9 and 10. From
  // 0 to 10.05 by 2, the 0.05 left is below 0.1, so there are six values and StepValue makes the
  // last one 10.05.
  const double remainder = std::fabs(end_ - (static_cast<double>(count) * step_ + start_));
  if (std::fabs(step_ * 0.05) < remainder) ++count;
  ++count;
  // Tested again because the additions above can pass the limit: a quotient of 99,999 with a
  // remainder becomes 100,001.
  if (count > kMaxRangeValues) RaiseTooManyValues(static_cast<double>(count));
  count_ = static_cast<int32_t>(count);
}

// Switching on keeps the count and recomputes the step; switching off keeps the step and
// recomputes the count.
void CSweepControl::SetRangeAutoStep(bool value) {
  if (type_ != eSweepTypeRealRange && type_ != eSweepTypeWholeRange) return;
  autoStep_ = value;
  RangeUpdate();
}

// The range is held in internal units, so these getters convert to the parameter's shown units, as
// the setters below convert back.
double CSweepControl::RangeStart() const { return param_ ? param_->CExtVal(start_) : 0; }
double CSweepControl::RangeEnd() const { return param_ ? param_->CExtVal(end_) : 0; }
double CSweepControl::RangeStep() const { return param_ ? param_->CExtVal(step_) : 0; }

void CSweepControl::SetRangeStart(double value) {
  if (param_ == nullptr || (type_ != eSweepTypeRealRange && type_ != eSweepTypeWholeRange)) return;
  start_ = param_->CIntVal(value);
  RangeUpdate();
}
void CSweepControl::SetRangeEnd(double value) {
  if (param_ == nullptr || (type_ != eSweepTypeRealRange && type_ != eSweepTypeWholeRange)) return;
  end_ = param_->CIntVal(value);
  RangeUpdate();
}
void CSweepControl::SetRangeStep(double value) {
  // Under auto step the step is derived from the count, so a step given from outside is ignored.
  if (param_ == nullptr || autoStep_ || (type_ != eSweepTypeRealRange && type_ != eSweepTypeWholeRange)) return;
  step_ = param_->CIntVal(value);
  RangeUpdate();
}

platform::Variant CSweepControl::StepValue(int32_t position) const {
  if (param_ == nullptr || type_ == eSweepTypeNone) return platform::Variant();
  if (type_ == eSweepTypeModuleFiles || type_ == eSweepTypeComponentFiles) {
    // A list position outside 1 to the list's size gives an empty value, whereas a range clamps
    // such positions to its start or end.
    if (position < 1 || position > static_cast<int32_t>(list_.size())) return platform::Variant();
    return platform::Variant(list_[static_cast<std::size_t>(position - 1)]);
  }
  // The last position gives end_ itself instead of a multiple of the step, so rounding errors do
  // not build up and a shorter last step lands exactly. For 0 to 10 by 3, position 4 gives 9 and
  // position 5 gives 10.
  double internal = end_;
  if (position <= 1) internal = start_;
  else if (position < count_) internal = start_ + (position - 1) * step_;
  const double shown = param_->CExtVal(internal);
  // Rounded after the conversion, so the value is whole in the shown units. If units convert one
  // to one, 1 to 4 in 3 values gives 1, 2 and 4, the middle 2.5 going to the even side.
  if (type_ == eSweepTypeWholeRange) return platform::Variant(RoundEven(shown));
  return platform::Variant(shown);
}

std::string CSweepControl::StepString(int32_t position, bool shortForm) const {
  const platform::Variant v = StepValue(position);
  if (v.IsEmpty()) return std::string();
  if (type_ == eSweepTypeModuleFiles && shortForm) {
    bku::CFile file;
    return file.ParseFileName(v.ToString());
  }
  if (v.IsString()) return v.StringRef();
  return platform::NumberText(v.ToDouble());
}

std::vector<std::string> CSweepControl::StepLabels() const {
  std::vector<std::string> labels;
  const int32_t n = Count();
  if (type_ != eSweepTypeRealRange) {
    for (int32_t i = 1; i <= n; ++i) labels.push_back(StepString(i, true));
    return labels;
  }
  std::vector<double> values;
  for (int32_t i = 1; i <= n; ++i) values.push_back(StepValue(i).ToDouble());
  // Tries the fewest digits first and stops once neighbouring labels differ. 1.0000001 and
  // 1.0000002 both read as 1 at 6 digits and part at 8. If 15 digits still do not part them, those
  // labels stand.
  for (int digits = 6; digits <= 15; ++digits) {
    labels.clear();
    for (double v : values) {
      double shown = v;
      if (std::isfinite(v) && v != 0) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
        shown = std::strtod(text, nullptr);
      }
      labels.push_back(platform::NumberText(shown));
    }
    // Neighbours are the values nearest each other in a range, so apart from them means apart from all.
    bool apart = true;
    // Equal neighbouring values may share a label; otherwise an auto step range from 5 to 5 would
    // go through all the digits for nothing.
    for (std::size_t i = 1; i < labels.size() && apart; ++i) apart = labels[i] != labels[i - 1] || values[i] == values[i - 1];
    if (apart) break;
  }
  return labels;
}

// Reads the value the parameter holds now, not the one StepValue gives for the position, so it
// also serves when no sweep is running.
std::string CSweepControl::CurrentStr() const {
  if (param_ == nullptr) return std::string();
  const platform::Variant v = param_->Value();
  if (v.IsEmpty()) return std::string();
  if (v.IsString()) return v.StringRef();
  std::string text = platform::NumberText(v.ToDouble());
  if (type_ == eSweepTypeRealRange || type_ == eSweepTypeWholeRange) {
    const std::string units = param_->UnitsName();
    if (!units.empty()) text += (param_->UnitsType() == kPercentClass ? "" : " ") + units;
  }
  return text;
}

std::string CSweepControl::Description() const {
  if (param_ == nullptr) return "(No parameter defined)";
  if (active_) return "Step " + std::to_string(position_) + "/" + std::to_string(Count()) + " : " + CurrentStr();
  if (!IsValid()) return "(No valid sweep defined)";
  if (type_ == eSweepTypeRealRange || type_ == eSweepTypeWholeRange)
    return std::to_string(count_) + " steps: " + platform::NumberText(RangeStart()) + " to " +
           platform::NumberText(RangeEnd()) + " " + param_->UnitsName() + " in steps of " +
           platform::NumberText(RangeStep());
  return std::to_string(Count()) + " files";
}

// Gathers all the problems, one per line, so the user sees them together. A missing parameter ends
// the check at once, since the type comes from it.
bool CSweepControl::IsValid(std::string& problems) const {
  problems.clear();
  if (param_ == nullptr) {
    problems = std::string("Parameter not set!") + kCrLf;
    return false;
  }
  if (type_ < 1 || type_ > 4) problems += std::string("Unsupported sweep type") + kCrLf;
  if (type_ == eSweepTypeModuleFiles || type_ == eSweepTypeComponentFiles) {
    if (list_.empty()) {
      problems += std::string("No files in list") + kCrLf;
    } else {
      for (const std::string& entry : list_)
        if (entry.empty()) {
          problems += std::string("Some entries in file list are empty") + kCrLf;
          break;
        }
    }
  } else if (type_ == eSweepTypeRealRange || type_ == eSweepTypeWholeRange) {
    if (count_ < 1) problems += std::string("Number of steps must be >= 1") + kCrLf;
    // Equal start and end need a zero step, and different ones a step towards the end. An auto
    // step range from 0 to 10 with a count of 1 has step 0 and is refused here.
    if (Sign(end_ - start_) != Sign(step_)) problems += std::string("Step size has wrong sign for range") + kCrLf;
  }
  return problems.empty();
}

bool CSweepControl::IsValid() const {
  std::string problems;
  return IsValid(problems);
}

// Returns the position, counted from 1, where the text landed. In a list of two, index 2 inserts
// before the second entry and returns 2, while index 0 or 3 appends and returns 3.
int32_t CSweepControl::StringAdd(const std::string& text, int32_t index) {
  if (index < 1 || index > static_cast<int32_t>(list_.size())) {
    list_.push_back(text);
    return static_cast<int32_t>(list_.size());
  }
  list_.insert(list_.begin() + (index - 1), text);
  return index;
}

void CSweepControl::StringRemove(int32_t index) {
  if (index < 1 || index > static_cast<int32_t>(list_.size())) return;
  list_.erase(list_.begin() + (index - 1));
}

std::string CSweepControl::StringItem(int32_t index) const {
  if (index < 1 || index > static_cast<int32_t>(list_.size()))
    platform::Raise(platform::err::kSubscriptOutOfRange, "SweepControl.StringItem", "Subscript out of range");
  return list_[static_cast<std::size_t>(index - 1)];
}

void CSweepControl::SetStringItem(int32_t index, const std::string& text) {
  if (index < 1) platform::Raise(platform::err::kSubscriptOutOfRange, "SweepControl.StringItem", "Subscript out of range");
  // Writing past the end lengthens the list; the entries in between are empty and fail IsValid
  // until they are set.
  if (index > static_cast<int32_t>(list_.size())) list_.resize(static_cast<std::size_t>(index));
  list_[static_cast<std::size_t>(index - 1)] = text;
}

// --- stepping ----------------------------------------------------------------------------------------------

int32_t CSweepControl::SweepStart() {
  if (active_) return -1;
  if (!IsValid()) return 0;
  // A shared keep was taken before either dimension set a value. Keeping the module here for the
  // second dimension would record it with the first one's value already in it.
  if (handedKeep_) {
    keep_ = handedKeep_;
  } else {
    const SweepEngineAccess* access = param_->Access();
    if (access == nullptr) platform::Raise(91, "SweepControl.SweepStart", "The parameter reaches no engine");
    keep_ = std::make_shared<const SweepModuleKeep>(*access, param_->Group());
  }
  position_ = 1;
  saved_ = param_->Value();
  // The dimension is active before its first value is set, so that a value that cannot be set is given
  // back by SweepStop.
  active_ = true;
  param_->SetValue(StepValue(1));
  return 1;
}

int32_t CSweepControl::SweepStep() {
  if (!active_) return -1;
  if (position_ < Count()) {
    // The position moves before the value is set, so if SetValue raises, the position names the
    // failing value and the dimension is still active for SweepStop.
    ++position_;
    param_->SetValue(StepValue(position_));
    return position_;
  }
  // After the last value the module is given back and the position rests one past the end: 6 for a
  // sweep of five values.
  SweepStop();
  position_ = Count() + 1;
  return 0;
}

void CSweepControl::ApplyCurrent() {
  if (active_ && param_ != nullptr) param_->SetValue(StepValue(position_));
}

void CSweepControl::SweepStop() {
  if (param_ == nullptr || !active_) return;
  // The active state ends and the keep is moved out before the give-back, so if that raises the
  // dimension is already stopped and a second call does nothing. The local pointer holds the keep
  // until GiveBack is done.
  active_ = false;
  const std::shared_ptr<const SweepModuleKeep> keep = std::move(keep_);
  keep_.reset();
  if (keep && param_->Access() != nullptr) keep->GiveBack(*param_->Access());
}

// --- text form ---------------------------------------------------------------------------------------------

bool CSweepControl::StreamWrite(bku::CFileStream& fs, const std::string& prefix) const {
  try {
    // The name goes out before the type is looked at, so a parameter of an unsupported type is
    // still named in the text although false is returned.
    if (param_ != nullptr) fs.AddField(prefix + "PARAM NAME", platform::Variant(param_->Name()));
    if (type_ == eSweepTypeNone) return false;
    if (type_ == eSweepTypeRealRange || type_ == eSweepTypeWholeRange) {
      fs.AddField(prefix + "RANGE AUTOSTEP", platform::Variant(autoStep_ ? -1 : 0));
      fs.AddField(prefix + "RANGE START", platform::Variant(start_));
      fs.AddField(prefix + "RANGE END", platform::Variant(end_));
      // Just the figure that was given is written; RangeUpdate derives the other one on reading.
      if (autoStep_) fs.AddField(prefix + "RANGE COUNT", platform::Variant(count_));
      else fs.AddField(prefix + "RANGE STEP", platform::Variant(step_));
    } else {
      fs.AddField(prefix + "ITEM COUNT", platform::Variant(static_cast<int32_t>(list_.size())));
      for (std::size_t i = 0; i < list_.size(); ++i)
        fs.AddField(prefix + "ITEM " + std::to_string(i + 1), platform::Variant(list_[i]));
    }
    return true;
  } catch (...) {
    platform::Reraise("SweepControl.StreamWrite");
  }
}

bool CSweepControl::StreamRead(bku::CFileStream& fs, const std::string& prefix, const std::string& file) {
  try {
    namespace sf = sweepfields;
    CSweepControl fresh(catalogue_);
    const std::string name = sf::Text(fs, prefix + "PARAM NAME", file);
    // The text holds no sweep type: it comes from the parameter found under this name. Without a
    // parameter the type stays 0, neither list nor range is read, and the read still succeeds.
    fresh.SetParam(catalogue_ != nullptr ? catalogue_->Item(name) : nullptr);
    if (fresh.type_ == eSweepTypeModuleFiles || fresh.type_ == eSweepTypeComponentFiles) {
      const int32_t count = sf::Whole(fs, prefix + "ITEM COUNT", file, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
      if (count > 0) {
        const std::string text = fs.GetContents();
        // Has to come before the reserve, so that a count far beyond the length of the text is
        // refused before memory is asked for it.
        sf::CheckCountFits(text, prefix + "ITEM COUNT", file, count);
        fresh.list_.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 1; i <= count; ++i) {
          const std::string field = prefix + "ITEM " + std::to_string(i);
          std::string entry = sf::Text(fs, field, file);
          if (fresh.type_ == eSweepTypeComponentFiles && !entry.empty()) sf::CheckBareTitle(entry, field, file);
          fresh.list_.push_back(std::move(entry));
        }
      }
    } else if (fresh.type_ == eSweepTypeRealRange || fresh.type_ == eSweepTypeWholeRange) {
      fresh.autoStep_ = sf::Number(fs, prefix + "RANGE AUTOSTEP", file) != 0;
      // The range is recomputed from the numbers as the text written of it holds them: from digits beyond
      // those a step whose quotient lies just short of -1 would keep its sign here and turn on the next read.
      fresh.start_ = sf::KeptNumber(fs, prefix + "RANGE START", file);
      fresh.end_ = sf::KeptNumber(fs, prefix + "RANGE END", file);
      // The count needs its upper limit here because RangeUpdate does not test it under auto step.
      // A count below 1 is accepted and raised to 1 there.
      if (fresh.autoStep_)
        fresh.count_ = sf::Whole(fs, prefix + "RANGE COUNT", file, std::numeric_limits<int32_t>::min(), kMaxRangeValues);
      else
        fresh.step_ = sf::KeptNumber(fs, prefix + "RANGE STEP", file);
      try {
        fresh.RangeUpdate();
      } catch (const platform::Error& e) {
        // A range its fields give too many values names them and the file.
        throw platform::Error(e.Number(), e.Source(),
                              e.Description() + " (fields \"" + prefix + "RANGE START\", \"" + prefix + "RANGE END\" and \"" +
                                  prefix + "RANGE STEP\")" + sf::InFile(file));
      }
    }
    // Only a whole read replaces the dimension; what the runner handed in stays.
    fresh.handedKeep_ = std::move(handedKeep_);
    *this = std::move(fresh);
    return true;
  } catch (...) {
    platform::Reraise("SweepControl.StreamRead");
  }
}

// The result of StreamWrite is not looked at, so a dimension without a sweep type still yields a
// text.
std::string CSweepControl::State() const {
  try {
    bku::CFileStream fs;
    fs.Initialise(kVersion, std::vector<std::string>{});
    StreamWrite(fs, "");
    return fs.GetContents();
  } catch (...) {
    platform::Reraise("SweepControl.GetState");
  }
}

// The version is checked before any field is read, so a text of another version raises with the
// dimension unchanged.
void CSweepControl::SetState(const std::string& text) {
  try {
    bku::CFileStream fs = sweepfields::VersionedStream(kVersion, text, kIncompatibleVersion, "SweepControl", "");
    StreamRead(fs, "");
  } catch (...) {
    platform::Reraise("SweepControl.LetState");
  }
}

bool CSweepControl::DataWrite(const std::string& path) const {
  try {
    bku::CFileStream fs;
    fs.Initialise(kVersion, std::vector<std::string>{});
    fs.SetContents(State());
    return fs.FileWrite(path, false);
  } catch (...) {
    platform::Reraise("SweepControl.DataWrite");
  }
}

// Returns true or raises. The path is passed down so that messages about a bad field name the
// file.
bool CSweepControl::DataRead(const std::string& path) {
  try {
    const std::string text = sweepfields::ReadFileText(path);
    bku::CFileStream fs = sweepfields::VersionedStream(kVersion, text, kIncompatibleVersion, "SweepControl", path);
    StreamRead(fs, "", path);
    return true;
  } catch (...) {
    platform::Reraise("SweepControl.DataRead");
  }
}

}  // namespace velmoraui
