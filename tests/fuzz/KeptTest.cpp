// The checks of the reads a kept object refused: a change of the object or a file written is found
// whether the check waits for later inputs or not (or for an end of the run that none follow), and names
// the read and input at fault.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzKept.h"
#include "FuzzSupport.h"

namespace {

using velmora_fuzz::Kept;

/// A stand-in for a component: its text is all a snapshot sees.
struct Probe {
  std::string text = "new";
};

/// A read that refuses every input; the input "bad" changes the object and "write" writes a file, as a
/// faulty reader would.
void FaultyRead(Probe& probe, const std::string& input, const std::string&) {
  if (input == "bad") probe.text = "changed";
  if (input == "write") velmora_fuzz::WriteFileBytes(velmora_fuzz::ScratchFolder() + "stray.txt", "stray");
}

const Kept<Probe>::Read kRead = {"the read changed the probe", "the read wrote a file", &FaultyRead};

class KeptTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velmora_fuzz::PrepareProcess(); }
  void SetUp() override { velmora_fuzz::SetFindingPrefix(velmora_fuzz::ScratchFolder()); }
  void TearDown() override {
    velmora_fuzz::SetDeferredInputs(1);
    velmora_fuzz::SetFindingPrefix(std::string());
    std::remove((velmora_fuzz::ScratchFolder() + "stray.txt").c_str());
  }

  Kept<Probe> kept_{[] { return std::make_unique<Probe>(); },
                    [](const Probe& p, const char*) { return p.text; }};

  /// Runs one input as an entry does: a read of the kept object that refuses it, then the check. Answers the
  /// finding raised ("" for none).
  std::string Refuse(const std::string& input) {
    try {
      const std::vector<std::string> files = velmora_fuzz::Listing(velmora_fuzz::ScratchFolder());
      FaultyRead(kept_.Get(), input, std::string());
      kept_.Refused(kRead, input);
      kept_.Settle(files);
    } catch (const velmora_fuzz::Finding& f) {
      return f.what();
    }
    return std::string();
  }

  /// As Refuse, for an input refused by several reads, each of its own text.
  std::string RefuseAll(const std::vector<std::string>& reads) {
    try {
      const std::vector<std::string> files = velmora_fuzz::Listing(velmora_fuzz::ScratchFolder());
      for (const std::string& read : reads) {
        FaultyRead(kept_.Get(), read, std::string());
        kept_.Refused(kRead, read);
      }
      kept_.Settle(files);
    } catch (const velmora_fuzz::Finding& f) {
      return f.what();
    }
    return std::string();
  }
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The path an earlier input was saved at, from a finding's text.
std::string SavedPath(const std::string& finding) {
  const std::string mark = "saved as ";
  const std::size_t at = finding.find(mark);
  if (at == std::string::npos) return std::string();
  return finding.substr(at + mark.size(), finding.size() - at - mark.size() - 1);
}

TEST_F(KeptTest, AChangeIsFoundAtTheInputThatMadeItWhenEachInputIsChecked) {
  EXPECT_EQ(Refuse("ok"), "");
  EXPECT_EQ(Refuse("bad"), "the read changed the probe");
}

TEST_F(KeptTest, AChangeFoundLaterNamesTheEarlierInputAndKeepsIt) {
  velmora_fuzz::SetDeferredInputs(4);
  EXPECT_EQ(Refuse("ok"), "");
  EXPECT_EQ(Refuse("bad"), "");
  EXPECT_EQ(Refuse("ok"), "");
  const std::string finding = Refuse("ok");  // the fourth input: the object is compared
  EXPECT_EQ(finding.rfind("the read changed the probe (an earlier input's read", 0), 0u) << finding;
  EXPECT_EQ(FileText(SavedPath(finding)), "bad");
}

// The slots for the noted reads are made for two reads an input at first: reads beyond them are noted in
// slots made on the way, with those before them kept, and checked together as the others are.
TEST_F(KeptTest, ReadsBeyondTheSlotsMadeFirstAreNotedAndTheOneAtFaultIsNamed) {
  velmora_fuzz::SetDeferredInputs(4);
  // Clean inputs of many reads, checked and forgotten, leave slots that later inputs take again.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RefuseAll({"ok", "fine", "ok", "fine", "ok", "fine"}), "") << i;
  const std::vector<std::string> clean = {"ok", "fine", "ok", "fine", "ok"};
  EXPECT_EQ(RefuseAll(clean), "");
  EXPECT_EQ(RefuseAll({"ok", "fine", "ok", "bad", "ok"}), "");
  EXPECT_EQ(RefuseAll(clean), "");
  const std::string finding = RefuseAll(clean);  // the fourth input: twenty reads are checked
  EXPECT_EQ(finding.rfind("the read changed the probe (an earlier input's read", 0), 0u) << finding;
  EXPECT_EQ(FileText(SavedPath(finding)), "bad");
}

