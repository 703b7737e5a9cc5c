// The track's self-tests: the sample tracks written and read back against the reference file, in
// metric and imperial units, and the older track versions read against the samples they hold.
#include <memory>
#include <string>

#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/SafeArray.h"
#include "track/Track.h"

namespace velmora {

namespace {

constexpr int32_t kSampleElements = 3;
constexpr int32_t kSampleColumns = 11;  // X to wind direction
// The sample elements by column: X, Y [m], grade [deg], radius [m], bank [deg], grip [fraction], gear,
// vertical radius [m], engine map, wind speed [m/s], wind direction [deg].
constexpr double kSample[kSampleElements][kSampleColumns] = {
    {1.1, -0.1, 0.1, 1209, 15, 1, 0, 0, 0, 1.1, 90},
    {19.4, 0.1, 0, 572.01, -15.2, 1, 1, 100, 1, 2.2, 180},
    {9.4, 1.1, 0.2, 72.1, -1.2, 0.9, 2, 200, 2, 3.3, 270},
};

// A new track described as the samples are, before its elements are given.
std::unique_ptr<Track> NewSampleTrack() {
  auto track = std::make_unique<Track>();
  track->SetDescription("sample track");
  track->SetResolution(2000);
  return track;
}

// The sample's columns 0 to `columns` - 1 as a table of the elements, with every cell mapped.
template <class Map>
platform::DoubleArray SampleTable(int32_t columns, Map map) {
  platform::DoubleArray table(platform::Bounds{0, kSampleElements - 1}, platform::Bounds{0, columns - 1});
  for (int32_t e = 0; e < kSampleElements; ++e)
    for (int32_t c = 0; c < columns; ++c) table(e, c) = map(c, kSample[e][c]);
  return table;
}

// A legacy sample: the columns a version holds, handed over in metres, read back and handed over again.
std::unique_ptr<Track> LegacySample(int32_t columns) {
  std::unique_ptr<Track> track = NewSampleTrack();
  track->SetElementDataTable(SampleTable(columns, [](int32_t, double v) { return v; }), eUCDistance_m);
  track->SetElementDataTable(track->ElementDataTable(eUCDistance_m), eUCDistance_m);
  return track;
}

}  // namespace

std::unique_ptr<Track> Track::CreateSampleTrackLegacy25() { return LegacySample(8); }

std::unique_ptr<Track> Track::CreateSampleTrackLegacy26() { return LegacySample(9); }

std::unique_ptr<Track> Track::CreateSampleTrack() {
  std::unique_ptr<Track> track = NewSampleTrack();
  track->SetElementDataTable2(SampleTable(kSampleColumns, [](int32_t, double v) { return v; }), eUCDistance_m,
                              eUCSpeed_m_per_s, eUCAngle_deg);
  track->SetElementDataTable2(track->ElementDataTable2(eUCDistance_m, eUCSpeed_m_per_s, eUCAngle_deg), eUCDistance_m,
                              eUCSpeed_m_per_s, eUCAngle_deg);
  return track;
}

std::unique_ptr<Track> Track::CreateSampleTrackImperial() {
  std::unique_ptr<Track> track = NewSampleTrack();
  const auto imperial = [](int32_t column, double v) {
    switch (column) {
      case eColX:
      case eColY:
        return v * 1000.0 / 25.4 / 12.0;  // feet
      case eColRadius:
      case eColVerticalRadius:
        return 1000.0 / 25.4 / 12.0 * v;  // feet
      case eColWindSpeed:
        return v * 1000.0 / 25.4;  // inches per second
      default:
        return v;
    }
  };
  track->SetElementDataTable2(SampleTable(kSampleColumns, imperial), eUCDistance_ft, eUCSpeed_in_per_s, eUCAngle_deg);
  return track;
}

void Track::SelfTest_Serialise_Track_Legacy(const MLibDataClass::SelfTestRun& run, bku::TestList& failed,
                                            bku::TestList& passed) {
  const std::string& folder = run.Folder();
  const std::string name = "SelfTest_Serialise_Track_Legacy";
  Track read;
  const struct {
    const char* file;
    std::unique_ptr<Track> (*sample)();
  } versions[] = {{"ref self test track v2.5.trk", &Track::CreateSampleTrackLegacy25},
                  {"ref self test track v2.6.trk", &Track::CreateSampleTrackLegacy26}};
  for (const auto& version : versions) {
    try {
      read.DataRead(folder + version.file);
      const bool differs = version.sample()->IsDifferent(read);
      (differs ? failed : passed).push_back(name);
      if (differs) run.NoteFailure(name, std::string(version.file) + " differs from the sample");
    } catch (...) {
      // A file that cannot be read fails its test; the next file is still tried.
      run.FileError(name, failed);
    }
  }
}

void Track::TestsRun(const MLibDataClass::SelfTestRun& run, bku::TestList& failed, bku::TestList& passed) const {
  Track copy;
  MLibDataClass::SelfTestSerialise(run, "Track.trk", failed, passed, *CreateSampleTrack(), copy);
  MLibDataClass::SelfTestSerialise(run, "Track.trk", failed, passed, *CreateSampleTrackImperial(), copy);
  SelfTest_Serialise_Track_Legacy(run, failed, passed);
}

}  // namespace velmora
