// The module entries against the fake external libraries given the edit entries: the aero and engine
// libraries' RaiseEditDialog with the path it may replace (in place within the room it was given, never
// read beyond it), the tyre library's RaiseComponentEditDialog by corner, libraries without the entries
// reported as missing and never called, and a tyre library of interface 200 leaving the built-in editor.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "external/ExternalLibraries.h"
#include "external/MGenericDll.h"
#include "foundation/MHandshakeCrc.h"
#include "main/MainCommands.h"
#include "platform/MessageSink.h"
#include "shell/CMRUFileList.h"
#include "powertrain/Engine.h"
#include "vehicle/Aero.h"

namespace {

namespace fs = std::filesystem;

// Runs MainCommands' RaiseInput calls against fake shared libraries and judges them by what they
// leave behind: module names in the event, message boxes on the host, and values the fakes
// themselves recorded. Start puts the handshake values into environment variables, then builds the
// external libraries, switches the event to them and creates the commands, so it must run before a
// test touches commands_. Probe looks up a function in the library already loaded, which lets a
// test ask the fake what it received. NoEditors stands in for the built-in editors, and an empty
// list there means the call never took that way.
class NoEditors : public velmoraui::EditorHost {
public:
  std::vector<std::string> opened;
  // The mode goes last, after a space, because the interface 200 test reads just the final two
  // characters and so need not know the object's name. The default outcome reports no edit back.
  velmoraui::EditOutcome Raise(velmora::DataComponent& object, int32_t, int32_t mode) override {
    opened.push_back(std::string(object.Name()) + " " + std::to_string(mode));
    return {};
  }
};

using main_testing::NoMenu;

// Compared as a whole, with the carriage return between the sentences; the engine and tyre
// messages are matched only by the part naming the module.
const char* kMissingAero = "There was a problem raising the edit dialogue from the external Aero module.\r"
                           "Check that the module is present and licensed.";

class External : public main_testing::SampleProgramTest {
protected:
  // The scope is kept in env_ because a local one would end with this call, before the libraries
  // are used.
  void Env(const std::string& name, const std::string& value) {
    env_.push_back(std::make_unique<testing_support::EnvScope>(name.c_str(), value));
  }
  /// The engine's libraries from a folder of the fakes ("full", "noedit"), the three model libraries
  /// switched on in the event.
  void Start(const std::string& kind, const std::string& tyreAccept = {}) {
    // The trailing slash matters: library names are appended directly, here and in Probe.
    folder_ = std::string(VELMORA_FAKE_PLUGINS_DIR) + "/" + kind + "/";
    ASSERT_TRUE(fs::exists(folder_ + "libXMAero2.so")) << "the fake libraries are not built";
    // Both sides must hold the same numbers. The fakes get them as decimal text, so 0x0A0B0C0D
    // goes out as 168496141, and ExternalLibraries gets this struct. The model libraries share one
    // seed, the generic library has its own.
    velmora::HandshakeValues values;
    values.polynomial = 0xEDB88320u;
    values.modelLibrarySeed = 0x2468ACE1u;
    for (const char* name : {"XMAERO2", "XMENGINE2", "XMTYRE2"}) {
      Env(std::string("VELMORA_FAKE_") + name + "_POLYNOMIAL", std::to_string(values.polynomial));
      Env(std::string("VELMORA_FAKE_") + name + "_SEED", std::to_string(values.modelLibrarySeed));
    }
    values.chassisSeed = 0x0A0B0C0Du;
    Env("VELMORA_FAKE_EXTGENERIC_POLYNOMIAL", std::to_string(values.polynomial));
    Env("VELMORA_FAKE_EXTGENERIC_SEED", std::to_string(values.chassisSeed));
    Env("VELMORA_FAKE_EXTGENERIC_KIND", std::to_string(velmora::handshake::kChassisClientKind));
    Env("VELMORA_FAKE_EXTGENERIC_CAPS", "1111");
    Env("VELMORA_FAKE_EXTGENERIC_FILEPATH", project_ + "generic.gen");
    if (!tyreAccept.empty()) Env("VELMORA_FAKE_XMTYRE2_ACCEPT", tyreAccept);
    program_->Engine().Services().SetExternal(std::make_unique<velmora::ExternalLibraries>(folder_, values));
    program_->Engine().Services().External().InitAltModels(velmora::ExternalLibraries::HostIdentityText(2, 1, 0));
    velmora::SimEvent& event = *program_->Engine().SimEvent();
    event.SetAltAeroUse(true);
    event.SetAltEngineUse(true);
    event.SetAltTyreUse(true);
    // This flag depends on the library being available, so a test that needs it asserts
    // ExtGenericUse itself.
    if (program_->Engine().Services().External().Generic().Available()) event.SetExtGenericUse(true);
    // Reads the switches back, so a library that was not taken into use fails here and not later
    // as a puzzling editor call.
    ASSERT_TRUE(event.AltAeroUse() && event.AltEngineUse() && event.AltTyreUse());
    recent_.Initialise(menu_, 4, false, "Test");
    commands_ = std::make_unique<velmoraui::MainCommands>(*program_, editors_, recent_, menu_);
    // Drops boxes raised during setup; the tests count only those their commands raise.
    host_.boxes.clear();
  }
  template <class Fn>
  Fn* Probe(const char* library, const char* name) {
    // RTLD_NOLOAD answers a handle only for a library already in the process. Loading a fresh one
    // here would hide the failure and show state the command never touched.
    void* handle = dlopen((folder_ + library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << library << " is not loaded";
    if (handle == nullptr) return nullptr;
    void* address = dlsym(handle, name);
    // Gives back only the reference dlopen just added. The address stays usable because the engine
    // still holds the library loaded.
    dlclose(handle);
    return reinterpret_cast<Fn*>(address);
  }
  velmora::SimEvent& Event() const { return *program_->Engine().SimEvent(); }

  std::string folder_;
  std::vector<std::unique_ptr<testing_support::EnvScope>> env_;
  NoEditors editors_;
  NoMenu menu_;
  velmoraui::CMRUFileList recent_;
  std::unique_ptr<velmoraui::MainCommands> commands_;
};

using TextFn = const char*();
using LongFn = int32_t();

TEST_F(External, TheAeroAndEngineDialogsMayReplaceTheModulesFile) {
  Start("full");
  // Path and name are taken before any dialog, as the second call is expected to change the name.
  const std::string aeroPath = Event().AeroModule().Filepath();
  const std::string aeroName = Event().AeroModuleName();
  commands_->RaiseInputAero(false);
  EXPECT_EQ(Probe<TextFn>("libXMAero2.so", "FakeEditPath")(), aeroPath);
  EXPECT_EQ(Event().AeroModuleName(), aeroName) << "a standalone edit names nothing in the event";
  commands_->RaiseInputAero(true);
  // Only the file name reaches the event: a path ending in "a.aer" would give "a.aer.edited".
  EXPECT_EQ(Event().AeroModuleName(), fs::path(aeroPath + ".edited").filename().string());
  commands_->RaiseInputEngine(true);
  EXPECT_EQ(Probe<TextFn>("libXMEngine2.so", "FakeEditPath")(), Event().EngineModule().Filepath());
  // The path is read again after the edit, so this also shows that the module's own path did not
  // gain the suffix.
  EXPECT_EQ(Event().EngineModuleName(), fs::path(Event().EngineModule().Filepath() + ".edited").filename().string());
  EXPECT_TRUE(editors_.opened.empty()) << "the built-in editors stay closed";
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(External, TheGenericLibrarysDialogMayReplaceItsFileOnlyWhileTheEventUsesIt) {
  Start("full");
  ASSERT_TRUE(Event().ExtGenericUse());
  commands_->RaiseInputExtGeneric(true);
  EXPECT_EQ(Event().ExtGenericModuleName(), "generic.gen.edited");
  Event().SetExtGenericModuleName("kept.gen");
  Event().SetExtGenericUse(false);
  // The first call's ResetUI would otherwise still be on record and fail the last check.
  host_.calls.clear();
  commands_->RaiseInputExtGeneric(true);
  EXPECT_EQ(Event().ExtGenericModuleName(), "kept.gen");
  EXPECT_FALSE(host_.Called("ResetUI"));
}

TEST_F(External, APathWrittenIntoTheTextIsReadOnlyWithinItsRoom) {
  // With a capacity of N, N - 1 characters leave exactly one place for the terminator. The
  // expected name has N - 2 letters, as one written character is not part of the file name.
  Env("VELMORA_FAKE_XMAERO2_EDIT", "inplace:" + std::to_string(velmoraui::kEditPathCapacity - 1));
  Start("full");
  commands_->RaiseInputAero(true);
  EXPECT_EQ(Event().AeroModuleName(), std::string(velmoraui::kEditPathCapacity - 2, 'p'))
      << "the longest path fits in the text the dialog was given";

  // A library that fills the whole text without a terminator leaves the module's file name as it was.
  env_.clear();
  // Clearing env_ dropped every variable, those of the handshake included, so this one is set anew
  // and Start repeats the rest. Here all N places are filled and no terminator fits.
  Env("VELMORA_FAKE_XMAERO2_EDIT", "fill:" + std::to_string(velmoraui::kEditPathCapacity));
  Start("full");
  // Taken after the second Start, because the event is the same one and the first round has
  // already renamed its module.
  const std::string before = Event().AeroModuleName();
  commands_->RaiseInputAero(true);
  EXPECT_EQ(Event().AeroModuleName(), before);
}

TEST_F(External, TheTyreDialogGetsTheCornerOrZeroForTheTyreSet) {
  Start("full");
  commands_->RaiseInputTyre("RL Tyre", false);
  // The corner travels as a position number, 6 for "RL Tyre". Below, the flag wins over the
  // corner's name: "FR Tyre" with true arrives as 0.
  EXPECT_EQ(Probe<LongFn>("libXMTyre2.so", "FakeEditPosition")(), 6);
  EXPECT_TRUE(host_.Called("ResetUI"));
  commands_->RaiseInputTyre("FR Tyre", true);
  EXPECT_EQ(Probe<LongFn>("libXMTyre2.so", "FakeEditPosition")(), 0);
  EXPECT_TRUE(editors_.opened.empty());
}

TEST_F(External, LibrariesWithoutTheEditEntriesAreReportedAsMissing) {
  Start("noedit");
  const std::string aeroName = Event().AeroModuleName();
  commands_->RaiseInputAero(true);
  commands_->RaiseInputEngine(true);
  commands_->RaiseInputTyre("FL Tyre", false);
  // The boxes stand in call order: aero, engine, tyre. The assertion guards the indexing that
  // follows.
  ASSERT_EQ(host_.boxes.size(), 3u);
  EXPECT_EQ(host_.boxes[0].prompt, kMissingAero);
  EXPECT_EQ(host_.boxes[0].style, platform::mb::kExclamation);
  EXPECT_NE(host_.boxes[1].prompt.find("external Engine module."), std::string::npos);
  EXPECT_NE(host_.boxes[2].prompt.find("external Tyre module."), std::string::npos);
  EXPECT_EQ(Event().AeroModuleName(), aeroName);
  EXPECT_TRUE(editors_.opened.empty());
}

TEST_F(External, ATyreLibraryOfInterface200LeavesTheBuiltInEditor) {
  Start("full", "INTERFACE_IDENT XMTYRE 2.0|XMTyre2 fake 1.0");
  // The "2.0" in the accept text comes out as 200. Checked first, since the rest means nothing if
  // the library was taken for a newer one.
  ASSERT_EQ(program_->Engine().AltTyreInterfaceVersion(), 200);
  commands_->RaiseInputTyre("", true);
  ASSERT_EQ(editors_.opened.size(), 1u);
  EXPECT_EQ(editors_.opened[0].substr(editors_.opened[0].size() - 2), " 2") << "a new tyre, standalone";
  // The library is still loaded and can be probed; -1 is its answer while no dialog call has
  // reached it.
  EXPECT_EQ(Probe<LongFn>("libXMTyre2.so", "FakeEditPosition")(), -1) << "the library's dialog was not raised";
}

}  // namespace
