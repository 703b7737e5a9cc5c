// The fuzz entry points of the windowed program's readers that use no GUI toolkit: the measured data laid
// over a lap, the channel display properties, the view definitions and the tabs they start, the run
// history's metadata and results files and its run folders, the editors' paste reader, the sweep files and
// the settings store.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "TestEngine.h"
#include "editors/framework/ClipText.h"
#include "foundation/DataChannels.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/Settings.h"
#include "platform/Variant.h"
#include "results/COutputChannels.h"
#include "results/OverlayData.h"
#include "results/CRun.h"
#include "results/RunFiles.h"
#include "results/RunFolders.h"
#include "results/ViewDefinitions.h"
#include "shell/MMessage.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepParams.h"
#include "sweeps/core/SweepReport.h"
#include "sweeps/core/SweepSetup.h"
#include "track/Track.h"
#include "utilities/CImportColumnData.h"

namespace velmora_fuzz {

namespace {

namespace fs = std::filesystem;
using platform::Variant;

// --- measured data over the results --------------------------------------------------------------

/// The sample circuit's lap as the overlay sees it: a catalogue on an engine list of its own, and results
/// with the lap distance at the end of every segment and a channel of values.
struct OverlayLap {
  OverlayLap()
      : engine(velmora::ChannelEnvironment{&units, [] { return 4; }, [this] { return folder; }}),
        channels(units, [this] { return folder; }) {
    velmora::MDataChannels::Init(engine);
    channels.Init(engine);
    velmora::Track track;
    if (!track.DataRead(std::string(VELMORA_SOURCE_DIR) + "/samples/single-seater/circuit.trk"))
      Found("the sample circuit cannot be read");
    track.Refresh();
    ldis = channels.Item("LDIS")->Index();
    const int32_t n = track.SegmentCount();
    if (n < 2) Found("the sample circuit has no segments");
    results.ReDim(platform::Bounds{0, channels.Count()}, platform::Bounds{0, n});
    double distance = 0;
    for (int32_t k = 1; k <= n; ++k) {
      distance += track.SegmentLength(k);
      results(ldis, k) = distance;
      results(ldis - 1, k) = k;
    }
  }
  std::string folder = ScratchFolder() + "overlay/";
  velmora::UnitsConverter units;
  velmora::DataChannels engine;
  velmoraui::COutputChannels channels;
  platform::DoubleArray results;
  int32_t ldis = 0;
};

/// A measured file (header on line 9, values from line 11, TAB) imported and laid over the sample's lap:
/// a refusal gives its reason and changes no result, and leaves no channel without a row; a success keeps
/// the run's rows and states and gives every imported channel a row of finite values where its column was.
void OverlayInput(std::string_view input) {
  static OverlayLap lap;
  bku::CImportColumnData importer;
  importer.SetHeaderRow(9);
  importer.SetFirstValueRow(11);
  importer.SetDelimiter("\t");
  importer.SetFilepath(InputFile(input, "asc"));
  std::string status;
  if (!importer.Import(status)) return;
  const int32_t builtIn = lap.channels.Count() - [&] {
    int32_t imported = 0;
    for (const auto& c : lap.channels) imported += c->IsImported() ? 1 : 0;
    return imported;
  }();
  const velmoraui::OverlayContext context{lap.channels, lap.units, lap.ldis, velmoraui::LapDistanceName("")};
  platform::DoubleArray results = lap.results;
  std::string problem;
  const bool laid = velmoraui::ResampleOverlay(importer, context, results, problem);
  for (const auto& c : lap.channels)
    if (c->Index() > results.UBound(1)) Found("channel " + c->ShortName() + " has no row in the results");
  if (!laid) {
    if (problem.empty()) Found("a refused overlay gives no reason");
    if (!(results == lap.results)) Found("a refused overlay changed the results");
    return;
  }
  if (lap.channels.Count() != builtIn + importer.ColumnCount()) Found("the catalogue does not hold one channel per column");
  if (results.UBound(2) != lap.results.UBound(2) || results.LBound(2) != lap.results.LBound(2))
    Found("the overlay changed the results' states");
  std::vector<int32_t> rows;  // the imported channels' rows, in column order
  for (const auto& c : lap.channels)
    if (c->IsImported()) rows.push_back(c->Index());
  for (int32_t k = 1; k <= results.UBound(2); ++k) {
    if (results(lap.ldis, k) != lap.results(lap.ldis, k)) Found("the overlay changed a built-in row");
    for (std::size_t col = 0; col < rows.size(); ++col) {
      if (!std::isnan(results(rows[col], k))) continue;
      // Finite measured values interpolate to a number unless their differences overflow.
      const platform::DoubleArray& y = importer.Column(static_cast<int32_t>(col));
      bool wide = false;
      for (int32_t r = 0; r < importer.DataRowCount(); ++r) wide = wide || !(std::fabs(y(r)) < 1e300);
      if (!wide) Found("imported column " + std::to_string(col) + " holds no number at state " + std::to_string(k));
    }
  }
}

// --- channel display properties ------------------------------------------------------------------

/// What a channel properties read may change, per channel in catalogue order.
struct ChannelSettings {
  double min, max;
  bool autoScale;
  int32_t colour;
  std::string sameAs;
  bool operator==(const ChannelSettings&) const = default;
};

std::vector<ChannelSettings> SettingsOf(const velmoraui::COutputChannels& channels) {
  std::vector<ChannelSettings> all;
  for (const auto& c : channels) all.push_back({c->Min(), c->Max(), c->AutoScale(), c->Color(), c->SameAs()});
  return all;
}

/// A catalogue on an engine list of its own whose files lie in `folder`, with two imported channels.
struct ChannelCatalogue {
  explicit ChannelCatalogue(const std::string& projectFolder)
      : folder(projectFolder),
        engine(velmora::ChannelEnvironment{&units, [] { return 4; }, [this] { return folder; }}),
        channels(units, [this] { return folder; }) {
    velmora::MDataChannels::Init(engine);
    channels.Init(engine);
    channels.CreateImportedChannel("Damper FL");
    channels.CreateImportedChannel("Speed GPS");
  }
  std::string folder;
  velmora::UnitsConverter units;
  velmora::DataChannels engine;
  velmoraui::COutputChannels channels;
};

/// The input as "channel.dat" and as "channelimp.dat": a failed read changes no channel, a read's
/// settings are written and read back the same.
void ChannelsInput(std::string_view input) {
  const std::string folder = ScratchFolder() + "channels/";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const auto writeInput = [&] {
    for (const char* name : {velmoraui::COutputChannels::kBuiltInFile, velmoraui::COutputChannels::kImportedFile}) {
      std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
      out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
  };
  // A catalogue made over the files reads them; a damaged one abandons the opening (the program's Fatal
  // Problem report), nothing else.
  writeInput();
  try {
    ChannelCatalogue opened(folder);
  } catch (const platform::Error& e) {
    if (e.Number() != velmoraui::kAbandonError) Found("making the channel catalogue raised " + Describe(e));
  }
  // A catalogue made without files, then reading them.
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  ChannelCatalogue c(folder);
  writeInput();
  c.channels.At(1)->SetColor(4242);
  c.channels.At(1)->SetSameAs("AX");
  for (const bool imported : {false, true}) {
    const std::vector<ChannelSettings> before = SettingsOf(c.channels);
    try {
      c.channels.DataRead(imported);
    } catch (const platform::Error& e) {
      if (e.Number() != velmoraui::kAbandonError) Found("a channel file read raised " + Describe(e));
      if (!(SettingsOf(c.channels) == before)) Found("a failed channel file read changed the channels");
    }
  }
  const std::string written = ScratchFolder() + "channels written/";
  fs::remove_all(written, ec);
  fs::create_directories(written, ec);
  c.folder = written;
  try {
    c.channels.DataWrite(false);
    c.channels.DataWrite(true);
  } catch (const platform::Error& e) {
    Found("the channel settings read cannot be written: " + Describe(e));
  }
  ChannelCatalogue back(written);
  try {
    back.channels.DataRead(false);
    back.channels.DataRead(true);
  } catch (const platform::Error& e) {
    Found("the channel settings written do not read back: " + Describe(e));
  }
  const std::vector<ChannelSettings> read = SettingsOf(c.channels);
  const std::vector<ChannelSettings> again = SettingsOf(back.channels);
  for (std::size_t i = 0; i < read.size() && i < again.size(); ++i)
    if (!(read[i] == again[i]) && c.channels.NewEnum()[i]->LongName() != "Empty")
      Found("the channel settings written read back as others: " + c.channels.NewEnum()[i]->ShortName());
}

// --- view definitions ----------------------------------------------------------------------------

/// The input as a view definitions file: refused with its own errors (13, 6) and nothing set, or read into
/// views of known channels that write and read back the same.
void ViewsInput(std::string_view input) {
  const velmoraui::ChannelSpelling spelling = [](std::string_view name) -> std::optional<std::string> {
    for (const char* known : {"SP", "AX", "LDIS", "Clf"}) {
      std::string a(name), b(known);
      for (auto& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      for (auto& ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (a == b) return std::string(known);
    }
    return std::nullopt;
  };
  std::vector<velmoraui::ViewDefinition> views(1);
  views[0].name = "untouched";
  const std::vector<velmoraui::ViewDefinition> before = views;
  bool read = false;
  try {
    read = velmoraui::ParseViewDefinitions(std::string(input), spelling, "customgroups.dat", views);
  } catch (const platform::Error& e) {
    if (e.Number() != platform::err::kTypeMismatch && e.Number() != platform::err::kOverflow &&
        e.Number() != platform::err::kInvalidPropertyValue)
      Found("a view definitions read raised " + Describe(e));
    if (!(views == before)) Found("a refused view definitions read changed the views");
    return;
  }
  if (!read) {
    if (!(views == before)) Found("an ignored view definitions file changed the views");
    return;
  }
  for (const auto& view : views) {
    if (view.ordinate.empty() || !spelling(view.ordinate)) Found("a view was read with an unknown X channel");
    bool any = false;
    for (const auto& slot : view.channels) {
      if (!slot.empty() && !spelling(slot)) Found("a view was read with an unknown channel");
      any = any || !slot.empty();
    }
    if (!any) Found("a view was read without a channel");
  }
  // The names the manager keeps are the storable ones (the others it refuses to rename to).
  for (auto& view : views)
    if (!velmoraui::ViewNameStorable(view.name)) view.name.clear();
  std::string text;
  try {
    text = velmoraui::ViewDefinitionsText(views);
  } catch (const platform::Error& e) {
    Found("the view definitions read cannot be written: " + Describe(e));
  }
  std::vector<velmoraui::ViewDefinition> back;
  try {
    if (!velmoraui::ParseViewDefinitions(text, spelling, "customgroups.dat", back))
      Found("the view definitions written are not read");
  } catch (const platform::Error& e) {
    Found("the view definitions written do not read back: " + Describe(e));
  }
  if (!(back == views)) Found("the view definitions written read back as others");
}

/// The view manager's start: the names of the tabs a read gives a manager holding its one "View 1". Each
/// is a name the file keeps, none another's (case ignored), one a view; the definitions written with those
/// names (as the manager writes them at exit) start the same tabs again.
void ViewStartInput(std::string_view input) {
  const velmoraui::ChannelSpelling spelling = [](std::string_view name) -> std::optional<std::string> {
    if (name == "SP" || name == "LDIS" || name == "AX") return std::string(name);
    return std::nullopt;
  };
  std::vector<velmoraui::ViewDefinition> read;
  try {
    if (!velmoraui::ParseViewDefinitions(std::string(input), spelling, "customgroups.dat", read)) return;
  } catch (const platform::Error&) {
    return;  // the views target checks the refusals
  }
  const std::vector<std::string> names = velmoraui::NamesAfterRead({"View 1"}, read);
  if (names.size() != read.size()) Found("the start gave another number of tabs than views read");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty() || !velmoraui::ViewNameStorable(names[i])) Found("the start gave a tab a name no file keeps");
    for (std::size_t j = 0; j < i; ++j)
      if (velmoraui::SameViewName(names[i], names[j])) Found("the start gave two tabs one name");
  }
  std::vector<velmoraui::ViewDefinition> kept = read;
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i].name = names[i];
  std::vector<velmoraui::ViewDefinition> again;
  try {
    if (!velmoraui::ParseViewDefinitions(velmoraui::ViewDefinitionsText(kept), spelling, "customgroups.dat", again))
      Found("the definitions written at exit are not read");
  } catch (const platform::Error& e) {
    Found("the definitions written at exit do not read back: " + Describe(e));
  }
  if (velmoraui::NamesAfterRead({"View 1"}, again) != names) Found("the definitions written at exit start other tabs");
}

// --- the settings store ----------------------------------------------------------------------------

/// A settings file: every section a line of it names reads, each key's value the same by itself as in its
/// section's list, and each stored again into another file reads back the same.
void SettingsInput(std::string_view input) {
  const std::string path = platform::SettingsFile("Fuzz");
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  fs::remove(platform::SettingsFile("Fuzz again"), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(input.size()));
  // The sections a line names, as the store reads a line: "[" name "]" at its ends, CR before LF dropped.
  std::set<std::string> sections = {"Settings", "WindowSettings"};
  std::size_t at = 0;
  while (at <= input.size() && sections.size() < 64) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string name;
      const std::string_view inner = line.substr(1, line.size() - 2);
      for (std::size_t n = 0; n < inner.size(); ++n) {
        if (inner[n] == '\\' && n + 1 < inner.size()) {
          const char c = inner[++n];
          name.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'e' ? '=' : c);
        } else {
          name.push_back(inner[n]);
        }
      }
      sections.insert(name);
    }
    at = end + 1;
  }
  try {
    platform::SettingsBatch batch;
    for (const std::string& section : sections) {
      const std::map<std::string, std::string> keys = platform::GetAllSettings("Fuzz", section);
      for (const auto& [key, value] : keys) {
        if (platform::GetSetting("Fuzz", section, key, "\x01" "absent") != value)
          Found("a key reads another value by itself than in its section's list");
        platform::SaveSetting("Fuzz again", section, key, value);
      }
    }
    batch.Close();
    for (const std::string& section : sections)
      if (platform::GetAllSettings("Fuzz again", section) != platform::GetAllSettings("Fuzz", section))
        Found("the settings stored again read back as others");
  } catch (const platform::Error& e) {
    Found("the settings store raised " + Describe(e));
  }
}

