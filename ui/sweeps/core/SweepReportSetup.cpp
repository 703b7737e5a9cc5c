// The report setup of CSweepReport and its text form "SWEEPREPORT 1.0".
#include <limits>

#include "platform/Error.h"
#include "platform/Variant.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "sweeps/core/SweepFields.h"
#include "sweeps/core/SweepReport.h"
#include "utilities/CFileStream.h"

namespace velmoraui {
namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Gives a list exactly kSlots + 1 elements, so slot numbers 1 to kSlots can index it directly and
// element 0 stays outside the loops below. A shorter list is filled up with empty names or zeros
// and a longer one is cut. Callers must therefore put their first entry at index 1; an entry at
// index 0 is neither counted nor written.
template <class T>
std::vector<T> Slots(std::vector<T> list) {
  list.resize(CSweepReport::kSlots + 1);
  return list;
}

// Counts how many of the given masks are wholly set in value: 5 against {1, 2, 4} gives 2. Bits
// outside the masks add nothing.
int32_t Bits(int32_t value, std::initializer_list<int32_t> bits) {
  int32_t n = 0;
  for (int32_t b : bits)
    if ((value & b) == b) ++n;
  return n;
}

}  // namespace

CSweepReport::CSweepReport(const COutputChannels* channels) : channels_(channels) {}

void CSweepReport::SetExportChannelsList(std::vector<std::string> list) { exportChannels_ = Slots(std::move(list)); }
void CSweepReport::SetReportChannelsList(std::vector<std::string> list) { reportChannels_ = Slots(std::move(list)); }
void CSweepReport::SetReportMetricsList(std::vector<int32_t> list) { reportMetricsList_ = Slots(std::move(list)); }

// Counts names, not the last slot in use: with names in slots 1 and 3 only, the result is 2. It
// can't serve as a loop limit over the slots.
int32_t CSweepReport::ExportChannelsCount() const {
  int32_t n = 0;
  for (std::size_t i = 1; i < exportChannels_.size(); ++i)
    if (!exportChannels_[i].empty()) ++n;
  return n;
}

int32_t CSweepReport::ReportChannelsCount() const {
  int32_t n = 0;
  for (std::size_t i = 1; i < reportChannels_.size(); ++i)
    if (!reportChannels_[i].empty()) ++n;
  return n;
}

// Adds one for the lap time, one per special bit and one per metric bit of each named channel.
// With lap time on, specials 3 and a single channel with metrics 5, that is 1 + 2 + 2 = 5.
int32_t CSweepReport::ReportCount() const {
  int32_t n = reportLaptime_ ? 1 : 0;
  n += Bits(specials_, {1, 2, 4});
  // Channel metrics count only while their switch is on, though the lists stay filled and are
  // still written when it is off.
  if (reportMetrics_)
    for (int32_t i = 1; i <= kSlots; ++i)
      if (!reportChannels_[i].empty() && reportMetricsList_[i] != 0) n += Bits(reportMetricsList_[i], {1, 2, 4, 8});
  return n;
}

bool CSweepReport::StreamWrite(bku::CFileStream& fs) const {
  try {
    using platform::Variant;
    // True is written as -1, while the reader takes every number other than 0 as true.
    auto flag = [](bool b) { return Variant(b ? -1 : 0); };
    fs.AddField("OUTPUT FOLDER", Variant(outputFolder_));
    fs.AddField("UNIQUE OUTPUT SUBFOLDERS", flag(uniqueSubFolders_));
    fs.AddField("EXPORT RESULTS", flag(exportResults_));
    fs.AddField("EXPORT ALL CHANNELS", flag(exportAll_));
    // The count written is the number of slots, not of names. With names in slots 1 and 3, a count
    // of 2 would make the reader stop before slot 3.
    fs.AddField("EXPORT CHANNEL COUNT", Variant(kSlots));
    for (int32_t i = 1; i <= kSlots; ++i)
      if (!exportChannels_[i].empty()) fs.AddField("EXPORT CHANNEL " + std::to_string(i), Variant(exportChannels_[i]));
    fs.AddField("SAVE REPORT FILE", flag(saveReport_));
    fs.AddField("SAVE REPORT CSV", flag(saveCsv_));
    fs.AddField("REPORT LAPTIMES", flag(reportLaptime_));
    fs.AddField("REPORT SPECIALS", Variant(specials_));
    fs.AddField("REPORT CHANNEL METRICS", flag(reportMetrics_));
    fs.AddField("REPORT CHANNEL COUNT", Variant(kSlots));
    for (int32_t i = 1; i <= kSlots; ++i) {
      // A slot without a channel name also loses its metrics here, so they don't survive a write
      // and a read.
      if (reportChannels_[i].empty()) continue;
      fs.AddField("REPORT CHANNEL " + std::to_string(i), Variant(reportChannels_[i]));
      fs.AddField("REPORT METRICS " + std::to_string(i), Variant(reportMetricsList_[i]));
    }
    return true;
  } catch (...) {
    platform::Reraise("SweepReport.StreamWrite");
  }
}

