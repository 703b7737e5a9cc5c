// INI-style settings files.
#include "platform/Settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/Error.h"
#include "platform/Files.h"

namespace platform {

namespace {

std::mutex gMutex;

using Keys = std::vector<std::pair<std::string, std::string>>;

struct Section {
  std::string name;
  Keys keys;
  /// Where each key first stands in `keys`.
  std::unordered_map<std::string, std::size_t> first;
  /// Whether a key stands more than once (a file edited by hand): a store then changes every one.
  bool repeats = false;

  void Add(std::string key, std::string value) {
    if (!first.emplace(key, keys.size()).second) repeats = true;
    keys.emplace_back(std::move(key), std::move(value));
  }
  const std::string* Find(std::string_view key) const {
    const auto it = first.find(std::string(key));
    return it == first.end() ? nullptr : &keys[it->second].second;
  }
  void Set(std::string_view key, std::string_view value) {
    const auto it = first.find(std::string(key));
    if (it == first.end()) {
      Add(std::string(key), std::string(value));
      return;
    }
    keys[it->second].second = std::string(value);
    if (repeats)
      for (std::size_t n = it->second + 1; n < keys.size(); ++n)
        if (keys[n].first == key) keys[n].second = std::string(value);
  }
  bool Erase(std::string_view key) {
    const auto it = first.find(std::string(key));
    if (it == first.end()) return false;
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(it->second));
    Reindex();
    return true;
  }
  void Reindex() {
    first.clear();
    repeats = false;
    for (std::size_t n = 0; n < keys.size(); ++n)
      if (!first.emplace(keys[n].first, n).second) repeats = true;
  }
};

struct Store {
  // Sections in file order, each with its keys in order.
  std::vector<Section> sections;

  Section* Find(std::string_view name) {
    for (auto& s : sections)
      if (s.name == name) return &s;
    return nullptr;
  }
  Section& Get(std::string_view name) {
    if (Section* s = Find(name)) return *s;
    sections.push_back(Section{std::string(name), {}, {}, false});
    return sections.back();
  }
};

// Values may hold any character: backslash, CR and LF are escaped so that one line holds one key.
std::string Escape(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '=') out += "\\e";
    else if (c == '[' && out.empty()) out += "\\[";
    else out.push_back(c);
  }
  return out;
}

std::string Unescape(std::string_view v) {
  std::string out;
  for (std::size_t n = 0; n < v.size(); ++n) {
    if (v[n] == '\\' && n + 1 < v.size()) {
      const char c = v[++n];
      out.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'e' ? '=' : c);
    } else {
      out.push_back(v[n]);
    }
  }
  return out;
}

std::string FileFor(std::string_view application) {
  std::string name;
  for (char c : application) name.push_back(c == '/' || c == '\\' || c == '\0' ? '_' : c);
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return SettingsFolder() + "/" + name + ".ini";
}

Store Parse(const std::string& text) {
  Store store;
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &store.Get(Unescape(line.substr(1, line.size() - 2)));
    } else if (current != nullptr) {
      const std::size_t eq = line.find('=');
      if (eq != std::string_view::npos) current->Add(Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1)));
    }
    pos = end + 1;
  }
  return store;
}

/// What identifies one version of a file on disk: a file replaced through a rename is another inode, one
/// changed in place another size or time.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  bool operator==(const FileIdentity& o) const noexcept {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

FileIdentity IdentityAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileIdentity{};
  return IdentityOf(st);
}

/// One application's store as last read or written, with the identity of the file it was read from: a
/// lookup reads the file again only when the file on disk is another than the one read (another program,
/// or another process of this one, wrote it), so that a start-up reading many keys reads the file once.
struct CachedStore {
  std::string path;
  FileIdentity identity;
  Store store;
  /// Whether the file's identity tells its versions apart: a file changed less than a second before it was
  /// read could be changed again within the same tick of the file system's clock, at the same size, so it
  /// is read again at the next lookup. What this process wrote itself it knows.
  bool settled = false;
  /// Stores made within a batch and not yet written.
  bool unsaved = false;
};

std::map<std::string, CachedStore, std::less<>> gCache;
int gBatchDepth = 0;

void Save(const std::string& path, const Store& store) {
  std::string text;
  for (const auto& s : store.sections) {
    text += "[" + Escape(s.name) + "]\n";
    for (const auto& kv : s.keys) text += Escape(kv.first) + "=" + Escape(kv.second) + "\n";
  }
  MakeFolders(SettingsFolder());
  WriteFileAtomically(path, text);
}

