// The report of a sweep: output folder and prefix, the removal of earlier outputs, the columns and the
// grid, each recorded run's values and export, the page of a two-parameter grid, and the report file.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "results/COutputChannel.h"
#include "results/COutputChannels.h"
#include "shell/Caught.h"
#include "shell/Services.h"
#include "sweeps/core/SweepControl.h"
#include "sweeps/core/SweepReport.h"

namespace velmoraui {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTitle = "Parameter Sweep";

// Uses lstat, which does not follow a symbolic link, so a link counts as a link whatever it points
// to. A path that does not exist gives false as well. Both places that delete files ask this
// first.
bool IsRegularNotLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

/// Whether a file name is one of this prefix's sweep outputs: "<stem> Run " with three or more digits, or
/// "<stem> Report", each ".csv" or ".txt".
bool IsSweepOutput(const std::string& name, const std::string& stem) {
  // The length test comes before the substr calls below: the name must hold the stem and a
  // four-character extension without the two overlapping.
  if (name.rfind(stem, 0) != 0 || name.size() < stem.size() + 4) return false;
  const std::string ext = name.substr(name.size() - 4);
  if (ext != ".csv" && ext != ".txt") return false;
  // What is left between stem and extension decides. With the stem "Oval Sweep", "Oval Sweep Run
  // 012.csv" leaves " Run 012" and is accepted, while " Run 12" has too few digits and " Run 012b"
  // a character that is not a digit.
  const std::string middle = name.substr(stem.size(), name.size() - stem.size() - 4);
  if (middle == " Report") return true;
  if (middle.rfind(" Run ", 0) != 0) return false;
  const std::string digits = middle.substr(5);
  return digits.size() >= 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Drops folder and extension, so "/events/Oval.evt" gives "Oval"; an empty path gives an empty
// title.
std::string FileTitle(const std::string& path) {
  if (path.empty()) return std::string();
  return fs::path(path).stem().string();
}

// Pads to at least three digits: 7 gives "007" and 1234 stays "1234". IsSweepOutput recognises
// earlier exports by this form, so the two must change together.
std::string RunNumber(int32_t run) {
  std::string n = std::to_string(run);
  while (n.size() < 3) n.insert(n.begin(), '0');
  return n;
}

// Takes one metric bit; whatever is not minimum, maximum or mean is answered with the standard
// deviation. That is the sample form, divided by n - 1: for 2, 4, 6 the mean is 4, the squares add
// up to 8, and the root of 8 / 2 is 2. No values give 0, and so does the deviation of a single
// value.
double Statistic(const std::vector<double>& xs, int32_t bit) {
  if (xs.empty()) return 0;
  if (bit == eMetricMin) return *std::min_element(xs.begin(), xs.end());
  if (bit == eMetricMax) return *std::max_element(xs.begin(), xs.end());
  double sum = 0;
  for (double x : xs) sum += x;
  const double mean = sum / static_cast<double>(xs.size());
  if (bit == eMetricMean) return mean;
  if (xs.size() < 2) return 0;
  double sq = 0;
  for (double x : xs) sq += (x - mean) * (x - mean);
  return std::sqrt(sq / static_cast<double>(xs.size() - 1));
}

}  // namespace

// --- grid ------------------------------------------------------------------------------------------------

void SweepGridModel::Reshape(int32_t r, int32_t c, int32_t fr, int32_t fc) {
  rows = r;
  cols = c;
  fixedRows = fr;
  fixedCols = fc;
  // Cells are stored row after row and all start empty, so a reshape loses the old text and the
  // caller has to write the headings again.
  cells.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), std::string());
}

const std::string& SweepGridModel::Cell(int32_t r, int32_t c) const {
  if (r < 0 || c < 0 || r >= rows || c >= cols)
    platform::Raise(platform::err::kSubscriptOutOfRange, "SweepGrid.Cell", "No cell (" + std::to_string(r) + ", " + std::to_string(c) + ")");
  return cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
}

void SweepGridModel::SetCell(int32_t r, int32_t c, std::string text) {
  // Goes through Cell for its bounds check, so a position outside the grid raises here too.
  // Casting const away is allowed because this method runs on a grid that is not const.
  const_cast<std::string&>(Cell(r, c)) = std::move(text);
}

