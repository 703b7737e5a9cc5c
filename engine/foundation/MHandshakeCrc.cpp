// MHandshakeCrc: the handshake checksum, its protocol values and their settings overrides, and the self test.
#include "foundation/MHandshakeCrc.h"

#include <charconv>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Settings.h"

namespace velmora {

static_assert((handshake::kPolynomial & 0xFFFF0000u) == 0, "the handshake polynomial has 16 bits");

namespace {

constexpr const char* kSettingsApp = "Velmora2";
constexpr const char* kSettingsSection = "Settings";

// The self test's values: the standard CRC-32 polynomial, whose checksum of "123456789" from
// 0xFFFFFFFF without the final inversion is the published 0x340BC6D9.
constexpr uint32_t kTestPolynomial = 0xEDB88320u;
constexpr const char* kTestSample1 = "123456789";
constexpr uint32_t kTestSeed1 = 0xFFFFFFFFu;
constexpr uint32_t kTestExpected1 = 0x340BC6D9u;
constexpr const char* kTestSample2 = "The quick brown fox jumps over the lazy dog";
constexpr uint32_t kTestSeed2 = 0x00000000u;
constexpr uint32_t kTestExpected2 = 0xB9C60808u;

/// A 32-bit value from a settings text: decimal (a negative one as its two's complement), or hexadecimal after "0x" or "&H".
std::optional<uint32_t> ParseSettingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int base = 10;
  if (text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X" || text.substr(0, 2) == "&H" ||
                          text.substr(0, 2) == "&h")) {
    base = 16;
    text.remove_prefix(2);
  }
  int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || end != last) return std::nullopt;
  if (base == 16 && (value < 0 || value > 0xFFFFFFFFLL)) return std::nullopt;
  if (base == 10 && (value < INT32_MIN || value > 0xFFFFFFFFLL)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

void Override(uint32_t& value, const char* key) {
  try {
    if (const auto parsed = ParseSettingNumber(platform::GetSetting(kSettingsApp, kSettingsSection, key)))
      value = *parsed;
  } catch (...) {
    // An unreadable settings store leaves the protocol default.
  }
}

}  // namespace

HandshakeValues LoadHandshakeValues() {
  HandshakeValues values;
  Override(values.polynomial, "HandshakePolynomial");
  Override(values.modelLibrarySeed, "HandshakeSeed");
  Override(values.centreSpringSeed, "HandshakeSeedCentreSpring");
  Override(values.chassisSeed, "HandshakeSeedChassis");
  Override(values.powertrainSeed, "HandshakeSeedPowertrain");
  return values;
}

void MHandshakeCrc::BuildCRCTable(uint32_t polynomial) noexcept {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? (c >> 1) ^ polynomial : c >> 1;
    table_[n] = c;
  }
}

uint32_t MHandshakeCrc::ComputeCRC(std::string_view text, uint32_t seed) const noexcept {
  uint32_t crc = seed;
  try {
    // Windows-1252 is a single-byte code page: every character has one byte ("?" when it has none).
    const std::string bytes = platform::Utf8ToCp1252(text);
    for (const char ch : bytes) {
      const auto b = static_cast<uint32_t>(static_cast<unsigned char>(ch));
      crc = (crc >> 8) ^ table_[(crc ^ b) & 0xFFu];
    }
  } catch (...) {
    // Never raises: the checksum so far stands.
  }
  return crc;
}

bool MHandshakeCrc::test_ComputeCRC(std::string& name) {
  name = "MHandshakeCrc.test_ComputeCRC";
  MHandshakeCrc crc;
  crc.BuildCRCTable(kTestPolynomial);
  return crc.ComputeCRC(kTestSample1, kTestSeed1) == kTestExpected1 &&
         crc.ComputeCRC(kTestSample2, kTestSeed2) == kTestExpected2;
}

void MHandshakeCrc::TestsRun(bku::TestList& failed, bku::TestList& passed) {
  std::string name;
  bool ok = false;
  try {
    ok = test_ComputeCRC(name);
  } catch (...) {
    ok = false;
  }
  (ok ? passed : failed).push_back(name);
}

}  // namespace velmora