TEST_F(KeptTest, AnObjectComparedMoreOftenFindsTheChangeAtItsOwnCount) {
  velmora_fuzz::SetDeferredInputs(4);
  Kept<Probe> often([] { return std::make_unique<Probe>(); }, [](const Probe& p, const char*) { return p.text; }, 2);
  const auto refuse = [&](const std::string& input) {
    try {
      const std::vector<std::string> files = velmora_fuzz::Listing(velmora_fuzz::ScratchFolder());
      FaultyRead(often.Get(), input, std::string());
      often.Refused(kRead, input);
      often.Settle(files);
    } catch (const velmora_fuzz::Finding& f) {
      return std::string(f.what());
    }
    return std::string();
  };
  EXPECT_EQ(refuse("ok"), "");
  EXPECT_EQ(refuse("ok"), "");  // compared: unchanged
  EXPECT_EQ(refuse("ok"), "");
  EXPECT_EQ(refuse("bad"), "the read changed the probe");  // the second input since, where 4 would wait
}

TEST_F(KeptTest, AFileWrittenIsFoundAtOnceThoughTheObjectCheckWaits) {
  velmora_fuzz::SetDeferredInputs(4);
  EXPECT_EQ(Refuse("ok"), "");
  EXPECT_EQ(Refuse("write"), "the read wrote a file");
}

TEST_F(KeptTest, AFileWrittenIsFoundByTheScratchFoldersWatchAndItsReadNamed) {
  velmora_fuzz::SetDeferredInputs(4);
  velmora_fuzz::ScratchWrites& watch = velmora_fuzz::ScratchWatch();
  const auto refuse = [&](const std::string& input) {
    try {
      watch.Mark();
      FaultyRead(kept_.Get(), input, std::string());
      kept_.Refused(kRead, input);
      kept_.Settle(watch.Since(), false);
    } catch (const velmora_fuzz::Finding& f) {
      return std::string(f.what());
    }
    return std::string();
  };
  EXPECT_EQ(refuse("ok"), "");
  EXPECT_EQ(refuse("write"), "the read wrote a file");
}

TEST_F(KeptTest, AChangeIsFoundWhenALaterReadSucceedsOnTheObject) {
  velmora_fuzz::SetDeferredInputs(4);
  EXPECT_EQ(Refuse("bad"), "");
  std::string finding;
  try {
    kept_.Get().text = "read";  // a read that took its input
    kept_.Take();
  } catch (const velmora_fuzz::Finding& f) {
    finding = f.what();
  }
  EXPECT_EQ(finding.rfind("the read changed the probe (an earlier input's read", 0), 0u) << finding;
}

TEST_F(KeptTest, CleanRefusalsPassAndTheObjectAfterASuccessfulReadIsANewOne) {
  velmora_fuzz::SetDeferredInputs(4);
  for (const char* input : {"ok", "fine", "ok", "ok", "ok", "other"}) EXPECT_EQ(Refuse(input), "") << input;
  Probe& read = kept_.Get();
  read.text = "read";
  const std::unique_ptr<Probe> taken = kept_.Take();
  EXPECT_EQ(taken.get(), &read);
  EXPECT_EQ(kept_.Get().text, "new");
  EXPECT_EQ(Refuse("ok"), "");
}

