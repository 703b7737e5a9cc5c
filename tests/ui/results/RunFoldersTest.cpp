// The History folder on disk: run folder names, making a run folder (never one that is taken), listing,
// and deleting only the run folders the program made, never through a link and never into a sub-folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "platform/Error.h"
#include "results/RunFiles.h"
#include "results/RunFolders.h"

namespace {

namespace fs = std::filesystem;
namespace rf = velmoraui::runfolders;
using testing_support::LocalTime;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

/// Puts the working folder back when it goes.
class WorkingFolderScope {
public:
  // The old folder is read in the initializer list, before the body changes it. If the change
  // throws, no object exists and the destructor has nothing to put back.
  explicit WorkingFolderScope(const std::string& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolderScope() { fs::current_path(old_); }

private:
  fs::path old_;
};

class RunFolders : public ::testing::Test {
protected:
  // History itself is not made here: whether it exists, and as what, is part of what the tests
  // vary.
  void SetUp() override {
    fs::create_directories(project_);
    fs::create_directories(outside_);
  }
  /// A run folder as a save leaves it: event, results and metadata.
  std::string SavedRun(const std::string& name, const std::string& in = {}) {
    // Without a second argument the run goes into the project's History. Tests pass another folder
    // to build a complete run where deleting must refuse it.
    const std::string folder = (in.empty() ? History() : in) + "/" + name;
    fs::create_directories(folder);
    WriteBytes(folder + "/sample.evt", "event");
    WriteBytes(folder + "/results.csv", "results");
    // The program's own writer makes the metadata, so the folder passes the check DeleteRunFolder
    // makes before it deletes. Tests that want a refusal then spoil a single thing.
    velmoraui::runfiles::WriteMetadata(folder + "/metadata.txt", 83.5);
    return folder;
  }
  // No separator is added because project_ already ends in a slash.
  std::string History() const { return project_ + "History"; }

