// The handshake checksum: its table, published check values of the same algorithm, Windows-1252
// bytes, the self test, and the protocol values with their settings overrides.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "foundation/MHandshakeCrc.h"
#include "platform/Settings.h"

using velmora::HandshakeValues;
using velmora::MHandshakeCrc;

namespace {

constexpr uint32_t kCrc32Polynomial = 0xEDB88320u;

TEST(MHandshakeCrc, TableMatchesTheStandardReflectedTable) {
  MHandshakeCrc crc;
  crc.BuildCRCTable(kCrc32Polynomial);
  // Entries of the published CRC-32 table.
  EXPECT_EQ(crc.Entry(0), 0x00000000u);
  EXPECT_EQ(crc.Entry(1), 0x77073096u);
  // Index 128 has only bit 7 set: seven shifts bring it down to bit 0, and the eighth shifts it
  // out and XORs in the polynomial, so this entry is the polynomial itself.
  EXPECT_EQ(crc.Entry(128), 0xEDB88320u);
  EXPECT_EQ(crc.Entry(255), 0x2D02EF8Du);

  // Building again on the same object replaces the earlier table. With a zero polynomial the eight
  // shifts push out the index's bits and mix nothing in, leaving 0 everywhere.
  crc.BuildCRCTable(0);
  for (int n = 0; n < 256; ++n) ASSERT_EQ(crc.Entry(n), 0u) << n;
}

TEST(MHandshakeCrc, ReproducesPublishedCheckValues) {
  struct Case {
    uint32_t polynomial;
    uint32_t seed;
    const char* text;
    uint32_t expected;
  };
  // CRC-32 without its final inversion (JAMCRC), and CRC-16/ARC, whose register fits the low 16 bits.
  const Case cases[] = {
      {kCrc32Polynomial, 0xFFFFFFFFu, "123456789", 0x340BC6D9u},
      {kCrc32Polynomial, 0xFFFFFFFFu, "The quick brown fox jumps over the lazy dog", ~0x414FA339u},
      {0xA001u, 0u, "123456789", 0xBB3Du},
  };
  for (const Case& c : cases) {
    MHandshakeCrc crc;
    crc.BuildCRCTable(c.polynomial);
    // The register comes back as it stands, so a published CRC-32 must be inverted to compare:
    // 0xCBF43926 for "123456789" becomes 0x340BC6D9.
    EXPECT_EQ(crc.ComputeCRC(c.text, c.seed), c.expected) << c.text;
  }
}

TEST(MHandshakeCrc, EmptyTextAndSingleCharacter) {
  MHandshakeCrc crc;
  crc.BuildCRCTable(velmora::handshake::kPolynomial);
  const uint32_t seed = 0x89ABCDEFu;
  EXPECT_EQ(crc.ComputeCRC("", seed), seed);
  // One step by hand: the low byte 0xEF ^ 0x41 is 0xAE, so entry 174 is XORed into 0x0089ABCD.
  EXPECT_EQ(crc.ComputeCRC("A", seed), (seed >> 8) ^ crc.Entry(static_cast<int>((seed ^ 0x41u) & 0xFFu)));
}

TEST(MHandshakeCrc, CharactersCountByTheirWindows1252Byte) {
  MHandshakeCrc crc;
  crc.BuildCRCTable(kCrc32Polynomial);
  const uint32_t seed = 0x12345678u;
  // The result of exactly one table step. A character fed as several UTF-8 bytes would take
  // several steps and miss this value.
  auto single = [&](uint32_t byte) { return (seed >> 8) ^ crc.Entry(static_cast<int>((seed ^ byte) & 0xFFu)); };
  EXPECT_EQ(crc.ComputeCRC("\xC2\xB0", seed), single(0xB0));      // degree sign, one byte, not its two UTF-8 bytes
  EXPECT_EQ(crc.ComputeCRC("\xE2\x82\xAC", seed), single(0x80));  // euro sign
  EXPECT_EQ(crc.ComputeCRC("\xC4\x81", seed), single('?'));        // not in the code page
}

TEST(MHandshakeCrc, SelfTestPassesAndIsListed) {
  std::string name;
  EXPECT_TRUE(MHandshakeCrc::test_ComputeCRC(name));
  EXPECT_EQ(name, "MHandshakeCrc.test_ComputeCRC");

  bku::TestList failed;
  // The entry already present shows that TestsRun appends to the caller's list instead of
  // replacing it.
  bku::TestList passed{"earlier"};
  MHandshakeCrc::TestsRun(failed, passed);
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(passed, (bku::TestList{"earlier", "MHandshakeCrc.test_ComputeCRC"}));
}

/// Points the settings store at a scratch folder while it lives.
class SettingsScope {
public:
  SettingsScope() {
    const char* old = std::getenv("VELMORA_SETTINGS_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (old != nullptr) old_ = old;
    setenv("VELMORA_SETTINGS_DIR", folder_.Path().c_str(), 1);
  }
  ~SettingsScope() {
    // An empty old_ stands for a variable that was not set. This body runs before folder_ is
    // destroyed.
    if (old_.empty()) unsetenv("VELMORA_SETTINGS_DIR");
    else setenv("VELMORA_SETTINGS_DIR", old_.c_str(), 1);
  }

private:
  testing_support::ScratchFolder folder_;
  std::string old_;
};

TEST(HandshakeValues, DefaultsUnlessTheSettingsHoldANumber) {
  // Must precede the first load and save, so that both use the scratch folder.
  SettingsScope scope;
  const HandshakeValues defaults = velmora::LoadHandshakeValues();
  EXPECT_EQ(defaults.polynomial, velmora::handshake::kPolynomial);
  EXPECT_EQ(defaults.modelLibrarySeed, velmora::handshake::kModelLibrarySeed);
  EXPECT_EQ(defaults.powertrainSeed, velmora::handshake::kPowertrainClientSeed);

  platform::SaveSetting("Velmora2", "Settings", "HandshakePolynomial", "40961");
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeed", "0x1234ABCD");
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeedCentreSpring", "&HFF");
  // Negative numbers wrap to 32 bits, so -1 reads as 0xFFFFFFFF.
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeedChassis", "-1");
  // A leading number is not enough: the trailing word makes the whole text invalid, and the
  // default stays.
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeedPowertrain", "12 monkeys");
  const HandshakeValues read = velmora::LoadHandshakeValues();
  EXPECT_EQ(read.polynomial, 0xA001u);
  EXPECT_EQ(read.modelLibrarySeed, 0x1234ABCDu);
  EXPECT_EQ(read.centreSpringSeed, 0xFFu);
  EXPECT_EQ(read.chassisSeed, 0xFFFFFFFFu);
  EXPECT_EQ(read.powertrainSeed, velmora::handshake::kPowertrainClientSeed);

  // This needs 33 bits. It is refused, not cut to 0xFFFFFFFF, and the default returns rather than
  // the 0x1234ABCD read before.
  platform::SaveSetting("Velmora2", "Settings", "HandshakeSeed", "0x1FFFFFFFF");
  EXPECT_EQ(velmora::LoadHandshakeValues().modelLibrarySeed, velmora::handshake::kModelLibrarySeed);
}

}  // namespace
