// The key names of the repeated fields of the aero module's files (trim items, trim selections).
#pragma once

#include <cstdint>
#include <string>

namespace velmora::aero_file {

/// The key of a repeated field: `key` followed by the index as a signed number text ("TRIM ITEM 1").
std::string IndexedKey(const std::string& key, int32_t index);

}  // namespace velmora::aero_file