// --- the run history's files ---------------------------------------------------------------------

/// A run folder's "metadata.txt": a refusal leaves the lap time as it was, and a lap time read is written
/// and read back the same.
void MetadataInput(std::string_view input) {
  constexpr double kBefore = 12.5;
  double lapTime = kBefore;
  const bool read = velmoraui::runfiles::ParseMetadata(input, lapTime);
  double fromFile = kBefore;
  if (velmoraui::runfiles::ReadMetadata(InputFile(input, "txt"), fromFile) != read || !(fromFile == lapTime))
    Found("the metadata file and its text read differently");
  if (!read) {
    if (lapTime != kBefore) Found("a refused metadata text changed the lap time");
    return;
  }
  if (!std::isfinite(lapTime)) Found("a lap time that is not finite was read");
  const std::string written = ScratchFolder() + "metadata written.txt";
  try {
    velmoraui::runfiles::WriteMetadata(written, lapTime);
  } catch (const platform::Error& e) {
    Found("a lap time read cannot be written: " + Describe(e));
  }
  double again = 0;
  if (!velmoraui::runfiles::ReadMetadata(written, again)) Found("the metadata written does not read back");
  if (std::fabs(again - lapTime) > 1e-13 * std::fabs(lapTime)) Found("the metadata written reads back another lap time");
}

