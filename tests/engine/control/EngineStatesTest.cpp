// Two engines (services and session each) side by side in one process: each runs the lap of its own event on
// a thread of its own, and the exports are byte for byte those of the same two laps run one after the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "control/EngineSession.h"
#include "control/ResultsExport.h"
#include "control/ResultsView.h"
#include "control/RunDriver.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/ChannelIndex.h"
#include "platform/Error.h"
#include "track/Track.h"

using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;

namespace {

namespace fs = std::filesystem;

/// Services and a session of their own, started as the entry object starts them, with a copy of the sample
/// event in `folder` opened as the current event and its track cut into about `segments` segments.
class OwnEngine {
public:
  OwnEngine(const std::string& folder, int32_t segments) {
    fs::copy(std::string(VELMORA_SAMPLES_DIR) + "/single-seater", folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    session_.Link(services_);
    services_.InitMain([this] { session_.Reset(); });
    event_ = std::make_shared<velmora::SimEvent>(services_);
    event_->SetUnits(&services_.Units());
    std::string status;
    if (!event_->DataReadAll((fs::path(folder) / "sample.evt").string(), status)) ADD_FAILURE() << status;
    event_->TrackModule().SetResolution(segments);
    event_->Refresh();
    session_.SetCurrentEvent(event_);
    event_->BecameCurrent();
  }

  /// The lap, then every channel of every segment exported to `path`; the error's description, "" when none.
  std::string RunAndExport(const std::string& path) {
    try {
      velmora::RunDriver::DoRun(services_, session_, *event_);
      velmora::Export::ExportResults(services_, session_, velmora::ResultsView::Of(session_.ResultsState0()), path,
                                     velmora::Export::AllExportChannels(services_), false, 0, 0, 1);
      return "";
    } catch (const platform::Error& e) {
      return e.Description();
    }
  }

  int32_t Segments() const { return event_->TrackModule().SegmentCount(); }
  double LapTime() { return session_.ResultsState0()(velmora::ch::QTIS, Segments()); }

private:
  velmora::EngineServices services_;
  velmora::EngineSession session_;
  std::shared_ptr<velmora::SimEvent> event_;
};

/// The export without its line of the time it was written.
std::string WithoutExportTime(const std::string& bytes) {
  const std::string mark = "' Export time=";
  const std::size_t at = bytes.find(mark);
  if (at == std::string::npos) return bytes;
  return bytes.substr(0, at) + bytes.substr(bytes.find("\r\n", at));
}

TEST(EngineStates, TwoLapsOnTwoThreadsExportWhatTheyExportOneAfterTheOther) {
  ScratchFolder home;
  fs::create_directories(home.File("data"));
  const EnvScope settings{"VELMORA_SETTINGS_DIR", home.File("settings")};
  const EnvScope data{"XDG_DATA_HOME", home.File("data")};
  ScratchFolder work;
  // Two events that differ in their segments, so that a state one lap leaves in the other's shows.
  const std::string folders[2] = {work.File("a"), work.File("b")};
  const int32_t segments[2] = {600, 900};

  std::string sequential[2];
  for (int i = 0; i < 2; ++i) {
    OwnEngine engine(folders[i], segments[i]);
    ASSERT_EQ(engine.RunAndExport(work.File("one after the other " + std::to_string(i) + ".csv")), "");
    sequential[i] = WithoutExportTime(ReadBytes(work.File("one after the other " + std::to_string(i) + ".csv")));
  }
  ASSERT_NE(sequential[0], sequential[1]);

  OwnEngine a(folders[0], segments[0]);
  OwnEngine b(folders[1], segments[1]);
  ASSERT_NE(a.Segments(), b.Segments());
  std::string errors[2];
  std::thread first([&] { errors[0] = a.RunAndExport(work.File("side by side 0.csv")); });
  std::thread second([&] { errors[1] = b.RunAndExport(work.File("side by side 1.csv")); });
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(errors[i], "");
    EXPECT_TRUE(WithoutExportTime(ReadBytes(work.File("side by side " + std::to_string(i) + ".csv"))) == sequential[i])
        << "the export differs from the same lap run alone";
  }
  // Both are laps of the sample car: about 80 s however the track is cut.
  EXPECT_NEAR(a.LapTime(), 80.0, 0.5);
  EXPECT_NEAR(b.LapTime(), 80.0, 0.5);
}

}  // namespace
