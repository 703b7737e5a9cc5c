// The channel selection dialog's logic without windows: the channels a group offers, the view's channels
// as the selected list shows them, the refusals of Add, the X channel choice and the view written back
// whole from the lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/ViewDefinitions.h"

namespace velmoraui {

class COutputChannels;

namespace selection {

/// One entry of the available or the selected list.
struct ChannelEntry {
  int32_t index = 0;  ///< the channel's engine index (the item data)
  std::string text;   ///< long name, a TAB, short name
  bool operator==(const ChannelEntry&) const = default;
};

/// The X channel choices, as the option buttons are numbered.
enum EXChoice : int32_t { eXTime = 0, eXDistance = 1, eXUser = 2 };

/// The registry section of the dialog and the group shown when nothing usable is stored (index).
inline constexpr const char* kSection = "frmParamList";
inline constexpr int32_t kFallbackGroup = 1;
/// The help topic.
inline constexpr int32_t kHelpTopic = 1219;

/// The valid channels of a group, sorted by their text.
std::vector<ChannelEntry> AvailableChannels(const COutputChannels& channels, int32_t group);
/// The view's channels in slot order: empty slots, unknown and invalid channels left out.
std::vector<ChannelEntry> SelectedChannels(const COutputChannels& channels, const ViewSlots& slots);
/// The option of an X channel: "QTIS" time, "LDIS" or empty distance, any other a user channel.
EXChoice XChoiceOf(const std::string& ordinate);
/// The user X channel field's text at opening: the X channel, "LDIS" when it is empty.
std::string UserXText(const std::string& ordinate);

/// Why Add added nothing.
enum EAddResult { eAdded, eAlreadySelected, eListFull, eNothingHighlighted };
/// Appends the highlighted entry unless it is already selected, the list holds 40 or nothing is highlighted.
EAddResult AddChannel(std::vector<ChannelEntry>& selected, const ChannelEntry* highlighted);

/// The group list index of a stored "LastGroup" text (group number from 1): the number rounded, less 1; the
/// fallback group for a text that is not a number or an index beyond the ten groups. -1 (no group) for 0.
int32_t GroupIndexOf(const std::string& stored);

/// The view as Apply writes it.
struct ViewSelection {
  ViewSlots names;
  std::string ordinate;
};
/// The slots from the selected list's channels (looked up by engine index) and the X channel from the choice
/// ("QTIS", "LDIS", the user field unless it is empty, else `currentOrdinate`, an empty one as "LDIS").
/// Raises (5 for a channel the catalogue no longer holds, 9 for more than 40) before anything is written.
ViewSelection BuildSelection(const COutputChannels& channels, const std::vector<ChannelEntry>& selected,
                             EXChoice choice, const std::string& userX, const std::string& currentOrdinate);

}  // namespace selection
}  // namespace velmoraui
