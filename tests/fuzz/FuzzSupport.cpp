// The fuzz entries' shared parts: the scratch folder in memory with the fixtures the seed files name, the
// engine state wired to it, the input file and the listing of what a read wrote.
#include "FuzzSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "TestEngine.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"

namespace velmora_fuzz {

namespace {

namespace fs = std::filesystem;

std::string gScratch;
unsigned gDeferredInputs = 1;
std::string gFindingPrefix;

void RemoveScratch() {
  if (gScratch.empty()) return;
  std::error_code ec;
  fs::remove_all(gScratch, ec);
}

/// Copies a fixture of the source tree into the scratch folder under the name a seed file gives it.
void Place(const char* fixture, const char* name) {
  std::error_code ec;
  fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / fixture, fs::path(gScratch) / name, fs::copy_options::overwrite_existing,
                ec);
}

}  // namespace

testing_support::TestEngine& FuzzEngine() {
  static testing_support::TestEngine engine;
  return engine;
}

[[noreturn]] void Found(const std::string& what) { throw Finding(what); }

std::string Describe(const platform::Error& e) {
  return "error " + std::to_string(e.Number()) + " (" + e.Source() + "): " + e.Description();
}

std::string InputFile(std::string_view input, const std::string& extension) {
  const std::string path = ScratchFolder() + "fuzz input." + extension;
  WriteFileBytes(path, input);
  return path;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Written by the system's calls: a stream's buffers and locale cost more than the write of most inputs.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = fd >= 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) Found("the input file " + path + " cannot be written");
}

std::string SaveFindingInput(std::string_view input) {
  const std::string path = gFindingPrefix + "earlier-input-" + std::to_string(std::hash<std::string_view>{}(input));
  WriteFileBytes(path, input);
  return path;
}

namespace {
/// The waiting checks alive, in the order they were made.
std::vector<WaitingCheck*>& WaitingChecks() {
  static std::vector<WaitingCheck*> checks;
  return checks;
}
}  // namespace

WaitingCheck::WaitingCheck() { WaitingChecks().push_back(this); }
WaitingCheck::~WaitingCheck() {
  std::vector<WaitingCheck*>& checks = WaitingChecks();
  checks.erase(std::remove(checks.begin(), checks.end(), this), checks.end());
}

void CheckWaitingReads() {
  for (WaitingCheck* check : WaitingChecks()) check->CheckWaiting();
}

unsigned DeferredInputs() { return gDeferredInputs; }
void SetDeferredInputs(unsigned inputs) { gDeferredInputs = std::max(inputs, 1u); }
void SetFindingPrefix(std::string prefix) { gFindingPrefix = std::move(prefix); }

namespace {

/// Calls `visit` with each file under the folder `dir` (open, named `name` relative to the walk's folder: ""
/// or ending in "/"), but for those under `except`, with its relative name and what lstat gave for it (a
/// link counts as the file it leads to, with its own size and time).
template <class Visit>
void WalkFolder(int dir, std::string& name, const std::string& except, Visit& visit) {
  DIR* stream = ::fdopendir(dir);
  if (stream == nullptr) {
    ::close(dir);
    return;
  }
  const std::size_t length = name.size();
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view leaf = entry->d_name;
    if (leaf == "." || leaf == "..") continue;
    name.resize(length);
    name.append(leaf);
    struct stat st {};
    if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      name.push_back('/');
      // A folder left out is not walked.
      if (!except.empty() && name.rfind(except, 0) == 0) continue;
      const int sub = ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) WalkFolder(sub, name, except, visit);
      continue;
    }
    struct stat target {};
    if (!S_ISREG(st.st_mode) && !(S_ISLNK(st.st_mode) && ::fstatat(dir, entry->d_name, &target, 0) == 0 &&
                                  S_ISREG(target.st_mode)))
      continue;
    if (!except.empty() && name.rfind(except, 0) == 0) continue;
    visit(name, st);
  }
  name.resize(length);
  ::closedir(stream);
}

/// Walks the files under a folder (see WalkFolder).
template <class Visit>
void Walk(const std::string& folder, const std::string& except, Visit visit) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  std::string name;
  WalkFolder(dir, name, except, visit);
}

