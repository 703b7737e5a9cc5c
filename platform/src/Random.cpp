// Restartable uniform sequence.
#include "platform/Random.h"

namespace platform {

double RandomSequence::Next() {
  // 27 + 26 bits of two draws make one 53-bit fraction; the engine's output is fixed by the
  // standard, the conversion is ours, so the sequence does not depend on the library.
  const std::uint32_t high = engine_() >> 5;
  const std::uint32_t low = engine_() >> 6;
  return (static_cast<double>(high) * 67108864.0 + static_cast<double>(low)) * (1.0 / 9007199254740992.0);
}

}  // namespace platform
