// The trim list of an aero trim set as a Qt table model of four columns (item name and the front
// downforce, rear downforce and drag deltas), for the trim set editor's sorted list. Each entry keeps
// its numbers beside the texts shown: a value read from the file is shown in full and kept exactly, a
// value typed in is shown in the form "0.0000" and kept as typed. Names may repeat (a file may hold
// two items of one name); every entry is kept until it is deleted.
#pragma once

#include <QAbstractTableModel>

#include <array>
#include <string>
#include <vector>

#include "vehicle/AeroTrimSet.h"

namespace velmoraui::editors {

/// One item of the list.
struct TrimListEntry {
  std::string name;
  std::array<double, 3> values{};     ///< CzF, CzR, Cx as stored
  std::array<std::string, 3> shown;   ///< their texts in the list
};

class AeroTrimListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit AeroTrimListModel(QObject* parent = nullptr);

  /// The column headers.
  static const char* Header(int column);

  /// Shows the set's list items (their own values, shown in the general number form).
  void Load(const velmora::AeroTrimSet& set);
  /// The names held by more than one entry, in the order they first appear.
  std::vector<std::string> RepeatedNames() const;
  /// The entry of a typed item: each value text is a number (shown "0.0000", kept as typed), empty (0) or
  /// other text (shown as typed, kept as 0).
  static TrimListEntry Typed(const std::string& name, const std::array<std::string, 3>& texts);
  /// Adds the entry in place of every entry of its name; the row it took.
  int AddOrReplace(TrimListEntry entry);
  /// Removes the entries of these rows.
  void RemoveEntries(std::vector<int> rows);
  const TrimListEntry& Entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }
  int Count() const noexcept { return static_cast<int>(entries_.size()); }
  /// New items of the entries in the order of the rows given (element 0 empty), for the set's list.
  velmora::AeroTrimSet::ItemArray Items(const std::vector<int>& rows) const;

  // --- QAbstractTableModel ---
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<TrimListEntry> entries_;
};

}  // namespace velmoraui::editors
