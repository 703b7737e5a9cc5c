// MHandshakeCrc: the table-driven 32-bit checksum that answers the external model libraries'
// start-up challenge, the fixed values of that handshake (kept here and nowhere else) and the
// module's self test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "utilities/Common.h"

namespace velmora {

// Fixed values of the external-library protocol. A library must use the same polynomial and seed to
// arrive at the engine's client identifier, so these never change and are never written to a log.
namespace handshake {
/// The handshake polynomial (reflected form; upper 16 bits zero), the same for every library.
inline constexpr uint32_t kPolynomial = 0x0000A001u;
/// Seed of the client identifier of the aero, engine and tyre model libraries.
inline constexpr uint32_t kModelLibrarySeed = 0x3A5C17E9u;
/// Seed of the generic library's client identifier for a centre-spring client.
inline constexpr uint32_t kCentreSpringClientSeed = 0x1F2E3D4Cu;
/// Seed of the generic library's client identifier for a chassis client.
inline constexpr uint32_t kChassisClientSeed = 0x5B6A7988u;
/// Seed of the generic library's client identifier for a powertrain client.
inline constexpr uint32_t kPowertrainClientSeed = 0x6C4D2E0Fu;
/// Client kind code by which the generic library declares itself a centre-spring client.
inline constexpr int32_t kCentreSpringClientKind = 0x56430401;
/// Client kind code of a chassis client.
inline constexpr int32_t kChassisClientKind = 0x56430501;
/// Client kind code of a powertrain client.
inline constexpr int32_t kPowertrainClientKind = 0x56430601;
}  // namespace handshake

/// The handshake values in use: the protocol's defaults unless the settings store overrides them.
struct HandshakeValues {
  /// Polynomial of the checksum table.
  uint32_t polynomial = handshake::kPolynomial;
  /// Seed of the model libraries' client identifier.
  uint32_t modelLibrarySeed = handshake::kModelLibrarySeed;
  /// Seed of the generic library's client identifier, centre-spring client.
  uint32_t centreSpringSeed = handshake::kCentreSpringClientSeed;
  /// Seed of the generic library's client identifier, chassis client.
  uint32_t chassisSeed = handshake::kChassisClientSeed;
  /// Seed of the generic library's client identifier, powertrain client.
  uint32_t powertrainSeed = handshake::kPowertrainClientSeed;
};

/// The handshake values: each default replaced by its key in the settings store (application
/// "Velmora2", section "Settings": "HandshakePolynomial", "HandshakeSeed", "HandshakeSeedCentreSpring",
/// "HandshakeSeedChassis", "HandshakeSeedPowertrain") when that key holds a number (decimal, or hexadecimal
/// after "0x" or "&H"); any other text keeps the default.
HandshakeValues LoadHandshakeValues();

/// The checksum table and the checksum. Each owner (the external-library state, the self test) has
/// its own table, so building one for a test never disturbs the handshake's.
class MHandshakeCrc {
public:
  /// Fills the table in reflected form (least significant bit first) from the polynomial.
  void BuildCRCTable(uint32_t polynomial) noexcept;
  /// The checksum of a text (UTF-8; each character counts by its Windows-1252 byte, a character the
  /// code page lacks as "?") from `seed`, with the table as it stands; no final inversion.
  uint32_t ComputeCRC(std::string_view text, uint32_t seed) const noexcept;
  /// Entry `n` (0 to 255) of the table.
  uint32_t Entry(int n) const { return table_.at(static_cast<std::size_t>(n)); }

  /// The self test: sets `name` to "MHandshakeCrc.test_ComputeCRC"; true when both sample checksums match.
  static bool test_ComputeCRC(std::string& name);
  /// Runs the module's self test, adding its name to `failed` or `passed`.
  static void TestsRun(bku::TestList& failed, bku::TestList& passed);

private:
  std::array<uint32_t, 256> table_{};
};

}  // namespace velmora
