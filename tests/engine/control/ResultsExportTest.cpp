// The results export, read back by a small reader of its own that knows only the two file formats:
// columns, header lines, display units, resampling in time and distance, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EventFiles.h"
#include "TestSupport.h"
#include "control/ResultsExport.h"
#include "control/ResultsView.h"
#include "control/SimControl.h"
#include "event/SimEvent.h"
#include "track/Track.h"
#include "control/EngineSession.h"
#include "external/EngineServices.h"
#include "foundation/DataChannels.h"
#include "foundation/MServices.h"
#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/SafeArray.h"

using namespace velmora;
using testing_support::Catch;
using testing_support::DecimalSeparatorScope;
using testing_support::EnvScope;
using testing_support::ReadBytes;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

namespace {

namespace fs = std::filesystem;

// --- an independent reader of the exported files -------------------------------------------------------

/// The file's lines without their CR LF ends; a line end that is not CR LF fails the test.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line has no CR LF: " << bytes.substr(at);
      break;
    }
    const std::string line = bytes.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF inside: " << line;
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

/// One comma-separated record: fields quoted in double quotes (a doubled quote is one quote) or bare.
struct Field {
  std::string text;
  bool quoted = false;
};
std::vector<Field> CsvRecord(const std::string& line) {
  std::vector<Field> fields(1);
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().text.push_back('"');
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        fields.back().text.push_back(c);
      }
    } else if (c == '"') {
      EXPECT_TRUE(fields.back().text.empty()) << "a quote inside a bare field: " << line;
      inQuotes = fields.back().quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back().text.push_back(c);
    }
  }
  EXPECT_FALSE(inQuotes) << "an open quote: " << line;
  return fields;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : line) {
    if (c == separator) parts.emplace_back();
    else parts.back().push_back(c);
  }
  return parts;
}

/// A whole number text read with "." as the point; the test fails on anything else.
double Number(const std::string& text, char point = '.') {
  std::string t = text;
  for (char& c : t) {
    if (c == point) c = '.';
    else if (c == '.') ADD_FAILURE() << "a full stop in a number written with '" << point << "': " << text;
  }
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  EXPECT_TRUE(!t.empty() && end == t.c_str() + t.size()) << "not a number: \"" << text << "\"";
  return v;
}

/// A comma-separated export read back.
struct CsvFile {
  std::vector<std::string> comments;  ///< lines beginning "' "
  std::vector<std::string> dollars;   ///< lines beginning "$"
  std::vector<std::string> names, units;
  std::vector<std::vector<double>> rows;

  explicit CsvFile(const std::string& bytes) {
    std::size_t i = 0;
    const std::vector<std::string> lines = Lines(bytes);
    while (i < lines.size() && lines[i].rfind("' ", 0) == 0) comments.push_back(lines[i++]);
    while (i < lines.size() && lines[i].rfind("$", 0) == 0) dollars.push_back(lines[i++]);
    for (const std::string* target : {&lines.at(i), &lines.at(i + 1)}) {
      std::vector<std::string>& out = target == &lines[i] ? names : units;
      for (const Field& f : CsvRecord(*target)) {
        EXPECT_TRUE(f.quoted) << "names and units are quoted: " << *target;
        out.push_back(f.text);
      }
    }
    for (i += 2; i < lines.size(); ++i) {
      std::vector<double> row;
      for (const Field& f : CsvRecord(lines[i])) {
        EXPECT_FALSE(f.quoted) << "values are bare: " << lines[i];
        row.push_back(Number(f.text));
      }
      EXPECT_EQ(row.size(), names.size()) << lines[i];
      rows.push_back(std::move(row));
    }
  }
  std::size_t Column(const std::string& name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return k;
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

// --- the run whose results are exported ---------------------------------------------------------------

/// A lap of n states at a steady 10 m/s on unevenly spaced times: time, distance 10 m per second,
/// speed, and normal acceleration equal to the state number.
platform::DoubleArray SteadyLap(int32_t n, double firstTime = 0.3) {
  platform::DoubleArray results(platform::Bounds{1, DataChannels::kBuiltInCount}, platform::Bounds{1, n});
  double time = firstTime;
  for (int32_t s = 1; s <= n; ++s) {
    results(250, s) = time;
    results(251, s) = 10.0 * time;
    results(2, s) = 10.0;
    results(5, s) = s;
    time += (s % 3 == 0) ? 0.9 : 0.4;  // uneven steps
  }
  return results;
}

/// A started engine in scratch folders, with a lap in results state 0.
class RunExport : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(home_.File("data"));
    control_.Initialise();
    control_.SetProjectFolder(project_.Path());
    control_.Session().ResultsState0() = SteadyLap(12);
    control_.Units().SetUnits(eUCSpeed, eUCSpeed_kph);
    control_.Units().SetUnits(eUCAcceleration, eUCAcceleration_g);
  }
  std::string Out(const std::string& name = "out.csv") const { return project_.File(name); }
  /// The names of the files in the project folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(project_.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder home_;
  EnvScope settings_{"VELMORA_SETTINGS_DIR", home_.File("settings")};
  EnvScope data_{"XDG_DATA_HOME", home_.File("data")};
  ScratchFolder project_;
  SimControl control_;
};

