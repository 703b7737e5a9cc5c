// The per-user settings store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "platform/Files.h"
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

namespace {
void WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}
}  // namespace

// A file another writer changes between lookups is read again, whether it replaced the file or wrote into it
// in place at the same size within the same moment; a store then keeps the other writer's keys.
TEST_F(SettingsTest, AFileChangedByAnotherWriterIsReadAgain) {
  const std::string path = platform::SettingsFile("App");
  platform::SaveSetting("App", "S", "k", "1");
  EXPECT_EQ(platform::GetSetting("App", "S", "k"), "1");
  WriteText(path, "[S]\nk=2\n");  // in place, the same size, at once
  EXPECT_EQ(platform::GetSetting("App", "S", "k"), "2");
  WriteText(path + ".new", "[S]\nk=3\nother=x\n");
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(platform::GetSetting("App", "S", "k"), "3");
  platform::SaveSetting("App", "S", "k", "4");
  EXPECT_EQ(platform::GetSetting("App", "S", "other"), "x");
  std::remove(path.c_str());
  EXPECT_EQ(platform::GetSetting("App", "S", "k", "gone"), "gone");
}

// Stores within a batch are seen at once and written when the batch closes, each file once; a key stored
// twice in a file edited by hand is changed everywhere it stands, as without a batch.
TEST_F(SettingsTest, ABatchWritesItsStoresWhenItCloses) {
  const std::string path = platform::SettingsFile("App");
  WriteText(path, "[S]\nk=old\nk=old too\n");
  {
    platform::SettingsBatch batch;
    platform::SaveSetting("App", "S", "k", "new");
    platform::SaveSetting("App", "T", "n", "5");
    platform::DeleteSetting("App", "S", "missing");
    EXPECT_EQ(platform::GetSetting("App", "T", "n"), "5");
    std::string text;
    ASSERT_TRUE(platform::ReadFileBytes(path, text));
    EXPECT_EQ(text, "[S]\nk=old\nk=old too\n") << "nothing is written before the batch closes";
    {
      platform::SettingsBatch inner;
      platform::SaveSetting("App", "T", "m", "6");
    }
    ASSERT_TRUE(platform::ReadFileBytes(path, text));
    EXPECT_EQ(text.find("m=6"), std::string::npos) << "an inner batch leaves the writing to the outer one";
    batch.Close();
    ASSERT_TRUE(platform::ReadFileBytes(path, text));
    EXPECT_EQ(text, "[S]\nk=new\nk=new\n[T]\nn=5\nm=6\n");
  }
}

// A batch whose file cannot be written raises the write's error when closed, and the store is read from the
// file again afterwards, so no value that was never written is answered.
TEST_F(SettingsTest, ABatchThatCannotWriteRaisesAndForgetsWhatItHeld) {
  const std::string path = platform::SettingsFile("App");
  platform::SaveSetting("App", "S", "k", "kept");
  ASSERT_EQ(std::remove(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);  // a folder where the file goes cannot be replaced
  platform::SettingsBatch batch;
  platform::SaveSetting("App", "S", "k", "lost");
  const auto e = testing_support::Catch([&] { batch.Close(); });
  EXPECT_EQ(e.number, 75) << e.description;
  EXPECT_EQ(e.source, "Settings.SaveSetting");
  EXPECT_EQ(platform::GetSetting("App", "S", "k", "none"), "none");
}
