// The dump file: a whole event packed from memory and unpacked into its files again; an earlier dump
// replaced only by a complete one; unpacking that asks before overwriting; doctored and truncated
// dumps refused before anything is written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "suspension/SuspBumpRubber.h"
#include "suspension/Suspension.h"
#include "vehicle/Chassis.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::EventFileNames;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

/// The section names of a dump's bytes, in order.
std::vector<std::string> SectionNames(const std::string& dump) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos < dump.size()) {
    std::size_t end = dump.find("\r\n", pos);
    if (end == std::string::npos) end = dump.size();
    if (dump.compare(pos, 3, "~!~") == 0) names.push_back(dump.substr(pos + 3, end - pos - 3));
    pos = end + 2;
  }
  return names;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class EventDump : public ::testing::Test {
protected:
  void SetUp() override {
    testing_support::EventFileOptions options;
    options.aeroMapPoints = 5;
    const std::string path = testing_support::WriteEventFiles(source_.Path(), options);
    std::string status;
    ASSERT_TRUE(event_.DataReadAll(path, status)) << status;
    event_.Refresh();
  }

  testing_support::TestEngine engine_;  // the test's own engine state
  ScratchFolder source_;
  SimEvent event_{engine_};
};

TEST_F(EventDump, ADumpUnpacksIntoTheFilesOfTheEventAndOpensAsIt) {
  // An unsaved edit travels in the dump: the texts come from memory.
  event_.ChassisModule().SetWheelbase(2765);
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::string dump = ReadBytes(out.File("packed.dmp"));
  EXPECT_EQ(dump.substr(dump.find("\r\n") + 2, 2 + out.Path().size() + 2), "\r\n" + out.Path() + "\r\n")
      << "an empty line and the dump's folder follow the date";
  const std::vector<std::string> names = SectionNames(dump);
  const std::vector<std::string> expected = {
      EventFileNames::kEvent,   EventFileNames::kAero,        EventFileNames::kChassis, EventFileNames::kEnergy,
      EventFileNames::kEngine,  EventFileNames::kEnvironment, EventFileNames::kGearbox, EventFileNames::kSuspension,
      EventFileNames::kTrack,   EventFileNames::kTyreSet,     EventFileNames::kTyre,    EventFileNames::kAeroMap};
  EXPECT_EQ(names, expected);

  ScratchFolder unpacked;
  SimEvent reader{engine_};
  ASSERT_TRUE(reader.DataReadDump(out.File("packed.dmp"), unpacked.Path()));
  EXPECT_EQ(reader.Filepath(), unpacked.File(EventFileNames::kEvent));
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(FilesIn(unpacked.Path()), sorted);
  std::string status;
  ASSERT_TRUE(reader.DataReadAll(reader.Filepath(), status)) << status;
  reader.Refresh();
  EXPECT_DOUBLE_EQ(reader.ChassisModule().Wheelbase(), 2765);
  std::string differences;
  EXPECT_FALSE(reader.IsDifferentAll(event_, differences)) << differences;
}

TEST_F(EventDump, AnEarlierDumpIsReplacedOnlyByACompleteOne) {
  ScratchFolder out;
  WriteBytes(out.File("packed.dmp"), "the earlier dump");
  SimEvent unsaved{engine_};  // an event that was never saved has no file to name its section by
  const auto r = Catch([&] { unsaved.DataWriteDump(out.File("packed.dmp")); });
  EXPECT_NE(r.number, 0);
  EXPECT_EQ(r.source, "SimEvent.DataWriteDump");
  EXPECT_EQ(ReadBytes(out.File("packed.dmp")), "the earlier dump");
  // A module name that is no file name cannot name a section either.
  event_.SetGearboxModuleName("../gearbox.gbx");
  EXPECT_NE(Catch([&] { event_.DataWriteDump(out.File("packed.dmp")); }).number, 0);
  EXPECT_EQ(ReadBytes(out.File("packed.dmp")), "the earlier dump");
}

