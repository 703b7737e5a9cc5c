// Helpers of the bridge tests: where the fake libraries lie, environment variables that shape them
// for one test, and a probe that reaches a fake the engine has loaded to read what it saw.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MHandshakeCrc.h"

namespace bridge_test {

/// A folder of fake libraries built beside the tests: "full" or "incomplete".
inline std::string FakeFolder(const std::string& name) { return std::string(VELMORA_FAKE_PLUGINS_DIR) + "/" + name + "/"; }

/// Sets environment variables while it lives and puts the old values back afterwards.
class EnvScope {
public:
  EnvScope() = default;
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }
  /// Sets a variable.
  EnvScope& Set(const std::string& name, const std::string& value) {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
    return *this;
  }
  /// Removes a variable.
  EnvScope& Unset(const std::string& name) {
    Save(name);
    unsetenv(name.c_str());
    return *this;
  }

private:
  void Save(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// The environment prefix of a fake: "VELMORA_FAKE_XMAERO2_" for "XMAero2".
inline std::string Prefix(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "VELMORA_FAKE_" + name + "_";
}

/// Tells the three model fakes and the generic fake the handshake values; `genericSeed` is the seed of
/// the kind the generic fake declares.
inline void ShareHandshake(EnvScope& env, const velmora::HandshakeValues& values, uint32_t genericSeed) {
  for (const char* name : {"XMAero2", "XMEngine2", "XMTyre2"}) {
    env.Set(Prefix(name) + "POLYNOMIAL", std::to_string(values.polynomial));
    env.Set(Prefix(name) + "SEED", std::to_string(values.modelLibrarySeed));
  }
  env.Set(Prefix("ExtGeneric") + "POLYNOMIAL", std::to_string(values.polynomial));
  env.Set(Prefix("ExtGeneric") + "SEED", std::to_string(genericSeed));
}

/// A fake library the engine has already loaded, reached by its path without loading it again.
class FakeProbe {
public:
  explicit FakeProbe(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
  ~FakeProbe() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  FakeProbe(const FakeProbe&) = delete;
  FakeProbe& operator=(const FakeProbe&) = delete;
  /// Whether the library is loaded in the process from that path.
  bool Loaded() const { return handle_ != nullptr; }
  /// A test-only export of the fake.
  template <class Fn>
  Fn* Get(const char* name) const {
    void* address = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Fn*>(address);
  }

private:
  void* handle_;
};

}  // namespace bridge_test
