// Refused reads of an event and of a module as their callers are told of them: the number, source and
// description raised (or the open's status) word for word, the messages shown on the way, and the object
// left as it was. One table for the event file read alone, opened with its modules and let as a text, and
// for a module's file read and text let.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "TestEngine.h"
#include "TestSupport.h"
#include "event/SimEvent.h"
#include "foundation/EngineErrors.h"
#include "platform/Error.h"
#include "utilities/CFileStream.h"
#include "vehicle/Chassis.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::EventFileNames;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

/// `text` with every "{path}" replaced by `path` and every "{folder}" by `folder`.
std::string Filled(std::string text, const std::string& path, const std::string& folder) {
  // The path mark is filled before the folder mark, each over the whole text. With a folder of
  // "/tmp/x/", "{folder}chassis.cha" becomes "/tmp/x/chassis.cha".
  for (const auto& [mark, by] : {std::pair<std::string, std::string>{"{path}", path}, {"{folder}", folder}}) {
    // The search resumes behind the text just put in, so a replacement that held the mark itself
    // would not be filled again and the loop ends.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
      text.replace(at, mark.size(), by);
  }
  return text;
}

/// The text of a file that the event's open refuses before its modules.
constexpr const char* kRefusedFile = "The following file could not be found or could not be read successfully:\r{path}\r\n(Error: ";

/// How a case reads its input.
enum class Read {
  kEventFile,    ///< SimEvent::DataRead of the file
  kEventOpen,    ///< SimEvent::DataReadAll of the file (the sample's modules beside it): the status
  kEventLet,     ///< SimEvent::SetState of the text
  kModuleOpen,   ///< the whole event opened with the chassis file replaced by the input (none: removed)
  kChassisFile,  ///< Chassis::DataRead of the file
  kChassisLet,   ///< Chassis::SetState of the text
};

/// What stands at the input's path.
enum class At { kBytes, kNothing, kFolder, kUnreadable };

// One row of the table. What is expected depends on how the input is read: a file read or a let
// must raise number, source and description, while an open must raise nothing, return false and
// give description as its status. The marks "{path}" and "{folder}" stay in the texts until the
// case runs, since its folder is not known before.
struct Case {
  const char* what;
  Read read;
  At at;
  // Written to the input's path for kBytes and kUnreadable, and handed directly to SetState by the
  // two lets. The other places leave it empty and unused.
  std::string bytes;
  int32_t number;           ///< raised (0 for an open, which reports)
  const char* source;       ///< raised
  std::string description;  ///< raised, or the open's whole status
  // Compared as a whole list, so an empty one demands that no message is shown.
  std::vector<std::string> messages;  ///< the prompts of the message boxes shown, in order
  // Rows that replace the chassis, or that open no module, leave this out and take the default.
  const char* file = EventFileNames::kChassis;  ///< the module file a kModuleOpen case replaces
};

// The event and the chassis of each case are wired to this one engine state, which lives for the
// whole test: whatever one case changes in it, the next case would meet.
class RefusedRead : public ::testing::Test {
protected:
  testing_support::TestEngine engine_;  // the test's own engine state
};

// The tail follows a complete line, so it can be a whole field or one broken off at any point, and
// the head before it gives the parse nothing to refuse.
std::string EventText(const std::string& tail) {
  return "[DEC SEP]\t.\r\n[FILEVERSION]\tEVENT 2.2\r\n[DESCRIPTION]\twet\r\n[TRACK]\tt.trk\r\n" + tail;
}