TEST_F(EventDump, UnpackingAsksBeforeOverwritingAFile) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  ScratchFolder target;
  WriteBytes(target.File(EventFileNames::kTrack), "kept");
  SimEvent reader{engine_};
  const auto r = Catch([&] { reader.DataReadDump(out.File("packed.dmp"), target.Path()); });
  EXPECT_EQ(r.number, platform::err::kFileAlreadyExists);
  EXPECT_EQ(r.source, "SimEvent.DataReadDump");
  EXPECT_EQ(r.description.rfind("There was an error while unpacking a dump file. Error was: ", 0), 0u);
  EXPECT_NE(r.description.find(target.File(EventFileNames::kTrack)), std::string::npos) << r.description;
  EXPECT_EQ(FilesIn(target.Path()), std::vector<std::string>{EventFileNames::kTrack}) << "nothing else is written";
  EXPECT_EQ(reader.Filepath(), "");
  ASSERT_TRUE(reader.DataReadDump(out.File("packed.dmp"), target.Path(), true));
  EXPECT_NE(ReadBytes(target.File(EventFileNames::kTrack)), "kept");
}

TEST_F(EventDump, DoctoredAndTruncatedDumpsAreRefusedBeforeAnythingIsWritten) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::string good = ReadBytes(out.File("packed.dmp"));
  const auto cut = [&](const std::string& from) { return good.substr(0, good.find("\r\n~!~" + from) + 2); };
  const auto replaced = [&](const std::string& what, const std::string& with) {
    std::string text = good;
    text.replace(text.find(what), what.size(), with);
    return text;
  };
  struct Case {
    const char* what;
    std::string dump;
    const char* inDescription;
  };
  const Case cases[] = {
      {"a section outside the folder", replaced("~!~chassis.cha", "~!~../chassis.cha"), "../chassis.cha"},
      {"a section by an absolute path", replaced("~!~chassis.cha", "~!~/tmp/chassis.cha"), "/tmp/chassis.cha"},
      {"a section name no folder can hold", replaced("~!~chassis.cha", "~!~" + std::string(300, 'c') + ".cha"),
       "ccc.cha"},
      {"two events", good + "~!~other.evt\r\n[FILEVERSION]\tEVENT 2.2\r\n", "more than one event"},
      {"two events, one named in capitals", good + "~!~OTHER.EVT\r\n[FILEVERSION]\tEVENT 2.2\r\n", "more than one event"},
      {"no event", replaced("~!~event.evt", "~!~event.txt"), "holds no event"},
      {"two different sections of one name", good + "~!~track.trk\r\n[FILEVERSION]\tTRACK 2.10\r\n", "track.trk"},
      {"a dump cut after the suspension", cut(EventFileNames::kTrack), "track.trk"},
      {"a dump cut after the event", cut(EventFileNames::kAero), "aero.aro"},
      {"a dump cut inside its last module file", good.substr(0, good.size() - 7), "cut short"},
      {"a dump cut inside a field's value",
       [&] {
         const std::string last = good.substr(0, good.rfind("\r\n", good.size() - 3));
         return last.substr(0, last.size() - 1);  // the last value's last character and its line end lost
       }(),
       "\" without its line end"},
      {"a dump cut right after a section line", good + "~!~extra.txt\r\n", "cut short"},
      {"a dump of more sections than an event names",
       [&] {
         std::string many = good;
         for (int i = 0; i < 1000; ++i) many += "~!~f" + std::to_string(i) + ".txt\r\n[X]\t1\r\n";
         return many;
       }(),
       "more than 1000 sections"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(out.File("bad.dmp"), c.dump);
    ScratchFolder target;
    SimEvent reader{engine_};
    const auto r = Catch([&] { reader.DataReadDump(out.File("bad.dmp"), target.Path()); });
    EXPECT_NE(r.number, 0);
    EXPECT_EQ(r.source, "SimEvent.DataReadDump");
    EXPECT_NE(r.description.find(out.File("bad.dmp")), std::string::npos) << r.description;
    EXPECT_NE(r.description.find(c.inDescription), std::string::npos) << r.description;
    EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
    EXPECT_FALSE(std::filesystem::exists(out.Path() + "chassis.cha"));
    EXPECT_EQ(reader.Filepath(), "");
  }
}

