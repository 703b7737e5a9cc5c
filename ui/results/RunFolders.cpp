// The History folder's run folders: names, making, listing and the guarded deletion.
#include "results/RunFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Error.h"
#include "results/RunFiles.h"

namespace velmoraui::runfolders {

namespace {

// Creates, lists and deletes the time-stamped folders that hold saved runs below a project's
// History folder. MakeRunFolder and DeleteRunFolder open a parent folder first and then name its
// children relative to that descriptor, so the checks and the change apply to the same folder even
// if a path is renamed meanwhile. Making reports failure by raising an error, while the deleting
// functions answer a sentence fragment that the caller puts into its own message, with an empty
// string meaning success. No state is kept between calls: the disk is looked at afresh each time.
constexpr const char* kSource = "VelmoraHistory.RunFolder";

/// The path without its final separators ("/" stays).
std::string WithoutFinalSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

/// The resolved path of an existing folder; "" when it cannot be resolved.
std::string Resolved(const std::string& path) {
  // With a null buffer realpath allocates the result with malloc, hence std::free as the deleter.
  // A null result becomes "".
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

/// A folder opened for the *at calls, closed when it goes.
class FolderHandle {
public:
  // Takes ownership of the descriptor. A failed open may be passed in as it is: the negative value
  // is kept, Ok() answers false and nothing is closed.
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor number twice, the second time perhaps hitting an
  // unrelated file opened since.
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int Fd() const { return fd_; }
  bool Ok() const { return fd_ >= 0; }

private:
  int fd_;
};

/// The names of the entries of an opened folder, without "." and "..".
std::vector<std::string> EntriesOf(int folderFd) {
  std::vector<std::string> names;
  // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and the
  // caller's handle stays usable. The duplicate shares its read position with the original, which
  // is why the listing is rewound before reading.
  const int fd = ::dup(folderFd);
  // A folder that cannot be read gives the same empty list as an empty one. Callers that go on to
  // remove the folder still depend on the system refusing to remove one with entries in it.
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order. Sorted by text, the time-stamped names come out oldest first.
  std::sort(names.begin(), names.end());
  return names;
}

/// Whether the opened run folder holds a regular "metadata.txt" of a run (not through a link).
bool HoldsRunMetadata(int folderFd) {
  struct stat st {};
  if (::fstatat(folderFd, runfiles::kMetadataFile, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
  // The shift binds before the comparison: a file of 65536 bytes is still read, one of 65537 is
  // refused before any memory is reserved for it.
  if (st.st_size > 1 << 16) return false;
  const int fd = ::openat(folderFd, runfiles::kMetadataFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  // read may deliver fewer bytes than asked for, so it is repeated until the size is reached, the
  // file ends or an error occurs. The text is then cut to what really arrived.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  double lapTime = 0;
  // Only the verdict counts here; the lap time itself is dropped.
  return runfiles::ParseMetadata(bytes, lapTime);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  // The separator is added only once there is text before it: the names a and b give "a", "b",
  // each in its quotes.
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + ("\"" + n + "\"");
  return text;
}

}  // namespace

bool IsUsableProjectFolder(const std::string& projectFolder) {
  // A relative path is refused because its meaning would change with the working directory. stat
  // follows links, so a link to a folder is accepted as a project folder.
  if (projectFolder.empty() || projectFolder.front() != '/') return false;
  struct stat st {};
  return ::stat(projectFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HistoryFolderOf(const std::string& projectFolder) {
  std::string folder = projectFolder;
  // "/p" and "/p/" both give "/p/History".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kHistoryFolder;
}

bool IsBareName(std::string_view name) noexcept {
  // A string_view may contain a null character, at which the system calls would end the name early
  // and reach a different entry.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string RunFolderName(std::time_t t, int k) {
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
  std::string name = text;
  // The padding keeps the suffix at two digits so that text order is number order: k = 1 adds
  // nothing, 2 adds ".02" and 12 adds ".12".
  if (k > 1) name += (k < 10 ? ".0" : ".") + std::to_string(k);
  return name;
}

bool IsRunFolderName(std::string_view name) noexcept {
  static constexpr std::string_view kPattern = "dddd-dd-dd dd.dd.dd";
  // Either the bare 19-character stamp or 22 characters with a suffix. Checking the length first
  // keeps the indexing below in range.
  if (name.size() != kPattern.size() && name.size() != kPattern.size() + 3) return false;
  const auto matches = [](char c, char p) { return p == 'd' ? c >= '0' && c <= '9' : c == p; };
  for (std::size_t i = 0; i < kPattern.size(); ++i)
    if (!matches(name[i], kPattern[i])) return false;
  if (name.size() == kPattern.size()) return true;
  const std::string_view suffix = name.substr(kPattern.size());
  if (suffix[0] != '.' || !matches(suffix[1], 'd') || !matches(suffix[2], 'd')) return false;
  // ".02" gives 2 and is accepted. ".00" and ".01" are refused, since the first folder of a second
  // carries no suffix.
  const int k = (suffix[1] - '0') * 10 + (suffix[2] - '0');
  return k >= 2 && k <= kMaxFoldersPerSecond;
}

std::string MakeRunFolder(const std::string& projectFolder, std::time_t t) {
  if (!IsUsableProjectFolder(projectFolder))
    platform::Raise(platform::err::kPathNotFound, kSource,
                    "The run was not saved to disk: the project folder \"" + projectFolder +
                        "\" is not an absolute path of an existing folder");
  const std::string history = HistoryFolderOf(projectFolder);
  // History is made and opened in the project folder without following a link, so that no run is saved into
  // a folder elsewhere that a link named History leads to.
  const FolderHandle project(::open(projectFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!project.Ok())
    platform::Raise(platform::err::kPathFileAccessError, kSource,
                    "The project folder " + projectFolder + " cannot be opened (" + std::strerror(errno) + ")");
  // EEXIST says only that something has the name, perhaps a file or a link. The open that follows
  // decides whether it is a real folder.
  if (::mkdirat(project.Fd(), kHistoryFolder, 0777) != 0 && errno != EEXIST)
    platform::Raise(platform::err::kPathFileAccessError, kSource,
                    "The History folder " + history + " cannot be made (" + std::strerror(errno) + ")");
  const FolderHandle historyFd(::openat(project.Fd(), kHistoryFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!historyFd.Ok()) {
    // Looked up only to choose the wording; the error is raised either way.
    struct stat st {};
    const bool link = ::fstatat(project.Fd(), kHistoryFolder, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    platform::Raise(platform::err::kPathFileAccessError, kSource,
                    link ? history + " is a link: no run is saved through it" : history + " is not a folder");
  }
  // mkdirat tests and claims a name in one step, so two saves in the same second cannot get the
  // same folder: the one that comes second sees EEXIST and moves on to ".02".
  for (int k = 1; k <= kMaxFoldersPerSecond; ++k) {
    const std::string name = RunFolderName(t, k);
    const std::string folder = history + "/" + name;
    // Made exclusively: a name that is taken, by a run or anything else, is never used again.
    if (::mkdirat(historyFd.Fd(), name.c_str(), 0777) == 0) return folder;
    // Other failures, such as a full disk or missing permission, would repeat for every suffix, so
    // the search stops at once.
    if (errno != EEXIST)
      platform::Raise(platform::err::kPathFileAccessError, kSource,
                      "The run folder " + folder + " cannot be made (" + std::strerror(errno) + ")");
  }
  platform::Raise(platform::err::kFileAlreadyExists, kSource,
                  "Every run folder name of the second " + RunFolderName(t, 1) + " is taken in " + history);
}

std::vector<std::string> ListRunFolders(const std::string& projectFolder) {
  std::vector<std::string> names;
  if (!IsUsableProjectFolder(projectFolder)) return names;
  const std::string history = HistoryFolderOf(projectFolder);
  // Listing accepts a History that is itself a link, which MakeRunFolder refuses to save through.
  const FolderHandle folder(::open(history.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Ok()) return names;
  for (const std::string& name : EntriesOf(folder.Fd())) {
    struct stat st {};
    // With flag 0 fstatat follows links, so a link to a folder is listed. DeleteRunFolder refuses
    // such an entry.
    if (IsBareName(name) && ::fstatat(folder.Fd(), name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
      names.push_back(name);
  }
  return names;
}

std::string DeleteRunFolder(const std::string& projectFolder, const std::string& runFolder, bool justMade) {
  if (!IsUsableProjectFolder(projectFolder))
    return "nothing was deleted: the project folder \"" + projectFolder +
           "\" is not an absolute path of an existing folder";
  const std::string history = HistoryFolderOf(projectFolder);
  const FolderHandle historyFd(::open(history.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string resolvedHistory = Resolved(history);
  if (!historyFd.Ok() || resolvedHistory.empty()) return "the History folder " + history + " cannot be opened";
  // Without this, "/p/History/x/" would have an empty last part instead of "x".
  const std::string path = WithoutFinalSeparator(runFolder);
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "it is not a folder of " + history;
  const std::string name = path.substr(slash + 1);
  // Both sides are resolved, so different spellings of one folder compare equal. Only the parent
  // is resolved: resolving the last part as well would hide that it is a link. A parent that does
  // not resolve gives "", which cannot match because resolvedHistory is not empty here.
  if (Resolved(path.substr(0, slash)) != resolvedHistory) return "it is not a folder of " + history;
  if (!IsRunFolderName(name)) return "its name is not the name of a run folder";
  const FolderHandle run(::openat(historyFd.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!run.Ok()) {
    struct stat st {};
    if (::fstatat(historyFd.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "it is no longer there";
    return S_ISLNK(st.st_mode) ? "it is a link, not a run folder" : "it is not a folder";
  }
  // A save that failed early may not have written "metadata.txt" yet, so its folder is exempt from
  // this check, though not from those above.
  if (!justMade && !HoldsRunMetadata(run.Fd())) return "it holds no \"metadata.txt\" of a run";

  std::vector<std::string> entries = EntriesOf(run.Fd());
  // "metadata.txt" goes first: a folder that cannot be emptied never loads as a run again.
  std::stable_partition(entries.begin(), entries.end(),
                        [](const std::string& n) { return n == runfiles::kMetadataFile; });
  // An entry that has to stay does not stop the loop. With "metadata.txt", "results.csv" and a
  // subfolder "x", both files are deleted and the answer names only "x (a folder)".
  std::vector<std::string> left;
  for (const std::string& entry : entries) {
    struct stat st {};
    // Usually the entry has vanished since the listing. If it is still there, removing the folder
    // below fails and reports that.
    if (::fstatat(run.Fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      left.push_back(entry + " (a folder)");
    } else if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      left.push_back(entry + " (not a regular file)");
    } else if (::unlinkat(run.Fd(), entry.c_str(), 0) != 0 && errno != ENOENT) {
      left.push_back(entry + " (" + std::strerror(errno) + ")");
    }
  }
  if (!left.empty()) return "it still holds " + JoinNames(left);
  // The system removes only an empty folder, so a file added since the listing is kept and
  // reported. ENOENT counts as success because the folder is gone.
  if (::unlinkat(historyFd.Fd(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
    return std::string("it cannot be removed (") + std::strerror(errno) + ")";
  return {};
}

std::string RemoveHistoryIfEmpty(const std::string& projectFolder) {
  if (!IsUsableProjectFolder(projectFolder)) return {};
  const std::string history = HistoryFolderOf(projectFolder);
  struct stat st {};
  // lstat does not follow a link, so a History that is a link fails the folder test below and is
  // kept.
  if (::lstat(history.c_str(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode)) return history + " was kept: it is not a folder";
  const FolderHandle folder(::open(history.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Ok()) return history + " was kept: it cannot be opened";
  const std::vector<std::string> entries = EntriesOf(folder.Fd());
  if (!entries.empty()) return history + " was kept: it still holds " + JoinNames(entries);
  // rmdir fails on a folder that is not empty, which covers an entry created after the listing
  // above.
  if (::rmdir(history.c_str()) != 0) return history + " was kept (" + std::string(std::strerror(errno)) + ")";
  return {};
}

}  // namespace velmoraui::runfolders
