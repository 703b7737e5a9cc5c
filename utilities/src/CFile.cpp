// File, folder and path routines of the library, with the class's self-tests.
// On disk the folder separator is "/"; the path parsers also take "\" from paths written on Windows.
#include "utilities/CFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Text.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
#include "platform/Shell.h"

namespace bku {

namespace {

namespace fs = std::filesystem;

// Gives the library its disk access and path handling: whole-file text reads and writes, folder
// creation, wildcard lookups, checksums and the cutting up of path strings. Text is UTF-8 in
// memory and code page 1252 on disk, so reading, writing and the checksum convert at that border.
// The path parsers work on the string alone and never touch the disk. Most disk routines turn a
// failure into false, a message or an empty result, while DirMakeNested raises an error. The
// self-tests at the end run in a fixed order, because they share one scratch folder.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

using platform::FoldCase;

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return platform::EqualsIgnoreCase(a, b); }

std::size_t CharLength(std::string_view s, std::size_t pos) { return platform::Utf8CharLength(s, pos); }

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Whether a file name matches a pattern in which "*" stands for any run of characters and "?"
// for exactly one character; every other character stands for itself.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  // Place of the last "*" met in the pattern, npos before the first. Remembering the last one is
  // enough: an earlier "*" that took the shortest run leaves the most name for the rest of the
  // pattern.
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    // The wildcards are tested before the literal comparison, because a file name may itself hold
    // "*" or "?" and the pattern character must still act as a wildcard.
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      // Steps over a whole UTF-8 character, so that "?" also matches an accented letter of several
      // bytes; literals are compared byte by byte.
      n += CharLength(name, n);
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The "*" first stands for nothing; the mismatch branch below lengthens its run as needed.
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" takes one more character and matching restarts behind it. With
      // "*.tt1" and "a.b.tt1" the "." at 1 matches, "t" fails against "b", and the run grows until
      // it is "a.b" and ".tt1" fits the end.
      p = star + 1;
      resume += CharLength(name, resume);
      n = resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // With the name used up, what is left of the pattern may be nothing but "*", each standing for
  // an empty run.
  return p == pattern.size();
}

// The standard error number of a failed folder creation.
int32_t FolderErrorNumber(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR: return platform::err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return platform::err::kPermissionDenied;
    case ENOSPC:
    case EDQUOT: return platform::err::kDiskFull;
    // Takes in, among others, ENOTEMPTY, which RemoveFolder meets when the folder still holds
    // files.
    default: return platform::err::kPathFileAccessError;
  }
}

// Removes an existing empty folder; a folder that cannot be removed raises the error.
void RemoveFolder(const std::string& path, const char* source) {
  // A folder that is not there is no error, so a test can clean up whether or not it made the
  // folder.
  if (!platform::IsFolder(path)) return;
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) {
    const int32_t number = FolderErrorNumber(ec.value());
    platform::Raise(number, source, platform::StandardDescription(number));
  }
}

// Keeps the "/" of the root: "/tmp/x/" gives "/tmp/x", but "/" stays "/" instead of becoming an
// empty path.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

// Writes asFolder only after a folder was picked, so a cancelled dialog leaves the caller's value
// in place. The picked text is cut at its first NUL.
void CFile::BrowseForFolder(intptr_t anOwnerFormhWnd, const std::string& asTitleText, std::string& asFolder) {
  try {
    std::string chosen;
    if (platform::PickFolder(asTitleText, chosen)) {
      const std::size_t nul = chosen.find('\0');
      if (nul != std::string::npos) chosen.resize(nul);
      asFolder = chosen;
    }
  } catch (...) {
    // A picker that fails leaves the folder as it was.
  }
}

// Compares the texts as FileReadAsString gives them: letter case and one final line end do not
// count. A file that is missing, unreadable or without text makes the answer false.
bool CFile::CompareFiles(const std::string& asFilePath1, const std::string& asFilePath2) {
  try {
    std::string text1;
    std::string text2;
    if (!FileReadAsString(asFilePath1, text1, true)) return false;
    if (!FileReadAsString(asFilePath2, text2, true)) return false;
    return EqualIgnoringCase(text1, text2);
  } catch (...) {
    return false;
  }
}