// Runs in three steps: it derives the broken texts from sound ones, lists the cases with their
// expected outcome, then plays each case in a folder of its own with new objects. The expected
// texts are spelled out in full, spaces and line ends included, so a change of wording in any of
// the errors has to be made here too.
TEST_F(RefusedRead, EachRefusalGivesItsNumberSourceDescriptionAndMessagesAndChangesNothing) {
  // A chassis file as the chassis writes it, cut short and broken.
  std::string chassis;
  {
    // The folder is needed only to get the written bytes, which the string outside this block
    // keeps.
    ScratchFolder folder;
    Chassis written;
    written.SetEnvironment(&engine_);
    // The value is given several digits because one of the cuts below falls inside it.
    written.SetWheelbase(3400);
    ASSERT_TRUE(written.DataWrite(folder.File("c.cha")));
    chassis = ReadBytes(folder.File("c.cha"));
  }
  // Finds the last line that begins with a bracket. The search starts at size - 3, the last place
  // where the three characters sought still fit, and the 2 added steps over the line end. In
  // "a\r\n[B]\t1\r\n", of 10 characters, the match is at 1 and the key begins at 3.
  const std::size_t lastKey = chassis.rfind("\r\n[", chassis.size() - 3) + 2;
  // The key with both its brackets: the 1 added takes in the closing one. For "[B]" at 3 to 5 the
  // length is 5 + 1 - 3 = 3.
  const std::string lastKeyName = chassis.substr(lastKey, chassis.find(']', lastKey) + 1 - lastKey);
  // Keeps the opening bracket and two characters of the name, so the closing bracket is lost. The
  // last key is used so that all fields before it are whole.
  const std::string chassisCutInKey = chassis.substr(0, lastKey + 3);
  // Ends at the closing bracket, without the tab. The event's counterpart below keeps its tab, and
  // both must be refused as ending after the key.
  const std::string chassisCutAfterKey = chassis.substr(0, lastKey + lastKeyName.size());
  // Cut inside a value of two characters or more: its last character, its line end and all after it lost.
  const std::size_t wheelbase = chassis.find('\t', chassis.find("[WHEELBASE]")) + 1;
  // The value ends where its line end begins.
  const std::size_t wheelbaseEnd = chassis.find('\r', wheelbase);
  // With a value of one character the cut would leave nothing behind the tab, which is the refusal
  // after a key and not the one inside a value.
  ASSERT_GE(wheelbaseEnd, wheelbase + 2) << chassis;
  // A value written as 3400 would end as 340, still a sound number: only the missing line end can
  // tell the reader that the text was cut.
  const std::string chassisCutInValue = chassis.substr(0, wheelbaseEnd - 1);
  std::string chassisBadNumber = chassis;
  {
    // The search for the value starts from this position, so the key has to be there; the check
    // below stops the test if the chassis no longer writes it.
    const std::size_t massKey = chassisBadNumber.find("[CORNER MASS4]");
    ASSERT_NE(massKey, std::string::npos);
    const std::size_t value = chassisBadNumber.find('\t', massKey) + 1;
    // Replaces just the characters between the tab and the line end. The line stays whole, so the
    // word is refused for not being a number and not as a cut.
    chassisBadNumber.replace(value, chassisBadNumber.find('\r', value) - value, "heavy");
  }
  // The key breaks off before its closing bracket, and the expected message repeats it as far as
  // it goes.
  const std::string cutInKey = EventText("[LAP TY");
  const std::string cutAfterKey = EventText("[LAP TYPE]\t");
  const std::string cutInValue = EventText("[MAX SPEED]\t8");  // "80" and its line end lost
  // A complete line with a sound number, so only the check of the range, 4 to 7, can refuse it.
  const std::string lapType9 = EventText("[LAP TYPE]\t9\r\n");
  const std::string noNumber = EventText("[MAX SPEED]\tfast\r\n");
  // The line break falls inside the path, before the next key or the end of the text, so the parse
  // takes both lines as one value.
  const std::string twoLinePath = EventText("[FILEPATH]\t/a\r\nb.evt\r\n");
  const std::string readError = "An error occurred while reading file: {path}";
  // The doubled space before the last version and the space before the line end belong to the
  // expected text, since it is compared character by character.
  const std::string noVersion = "SimEvent\r\nWrong file version\r\n\r\nFile version required = EVENT 2.0 EVENT 2.1  EVENT 2.2 "
                                "\r\nNo file version available";
  const std::string chassisNoVersion =
      "Chassis\r\nWrong file version\r\n\r\nFile version required = CHASSIS 2.0 CHASSIS 3.0  CHASSIS 3.1 \r\nNo file "
      "version available";

  // File permissions do not stop root from reading, so the cases with an unreadable file would
  // find no refusal when run as root.
  const bool root = ::geteuid() == 0;
  const std::string inKey = "The text ends inside the key \"[LAP TY\": it is cut short";
  const std::string afterKey = "The text ends after the key \"[LAP TYPE]\" before its value: it is cut short";
  const std::string lap = "The field \"LAP TYPE\" holds 9: the lap type must be between 4 and 7";
  const std::string speed = "The field \"MAX SPEED\" holds \"fast\", which is not a number";
  const std::string mass = "The field \"CORNER MASS4\" holds \"heavy\", which is not a number";
  // Built from the cut text itself, so it stays right if another field becomes the last one the
  // chassis writes.
  const std::string chInKey = "The text ends inside the key \"" + chassisCutInKey.substr(lastKey) + "\": it is cut short";
  const std::string chAfterKey = "The text ends after the key \"" + lastKeyName + "\" before its value: it is cut short";
  const std::string inValue = "The text ends inside the value of the key \"[MAX SPEED]\" without its line end: it is cut short";
  const std::string chInValue =
      "The text ends inside the value of the key \"[WHEELBASE]\" without its line end: it is cut short";
  // Leaves the bracket of "(Error: " open; each row closes it after its own error. Rows for the
  // gearbox and the suspension spell out their own heading, as the file name is part of it.
  const std::string modules = "Problems were encountered loading the following files: \r\n\r\nchassis.cha\r\n(Error: ";
  // Expected only where the module's own file is not found, a folder in its place included. A
  // module file that is there but refused has no such hint, nor has a suspension whose bump rubber
  // file is missing.
  const std::string hint =
      "\r\nAll files in an Event must be present in the same folder as that Event.\r\nCheck that these files are present.";
  // The file name follows the mark directly, so the folder filled in has to end with its
  // separator.
  const std::string eventFile = "\r\nEvent file: {folder}event.evt";

  // Not const, because the event texts listed further down are added to it. Only the rows with an
  // empty or an unreadable file expect a message box; the refusals by the parse raise or report
  // without one.
  std::vector<Case> cases = {
      // the event file alone
      {"no file", Read::kEventFile, At::kNothing, "", platform::err::kFileNotFound, "SimEvent.DataRead",
       "File \"{path}\" not found", {}},
      {"a folder", Read::kEventFile, At::kFolder, "", platform::err::kFileNotFound, "SimEvent.DataRead",
       "File \"{path}\" not found", {}},
      {"an empty file", Read::kEventFile, At::kBytes, "", err::kIncompatibleFileVersion, "SimEvent.DataRead",
       noVersion + " (file \"{path}\")", {readError}},
      {"a file that cannot be read", Read::kEventFile, At::kUnreadable, EventText(""), platform::err::kPermissionDenied,
       "SimEvent.DataRead", "File \"{path}\" cannot be read (Permission denied)", {readError}},
      {"cut inside a key", Read::kEventFile, At::kBytes, cutInKey, platform::err::kInputPastEndOfFile,
       "SimEvent.DataRead", inKey + " (file \"{path}\")", {}},
      {"cut after a key", Read::kEventFile, At::kBytes, cutAfterKey, platform::err::kInputPastEndOfFile,
       "SimEvent.DataRead", afterKey + " (file \"{path}\")", {}},
      {"cut inside a value", Read::kEventFile, At::kBytes, cutInValue, platform::err::kInputPastEndOfFile,
       "SimEvent.DataRead", inValue + " (file \"{path}\")", {}},
      {"a lap type out of range", Read::kEventFile, At::kBytes, lapType9, err::kArgumentOutOfRange, "SimEvent.DataRead",
       lap + " (file \"{path}\")", {}},
      {"a number that is no number", Read::kEventFile, At::kBytes, noNumber, platform::err::kTypeMismatch,
       "SimEvent.DataRead", speed + " (file \"{path}\")", {}},
      // the event opened with its modules, refused at its file
      {"open: no file", Read::kEventOpen, At::kNothing, "", 0, "", kRefusedFile + std::string("File \"{path}\" not found)"),
       {}},
      {"open: a folder", Read::kEventOpen, At::kFolder, "", 0, "", kRefusedFile + std::string("File \"{path}\" not found)"),
       {}},
      {"open: an empty file", Read::kEventOpen, At::kBytes, "", 0, "", kRefusedFile + noVersion + " (file \"{path}\"))",
       {readError}},
      {"open: a file that cannot be read", Read::kEventOpen, At::kUnreadable, EventText(""), 0, "",
       kRefusedFile + std::string("File \"{path}\" cannot be read (Permission denied))"), {readError}},
      {"open: cut inside a key", Read::kEventOpen, At::kBytes, cutInKey, 0, "",
       kRefusedFile + inKey + " (file \"{path}\"))", {}},
      {"open: cut after a key", Read::kEventOpen, At::kBytes, cutAfterKey, 0, "",
       kRefusedFile + afterKey + " (file \"{path}\"))", {}},
      {"open: a lap type out of range", Read::kEventOpen, At::kBytes, lapType9, 0, "",
       kRefusedFile + lap + " (file \"{path}\"))", {}},
      {"open: a number that is no number", Read::kEventOpen, At::kBytes, noNumber, 0, "",
       kRefusedFile + speed + " (file \"{path}\"))", {}},
      // the event's text
      {"let: cut inside a key", Read::kEventLet, At::kBytes, cutInKey, platform::err::kInputPastEndOfFile,
       "SimEvent.State", inKey, {}},
      {"let: a lap type out of range", Read::kEventLet, At::kBytes, lapType9, err::kArgumentOutOfRange, "SimEvent.State",
       lap, {}},
      {"let: a number that is no number", Read::kEventLet, At::kBytes, noNumber, platform::err::kTypeMismatch,
       "SimEvent.State", speed, {}},
      {"let: a path of two lines", Read::kEventLet, At::kBytes, twoLinePath, platform::err::kTypeMismatch,
       "SimEvent.State", "The field \"FILEPATH\" holds a line break, which its text cannot hold", {}},
      // the event opened, refused at a module file
      {"module: no file", Read::kModuleOpen, At::kNothing, "", 0, "",
       modules + "File \"{folder}chassis.cha\" not found)\r\n" + hint + eventFile, {}},
      {"module: a folder", Read::kModuleOpen, At::kFolder, "", 0, "",
       modules + "File \"{folder}chassis.cha\" not found)\r\n" + hint + eventFile, {}},
      {"module: an empty file", Read::kModuleOpen, At::kBytes, "", 0, "",
       modules + chassisNoVersion + " (file \"{path}\"))\r\n" + eventFile, {readError}},
      {"module: cut inside a key", Read::kModuleOpen, At::kBytes, chassisCutInKey, 0, "",
       modules + chInKey + " (file \"{folder}chassis.cha\"))\r\n" + eventFile, {}},
      {"module: cut after a key", Read::kModuleOpen, At::kBytes, chassisCutAfterKey, 0, "",
       modules + chAfterKey + " (file \"{folder}chassis.cha\"))\r\n" + eventFile, {}},
      {"module: cut inside a value", Read::kModuleOpen, At::kBytes, chassisCutInValue, 0, "",
       modules + chInValue + " (file \"{folder}chassis.cha\"))\r\n" + eventFile, {}},
      {"module: a number that is no number", Read::kModuleOpen, At::kBytes, chassisBadNumber, 0, "",
       modules + mass + " (file \"{path}\"))\r\n" + eventFile, {}},
      // a module's file alone and its text
      {"chassis: no file", Read::kChassisFile, At::kNothing, "", platform::err::kFileNotFound, "Chassis.DataRead",
       "File \"{path}\" not found", {}},
      {"chassis: an empty file", Read::kChassisFile, At::kBytes, "", err::kIncompatibleFileVersion, "Chassis.DataRead",
       chassisNoVersion + " (file \"{path}\")", {readError}},
      {"chassis: a file that cannot be read", Read::kChassisFile, At::kUnreadable, chassis,
       platform::err::kPermissionDenied, "Chassis.DataRead", "File \"{path}\" cannot be read (Permission denied)",
       {readError}},
      {"chassis: cut inside a key", Read::kChassisFile, At::kBytes, chassisCutInKey, platform::err::kInputPastEndOfFile,
       "Chassis.DataRead", chInKey + " (file \"{path}\")", {}},
      {"chassis: cut after a key", Read::kChassisFile, At::kBytes, chassisCutAfterKey,
       platform::err::kInputPastEndOfFile, "Chassis.DataRead", chAfterKey + " (file \"{path}\")", {}},
      {"chassis: cut inside a value", Read::kChassisFile, At::kBytes, chassisCutInValue,
       platform::err::kInputPastEndOfFile, "Chassis.DataRead", chInValue + " (file \"{path}\")", {}},
      {"chassis: a number that is no number", Read::kChassisFile, At::kBytes, chassisBadNumber,
       platform::err::kTypeMismatch, "Chassis.DataRead", mass + " (file \"{path}\")", {}},
      {"chassis let: cut inside a key", Read::kChassisLet, At::kBytes, chassisCutInKey,
       platform::err::kInputPastEndOfFile, "Chassis.State", chInKey, {}},
      {"chassis let: a number that is no number", Read::kChassisLet, At::kBytes, chassisBadNumber,
       platform::err::kTypeMismatch, "Chassis.State", mass, {}},
      // a module read as every component is (the gearbox), and one whose own component is missing
      {"module: no gearbox file", Read::kModuleOpen, At::kNothing, "", 0, "",
       "Problems were encountered loading the following files: \r\n\r\ngearbox.gbx\r\n(Error: File "
       "\"{folder}gearbox.gbx\" not found)\r\n" + hint + eventFile, {}, EventFileNames::kGearbox},
      {"module: a gearbox file cut inside a key", Read::kModuleOpen, At::kBytes, "[DEC SEP]\t.\r\n[FILEVE", 0, "",
       "Problems were encountered loading the following files: \r\n\r\ngearbox.gbx\r\n(Error: The text ends inside "
       "the key \"[FILEVE\": it is cut short (file \"{folder}gearbox.gbx\"))\r\n" + eventFile, {},
       EventFileNames::kGearbox},
      {"module: the suspension's bump rubber missing", Read::kModuleOpen, At::kNothing, "", 0, "",
       "Problems were encountered loading the following files: \r\n\r\nsuspension.sus\r\n(Error: There were problems "
       "trying to read the following component file/s for the Suspension module: \r\tFront Left Bump Rubber file = "
       "{path} (field \"BUMP RUBBER FILE 4\")\r\tFront Right Bump Rubber file = {path} (field \"BUMP RUBBER FILE 5\")\r"
       "\tRear Left Bump Rubber file = {path} (field \"BUMP RUBBER FILE 6\")\r\tRear Right Bump Rubber file = {path} "
       "(field \"BUMP RUBBER FILE 7\")\r\rCheck that each file exists in the current project folder, and that it "
       "contains valid data\r(file \"{folder}suspension.sus\"))\r\n" + eventFile, {},
       EventFileNames::kBumpRubber},
  };
  // Event texts refused by their parse, each read as the file alone, opened and let.
  struct Refused {
    const char* what;
    std::string text;
    // Raised by the file read and by the let. The open of the same text expects 0, as it reports
    // through its status.
    int32_t number;
    // Without the file's name, which only the two ways that read from a file add.
    std::string description;
  };
  // A text is the whole event text where it begins with its separator's key, else the tail of EventText.
  const Refused refused[] = {
      {"a description of two lines", "[DEC SEP]\t.\r\n[FILEVERSION]\tEVENT 2.2\r\n[DESCRIPTION]\twet\r\nrace\r\n",
       platform::err::kTypeMismatch, "The field \"DESCRIPTION\" holds a line break, which its text cannot hold"},
      {"a flag that is no flag", "[SSRetryFromStatic]\tperhaps\r\n", platform::err::kTypeMismatch,
       "The field \"SSRetryFromStatic\" holds \"perhaps\", which is not a truth value"},
      {"a whole number beyond its range", "[SSEquilibriumLoops]\t1e12\r\n", platform::err::kOverflow,
       "The field \"SSEquilibriumLoops\" holds a number beyond a whole number's range"},
      {"a list where a number stands", "[MAX SPEED]\t40\t41\r\n", platform::err::kTypeMismatch,
       "The field \"MAX SPEED\" holds a list, not a number"},
      {"a list where a flag stands", "[SSIterateUTYM]\t1\t0\r\n", platform::err::kTypeMismatch,
       "The field \"SSIterateUTYM\" holds a list, not a truth value"},
      {"a text that runs on into the next key", "[AERO][CHASSIS]\tc.cha\r\n", platform::err::kTypeMismatch,
       "The field \"AERO\" holds \"[\", which its text cannot hold"},
      {"a powertrain type out of range", "[POWERTRAIN TYPE]\t5\r\n", err::kArgumentOutOfRange,
       "The field \"POWERTRAIN TYPE\" holds 5: the powertrain type must be between 0 and 4"},
  };
  // Each text becomes three cases, so the seven rows here add 21 to the table.
  for (const Refused& r : refused) {
    const std::string named = r.description + " (file \"{path}\")";
    // The key with its brackets is 9 characters long. The row with the two-line description brings
    // its own head, since the one from EventText already holds a description; the others are only
    // tails.
    const std::string text = r.text.compare(0, 9, "[DEC SEP]") == 0 ? r.text : EventText(r.text);
    cases.push_back({r.what, Read::kEventFile, At::kBytes, text, r.number, "SimEvent.DataRead", named, {}});
    // The last bracket closes the "(Error: " that the refusal's heading opened.
    cases.push_back({r.what, Read::kEventOpen, At::kBytes, text, 0, "", kRefusedFile + named + ")", {}});
    // A let has no file to name, so the bare description is expected, and the source is State
    // instead of DataRead.
    cases.push_back({r.what, Read::kEventLet, At::kBytes, text, r.number, "SimEvent.State", r.description, {}});
  }
  // Folder, event, chassis and message sink are new in each round, so a case depends on no other
  // for them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.at == At::kUnreadable && root) continue;  // run unprivileged (scripts/test-unprivileged.sh)
    ScratchFolder folder;
    SimEvent written{engine_};
    // Both of these go through DataReadAll. They need the sample's files in the folder, and they
    // are judged by status and not by a raised error.
    const bool whole = c.read == Read::kEventOpen || c.read == Read::kModuleOpen;
    testing_support::EventFileOptions options;
    // This compares addresses, not characters: a row has to name the constant itself for the bump
    // rubber files to be written.
    options.bumpRubbers = c.file == EventFileNames::kBumpRubber;
    if (whole) testing_support::WriteEventFiles(folder.Path(), options, &written);
    // A module case puts its input in place of a file of the sample event. The others use a name
    // of their own, so an opened event file stands beside the sample's modules without replacing
    // one.
    const std::string path = c.read == Read::kModuleOpen ? folder.File(c.file) : folder.File("input");
    // In a module case this takes away the sound file, without which the folder could not be
    // created there and the missing file would still be found. Elsewhere nothing is there yet,
    // which remove accepts.
    std::filesystem::remove(path);
    if (c.at == At::kFolder) std::filesystem::create_directory(path);
    if (c.at == At::kBytes || c.at == At::kUnreadable) WriteBytes(path, c.bytes);
    // Comes after the bytes are written, since the file could not be opened for writing
    // afterwards.
    if (c.at == At::kUnreadable) std::filesystem::permissions(path, std::filesystem::perms::none);

    // Made after the files are set up, so only messages from the read itself can be in it.
    testing_support::RecordingSink sink;
    SimEvent e{engine_};
    // Gives the object something to lose: a refused read that reset it to a new event's values
    // would show in its state.
    e.SetDescription("before");
    Chassis ch;
    ch.SetEnvironment(&engine_);
    ch.SetDescription("before");
    // Both states are kept in each case, although a case reads into only one of the two objects.
    const std::string eventBefore = e.State();
    const std::string chassisBefore = ch.State();
    // The modules are looked for in the project folder, so a refused open must not leave the
    // engine pointing at the folder of the event it failed to load.
    const std::string projectBefore = engine_.ProjectFolder();
    // No case expects this word, so an open that never writes its status fails the comparison.
    std::string status = "unset";
    // Starts as true so that the false expected below can only come from DataReadAll. An open that
    // raised instead would leave it true and fail there as well.
    bool opened = true;
    const auto r = Catch([&] {
      switch (c.read) {
        case Read::kEventFile: e.DataRead(path); break;
        case Read::kEventOpen: opened = e.DataReadAll(path, status); break;
        // Opens the sample event and not the input: the replaced file is reached only through the
        // event that names it.
        case Read::kModuleOpen: opened = e.DataReadAll(folder.File(EventFileNames::kEvent), status); break;
        // The text goes in directly. The file written with the same bytes plays no part, which is
        // why no file is named in the expected error.
        case Read::kEventLet: e.SetState(c.bytes); break;
        case Read::kChassisFile: ch.DataRead(path); break;
        case Read::kChassisLet: ch.SetState(c.bytes); break;
      }
    });
    const std::string expected = Filled(c.description, path, folder.Path());
    if (whole) {
      // An open must turn the refusal into its status. If it raises, the source and description
      // printed here tell what got through.
      EXPECT_EQ(r.number, 0) << r.source << ": " << r.description;
      EXPECT_FALSE(opened);
      EXPECT_EQ(status, expected);
      EXPECT_EQ(engine_.ProjectFolder(), projectBefore);
    } else {
      EXPECT_EQ(r.number, c.number);
      EXPECT_EQ(r.source, c.source);
      EXPECT_EQ(r.description, expected);
    }
    // Only the prompts are compared, as one list, so a missing, an additional or a reordered
    // message fails.
    std::vector<std::string> prompts;
    for (const platform::MessageRequest& m : sink.Messages()) prompts.push_back(m.prompt);
    std::vector<std::string> expectedPrompts;
    for (const std::string& m : c.messages) expectedPrompts.push_back(Filled(m, path, folder.Path()));
    EXPECT_EQ(prompts, expectedPrompts);
    // The state is the object's whole text, so this finds a field that was taken over before the
    // parse reached the broken one.
    EXPECT_EQ(e.State(), eventBefore);
    EXPECT_EQ(ch.State(), chassisBefore);
    // Undoes the permissions taken away above. The checks before it are EXPECTs, which do not
    // leave the case when they fail, so this line is still reached.
    if (c.at == At::kUnreadable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
}

}  // namespace
