// Registry values kept in the settings store: typed writes and reads, missing keys and values, the
// unsupported-type error, and the lookup of an installed program's path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/CRegistry.h"
#include "platform/Error.h"
#include "platform/Settings.h"

using testing_support::EnvScope;

using platform::Bounds;
using platform::Variant;
using platform::VariantArray;
using velmora::CRegistry;
using velmora::kHKeyCurrentUser;
using velmora::kHKeyLocalMachine;

namespace {

// Runs a registry object against a settings folder of its own and looks at the outcome from both
// sides: through the object's calls and through the raw entries in the store. A registry root maps
// to a store name, a key to a section in it, and an entry is text made of a type tag, a colon and
// the data, such as dword:-5. Tests that expect a write to work create the key first with
// InstallKey, because a write into an absent key returns false. Refusals go through ErrorOf, which
// turns a raised error into a number and a source to compare.
constexpr const char* kUserStore = "Registry HKEY_CURRENT_USER";
constexpr const char* kMachineStore = "Registry HKEY_LOCAL_MACHINE";
constexpr const char* kKey = "Software\\Brisken Design\\Velmora";
constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";


// Each test works on its own settings folder.
class RegistryTest : public ::testing::Test {
protected:
  // Must stay ahead of settings_: members are built in the order they are declared, and the
  // initialiser of settings_ calls dir_.Path(). Destruction runs the other way, so the variable's
  // scope ends while the folder object still exists.
  testing_support::ScratchFolder dir_;
  EnvScope settings_{"VELMORA_SETTINGS_DIR", dir_.Path() + "settings"};
  CRegistry registry_;

  // Creates the key as an installer would, with one value in it.
  void InstallKey(const char* store = kUserStore, const std::string& key = kKey) {
    // A key exists here through the values in it, so storing this one entry is what creates the
    // key. It bypasses the registry object on purpose, as that object refuses to write into a key
    // that is not there.
    platform::SaveSetting(store, key, "InstallFolder", "sz:/opt/velmora");
  }
};

// The number and source of the error a call raises; number 0 when none.
template <class F>
std::pair<int32_t, std::string> ErrorOf(F&& f) {
  // Only the platform error is caught; any other exception leaves the helper and fails the test.
  // The description is checked here so that callers need to compare just number and source.
  try {
    f();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Description(), "Unsupported value type");
    return {e.Number(), e.Source()};
  }
  // Zero differs from the expected 1001, so a call that raises nothing fails the caller's
  // comparison.
  return {0, ""};
}

// Builds the zero-based array of numbers that stands for binary data. The elements stay int rather
// than a byte type, so a test can also ask for values that no byte holds, such as 256 or -1.
Variant Bytes(std::vector<int> values) {
  // The size is cast before 1 is taken off, so an empty list gives the bounds 0 to -1, an array
  // without elements, instead of wrapping around as an unsigned size would.
  VariantArray a(Bounds{0, static_cast<int32_t>(values.size()) - 1});
  for (std::size_t n = 0; n < values.size(); ++n) a(static_cast<int32_t>(n)) = Variant(values[n]);
  return Variant(a);
}

}  // namespace

TEST_F(RegistryTest, ValuesAreWrittenOnlyIntoExistingKeys) {
  EXPECT_FALSE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "AutoRun", Variant("True")));
  EXPECT_FALSE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "AutoRun", Variant(2.5)));  // the key is looked for first
  // The two refused writes must not have created the key as a side effect; if they had, the
  // successful write further down would prove nothing about InstallKey.
  EXPECT_TRUE(platform::GetAllSettings(kUserStore, kKey).empty());
  InstallKey();
  EXPECT_FALSE(registry_.SetRegistryValue(kHKeyLocalMachine, kKey, "AutoRun", Variant("True")));  // other root
  EXPECT_FALSE(registry_.SetRegistryValue(0x80000000u, kKey, "AutoRun", Variant("True")));        // root not kept
  EXPECT_TRUE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "AutoRun", Variant("True")));
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "AutoRun").ToString(), "True");
}