// An entry whose reads after a successful one are checked at once takes the object with the reads refused
// before carried onto the new one: they are checked with the next check, which names the input at fault.
TEST_F(KeptTest, RefusalsCarriedOntoTheNewObjectAreCheckedWithItsNextCheck) {
  velmora_fuzz::SetDeferredInputs(4);
  for (const bool faulty : {false, true}) {
    SCOPED_TRACE(faulty ? "a faulty refusal before" : "clean refusals before");
    EXPECT_EQ(Refuse("ok"), "");
    EXPECT_EQ(Refuse(faulty ? "bad" : "fine"), "");
    Probe& read = kept_.Get();
    read.text = "read";  // a read that took its input
    std::unique_ptr<Probe> taken;
    EXPECT_NO_THROW(taken = kept_.TakeCarrying());  // nothing is compared yet
    EXPECT_EQ(taken.get(), &read);
    std::string finding;  // a refusal of the same input, checked at once
    try {
      const std::vector<std::string> files = velmora_fuzz::Listing(velmora_fuzz::ScratchFolder());
      FaultyRead(kept_.Get(), "ok", std::string());
      kept_.Refused(kRead, "ok");
      kept_.Settle(files, true);
    } catch (const velmora_fuzz::Finding& f) {
      finding = f.what();
    }
    if (faulty) {
      EXPECT_EQ(finding.rfind("the read changed the probe (an earlier input's read", 0), 0u) << finding;
      EXPECT_EQ(FileText(SavedPath(finding)), "bad");
    } else {
      EXPECT_EQ(finding, "");
      EXPECT_EQ(kept_.Get().text, "new");
    }
  }
}

// A read that took its input and was put back by the entry (as a dump's unpacking is: it writes files into
// a folder of its own and sets nothing of the object that is not put back) is noted with the refusals of
// the same input, which find the files it wrote. Its repeats start from the emptied folder, as it did, and
// their writes are no fault of theirs; a change it made beyond what was put back is found at the check, and
// so is a change of a refusal after it, named as its own.
namespace taken {

std::string Folder() { return velmora_fuzz::ScratchFolder() + "taken/"; }
void EmptyFolder() {
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder());
}
/// Takes its input only into an empty folder, writing a file named by it there; "leaky" changes the probe.
void TakeAndPutBack(Probe& probe, const std::string& input, const std::string&) {
  if (!std::filesystem::is_empty(Folder())) return;  // refused: a file stands in its place
  velmora_fuzz::WriteFileBytes(Folder() + input, input);
  if (input == "leaky") probe.text = "leaked";
}
/// Refused where the taken read's file stands (else it takes the input: the probe changes); "bad" changes
/// the probe as it is refused.
void RefuseOverIt(Probe& probe, const std::string& input, const std::string&) {
  if (!std::filesystem::exists(Folder() + input) || input == "bad") probe.text = "changed by the refusal";
}
const Kept<Probe>::Read kTaken = {"the taken read changed the probe", nullptr, &TakeAndPutBack, &EmptyFolder};
const Kept<Probe>::Read kOver = {"the refusal over it changed the probe", "the refusal over it wrote a file",
                                 &RefuseOverIt};

}  // namespace taken

