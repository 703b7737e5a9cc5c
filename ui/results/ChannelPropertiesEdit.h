// The channel properties dialog's logic without windows: the rows of a group as the grid shows them, edits
// kept in the dialog (of every group visited) until Apply or OK commits them all, the same-as list, and the
// commit that refuses a Min or Max that is not a number before anything is changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmoraui {

class COutputChannels;

namespace properties {

/// The registry section of the dialog, the help topic and the group shown when nothing usable is stored.
inline constexpr const char* kSection = "frmChannelProperties";
inline constexpr int32_t kHelpTopic = 1236;

/// One row of the grid.
struct Row {
  int32_t index = 0;  ///< engine index (the hidden column)
  std::string shortName;
  std::string longName;
  bool autoScale = false;
  /// Min and Max as shown (formatted with the channel's format) and the numbers they were shown for: a cell
  /// the user has not typed in gives back its number exactly.
  std::string minText, maxText;
  double min = 0, max = 0;
  bool minTyped = false, maxTyped = false;
  int32_t colour = 1;  ///< Windows colour, never 0
  std::string sameAs;
};

/// One entry of the same-as list: short name (blank for "none") and long name.
struct SameAsEntry {
  std::string shortName;
  std::string longName;
};

/// The list of the Same as column: " " with "none", then every channel in catalogue order.
std::vector<SameAsEntry> SameAsList(const COutputChannels& channels);

/// The colour a chosen colour is stored as (black, 0, as 1).
inline int32_t StoredColour(int32_t colour) noexcept { return colour == 0 ? 1 : colour; }

/// What Apply did.
struct ApplyResult {
  bool committed = false;
  std::string refusal;       ///< why nothing was committed (a cell that is not a number, naming the channel)
  bool linksResolved = true;
  std::string linksMessage;  ///< the catalogue's message when it cut a loop or could not follow a link
};

class ChannelPropertiesEdit {
public:
  ChannelPropertiesEdit(COutputChannels& channels, bool autoSelectColours);

  /// The rows of a group (valid channels, sorted by short name), made from the catalogue when first asked
  /// for and then kept with their edits.
  std::vector<Row>& Rows(int32_t group);
  /// Whether a group's rows were made (and so may hold edits).
  bool Visited(int32_t group) const { return rows_.count(group) != 0; }
  /// The colour option (Auto on).
  bool AutoSelectColours() const noexcept { return autoColours_; }
  void SetAutoSelectColours(bool on) noexcept { autoColours_ = on; }

  /// Types a Min or Max cell.
  static void TypeMin(Row& row, const std::string& text);
  static void TypeMax(Row& row, const std::string& text);

  /// Checks every kept row, then commits them all into the channels (AutoScale, Min, Max as doubles, Color,
  /// SameAs trimmed and in capitals) and resolves the same-as links (which stores the properties). A Min or
  /// Max typed as no number (in the user's format) refuses the whole commit, naming the channel and cell.
  /// After a commit the rows are made again from the catalogue. `autoSelectColours` receives the option.
  ApplyResult Apply(bool& autoSelectColours);

private:
  Row RowOf(int32_t index) const;

  COutputChannels& channels_;
  bool autoColours_;
  std::map<int32_t, std::vector<Row>> rows_;
};

}  // namespace properties
}  // namespace velmoraui