TEST_F(RegistryTest, NumbersTextsAndBytesKeepTheirTypes) {
  InstallKey();
  // An equals sign, a line break and a bracketed word would read as syntax in an ini-style text.
  // The value has to come back whole, without being cut or split at any of them.
  const std::string awkward = "C:\\a=b\r\n[c] d";
  ASSERT_TRUE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "Count", Variant(-5)));
  ASSERT_TRUE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "Path", Variant(awkward)));
  ASSERT_TRUE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "Blob", Bytes({0, 255, 16, 7})));
  // An empty value name addresses the key's default value, which is an entry like the others and
  // does not disturb them.
  ASSERT_TRUE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "", Variant("default value")));
  // A byte array without elements may be written too, and must read back as an array of size 0
  // rather than as a missing value.
  ASSERT_TRUE(registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "Empty", Bytes({})));

  // These three checks read the raw entries and so pin the stored form itself. Bytes become two
  // lower-case hex digits with nothing between them: 0, 255, 16, 7 gives 00 ff 10 07.
  EXPECT_EQ(platform::GetSetting(kUserStore, kKey, "Count"), "dword:-5");
  EXPECT_EQ(platform::GetSetting(kUserStore, kKey, "Blob"), "binary:00ff1007");
  EXPECT_EQ(platform::GetSetting(kUserStore, kKey, "Path"), "sz:" + awkward);

  const Variant count = registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Count");
  // The type is checked apart from the number, because a value that came back as the text "-5"
  // could still convert to -5.
  EXPECT_EQ(count.Type(), platform::VarType::Integer);
  EXPECT_EQ(count.ToLong(), -5);
  const Variant path = registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Path");
  EXPECT_TRUE(path.IsString());
  EXPECT_EQ(path.StringRef(), awkward);
  const Variant blob = registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Blob");
  // A fatal check, since the lines below index into the array; the same holds for the upper bound,
  // which must be 3 before element 3 is read.
  ASSERT_TRUE(blob.IsArray());
  EXPECT_EQ(blob.Array().LBound(1), 0);
  ASSERT_EQ(blob.Array().UBound(1), 3);
  EXPECT_EQ(blob.Array()(1).ToLong(), 255);
  EXPECT_EQ(blob.Array()(3).ToLong(), 7);
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "").ToString(), "default value");
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Empty").Array().size(), 0u);
}

TEST_F(RegistryTest, OtherValueTypesCannotBeWritten) {
  // Without the key a write returns false before its type is looked at, and no error would be
  // raised in the cases below.
  InstallKey();
  // The cells all hold 1, a valid byte, so the second dimension is the one reason left for
  // refusing this array.
  VariantArray square(Bounds{0, 1}, Bounds{0, 1});
  for (auto& cell : square) cell = Variant(1);
  // The texts would convert to the bytes 1 and 2, so this case shows that elements are judged by
  // type and not by whether they could be converted.
  VariantArray texts(Bounds{0, 1});
  texts(0) = Variant("1");
  texts(1) = Variant("2");
  // In the case {1, 256} the first element is fine and the second is not, so checking the first
  // element alone would let it through.
  const std::vector<std::pair<const char*, Variant>> cases = {
      {"double", Variant(2.5)},           {"single", Variant(1.5f)},        {"Boolean", Variant(true)},
      {"empty", Variant()},               {"null", Variant::Null()},        {"byte out of range", Bytes({1, 256})},
      {"negative byte", Bytes({-1})},     {"texts", Variant(texts)},        {"2-D array", Variant(square)},
  };
  for (const auto& [what, value] : cases) {
    const auto [number, source] = ErrorOf([&] { registry_.SetRegistryValue(kHKeyCurrentUser, kKey, "Bad", value); });
    EXPECT_EQ(number, 1001) << what;
    EXPECT_EQ(source, "CRegistry.SetRegistryValue") << what;
  }
  // Checked after all the cases: a refused value must leave no entry behind, not even a partly
  // written one.
  EXPECT_FALSE(platform::HasSetting(kUserStore, kKey, "Bad"));
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveTheDefault) {
  // No key exists yet. With no default passed, the result is an empty Variant and no error; the
  // next line passes 7 and gets 7 back.
  EXPECT_TRUE(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "AutoRun").IsEmpty());
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "AutoRun", Variant(7)).ToLong(), 7);
  InstallKey();
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Missing", Variant("x")).ToString(), "x");
  EXPECT_TRUE(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Missing").IsEmpty());
  // The key and value exist under the user root only, so the same names under the machine root
  // still give the default.
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyLocalMachine, kKey, "InstallFolder", Variant("none")).ToString(), "none");
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "InstallFolder", Variant("none")).ToString(),
            "/opt/velmora");
}