TEST_F(KeptTest, AReadPutBackIsCheckedWithTheRefusalsThatFindWhatItWrote) {
  struct Case {
    const char* what;
    unsigned deferred;
    std::vector<std::string> inputs;
    bool takenAfter;        // a later read takes its input (else the run ends)
    const char* finding;    // how the finding begins ("" for none)
    const char* savedInput; // the earlier input it names (none: the input being run)
  };
  const Case cases[] = {
      {"clean inputs, a later read taken", 4, {"a", "b", "c"}, true, "", nullptr},
      {"clean inputs to the run's end", 4, {"a", "b", "c"}, false, "", nullptr},
      {"each input checked", 1, {"a", "b", "c", "d", "e"}, false, "", nullptr},
      {"a change of the read put back, checked at once", 1, {"a", "leaky"}, false, "the taken read changed the probe",
       nullptr},
      {"a change of the read put back, a later read taken", 4, {"a", "leaky", "c"}, true,
       "the taken read changed the probe (an earlier input's read", "leaky"},
      {"a change of the refusal after it, checked at once", 1, {"a", "bad"}, false,
       "the refusal over it changed the probe", nullptr},
      {"a change of the refusal after it, at the run's end", 4, {"bad", "b"}, false,
       "the refusal over it changed the probe (an earlier input's read", "bad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_fuzz::SetDeferredInputs(c.deferred);
    Kept<Probe> kept([] { return std::make_unique<Probe>(); }, [](const Probe& p, const char*) { return p.text; });
    std::string finding;
    try {
      for (const std::string& input : c.inputs) {
        taken::EmptyFolder();
        taken::TakeAndPutBack(kept.Get(), input, std::string());
        kept.Refused(taken::kTaken, input);
        taken::RefuseOverIt(kept.Get(), input, std::string());
        kept.Refused(taken::kOver, input);
        kept.SettleChecked();
      }
      if (c.takenAfter) {
        kept.Get().text = "read";
        kept.Take();
        EXPECT_EQ(kept.Get().text, "new");
      } else {
        kept.CheckWaiting();
      }
    } catch (const velmora_fuzz::Finding& f) {
      finding = f.what();
    }
    EXPECT_EQ(finding.rfind(c.finding, 0), 0u) << finding;
    EXPECT_EQ(finding.empty(), std::string(c.finding).empty()) << finding;
    if (c.savedInput != nullptr) {
      EXPECT_EQ(FileText(SavedPath(finding)), c.savedInput);
    }
  }
  std::filesystem::remove_all(taken::Folder());
}

// The fingerprint of a folder changes exactly where its listing does: a file's size or time, a file added,
// removed or renamed, in the folder or below it, but not under the folder left out; and a file added moves
// it by that file's word.
TEST_F(KeptTest, AFingerprintChangesWhereTheListingDoes) {
  namespace fs = std::filesystem;
  const std::string folder = velmora_fuzz::ScratchFolder() + "fingerprinted/";
  const auto reset = [&] {
    fs::remove_all(folder);
    fs::create_directories(folder + "below");
    fs::create_directories(folder + "left out");
    for (const char* name : {"a.txt", "b.txt", "below/c.txt", "left out/d.txt"})
      velmora_fuzz::WriteFileBytes(folder + name, "1234");
    for (const char* name : {"a.txt", "b.txt", "below/c.txt", "left out/d.txt"})
      fs::last_write_time(folder + name, fs::file_time_type(std::chrono::seconds(1700000000)));
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool changes;
  };
  const auto later = fs::file_time_type(std::chrono::seconds(1700000000) + std::chrono::nanoseconds(1));
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"bytes of the same size, the time kept", [&] {
         velmora_fuzz::WriteFileBytes(folder + "a.txt", "abcd");
         fs::last_write_time(folder + "a.txt", fs::file_time_type(std::chrono::seconds(1700000000)));
       }, false},
      {"a time a nanosecond later", [&] { fs::last_write_time(folder + "a.txt", later); }, true},
      {"a size", [&] { fs::resize_file(folder + "b.txt", 5); }, true},
      {"a file below changed", [&] { fs::last_write_time(folder + "below/c.txt", later); }, true},
      {"a file added", [&] { velmora_fuzz::WriteFileBytes(folder + "e.txt", ""); }, true},
      {"a file removed", [&] { fs::remove(folder + "b.txt"); }, true},
      {"a file renamed", [&] { fs::rename(folder + "b.txt", folder + "f.txt"); }, true},
      {"two files' times swapped", [&] {
         fs::last_write_time(folder + "a.txt", later);
         fs::last_write_time(folder + "below/c.txt", later);
       }, true},
      {"a file under the folder left out", [&] { fs::resize_file(folder + "left out/d.txt", 9); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    const std::vector<std::string> listing = velmora_fuzz::Listing(folder, "left out/");
    const std::uint64_t fingerprint = velmora_fuzz::Fingerprint(folder, "left out/");
    c.change();
    EXPECT_EQ(velmora_fuzz::Listing(folder, "left out/") != listing, c.changes);
    EXPECT_EQ(velmora_fuzz::Fingerprint(folder, "left out/") != fingerprint, c.changes);
  }
  reset();
  const std::uint64_t before = velmora_fuzz::Fingerprint(folder);
  velmora_fuzz::WriteFileBytes(folder + "below/added.txt", "added");
  EXPECT_EQ(velmora_fuzz::Fingerprint(folder), before + velmora_fuzz::FileFingerprint(folder, "below/added.txt"));
  EXPECT_EQ(velmora_fuzz::FileFingerprint(folder, "missing.txt"), 0u);
  fs::remove_all(folder);
}

TEST_F(KeptTest, TheChecksStillWaitingWhenTheRunEndsAreMade) {
  velmora_fuzz::SetDeferredInputs(4);
  const auto checkAtEnd = [] {
    try {
      velmora_fuzz::CheckWaitingReads();
    } catch (const velmora_fuzz::Finding& f) {
      return std::string(f.what());
    }
    return std::string();
  };
  // Clean refusals pass, and leave nothing waiting for the next.
  EXPECT_EQ(Refuse("ok"), "");
  EXPECT_EQ(Refuse("fine"), "");
  EXPECT_EQ(checkAtEnd(), "");
  // A change two inputs before the end, which no later input's check reaches.
  EXPECT_EQ(Refuse("bad"), "");
  EXPECT_EQ(Refuse("ok"), "");
  const std::string finding = checkAtEnd();
  EXPECT_EQ(finding.rfind("the read changed the probe (an earlier input's read", 0), 0u) << finding;
  EXPECT_EQ(FileText(SavedPath(finding)), "bad");
}

TEST_F(KeptTest, ACheckAskedForAtOnceDoesNotWait) {
  velmora_fuzz::SetDeferredInputs(4);
  std::string finding;
  try {
    const std::vector<std::string> files = velmora_fuzz::Listing(velmora_fuzz::ScratchFolder());
    FaultyRead(kept_.Get(), "bad", std::string());
    kept_.Refused(kRead, "bad");
    kept_.Settle(files, true);
  } catch (const velmora_fuzz::Finding& f) {
    finding = f.what();
  }
  EXPECT_EQ(finding, "the read changed the probe");
}

// The watch of the scratch folder tells of what two listings of it would show, and of a file written again
// with its old bytes within the system clock's tick (which its time does not show); a read tells nothing.
TEST_F(KeptTest, TheScratchFoldersWatchTellsOfEveryWriteUnderItAndOfNothingElse) {
  namespace fs = std::filesystem;
  const std::string root = velmora_fuzz::ScratchFolder();
  const std::string file = root + "watched.txt";
  const std::string later = root + "made later/";
  const auto put = [](const std::string& path, const char* text) { velmora_fuzz::WriteFileBytes(path, text); };
  struct Case {
    const char* what;
    std::function<void()> before;  // made before the mark
    std::function<void()> after;   // made after it
    bool written;
    bool listingShows;  // two listings show it too
  };
  const std::vector<Case> cases = {
      {"a file read", [&] { put(file, "text"); }, [&] { (void)FileText(file); }, false, true},
      {"nothing after a write before the mark", [&] { put(file, "text"); }, [] {}, false, true},
      {"a new file", [] {}, [&] { put(file, "text"); }, true, true},
      {"a file written again with its bytes", [&] { put(file, "text"); }, [&] { put(file, "text"); }, true, false},
      {"a file cut short", [&] { put(file, "text"); }, [&] { fs::resize_file(file, 2); }, true, true},
      {"a file removed", [&] { put(file, "text"); }, [&] { fs::remove(file); }, true, true},
      {"a file renamed", [&] { put(file, "text"); }, [&] { fs::rename(file, root + "renamed.txt"); }, true, true},
      {"a file's time set",
       [&] { put(file, "text"); },
       [&] { fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1)); }, true, true},
      {"a file in a folder below", [] {}, [&] { put(root + "settings/watched.txt", "text"); }, true, true},
      {"a folder made", [] {}, [&] { fs::create_directory(later); }, true, false},
      // A folder gone again before the watch comes to it leaves the watch of the others as it was.
      {"a folder made after one removed before it was watched",
       [&] {
         fs::create_directory(root + "gone/");
         fs::remove(root + "gone/");
       },
       [&] { fs::create_directory(later); }, true, false},
      {"a file in a folder made after the watch began",
       [&] {
         fs::create_directory(later);
         velmora_fuzz::ScratchWatch().Mark();  // the folder is told of, and watched from then on
       },
       [&] { put(later + "watched.txt", "text"); }, true, true},
  };
  velmora_fuzz::ScratchWrites& watch = velmora_fuzz::ScratchWatch();
  for (const Case& c : cases) {
    c.before();
    watch.Mark();
    const std::vector<std::string> listed = velmora_fuzz::Listing(root);
    c.after();
    EXPECT_EQ(watch.Since(), c.written) << c.what;
    if (c.listingShows) {
      EXPECT_EQ(velmora_fuzz::Listing(root) != listed, c.written) << c.what;
    }
    EXPECT_EQ(watch.Since(), c.written) << c.what << ": asked again";
    std::error_code ec;
    for (const std::string& path : {file, root + "renamed.txt", root + "settings/watched.txt", later})
      fs::remove_all(path, ec);
  }
}

