// The output channel catalogue: keyed collection, look-ups, imported channels and same-as links.
#include "results/COutputChannels.h"

#include "results/PlotGeometry.h"

#include <cmath>
#include <unordered_set>

#include "foundation/DataChannel.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "shell/Caught.h"
#include "shell/MMessage.h"

namespace velmoraui {

// Keeps the channels in one ordered list, with two maps that lead from a folded key or an engine
// index to a position in it. Init has to come first: it stores the engine's list, which adding and
// removing need, then fills the catalogue, takes factors and formats from the units converter and
// reads the saved settings. Imported channels are created and removed in the engine first and in
// the catalogue second. The same-as pass copies scale and format from the end of each chain of
// links and reports loops it had to cut.
static_assert(kImportedUnitsClass == velmora::eUCScalar_2dp);

namespace {

// Lowers only A to Z, so "CLF" and "Clf" both become "clf" whatever the locale; other bytes stay
// as they are.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

/// A text that reads as a plain number (blanks around it allowed, "." as decimal point).
bool ReadsAsNumber(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  return platform::TryParseNumber(text, value, '.');
}

[[noreturn]] void RaiseNoChannel(std::string_view key) {
  platform::Raise(platform::err::kInvalidProcedureCall, "COutputChannels.Item",
                  "There is no channel \"" + std::string(key) + "\"");
}

}  // namespace

COutputChannels::COutputChannels(const velmora::UnitsConverter& units, std::function<std::string()> projectFolder,
                                 ChannelReportHook report)
    : units_(units), projectFolder_(std::move(projectFolder)), report_(std::move(report)) {}

std::string COutputChannels::GroupName(int32_t group) {
  static const char* const names[] = {"Aerodynamics",        "Chassis & General", "Powertrain & Brakes",
                                      "Steering",            "Suspension",        "Track",
                                      "Tyres",               "Imported",          "Diagnostics - Markers",
                                      "Diagnostics - General"};
  return group >= 0 && group <= 9 ? names[group] : std::string();
}

void COutputChannels::Init(velmora::DataChannels& engineChannels) {
  engine_ = &engineChannels;
  channels_.clear();
  keys_.clear();
  // Both lists are empty here, so this only clears the maps; keys left from an earlier Init would
  // make ChannelAdd raise a duplicate error.
  Reindex();
  SetDefaultColours();
  // Fresh entries have a factor of 0, so this pass stores factor and format but converts no scale.
  ResetChannelUnitsInfo();
  DataRead(false);
}

void COutputChannels::SetDefaultColours() {
  for (const DefaultChannelRow& row : DefaultChannelList()) ChannelAdd(row.shortName, row.colour, row.group);
  if (engine_->Count() != Count())
    platform::Raise(kChannelCountMismatch, "COutputChannels.SetDefaultColours",
                    "VelmoraCalc contains a different number of channels to VelmoraUI. Contact your distributor.");
}

// The checks and the engine look-up come before the first change, so a duplicate key or an engine
// error leaves the catalogue as it was. The engine must already hold the channel.
void COutputChannels::ChannelAdd(const std::string& key, double colour, int32_t group) {
  if (byKey_.count(Fold(key)) != 0)
    platform::Raise(457, "COutputChannels.ChannelAdd", "This key is already associated with an element of this collection");
  if (engine_ == nullptr) platform::Raise(platform::err::kInvalidProcedureCall, "COutputChannels.ChannelAdd");
  std::shared_ptr<velmora::DataChannel> base = engine_->Item(platform::Variant(key));  // engine's error passes on
  auto channel = std::make_shared<COutputChannel>();
  channel->Init(std::move(base), group);
  channel->SetColor(static_cast<int32_t>(std::nearbyint(colour)));
  channels_.push_back(std::move(channel));
  keys_.push_back(key);
  const std::size_t position = channels_.size() - 1;
  byKey_.emplace(Fold(key), position);
  byIndex_.emplace(channels_.back()->Index(), position);  // keeps the first of an index
}

// Needed after an erase, which moves later entries down and makes their stored positions wrong.
// Relies on channels_ and keys_ running in parallel, and emplace keeps the first entry of an index
// as ChannelAdd does.
void COutputChannels::Reindex() {
  byKey_.clear();
  byIndex_.clear();
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    byKey_.emplace(Fold(keys_[i]), i);
    byIndex_.emplace(channels_[i]->Index(), i);
  }
}