/// A run folder's "results.csv" read with the catalogue: refused only with the reader's own errors, or a
/// matrix over the whole catalogue's indices and one state per data line.
void ResultsInput(std::string_view input) {
  static ChannelCatalogue* catalogue = [] {
    const std::string folder = ScratchFolder() + "results catalogue/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return new ChannelCatalogue(folder);
  }();
  const velmoraui::COutputChannels& channels = catalogue->channels;
  platform::DoubleArray m;
  try {
    m = velmoraui::runfiles::ParseResults(input, "results.csv", channels);
  } catch (const platform::Error& e) {
    const std::set<int32_t> own = {platform::err::kInputPastEndOfFile, platform::err::kInvalidProcedureCall,
                                   platform::err::kTypeMismatch, platform::err::kOutOfMemory,
                                   platform::err::kDivisionByZero, static_cast<int32_t>(0x8004843Cu)};
    if (own.count(e.Number()) == 0) Found("the results reader raised " + Describe(e));
    if (e.Description().find("results.csv") == std::string::npos) Found("a refusal does not name the file");
    return;
  }
  int32_t top = 0;
  for (const auto& c : channels) top = std::max(top, c->Index());
  const std::size_t lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) +
                            static_cast<std::size_t>(std::count(input.begin(), input.end(), '\r')) + 1;
  if (m.Rank() != 2 || m.LBound(1) != 1 || m.UBound(1) != top || m.LBound(2) != 1 || m.UBound(2) < 1 ||
      static_cast<std::size_t>(m.UBound(2)) > lines)
    Found("the results read are not a matrix of the catalogue's channels by the file's states");
}

