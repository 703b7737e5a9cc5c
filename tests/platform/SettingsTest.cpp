// The per-user settings store.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "platform/Settings.h"

namespace {
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* old = std::getenv("VELMORA_SETTINGS_DIR");
    old_ = old != nullptr ? old : "";
    setenv("VELMORA_SETTINGS_DIR", folder_.Path().c_str(), 1);
  }
  void TearDown() override { setenv("VELMORA_SETTINGS_DIR", old_.c_str(), 1); }
  testing_support::ScratchFolder folder_;
  std::string old_;
};
}  // namespace

TEST_F(SettingsTest, SaveReadAndDeleteByApplicationSectionAndKey) {
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "HeaderRow", "9"), "9");
  platform::SaveSetting("bkUtilities", "Import Settings", "HeaderRow", "3");
  platform::SaveSetting("bkUtilities", "Import Settings", "Delimiter", "\t");
  platform::SaveSetting("Velmora2", "Settings", "HeaderRow", "other app");
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "HeaderRow", "9"), "3");
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "Delimiter"), "\t");
  EXPECT_EQ(platform::GetSetting("Velmora2", "Settings", "HeaderRow"), "other app");
  EXPECT_TRUE(platform::HasSetting("bkUtilities", "Import Settings", "HeaderRow"));
  platform::DeleteSetting("bkUtilities", "Import Settings", "HeaderRow");
  EXPECT_FALSE(platform::HasSetting("bkUtilities", "Import Settings", "HeaderRow"));
  EXPECT_EQ(platform::GetSetting("bkUtilities", "Import Settings", "Delimiter"), "\t");
  platform::DeleteSetting("bkUtilities", "Import Settings");
  EXPECT_TRUE(platform::GetAllSettings("bkUtilities", "Import Settings").empty());
}

TEST_F(SettingsTest, ValuesWithAnyCharactersSurvive) {
  const std::string awkward = "a=b\r\nc\\d[e]\n";
  platform::SaveSetting("App/With\\Separators", "Sec [x]", "key=1", awkward);
  EXPECT_EQ(platform::GetSetting("App/With\\Separators", "Sec [x]", "key=1"), awkward);
  platform::SaveSetting("App/With\\Separators", "Sec [x]", "key=1", "replaced");
  EXPECT_EQ(platform::GetAllSettings("App/With\\Separators", "Sec [x]").size(), 1u);
}