// --- report ----------------------------------------------------------------------------------------------

bool CSweepReport::Recorded(int32_t run) const {
  // The range tests come first and keep the index within recorded_. Value and Text both rely on
  // this check before they touch their own arrays.
  return run >= 1 && run <= totalRuns_ && recorded_[static_cast<std::size_t>(run - 1)] != 0;
}

// Values lie run after run, one per column: with 3 columns, run 2 column 3 is element 1 * 3 + 2 =
// 5. A run not recorded, or an unknown column, reads as 0, so ask Recorded where the difference
// matters.
double CSweepReport::Value(int32_t run, int32_t column) const {
  if (!Recorded(run) || column < 1 || column > ColumnCount()) return 0;
  return values_[static_cast<std::size_t>(run - 1) * headers_.size() + static_cast<std::size_t>(column - 1)];
}

const std::string& CSweepReport::Text(int32_t run, int32_t column) const {
  // Static because a reference to it is returned and must stay valid after the call.
  static const std::string empty;
  if (!Recorded(run) || column < 1 || column > ColumnCount()) return empty;
  return texts_[static_cast<std::size_t>(run - 1) * headers_.size() + static_cast<std::size_t>(column - 1)];
}

// Starts from the last gear, so a difference between the end and the start of the lap counts as a
// change. For 2, 3, 3 the first 2 differs from the final 3 and the next 3 differs from 2, which
// makes 2 changes.
int32_t CSweepReport::GearChanges(const std::vector<double>& gears) {
  if (gears.empty()) return 0;
  int32_t changes = 0;
  double previous = gears.back();
  for (double g : gears) {
    if (g != previous) ++changes;
    previous = g;
  }
  return changes;
}

