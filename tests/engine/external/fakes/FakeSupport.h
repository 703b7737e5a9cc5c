// What the fake external libraries share: their settings from environment variables, texts made with
// malloc, and the handshake checksum worked out bit by bit (not from a table), so that the fakes check
// the engine's table-driven checksum rather than repeat it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "external/ExternalModelAbi.h"

namespace fake {

/// The value of environment variable prefix + name, or `fallback` when it is not set.
inline std::string Env(const char* prefix, const char* name, const std::string& fallback = {}) {
  const std::string key = std::string(prefix) + name;
  const char* value = std::getenv(key.c_str());
  return value != nullptr ? std::string(value) : fallback;
}

/// Whether environment variable prefix + name is set.
inline bool HasEnv(const char* prefix, const char* name) {
  return std::getenv((std::string(prefix) + name).c_str()) != nullptr;
}

/// A number from an environment variable (decimal, or hexadecimal after 0x), or `fallback`.
inline uint32_t EnvNumber(const char* prefix, const char* name, uint32_t fallback) {
  const std::string text = Env(prefix, name);
  if (text.empty()) return fallback;
  return static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 0));
}

/// Whether `item` is one of the '|'-separated entries of `list`; an unset list accepts everything.
inline bool InList(const char* prefix, const char* name, const std::string& item) {
  if (!HasEnv(prefix, name)) return true;
  const std::string list = Env(prefix, name);
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find('|', start);
    const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (entry == item) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

/// A text made with malloc, as the protocol hands texts over.
inline XmText NewText(const std::string& bytes) {
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  std::memcpy(text, bytes.c_str(), bytes.size() + 1);
  return text;
}

/// Replaces a text passed by reference.
inline void ReplaceText(XmText* ref, const std::string& bytes) {
  std::free(*ref);
  *ref = NewText(bytes);
}

/// The text of a reference (NULL is "").
inline std::string TextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

/// The handshake checksum of the bytes from `seed`, bit by bit in reflected form, without final inversion.
inline uint32_t Checksum(const std::string& bytes, uint32_t seed, uint32_t polynomial) {
  uint32_t crc = seed;
  for (const char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) != 0 ? (crc >> 1) ^ polynomial : crc >> 1;
  }
  return crc;
}

/// The sum of every element of a table (0 for none).
inline double TableSum(const XmDoubleTable* table) {
  if (table == nullptr || table->rank == 0 || table->data == nullptr) return 0.0;
  std::size_t n = 1;
  for (int d = 0; d < table->rank; ++d) n *= static_cast<std::size_t>(table->count[d]);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) sum += table->data[i];
  return sum;
}

/// Calls a results-state callback with a row of `count` elements from `lower`, copying the row to `out`.
inline void CallResultsState(XmResultsStateCallback callback, int32_t index, int32_t offset, int32_t lower,
                             int32_t count, double* out, int32_t* errorNumber) {
  std::vector<double> data(static_cast<std::size_t>(count), -1.0);
  XmDoubleTable row{};
  row.rank = 1;
  row.lower[0] = lower;
  row.count[0] = count;
  row.data = data.data();
  *errorNumber = -1;
  if (callback != nullptr) callback(index, offset, &row, errorNumber);
  for (int32_t i = 0; i < count; ++i) out[i] = data[static_cast<std::size_t>(i)];
}

}  // namespace fake
