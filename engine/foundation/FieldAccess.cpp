// The refusal the positional accessors share.
#include "foundation/FieldAccess.h"

#include "foundation/EngineLibrary.h"
#include "platform/Error.h"

namespace velmora {

void RaiseInvalidPosition(const char*, int32_t) {
  platform::Raise(platform::err::kInvalidPropertyArrayIndex, kApplicationName, "Invalid position argument");
}

}  // namespace velmora
