// The list of recently used event files at the end of the File menu: kept in the settings store under the
// program's title (section "MRU" and the list's name), the most recent first, shown in a menu that the
// window supplies through MruMenu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmoraui {

/// The menu items the list shows itself in: item 0 and item maximum + 1 are separators, 1 to the maximum the
/// files.
class MruMenu {
public:
  virtual ~MruMenu() = default;
  /// Makes item `index` (hidden, empty caption); a separator line when asked.
  virtual void CreateItem(int32_t index, bool separator) = 0;
  /// Shows item `index` with its caption (where "&&" stands for "&" and "&" marks the access key) and tag.
  virtual void ShowItem(int32_t index, const std::string& caption, const std::string& tag) = 0;
};

class CMRUFileList {
public:
  CMRUFileList() = default;
  /// Writes the list into the settings store.
  ~CMRUFileList();
  CMRUFileList(const CMRUFileList&) = delete;
  CMRUFileList& operator=(const CMRUFileList&) = delete;

  /// Sizes the list to `maximum` entries, makes the menu's items (2 to the maximum, and the separators
  /// when asked) and reads the stored list. A stored count or entry that is missing, not a number, negative
  /// or beyond the maximum reads as far as it is sensible: the count within 0 and the maximum.
  void Initialise(MruMenu& menu, int32_t maximum, bool separators, const std::string& listName);
  /// Puts a path at the top; one already listed (letter case aside) moves up with the new spelling, and a
  /// full list drops its oldest. An empty path changes nothing.
  void AddFile(const std::string& path);
  /// Shows every non-empty entry in the menu.
  void ListFiles(MruMenu& menu) const;

  /// The path at index 1 to the maximum (empty beyond).
  std::string File(int32_t index) const;
  int32_t FileCount() const noexcept { return count_; }
  int32_t MaxFileCount() const noexcept { return maximum_; }
  /// Whether the entry at the index is not empty (the disk is not looked at).
  bool FileExists(int32_t index) const { return !File(index).empty(); }
  /// "&", the index, two blanks and the path, shortened from the left to its last folders when it is longer
  /// than 32 characters; an "&" of the path shows as itself.
  std::string MenuCaption(int32_t index) const;
  /// The display path of a path: itself, or "..." and its tail from a folder separator on.
  static std::string DisplayPath(const std::string& path);

  /// Reads the stored list; writes it ("MaxCount", the non-empty entries as "File1"... and "Count").
  void ListRead();
  void ListWrite() const;

private:
  std::string Section() const { return "MRU" + name_; }

  std::string name_;
  int32_t maximum_ = 0;
  int32_t count_ = 0;
  std::vector<std::string> files_;  ///< index 0 unused
  bool initialised_ = false;
};

}  // namespace velmoraui
