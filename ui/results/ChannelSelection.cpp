// Lists, refusals and the view written back of the channel selection dialog.
#include "results/ChannelSelection.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "results/COutputChannels.h"

namespace velmoraui::selection {

namespace {

// The long name comes first, so sorting by text orders by long name. The TAB sorts below a space,
// which puts "Speed" before "Speed Front".
ChannelEntry EntryOf(const COutputChannel& c) { return {c.Index(), c.LongName() + "\t" + c.ShortName()}; }

}  // namespace

std::vector<ChannelEntry> AvailableChannels(const COutputChannels& channels, int32_t group) {
  std::vector<ChannelEntry> entries;
  for (const auto& c : channels)
    if (c->Group() == group && c->IsValid()) entries.push_back(EntryOf(*c));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ChannelEntry& a, const ChannelEntry& b) { return a.text < b.text; });
  return entries;
}

// The slot order is kept and gaps close up: slots "AX", "", "AY" give two entries, which
// BuildSelection then writes back to slots 0 and 1.
std::vector<ChannelEntry> SelectedChannels(const COutputChannels& channels, const ViewSlots& slots) {
  std::vector<ChannelEntry> entries;
  for (const std::string& name : slots) {
    if (name.empty() || !channels.Exists(name)) continue;
    const auto c = channels.Item(name);
    if (c->IsValid()) entries.push_back(EntryOf(*c));
  }
  return entries;
}

// The match is exact, so "qtis" in small letters counts as a user channel.
EXChoice XChoiceOf(const std::string& ordinate) {
  if (ordinate == "QTIS") return eXTime;
  if (ordinate.empty() || ordinate == "LDIS") return eXDistance;
  return eXUser;
}

std::string UserXText(const std::string& ordinate) { return ordinate.empty() ? "LDIS" : ordinate; }

// The duplicate test comes before the size test, so a highlighted channel that is already in a
// full list gives eAlreadySelected, not eListFull.
EAddResult AddChannel(std::vector<ChannelEntry>& selected, const ChannelEntry* highlighted) {
  if (highlighted != nullptr)
    for (const ChannelEntry& e : selected)
      if (e.index == highlighted->index) return eAlreadySelected;
  if (highlighted == nullptr) return eNothingHighlighted;
  if (selected.size() >= static_cast<std::size_t>(kViewSlots)) return eListFull;
  selected.push_back(*highlighted);
  return eAdded;
}

int32_t GroupIndexOf(const std::string& stored) {
  double v = 0;
  // The point is fixed as the decimal separator, whatever the user's number format. The 1e6 limit
  // keeps the conversion to int32_t below within range.
  if (!platform::TryParseNumber(stored, v, '.') || !std::isfinite(v) || std::fabs(v) > 1e6) return kFallbackGroup;
  // Halves round to the even number: "2.5" becomes 2 and so index 1. "10" gives index 9, the last
  // one allowed, while "11" gives 10 and falls back.
  const int32_t index = static_cast<int32_t>(platform::RoundHalfEven(v)) - 1;
  if (index < -1 || index > 9) return kFallbackGroup;
  return index;
}

ViewSelection BuildSelection(const COutputChannels& channels, const std::vector<ChannelEntry>& selected,
                             EXChoice choice, const std::string& userX, const std::string& currentOrdinate) {
  // Checked before the loop because view.names is indexed by the entry's position and has only
  // kViewSlots places.
  if (selected.size() > static_cast<std::size_t>(kViewSlots))
    platform::Raise(platform::err::kSubscriptOutOfRange, "frmParamList.SelectionApply",
                    "More than " + std::to_string(kViewSlots) + " channels are selected");
  ViewSelection view;
  // The index goes in as text because Item looks channels up by a string; the view itself stores
  // short names.
  for (std::size_t i = 0; i < selected.size(); ++i)
    view.names[i] = channels.Item(std::to_string(selected[i].index))->ShortName();
  switch (choice) {
    case eXTime: view.ordinate = "QTIS"; break;
    case eXDistance: view.ordinate = "LDIS"; break;
    case eXUser: view.ordinate = userX.empty() ? currentOrdinate : userX; break;
  }
  // Reached with an empty text only for a user choice where both the field and currentOrdinate are
  // empty.
  if (view.ordinate.empty()) view.ordinate = "LDIS";
  return view;
}

}  // namespace velmoraui::selection
