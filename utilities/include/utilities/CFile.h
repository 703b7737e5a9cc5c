// CFile: the library's file, folder and path routines (parsers, existence tests, folder creation,
// whole-file text, listing by extension, file comparison, CRC-32, folder picker, opening a document).
// Paths use "/" as the folder separator; the parsers also take "\" in paths written on Windows.
// Whole-file texts are Windows-1252 bytes on disk and UTF-8 inside.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/SafeArray.h"
#include "utilities/Common.h"

namespace bku {

class CFile {
public:
  /// Asks the host's folder picker for a folder; `asFolder` keeps its value when the user cancels.
  void BrowseForFolder(intptr_t anOwnerFormhWnd, const std::string& asTitleText, std::string& asFolder);
  /// True when both files read and their texts are equal ignoring case.
  bool CompareFiles(const std::string& asFilePath1, const std::string& asFilePath2);
  /// Standard CRC-32 of the text's Windows-1252 bytes, upper-case hexadecimal without leading zeros.
  std::string Crc32Make(const std::string& asCheckText);
  /// Whether the path names an existing folder.
  bool DirExists(const std::string& asPath);
  /// Makes one folder level (its parent must exist); true when it exists afterwards.
  bool DirMake(const std::string& asDirPath);
  /// The path with the extension of its file name replaced by, or completed with, `asExt` (given without the full
  /// stop); an empty path stays empty.
  std::string EnsureExtension(const std::string& asFilePath, const std::string& asExt);
  /// Whether a normal file (not a folder, not a hidden dot file) matches the name; "*" and "?" in the file name match.
  bool FileExists(const std::string& asFileName);
  /// Reads the whole file as text without its final line end; false (with a message unless silent) on failure.
  bool FileReadAsString(const std::string& asFilePath, std::string& asFileString, bool abSilent);
  /// Writes the text and CR LF, replacing the file; false (with a message unless silent) on failure.
  bool FileWriteAsString(const std::string& asFilePath, const std::string& asFileString, bool abSilent);
  /// Lists, sorted by name, the files of a folder whose extension matches ignoring case (hidden files too, no folders);
  /// the list is left as passed when nothing matches.
  void ListFilesMatchingExt(const std::string& asDir, const std::string& asExtension, platform::StringArray& asFilesList,
                            int32_t& anFilesCount);
  /// Opens the document with its associated program; false with a reason in `asMsg` on failure.
  bool OpenDoc(const std::string& asDocName, std::string& asMsg);
  /// The folder part of a path, ending in its separator; empty when there is none.
  std::string ParseFileDir(const std::string& asFilePath);
  /// The extension (without the full stop); empty when the last full stop belongs to a folder name.
  std::string ParseFileExt(const std::string& asFilePath);
  /// The file name with its extension, without the folder.
  std::string ParseFileName(const std::string& asFilePath);
  /// The file name without folder and extension.
  std::string ParseFileTitle(const std::string& asFilePath);
  /// Makes the folder and every missing folder above it; raises a creation error other than "already there"
  /// (source "CFile.DirMakeNested").
  void DirMakeNested(const std::string& asPath);

  /// Runs the class's self-tests in the self-test folder, appending the names of failed tests.
  void SelfTest_Main(TestList& aoFailedTests);

private:
  uint32_t Crc32BuildTable();
  uint32_t Crc32Update(uint32_t crc, const std::string& bytes);
  static uint32_t Crc32Finish(uint32_t crc);

  std::array<uint32_t, 256> crcTable_{};
};

/// Special folder identifiers.
enum EOSUtilsSpecialFolders : int32_t {
  eSpecialFolder_ADMINTOOLS = 48,
  eSpecialFolder_COMMON_ADMINTOOLS = 47,
  eSpecialFolder_APPDATA = 26,
  eSpecialFolder_COMMON_APPDATA = 35,
  eSpecialFolder_COMMON_DOCUMENTS = 46,
  eSpecialFolder_COOKIES = 33,
  eSpecialFolder_HISTORY = 34,
  eSpecialFolder_INTERNET_CACHE = 32,
  eSpecialFolder_LOCAL_APPDATA = 28,
  eSpecialFolder_MYPICTURES = 39,
  eSpecialFolder_PERSONAL = 5,
  eSpecialFolder_PROGRAM_FILES = 38,
  eSpecialFolder_PROGRAM_FILES_COMMON = 43,
  eSpecialFolder_SYSTEM = 37,
  eSpecialFolder_WINDOWS = 36,
  eSpecialFolder_FLAG_CREATE = 32768,
};

/// COSUtils: the paths of the user's special folders.
class COSUtils {
public:
  /// The folder's path (no trailing "/"); false with "Folder Does Not Exist" or "Folder Not Valid on this OS".
  bool GetSpecialFolderPath(int32_t anCLSID, std::string& asPath);
};

}  // namespace bku
