// Tests of the file, folder and path routines, the special folders, and the class's self-tests.
#include "utilities/CFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/MessageSink.h"

using testing_support::EnvScope;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::RecordingSink;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;


// A stand-in for the desktop's opener: records the path it was asked to open.
std::string MakeOpener(const ScratchFolder& scratch) {
  const std::string script = scratch.File("opener.sh");
  // printf with '%s' adds no line end, so the file holds exactly the first argument. The quotes
  // around $1 keep a path with blanks in one piece.
  WriteBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + scratch.File("opened.txt") + "\"\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

std::string WaitForFile(const std::string& path) {
  // Polls every 10 ms for at most 200 rounds, about two seconds, so an opener that never runs
  // cannot hang the test.
  for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The shell creates the output file before printf fills it, so the file can exist while still
  // empty. The short pause gives the script time to finish writing.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ReadBytes(path);
}

TEST(CFileParsers, SplitPathsAtEitherSeparator) {
  struct Case {
    const char* path;
    const char* dir;
    const char* ext;
    const char* title;
    const char* name;
  };
  // The folder part runs up to and including the last separator of either kind, and a full stop
  // counts as the start of an extension only after that point. "/my.dir/file" therefore has no
  // extension, and "a.tar.gz" splits at its last full stop into "a.tar" and "gz". A closing full
  // stop is dropped from both title and name.
  const Case cases[] = {
      {"/dir/file.txt", "/dir/", "txt", "file", "file.txt"},
      {"C:\\dir\\file.txt", "C:\\dir\\", "txt", "file", "file.txt"},  // written on Windows
      {"file.txt", "", "txt", "file", "file.txt"},
      {"/my.dir/file", "/my.dir/", "", "file", "file"},
      {"C:\\my.dir\\file", "C:\\my.dir\\", "", "file", "file"},
      {"/dir.x/file", "/dir.x/", "", "file", "file"},
      {"file.", "", "", "file", "file"},
      {"/dir/file.", "/dir/", "", "file", "file"},
      {"a.tar.gz", "", "gz", "a.tar", "a.tar.gz"},
      {"/dir/", "/dir/", "", "/dir/", "/dir/"},                       // a folder path is its own title
      {"/data\\dbs/set.cdb\\front_susp", "/data\\dbs/set.cdb\\", "", "front_susp", "front_susp"},
      {"", "", "", "", ""},
  };
  bku::CFile f;
  for (const Case& c : cases) {
    EXPECT_EQ(f.ParseFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(f.ParseFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(f.ParseFileTitle(c.path), c.title) << c.path;
    EXPECT_EQ(f.ParseFileName(c.path), c.name) << c.path;
  }
}

TEST(CFileParsers, EnsureExtensionWorksOnTheFileNameOnly) {
  // Whatever follows the last full stop of the file name is replaced: "front_susp.tx" becomes
  // "front_susp.txt", and the empty extension of "front.susp." becomes "txt". An extension that
  // differs only in case is left as written, and an empty path stays empty instead of turning into
  // ".txt".
  const std::pair<const char*, const char*> cases[] = {
      {"/data/front_susp.tx", "/data/front_susp.txt"},
      {"/data/front_susp", "/data/front_susp.txt"},
      {"/data/front_susp.", "/data/front_susp.txt"},
      {"front_susp", "front_susp.txt"},
      {"/data/front.susp.", "/data/front.susp.txt"},
      {"file.TXT", "file.TXT"},
      {"/my.dir/file", "/my.dir/file.txt"},        // a full stop in a folder name stays in the folder
      {"C:\\my.dir\\file", "C:\\my.dir\\file.txt"},
      {"/my.dir/file.dat", "/my.dir/file.txt"},
      {"", ""},
  };
  bku::CFile f;
  for (const auto& [path, expected] : cases) EXPECT_EQ(f.EnsureExtension(path, "txt"), expected) << path;
}

TEST(CFileExistence, FileExistsCountsNormalFilesOnly) {
  ScratchFolder scratch;
  WriteBytes(scratch.File("normal.txt"), "x");
  WriteBytes(scratch.File(".hidden.cfg"), "x");
  fs::create_directory(scratch.File("folder.txt"));
  bku::CFile f;
  // Patterns and plain names follow the same rule: hidden files and folders do not count. "*.txt"
  // also fits the folder "folder.txt", but the answer is true because "normal.txt" fits as well.
  const std::pair<std::string, bool> cases[] = {
      {scratch.File("normal.txt"), true},
      {scratch.File("*.txt"), true},
      {scratch.File("n?rmal.*"), true},
      {scratch.File("*.cfg"), false},         // only a hidden file matches
      {scratch.File("folder.*"), false},      // only a folder matches
      {scratch.File("*.nomatch"), false},
      {scratch.File(".hidden.cfg"), false},
      {scratch.File("folder.txt"), false},
      {scratch.File("missing.txt"), false},
      {scratch.Path(), false},                // ends in a separator
      {scratch.File("normal.txt\\"), false},
      {"", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(f.FileExists(name), expected) << name;
}

TEST(CFileFolders, DirMakeMakesOneLevel) {
  ScratchFolder scratch;
  bku::CFile f;
  const std::string folder = scratch.File("new");
  EXPECT_FALSE(f.DirExists(folder));
  EXPECT_TRUE(f.DirMake(folder));
  EXPECT_TRUE(f.DirExists(folder));
  // A folder that is already there counts as success, so callers need not test for it first.
  EXPECT_TRUE(f.DirMake(folder));
  EXPECT_FALSE(f.DirMake(""));
  // The parent does not exist, and DirMake does not make it; that is what DirMakeNested is for.
  EXPECT_FALSE(f.DirMake(scratch.File("missing/child")));
  WriteBytes(scratch.File("plain"), "x");
  // A plain file of the same name is not taken for an existing folder.
  EXPECT_FALSE(f.DirMake(scratch.File("plain")));
  EXPECT_FALSE(f.DirExists(scratch.File("plain")));
  EXPECT_FALSE(f.DirExists(""));
}

TEST(CFileFolders, DirMakeNestedMakesEveryLevel) {
  ScratchFolder scratch;
  bku::CFile f;
  const std::string deep = scratch.File("one/two/three");
  f.DirMakeNested(deep);
  EXPECT_TRUE(fs::is_directory(deep));
  f.DirMakeNested(deep);  // already there
  // The upper two levels exist by now and the path ends in a separator; neither may stop the last
  // level from being made.
  f.DirMakeNested(scratch.File("one/two/four/"));
  EXPECT_TRUE(fs::is_directory(scratch.File("one/two/four")));
}

TEST(CFileFolders, DirMakeNestedRaisesWhenALevelCannotBeMade) {
  ScratchFolder scratch;
  WriteBytes(scratch.File("file"), "x");
  bku::CFile f;
  try {
    // "file" is a plain file, so no folder can be made below it. DirMakeNested returns no result
    // to test, so the error is how a caller learns of the failure.
    f.DirMakeNested(scratch.File("file/below/deeper"));
    FAIL() << "no error raised";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::err::kPathNotFound);
    EXPECT_EQ(e.Source(), "CFile.DirMakeNested");
    EXPECT_EQ(e.Description(), "Path not found");
  }
}

TEST(CFileRead, ReadsTheTextWithoutItsFinalLineEnd) {
  ScratchFolder scratch;
  // Exactly one line end is removed, be it "\r\n", "\n" or "\r". "a\r\n\r\n" keeps its first pair,
  // and "a\n\r" loses only the "\r", since that order is not a pair. The literal "25\xB0" "C" is
  // split because C would otherwise be read as another hexadecimal digit, and the NUL case needs
  // an explicit length to keep its last character.
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\n\r\n", "a\r\n"},
      {"a\r\n", "a"},
      {"a\n", "a"},
      {"a\r", "a"},
      {"a\n\r", "a\n"},
      {"\r\n", ""},
      {"25\xB0" "C\r\n", "25°C"},          // Windows-1252 on disk
      {std::string("a\0", 2), std::string("a\0", 2)},  // a NUL at the very end stays
  };
  bku::CFile f;
  RecordingSink sink;
  for (const auto& [bytes, expected] : cases) {
    WriteBytes(scratch.File("f.txt"), bytes);
    std::string text = "stale";
    EXPECT_TRUE(f.FileReadAsString(scratch.File("f.txt"), text, false));
    EXPECT_EQ(text, expected);
  }
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileRead, FailuresAnswerFalseWithTheirMessage) {
  ScratchFolder scratch;
  // A file without any bytes and one holding a single "\n" both count as read errors, whereas the
  // "\r\n" file in the test above reads as an empty text with success.
  WriteBytes(scratch.File("empty.txt"), "");
  WriteBytes(scratch.File("lf.txt"), "\n");
  bku::CFile f;
  RecordingSink sink;
  std::string text = "stale";

  EXPECT_FALSE(f.FileReadAsString(scratch.File("missing.txt"), text, false));  // missing: no message
  EXPECT_EQ(text, "");
  EXPECT_FALSE(f.FileReadAsString(scratch.Path(), text, false));               // a folder: no message
  EXPECT_TRUE(sink.Messages().empty());

  for (const char* name : {"empty.txt", "lf.txt"}) {
    sink.Clear();
    text = "stale";
    // The last argument silences the message but does not change the answer.
    EXPECT_FALSE(f.FileReadAsString(scratch.File(name), text, true));
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_FALSE(f.FileReadAsString(scratch.File(name), text, false));
    // The text is emptied on failure, so a caller does not go on with what it held before.
    EXPECT_EQ(text, "");
    ASSERT_EQ(sink.Messages().size(), 1u) << name;
    EXPECT_EQ(sink.Messages()[0].prompt, "An error occurred while reading file: " + scratch.File(name));
    EXPECT_EQ(sink.Messages()[0].style, platform::mb::kExclamation | platform::mb::kOkOnly);
    EXPECT_EQ(sink.Messages()[0].title, "bkUtilities");
  }
}

TEST(CFileRead, AnUnreadableFileAnswersFalseWithTheMessage) {
  // Permission bits do not hold back the superuser, who could still read a file of mode 0, and the
  // expectations below would then fail.
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  ScratchFolder scratch;
  const std::string path = scratch.File("locked.txt");
  WriteBytes(path, "secret\r\n");
  ::chmod(path.c_str(), 0);
  bku::CFile f;
  RecordingSink sink;
  std::string text;
  EXPECT_FALSE(f.FileReadAsString(path, text, false));
  EXPECT_EQ(sink.Messages().size(), 1u);
  ::chmod(path.c_str(), 0644);
}

TEST(CFileWrite, WritesWindows1252AndALineEnd) {
  ScratchFolder scratch;
  const std::string path = scratch.File("out.txt");
  // Longer than the new text, so any bytes left over from the old contents would show up in the
  // comparison.
  WriteBytes(path, "an older and longer text that must go");
  bku::CFile f;
  EXPECT_TRUE(f.FileWriteAsString(path, "25°C\rnext", false));
  // The degree sign is stored as the single byte B0, the lone "\r" inside the text is kept as it
  // is, and one "\r\n" is added at the end. Reading takes that line end off again, so the text
  // comes back unchanged.
  EXPECT_EQ(ReadBytes(path), "25\xB0" "C\rnext\r\n");
  std::string back;
  EXPECT_TRUE(f.FileReadAsString(path, back, true));
  EXPECT_EQ(back, "25°C\rnext");
  // Counts the entries of the scratch folder: just out.txt may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Path()), fs::directory_iterator()), 1);  // no temporary left
}

TEST(CFileWrite, AFailedWriteAnswersFalseAndKeepsTheOldFile) {
  ScratchFolder scratch;
  bku::CFile f;
  RecordingSink sink;
  // The folder "missing" is never created, so the file cannot be made there.
  const std::string nowhere = scratch.File("missing/out.txt");
  EXPECT_FALSE(f.FileWriteAsString(nowhere, "x", true));
  EXPECT_TRUE(sink.Messages().empty());
  EXPECT_FALSE(f.FileWriteAsString(nowhere, "x", false));
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].prompt, "An error occurred while writing file: " + nowhere);
  EXPECT_EQ(sink.Messages()[0].style, platform::mb::kExclamation | platform::mb::kOkOnly);
}

TEST(CFileWrite, AFileInAReadOnlyFolderKeepsItsOldText) {
  VELMORA_SKIP_UNLESS_PERMISSIONS_BIND();
  ScratchFolder scratch;
  bku::CFile f;
  RecordingSink sink;
  const std::string folder = scratch.File("readonly");
  fs::create_directory(folder);
  // Has to be written before the folder loses its write permission, since a new file cannot be
  // created in it afterwards.
  WriteBytes(folder + "/keep.txt", "old text\r\n");
  ::chmod(folder.c_str(), 0555);
  // The failure must leave the old text whole, so the file may not be emptied before it is certain
  // that the new text can be written.
  EXPECT_FALSE(f.FileWriteAsString(folder + "/keep.txt", "new", true));
  EXPECT_EQ(ReadBytes(folder + "/keep.txt"), "old text\r\n");
  ::chmod(folder.c_str(), 0755);
}

TEST(CFileCompare, ComparesTextsIgnoringCase) {
  ScratchFolder scratch;
  // The two names differ in the case of accented letters too, so a comparison that folds just A to
  // Z would call the files different.
  WriteBytes(scratch.File("a.txt"), "Front Wing \xC4\xD6\r\n");  // Windows-1252 on disk
  WriteBytes(scratch.File("b.txt"), "front wing \xE4\xF6\r\n");
  WriteBytes(scratch.File("c.txt"), "front wing\r\n");
  WriteBytes(scratch.File("e1.txt"), "");
  WriteBytes(scratch.File("e2.txt"), "");
  bku::CFile f;
  RecordingSink sink;
  EXPECT_TRUE(f.CompareFiles(scratch.File("a.txt"), scratch.File("b.txt")));
  EXPECT_FALSE(f.CompareFiles(scratch.File("a.txt"), scratch.File("c.txt")));
  EXPECT_FALSE(f.CompareFiles(scratch.File("a.txt"), scratch.File("missing.txt")));
  EXPECT_FALSE(f.CompareFiles(scratch.File("missing.txt"), scratch.File("a.txt")));
  EXPECT_FALSE(f.CompareFiles(scratch.File("e1.txt"), scratch.File("e2.txt")));  // empty files do not read
  // Although the missing and empty files could not be read, no message appeared: CompareFiles
  // answers false silently.
  EXPECT_TRUE(sink.Messages().empty());
}

TEST(CFileList, ListsFilesByExtensionWhateverTheCase) {
  ScratchFolder scratch;
  // "e.tt1x" has a longer extension and "tt1" has none, so neither may be listed, nor may the
  // folder "d.tt1" made below. The hidden file is listed, unlike in FileExists, which leaves
  // hidden files out.
  for (const char* name : {"b.TT1", "a.tt1", ".hidden.tt1", "c.tt2", "e.tt1x", "tt1"}) WriteBytes(scratch.File(name), "x");
  fs::create_directory(scratch.File("d.tt1"));
  bku::CFile f;
  // Runs once without the closing separator and once with it; both forms must give the same list.
  for (const std::string& dir : {scratch.Path().substr(0, scratch.Path().size() - 1), scratch.Path()}) {
    platform::StringArray list;
    int32_t count = -1;
    f.ListFilesMatchingExt(dir, "tt1", list, count);
    ASSERT_EQ(count, 3);
    // The list holds bare names in their own case, without the folder, and in name order although
    // "b.TT1" was created first.
    EXPECT_EQ(list, platform::StringArray::FromList({".hidden.tt1", "a.tt1", "b.TT1"}));
  }
}

TEST(CFileList, NothingFoundLeavesTheListAsPassed) {
  ScratchFolder scratch;
  WriteBytes(scratch.File("a.dat"), "x");
  bku::CFile f;
  const auto passed = platform::StringArray::FromList({"kept"}, 1);
  // A folder that does not exist and one without a matching file are answered alike: the count
  // becomes 0 and the list is not touched. Callers therefore have to go by the count, as the list
  // may still hold older entries.
  for (const std::string& dir : {scratch.Path() + "missing", scratch.Path()}) {
    platform::StringArray list = passed;
    int32_t count = -1;
    f.ListFilesMatchingExt(dir, "tt1", list, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, passed);
  }
}

TEST(CFileCrc, GivesTheStandardCrc32) {
  // The result is in capital hexadecimal digits without leading zeros, so its length varies and an
  // empty text gives "0". "25°C" is converted first and counts as four bytes, where its UTF-8 form
  // would have five.
  const std::pair<const char*, const char*> cases[] = {
      {"123456789", "CBF43926"},
      {"", "0"},
      {"a21", "AFA2C4E"},   // below hexadecimal 10000000: seven digits
      {"25°C", "52D676DF"},  // over the Windows-1252 bytes
  };
  bku::CFile f;
  for (const auto& [text, crc] : cases) EXPECT_EQ(f.Crc32Make(text), crc) << text;
  EXPECT_EQ(f.Crc32Make("123456789"), "CBF43926");  // the table is rebuilt, not accumulated
}

TEST(CFileShell, OpenDocStartsTheOpenerWithThePath) {
  ScratchFolder scratch;
  EnvScope opener("VELMORA_OPENER", MakeOpener(scratch));
  // The blank in the name checks that the path reaches the opener as one argument; the script
  // records nothing but its first.
  const std::string doc = scratch.File("my report.txt");
  WriteBytes(doc, "x");
  bku::CFile f;
  std::string msg = "unchanged";
  EXPECT_TRUE(f.OpenDoc(doc, msg));
  // On success the message argument is left as the caller passed it.
  EXPECT_EQ(msg, "unchanged");
  // The opener runs as a process of its own, so its output may appear only after OpenDoc has
  // returned.
  EXPECT_EQ(WaitForFile(scratch.File("opened.txt")), doc);
}

TEST(CFileShell, OpenDocFailuresExplainThemselves) {
  ScratchFolder scratch;
  bku::CFile f;
  std::string msg;
  {
    // A working opener is in place here, so the refusal can come only from the missing document.
    EnvScope opener("VELMORA_OPENER", MakeOpener(scratch));
    EXPECT_FALSE(f.OpenDoc(scratch.File("missing.txt"), msg));
    EXPECT_EQ(msg, "File not found");
  }
  // Now the document exists and the opener does not, which is reported as a missing association.
  EnvScope opener("VELMORA_OPENER", scratch.File("no-such-opener"));
  WriteBytes(scratch.File("doc.xyz"), "x");
  EXPECT_FALSE(f.OpenDoc(scratch.File("doc.xyz"), msg));
  EXPECT_EQ(msg, "No association for file extension");
}

TEST(CFileShell, BrowseForFolderTakesTheChosenFolderOnly) {
  bku::CFile f;
  std::string title;
  // The picker is shared by the whole process, so the previous one is kept and put back at the end
  // of the test.
  auto old = platform::SetFolderPickerSink([&](const std::string& t, std::string& folder) {
    title = t;
    // The length 19 covers 14 characters of path, the NUL and "rest". BrowseForFolder has to cut
    // the text at the NUL, leaving "/chosen/folder".
    folder = std::string("/chosen/folder\0rest", 19);
    return true;
  });
  std::string folder = "/before";
  f.BrowseForFolder(0, "Pick a project", folder);
  EXPECT_EQ(title, "Pick a project");
  EXPECT_EQ(folder, "/chosen/folder");

  platform::SetFolderPickerSink([](const std::string&, std::string& folder) {
    // The picker writes a folder and then reports a cancel, so what it wrote must not reach the
    // caller's variable.
    folder = "/ignored";
    return false;
  });
  folder = "/before";
  f.BrowseForFolder(0, "Pick", folder);
  EXPECT_EQ(folder, "/before");

  // An error inside the picker is treated like a cancel: it does not get out, and the folder stays
  // as it was.
  platform::SetFolderPickerSink([](const std::string&, std::string&) -> bool { throw std::runtime_error("picker broke"); });
  EXPECT_NO_THROW(f.BrowseForFolder(0, "Pick", folder));
  EXPECT_EQ(folder, "/before");
  platform::SetFolderPickerSink(std::move(old));
}

TEST(COSUtilsTest, SpecialFolders) {
  ScratchFolder scratch;
  bku::COSUtils os;
  std::string path;
  {
    EnvScope data("XDG_DATA_HOME", scratch.Path());
    EXPECT_TRUE(os.GetSpecialFolderPath(bku::eSpecialFolder_APPDATA, path));
    EXPECT_EQ(path, scratch.Path().substr(0, scratch.Path().size() - 1));  // no trailing separator
  }
  {
    // Two levels are missing here. Without the create flag the call fails; with the flag added to
    // the folder's number both levels are made.
    EnvScope data("XDG_DATA_HOME", scratch.File("not/yet"));
    EXPECT_FALSE(os.GetSpecialFolderPath(bku::eSpecialFolder_APPDATA, path));
    // On failure the path argument carries the reason instead of a path, so callers must look at
    // the answer before using it.
    EXPECT_EQ(path, "Folder Does Not Exist");
    EXPECT_TRUE(os.GetSpecialFolderPath(bku::eSpecialFolder_APPDATA + bku::eSpecialFolder_FLAG_CREATE, path));
    EXPECT_EQ(path, scratch.File("not/yet"));
    EXPECT_TRUE(fs::is_directory(path));
  }
  EXPECT_FALSE(os.GetSpecialFolderPath(999, path));
  EXPECT_EQ(path, "Folder Not Valid on this OS");
}

TEST(CFileSelfTest, PassesInTheSelfTestFolder) {
  ScratchFolder scratch;
  // This folder is not made here, as the self-tests create it themselves. They make just the last
  // level, which is why the missing parent further below ends the suite.
  const std::string folder = scratch.File("self test/");
  bku::SetSelfTestFolder(folder);
  bku::CFile f;
  bku::TestList failed;
  f.SelfTest_Main(failed);
  // The folder setting outlives this test, so it is set back before the expectations run.
  bku::SetSelfTestFolder("");
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(failed.empty()) << failed.front();
  EXPECT_TRUE(fs::exists(folder + "delme.txt"));  // left in place
  EXPECT_FALSE(fs::exists(folder + "test1.tt1"));
  EXPECT_FALSE(fs::exists(folder + "DirMakeTest"));
}

TEST(CFileSelfTest, AFailedWriteIsAFailedTest) {
  ScratchFolder scratch;
  bku::SetSelfTestFolder(scratch.Path());
  fs::create_directory(scratch.File("delme.txt"));  // a folder in the way of the scratch file
  bku::CFile f;
  bku::TestList failed;
  f.SelfTest_Main(failed);
  bku::SetSelfTestFolder("");
  // A failed self-test is recorded by name and the suite goes on; the exact list shows that the
  // blocked file made no other self-test fail.
  EXPECT_EQ(failed, bku::TestList{"SelfTest_FileWriteRead"});
}

TEST(CFileSelfTest, AScratchFileThatCannotBeMadeEndsTheSuite) {
  ScratchFolder scratch;
  bku::SetSelfTestFolder(scratch.File("missing/self test/"));
  bku::CFile f;
  bku::TestList failed;
  try {
    f.SelfTest_Main(failed);
    // Records the failure without leaving the function, so that the folder setting is still put
    // back below. FAIL would return at once and skip that.
    ADD_FAILURE() << "no error raised";
  } catch (const platform::Error& e) {
    // The error leaves SelfTest_Main instead of adding a name to the list, and its source tells
    // which self-test could not make its files.
    EXPECT_EQ(e.Source(), "CFile.SelfTest_ListFilesMatchingExt");
  }
  bku::SetSelfTestFolder("");
}

}  // namespace