// A mark may name the folder the reads after it may write in: the watch then tells a write there, below it
// or of that folder itself apart from one anywhere else, a folder of a longer name or a file of its name
// beside it and a file written through a link in it included.
TEST_F(KeptTest, TheScratchFoldersWatchTellsAWriteInTheMarksOwnFolderFromOneOutsideIt) {
  namespace fs = std::filesystem;
  const std::string root = velmora_fuzz::ScratchFolder();
  const std::string own = root + "own/";
  const auto put = [](const std::string& path, const char* text) { velmora_fuzz::WriteFileBytes(path, text); };
  struct Case {
    const char* what;
    std::function<void()> before;  // made before the mark
    std::function<void()> after;   // made after it
    bool written;
    bool outside;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, [] {}, false, false},
      {"a new file in it", [] {}, [&] { put(own + "module.cha", "text"); }, true, false},
      {"a file in it written again", [&] { put(own + "module.cha", "text"); }, [&] { put(own + "module.cha", "text"); },
       true, false},
      {"a file in it removed", [&] { put(own + "module.cha", "text"); }, [&] { fs::remove(own + "module.cha"); }, true,
       false},
      {"a file in a folder below it", [] {}, [&] { put(own + "below/module.cha", "text"); }, true, false},
      {"a folder made in it", [] {}, [&] { fs::create_directory(own + "made/"); }, true, false},
      {"the folder removed and made again", [] {}, [&] {
         fs::remove_all(own);
         fs::create_directory(own);
       },
       true, false},
      {"a file beside it", [] {}, [&] { put(root + "beside.txt", "text"); }, true, true},
      {"a file in a folder whose name begins with its name", [&] { fs::create_directory(root + "own2/"); },
       [&] { put(root + "own2/module.cha", "text"); }, true, true},
      {"a file of its name where it stood", [&] { fs::remove_all(own); }, [&] { put(root + "own", "text"); }, true,
       true},
      {"a file beside it written through a link in it",
       [&] {
         put(root + "beside.txt", "text");
         fs::create_symlink(root + "beside.txt", own + "module.cha");
       },
       [&] {
         std::ofstream out(own + "module.cha", std::ios::binary | std::ios::app);
         out << "through";
       },
       true, true},
  };
  velmora_fuzz::ScratchWrites& watch = velmora_fuzz::ScratchWatch();
  const auto clear = [&] {
    std::error_code ec;
    for (const std::string& path : {own, root + "own", root + "own2/", root + "beside.txt"}) fs::remove_all(path, ec);
  };
  for (const Case& c : cases) {
    clear();
    fs::create_directories(own + "below/");
    c.before();
    watch.Mark("own/");
    c.after();
    EXPECT_EQ(watch.SinceOutside(), c.outside) << c.what;
    EXPECT_EQ(watch.Since(), c.written) << c.what;
    EXPECT_EQ(watch.SinceOutside(), c.outside) << c.what << ": asked again";
  }
  // A mark without a folder of its own counts a write anywhere as outside.
  clear();
  fs::create_directories(own);
  watch.Mark("own/");
  watch.Mark();
  put(own + "module.cha", "text");
  EXPECT_TRUE(watch.SinceOutside());
  clear();
}