TEST_F(RunExport, ByStateTheColumnsBeginWithTimeDistanceSpeedInDisplayUnits) {
  std::vector<std::string> status;
  control_.StatusMessage.Subscribe([&](const std::string& s) { status.push_back(s); });
  control_.ResultsExport(Out(), platform::LongArray::FromList({5, 2, 251}, 1), false);
  const CsvFile f(ReadBytes(Out()));
  EXPECT_EQ(f.names, (std::vector<std::string>{"Time", "Distance", "Speed", "Normal accel"}));
  EXPECT_EQ(f.units, (std::vector<std::string>{"sec", "m", "kph", "g"}));
  ASSERT_EQ(f.rows.size(), 12u);
  const platform::DoubleArray& r = control_.Session().ResultsState0();
  for (std::size_t s = 0; s < 12; ++s) {
    SCOPED_TRACE(s);
    EXPECT_NEAR(f.rows[s][0], r(250, static_cast<int32_t>(s + 1)), 1e-12);
    EXPECT_NEAR(f.rows[s][2], 36.0, 1e-12) << "10 m/s is 36 kph";
    EXPECT_NEAR(f.rows[s][3], (s + 1) / 9.80665, 1e-12);
  }
  EXPECT_EQ(status, (std::vector<std::string>{"Starting export to " + Out(), "...Finished export"}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.csv"})) << "no temporary file is left";
}

TEST_F(RunExport, CommentLinesNameTheRunAndTheLapTimeOnlyInALapRun) {
  struct Case {
    int32_t runMode;
    std::size_t comments;
  };
  for (const Case c : {Case{4, 5}, Case{2, 4}}) {
    SCOPED_TRACE(c.runMode);
    control_.SetRunMode(c.runMode);
    control_.ResultsExport(Out(), platform::LongArray(), false);
    const CsvFile f(ReadBytes(Out()));
    ASSERT_EQ(f.comments.size(), c.comments);
    EXPECT_EQ(f.comments[0], "' " + control_.ApplicationTitle());
    EXPECT_EQ(f.comments[1].rfind("' Export date= ", 0), 0u);
    EXPECT_EQ(f.comments[2].rfind("' Export time= ", 0), 0u);
    EXPECT_EQ(f.comments[3], "' Event file= " + control_.SimEvent()->Filepath());
    if (c.comments == 5) {
      // The event's track has no segments: the lap time stands in the last state, 0.3 s + 8 x 0.4 + 3 x 0.9.
      EXPECT_EQ(f.comments[4], "' Laptime=  0'6.200\"");
    }
    EXPECT_TRUE(f.dollars.empty());
    EXPECT_EQ(f.names.size(), 3u);
    EXPECT_EQ(f.rows.size(), 12u);
  }
}

TEST_F(RunExport, TheLapTimeStandsInTheTracksLastSegmentOrTheLastState) {
  // An event whose track has more segments than the results hold states: the lap time is the last
  // state's, never a value read behind it.
  fs::create_directories(home_.File("event"));
  std::string status;
  ASSERT_TRUE(control_.SimEvent()->DataReadAll(testing_support::WriteEventFiles(home_.File("event/")), status)) << status;
  control_.SimEvent()->Refresh();
  const int32_t segments = control_.SimEvent()->TrackModule().SegmentCount();
  ASSERT_GT(segments, 12);
  control_.SetRunMode(4);
  struct Case {
    int32_t states;
    double lapTime;
  };
  for (const Case c : {Case{12, 6.2}, Case{segments + 3, -1}}) {
    SCOPED_TRACE(c.states);
    platform::DoubleArray lap = SteadyLap(c.states);
    const double expected = c.lapTime > 0 ? c.lapTime : lap(250, segments);
    control_.Session().ResultsState0() = lap;
    control_.ResultsExport(Out(), platform::LongArray(), false);
    const CsvFile f(ReadBytes(Out()));
    ASSERT_EQ(f.comments.size(), 5u);
    EXPECT_EQ(f.comments[4], "' Laptime= " + MServices::FormatLapTime(expected));
  }
}

TEST_F(RunExport, ResampledInTimeOrDistanceTheLinesFallOnWholeSteps) {
  // The lap ends at 6.2 s and 62 m: the steps up to the end, the first one step in.
  struct Case {
    const char* what;
    int32_t base;
    double step;
    std::size_t lines;
  };
  const Case cases[] = {{"time", eExportBaseTime, 0.5, 12}, {"distance", eExportBaseDistance, 4.0, 15},
                        {"another base reads as time", 7, 0.25, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_.ResultsExportSubsampled(Out(), platform::LongArray::FromList({5}, 1), c.base, c.step);
    const CsvFile f(ReadBytes(Out()));
    ASSERT_EQ(f.rows.size(), c.lines);
    for (std::size_t k = 0; k < f.rows.size(); ++k) {
      const double x = (k + 1) * c.step;
      const double time = f.rows[k][0], distance = f.rows[k][1];
      EXPECT_NEAR(c.base == eExportBaseDistance ? distance : time, x, 1e-9);
      // Distance is 10 m per second all along: interpolation between states keeps that.
      EXPECT_NEAR(distance, 10.0 * time, 1e-9) << k;
      EXPECT_NEAR(f.rows[k][2], 36.0, 1e-9);
    }
  }
  // Half-way between states 1 (0.3 s, 1 g-unit of state number) and 2 (0.7 s): the state number 1.5.
  control_.ResultsExportSubsampled(Out(), platform::LongArray::FromList({5}, 1), eExportBaseTime, 0.5);
  EXPECT_NEAR(CsvFile(ReadBytes(Out())).rows[0][3], 1.5 / 9.80665, 1e-12);
}

TEST_F(RunExport, TheToolHeaderFollowsTheCommentsWithTheTyreRadii) {
  control_.ResultsExport(Out(), platform::LongArray(), true);
  const CsvFile f(ReadBytes(Out()));
  ASSERT_EQ(f.dollars.size(), 5u);
  EXPECT_EQ(f.dollars[0], "$ LENGTH = mm");
  const char* corners[] = {"FL", "FR", "RL", "RR"};
  for (int i = 0; i < 4; ++i) {
    const std::string prefix = std::string("$ UNLOADED_TYRE_RADIUS_") + corners[i] + " = ";
    ASSERT_EQ(f.dollars[i + 1].rfind(prefix, 0), 0u) << f.dollars[i + 1];
    Number(f.dollars[i + 1].substr(prefix.size()));
  }
  EXPECT_EQ(f.names.size(), 3u);
}

TEST_F(RunExport, TheToolboxDataSetUsesTabsTheUsersSeparatorAndNoUnits) {
  const DecimalSeparatorScope comma(',');
  control_.SetRunMode(4);
  control_.ResultsExportFormatted(Out("out.txt"), platform::LongArray::FromList({5}, 1), eExportFormatToolbox,
                                  eExportBaseSegment, 0);
  const std::vector<std::string> lines = Lines(ReadBytes(Out("out.txt")));
  ASSERT_EQ(lines.size(), 15u + 12) << "14 header lines, the names, a line per state";
  const std::vector<std::string> head(lines.begin(), lines.begin() + 15);
  EXPECT_EQ(head[0], "PiToolboxASCIIDataSet");
  EXPECT_EQ(head[1], "");
  EXPECT_EQ(head[2], "{OutingInformation}");
  EXPECT_EQ(head[3], "{CarName}\tVelmora");
  EXPECT_EQ(head[4], "{DriverName}\t" + control_.ApplicationTitle());
  EXPECT_EQ(head[5], "{EngineTest}\tFalse");
  EXPECT_EQ(head[6], "{FirstLapNumber}\t1");
  EXPECT_EQ(head[7], "{OutingNumber}\t1");
  EXPECT_EQ(head[8], "{SessionNumber}\t1");
  EXPECT_EQ(head[9].rfind("{TrackName}\t", 0), 0u);
  EXPECT_EQ(head[10], "{LongComment}\tEvent file = " + control_.SimEvent()->Filepath());
  EXPECT_EQ(head[11].rfind("{ShortComment}\t", 0), 0u);
  EXPECT_NE(head[11].find("; Laptime = 0'6,200\""), std::string::npos) << head[11];
  EXPECT_EQ(head[12], "");
  EXPECT_EQ(head[13], "{ChannelBlock}");
  EXPECT_EQ(head[14], "Time\tDistance\tSpeed\tNormal accel");
  for (std::size_t s = 0; s < 12; ++s) {
    const std::vector<std::string> values = Split(lines[15 + s], '\t');
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(Number(values[1], ','), 10.0 * Number(values[0], ','), 1e-9);
    EXPECT_NEAR(Number(values[3], ','), (s + 1) / 9.80665, 1e-12);
  }
  // The comma-separated text keeps its full stop whatever the user's separator.
  control_.ResultsExport(Out(), platform::LongArray(), false);
  EXPECT_NEAR(CsvFile(ReadBytes(Out())).rows[0][0], 0.3, 1e-15);
}

TEST_F(RunExport, AllChannelsAreTheVisibleBuiltInOnesInCatalogueOrder) {
  // An imported channel whose name holds the record's own punctuation.
  control_.Channels().CreateChannel(0, "Measured \"A\", lap 1", "", eUCSpeed, 6, true);
  for (const int32_t mode : {4, 2}) {
    SCOPED_TRACE(mode);
    control_.SetRunMode(mode);
    control_.ResultsExportAll(Out(), false);
    const CsvFile f(ReadBytes(Out()));
    std::vector<std::string> expected = {"Time", "Distance", "Speed"};
    for (const auto& channel : control_.Channels()) {
      const int32_t i = channel->Index();
      if (i > DataChannels::kBuiltInCount || !channel->IsVisible() || i == 2 || i == 250 || i == 251) continue;
      expected.push_back(channel->LongName());
    }
    EXPECT_EQ(f.names, expected);
    EXPECT_EQ(f.rows.size(), 12u);
  }
  // Named on its own, the imported channel's name reads back whole, in its one column.
  control_.Session().ResultsState0() = [] {
    platform::DoubleArray r(platform::Bounds{1, DataChannels::kBuiltInCount + 1}, platform::Bounds{1, 2});
    r(250, 2) = 1;
    return r;
  }();
  control_.ResultsExport(Out(), platform::LongArray::FromList({DataChannels::kBuiltInCount + 1}, 1), false);
  EXPECT_EQ(CsvFile(ReadBytes(Out())).names.back(), "Measured \"A\", lap 1");
}

TEST_F(RunExport, WhatCannotBeExportedIsRefusedAndLeavesTheOldFile) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int32_t number;
  };
  const std::string out = Out();
  const Case cases[] = {
      {"format 3", [&] { control_.ResultsExportAllFormatted(out, 3, eExportBaseSegment, 0); }, 380},
      {"format 0", [&] { control_.ResultsExportFormatted(out, platform::LongArray(), 0, eExportBaseTime, 0.1); }, 380},
      {"a step of 0", [&] { control_.ResultsExportAllSubsampled(out, eExportBaseTime, 0); }, 380},
      {"a negative step", [&] { control_.ResultsExportAllSubsampled(out, eExportBaseDistance, -1); }, 380},
      {"a step that is no number", [&] { control_.ResultsExportAllSubsampled(out, eExportBaseTime, std::nan("")); }, 380},
      {"a step giving too many lines", [&] { control_.ResultsExportAllSubsampled(out, eExportBaseTime, 1e-12); }, 6},
      {"a channel the catalogue lacks", [&] { control_.ResultsExport(out, platform::LongArray::FromList({999}, 1), false); }, 5},
      {"no results", [&] {
         control_.Session().ResultsState0() = platform::DoubleArray();
         control_.ResultsExportAll(out, false);
       }, 9},
      {"results without the channel", [&] {
         control_.Session().ResultsState0() =
             platform::DoubleArray(platform::Bounds{1, 100}, platform::Bounds{1, 3});
         control_.ResultsExportAll(out, false);
       }, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_.Session().ResultsState0() = SteadyLap(12);
    WriteBytes(out, "earlier export");
    EXPECT_EQ(Catch(c.call).number, c.number);
    EXPECT_EQ(ReadBytes(out), "earlier export");
    EXPECT_EQ(Files(), (std::vector<std::string>{"out.csv"}));
  }
  // Into a folder that is not there: the file error, and nothing made.
  control_.Session().ResultsState0() = SteadyLap(12);
  EXPECT_EQ(Catch([&] { control_.ResultsExportAll(project_.File("none/out.csv"), false); }).number, 76);
}

// --- the writer on a view of rows held elsewhere -------------------------------------------------------

/// Rows of 298 channels per state, as the lap's results table holds them, with one more row behind the
/// last state that the export must never read.
struct RowTable {
  explicit RowTable(int32_t states) : states(states), values(static_cast<std::size_t>(states + 1) * 298, 0.0) {}
  double& operator()(int32_t channel, int32_t state) { return values[static_cast<std::size_t>(state - 1) * 298 + channel - 1]; }
  ResultsView View() const { return ResultsView::OfRows(values.data(), 298, states); }
  int32_t states;
  std::vector<double> values;
};

std::vector<velmora::Export::Column> Columns() {
  return {{250, "Time", "s", 1.0}, {251, "Distance", "m", 1.0}, {2, "Speed", "m/s", 1.0}};
}

TEST(ExportWriter, ResamplingNeverReadsPastTheLastStateNorDividesByAZeroInterval) {
  ScratchFolder folder;
  const std::string out = folder.File("rows.csv");
  // Time steps of 0.1 s up to 1.7 s: seventeen steps of 0.1 come to a hair above 1.7.
  RowTable lap(18);
  for (int32_t s = 1; s <= 18; ++s) {
    lap(250, s) = 0.1 * (s - 1);
    lap(251, s) = 5.0 * (s - 1);
    lap(2, s) = 50.0;
  }
  lap(250, 18) = 1.7;
  // Behind the last state: a time just past the last step, and a speed no line may come near.
  lap(250, 19) = std::nextafter(17 * 0.1, 2.0);
  lap(2, 19) = 1e9;
  velmora::Export::WriteExport(out, lap.View(), Columns(), velmora::Export::Header(), eExportBaseTime, 0.1, eExportFormatCsv);
  CsvFile f(ReadBytes(out));
  ASSERT_EQ(f.rows.size(), 17u);
  EXPECT_NEAR(f.rows.back()[0], 1.7, 1e-9);
  EXPECT_NEAR(f.rows.back()[2], 50.0, 1e-9) << "the last line stays within the last two states";

  // A reference that stands still: two states at the same distance (a stop), and a first state beyond
  // the first step.
  RowTable stop(4);
  const double distances[] = {3.0, 3.0, 3.0, 9.0};
  for (int32_t s = 1; s <= 4; ++s) {
    stop(250, s) = s;
    stop(251, s) = distances[s - 1];
    stop(2, s) = s;
  }
  velmora::Export::WriteExport(out, stop.View(), Columns(), velmora::Export::Header(), eExportBaseDistance, 1.0, eExportFormatCsv);
  f = CsvFile(ReadBytes(out));
  ASSERT_EQ(f.rows.size(), 9u);
  for (const std::vector<double>& row : f.rows)
    for (const double v : row) EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_NEAR(f.rows[8][1], 9.0, 1e-12);
  EXPECT_NEAR(f.rows[5][2], 3.5, 1e-12) << "6 m lies half-way between 3 m and 9 m";

  // One state: every line is that state.
  RowTable one(1);
  one(250, 1) = 2.0;
  one(2, 1) = 7.0;
  velmora::Export::WriteExport(out, one.View(), Columns(), velmora::Export::Header(), eExportBaseTime, 0.5, eExportFormatCsv);
  f = CsvFile(ReadBytes(out));
  ASSERT_EQ(f.rows.size(), 4u);
  EXPECT_EQ(f.rows[3][2], 7.0);
}

TEST(ExportWriter, HeaderTextsCannotAddLinesOrColumns) {
  ScratchFolder folder;
  RowTable lap(2);
  lap(250, 2) = 1.0;
  velmora::Export::Header header;
  header.applicationTitle = "Velmora";
  header.eventFilepath = "/events/a\r\n1,2,3\tb.evt";
  std::vector<velmora::Export::Column> columns = Columns();
  columns[2].name = "Speed\tover\r\nground";
  for (const int32_t format : {1, 2}) {
    SCOPED_TRACE(format);
    const std::string out = folder.File("h.txt");
    velmora::Export::WriteExport(out, lap.View(), columns, header, eExportBaseSegment, 0, format);
    const std::vector<std::string> lines = Lines(ReadBytes(out));
    const std::size_t header_lines = format == 1 ? 4 : 14;
    ASSERT_EQ(lines.size(), header_lines + (format == 1 ? 2 : 1) + 2);
    const std::string& names = lines[header_lines];
    if (format == 1) EXPECT_EQ(CsvRecord(names).size(), 3u) << names;
    else EXPECT_EQ(Split(names, '\t').size(), 3u) << names;
  }
}

}  // namespace
