// Out-of-line error of the array bounds checks, so the inline accessors stay small.
#include "platform/SafeArray.h"

#include "platform/Error.h"

namespace platform {

void RaiseSubscriptOutOfRange() { Raise(err::kSubscriptOutOfRange, ""); }

}  // namespace platform