// The three steps must run in this order: the table is built, and the start value obtained, before
// the first byte is folded in. The checksum is taken over the code page 1252 bytes, not the UTF-8
// ones. "123456789" gives "CBF43926"; an empty text gives "0", since leading zeros are not
// written.
std::string CFile::Crc32Make(const std::string& asCheckText) {
  uint32_t crc = Crc32BuildTable();
  crc = Crc32Update(crc, platform::Utf8ToCp1252(asCheckText));
  crc = Crc32Finish(crc);
  // Eight hexadecimal digits and the closing NUL.
  char text[9] = {0};
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(crc));
  return text;
}

// Fills the member table that Crc32Update reads and answers the start value of the checksum. Each
// entry is its index taken through eight single-bit steps: 128 is shifted down to 1 in seven
// steps, and the eighth makes crcTable_[128] the polynomial itself.
uint32_t CFile::Crc32BuildTable() {
  constexpr uint32_t kPolynomial = 0xEDB88320u;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t entry = i;
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1u) != 0 ? (entry >> 1) ^ kPolynomial : entry >> 1;
    crcTable_[i] = entry;
  }
  return 0xFFFFFFFFu;
}

// Takes the running value and returns the new one, so a long input can be passed in pieces. The
// table must have been built before.
uint32_t CFile::Crc32Update(uint32_t crc, const std::string& bytes) {
  for (const char c : bytes) {
    // The cast to unsigned char matters: where char is signed, a byte above 127 would be
    // sign-extended and index far outside the 256 entries.
    const uint32_t index = (crc & 0xFFu) ^ static_cast<unsigned char>(c);
    crc = (crc >> 8) ^ crcTable_[index];
  }
  return crc;
}

uint32_t CFile::Crc32Finish(uint32_t crc) { return ~crc; }

bool CFile::DirExists(const std::string& asPath) { return platform::IsFolder(asPath); }

bool CFile::DirMake(const std::string& asDirPath) {
  try {
    if (DirExists(asDirPath)) return true;
    if (asDirPath.empty()) return false;
    std::error_code ec;
    fs::create_directory(asDirPath, ec);  // one level: the parent must exist
    // Looks again after creating, so that true means the folder is really there.
    return !ec && DirExists(asDirPath);
  } catch (...) {
    return false;
  }
}

// Replaces a differing extension rather than adding a second one: "/data/front_susp.tx" with "txt"
// has its last full stop at 16, keeps everything up to it and gives "/data/front_susp.txt". asExt
// comes without a full stop. An extension that differs only in case is left as written.
std::string CFile::EnsureExtension(const std::string& asFilePath, const std::string& asExt) {
  if (asFilePath.empty()) return asFilePath;
  // Only the file name is looked at, so a full stop in a folder name never moves the file.
  const std::size_t separator = LastSeparator(asFilePath);
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t lastDot = asFilePath.rfind('.');
  const bool nameHasDot = lastDot != std::string::npos && lastDot >= nameStart;
  // Without a full stop in the name this is the whole name, so a file called just "txt" already
  // counts as having that extension.
  const std::string lastPart = asFilePath.substr(nameHasDot ? lastDot + 1 : nameStart);
  if (EqualIgnoringCase(lastPart, asExt)) return asFilePath;
  if (!nameHasDot) return asFilePath + "." + asExt;
  return asFilePath.substr(0, lastDot + 1) + asExt;
}