/// A check of what a read gave that a faulty copy fails: the input "bad" reads into something whose copy
/// is wrong. The repeat reads the input again and checks it, as an entry's does at the run's end.
void CheckCopyOf(const std::string& input, int) {
  if (input == "bad") velmora_fuzz::Found("the copy differs");
}

/// Runs one read's sampled check as an entry does; answers the finding raised ("" for none).
std::string Sample(velmora_fuzz::SampledCheck& check, const std::string& input) {
  try {
    if (check.Due(input, 0)) CheckCopyOf(input, 0);
  } catch (const velmora_fuzz::Finding& f) {
    return f.what();
  }
  return std::string();
}

std::string CheckAtEnd() {
  try {
    velmora_fuzz::CheckWaitingReads();
  } catch (const velmora_fuzz::Finding& f) {
    return f.what();
  }
  return std::string();
}

TEST_F(KeptTest, ASampledCheckIsMadeOfEveryReadOfAnInputRunAlone) {
  velmora_fuzz::SampledCheck check(&CheckCopyOf);
  EXPECT_EQ(Sample(check, "ok"), "");
  EXPECT_EQ(Sample(check, "bad"), "the copy differs");
  EXPECT_EQ(CheckAtEnd(), "");  // nothing passed over
}

TEST_F(KeptTest, ASampledCheckFindsAFaultOnItsSampleOrAtTheRunsEnd) {
  velmora_fuzz::SetDeferredInputs(4);
  velmora_fuzz::SampledCheck check(&CheckCopyOf);
  // The fourth read is checked: a fault there is found at once.
  for (const char* input : {"ok", "ok", "ok"}) EXPECT_EQ(Sample(check, input), "") << input;
  EXPECT_EQ(Sample(check, "bad"), "the copy differs");
  // The last read passed over is read again when the run ends, which names its input and keeps it.
  EXPECT_EQ(Sample(check, "ok"), "");
  EXPECT_EQ(Sample(check, "bad"), "");
  const std::string finding = CheckAtEnd();
  EXPECT_EQ(finding.rfind("the copy differs (an earlier input's read", 0), 0u) << finding;
  EXPECT_EQ(FileText(SavedPath(finding)), "bad");
  EXPECT_EQ(CheckAtEnd(), "");  // made once
  // A clean run passed over leaves nothing found at its end.
  EXPECT_EQ(Sample(check, "ok"), "");
  EXPECT_EQ(CheckAtEnd(), "");
}

}  // namespace

