// The state file of the control's diagnostics: one automation variant record holding the State
// bytes (type 1), as raw bytes, all integers little-endian:
//
//   offset  size  content
//   0       2     variant type tag, hexadecimal 2011 (an array of bytes)
//   2       2     number of dimensions, 1
//   4       4     element count n
//   8       4     lower bound, 0
//   12      n     the bytes of the property bag
//
// The file is untrusted: the tag, the dimension count, the lower bound and the element count are
// checked against the file's size before any element is read. Bytes after the record are ignored,
// as a reader of one record from the start of a file ignores them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bksurface::StateFile {

inline constexpr uint16_t kByteArrayTag = 0x2011;
inline constexpr std::size_t kRecordHeaderSize = 12;

/// The record of the bytes. Error 6 from "bkSurface.Surface" for more than 2^32 - 1 bytes.
std::string Encode(std::span<const uint8_t> bytes);
/// The bytes of the record at the start of `file`; `path` names the file in errors. A file too
/// short for its header or its element count is error 62 (input past end of file); another tag,
/// dimension count or lower bound error 13; each from "bkSurface.Surface" naming file and field.
std::vector<uint8_t> Decode(std::string_view file, const std::string& path);

}  // namespace bksurface::StateFile