// Folding allocates and may throw; the catch turns that into "not found", which lets Exists be
// noexcept too. The pointer leads into channels_ and is good only until the next addition or
// removal.
const std::shared_ptr<COutputChannel>* COutputChannels::Find(std::string_view key) const noexcept {
  try {
    const auto it = byKey_.find(Fold(key));
    return it == byKey_.end() ? nullptr : &channels_[it->second];
  } catch (...) {
    return nullptr;
  }
}

bool COutputChannels::Exists(std::string_view key) const noexcept { return Find(key) != nullptr; }

std::string COutputChannels::ShortNameFromIndex(int32_t index) const {
  const auto it = byIndex_.find(index);
  return it == byIndex_.end() ? std::string() : channels_[it->second]->ShortName();
}

// A text that reads as a number is only tried as an engine index, never as a key: " 12 " asks for
// index 12.
std::shared_ptr<COutputChannel> COutputChannels::Item(std::string_view keyOrIndex) const {
  double number = 0;
  if (ReadsAsNumber(keyOrIndex, number)) {
    // Written as a negation so that NaN is refused too, since every comparison with it is false.
    // The limit keeps the cast within int32_t: 2147483646.7 still rounds to 2147483647, which
    // fits.
    if (!(std::fabs(number) < 2147483647.0)) RaiseNoChannel(keyOrIndex);
    return ItemByIndex(static_cast<int32_t>(std::nearbyint(number)));
  }
  const std::shared_ptr<COutputChannel>* found = Find(keyOrIndex);
  if (found == nullptr) RaiseNoChannel(keyOrIndex);
  return *found;
}

// Returns a reference into channels_, which the next addition or removal may invalidate; copy the
// pointer to keep the channel. Item does so already.
const std::shared_ptr<COutputChannel>& COutputChannels::ItemByIndex(int32_t index) const {
  const auto it = byIndex_.find(index);
  if (it == byIndex_.end()) RaiseNoChannel(std::to_string(index));
  return channels_[it->second];
}

const std::shared_ptr<COutputChannel>& COutputChannels::At(int32_t position) const {
  if (position < 1 || position > Count()) platform::Raise(platform::err::kSubscriptOutOfRange, "COutputChannels.Item");
  return channels_[static_cast<std::size_t>(position - 1)];
}

int32_t COutputChannels::FindChannelIndexFromLongName(std::string_view longName) const {
  for (const auto& channel : channels_)
    if (channel->LongName() == longName) return channel->Index();
  return -1;
}

// The engine's channel has to exist first, because ChannelAdd looks it up there by the short name
// read back from it.
std::shared_ptr<COutputChannel> COutputChannels::CreateImportedChannel(const std::string& longName,
                                                                       int32_t unitsClass) {
  if (engine_ == nullptr) platform::Raise(platform::err::kInvalidProcedureCall, "COutputChannels.CreateImportedChannel");
  const std::shared_ptr<velmora::DataChannel> base = engine_->CreateChannel(0, longName, "", unitsClass, 6, true);
  const std::string key = base->ShortName();
  try {
    ChannelAdd(key, 2, kImportedGroup);
  } catch (...) {
    // The engine's channel goes again, so engine and catalogue keep the same imported channels.
    try {
      engine_->RemoveChannel(platform::Variant(key));
    } catch (const std::exception& e) {
      LogCaught("COutputChannels.CreateImportedChannel", e);
    }
    // Passes on the error that stopped the addition; a standard exception from the removal is
    // caught above and does not replace it.
    throw;
  }
  return Item(key);
}

void COutputChannels::RemoveChannel(const std::string& shortName) {
  if (engine_ == nullptr) platform::Raise(platform::err::kInvalidProcedureCall, "COutputChannels.RemoveChannel");
  engine_->RemoveChannel(platform::Variant(shortName));  // the engine's error before the catalogue is touched
  const auto it = byKey_.find(Fold(shortName));
  // A name the catalogue does not hold is no error once the engine has removed it.
  if (it == byKey_.end()) return;
  const std::size_t position = it->second;
  channels_.erase(channels_.begin() + static_cast<std::ptrdiff_t>(position));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(position));
  Reindex();
}

void COutputChannels::ResetChannelStatus() noexcept {
  for (const auto& channel : channels_) channel->SetStatus(0);
}