// The order of the steps matters: the columns must be known before the size check and the storage,
// and the grid takes its headings from the columns. An exception from any step ends in the catch
// block, which passes its text to context.problem and returns false.
bool CSweepReport::ReportInit(int32_t totalRuns, int32_t dimensions, const std::vector<CSweepControl*>& sweep,
                              const SweepReportContext& context) {
  try {
    // Cleared before anything can return early. An empty prefix tells ReportUpdate and WriteReport
    // to write no files, and an empty list keeps Discard away from the files of the sweep before.
    prefix_.clear();
    written_.clear();
    if (exportResults_ || saveReport_) {
      if (outputFolder_.empty() || !fs::path(outputFolder_).is_absolute()) {
        context.warn("Unable to write sweep output files since output folder is invalid.", "SweepReport.ReportInit");
        return false;
      }
      std::string folder;
      // When no unique subfolder results, the output folder itself is used.
      if (uniqueSubFolders_ && platform::IsFolder(outputFolder_)) folder = Services::UniqueFolderMake(outputFolder_, "Sweep");
      if (folder.empty()) folder = outputFolder_;
      std::error_code ec;
      // One missing level is made, as the folder's parent must exist.
      if (!platform::IsFolder(folder)) fs::create_directory(folder, ec);
      // The error code of the creation is not looked at; whether the folder exists now is what
      // decides.
      if (!platform::IsFolder(folder)) {
        context.warn("Unable to write sweep output files since output folder is invalid.", "SweepReport.ReportInit");
        return false;
      }
      if (folder.back() != '/') folder += '/';
      const std::string stem = FileTitle(context.eventPath ? context.eventPath() : std::string()) + " Sweep";
      // Earlier outputs of this event: named exactly, regular files directly in the folder, no links.
      std::vector<std::string> old;
      // Matches are collected first and deleted later, so that the question can list them and the
      // folder does not change while it is being read.
      for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (IsSweepOutput(name, stem) && IsRegularNotLink(entry.path().string())) old.push_back(entry.path().string());
      }
      std::sort(old.begin(), old.end());
      if (!old.empty()) {
        if (context.quiet) {
          if (!context.replaceExisting) {
            context.warn("Earlier sweep output files are in the way: " + old.front() + (old.size() > 1 ? " and others" : ""),
                         "SweepReport.ReportInit");
            return false;
          }
        } else {
          std::string prompt = "Existing output files found:\r\n\r\n";
          for (const std::string& f : old) prompt += f + "\r\n";
          prompt += "\r\nFiles will be deleted. Continue?";
          // An answer of 2, or having no question box at all, stops the sweep before anything is
          // deleted. Any other answer lets the deletion go ahead.
          if (!context.ask || context.ask(prompt, 33, kTitle) == 2) return false;
        }
        // Each file is tested again because it may have been replaced while the question was open.
        for (const std::string& f : old)
          if (IsRegularNotLink(f)) ::unlink(f.c_str());
      }
      // For the event "Oval.evt" and the folder "/out/" the prefix is "/out/Oval Sweep", and run 7
      // exported as csv becomes "/out/Oval Sweep Run 007.csv".
      prefix_ = folder + stem;
    }
    // The channels of the export, the special values and the statistics come from the catalogue.
    if (channels_ == nullptr && ((exportResults_ && !exportAll_) || specials_ != 0 || reportMetrics_))
      platform::Raise(91, "SweepReport.ReportInit", "No channel catalogue");
    // Names are turned into channel indices once here, and each run's export reuses the list. When
    // every slot is empty, the channel "SP" is put in, so a selective export has at least one
    // channel.
    exportIndices_.clear();
    if (exportResults_ && !exportAll_) {
      for (std::size_t i = 1; i < exportChannels_.size(); ++i)
        if (!exportChannels_[i].empty()) exportIndices_.push_back(channels_->Item(exportChannels_[i])->Index());
      if (exportIndices_.empty()) exportIndices_.push_back(channels_->Item("SP")->Index());
    }
    headers_.clear();
    units_.clear();
    unitsClasses_.clear();
    // Keeps the three column vectors the same length; an index into one is used for the others.
    auto column = [&](std::string header, std::string units, int32_t cls) {
      headers_.push_back(std::move(header));
      units_.push_back(std::move(units));
      unitsClasses_.push_back(cls);
    };
    // The order of these columns is a contract with RunResults, which stores its values by
    // position alone. A column added or moved here needs the same change there.
    if (reportLaptime_) column("Lap time", "sec", 23);
    if (specials_ & eSpecialLimiterTime) column("Lim time", "sec", 23);
    if (specials_ & eSpecialGearChanges) column("Gear chg", "-", 1);
    if (specials_ & eSpecialTopGearRpm) column("Top RPM", "-", 1);
    if (reportMetrics_) {
      // The mask is tested bit by bit in this order: a mask of 5 adds "_min" and then "_mean".
      static const std::pair<int32_t, const char*> suffixes[] = {{1, "_min"}, {2, "_max"}, {4, "_mean"}, {8, "_sd"}};
      for (int32_t i = 1; i <= kSlots; ++i) {
        if (reportChannels_[i].empty() || reportMetricsList_[i] == 0) continue;
        const auto channel = channels_->Item(reportChannels_[i]);
        std::string unitsName = channel->UnitsName();
        if (unitsName.empty()) unitsName = "-";
        for (const auto& [bit, suffix] : suffixes)
          if (reportMetricsList_[i] & bit) column(reportChannels_[i] + suffix, unitsName, channel->UnitsType());
      }
    }
    // The report holds a number and a text a run and column (a run's record at the least): refused before
    // anything is allocated where that would ask for memory by the gigabyte.
    const double cells = static_cast<double>(std::max(totalRuns, 0)) *
                         static_cast<double>(std::max<std::size_t>(headers_.size(), 1));
    // The product is formed in double, so it cannot overflow an integer before the test. 2,000,000
    // runs with 6 columns make 12,000,000 cells and are refused; with no columns, each run still
    // counts as one.
    if (cells > static_cast<double>(kMaxReportCells))
      platform::Raise(platform::err::kOverflow, "",
                      "The sweep of " + std::to_string(totalRuns) + " runs would report " + platform::NumberText(cells) +
                          " values, more than the " + std::to_string(kMaxReportCells) + " a report can hold");
    totalRuns_ = std::max(totalRuns, 0);
    dimensions_ = dimensions;
    values_.assign(static_cast<std::size_t>(totalRuns_) * headers_.size(), 0.0);
    texts_.assign(values_.size(), std::string());
    recorded_.assign(static_cast<std::size_t>(totalRuns_), 0);
    page_ = 0;

    // What the graph feed needs of each dimension: its steps (a file list's by number) and its position.
    selection_ = -1;
    selectionIsRow_ = false;
    // Both dimensions are rebuilt each time, so a sweep over one parameter leaves an empty second
    // entry instead of the last sweep's.
    for (std::size_t d = 0; d < graphDims_.size(); ++d) {
      GraphDimension g;
      if (static_cast<int32_t>(d) < dimensions && d < sweep.size() && sweep[d] != nullptr) {
        const CSweepControl& c = *sweep[d];
        g.count = c.Count();
        g.name = c.Param() ? c.Param()->Name() : std::string();
        g.unitsClass = c.Param() ? c.Param()->UnitsType() : 0;
        g.sweepType = c.SweepType();
        const bool range = g.sweepType == eSweepTypeRealRange || g.sweepType == eSweepTypeWholeRange;
        // A range contributes its actual step values; any other sweep type has no numeric scale
        // and uses 1, 2, 3 and so on.
        for (int32_t i = 1; i <= g.count; ++i) g.steps.push_back(range ? c.StepValue(i).ToDouble() : i);
      }
      graphDims_[d] = std::move(g);
    }

    const int32_t columns = ColumnCount();
    CSweepControl& first = *sweep.at(0);
    auto unitsOf = [](const CSweepControl& d) {
      const std::string u = d.Param() ? d.Param()->UnitsName() : std::string();
      return u.empty() ? std::string("-") : u;
    };
    if (dimensions == 1) {
      const int32_t n = first.Count();
      // Two heading rows (names and units) and one label column surround the values, so run i
      // stands in row i + 1. Five steps and 3 columns give a grid of 7 by 4.
      grid_.Reshape(n + 2, columns + 1, 2, 1);
      grid_.mergeFixed = false;
      grid_.SetCell(0, 0, first.Param()->Name());
      grid_.SetCell(1, 0, unitsOf(first));
      for (int32_t c = 1; c <= columns; ++c) {
        grid_.SetCell(0, c, headers_[static_cast<std::size_t>(c - 1)]);
        grid_.SetCell(1, c, units_[static_cast<std::size_t>(c - 1)]);
      }
      const std::vector<std::string> labels = first.StepLabels();
      for (int32_t i = 1; i <= n; ++i) grid_.SetCell(i + 1, 0, labels[static_cast<std::size_t>(i - 1)]);
    } else {
      CSweepControl& second = *sweep.at(1);
      const int32_t m = first.Count();
      const int32_t n = second.Count();
      // The first parameter runs down and the second across, which leaves room for only one report
      // column at a time; the page picks it. With 3 and 4 steps the grid is 5 by 5.
      grid_.Reshape(m + 2, n + 1, 2, 1);
      grid_.mergeFixed = true;
      grid_.SetCell(0, 0, first.Param()->Name());
      grid_.SetCell(1, 0, unitsOf(first));
      const std::string secondUnits = second.Param()->UnitsName();
      const std::vector<std::string> across = second.StepLabels();
      for (int32_t j = 1; j <= n; ++j) {
        grid_.SetCell(0, j, second.Param()->Name() + (secondUnits.empty() ? "" : " (" + secondUnits + ")"));
        grid_.SetCell(1, j, across[static_cast<std::size_t>(j - 1)]);
      }
      const std::vector<std::string> down = first.StepLabels();
      for (int32_t i = 1; i <= m; ++i) grid_.SetCell(i + 1, 0, down[static_cast<std::size_t>(i - 1)]);
      // When the columns are the same as in the last sweep, the chosen page is kept; otherwise the
      // first one is selected.
      if (pages_.items != headers_) {
        pages_.items = headers_;
        pages_.selected = headers_.empty() ? -1 : 0;
      }
      // The selection counts from 0 and pages count from 1. The texts were emptied above, so this
      // call sets the page and leaves the value cells blank.
      if (!headers_.empty()) SetReportPage(pages_.selected + 1);
    }
    // A new sweep starts on an empty graph at the full view, whatever the last one was zoomed to.
    if (graph_ != nullptr && graphResults_) graph_->Reset();
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    if (context.problem) context.problem("The sweep report could not be prepared: " + e.Description());
    return false;
  }
}