/// The application's store as the file holds it now (or as the batch left it).
CachedStore& StoreOf(std::string_view application) {
  const std::string path = FileFor(application);
  auto it = gCache.find(path);
  if (it != gCache.end() && it->second.unsaved) return it->second;
  const FileIdentity now = IdentityAt(path);
  if (it != gCache.end() && it->second.settled && now == it->second.identity) return it->second;
  CachedStore fresh;
  fresh.path = path;
  std::string text;
  struct stat st {};
  if (ReadFileBytes(path, text, st)) {
    fresh.identity = IdentityOf(st);
    fresh.store = Parse(text);
    struct timespec clock {};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    fresh.settled = clock.tv_sec - st.st_mtim.tv_sec > 1;
  } else {
    // Unreadable or missing: nothing is kept, so the next lookup looks again.
    fresh.identity = FileIdentity{};
    fresh.identity.size = -1;
  }
  return gCache.insert_or_assign(path, std::move(fresh)).first->second;
}

/// Writes the store (unless a batch is open, which writes it when it closes) and remembers what it wrote.
void Commit(CachedStore& cached) {
  if (gBatchDepth > 0) {
    cached.unsaved = true;
    return;
  }
  try {
    Save(cached.path, cached.store);
  } catch (...) {
    // The file keeps what it held: forget the store so that the next lookup reads the file again.
    gCache.erase(cached.path);
    throw;
  }
  cached.unsaved = false;
  cached.identity = IdentityAt(cached.path);
  cached.settled = cached.identity.exists;
}

}  // namespace

std::string SettingsFolder() {
  if (const char* dir = std::getenv("VELMORA_SETTINGS_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') return std::string(xdg) + "/velmora";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/velmora";
}

std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
  std::lock_guard lock(gMutex);
  if (const Section* keys = StoreOf(application).store.Find(section))
    if (const std::string* value = keys->Find(key)) return *value;
  return std::string(defaultValue);
}

bool HasSetting(std::string_view application, std::string_view section, std::string_view key) {
  std::lock_guard lock(gMutex);
  const Section* keys = StoreOf(application).store.Find(section);
  return keys != nullptr && keys->Find(key) != nullptr;
}

void SaveSetting(std::string_view application, std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(gMutex);
  try {
    CachedStore& cached = StoreOf(application);
    cached.store.Get(section).Set(key, value);
    Commit(cached);
  } catch (...) {
    Reraise("Settings.SaveSetting");
  }
}

void DeleteSetting(std::string_view application, std::string_view section, std::string_view key) {
  std::lock_guard lock(gMutex);
  CachedStore& cached = StoreOf(application);
  Store& store = cached.store;
  bool changed = false;
  for (auto it = store.sections.begin(); it != store.sections.end(); ++it) {
    if (it->name != section) continue;
    if (key.empty()) {
      store.sections.erase(it);
      changed = true;
    } else {
      changed = it->Erase(key);
    }
    break;
  }
  if (changed) Commit(cached);
}

std::map<std::string, std::string> GetAllSettings(std::string_view application, std::string_view section) {
  std::lock_guard lock(gMutex);
  std::map<std::string, std::string> out;
  if (const Section* keys = StoreOf(application).store.Find(section))
    for (const auto& kv : keys->keys) out.emplace(kv.first, kv.second);
  return out;
}

std::string SettingsFile(std::string_view application) { return FileFor(application); }

SettingsBatch::SettingsBatch() {
  std::lock_guard lock(gMutex);
  ++gBatchDepth;
}

SettingsBatch::~SettingsBatch() {
  try {
    Close();
  } catch (...) {
    // A batch ended by an error writes what it can; what it could not write is lost with the error that
    // ended it, which its owner reports.
  }
}

void SettingsBatch::Close() {
  if (closed_) return;
  closed_ = true;
  std::lock_guard lock(gMutex);
  if (--gBatchDepth > 0) return;
  std::optional<Error> failure;
  for (auto it = gCache.begin(); it != gCache.end();) {
    CachedStore& cached = it->second;
    ++it;
    if (!cached.unsaved) continue;
    try {
      Commit(cached);
    } catch (...) {
      if (!failure) failure = CurrentError();
    }
  }
  if (failure) throw Error(std::move(*failure)).WithSource("Settings.SaveSetting");
}

}  // namespace platform