// A section's name is held to a folder's longest file name as the file is named, in UTF-8: a letter of the
// dump's code page above 0x7F takes two or three bytes there.
TEST_F(EventDump, ASectionNameIsHeldToTheLongestFileNameInItsUtf8Bytes) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::string good = ReadBytes(out.File("packed.dmp"));
  struct Case {
    const char* what;
    char letter;         // a byte of the dump's code page
    int count;           // how many of it begin the name, before ".txt"
    std::size_t length;  // the name's length in UTF-8
  };
  const Case cases[] = {
      {"two-byte letters to 244 bytes", '\xE9', 120, 244},
      {"two-byte letters to 256 bytes", '\xE9', 126, 256},
      {"three-byte letters to 244 bytes", '\x80', 80, 244},
      {"three-byte letters to 256 bytes", '\x80', 84, 256},
      {"plain letters to 245 bytes", 'a', 241, 245},
      {"plain letters to 255 bytes", 'a', 251, 255},
      {"plain letters to 256 bytes", 'a', 252, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string(static_cast<std::size_t>(c.count), c.letter) + ".txt";
    WriteBytes(out.File("long.dmp"), good + "~!~" + name + "\r\n[X]\t1\r\n");
    ScratchFolder target;
    SimEvent reader{engine_};
    const auto r = Catch([&] { reader.DataReadDump(out.File("long.dmp"), target.Path()); });
    const std::string utf8 = platform::Cp1252ToUtf8(name);
    ASSERT_EQ(utf8.size(), c.length);
    if (c.length > 255) {
      EXPECT_NE(r.description.find("that is not a plain file name"), std::string::npos) << r.description;
      EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
    } else {
      EXPECT_EQ(r.number, 0) << r.description;
      EXPECT_EQ(ReadBytes(target.File(utf8)), "[X]\t1\r\n");
      // With leave to overwrite, a name as long as a folder holds is replaced as a short one is, and no
      // temporary file is left beside it.
      const std::vector<std::string> before = FilesIn(target.Path());
      WriteBytes(out.File("long.dmp"), good + "~!~" + name + "\r\n[X]\t2\r\n");
      SimEvent again{engine_};
      const auto replaced = Catch([&] { again.DataReadDump(out.File("long.dmp"), target.Path(), true); });
      EXPECT_EQ(replaced.number, 0) << replaced.description;
      EXPECT_EQ(ReadBytes(target.File(utf8)), "[X]\t2\r\n");
      EXPECT_EQ(FilesIn(target.Path()), before);
    }
  }
}

// A file may stand twice in a dump: once written when both sections give it the same bytes, whatever ends
// their lines, and refused when they differ.
TEST_F(EventDump, ASectionRepeatedWithTheSameFileBytesIsWrittenOnceAndOneWithOthersIsRefused) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::string good = ReadBytes(out.File("packed.dmp"));
  struct Case {
    const char* what;
    const char* first;
    const char* second;
    bool unpacks;
  };
  const Case cases[] = {
      {"the same text", "[X]\t1\r\n[Y]\t2\r\n", "[X]\t1\r\n[Y]\t2\r\n", true},
      {"the same lines ended by LF alone", "[X]\t1\r\n[Y]\t2\r\n", "[X]\t1\n[Y]\t2\n", true},
      {"another value", "[X]\t1\r\n[Y]\t2\r\n", "[X]\t1\r\n[Y]\t3\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(out.File("twice.dmp"), good + "~!~notes.txt\r\n" + c.first + "~!~notes.txt\r\n" + c.second);
    ScratchFolder target;
    SimEvent reader{engine_};
    const auto r = Catch([&] { reader.DataReadDump(out.File("twice.dmp"), target.Path()); });
    if (c.unpacks) {
      EXPECT_EQ(r.number, 0) << r.description;
      EXPECT_EQ(ReadBytes(target.File("notes.txt")), "[X]\t1\r\n[Y]\t2\r\n");
    } else {
      EXPECT_NE(r.description.find("holds two different sections \"notes.txt\""), std::string::npos) << r.description;
      EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
    }
  }
}