/// A run folder as the run history reads it: "metadata.txt" (the input up to a line "~~", or all of it) and
/// "results.csv" (the rest) in a folder of History, read as a run and its results. A refused read leaves the
/// run as it was; a run read has a finite lap time and its folder, and its results are a matrix of the
/// catalogue's channels by the file's states or refused with the reader's own errors, the run's results as
/// they were. The folder and the files read as their texts read.
void RunFolderInput(std::string_view input) {
  static ChannelCatalogue* catalogue = [] {
    const std::string folder = ScratchFolder() + "run folder catalogue/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return new ChannelCatalogue(folder);
  }();
  const std::string project = ScratchFolder() + "run folder project/";
  const std::string folder = project + "History/2024-03-05 14.07.09";
  std::error_code ec;
  fs::remove_all(project, ec);
  fs::create_directories(folder, ec);
  const std::size_t mark = input.find("\n~~\n");
  const std::string_view metadata = mark == std::string_view::npos ? input : input.substr(0, mark + 1);
  const std::string_view results = mark == std::string_view::npos ? std::string_view() : input.substr(mark + 4);
  std::ofstream(folder + "/metadata.txt", std::ios::binary).write(metadata.data(), static_cast<std::streamsize>(metadata.size()));
  if (mark != std::string_view::npos)
    std::ofstream(folder + "/results.csv", std::ios::binary).write(results.data(), static_cast<std::streamsize>(results.size()));

  velmoraui::RunEngine engine;
  std::string projectFolder = project;
  engine.projectFolder = [&] { return projectFolder; };
  engine.setProjectFolder = [&](const std::string& f) { projectFolder = f; };
  engine.engineState = []() -> velmora::EngineServices& { return FuzzEngine(); };
  velmoraui::CRun run(FuzzEngine());
  run.SetLapTime(12.5);
  platform::DoubleArray held(platform::Bounds{1, 2}, platform::Bounds{1, 1});
  held(1, 1) = 42;
  run.SetResults(held);
  double fromText = 0;
  const bool metadataReads = velmoraui::runfiles::ParseMetadata(metadata, fromText);
  bool read = false;
  try {
    read = run.DataRead(folder, "event.evt", engine);
  } catch (const platform::Error& e) {
    Found("a run folder read raised " + Describe(e));
  }
  if (projectFolder != project) Found("a run folder read left another project folder");
  if (read != metadataReads) Found("the run folder and its metadata text read differently");
  if (!read) {
    if (run.LapTime() != 12.5 || !run.Folder().empty()) Found("a refused run folder read changed the run");
    return;
  }
  if (!std::isfinite(run.LapTime()) || run.LapTime() != fromText) Found("a run read with another lap time");
  if (run.Folder() != folder) Found("a run read names another folder");
  const std::vector<std::string> listed = velmoraui::runfolders::ListRunFolders(project);
  if (listed != std::vector<std::string>{"2024-03-05 14.07.09"}) Found("the run folder read is not the one listed");
  try {
    run.ResultsRead(catalogue->channels);
  } catch (const platform::Error& e) {
    const std::set<int32_t> own = {platform::err::kFileNotFound, platform::err::kInputPastEndOfFile,
                                   platform::err::kInvalidProcedureCall, platform::err::kTypeMismatch,
                                   platform::err::kOutOfMemory, platform::err::kDivisionByZero,
                                   static_cast<int32_t>(0x8004843Cu)};
    if (own.count(e.Number()) == 0) Found("a run's results read raised " + Describe(e));
    if (!(run.ResultsMatrix() == held)) Found("a refused results read changed the run's results");
    return;
  }
  if (mark == std::string_view::npos) Found("a run folder without results read results");
  const platform::DoubleArray text = velmoraui::runfiles::ParseResults(results, "results.csv", catalogue->channels);
  // Compared bit for bit: a NaN the file holds is one value to both reads.
  const platform::DoubleArray& taken = run.ResultsMatrix();
  bool same = taken.Rank() == text.Rank() && taken.size() == text.size();
  for (int32_t d = 1; same && d <= text.Rank(); ++d)
    same = taken.LBound(d) == text.LBound(d) && taken.UBound(d) == text.UBound(d);
  if (!same || std::memcmp(taken.data(), text.data(), text.size() * sizeof(double)) != 0)
    Found("the results file and its text read differently");
}

