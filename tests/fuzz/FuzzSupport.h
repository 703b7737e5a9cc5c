// What the entry points of every fuzz program share: the engine wired to the scratch folder, the
// input written as a file, a listing of what a read wrote, and the raising of a finding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzEntries.h"

namespace platform {
class Error;
}
namespace testing_support {
class TestEngine;
}

namespace velmora_fuzz {

/// The entries' engine, whose project, settings and diagnostics folders are the scratch folder: the
/// components read are wired with it, so the files they name are looked for there.
testing_support::TestEngine& FuzzEngine();

/// Raises Finding.
[[noreturn]] void Found(const std::string& what);

/// An error's number, source and description, for a finding's text.
std::string Describe(const platform::Error& e);

/// Writes the input as the bytes of a file in the scratch folder and answers its path.
std::string InputFile(std::string_view input, const std::string& extension);

/// Writes bytes as a file, replacing it; raises Finding when it cannot be written.
void WriteFileBytes(const std::string& path, std::string_view bytes);

/// Keeps an input other than the one being run, whose read a check found at fault, beside the fuzzer's own
/// findings (SetFindingPrefix) and answers its path.
std::string SaveFindingInput(std::string_view input);

/// A check that waits for later inputs and must still be made when no input follows: every one alive is made
/// by CheckWaitingReads.
class WaitingCheck {
public:
  WaitingCheck();
  virtual ~WaitingCheck();
  WaitingCheck(const WaitingCheck&) = delete;
  WaitingCheck& operator=(const WaitingCheck&) = delete;
  /// Makes the check of what waits now; raises Finding as the check would have later.
  virtual void CheckWaiting() = 0;
};

/// Makes every waiting check (the fuzzer calls it when its run ends, before anything of the process is torn
/// down); the first finding is raised.
void CheckWaitingReads();

/// The regular files under a folder, but for those under `except` (relative paths with their sizes and
/// modification times, sorted): what a read wrote shows as a difference of two listings. `fingerprint`, when
/// given, is set to the listing's Fingerprint.
std::vector<std::string> Listing(const std::string& folder, const std::string& except = std::string(),
                                 std::uint64_t* fingerprint = nullptr);

/// A fingerprint of the same files as Listing (their relative paths, sizes and modification times) at a
/// fraction of its cost: listings that differ give the same fingerprint with a chance of about 2^-64. It is
/// the sum of a word per file, so a file added moves it by FileFingerprint of that file, one removed back.
std::uint64_t Fingerprint(const std::string& folder, const std::string& except = std::string());
/// The word of the file at `name` under `folder` in a fingerprint of that folder (0 when Listing would not
/// list it).
std::uint64_t FileFingerprint(const std::string& folder, const std::string& name);

/// Whether anything under the scratch folder was written since a mark: a file or folder made, written,
/// truncated, removed, moved or given other attributes, in the scratch folder or any folder under it (those
/// made later too). It answers what two listings of the folder (Listing) would, and a file written again
/// with its old size and time besides, from the system's notices of changes (inotify) instead of a walk of
/// the folder; where the system gives none, from the listings.
class ScratchWrites {
public:
  ScratchWrites();
  ~ScratchWrites();
  ScratchWrites(const ScratchWrites&) = delete;
  ScratchWrites& operator=(const ScratchWrites&) = delete;
  /// Forgets what was written so far: Since answers for what follows. `own`, when given, is a folder under
  /// the scratch folder (relative to it, ending in "/") where the reads that follow may write: SinceOutside
  /// answers for the rest.
  void Mark(const std::string& own = std::string());
  /// Whether anything was written since the last Mark.
  bool Since();
  /// Whether anything was written since the last Mark but in the folder it named and under it (that folder
  /// made or removed included): what two listings of the scratch folder without it would show, and more.
  bool SinceOutside();

private:
  /// Takes the notices waiting into written_ and outside_.
  void Drain();
  /// Watches the folder `path` (ending in "/") and every folder under it.
  void Watch(const std::string& path);
  int fd_ = -1;
  std::vector<std::pair<int, std::string>> folders_;  ///< each watch with its folder
  std::vector<std::string> marked_;  ///< the listing at the mark, without notices
  std::vector<std::string> markedOutside_;  ///< the same without the own folder, when the mark named one
  std::string own_;                  ///< the folder the mark named, as a path ("" for none)
  bool written_ = false;             ///< something was written since the mark
  bool outside_ = false;             ///< something outside the own folder was written since the mark
  std::vector<char> buffer_;
};

/// The process's watch of the scratch folder, made at its first use.
ScratchWrites& ScratchWatch();

}  // namespace velmora_fuzz