// Reads everything into a second object and moves it over only after the last field, so an
// exception on the way leaves the present setup whole. The graph switch has no field in the text
// and keeps its value.
bool CSweepReport::StreamRead(bku::CFileStream& fs, const std::string& file) {
  try {
    namespace sf = sweepfields;
    CSweepReport fresh(channels_);
    fresh.graphResults_ = graphResults_;
    auto flag = [&](const char* field, bool absent) { return sf::Number(fs, field, file, absent ? -1 : 0) != 0; };
    // Turns a stored name into the channel's own short name, or into an empty one when the channel
    // doesn't exist. Without a channel list every name comes out empty, so reading then clears
    // both channel lists.
    auto known = [&](const std::string& name) -> std::string {
      if (channels_ == nullptr || name.empty() || !channels_->Exists(name)) return std::string();
      return channels_->Item(name)->ShortName();
    };
    fresh.outputFolder_ = sf::Text(fs, "OUTPUT FOLDER", file);
    fresh.uniqueSubFolders_ = flag("UNIQUE OUTPUT SUBFOLDERS", false);
    fresh.exportResults_ = flag("EXPORT RESULTS", false);
    fresh.exportAll_ = flag("EXPORT ALL CHANNELS", false);
    // The lists hold 40 slots: a count beyond them is refused before anything is read.
    const int32_t exportCount = sf::Whole(fs, "EXPORT CHANNEL COUNT", file, kIntMin, kSlots);
    // A count of zero or below is accepted and reads no slot; the upper limit keeps i inside the
    // list. An unknown name leaves its slot empty and the later names keep their numbers.
    for (int32_t i = 1; i <= exportCount; ++i) fresh.exportChannels_[i] = known(sf::Text(fs, "EXPORT CHANNEL " + std::to_string(i), file));
    fresh.saveReport_ = flag("SAVE REPORT FILE", false);
    fresh.saveCsv_ = flag("SAVE REPORT CSV", false);
    fresh.reportLaptime_ = flag("REPORT LAPTIMES", true);
    // Taken without masking: bits beyond 1, 2 and 4 are kept and written back, though ReportCount
    // passes over them.
    fresh.specials_ = sf::Whole(fs, "REPORT SPECIALS", file, kIntMin, kIntMax);
    fresh.reportMetrics_ = flag("REPORT CHANNEL METRICS", false);
    const int32_t reportCount = sf::Whole(fs, "REPORT CHANNEL COUNT", file, kIntMin, kSlots);
    for (int32_t i = 1; i <= reportCount; ++i) {
      const std::string name = known(sf::Text(fs, "REPORT CHANNEL " + std::to_string(i), file));
      // Leaving before the metrics field means an unknown channel's metrics are not even read, and
      // both lists stay unset at this slot.
      if (name.empty()) continue;
      fresh.reportChannels_[i] = name;
      fresh.reportMetricsList_[i] = sf::Whole(fs, "REPORT METRICS " + std::to_string(i), file, kIntMin, kIntMax);
    }
    // Only the setup is replaced; the report of the last sweep stays.
    outputFolder_ = std::move(fresh.outputFolder_);
    uniqueSubFolders_ = fresh.uniqueSubFolders_;
    exportResults_ = fresh.exportResults_;
    exportAll_ = fresh.exportAll_;
    exportChannels_ = std::move(fresh.exportChannels_);
    saveReport_ = fresh.saveReport_;
    saveCsv_ = fresh.saveCsv_;
    reportLaptime_ = fresh.reportLaptime_;
    specials_ = fresh.specials_;
    reportMetrics_ = fresh.reportMetrics_;
    reportChannels_ = std::move(fresh.reportChannels_);
    reportMetricsList_ = std::move(fresh.reportMetricsList_);
    return true;
  } catch (...) {
    platform::Reraise("SweepReport.StreamRead");
  }
}

// The same text DataWrite puts in a file, version included, so a setup can be handed to another
// report object as a string.
std::string CSweepReport::State() const {
  try {
    bku::CFileStream fs;
    fs.Initialise(kVersion, std::vector<std::string>{});
    StreamWrite(fs);
    return fs.GetContents();
  } catch (...) {
    platform::Reraise("SweepReport.GetState");
  }
}

// The counterpart of State. The text must carry kVersion, and its channel names are looked up
// again in this object's own channel list.
void CSweepReport::SetState(const std::string& text) {
  try {
    bku::CFileStream fs = sweepfields::VersionedStream(kVersion, text, kIncompatibleVersion, "SweepReport", "");
    StreamRead(fs);
  } catch (...) {
    platform::Reraise("SweepReport.LetState");
  }
}

bool CSweepReport::DataRead(const std::string& path) {
  try {
    const std::string text = sweepfields::ReadFileText(path);
    bku::CFileStream fs = sweepfields::VersionedStream(kVersion, text, kIncompatibleVersion, "SweepReport", path);
    StreamRead(fs, path);
    return true;
  } catch (...) {
    platform::Reraise("SweepReport.DataRead");
  }
}

// A failure while building the text leaves as an exception; the result of the file write itself is
// the return value.
bool CSweepReport::DataWrite(const std::string& path) const {
  try {
    bku::CFileStream fs;
    fs.Initialise(kVersion, std::vector<std::string>{});
    fs.SetContents(State());
    return fs.FileWrite(path, false);
  } catch (...) {
    platform::Reraise("SweepReport.DataWrite");
  }
}

}  // namespace velmoraui