/// The editors' paste reader: a clipboard text either refused (5 empty, 7 beyond the bound, before any cell
/// is allocated) or read into a block of lines times first-line fields whose copy reads back the same.
void ClipboardInput(std::string_view input) {
  constexpr int64_t kBound = 1 << 16;
  velmoraui::editors::ClipBlock block;
  try {
    block = velmoraui::editors::ParseClipText(input, kBound);
  } catch (const platform::Error& e) {
    if (e.Number() != 5 && e.Number() != 7) Found("the paste reader raised " + Describe(e));
    if (e.Number() == 5 && !input.empty()) Found("a text with characters refused as empty");
    return;
  }
  if (block.rows < 1 || block.columns < 1 || static_cast<int64_t>(block.rows) * block.columns > kBound ||
      block.cells.size() != static_cast<std::size_t>(block.rows) * block.columns)
    Found("a paste block of " + std::to_string(block.rows) + " x " + std::to_string(block.columns) + " with " +
          std::to_string(block.cells.size()) + " cells");
  for (const std::string& cell : block.cells)
    if (cell.find_first_of("\t\r\n") != std::string::npos) Found("a pasted cell holds a separator");
  const std::string copy = velmoraui::editors::BuildClipText(
      block.rows, block.columns, [&](int32_t r, int32_t c) { return block.At(r, c); });
  // One column ending in an empty cell copies with a final line end, which reads back as no line.
  if (block.columns == 1 && block.cells.back().empty()) return;
  const velmoraui::editors::ClipBlock again = velmoraui::editors::ParseClipText(copy, kBound);
  if (again.rows != block.rows || again.columns != block.columns || again.cells != block.cells)
    Found("a pasted block copied and pasted again differs");
}