void COutputChannels::ResetChannelUnitsInfo() {
  for (const auto& channel : channels_) {
    const int32_t unitsClass = channel->UnitsType();
    const double factor = units_.CFactor(unitsClass);
    channel->SetFrmt(units_.Frmt(unitsClass));
    // A scale set under other display units is converted and made a scale of round ticks again in the new
    // units, ten of them covering the range it showed.
    const double old = channel->scaleFactor_ != 0 ? channel->scaleFactor_ : channel->cFactor_;
    // Nothing is converted when no earlier factor is known, the units are unchanged or the new
    // factor is not finite.
    if (old != 0 && factor != old && std::isfinite(factor)) {
      // Dividing by the old factor gives internal units, multiplying by the new one gives display
      // units: with old 1 and new 3.6, limits 0 and 50 become 0 and 180.
      const double min = channel->min_ / old * factor, max = channel->max_ / old * factor;
      // Sets the fields directly, because SetMin and SetMax would also set scaleFactor_ from the
      // cached factor, which is still the old one here.
      channel->min_ = min;
      channel->max_ = max;
      double niceMin = 0, niceMax = 0;
      // The limits are put in ascending order for the call. If they are equal or AutoRange returns
      // false, the plainly converted limits stay.
      if (min != max && plot::AutoRange(std::min(min, max), std::max(min, max), niceMin, niceMax)) {
        channel->min_ = niceMin;
        channel->max_ = niceMax;
      }
    }
    channel->scaleFactor_ = factor;
    channel->SetCFactor(factor);
  }
}

void COutputChannels::Report(const std::string& source, const std::string& text, int32_t severity,
                             const platform::Error* error) {
  if (report_) report_(source, "", text, severity, error);
  // Raised with or without a hook, after the report is made, so whoever catches kAbandonError
  // should not report it again.
  if (severity == eSevFatalProblem) platform::Raise(kAbandonError, "", "");
}

bool COutputChannels::ResetChannelSameAs(std::string& message) { return ResolveSameAs(message, true); }

bool COutputChannels::ResolveSameAs(std::string& message, bool writeFiles) {
  try {
    for (const auto& channel : channels_) {
      double number = 0;
      // A channel whose own link is empty or reads as a number keeps its scale and format.
      if (channel->SameAs().empty() || ReadsAsNumber(channel->SameAs(), number)) continue;
      std::unordered_set<std::string> visited;
      std::shared_ptr<COutputChannel> p = channel;
      // Walks to the channel that has no link: with A linked to B and B to C, p ends at C and A
      // takes its values from there.
      while (!p->SameAs().empty()) {
        const std::shared_ptr<COutputChannel>* next = Find(p->SameAs());
        if (next == nullptr)
          platform::Raise(platform::err::kInvalidProcedureCall, "COutputChannels.ResetChannelSameAs",
                          "The channel " + p->ShortName() + " has SameAs = " + p->SameAs() +
                              ", which names no channel");
        p = *next;
        // The start is not in the set, so a loop shows when a channel is entered twice. With A and
        // B linked to each other, the walk from A enters B, A and B again; B's link is cleared,
        // the walk stops at B and A takes B's scale.
        if (!visited.insert(Fold(p->ShortName())).second) {
          message += p->ShortName() + " (" + p->LongName() + ")" + " had SameAs = " + p->SameAs() + "\r";
          p->SetSameAs(std::string());
        }
      }
      channel->min_ = p->min_;
      channel->max_ = p->max_;
      // The factor goes with the limits, so that a later change of units converts them from the
      // units they are in.
      channel->scaleFactor_ = p->scaleFactor_;
      channel->SetFrmt(p->Frmt());
    }
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    // An abandon error has been through Report already, so it is not reported twice.
    if (error.Number() != kAbandonError) {
      try {
        Report("ResetChannelSameAs", "An error occurred while processing channel properties", eSevWarning, &error);
      } catch (const std::exception& e) {
        LogCaught("COutputChannels.ResolveSameAs", e);
      }
    }
    // Channels handled before the failure keep what they took over, and no file is written.
    return false;
  }
  if (writeFiles) {
    // Each file has its own try, so a standard exception on the built-in file does not stop the
    // imported one from being written.
    for (const bool imported : {false, true}) {
      try {
        DataWrite(imported);
      } catch (const std::exception& e) {
        // the writer reported its failure itself
        LogCaught("COutputChannels.ResolveSameAs", e);
      }
    }
  }
  if (!message.empty())
    message = "The following channels had circular SameAs references:\r\r" + message +
              "\r\rTheir SameAs properties were reset.";
  // Text is only ever appended to the message, so the caller must pass it in empty; anything
  // already there makes the result false.
  return message.empty();
}

}  // namespace velmoraui
