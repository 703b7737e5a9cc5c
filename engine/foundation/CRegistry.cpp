// Registry values in the settings store, and the installed path of a program.
#include "foundation/CRegistry.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Settings.h"

namespace velmora {

// Keeps typed registry values as texts in the platform's settings store and uses them to find a
// program's path. Each supported root key has its own settings application, and a prefix on each
// stored text names the value's type. Writing produces three of the prefixes, while reading
// understands five. A write needs a key that already holds a value, so it never creates a key. The
// path search reads the registered path first, then tries the engine library's folder and the
// folders of PATH.
const std::string& EngineLibraryFolder();

namespace {

constexpr const char* kUnsupportedType = "Unsupported value type";
constexpr const char* kAppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

constexpr std::string_view kSz = "sz:";
constexpr std::string_view kExpandSz = "expand_sz:";
constexpr std::string_view kMultiSz = "multi_sz:";
constexpr std::string_view kDword = "dword:";
constexpr std::string_view kBinary = "binary:";

// The settings application that holds a root's keys; empty for a root this store does not keep.
std::string RootStore(uint32_t rootKey) {
  if (rootKey == kHKeyCurrentUser) return "Registry HKEY_CURRENT_USER";
  if (rootKey == kHKeyLocalMachine) return "Registry HKEY_LOCAL_MACHINE";
  return std::string();
}

// A key can be opened when its root is kept and it holds a value.
bool KeyExists(const std::string& store, const std::string& keyName) {
  return !store.empty() && !platform::GetAllSettings(store, keyName).empty();
}

// Being noreturn, it can stand as the last statement of GetRegistryValue, which returns a value.
[[noreturn]] void RaiseUnsupported(const char* procedure) {
  platform::Raise(err::kSettingsValueType, std::string("CRegistry.") + procedure, kUnsupportedType);
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Gives -1 for a character that is no hex digit, which GetRegistryValue turns into an error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a 1-D array of whole numbers 0 to 255; false for any other value.
bool ByteArrayText(const platform::Variant& value, std::string& hex) {
  if (!value.IsArray() || value.Array().Rank() != 1) return false;
  static const char kDigits[] = "0123456789abcdef";
  hex.clear();
  for (const platform::Variant& element : value.Array()) {
    if (element.Type() != platform::VarType::Integer) return false;
    const int32_t b = element.ToLong();
    if (b < 0 || b > 255) return false;
    // High half first, the order GetRegistryValue reads: 171 gives 10 and 11, so "ab", and 10 * 16
    // + 11 is 171 again.
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return true;
}

// A signed 32-bit decimal, nothing else.
bool ParseDword(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  std::size_t n = 0;
  const bool negative = text[0] == '-';
  if (negative) n = 1;
  if (n == text.size()) return false;
  int64_t v = 0;
  for (; n < text.size(); ++n) {
    if (text[n] < '0' || text[n] > '9') return false;
    v = v * 10 + (text[n] - '0');
    // Stops before a long row of digits could overflow v. The limit is one above the largest
    // positive value because the sign is applied later: "-2147483648" must pass here, and
    // "2147483648" is refused after the loop.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// The regular-file test is needed too, because a folder can also carry execute permission.
bool IsExecutableFile(const std::string& path) {
  return platform::IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool CRegistry::SetRegistryValue(uint32_t rootKey, const std::string& keyName, const std::string& valueName,
                                 const platform::Variant& value) {
  const std::string store = RootStore(rootKey);
  // Comes before the type check, so an unsupported value for a missing key gives false and raises
  // nothing.
  if (!KeyExists(store, keyName)) return false;
  std::string entry;
  std::string hex;
  if (value.Type() == platform::VarType::Integer) {
    entry = std::string(kDword) + std::to_string(value.ToLong());
  } else if (value.IsString()) {
    // The prefix is added whatever the text holds, so "dword:5" is stored as "sz:dword:5" and
    // reads back as the same text, not as a number.
    entry = std::string(kSz) + value.StringRef();
  } else if (ByteArrayText(value, hex)) {
    entry = std::string(kBinary) + hex;
  } else {
    RaiseUnsupported("SetRegistryValue");
  }
  try {
    platform::SaveSetting(store, keyName, valueName, entry);
  } catch (...) {
    return false;  // the store could not be written: the value was not written
  }
  return true;
}

platform::Variant CRegistry::GetRegistryValue(uint32_t rootKey, const std::string& keyName,
                                              const std::string& valueName, const platform::Variant& defaultValue) {
  platform::Variant result = defaultValue.IsMissing() ? platform::Variant() : defaultValue;
  const std::string store = RootStore(rootKey);
  // Only an absent value gives the default; an entry that is present but cannot be decoded raises
  // an error.
  if (store.empty() || !platform::HasSetting(store, keyName, valueName)) return result;
  const std::string entry = platform::GetSetting(store, keyName, valueName);
  const std::string_view text(entry);
  if (StartsWith(text, kSz)) return platform::Variant(std::string(text.substr(kSz.size())));
  // The text is returned as stored, with no variable references expanded.
  if (StartsWith(text, kExpandSz)) return platform::Variant(std::string(text.substr(kExpandSz.size())));
  if (StartsWith(text, kMultiSz)) return platform::Variant(std::string(text.substr(kMultiSz.size())));
  if (StartsWith(text, kDword)) {
    int32_t number = 0;
    if (!ParseDword(text.substr(kDword.size()), number)) RaiseUnsupported("GetRegistryValue");
    return platform::Variant(static_cast<int>(number));
  }
  if (StartsWith(text, kBinary)) {
    const std::string_view hex = text.substr(kBinary.size());
    // Two digits make one byte, so an odd length cannot be decoded.
    if (hex.size() % 2 != 0) RaiseUnsupported("GetRegistryValue");
    const auto count = static_cast<int32_t>(hex.size() / 2);
    platform::VariantArray bytes(platform::Bounds{0, count - 1});
    for (int32_t k = 0; k < count; ++k) {
      const int hi = HexDigit(hex[2 * k]);
      const int lo = HexDigit(hex[2 * k + 1]);
      if (hi < 0 || lo < 0) RaiseUnsupported("GetRegistryValue");
      bytes(k) = platform::Variant(hi * 16 + lo);
    }
    return platform::Variant(std::move(bytes));
  }
  RaiseUnsupported("GetRegistryValue");
}

std::string CRegistry::GetApplicationPath(const std::string& exeName) {
  // The default "" makes an unregistered program read as an empty string, which leads on to the
  // search below, as does a registered value that is not a string.
  const platform::Variant registered = GetRegistryValue(kHKeyLocalMachine, kAppPathsKey + exeName, "");
  if (registered.IsString() && !registered.StringRef().empty()) return registered.StringRef();
  // Only a bare file name is searched for. A name with "/" could lead out of the folder it is
  // joined to, and an empty name would leave just the folder.
  if (exeName.empty() || exeName.find('/') != std::string::npos || exeName == "." || exeName == "..")
    return std::string();
  // The name is appended with no separator, so this relies on the folder ending in "/".
  if (const std::string beside = EngineLibraryFolder() + exeName; IsExecutableFile(beside)) return beside;
  const char* searchPath = std::getenv("PATH");
  if (searchPath == nullptr) return std::string();
  const std::string_view folders(searchPath);
  std::size_t from = 0;
  // With "/usr/bin:/bin" (13 characters) the passes start at 0 and 9, and from then becomes 14,
  // which ends the loop. A trailing ":" gives one more pass with an empty folder, which is
  // skipped.
  while (from <= folders.size()) {
    std::size_t end = folders.find(':', from);
    if (end == std::string_view::npos) end = folders.size();
    const std::string_view folder = folders.substr(from, end - from);
    if (!folder.empty() && folder.front() == '/') {  // relative entries would depend on the working folder
      std::string candidate(folder);
      if (candidate.back() != '/') candidate.push_back('/');
      candidate += exeName;
      if (IsExecutableFile(candidate)) return candidate;
    }
    from = end + 1;
  }
  return std::string();
}

}  // namespace velmora
