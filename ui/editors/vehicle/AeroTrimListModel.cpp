// The trim list model.
#include "editors/vehicle/AeroTrimListModel.h"

#include <algorithm>
#include <map>
#include <memory>

#include "editors/framework/FieldText.h"
#include "platform/NumberText.h"

namespace velmoraui::editors {

// Keeps the trim list as a vector of entries whose position is the model row, and gives their
// texts to the views. Load fills it from a trim set; Typed builds an entry from edited texts,
// which AddOrReplace then puts in the list. Edits change these entries alone: Items makes fresh
// trim items from chosen rows, and the caller hands them to a set. Every change to the vector runs
// inside a model reset, so row numbers held from before it may no longer fit.
AeroTrimListModel::AeroTrimListModel(QObject* parent) : QAbstractTableModel(parent) {}

const char* AeroTrimListModel::Header(int column) {
  static const char* const headers[] = {"Item", "Clf", "Clr", "Cd"};
  return column >= 0 && column < 4 ? headers[column] : "";
}

void AeroTrimListModel::Load(const velmora::AeroTrimSet& set) {
  beginResetModel();
  entries_.clear();
  const auto items = set.TrimListItems();
  for (int32_t i = 1; i <= set.TrimListCount(); ++i) {
    // An empty element gets no row, so later rows fall behind their list index.
    if (!items(i)) continue;
    const velmora::AeroTrimItem& item = *items(i);
    TrimListEntry e;
    e.name = item.Name();
    e.values = {item.CzF(), item.CzR(), item.Cx()};
    for (int k = 0; k < 3; ++k) e.shown[k] = platform::NumberText(e.values[k]);
    entries_.push_back(std::move(e));
  }
  endResetModel();
}

std::vector<std::string> AeroTrimListModel::RepeatedNames() const {
  std::map<std::string, int> counts;
  for (const TrimListEntry& e : entries_) ++counts[e.name];
  std::vector<std::string> repeated;
  // Walking the entries again, not the map, keeps first-appearance order: B, A, B, A gives B, A,
  // where the map would give A, B.
  for (const TrimListEntry& e : entries_)
    if (counts[e.name] > 1 && std::find(repeated.begin(), repeated.end(), e.name) == repeated.end())
      repeated.push_back(e.name);
  return repeated;
}

TrimListEntry AeroTrimListModel::Typed(const std::string& name, const std::array<std::string, 3>& texts) {
  TrimListEntry e;
  e.name = name;
  for (int k = 0; k < 3; ++k) {
    const std::string& text = texts[k];
    // True for an empty text as well as one of spaces only.
    if (text.find_first_not_of(' ') == std::string::npos) {
      e.values[k] = 0;
      e.shown[k] = platform::FormatNumber(0.0, "0.0000");
    } else if (const auto number = fieldtext::StrictNumber(text)) {
      e.values[k] = *number;
      e.shown[k] = platform::FormatNumber(*number, "0.0000");
    } else {
      e.values[k] = fieldtext::TolerantNumber(text);
      e.shown[k] = text;
    }
  }
  return e;
}

int AeroTrimListModel::AddOrReplace(TrimListEntry entry) {
  beginResetModel();
  // Names are compared exactly. With A, B, A in the list, adding A leaves B, A and returns row 1.
  std::erase_if(entries_, [&entry](const TrimListEntry& e) { return e.name == entry.name; });
  entries_.push_back(std::move(entry));
  endResetModel();
  return Count() - 1;
}

void AeroTrimListModel::RemoveEntries(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  // A row given twice must count once, or the second erase would take the entry that moved up into
  // its place.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  beginResetModel();
  // Erasing from the highest row down keeps the lower numbers right: 2, 0, 2 erases row 2, then
  // row 0.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < Count()) entries_.erase(entries_.begin() + *it);
  endResetModel();
}

velmora::AeroTrimSet::ItemArray AeroTrimListModel::Items(const std::vector<int>& rows) const {
  velmora::AeroTrimSet::ItemArray items(platform::Bounds{0, static_cast<int32_t>(rows.size())});
  // Filling starts at 1, so rows 2, 0 become elements 1 and 2. A row out of range throws from
  // Entry.
  int32_t k = 1;
  for (int row : rows) {
    const TrimListEntry& e = Entry(row);
    auto item = std::make_shared<velmora::AeroTrimItem>();
    item->SetName(e.name);
    item->SetCzF(e.values[0]);
    item->SetCzR(e.values[1]);
    item->SetCx(e.values[2]);
    items(k++) = std::move(item);
  }
  return items;
}

int AeroTrimListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int AeroTrimListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant AeroTrimListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const TrimListEntry& e = Entry(index.row());
  // Column 0 is the name, so columns 1 to 3 read shown[0] to shown[2].
  if (role == Qt::DisplayRole)
    return QString::fromStdString(index.column() == 0 ? e.name : e.shown[static_cast<std::size_t>(index.column() - 1)]);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant AeroTrimListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return QString(Header(section));
  if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
    return QVariant::fromValue(section == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace velmoraui::editors
