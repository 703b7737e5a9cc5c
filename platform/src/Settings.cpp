// INI-style settings files.
#include "platform/Settings.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/Error.h"
#include "platform/Files.h"

namespace platform {

namespace {

std::mutex gMutex;

struct Store {
  // Sections in file order, each with its keys in order.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;

  std::vector<std::pair<std::string, std::string>>* Find(std::string_view name) {
    for (auto& s : sections)
      if (s.first == name) return &s.second;
    return nullptr;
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

Store Load(const std::string& path) {
  Store store;
  std::string text;
  if (!ReadFileBytes(path, text)) return store;
  std::vector<std::pair<std::string, std::string>>* current = nullptr;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string section = Unescape(line.substr(1, line.size() - 2));
      current = store.Find(section);
      if (current == nullptr) {
        store.sections.emplace_back(section, std::vector<std::pair<std::string, std::string>>{});
        current = &store.sections.back().second;
      }
    } else if (current != nullptr) {
      const std::size_t eq = line.find('=');
      if (eq != std::string_view::npos) current->emplace_back(Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1)));
    }
    pos = end + 1;
  }
  return store;
}

void Save(const std::string& path, const Store& store) {
  std::string text;
  for (const auto& s : store.sections) {
    text += "[" + Escape(s.first) + "]\n";
    for (const auto& kv : s.second) text += Escape(kv.first) + "=" + Escape(kv.second) + "\n";
  }
  MakeFolders(SettingsFolder());
  WriteFileAtomically(path, text);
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
  Store store = Load(FileFor(application));
  if (auto* keys = store.Find(section))
    for (const auto& kv : *keys)
      if (kv.first == key) return kv.second;
  return std::string(defaultValue);
}

bool HasSetting(std::string_view application, std::string_view section, std::string_view key) {
  std::lock_guard lock(gMutex);
  Store store = Load(FileFor(application));
  if (auto* keys = store.Find(section))
    for (const auto& kv : *keys)
      if (kv.first == key) return true;
  return false;
}

void SaveSetting(std::string_view application, std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(gMutex);
  const std::string path = FileFor(application);
  Store store = Load(path);
  auto* keys = store.Find(section);
  if (keys == nullptr) {
    store.sections.emplace_back(std::string(section), std::vector<std::pair<std::string, std::string>>{});
    keys = &store.sections.back().second;
  }
  bool found = false;
  for (auto& kv : *keys)
    if (kv.first == key) {
      kv.second = std::string(value);
      found = true;
    }
  if (!found) keys->emplace_back(std::string(key), std::string(value));
  try {
    Save(path, store);
  } catch (...) {
    Reraise("Settings.SaveSetting");
  }
}

void DeleteSetting(std::string_view application, std::string_view section, std::string_view key) {
  std::lock_guard lock(gMutex);
  const std::string path = FileFor(application);
  Store store = Load(path);
  bool changed = false;
  for (auto it = store.sections.begin(); it != store.sections.end(); ++it) {
    if (it->first != section) continue;
    if (key.empty()) {
      store.sections.erase(it);
      changed = true;
    } else {
      for (auto k = it->second.begin(); k != it->second.end(); ++k)
        if (k->first == key) {
          it->second.erase(k);
          changed = true;
          break;
        }
    }
    break;
  }
  if (changed) Save(path, store);
}

std::map<std::string, std::string> GetAllSettings(std::string_view application, std::string_view section) {
  std::lock_guard lock(gMutex);
  Store store = Load(FileFor(application));
  std::map<std::string, std::string> out;
  if (auto* keys = store.Find(section))
    for (const auto& kv : *keys) out.emplace(kv.first, kv.second);
  return out;
}

}  // namespace platform