/// A 64-bit mix of a word (the finaliser of splitmix64): every bit of the input moves half the output's.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

/// The word of a file in a fingerprint: its name, size and time mixed.
std::uint64_t FileWord(const std::string& name, const struct stat& st) {
  std::uint64_t h = Mix(std::hash<std::string_view>{}(name));
  h = Mix(h ^ static_cast<std::uint64_t>(st.st_size));
  h = Mix(h ^ static_cast<std::uint64_t>(st.st_mtim.tv_sec));
  return Mix(h ^ static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
}

}  // namespace

std::vector<std::string> Listing(const std::string& folder, const std::string& except, std::uint64_t* fingerprint) {
  std::vector<std::string> files;
  if (fingerprint != nullptr) *fingerprint = 0;
  Walk(folder, except, [&](const std::string& name, const struct stat& st) {
    if (fingerprint != nullptr) *fingerprint += FileWord(name, st);
    char numbers[80];
    const int n = std::snprintf(numbers, sizeof numbers, " %lld %lld.%ld", static_cast<long long>(st.st_size),
                                static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
    std::string line;
    line.reserve(name.size() + static_cast<std::size_t>(n));
    line.append(name).append(numbers, static_cast<std::size_t>(n));
    files.push_back(std::move(line));
  });
  std::sort(files.begin(), files.end());
  return files;
}

namespace {
/// The changes a watch is told of: anything a listing of the folder would show, and a file written again.
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF;
}  // namespace

ScratchWrites::ScratchWrites() : buffer_(64 * 1024) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) Watch(ScratchFolder());
  if (fd_ < 0) marked_ = Listing(ScratchFolder());
}

ScratchWrites::~ScratchWrites() {
  if (fd_ >= 0) ::close(fd_);
}

void ScratchWrites::Watch(const std::string& path) {
  if (fd_ < 0) return;
  const int wd = ::inotify_add_watch(fd_, path.c_str(), kChanges | IN_ONLYDIR);
  if (wd < 0) {
    // A folder removed again before it was watched: its removal is a notice of its own.
    if (errno == ENOENT || errno == ENOTDIR) return;
    // A folder that cannot be watched (the system's limit): the listings stand in for every notice.
    ::close(fd_);
    fd_ = -1;
    return;
  }
  const auto known = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f.first == wd; });
  if (known != folders_.end())
    known->second = path;
  else
    folders_.emplace_back(wd, path);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path, ec))
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) Watch(entry.path().string() + "/");
}

void ScratchWrites::Drain() {
  while (fd_ >= 0) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n <= 0) break;
    std::vector<std::string> made;  // folders made or moved in, watched once these notices are read
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer_.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      const auto folder = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f.first == e->wd; });
      if (e->mask & (kChanges | IN_Q_OVERFLOW)) {
        written_ = true;
        // A change in the own folder or below it, or of that folder itself; a lost notice could be anywhere.
        if (!outside_) {
          std::string path;
          if (folder != folders_.end() && !(e->mask & IN_Q_OVERFLOW)) {
            path = folder->second;
            if (e->len > 0) path.append(e->name).append((e->mask & IN_ISDIR) ? "/" : "");
          }
          outside_ = own_.empty() || path.rfind(own_, 0) != 0;
        }
      }
      if (e->mask & IN_IGNORED) {
        if (folder != folders_.end()) folders_.erase(folder);
        continue;
      }
      if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)) && e->len > 0 && folder != folders_.end())
        made.push_back(folder->second + e->name + "/");
    }
    for (const std::string& folder : made) Watch(folder);
  }
}

void ScratchWrites::Mark(const std::string& own) {
  if (fd_ >= 0) Drain();
  written_ = false;
  outside_ = false;
  own_ = own.empty() ? std::string() : ScratchFolder() + own;
  // Without a watch (or with one lost on the way) the next answers compare listings.
  if (fd_ < 0) {
    marked_ = Listing(ScratchFolder());
    if (!own.empty()) markedOutside_ = Listing(ScratchFolder(), own);
  }
}

bool ScratchWrites::Since() {
  if (written_) return true;
  // The notices tell of everything up to now, even when the watch is lost while they are read.
  if (fd_ >= 0)
    Drain();
  else
    written_ = Listing(ScratchFolder()) != marked_;
  return written_;
}