bool CFile::FileExists(const std::string& asFileName) {
  try {
    // Refusing a path that ends in a separator also keeps the pattern below from being empty,
    // which its front() relies on.
    if (asFileName.empty() || IsSeparator(asFileName.back())) return false;
    const std::size_t slash = asFileName.rfind('/');
    const std::string pattern = slash == std::string::npos ? asFileName : asFileName.substr(slash + 1);
    if (!HasWildcards(pattern)) return pattern.front() != '.' && platform::IsRegularFile(asFileName);

    // "x*" searches the current folder, "/x*" the root and "/data/x*" the folder "/data".
    // Wildcards are understood in the last part alone; in the folder part they are ordinary
    // characters.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : asFileName.substr(0, slash));
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name.front() == '.') continue;  // hidden files do not count
      // Case counts here, unlike in ListFilesMatchingExt, which folds both sides first.
      if (!WildcardMatch(pattern, name)) continue;
      std::error_code typeError;
      if (it->is_regular_file(typeError)) return true;  // folders do not count
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool CFile::FileReadAsString(const std::string& asFilePath, std::string& asFileString, bool abSilent) {
  asFileString.clear();
  // A missing file gives false without a message, even when abSilent is false; the message below
  // is for a file that exists but gives no text.
  if (!FileExists(asFilePath)) return false;
  bool ok = false;
  try {
    std::string bytes;
    ok = platform::ReadFileBytes(asFilePath, bytes);
    asFileString = platform::Cp1252ToUtf8(bytes);
    // An empty file, or one holding a single LF, has no text to give.
    if (ok && (bytes.empty() || bytes == "\n")) {
      ok = false;
      asFileString.clear();
    }
    if (ok) {
      // Takes off one line end, the LF before the CR since it stands last. This undoes the CR LF
      // that FileWriteAsString adds, so an empty text written there reads back as empty with true.
      if (!asFileString.empty() && asFileString.back() == '\n') asFileString.pop_back();
      if (!asFileString.empty() && asFileString.back() == '\r') asFileString.pop_back();
    }
  } catch (...) {
    ok = false;
  }
  if (!ok && !abSilent)
    LibraryMessage("An error occurred while reading file: " + asFilePath, platform::mb::kExclamation | platform::mb::kOkOnly);
  return ok;
}

// The text is converted and written as a whole with CR LF added; any error on the way becomes
// false, with a message unless abSilent is set.
bool CFile::FileWriteAsString(const std::string& asFilePath, const std::string& asFileString, bool abSilent) {
  try {
    platform::WriteFileAtomically(asFilePath, platform::Utf8ToCp1252(asFileString) + "\r\n");
    return true;
  } catch (...) {
    if (!abSilent)
      LibraryMessage("An error occurred while writing file: " + asFilePath, platform::mb::kExclamation | platform::mb::kOkOnly);
    return false;
  }
}

void CFile::ListFilesMatchingExt(const std::string& asDir, const std::string& asExtension, platform::StringArray& asFilesList,
                                 int32_t& anFilesCount) {
  // When nothing matches, the count is 0 and asFilesList keeps its former content, so callers must
  // go by the count.
  anFilesCount = 0;
  std::string folder = asDir;
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  // "*." + extension, ignoring case; an empty extension stands for names without one.
  const std::string pattern = FoldCase("*." + asExtension);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;  // hidden files count, folders do not
    std::string name = it->path().filename().string();
    const bool matches = asExtension.empty() ? name.find('.') == std::string::npos : WildcardMatch(pattern, FoldCase(name));
    if (matches) names.push_back(std::move(name));
  }
  if (names.empty()) return;
  // The directory gives no order of its own: list by name, as the original file system did.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string fa = FoldCase(a);
    const std::string fb = FoldCase(b);
    // Names that differ only in case fall back to a plain comparison, which keeps the order the
    // same from run to run.
    return fa != fb ? fa < fb : a < b;
  });
  anFilesCount = static_cast<int32_t>(names.size());
  // The list is indexed from 0 to anFilesCount - 1.
  asFilesList = platform::StringArray::FromVector(std::move(names), 0);
}

