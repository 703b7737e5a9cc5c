// The refused-value error shared by the formatting classes.
#include "format/FormatTypes.h"

#include "platform/Error.h"

namespace bksurface {

void RaiseInvalidValue(std::string_view className) {
  platform::Raise(platform::err::kInvalidProcedureCall, "bkSurface." + std::string(className));
}

}  // namespace bksurface