TEST_F(RegistryTest, InstalledTextTypesReadAsWrittenAndOthersAreUnsupported) {
  InstallKey();
  // The text comes back with %APPDATA% as written; the read does not expand it.
  platform::SaveSetting(kUserStore, kKey, "Expand", "expand_sz:%APPDATA%\\Velmora");
  // The length is given because the literal contains null characters, at which a plain conversion
  // from a C string would stop. The tag with its colon takes 9 characters and the data 3 + 1 + 3 +
  // 1 + 5 = 13, together 22.
  platform::SaveSetting(kUserStore, kKey, "Multi", std::string("multi_sz:one\0two\0three", 22));
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Expand").ToString(), "%APPDATA%\\Velmora");
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Multi").ToString(), std::string("one\0two\0three", 13));

  // Covers an unknown tag, entries without a tag, a tag in the wrong case, a number that is
  // missing, has a trailing letter or is one above the 32-bit maximum, and hex data with an odd
  // digit count or with letters that are not hex.
  const std::vector<std::string> unsupported = {
      "qword:5", "True", "", "SZ:upper case type", "dword:", "dword:12x", "dword:2147483648", "binary:0", "binary:zz",
  };
  for (const std::string& entry : unsupported) {
    platform::SaveSetting(kUserStore, kKey, "Odd", entry);
    // A default is passed and must not be returned: it stands in for values that are missing, not
    // for ones that cannot be read.
    const auto [number, source] = ErrorOf([&] { registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Odd", Variant(1)); });
    EXPECT_EQ(number, 1001) << entry;
    EXPECT_EQ(source, "CRegistry.GetRegistryValue") << entry;
  }
  platform::SaveSetting(kUserStore, kKey, "Odd", "dword:-2147483648");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, and the minus sign is
  // applied after the literal. This lowest value is still in range, unlike 2147483648 above.
  EXPECT_EQ(registry_.GetRegistryValue(kHKeyCurrentUser, kKey, "Odd").ToLong(), -2147483647 - 1);
}

TEST_F(RegistryTest, ApplicationPathFromItsRegistrationOrFromPath) {
  const std::string bin = dir_.Path() + "bin";
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  // The middle folder is the one that will hold the program, so the search has to go on past an
  // entry without a match.
  EnvScope path("PATH", "relative/bin:" + bin + ":" + dir_.Path() + "missing");
  const std::string name = "velmoraui-registry-test";
  EXPECT_EQ(registry_.GetApplicationPath(name), "");

  testing_support::WriteBytes(bin + "/" + name, "#!/bin/sh\n");
  EXPECT_EQ(registry_.GetApplicationPath(name), "") << "a file that is not executable is no program";
  ASSERT_EQ(::chmod((bin + "/" + name).c_str(), 0755), 0);
  EXPECT_EQ(registry_.GetApplicationPath(name), bin + "/" + name);
  // A name with a folder part finds nothing, although the bare file name was found one line
  // earlier.
  EXPECT_EQ(registry_.GetApplicationPath("bin/" + name), "");

  // The registration is the default value of a key named after the program, under the machine
  // root. It now wins over the executable still present on PATH, and its text is returned as
  // stored, though this test puts no file there.
  platform::SaveSetting(kMachineStore, std::string(kAppPaths) + name, "", "sz:/opt/velmora/" + name);
  EXPECT_EQ(registry_.GetApplicationPath(name), "/opt/velmora/" + name);
}
