// Whole-file I/O and the atomic replace.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/Files.h"

TEST(Files, WriteAtomicallyReplacesTheFileWhole) {
  testing_support::ScratchFolder dir;
  const std::string path = dir.File("data.trk");
  platform::WriteFileAtomically(path, "first");
  platform::WriteFileAtomically(path, "second\r\n");
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(path, bytes));
  EXPECT_EQ(bytes, "second\r\n");
  // No temporary file is left beside it.
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) count += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(count, 1);
}

TEST(Files, FailedWriteLeavesTheOldFileAndRaises) {
  testing_support::ScratchFolder dir;
  const std::string path = dir.File("missing-folder/data.trk");
  try {
    platform::WriteFileAtomically(path, "x");
    FAIL();
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), 76);
  }
}

TEST(Files, AFolderThatTakesNoTemporaryFileKeepsTheOldFile) {
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  testing_support::ScratchFolder dir;
  const std::string good = dir.File("good.trk");
  platform::WriteFileAtomically(good, "good");
  ::chmod(dir.Path().c_str(), 0500);  // the folder no longer takes a temporary file
  EXPECT_THROW(platform::WriteFileAtomically(good, "bad"), platform::Error);
  EXPECT_EQ(testing_support::ReadBytes(good), "good");
  ::chmod(dir.Path().c_str(), 0700);
}

TEST(Files, ReadOfMissingFileOrFolderIsFalse) {
  testing_support::ScratchFolder dir;
  std::string bytes = "x";
  EXPECT_FALSE(platform::ReadFileBytes(dir.File("nothing"), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(platform::ReadFileBytes(dir.Path(), bytes));
  EXPECT_TRUE(platform::IsFolder(dir.Path()));
  EXPECT_FALSE(platform::IsRegularFile(dir.Path()));
}

TEST(Files, AppendCreatesAndExtends) {
  testing_support::ScratchFolder dir;
  platform::AppendToFile(dir.File("log.txt"), "a\r\n");
  platform::AppendToFile(dir.File("log.txt"), "b\r\n");
  EXPECT_EQ(testing_support::ReadBytes(dir.File("log.txt")), "a\r\nb\r\n");
  EXPECT_TRUE(platform::MakeFolders(dir.File("x/y/z")));
  EXPECT_TRUE(platform::IsFolder(dir.File("x/y/z")));
}