// A read expected to take is made on a new object (Fresh) while refused reads wait on the kept one: one that
// takes leaves them waiting for their own check, which still finds a change and names its input; one that
// is refused is checked at once, as the only read made on its object, which then serves on as new.
TEST_F(KeptTest, AReadOnAFreshObjectLeavesTheWaitingReadsToTheirCheckAndIsCheckedAtOnceWhenRefused) {
  struct Case {
    const char* what;
    const char* waiting;    // the refusal waiting on the kept object
    const char* freshRead;  // the fresh object's read: "take" takes it, else FaultyRead refuses it
    const char* atOnce;     // the finding of the fresh read ("" for none)
    const char* atCheck;    // how the finding of the kept object's check begins ("" for none)
  };
  const Case cases[] = {
      {"clean, taken", "ok", "take", "", ""},
      {"clean, refused", "ok", "fine", "", ""},
      {"a change waiting, taken fresh", "bad", "take", "", "the read changed the probe (an earlier input's read"},
      {"a change waiting, refused fresh", "bad", "ok", "", "the read changed the probe (an earlier input's read"},
      {"a change of the fresh refusal", "ok", "bad", "the read changed the probe", ""},
      {"a file written by the fresh refusal", "ok", "write", "the read wrote a file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_fuzz::SetDeferredInputs(4);
    Kept<Probe> kept([] { return std::make_unique<Probe>(); }, [](const Probe& p, const char*) { return p.text; });
    velmora_fuzz::ScratchWrites& watch = velmora_fuzz::ScratchWatch();
    std::string atOnce;
    std::string atCheck;
    try {
      watch.Mark();
      Probe& held = kept.Get();
      FaultyRead(held, c.waiting, std::string());
      kept.Refused(kRead, c.waiting);
      kept.Settle(watch.Since(), false);  // waits: the first of four inputs
      Probe& fresh = kept.Fresh();
      EXPECT_NE(&fresh, &held);
      EXPECT_EQ(fresh.text, "new");
      if (std::string(c.freshRead) == "take") {
        fresh.text = "read";
        const std::unique_ptr<Probe> taken = kept.TakeFresh();
        EXPECT_EQ(taken.get(), &fresh);
        EXPECT_EQ(kept.Fresh().text, "new");
      } else {
        watch.Mark();
        FaultyRead(fresh, c.freshRead, std::string());
        kept.RefusedFresh(kRead, watch.Since());
        EXPECT_EQ(&kept.Fresh(), &fresh);  // unchanged, it serves on
      }
      EXPECT_EQ(&kept.Get(), &held);  // the kept object and its waiting read are left alone
    } catch (const velmora_fuzz::Finding& f) {
      atOnce = f.what();
    }
    try {
      kept.CheckWaiting();
    } catch (const velmora_fuzz::Finding& f) {
      atCheck = f.what();
    }
    EXPECT_EQ(atOnce, c.atOnce);
    EXPECT_EQ(atCheck.rfind(c.atCheck, 0), 0u) << atCheck;
    EXPECT_EQ(atCheck.empty(), std::string(c.atCheck).empty()) << atCheck;
    if (!atCheck.empty()) {
      EXPECT_EQ(FileText(SavedPath(atCheck)), c.waiting);
    }
    std::remove((velmora_fuzz::ScratchFolder() + "stray.txt").c_str());
  }
}