bool ScratchWrites::SinceOutside() {
  if (outside_) return true;
  if (fd_ >= 0)
    Drain();
  else
    outside_ = own_.empty() ? Since() : Listing(ScratchFolder(), own_.substr(ScratchFolder().size())) != markedOutside_;
  return outside_;
}

ScratchWrites& ScratchWatch() {
  static ScratchWrites watch;
  return watch;
}

std::uint64_t Fingerprint(const std::string& folder, const std::string& except) {
  // The words are summed, so that the order in which the folder gives its files does not count.
  std::uint64_t sum = 0;
  Walk(folder, except, [&](const std::string& name, const struct stat& st) { sum += FileWord(name, st); });
  return sum;
}

std::uint64_t FileFingerprint(const std::string& folder, const std::string& name) {
  struct stat st {};
  struct stat target {};
  const std::string path = folder + name;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  if (!S_ISREG(st.st_mode) && !(S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)))
    return 0;
  return FileWord(name, st);
}

const Target* FindTarget(const std::vector<Target>& targets, std::string_view name) {
  for (const Target& t : targets)
    if (name == t.name) return &t;
  return nullptr;
}

const std::string& ScratchFolder() { return gScratch; }

void PrepareProcess(std::string_view target) {
  if (!gScratch.empty()) return;
  std::error_code ec;
  // The scratch folder lies in memory where the system has a folder there, so that the inputs' files
  // and the listings of what a read wrote cost no disk.
  const fs::path memory = "/dev/shm";
  const fs::path base = fs::is_directory(memory, ec) && ::access(memory.c_str(), W_OK | X_OK) == 0
                            ? memory
                            : fs::temp_directory_path(ec);
  std::string pattern = (base / "velmora-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("velmora fuzz: cannot make a scratch folder");
    std::abort();
  }
  gScratch = pattern + "/";
  std::atexit(&RemoveScratch);
  fs::create_directories(gScratch + "settings", ec);
  ::setenv("VELMORA_SETTINGS_DIR", (gScratch + "settings").c_str(), 1);

  platform::SetMessageSink([](const platform::MessageRequest& r) { return platform::DefaultButton(r.style); });
  platform::SetBeepSink([] {});

  // The sub-component files that the seed files name, found in the project folder.
  Place("tests/engine/vehicle/data/tyre/tyre-2.5.td1", "front.td1");
  Place("tests/engine/vehicle/data/tyre/tyre-2.3.td1", "rear.td1");
  Place("tests/engine/vehicle/data/aero/map-2.0.ext", "wing map.ext");
  Place("tests/engine/vehicle/data/aero/trims-2.1.trm", "trims.trm");
  // The suspension's components that its seed files name, and the older tables they convert.
  for (const char* rubber : {"front stop.rub", "rear stop.rub", "third stop.rub"})
    Place("tests/engine/suspension/data/bumprubber.rub", rubber);
  Place("tests/engine/suspension/data/suspvar v2.2.svr", "front geo.svr");
  Place("tests/engine/suspension/data/suspvar v2.1.svr", "rear geo.svr");
  Place("tests/engine/suspension/data/inventory v1.1.sin", "gt rates.sin");
  for (const char* table : {"front rocker.roc", "rear rocker.roc", "front camber.cam", "rear camber.cam"})
    Place((std::string("tests/engine/suspension/data/") + table).c_str(), table);
  // The sample event's module and component files, beside which event inputs are opened.
  if (target.empty() || target == "event" || target == "eventdump") {
    fs::create_directories(gScratch + "event", ec);
    for (const auto& entry : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "samples/single-seater", ec))
      if (entry.path().extension() != ".md" && entry.path().extension() != ".evt")
        Place(("samples/single-seater/" + entry.path().filename().string()).c_str(),
              ("event/" + entry.path().filename().string()).c_str());
  }
  testing_support::TestEngine& engine = FuzzEngine();
  engine.SetProjectFolder(gScratch);
  engine.SetSettingsFolder(gScratch + "settings");
  engine.SetDiagnosticsFolder(gScratch);
}

}  // namespace velmora_fuzz
