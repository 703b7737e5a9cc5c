// Field readers shared by the aero module's files (aero, aero map, trim set): numbers, whole numbers,
// flags, texts and tables with their defaults, and the indexed key names of repeated fields.
#pragma once

#include <cstdint>
#include <string>

#include "platform/SafeArray.h"

namespace bku {
class CFileStream;
}

namespace velmora::aero_file {

/// A number field: `defaultValue` when absent or empty, 0 when its text is no number; error 13 for a list.
double ReadNumber(bku::CFileStream& fs, const std::string& key, double defaultValue);
/// A whole-number field (rounded half to even): as ReadNumber; error 6 beyond 32 bits.
int32_t ReadWholeNumber(bku::CFileStream& fs, const std::string& key, double defaultValue);
/// A flag field: any number (0 false) or True/False in any letter case; `defaultValue` when absent or empty;
/// error 13 for anything else.
bool ReadFlag(bku::CFileStream& fs, const std::string& key, bool defaultValue);
/// A text field ("" when absent); TABs inside the text are kept.
std::string ReadText(bku::CFileStream& fs, const std::string& key);
/// A 2-D table field (bounds from 0); error 13 naming the field when it is absent or no table.
platform::DoubleArray ReadTable2d(bku::CFileStream& fs, const std::string& key);
/// The key of a repeated field: `key` followed by the index as a signed number text ("TRIM ITEM 1").
std::string IndexedKey(const std::string& key, int32_t index);

}  // namespace velmora::aero_file