  // Must stay declared before the two paths below, which are built from it: members are
  // initialized in the order of their declaration.
  testing_support::ScratchFolder scratch_;
  std::string project_ = scratch_.File("project/");
  std::string outside_ = scratch_.File("outside/");
  // Built from local time, as the folder names are, so the expected names hold in whatever time
  // zone the tests run.
  const std::time_t t_ = LocalTime(2024, 3, 5, 14, 7, 9);
};

TEST_F(RunFolders, NamesAreTimeStampsThatSortInTimeOrder) {
  // Number 1 is the bare time stamp; a suffix of two digits starts at 2.
  EXPECT_EQ(rf::RunFolderName(t_, 1), "2024-03-05 14.07.09");
  EXPECT_EQ(rf::RunFolderName(t_, 2), "2024-03-05 14.07.09.02");
  EXPECT_EQ(rf::RunFolderName(t_, 99), "2024-03-05 14.07.09.99");
  EXPECT_EQ(rf::RunFolderName(LocalTime(2024, 12, 31, 23, 59, 58), 1), "2024-12-31 23.59.58");
  // Same second with suffixes, then the next second: the names sort as they were made.
  EXPECT_LT(rf::RunFolderName(t_, 1), rf::RunFolderName(t_, 2));
  // The leading zero makes this hold: ".09" sorts before ".10", while ".9" would sort after it.
  EXPECT_LT(rf::RunFolderName(t_, 9), rf::RunFolderName(t_, 10));
  // The seconds decide before the suffix is reached: "09.99" against "10" differs at its first
  // digit.
  EXPECT_LT(rf::RunFolderName(t_, 99), rf::RunFolderName(t_ + 1, 1));

  // A name counts only if RunFolderName could have made it. So .00 and .01 are refused, since the
  // first folder of a second has no suffix, and a suffix has exactly two digits after a dot.
  const std::pair<const char*, bool> names[] = {
      {"2024-03-05 14.07.09", true},      {"2024-03-05 14.07.09.02", true}, {"2024-03-05 14.07.09.99", true},
      {"2024-03-05 14.07.09.01", false},  {"2024-03-05 14.07.09.00", false}, {"2024-03-05 14.07.09 2", false},
      {"2024-03-05 14.07.9", false},      {"2024-03-05_14.07.09", false},    {"My runs", false},
      {"2024-03-05 14.07.09.2", false},   {"", false},                       {"2024-03-05 14.07.09.023", false},
  };
  for (const auto& [name, isRun] : names) EXPECT_EQ(rf::IsRunFolderName(name), isRun) << name;
  // A bare name is a single path component. The backslash is refused as well, although POSIX
  // allows it in file names.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs"}) EXPECT_FALSE(rf::IsBareName(bad)) << bad;
  EXPECT_TRUE(rf::IsBareName("sample.evt"));
}

TEST_F(RunFolders, TwoSavesInOneSecondNeverShareAFolderAndATakenNameIsPassedOver) {
  // Both calls get the same time, so the second one can differ only by finding the first folder on
  // disk.
  const std::string first = rf::MakeRunFolder(project_, t_);
  const std::string second = rf::MakeRunFolder(project_, t_);
  EXPECT_EQ(first, History() + "/2024-03-05 14.07.09");
  EXPECT_EQ(second, History() + "/2024-03-05 14.07.09.02");
  // A user's file that holds the next name is left alone and the name after it taken.
  WriteBytes(History() + "/2024-03-05 14.07.09.03", "mine");
  // Number 3 is held by a file, not a folder, and that is enough to count as taken: the search
  // goes on to number 4.
  const std::string fourth = rf::MakeRunFolder(project_, t_);
  EXPECT_EQ(fourth, History() + "/2024-03-05 14.07.09.04");
  EXPECT_EQ(ReadBytes(History() + "/2024-03-05 14.07.09.03"), "mine");
  EXPECT_TRUE(fs::is_empty(first));
  // The file ending in .03 has a valid run name, so it is its being a file that keeps it off the
  // list.
  EXPECT_EQ(rf::ListRunFolders(project_),
            (std::vector<std::string>{"2024-03-05 14.07.09", "2024-03-05 14.07.09.02", "2024-03-05 14.07.09.04"}))
      << "folders only, in time order";
}

TEST_F(RunFolders, NoHistoryIsMadeOrListedForEmptyRelativeOrMissingProjectFolders) {
  // The relative cases need a known working folder, because an empty or relative project path
  // would resolve against it.
  const WorkingFolderScope inScratch(scratch_.Path());
  // A real run folder under the relative path makes sure that the refusals below come from the
  // path being relative and not from an absent folder.
  fs::create_directories("rel/History/2024-03-05 14.07.09");
  for (const std::string& project : {std::string(), std::string("rel/"), scratch_.File("missing/")}) {
    SCOPED_TRACE("project folder \"" + project + "\"");
    // The four functions answer an unusable project folder differently: making raises an error,
    // listing gives an empty list, deleting gives a reason, and removing History gives an empty
    // text, as there is nothing to remove.
    EXPECT_EQ(testing_support::ErrorNumberOf([&] { rf::MakeRunFolder(project, t_); }), platform::err::kPathNotFound);
    EXPECT_TRUE(rf::ListRunFolders(project).empty());
    EXPECT_FALSE(rf::DeleteRunFolder(project, "rel/History/2024-03-05 14.07.09").empty());
    EXPECT_TRUE(rf::RemoveHistoryIfEmpty(project).empty());
  }
  EXPECT_FALSE(fs::exists("History")) << "nothing is made in the working folder";
  EXPECT_FALSE(fs::exists(scratch_.File("missing")));
  EXPECT_TRUE(fs::exists("rel/History/2024-03-05 14.07.09")) << "nothing is deleted under a relative folder";
}

TEST_F(RunFolders, ARunFolderTheProgramMadeIsDeletedWithItsFilesAndLinksButNotWhatTheyPointTo) {
  // The run gets one link to a file and one to a folder. Deleting has to unlink both themselves;
  // following the second would reach precious.txt.
  const std::string run = SavedRun("2024-03-05 14.07.09");
  WriteBytes(outside_ + "precious.txt", "keep");
  fs::create_symlink(outside_ + "precious.txt", run + "/link to a file");
  fs::create_directory_symlink(outside_, run + "/link to a folder");
  fs::permissions(run + "/results.csv", fs::perms::owner_read);  // read-only files go too
  // An empty answer means deleted; otherwise the text says why the folder, or a part of it, was
  // kept.
  EXPECT_EQ(rf::DeleteRunFolder(project_, run), "");
  EXPECT_FALSE(fs::exists(run));
  EXPECT_EQ(ReadBytes(outside_ + "precious.txt"), "keep");
  EXPECT_TRUE(fs::exists(History()));
  // This works only after the run folder has gone: with anything left in it, History stays and the
  // answer names what it holds.
  EXPECT_EQ(rf::RemoveHistoryIfEmpty(project_), "");
  EXPECT_FALSE(fs::exists(History()));
}

TEST_F(RunFolders, WhatTheProgramDidNotMakeIsNeverDeleted) {
  struct Case {
    const char* what;
    std::function<std::string()> make;  // answers the folder to delete
    const char* reason;                 // a part of the reason given
  };
  // The lambdas run inside the loop, one case at a time, and what they make stays for the later
  // cases. That is why the time stamps differ from case to case, and why History is not empty at
  // the end.
  const Case cases[] = {
      {"a link from History to an outside run folder",
       [&] {
         // The target is a complete run with a valid name and metadata, so the link is the one
         // thing that can cause the refusal.
         const std::string target = SavedRun("2024-03-05 14.07.10", outside_);
         fs::create_directories(History());
         fs::create_directory_symlink(target, History() + "/2024-03-05 14.07.10");
         return History() + "/2024-03-05 14.07.10";
       },
       "a link"},
      {"a user's folder in History",
       [&] { return SavedRun("My best runs"); }, "name"},
      {"a run folder without metadata",
       [&] {
         const std::string run = SavedRun("2024-03-05 14.07.11");
         fs::remove(run + "/metadata.txt");
         return run;
       },
       "metadata"},
      {"metadata of another version",
       [&] {
         const std::string run = SavedRun("2024-03-05 14.07.12");
         // The file has the right form and a lap time; the version in its first line is what makes
         // it unacceptable.
         WriteBytes(run + "/metadata.txt", "[FILEVERSION]\tMETADATA 1.01\r\n[LAPTIME]\t80\r\n");
         return run;
       },
       "metadata"},
      {"metadata that is a link to a run's metadata outside",
       [&] {
         // The metadata outside is valid, so a check that simply read through the link would
         // accept this folder.
         const std::string target = SavedRun("2024-03-05 14.07.13", outside_);
         const std::string run = SavedRun("2024-03-05 14.07.13");
         fs::remove(run + "/metadata.txt");
         fs::create_symlink(target + "/metadata.txt", run + "/metadata.txt");
         return run;
       },
       "metadata"},
      {"a run folder of another folder's History reached through \"..\"",
       [&] {
         // The path begins with the project's History as text, but resolves to outside/History. A
         // comparison of the leading text would accept it, so the real parent folder has to be
         // compared. History must exist for the ".." steps to resolve.
         SavedRun("2024-03-05 14.07.14", outside_ + "History");
         fs::create_directories(History());
         return History() + "/../../outside/History/2024-03-05 14.07.14";
       },
       "not a folder of"},
      {"a run folder of a sub-folder of History",
       [&] {
         // The run lies below History, but its parent is archive. Being somewhere under History is
         // not enough: the run must be directly in it.
         SavedRun("2024-03-05 14.07.15", History() + "/archive");
         return History() + "/archive/2024-03-05 14.07.15";
       },
       "not a folder of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.make();
    // Collects the paths of all entries, not their contents. The iterator does not follow folder
    // links by default, so a link is listed as one entry and what it leads to is covered by the
    // listing of the outside folder.
    const auto before = [](const std::string& dir) {
      std::vector<std::string> all;
      for (const auto& e : fs::recursive_directory_iterator(dir)) all.push_back(e.path().string());
      return all;
    };
    // Taken after make() has run, so that the case's own set-up does not count as a change.
    const std::vector<std::string> projectBefore = before(project_);
    const std::vector<std::string> outsideBefore = before(outside_);
    const std::string why = rf::DeleteRunFolder(project_, folder);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(before(project_), projectBefore) << "nothing in the project changed";
    EXPECT_EQ(before(outside_), outsideBefore) << "nothing outside changed";
  }
  // History holds what was not deleted, so it is kept and what it holds is named.
  const std::string kept = rf::RemoveHistoryIfEmpty(project_);
  // The folder from the second case is still there, and its name must reach the user as the reason
  // why History stays.
  EXPECT_NE(kept.find("My best runs"), std::string::npos) << kept;
  EXPECT_TRUE(fs::exists(History()));
}

TEST_F(RunFolders, ASubFolderInARunFolderKeepsTheFolderAndIsNamed) {
  const std::string run = SavedRun("2024-03-05 14.07.09");
  fs::create_directories(run + "/notes");
  WriteBytes(run + "/notes/lap notes.txt", "mine");
  // Deleting goes as far as it may: the run's own files are removed, then the sub-folder stops the
  // removal of the run folder and is reported.
  const std::string why = rf::DeleteRunFolder(project_, run);
  EXPECT_NE(why.find("notes (a folder)"), std::string::npos) << why;
  EXPECT_EQ(ReadBytes(run + "/notes/lap notes.txt"), "mine") << "no recursion";
  EXPECT_FALSE(fs::exists(run + "/metadata.txt")) << "the metadata goes first, so the folder never loads again";
  EXPECT_FALSE(fs::exists(run + "/results.csv"));
  // Listing goes by name and by being a folder, not by metadata, so the stripped folder still
  // appears here.
  EXPECT_TRUE(rf::ListRunFolders(project_) == std::vector<std::string>{"2024-03-05 14.07.09"});
}

TEST_F(RunFolders, AFolderAFailingSaveJustMadeIsDeletedWithoutMetadata) {
  const std::string run = rf::MakeRunFolder(project_, t_);
  WriteBytes(run + "/sample.evt", "half");
  // The refusal must come before anything is deleted. The third argument of the next call lifts
  // the demand for metadata, which a save that broke off has not written.
  EXPECT_NE(rf::DeleteRunFolder(project_, run), "") << "not as a saved run";
  EXPECT_EQ(rf::DeleteRunFolder(project_, run, true), "");
  EXPECT_FALSE(fs::exists(run));
}

// A History that is a link (to a folder elsewhere, or to nothing) or no folder takes no run: the save is
// refused saying why, and nothing is made where the link leads.
TEST_F(RunFolders, NoRunFolderIsMadeThroughAHistoryThatIsALink) {
  const struct {
    const char* what;
    std::function<void()> prepare;
    const char* said;
  } cases[] = {
      {"a link to a folder elsewhere",
       [&] {
         fs::create_directories(outside_ + "elsewhere");
         fs::create_directory_symlink(outside_ + "elsewhere", History());
       },
       "is a link"},
      {"a link that leads nowhere", [&] { fs::create_symlink(outside_ + "nowhere", History()); }, "is a link"},
      {"a file", [&] { WriteBytes(History(), "x"); }, "is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing outside_ may leave History as a link to nothing. The remove two lines down takes
    // away the link itself, or the file of the last case, and does nothing on the first pass.
    fs::remove_all(outside_);
    fs::create_directories(outside_);
    fs::remove(History());
    c.prepare();
    const testing_support::Raised r = testing_support::Catch([&] { rf::MakeRunFolder(project_, t_); });
    EXPECT_EQ(r.number, platform::err::kPathFileAccessError) << r.description;
    EXPECT_NE(r.description.find(c.said), std::string::npos) << r.description;
    EXPECT_FALSE(fs::exists(outside_ + "elsewhere/" + rf::RunFolderName(t_, 1)));
    // symlink_status looks at the path itself without following it, so even a link made there that
    // leads nowhere would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside_ + "nowhere")));
  }
}

TEST_F(RunFolders, AHistoryThatIsALinkIsNeverRemoved) {
  fs::create_directories(outside_ + "elsewhere");
  fs::create_directory_symlink(outside_ + "elsewhere", History());
  // The folder behind the link is empty, so a test for emptiness that followed the link would let
  // History go. The refusal has to come from the link.
  EXPECT_NE(rf::RemoveHistoryIfEmpty(project_), "");
  EXPECT_TRUE(fs::is_symlink(History()));
  EXPECT_TRUE(fs::is_directory(outside_ + "elsewhere"));
}

}  // namespace