// Fills the run's row from left to right, each put moving one column on, in the order ReportInit
// laid the columns out. The run is marked as recorded only at the very end, so if a channel lookup
// raises halfway, the partial row stays hidden behind Recorded.
void CSweepReport::RunResults(const platform::DoubleArray& results, int32_t run, const SweepReportContext& context) {
  const int32_t columns = ColumnCount();
  if (columns == 0) return;
  const int32_t states = results.UBound(2);
  // Without any state there is nothing to measure; the run stays unrecorded and its cells remain
  // blank.
  if (states < 1) return;
  const std::size_t row = static_cast<std::size_t>(run - 1) * static_cast<std::size_t>(columns);
  std::size_t k = 0;
  auto put = [&](double value, std::string text) {
    values_[row + k] = value;
    texts_[row + k] = std::move(text);
    ++k;
  };
  // Collects one channel over all states. States count from 1 and the vector from 0, so two series
  // fetched this way can be compared element by element.
  auto channel = [&](const char* name) {
    std::vector<double> xs;
    const int32_t index = channels_->Item(name)->Index();
    for (int32_t s = 1; s <= states; ++s) xs.push_back(results(index, s));
    return xs;
  };
  if (reportLaptime_) {
    const double lap = context.lapTime();
    put(lap, platform::FormatNumber(lap, "0.000"));
  }
  if (specials_ & eSpecialLimiterTime) {
    const std::vector<double> qti = channel("QTI");
    const std::vector<double> lmt = channel("LMT");
    // Adds up QTI over the states where LMT is above 0: with QTI 0.01, 0.01, 0.02 and LMT 0, 1, 1
    // the result is 0.03.
    double t = 0;
    for (std::size_t i = 0; i < qti.size(); ++i)
      if (lmt[i] > 0) t += qti[i];
    put(t, platform::FormatNumber(t, "0.000"));
  }
  if (specials_ & eSpecialGearChanges) {
    const double n = GearChanges(channel("GE"));
    put(n, platform::FormatNumber(n, "0"));
  }
  if (specials_ & eSpecialTopGearRpm) {
    const std::vector<double> gears = channel("GE");
    const std::vector<double> rpm = channel("RPM");
    const double top = context.topGear ? context.topGear() : 0;
    // Stays 0 when no state is in the top gear.
    double best = 0;
    for (std::size_t i = 0; i < gears.size(); ++i)
      if (gears[i] == top) best = std::max(best, rpm[i]);
    put(best, platform::FormatNumber(best, "0"));
  }
  if (reportMetrics_) {
    for (int32_t i = 1; i <= kSlots; ++i) {
      if (reportChannels_[i].empty() || reportMetricsList_[i] == 0) continue;
      const auto ch = channels_->Item(reportChannels_[i]);
      std::vector<double> xs;
      for (int32_t s = 1; s <= states; ++s) xs.push_back(results(ch->Index(), s));
      // These bits must keep the order of the suffixes in ReportInit, and the slots skipped above
      // must be the same ones skipped there; otherwise values land under the wrong heading.
      for (int32_t bit : {1, 2, 4, 8}) {
        if (!(reportMetricsList_[i] & bit)) continue;
        const double stat = Statistic(xs, bit);
        put(context.unitsValue(stat, ch->UnitsType()), context.unitsText(stat, ch->UnitsType()));
      }
    }
  }
  recorded_[static_cast<std::size_t>(run - 1)] = 1;
}

