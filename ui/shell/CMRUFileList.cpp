// The recent-files list.
#include "shell/CMRUFileList.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"
#include "platform/MessageSink.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "shell/AppSetting.h"
#include "shell/Caught.h"
#include "shell/Services.h"

namespace velmoraui {

namespace {

// Counted in bytes, and applied both to the whole path and to the tail kept of it. A shortened
// path can therefore reach 36: "...", the separator and 32 more.
constexpr std::size_t kShortPath = 32;

/// The stored "Count" rounded half to even; 0 when missing, not a number or not finite.
double StoredCount(const std::string& section) {
  if (!platform::HasSetting(kProgramTitle, section, "Count")) return 0;
  const double value = Services::ValueToDouble(platform::Variant(platform::GetSetting(kProgramTitle, section, "Count", "")));
  // The finite test matters to ListRead, whose clamp would let a NaN through to an integer cast.
  // Halves go to the even neighbour, so 2.5 reads as 2.
  return std::isfinite(value) ? platform::RoundHalfEven(value) : 0;
}

// Doubles each "&", so that "R&D" becomes "R&&D" and the menu shows the character instead of
// taking it for an access key mark.
std::string Doubled(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

// A list that was never initialised has no name and no entries; writing it would put a zero count
// into the bare section "MRU".
CMRUFileList::~CMRUFileList() {
  if (initialised_) ListWrite();
}

void CMRUFileList::Initialise(MruMenu& menu, int32_t maximum, bool separators, const std::string& listName) {
  name_ = listName;
  maximum_ = std::max<int32_t>(0, maximum);
  // One slot more than the maximum, because entries are addressed from 1 and slot 0 stays unused.
  files_.resize(static_cast<std::size_t>(maximum_) + 1);
  count_ = std::min(count_, maximum_);
  initialised_ = true;
  try {
    // Creation starts at item 2, yet ListFiles also shows item 1, so the menu has to bring that
    // one itself.
    for (int32_t i = 2; i <= maximum_; ++i) menu.CreateItem(i, false);
    if (separators) {
      menu.CreateItem(maximum_ + 1, true);
      menu.CreateItem(0, true);
    }
    ListRead();
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    platform::ShowMessage("There was an error while initialising the MRU object.\rError was " + e.Description(),
                          platform::mb::kInformation, std::string());
  }
}

void CMRUFileList::ListRead() {
  if (maximum_ <= 0) return;
  const std::string section = Section();
  // A count beyond the maximum reads the entries up to the maximum; one that is no number, none.
  const double stored = StoredCount(section);
  // Clamped while still a double, since a huge stored number would not fit the integer. With a
  // maximum of 4, a stored 9 gives 4 and a stored -3 gives 0.
  count_ = static_cast<int32_t>(std::clamp(stored, 0.0, static_cast<double>(maximum_)));
  for (int32_t i = 1; i <= count_; ++i) {
    const std::string key = "File" + std::to_string(i);
    // A missing entry stays as an empty string in its place: ListFiles passes over it and
    // ListWrite closes the gap.
    files_[static_cast<std::size_t>(i)] =
        platform::HasSetting(kProgramTitle, section, key) ? platform::GetSetting(kProgramTitle, section, key, "") : "";
  }
}

void CMRUFileList::ListWrite() const {
  try {
    const std::string section = Section();
    platform::SaveSetting(kProgramTitle, section, "MaxCount", std::to_string(maximum_));
    int32_t written = 0;
    for (int32_t i = 1; i <= count_; ++i) {
      const std::string& file = files_[static_cast<std::size_t>(i)];
      // Numbering follows the entries written, not their slots: A, empty, C are stored as File1 =
      // A, File2 = C and Count = 2. Older "File" keys above the count may remain, but ListRead
      // stops at the count.
      if (file.empty()) continue;
      ++written;
      platform::SaveSetting(kProgramTitle, section, "File" + std::to_string(written), file);
    }
    platform::SaveSetting(kProgramTitle, section, "Count", std::to_string(written));
  } catch (const std::exception& e) {
    // The list is lost for the next start; nothing else depends on it.
    LogCaught("CMRUFileList.ListWrite", e);
  }
}

void CMRUFileList::AddFile(const std::string& path) {
  if (path.empty() || maximum_ <= 0) return;
  int32_t k = 0;
  for (int32_t i = 1; i <= count_; ++i)
    if (platform::EqualsIgnoreCase(files_[static_cast<std::size_t>(i)], path)) {
      k = i;
      break;
    }
  // An unlisted path takes a new slot at the end, or the last slot of a full list, whose entry the
  // shift below then overwrites.
  if (k == 0) {
    if (count_ < maximum_) ++count_;
    k = count_;
  }
  // Runs downwards so that each entry is copied before its slot is overwritten. Adding "b" to A,
  // B, C finds k = 2, moves A to slot 2 and leaves b, A, C.
  for (int32_t i = k - 1; i >= 1; --i) files_[static_cast<std::size_t>(i) + 1] = files_[static_cast<std::size_t>(i)];
  files_[1] = path;
}

void CMRUFileList::ListFiles(MruMenu& menu) const {
  for (int32_t i = 1; i <= count_; ++i)
    if (!files_[static_cast<std::size_t>(i)].empty()) menu.ShowItem(i, MenuCaption(i), std::to_string(i));
}

std::string CMRUFileList::File(int32_t index) const {
  // Before Initialise the maximum is 0, so every index answers empty and the unsized vector is not
  // touched.
  if (index < 1 || index > maximum_) return std::string();
  return files_[static_cast<std::size_t>(index)];
}

std::string CMRUFileList::DisplayPath(const std::string& path) {
  if (path.size() <= kShortPath || path.find('/') == std::string::npos) return path;
  std::string display = path;
  std::size_t cut = std::string::npos;
  for (std::size_t p = path.rfind('/');; p = path.rfind('/', p - 1)) {
    const std::size_t tail = path.size() - p - 1;
    if (tail <= kShortPath) {
      // Walking from the right, this keeps the leftmost separator whose tail still fits.
      cut = p;
    } else if (cut != std::string::npos) {
      // For "/home/user/projects/season/spa/race.evt" the tail from "projects" has 28 characters
      // and the one from "user" 33, so the result is ".../projects/season/spa/race.evt".
      return "..." + path.substr(cut);
    } else {
      display = "..." + path.substr(p);
    }
    // With p at 0, p - 1 would wrap round to the largest value and the search would start again
    // from the end.
    if (p == 0) break;
    if (path.rfind('/', p - 1) == std::string::npos) break;
  }
  return display;
}

std::string CMRUFileList::MenuCaption(int32_t index) const {
  // The path is shortened before its "&" are doubled, so the doubling neither uses up the length
  // limit nor gets cut in half.
  return "&" + std::to_string(index) + "  " + Doubled(DisplayPath(File(index)));
}

}  // namespace velmoraui