// What stands in the target folder where a file of the dump goes: a link is never written through and a
// folder or a link never replaced, with or without leave to overwrite; the refusal comes before the first
// file is written, so no event file is left without its modules.
TEST_F(EventDump, ALinkOrAFolderInTheTargetIsRefusedAndTheFolderStaysAsItWas) {
  namespace fs = std::filesystem;
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  struct Case {
    const char* what;
    const char* name;
    bool link;
    const char* inDescription;
  };
  const Case cases[] = {
      {"a module's name taken by a folder", EventFileNames::kChassis, false, "is a folder"},
      {"a link named like a module", EventFileNames::kTrack, true, "is a link"},
      {"a link named like the event", EventFileNames::kEvent, true, "is a link"},
  };
  for (const bool overwrite : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (overwrite ? " with leave to overwrite" : ""));
      ScratchFolder elsewhere;
      WriteBytes(elsewhere.File("precious.txt"), "precious");
      ScratchFolder target;
      if (c.link)
        fs::create_symlink(elsewhere.File("precious.txt"), target.File(c.name));
      else
        fs::create_directories(target.File(c.name));
      SimEvent reader{engine_};
      const auto r = Catch([&] { reader.DataReadDump(out.File("packed.dmp"), target.Path(), overwrite); });
      EXPECT_EQ(r.number, platform::err::kPathFileAccessError);
      EXPECT_NE(r.description.find(target.File(c.name)), std::string::npos) << r.description;
      EXPECT_NE(r.description.find(c.inDescription), std::string::npos) << r.description;
      EXPECT_EQ(FilesIn(target.Path()), std::vector<std::string>{c.name}) << "nothing else is written";
      EXPECT_EQ(ReadBytes(elsewhere.File("precious.txt")), "precious");
      EXPECT_EQ(FilesIn(elsewhere.Path()), std::vector<std::string>{"precious.txt"});
      EXPECT_EQ(reader.Filepath(), "");
    }
  }
}

// A dump unpacked with leave to overwrite into its own folder never replaces itself through a section
// named like it.
TEST_F(EventDump, ASectionNamedLikeTheDumpItselfIsRefused) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::string dump = ReadBytes(out.File("packed.dmp")) + "~!~packed.dmp\r\n[X]\t1\r\n";
  WriteBytes(out.File("packed.dmp"), dump);
  SimEvent reader{engine_};
  const auto r = Catch([&] { reader.DataReadDump(out.File("packed.dmp"), out.Path(), true); });
  EXPECT_EQ(r.number, err::kArgumentOutOfRange);
  EXPECT_NE(r.description.find("replace the dump itself"), std::string::npos) << r.description;
  EXPECT_EQ(ReadBytes(out.File("packed.dmp")), dump);
  EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{"packed.dmp"});
}

// A dump path that names no regular file is refused as not found, a pipe without waiting for a writer,
// and nothing is written.
TEST_F(EventDump, ADumpThatIsNoRegularFileIsRefusedAsNotFound) {
  ScratchFolder out;
  std::filesystem::create_directories(out.File("a folder.dmp"));
  ASSERT_EQ(::mkfifo(out.File("a pipe.dmp").c_str(), 0600), 0);
  for (const char* name : {"missing.dmp", "a folder.dmp", "a pipe.dmp"}) {
    SCOPED_TRACE(name);
    ScratchFolder target;
    SimEvent reader{engine_};
    const auto r = Catch([&] { reader.DataReadDump(out.File(name), target.Path()); });
    EXPECT_EQ(r.number, platform::err::kFileNotFound);
    EXPECT_NE(r.description.find(out.File(name)), std::string::npos) << r.description;
    EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
    EXPECT_EQ(reader.Filepath(), "");
  }
}