// Values come first, then the grid and the graph, and the export last, so a failed export does not
// take back a result that was already recorded.
void CSweepReport::ReportUpdate(int32_t index, const std::vector<CSweepControl*>& sweep, const SweepReportContext& context) {
  try {
    if (index < 1 || index > totalRuns_) platform::Raise(platform::err::kSubscriptOutOfRange, "", "No run " + std::to_string(index));
    RunResults(context.results(), index, context);
    // With no report columns RunResults returns before it marks the run, so the mark is set here.
    // A run that has columns but no states is left unmarked.
    if (!recorded_[static_cast<std::size_t>(index - 1)] && ColumnCount() == 0) recorded_[static_cast<std::size_t>(index - 1)] = 1;
    if (dimensions_ == 1) {
      graphDims_[0].position = index;
      for (int32_t c = 1; c <= ColumnCount(); ++c) grid_.SetCell(index + 1, c, Text(index, c));
    } else {
      graphDims_[0].position = sweep.at(0)->Position();
      graphDims_[1].position = sweep.at(1)->Position();
      // Only the page on view is written to the grid; the other columns wait in texts_ until
      // SetReportPage shows them. Step 1 of the first parameter stands in row 2, below the two
      // heading rows.
      if (page_ > 0) grid_.SetCell(sweep.at(0)->Position() + 1, sweep.at(1)->Position(), Text(index, page_));
    }
    RefreshGraph();
    if (!prefix_.empty() && exportResults_) {
      const std::string path = prefix_ + " Run " + RunNumber(index) + "." + context.exportExtension;
      if (context.status) context.status("Starting export to " + path + "...");
      // Noted before the export starts, so that Discard also removes a file left behind by an
      // export that failed partway.
      written_.push_back(path);
      context.exportRun(path, exportAll_ ? nullptr : &exportIndices_);
      if (context.status) context.status("...Finished export");
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    if (context.problem) context.problem("Run " + std::to_string(index) + " was not recorded or exported whole: " + e.Description());
  }
}

void CSweepReport::NoteRun(int32_t index, const std::vector<CSweepControl*>& sweep, const std::string& why) {
  try {
    if (dimensions_ == 1) {
      // A sweep without report columns has no cell for the reason, and an index past the last row
      // is ignored. The reason goes into the grid alone: the run is not marked as recorded, so the
      // report file shows empty fields for it.
      if (grid_.cols > 1 && index + 1 < grid_.rows) grid_.SetCell(index + 1, 1, why);
    } else {
      grid_.SetCell(sweep.at(0)->Position() + 1, sweep.at(1)->Position(), why);
    }
  } catch (const std::exception& e) {
    LogCaught("CSweepReport.NoteRun", e);
  }
}

// Redraws the value cells by counting runs row by row, which holds because the second parameter
// changes fastest. With 4 steps across, run 6 is the second step of both parameters and stands in
// row 3, column 2. The page is remembered even when there is nothing to redraw.
void CSweepReport::SetReportPage(int32_t page) {
  page_ = page;
  if (page <= 0 || dimensions_ != 2) return;
  int32_t run = 1;
  for (int32_t r = 2; r < grid_.rows; ++r)
    for (int32_t c = 1; c < grid_.cols; ++c) grid_.SetCell(r, c, Text(run++, page));
  RefreshGraph();
}

std::string CSweepReport::ReportPath() const { return prefix_ + " Report." + (saveCsv_ ? "csv" : "txt"); }

void CSweepReport::WriteReport(std::time_t start, const std::vector<CSweepControl*>& sweep, const SweepReportContext& context) {
  // The prefix is also set when only the per-run exports are wanted, and saveReport_ is not
  // consulted here, so the caller decides whether a report is due.
  if (prefix_.empty()) return;
  try {
    const bool csv = saveCsv_;
    std::string out;
    bool lineStart = true;
    // The separator is written before a field, except for the first on a line, so no line ends in
    // a stray one. In csv a text is quoted and its inner quotes doubled: a"b becomes "a""b".
    auto text = [&](const std::string& t) {
      if (!lineStart) out += csv ? "," : "\t";
      lineStart = false;
      if (csv) {
        std::string q = "\"";
        for (char ch : t) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += q + "\"";
      } else {
        out += t;
      }
    };
    auto number = [&](double v) {
      if (!lineStart) out += csv ? "," : "\t";
      lineStart = false;
      // The csv form takes the invariant number text, since a decimal comma would read as the
      // start of a new field.
      out += csv ? platform::NumberTextInvariant(v) : platform::NumberText(v);
    };
    // A run never recorded has empty fields, not 0.
    auto value = [&](int32_t run, int32_t column) {
      if (Recorded(run)) {
        number(Value(run, column));
      } else {
        // The separator is still written, which keeps the later columns of the line in place.
        if (!lineStart) out += csv ? "," : "\t";
        lineStart = false;
      }
    };
    auto end = [&] {
      out += "\r\n";
      lineStart = true;
    };
    auto stamp = [](std::time_t t) {
      std::tm tm{};
      localtime_r(&t, &tm);
      char buf[32];
      std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
      return std::string(buf);
    };
    text("Velmora Parameter Sweep Report");
    end();
    text("Velmora Version");
    text(context.applicationTitle);
    end();
    text("Event file");
    text(context.eventPath ? context.eventPath() : std::string());
    end();
    text("Sweep started");
    text(stamp(start));
    end();
    text("Sweep ended");
    text(stamp(context.clock ? context.clock() : std::time(nullptr)));
    end();
    end();
    text("Parameter count");
    number(dimensions_);
    end();
    for (int32_t i = 1; i <= dimensions_; ++i) {
      const CSweepControl& d = *sweep.at(static_cast<std::size_t>(i - 1));
      const std::string label = dimensions_ == 1 ? "Parameter" : "Parameter " + std::to_string(i);
      const std::string units = d.Param()->UnitsName();
      text(label + " name");
      text(d.Param()->Name());
      end();
      text(label + " units");
      text(units.empty() ? "-" : units);
      end();
      text(label + " summary");
      text(d.Description());
      end();
      if (d.SweepType() == eSweepTypeModuleFiles || d.SweepType() == eSweepTypeComponentFiles) {
        const char* word = d.SweepType() == eSweepTypeModuleFiles ? " file " : " component ";
        for (int32_t j = 1; j <= d.Count(); ++j) {
          text(label + word + std::to_string(j));
          text(d.StepString(j, false));
          end();
        }
      }
    }
    const int32_t columns = ColumnCount();
    if (dimensions_ == 1) {
      const CSweepControl& d = *sweep.at(0);
      const std::string units = d.Param()->UnitsName();
      end();
      text(d.Param()->Name());
      for (const std::string& h : headers_) text(h);
      end();
      text(units.empty() ? "-" : units);
      for (const std::string& u : units_) text(u);
      end();
      for (int32_t j = 1; j <= d.Count(); ++j) {
        text(d.StepString(j, true));
        for (int32_t c = 1; c <= columns; ++c) value(j, c);
        end();
      }
    } else {
      const CSweepControl& a = *sweep.at(0);
      const CSweepControl& b = *sweep.at(1);
      const int32_t m = a.Count();
      const int32_t n = b.Count();
      // Each report column gets a table of its own, with the first parameter down and the second
      // across, as in the grid.
      for (int32_t j = 1; j <= columns; ++j) {
        end();
        text("Metric table " + std::to_string(j));
        end();
        text("Metric name");
        text(headers_[static_cast<std::size_t>(j - 1)]);
        end();
        text("Metric units");
        text(units_[static_cast<std::size_t>(j - 1)]);
        end();
        text(a.Param()->Name());
        text(b.Param()->Name());
        end();
        text("-");
        for (int32_t k = 1; k <= n; ++k) text(b.StepString(k, true));
        end();
        for (int32_t l = 1; l <= m; ++l) {
          text(a.StepString(l, true));
          // Turns the table position back into a run number, by the same order SetReportPage uses:
          // with n = 4, row 2 and column 3 give run 1 * 4 + 3 = 7.
          for (int32_t k = 1; k <= n; ++k) value((l - 1) * n + k, j);
          end();
        }
      }
    }
    const std::string path = ReportPath();
    platform::WriteFileAtomically(path, platform::Utf8ToCp1252(out));
    // Listed only once the write has succeeded, so written_ never names a report that was not
    // made.
    written_.push_back(path);
  } catch (...) {
    // Unlike ReportUpdate, this passes the failure on to the caller with the source name added.
    platform::Reraise("SweepReport.WriteReport");
  }
}

// Empties the results but keeps the layout: columns, headings, step labels and prefix stay as
// ReportInit made them.
void CSweepReport::Discard() {
  for (const std::string& f : written_)
    if (IsRegularNotLink(f)) ::unlink(f.c_str());
  written_.clear();
  std::fill(recorded_.begin(), recorded_.end(), 0);
  std::fill(values_.begin(), values_.end(), 0.0);
  std::fill(texts_.begin(), texts_.end(), std::string());
  // Starts behind the fixed rows and columns, so only value cells are blanked.
  for (int32_t r = grid_.fixedRows; r < grid_.rows; ++r)
    for (int32_t c = grid_.fixedCols; c < grid_.cols; ++c) grid_.SetCell(r, c, std::string());
}

}  // namespace velmoraui