// --- sweep files ---------------------------------------------------------------------------------

/// The sweep catalogue's names, without an engine behind them (reading a sweep file needs none).
const velmoraui::CSweepParams& SweepCatalogue() {
  static const velmoraui::CSweepParams params = [] {
    velmoraui::CSweepParams p;
    velmoraui::MSweep::ParamCatalogueCreate(p);
    return p;
  }();
  return params;
}

/// A dimension's, a report setup's or a set-up's text after a read: refused and unchanged, or read into an
/// object whose text reads back the same.
template <class T>
void SweepTextRoundTrip(const T& read, const std::function<std::string(const T&)>& text,
                        const std::function<void(T&, const std::string&)>& readText, T fresh, const char* what) {
  std::string written;
  try {
    written = text(read);
    readText(fresh, written);
  } catch (const platform::Error& e) {
    Found(std::string("the ") + what + " read cannot be written and read again: " + Describe(e));
  }
  if (text(fresh) != written) Found(std::string("the ") + what + " written reads back as another");
}

/// The input as a "SWEEPPARAM 1.0" text.
void SweepParamInput(std::string_view input) {
  velmoraui::CSweepControl d(&SweepCatalogue());
  d.SetParam(SweepCatalogue().Item("Tyre component FL"));
  d.StringAdd("untouched", 0);
  const std::string before = d.State();
  try {
    d.SetState(std::string(input));
  } catch (const platform::Error&) {
    if (d.State() != before) Found("a refused sweep parameter read changed the dimension");
    return;
  }
  SweepTextRoundTrip<velmoraui::CSweepControl>(
      d, [](const velmoraui::CSweepControl& x) { return x.State(); },
      [](velmoraui::CSweepControl& x, const std::string& t) { x.SetState(t); }, velmoraui::CSweepControl(&SweepCatalogue()),
      "sweep parameter");
}