TEST_F(EventDump, ASectionStartsOnlyAtTheBeginningOfALineAndADumpWithoutOneUnpacksNothing) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  std::string dump = ReadBytes(out.File("packed.dmp"));
  const std::string mark = "[DESCRIPTION]\ttest event";
  ASSERT_NE(dump.find(mark), std::string::npos);
  dump.replace(dump.find(mark), mark.size(), "[DESCRIPTION]\ttest ~!~x.evt event");
  WriteBytes(out.File("inline.dmp"), dump);
  ScratchFolder target;
  SimEvent reader{engine_};
  ASSERT_TRUE(reader.DataReadDump(out.File("inline.dmp"), target.Path()));
  EXPECT_FALSE(std::filesystem::exists(target.File("x.evt")));
  EXPECT_NE(ReadBytes(target.File(EventFileNames::kEvent)).find("test ~!~x.evt event"), std::string::npos);
  // A dump without a single section unpacks nothing.
  WriteBytes(out.File("none.dmp"), "a dump without sections\r\n\r\n");
  EXPECT_FALSE(reader.DataReadDump(out.File("none.dmp"), target.Path(), true));
}

// An unpacking whose write of a file fails part way takes back what it wrote, and one whose process dies
// part way through a file leaves only whole files of the dump and no event file: no later open finds a
// half-written module or an event without its modules. The child unpacking may grow a file to the size of
// the largest module file; a text section after the modules is larger.
TEST_F(EventDump, AnUnpackingThatFailsOrDiesPartWayLeavesNoHalfFileAndNoEvent) {
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  ScratchFolder whole;
  SimEvent reader{engine_};
  ASSERT_TRUE(reader.DataReadDump(out.File("packed.dmp"), whole.Path()));
  std::vector<std::string> modules = FilesIn(whole.Path());
  modules.erase(std::find(modules.begin(), modules.end(), EventFileNames::kEvent));
  std::uintmax_t largest = 0;
  for (const std::string& name : modules) largest = std::max(largest, std::filesystem::file_size(whole.File(name)));
  std::string notes;
  while (notes.size() <= largest + 4096) notes += "[X]\t1\r\n";
  WriteBytes(out.File("notes.dmp"), ReadBytes(out.File("packed.dmp")) + "~!~notes.txt\r\n" + notes);
  for (const bool dies : {false, true}) {
    SCOPED_TRACE(dies ? "dies" : "fails");
    ScratchFolder target;
    // The child's work raises where the unpacking is refused, as a refusal that returns false would.
    const int ended = testing_support::InChildWithFileLimit(largest, dies, [&] {
      SimEvent unpacking{engine_};
      try {
        if (!unpacking.DataReadDump(out.File("notes.dmp"), target.Path())) throw platform::Error(0, "", "refused");
      } catch (const platform::Error&) {
        throw;
      } catch (...) {
        std::abort();  // anything else is no refusal
      }
    });
    if (dies) {
      ASSERT_EQ(ended, SIGXFSZ);
      std::vector<std::string> present;
      for (const std::string& name : FilesIn(target.Path())) {
        // A temporary file beside a name (where the file system takes no unnamed file) is read by nothing.
        if (name.find(".tmp-") == std::string::npos) present.push_back(name);
      }
      EXPECT_EQ(present, modules) << "the modules, whole, and neither the file cut short nor the event";
      for (const std::string& name : present)
        EXPECT_EQ(ReadBytes(target.File(name)), ReadBytes(whole.File(name))) << name << " is not whole";
    } else {
      ASSERT_EQ(ended, 1000) << "the unpacking was refused";
      EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
    }
  }
}

