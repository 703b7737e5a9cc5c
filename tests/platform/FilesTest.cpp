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

// Neither a replacing write nor an append goes through a link or into something that is no file: each
// is refused naming the path, and whatever the path pointed at keeps its bytes.
TEST(Files, WritesRefuseLinksAndNonFilesNamingThem) {
  namespace fs = std::filesystem;
  testing_support::ScratchFolder dir;
  fs::create_directories(dir.File("elsewhere"));
  fs::create_directories(dir.File("a folder"));
  const std::string outside = dir.File("elsewhere/precious.txt");
  platform::WriteFileAtomically(outside, "precious");
  fs::create_symlink(outside, dir.File("to a file"));
  fs::create_symlink(dir.File("elsewhere/none.txt"), dir.File("dangling"));
  fs::create_symlink(dir.File("elsewhere"), dir.File("to a folder"));
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* what;
  };
  const Case cases[] = {{"to a file", "is a link"},  {"dangling", "is a link"},  {"to a folder", "is a link"},
                        {"a folder", "is a folder"}, {"fifo", "is not a regular file"}};
  using Write = void (*)(const std::string&, std::string_view);
  const std::pair<const char*, Write> writes[] = {{"replace", &platform::WriteFileAtomically},
                                                  {"append", &platform::AppendToFile}};
  for (const auto& [how, write] : writes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(how) + " " + c.name);
      const std::string path = dir.File(c.name);
      try {
        write(path, "written");
        ADD_FAILURE() << "accepted";
      } catch (const platform::Error& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_NE(e.Description().find(path), std::string::npos) << e.Description();
        if (std::string(how) == "replace" || std::string(c.what) == "is a link") {
          EXPECT_NE(e.Description().find(c.what), std::string::npos) << e.Description();
        }
      }
    }
  }
  EXPECT_EQ(testing_support::ReadBytes(outside), "precious");
  EXPECT_FALSE(fs::exists(dir.File("elsewhere/none.txt")));
  EXPECT_TRUE(fs::is_symlink(dir.File("to a file")));
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir.File("elsewhere"))) entries += e.path().empty() ? 0 : 1;
  EXPECT_EQ(entries, 1u) << "no temporary file is left in the folder a link pointed at";
}
