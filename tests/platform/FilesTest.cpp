// Whole-file I/O and the atomic replace.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

namespace {

/// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// A temporary file's name is cut short where the name it stands for leaves no room for its suffix, so that
// every name a folder holds can be written new and replaced, through a path or a held folder alike.
TEST(FolderWriter, NamesAsLongAsAFolderHoldsAreWrittenAndReplacedLeavingNoTemporaryFile) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{244}, std::size_t{245}, std::size_t{250}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    testing_support::ScratchFolder dir;
    const std::string path = dir.File(name);
    platform::WriteFileAtomically(path, "first");
    platform::WriteFileAtomically(path, "second");
    EXPECT_EQ(testing_support::ReadBytes(path), "second");
    platform::FolderWriter writer(dir.Path());
    ASSERT_TRUE(writer.IsOpen());
    const std::string other(length, 'o');
    writer.WriteNew(other, "new");
    writer.Replace(other, "replaced", 0644);
    EXPECT_EQ(testing_support::ReadBytes(dir.File(other)), "replaced");
    std::vector<std::string> names = {name, other};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(NamesIn(dir.Path()), names);
  }
}

// A new file is made with mode 0644 whatever the umask takes away, the first file of a writer and those after
// it alike (a writer learns from its first file whether the umask takes anything).
TEST(FolderWriter, NewFilesHaveMode0644WhateverTheUmask) {
  for (const char* mask : {"022", "077", "000", "777"}) {
    SCOPED_TRACE(std::string("umask ") + mask);
    testing_support::ScratchFolder dir;
    const mode_t before = ::umask(static_cast<mode_t>(std::stoi(mask, nullptr, 8)));
    {
      platform::FolderWriter writer(dir.Path());
      ASSERT_TRUE(writer.IsOpen());
      writer.WriteNew("first.trk", "first\r\n");
      writer.WriteNew("second.trk", "second\r\n");
    }
    ::umask(before);
    EXPECT_EQ(ModeOf(dir.File("first.trk")), 0644u);
    EXPECT_EQ(ModeOf(dir.File("second.trk")), 0644u);
    EXPECT_EQ(testing_support::ReadBytes(dir.File("first.trk")), "first\r\n");
    EXPECT_EQ(testing_support::ReadBytes(dir.File("second.trk")), "second\r\n");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"first.trk", "second.trk"})) << "no temporary file is left";
  }
}

// A new file never goes where anything stands already: a link is not written through nor replaced, and a file,
// a folder or a pipe stays as it was; each is refused naming the path.
TEST(FolderWriter, ANewFileReplacesNothingAndWritesThroughNoLink) {
  namespace fs = std::filesystem;
  testing_support::ScratchFolder elsewhere;
  const std::string precious = elsewhere.File("precious.txt");
  testing_support::WriteBytes(precious, "precious");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;  // makes what stands at the path
  };
  const Case cases[] = {
      {"a link to a file", [&](const std::string& p) { fs::create_symlink(precious, p); }},
      {"a dangling link", [&](const std::string& p) { fs::create_symlink(elsewhere.File("none.txt"), p); }},
      {"a file", [](const std::string& p) { testing_support::WriteBytes(p, "kept"); }},
      {"a folder", [](const std::string& p) { fs::create_directories(p); }},
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchFolder dir;
    const std::string path = dir.File("taken.trk");
    c.make(path);
    platform::FolderWriter writer(dir.Path());
    try {
      writer.WriteNew("taken.trk", "written");
      ADD_FAILURE() << "accepted";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.Number(), 75);
      EXPECT_NE(e.Description().find(path), std::string::npos) << e.Description();
    }
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"taken.trk"}) << "no temporary file is left";
    if (fs::is_regular_file(fs::symlink_status(path))) {
      EXPECT_EQ(testing_support::ReadBytes(path), "kept");
    }
    EXPECT_EQ(testing_support::ReadBytes(precious), "precious");
    EXPECT_EQ(NamesIn(elsewhere.Path()), std::vector<std::string>{"precious.txt"});
  }
}

// A write that fails part way, or whose process dies part way through it, leaves no half-written file for a
// later read to take: a new file is not there at all, and a replaced one keeps its old bytes.
TEST(FolderWriter, AWriteThatFailsOrDiesPartWayLeavesNoHalfFile) {
  const std::string big(64 * 1024, 'x');
  for (const bool crash : {false, true}) {
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(crash ? "dies" : "fails") + (replace ? ", replacing a file" : ", a new file"));
      testing_support::ScratchFolder dir;
      if (replace) testing_support::WriteBytes(dir.File("data.trk"), "good");
      const int ended = testing_support::InChildWithFileLimit(4096, crash, [&] {
        platform::FolderWriter writer(dir.Path());
        if (replace)
          writer.Replace("data.trk", big, 0644);
        else
          writer.WriteNew("data.trk", big);
      });
      EXPECT_EQ(ended, crash ? SIGXFSZ : 1000) << "the write went past the limit";
      if (replace) {
        EXPECT_EQ(testing_support::ReadBytes(dir.File("data.trk")), "good");
      } else {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.File("data.trk"))));
        // An unnamed file leaves nothing when its process dies; a temporary file (where the folder's file
        // system takes no unnamed file) is never taken for the file itself.
        for (const std::string& name : NamesIn(dir.Path())) EXPECT_EQ(name.rfind("data.trk.tmp-", 0), 0u) << name;
      }
    }
  }
}