TEST_F(EventDump, ABumpRubberTitledNoneHasNoSectionButOneMerelyContainingItHas) {
  SuspBumpRubber::CreateSampleMetric()->DataWrite(source_.File("nonesuch.rub"));
  Suspension& suspension = event_.SuspensionModule();
  suspension.SetBumpRubberComponentName(ePosFL, "nonesuch");
  suspension.SetBumpRubberComponentName(ePosFR, "none");
  event_.Refresh();
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::vector<std::string> names = SectionNames(ReadBytes(out.File("packed.dmp")));
  EXPECT_NE(std::find(names.begin(), names.end(), "nonesuch.rub"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "none.rub"), names.end());
}

TEST_F(EventDump, CornersSharingOneFileHoldOneSectionFromTheEditedCopy) {
  event_.TyreSetModule().Tyres(ePosRR).SetRollingResistanceCoeff(0.0456);
  ScratchFolder out;
  ASSERT_TRUE(event_.DataWriteDump(out.File("packed.dmp")));
  const std::string dump = ReadBytes(out.File("packed.dmp"));
  const std::vector<std::string> names = SectionNames(dump);
  EXPECT_EQ(std::count(names.begin(), names.end(), EventFileNames::kTyre), 1);
  ScratchFolder target;
  SimEvent reader{engine_};
  ASSERT_TRUE(reader.DataReadDump(out.File("packed.dmp"), target.Path()));
  Tyre tyre;
  ASSERT_TRUE(tyre.DataRead(target.File(EventFileNames::kTyre)));
  EXPECT_DOUBLE_EQ(tyre.RollingResistanceCoeff(), 0.0456);
}

}  // namespace

// A line of a dump ends at its line feed, one carriage return before it belonging to the line end: every
// line unpacked ends in CR LF, whatever ended it in the dump, and a carriage return elsewhere stays where it
// is. Lines before the first section line belong to no file, and a section without lines is an empty file.
TEST(EventDumpLines, EveryUnpackedLineEndsInCarriageReturnLineFeedWhateverEndedItInTheDump) {
  struct Case {
    const char* what;
    std::string dump;
    std::vector<std::pair<std::string, std::string>> files;  // sorted by name
  };
  const std::string event = "~!~e.evt\r\n[DESCRIPTION]\tlines\r\n";
  const Case cases[] = {
      {"CR LF throughout", event + "~!~n.txt\r\na\r\nb\r\n", {{"e.evt", "[DESCRIPTION]\tlines\r\n"}, {"n.txt", "a\r\nb\r\n"}}},
      {"LF alone throughout", "~!~e.evt\n[DESCRIPTION]\tlines\n~!~n.txt\na\nb\n",
       {{"e.evt", "[DESCRIPTION]\tlines\r\n"}, {"n.txt", "a\r\nb\r\n"}}},
      {"empty lines of either ending", event + "~!~n.txt\r\n\n\r\na\nb\r\n\n",
       {{"e.evt", "[DESCRIPTION]\tlines\r\n"}, {"n.txt", "\r\n\r\na\r\nb\r\n\r\n"}}},
      {"carriage returns inside a line and before its end", event + "~!~n.txt\na\rb\nc\r\r\n\r\r\n",
       {{"e.evt", "[DESCRIPTION]\tlines\r\n"}, {"n.txt", "a\rb\r\nc\r\r\n\r\r\n"}}},
      {"a mark after a carriage return alone", event + "~!~n.txt\r\nx\r~!~y.txt\ny\r\n",
       {{"e.evt", "[DESCRIPTION]\tlines\r\n"}, {"n.txt", "x\r~!~y.txt\r\ny\r\n"}}},
      {"lines before the first section and a section without lines",
       "2026-01-01\r\n\r\n/cars/\n" + event + "~!~empty.txt\n~!~n.txt\r\nz\n",
       {{"e.evt", "[DESCRIPTION]\tlines\r\n"}, {"empty.txt", ""}, {"n.txt", "z\r\n"}}},
  };
  testing_support::TestEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder out;
    ScratchFolder target;
    WriteBytes(out.File("lines.dmp"), c.dump);
    SimEvent reader{engine};
    ASSERT_TRUE(reader.DataReadDump(out.File("lines.dmp"), target.Path()));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.files) {
      names.push_back(name);
      EXPECT_EQ(ReadBytes(target.File(name)), bytes) << name;
    }
    EXPECT_EQ(FilesIn(target.Path()), names);
  }
}

