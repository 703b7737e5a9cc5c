// The key names of the aero module's repeated fields.
#include "vehicle/AeroFileFields.h"

#include "platform/NumberText.h"

namespace velmora::aero_file {

std::string IndexedKey(const std::string& key, int32_t index) {
  return key + platform::SignedNumberText(static_cast<double>(index));
}

}  // namespace velmora::aero_file