bool CFile::OpenDoc(const std::string& asDocName, std::string& asMsg) {
  const int result = platform::OpenDocument(asDocName);
  // Follows the ShellExecute convention: values above 32 mean success, and asMsg is then left
  // untouched.
  if (result > 32) return true;
  switch (result) {
    case 2: asMsg = "File not found"; break;
    case 3: asMsg = "Path not found"; break;
    case 5: asMsg = "Access denied"; break;
    case 8: asMsg = "Out of memory"; break;
    case 11: asMsg = "Invalid EXE file or error in EXE image"; break;
    case 26: asMsg = "A sharing violation occurred"; break;
    case 27: asMsg = "Incomplete or invalid file association"; break;
    case 28: asMsg = "DDE Time out"; break;
    case 29: asMsg = "DDE transaction failed"; break;
    case 30: asMsg = "DDE busy"; break;
    case 31: asMsg = "No association for file extension"; break;
    case 32: asMsg = "DLL not found"; break;
    default: asMsg = "Unknown error"; break;
  }
  return false;
}

std::string CFile::ParseFileDir(const std::string& asFilePath) {
  const std::size_t separator = LastSeparator(asFilePath);
  if (separator == std::string::npos) return std::string();
  // The separator stays on, so the folder and a file name can be joined directly; a path without
  // one gives an empty text.
  return asFilePath.substr(0, separator + 1);
}

// Scans from the end and stops at whichever comes first, a full stop or a separator: "a.tar.gz"
// gives "gz", "/set.cdb/curves" gives nothing.
std::string CFile::ParseFileExt(const std::string& asFilePath) {
  for (std::size_t i = asFilePath.size(); i-- > 0;) {
    if (asFilePath[i] == '.') return asFilePath.substr(i + 1);
    if (IsSeparator(asFilePath[i])) return std::string();  // the last full stop belongs to a folder
  }
  return std::string();
}

std::string CFile::ParseFileName(const std::string& asFilePath) {
  if (asFilePath.empty()) return std::string();
  const std::string ext = ParseFileExt(asFilePath);
  return ext.empty() ? ParseFileTitle(asFilePath) : ParseFileTitle(asFilePath) + "." + ext;
}

