// The view definitions file of one view kind: the named tabs with their channel slots and X channel,
// "CUSTOM GROUPS 1.0" in the engine's settings folder ("customgroups.dat", prefixed with "report" or
// "table" for those kinds). A plain reader and writer; the view manager applies what was read. No GUI
// toolkit here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoraui {

/// Channel slots of one view.
inline constexpr int32_t kViewSlots = 40;
/// The most views a definitions file may hold: each is a tab of the window, and a tab row's cost grows with
/// the square of its tabs (Qt's takes about 6.5 s to add 4,000; a thousand take a fraction of a second).
inline constexpr int64_t kMaxViews = 1'000;

/// One view's channel short names, slot 1 at position 0; "" marks an empty slot.
using ViewSlots = std::array<std::string, kViewSlots>;

/// One tab as the file keeps it.
struct ViewDefinition {
  std::string name;       ///< as read ("Custom: " removed); may be empty or clash, the manager decides
  ViewSlots channels;     ///< only channels the catalogue holds, in its spelling; "SP" in slot 1 when none
  std::string ordinate;   ///< a channel the catalogue holds, else "LDIS"
  bool operator==(const ViewDefinition&) const = default;
};

/// The catalogue's spelling of a channel short name (looked up without regard to case); none when it holds
/// no such channel.
using ChannelSpelling = std::function<std::optional<std::string>(std::string_view shortName)>;

/// The file name of a view kind's definitions.
std::string ViewDefinitionsFileName(const std::string& prefix);

/// Reads the definitions from a file's text. False (nothing read) for an empty text or another version
/// than "CUSTOM GROUPS 1.0". A count that is no whole number raises error 13, a negative one 380, a count of
/// views beyond what the text can hold or kMaxViews error 6, each naming the field; `views` is set only on
/// success. Slots above 40 are passed over.
bool ParseViewDefinitions(const std::string& text, const ChannelSpelling& spelling, const std::string& fileName,
                          std::vector<ViewDefinition>& views);
/// As ParseViewDefinitions on a file; false when it is missing or cannot be read, error 62 when it stops
/// inside its last line.
bool ReadViewDefinitions(const std::string& path, const ChannelSpelling& spelling, std::vector<ViewDefinition>& views);
/// The text of the definitions, channels written as stored.
std::string ViewDefinitionsText(const std::vector<ViewDefinition>& views);
/// Writes the definitions, replacing the file only when it was written whole (errors raised from
/// "CFileStream.FileWrite").
void WriteViewDefinitions(const std::string& path, const std::vector<ViewDefinition>& views);
/// Whether a view name can be kept in the file: no "[" and no line end or NUL.
bool ViewNameStorable(std::string_view name) noexcept;

/// Whether two view names are one name to the tabs: the same letters, case ignored.
bool SameViewName(std::string_view a, std::string_view b) noexcept;
/// The first "View k" (k from 1) that none of the tabs' names carries, compared without regard to case.
std::string FirstFreeViewName(const std::vector<std::string>& names);
/// Whether the tab at `index` may be renamed to `name`: not empty, not its name already, no other tab's name
/// (case ignored), and a name the file can keep.
bool ViewRenameAllowed(const std::vector<std::string>& names, std::size_t index, const std::string& name);
/// The names of the tabs after reading `read` into tabs named `names` (at least one): the first tab takes the
/// first view, and each other view is a tab added behind them, "View k" until renamed to its name where a
/// rename may; in each case as a rename by the user would. The first tab's name first, then the added ones'.
std::vector<std::string> NamesAfterRead(std::vector<std::string> names, const std::vector<ViewDefinition>& read);

}  // namespace velmoraui