namespace {

/// The files a dump unpacks into by a plain reading of its rules, line by line (none when it is refused):
/// a line beginning with "~!~" starts a section named by the rest of it, every other line after the first
/// section is a line of that section's file, ended by CR LF in place of a LF or of a CR LF; a dump must end
/// with a line end and its last section must hold a line; names must be plain, and a name given twice
/// must give the same file.
std::optional<std::map<std::string, std::string>> FilesByTheRules(const std::string& dump) {
  std::vector<std::pair<std::string, std::string>> sections;
  for (std::size_t pos = 0; pos < dump.size();) {
    const std::size_t lf = dump.find('\n', pos);
    std::string line = dump.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    pos = lf == std::string::npos ? dump.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("~!~", 0) == 0) {
      sections.emplace_back(line.substr(3), "");
    } else if (!sections.empty()) {
      sections.back().second += line + "\r\n";
    }
  }
  std::map<std::string, std::string> files;
  for (const auto& [name, text] : sections) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\\x7f") != std::string::npos ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      return std::nullopt;
    const auto [at, added] = files.emplace(name, text);
    if (!added && at->second != text) return std::nullopt;
  }
  if (!sections.empty() && (dump.back() != '\n' || sections.back().second.empty())) return std::nullopt;
  return files;
}

}  // namespace

// Dumps made of line ends, carriage returns, marks and their parts in every order unpack as the plain
// reading of the rules has them: the same files with the same bytes, or refused where it refuses.
TEST(EventDumpLines, GeneratedDumpsUnpackAsALineByLineReadingOfTheRulesHasThem) {
  const char* const pieces[] = {"a", "\r", "\n", "\r\n", "~!~", "~", "!", "~!~n.txt\r\n", "\n~!~", "\r\r\n"};
  std::mt19937 random(20261219);
  testing_support::TestEngine engine;
  ScratchFolder out;
  int unpacked = 0;
  int refused = 0;
  for (int round = 0; round < 600; ++round) {
    std::string dump = "2026-01-01\r\n\r\n~!~e.evt\r\n[DESCRIPTION]\tlines\r\n";
    const int count = static_cast<int>(random() % 3);
    for (int s = 0; s < count; ++s) {
      dump += "~!~f" + std::to_string(s) + ".txt\n";
      for (int n = static_cast<int>(random() % 12); n > 0; --n) dump += pieces[random() % std::size(pieces)];
    }
    if (random() % 4 != 0) dump += "\r\n";
    SCOPED_TRACE(testing::PrintToString(dump));
    WriteBytes(out.File("generated.dmp"), dump);
    ScratchFolder target;
    SimEvent reader{engine};
    const auto r = Catch([&] { reader.DataReadDump(out.File("generated.dmp"), target.Path()); });
    const std::optional<std::map<std::string, std::string>> expected = FilesByTheRules(dump);
    if (!expected) {
      ++refused;
      EXPECT_NE(r.number, 0);
      EXPECT_TRUE(std::filesystem::is_empty(target.Path()));
      continue;
    }
    ++unpacked;
    ASSERT_EQ(r.number, 0) << r.description;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : *expected) {
      names.push_back(name);
      EXPECT_EQ(ReadBytes(target.File(name)), bytes) << name;
    }
    EXPECT_EQ(FilesIn(target.Path()), names);
  }
  // Both ways are taken often.
  EXPECT_GT(unpacked, 100);
  EXPECT_GT(refused, 100);
}
