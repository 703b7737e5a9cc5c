// State file record: writing and the checked reading of untrusted bytes.
#include "control/StateFile.h"

#include <cstdio>

#include "platform/Error.h"

namespace bksurface::StateFile {

namespace {

// Turns a block of bytes into a single record and back, with a fixed header in front of the
// payload. Encode appends the header fields in order through Put; Decode reads them back through
// Little at the same offsets, so the two must change together. Decode tests each field before it
// relies on it, and a mismatch leaves through Fail, which names the path and the field.
constexpr const char* kSource = "bkSurface.Surface";

uint32_t Little(std::string_view s, std::size_t at, std::size_t size) {
  uint32_t v = 0;
  // The step through uint8_t stops a negative char from sign-extending over the higher bytes.
  // Bytes 11 20 (hexadecimal) give 0x11 | 0x20 << 8 = 0x2011.
  for (std::size_t k = 0; k < size; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + k])) << (8 * k);
  return v;
}

void Put(std::string& out, uint32_t v, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

[[noreturn]] void Fail(int32_t number, const std::string& path, const std::string& what) {
  platform::Raise(number, kSource,
                  platform::StandardDescription(number) + ": state file \"" + path + "\", " + what);
}

}  // namespace

std::string Encode(std::span<const uint8_t> bytes) {
  // The count field has four bytes; a larger size would be cut off in it.
  if (bytes.size() > 0xFFFFFFFFu) platform::Raise(platform::err::kOverflow, kSource);
  std::string out;
  out.reserve(kRecordHeaderSize + bytes.size());
  Put(out, kByteArrayTag, 2);
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(bytes.size()), 4);
  Put(out, 0, 4);
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return out;
}

std::vector<uint8_t> Decode(std::string_view file, const std::string& path) {
  // Must stay the first test: the fixed offsets read below and the subtraction of the header size
  // both depend on it.
  if (file.size() < kRecordHeaderSize)
    Fail(platform::err::kInputPastEndOfFile, path,
         "the record header needs 12 bytes, the file holds " + std::to_string(file.size()));
  const uint32_t tag = Little(file, 0, 2);
  if (tag != kByteArrayTag) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", tag);
    Fail(platform::err::kTypeMismatch, path, std::string("variant type tag ") + hex + " is not 2011 (an array of bytes)");
  }
  const uint32_t dimensions = Little(file, 2, 2);
  if (dimensions != 1) Fail(platform::err::kTypeMismatch, path, std::to_string(dimensions) + " dimensions, not 1");
  const uint32_t count = Little(file, 4, 4);
  // Signed, so that stored bytes FF FF FF FF are reported as -1.
  const auto lower = static_cast<int32_t>(Little(file, 8, 4));
  if (lower != 0) Fail(platform::err::kTypeMismatch, path, "lower bound " + std::to_string(lower) + ", not 0");
  // Subtracting from the file size cannot wrap after the first test, whereas adding 12 to a huge
  // count could with a 32-bit size. A 20-byte file has room for 8 elements, so a count of 9 fails.
  if (count > file.size() - kRecordHeaderSize)
    Fail(platform::err::kInputPastEndOfFile, path,
         "an element count of " + std::to_string(count) + " with " + std::to_string(file.size() - kRecordHeaderSize) +
             " bytes after the header");
  const auto* first = reinterpret_cast<const uint8_t*>(file.data()) + kRecordHeaderSize;
  return std::vector<uint8_t>(first, first + count);
}

}  // namespace bksurface::StateFile