std::string CFile::ParseFileTitle(const std::string& asFilePath) {
  if (asFilePath.empty()) return std::string();
  const std::size_t separator = LastSeparator(asFilePath);
  std::string name = separator == std::string::npos ? asFilePath : asFilePath.substr(separator + 1);
  if (name.empty()) return asFilePath;  // a folder path is its own title
  const std::size_t dot = name.rfind('.');
  // Cuts at the last full stop only: "a.tar.gz" gives "a.tar", and ".profile" gives an empty
  // title.
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void CFile::DirMakeNested(const std::string& asPath) {
  if (platform::IsFolder(asPath)) return;
  // Every level from the top to the full path in turn; a level that is already there is passed over.
  const std::string walk = asPath + "/";
  // The "/" added above makes the last level end in a separator too: "/a/b" becomes "/a/b/", which
  // creates "/a" at 2 and "/a/b" at 4. An empty path leaves just the skipped root. Levels made
  // before an error are not removed.
  for (std::size_t p = walk.find('/'); p != std::string::npos; p = walk.find('/', p + 1)) {
    if (p == 0) continue;  // the root
    const std::string level = walk.substr(0, p);
    std::error_code ec;
    fs::create_directory(level, ec);
    if (ec && ec.value() != EEXIST) {
      const int32_t number = FolderErrorNumber(ec.value());
      platform::Raise(number, "CFile.DirMakeNested", platform::StandardDescription(number));
    }
  }
}

namespace {

bool SelfTestListFilesMatchingExt(CFile& file) {
  const std::string folder = SelfTestFolder();
  const std::string dir = WithoutTrailingSlash(folder);
  file.DirMake(dir);
  try {
    for (const char* name : {"test1.tt1", "test2.tt1", "test3.tt1"}) platform::WriteFileAtomically(folder + name, "test\r\n");
  } catch (...) {
    platform::Reraise("CFile.SelfTest_ListFilesMatchingExt");  // a scratch file that cannot be made ends the suite
  }

  platform::StringArray list;
  int32_t count = 0;
  file.ListFilesMatchingExt(dir, "tt1", list, count);
  // Index 2 must be "test3.tt1" because the listing is sorted by name; a stray .tt1 file in the
  // folder would fail the count.
  const bool passed = count == 3 && list.Contains(2) && EqualIgnoringCase(list(2), "test3.tt1");

  // Clean up, ignoring errors.
  platform::StringArray found;
  int32_t foundCount = 0;
  file.ListFilesMatchingExt(dir, "tt1", found, foundCount);
  std::error_code ec;
  for (int32_t i = 0; i < foundCount; ++i) fs::remove(folder + found(i), ec);
  // Succeeds just when the folder is empty, so anything else kept there survives.
  fs::remove(dir, ec);
  return passed;
}

bool SelfTestFileWriteRead(CFile& file) {
  const std::string folder = SelfTestFolder();
  file.DirMake(WithoutTrailingSlash(folder));  // the listing test removes the folder when it is empty
  const std::string path = folder + "delme.txt";
  // The lone CR and the CR LF inside the text must survive the round trip, as reading strips a
  // line end from the very end alone.
  const std::string text =
      ";alkjf;ljfa al;kjf;lajf la;jfa;lfj \raljfalfj ;alfj;lafj lajf;lasdfj \r\n;afja;f af ";
  if (!file.FileWriteAsString(path, text, true)) return false;  // a failed write is a failed test
  std::string back;
  return file.FileReadAsString(path, back, true) && EqualIgnoringCase(back, text);
}

bool SelfTestDirMake(CFile& file) {
  const std::string path = SelfTestFolder() + "DirMakeTest";
  // The second call checks that an existing folder counts as success, the third that an empty path
  // is refused.
  const bool passed = file.DirMake(path) && file.DirMake(path) && !file.DirMake("");
  RemoveFolder(path, "CFile.SelfTest_DirMake");
  return passed;
}

bool SelfTestParseFileTitle(CFile& file) {
  const char* const paths[] = {
      "/data/front_susp.txt",
      "/data/front_susp",
      "front_susp.txt",
      "front_susp",
      "/data/dbs/set.cdb/curves.tbl/front_susp",
      "\\data\\dbs\\set.cdb\\curves.tbl\\front_susp",
      "/data\\dbs/set.cdb\\curves.tbl/front_susp",
  };
  for (const char* path : paths)
    if (file.ParseFileTitle(path) != "front_susp") return false;
  return file.ParseFileTitle("").empty();
}

bool SelfTestEnsureExtension(CFile& file) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/front_susp.tx", "/data/front_susp.txt"},
      {"/data/front_susp", "/data/front_susp.txt"},
      {"/data/front_susp.", "/data/front_susp.txt"},
      {"front_susp", "front_susp.txt"},
      {"/data/front.susp.", "/data/front.susp.txt"},
  };
  for (const auto& [path, expected] : cases)
    if (file.EnsureExtension(path, "txt") != expected) return false;
  return true;
}

}  // namespace

// The order matters: the listing test may remove the scratch folder, the write test makes it again
// and leaves its file there, and the folder test needs it as parent because DirMake creates a
// single level. An error raised by a test ends the run, so the later tests are then not reported.
void CFile::SelfTest_Main(TestList& aoFailedTests) {
  if (!SelfTestListFilesMatchingExt(*this)) aoFailedTests.emplace_back("ListFilesMathchingType");
  if (!SelfTestFileWriteRead(*this)) aoFailedTests.emplace_back("SelfTest_FileWriteRead");
  if (!SelfTestDirMake(*this)) aoFailedTests.emplace_back("SelfTest_DirMake");
  if (!SelfTestParseFileTitle(*this)) aoFailedTests.emplace_back("SelfTest_ParseFileTitle");
  if (!SelfTestEnsureExtension(*this)) aoFailedTests.emplace_back("SelfTest_EnsureExtension");
}

}  // namespace bku