/// The input as a "SWEEPREPORT 1.0" text.
void SweepReportInput(std::string_view input) {
  static ChannelCatalogue catalogue(ScratchFolder() + "sweep report/");
  velmoraui::CSweepReport report(&catalogue.channels);
  report.SetOutputFolder("untouched");
  const std::string before = report.State();
  try {
    report.SetState(std::string(input));
  } catch (const platform::Error&) {
    if (report.State() != before) Found("a refused sweep report setup read changed the setup");
    return;
  }
  SweepTextRoundTrip<velmoraui::CSweepReport>(
      report, [](const velmoraui::CSweepReport& x) { return x.State(); },
      [](velmoraui::CSweepReport& x, const std::string& t) { x.SetState(t); },
      velmoraui::CSweepReport(&catalogue.channels), "sweep report setup");
}

/// The set-up's text: the count and both dimensions.
std::string SetupText(const velmoraui::SweepSetup& s) {
  return std::to_string(s.DimensionCount()) + "\n" + s.Slot(1).State() + s.Slot(2).State() + s.Report().State();
}

/// The input as a parameter set file (".sps") or as the project's settings file.
void SweepSetupInput(std::string_view input, bool settings) {
  static ChannelCatalogue catalogue(ScratchFolder() + "sweep setup/");
  const std::string folder = ScratchFolder() + (settings ? "sweep settings/" : "sweep set/");
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  const std::string path = folder + (settings ? "sweepsettings.dat" : "set.sps");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  velmoraui::SweepSetup s(&SweepCatalogue(), &catalogue.channels);
  s.SetDimensionCount(1);
  s.Slot(1).SetParam(SweepCatalogue().Item("Tyre component FL"));
  s.Slot(1).StringAdd("untouched", 0);
  const std::string before = SetupText(s);
  if (settings) {
    // Never raises; a refused file leaves the defaults that the reading object had.
    s.SettingsRead(folder);
    std::string why;
    s.SettingsWrite(why);
    velmoraui::SweepSetup back(&SweepCatalogue(), &catalogue.channels);
    back.SettingsRead(folder);
    if (why.empty() && SetupText(back) != SetupText(s)) Found("the sweep settings written read back as others");
    return;
  }
  try {
    s.DataRead(path);
  } catch (const platform::Error&) {
    if (SetupText(s) != before) Found("a refused parameter set read changed the set-up");
    return;
  }
  if (!s.DataWrite(path)) return;  // a dimension without parameter writes nothing
  velmoraui::SweepSetup back(&SweepCatalogue(), &catalogue.channels);
  try {
    back.DataRead(path);
  } catch (const platform::Error& e) {
    Found("the parameter set written does not read back: " + Describe(e));
  }
  if (SetupText(back) != SetupText(s)) Found("the parameter set written reads back as another");
}

}  // namespace

const std::vector<Target>& ProgramTargets() {
  static const std::vector<Target> targets = {
      {"overlay", &OverlayInput},
      {"channels", &ChannelsInput},
      {"metadata", &MetadataInput},
      {"results", &ResultsInput},
      {"clipboard", &ClipboardInput},
      {"views", &ViewsInput},
      {"viewstart", &ViewStartInput},
      {"runfolder", &RunFolderInput},
      {"settings", &SettingsInput},
      {"sweepparam", &SweepParamInput},
      {"sweepreport", &SweepReportInput},
      {"sweepparamset", [](std::string_view in) { SweepSetupInput(in, false); }},
      {"sweepsettings", [](std::string_view in) { SweepSetupInput(in, true); }},
  };
  return targets;
}

}  // namespace velmora_fuzz
