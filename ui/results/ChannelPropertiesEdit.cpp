// Rows, kept edits and the all-or-nothing commit of the channel properties dialog.
#include "results/ChannelPropertiesEdit.h"
#include "results/NumberDisplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/NumberText.h"
#include "results/COutputChannels.h"

namespace velmoraui::properties {

namespace {

// A text of spaces and tabs alone gives an empty string; Apply relies on this to turn a blank
// same-as entry into no link.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// characters beyond ASCII can have.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A parsed infinity or NaN is refused too, so neither can reach a channel's scale from a typed
// cell.
bool CellNumber(const std::string& text, double& value) {
  return platform::TryParseNumber(Trimmed(text), value) && std::isfinite(value);
}

}  // namespace

std::vector<SameAsEntry> SameAsList(const COutputChannels& channels) {
  std::vector<SameAsEntry> list;
  list.reserve(static_cast<std::size_t>(channels.Count()) + 1);
  list.push_back({" ", "none"});
  for (const auto& c : channels) list.push_back({c->ShortName(), c->LongName()});
  return list;
}

ChannelPropertiesEdit::ChannelPropertiesEdit(COutputChannels& channels, bool autoSelectColours)
    : channels_(channels), autoColours_(autoSelectColours) {}

Row ChannelPropertiesEdit::RowOf(int32_t index) const {
  const auto& c = channels_.ItemByIndex(index);
  Row row;
  row.index = index;
  row.shortName = c->ShortName();
  row.longName = c->LongName();
  row.autoScale = c->AutoScale();
  row.min = c->Min();
  row.max = c->Max();
  row.minText = DisplayNumberText(row.min, c->Frmt());
  row.maxText = DisplayNumberText(row.max, c->Frmt());
  row.colour = StoredColour(c->Color());
  row.sameAs = c->SameAs();
  return row;
}

// The returned reference survives visits to other groups, since inserting into a std::map moves no
// existing entry. Apply empties the map, so a reference taken earlier must not be used after a
// commit.
std::vector<Row>& ChannelPropertiesEdit::Rows(int32_t group) {
  auto it = rows_.find(group);
  if (it != rows_.end()) return it->second;
  std::vector<Row> rows;
  for (const auto& c : channels_)
    if (c->IsValid() && c->Group() == group) rows.push_back(RowOf(c->Index()));
  // The comparison is by byte, so "CLR" comes before "Cl"; equal short names keep their catalogue
  // order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.shortName < b.shortName; });
  return rows_.emplace(group, std::move(rows)).first->second;
}

// Only the text and the flag change here; row.min keeps its old number, and Apply parses the text.
void ChannelPropertiesEdit::TypeMin(Row& row, const std::string& text) {
  row.minText = text;
  row.minTyped = true;
}

void ChannelPropertiesEdit::TypeMax(Row& row, const std::string& text) {
  row.maxText = text;
  row.maxTyped = true;
}

ApplyResult ChannelPropertiesEdit::Apply(bool& autoSelectColours) {
  ApplyResult result;
  // Every cell is checked before any channel changes.
  struct Change {
    // Points into rows_, so the changes must be used up before rows_ is cleared.
    const Row* row;
    double min, max;
  };
  std::vector<Change> changes;
  for (const auto& [group, rows] : rows_) {
    for (const Row& row : rows) {
      // Starts from the stored numbers, so a Min of 0.12345 shown as 0.12 and not typed in is
      // committed as 0.12345.
      Change change{&row, row.min, row.max};
      for (int cell = 0; cell < 2; ++cell) {
        const bool typed = cell == 0 ? row.minTyped : row.maxTyped;
        if (!typed) continue;
        const std::string& text = cell == 0 ? row.minText : row.maxText;
        double& value = cell == 0 ? change.min : change.max;
        if (!CellNumber(text, value)) {
          result.refusal = std::string("The ") + (cell == 0 ? "Min" : "Max") + " of channel " + row.shortName + " (" +
                           row.longName + ") is not a number: \"" + text + "\"";
          // The rows keep their edits and autoSelectColours is left unwritten, so the user can
          // correct the cell and apply again.
          return result;
        }
      }
      changes.push_back(change);
    }
  }
  for (const Change& change : changes) {
    const auto& c = channels_.ItemByIndex(change.row->index);
    // The channel may have become invalid since its row was made; its edits are then dropped
    // without a refusal.
    if (!c->IsValid()) continue;
    c->SetAutoScale(change.row->autoScale);
    c->SetMin(change.min);
    c->SetMax(change.max);
    c->SetColor(StoredColour(change.row->colour));
    c->SetSameAs(Upper(Trimmed(change.row->sameAs)));
  }
  autoSelectColours = autoColours_;
  result.committed = true;
  // Resolving the links below can change them, so the next call of Rows must read the channels
  // afresh. A failure there leaves committed true, as the values are already set.
  rows_.clear();
  std::string message;
  result.linksResolved = channels_.ResetChannelSameAs(message);
  if (!result.linksResolved) result.linksMessage = message;
  return result;
}

}  // namespace velmoraui::properties
