// The results export: the writer, its two file formats and the engine's columns and header.
#include "control/ResultsExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "control/EngineSession.h"
#include "event/SimEvent.h"
#include "external/EngineServices.h"
#include "foundation/ChannelIndex.h"
#include "foundation/DataChannels.h"
#include "foundation/EngineLibrary.h"
#include "foundation/MServices.h"
#include "foundation/Positions.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "suspension/Suspension.h"
#include "track/Track.h"
#include "utilities/CFile.h"
#include "vehicle/Tyre.h"
#include "vehicle/TyreSet.h"

namespace velmora::Export {

namespace {

// Turns run results into a text file, either comma-separated or in the Pi Toolbox layout.
// ExportResults gathers columns, unit factors and header texts from the services and the session,
// then hands them to WriteExport, which checks the request, works out the number of lines and
// writes header, names and values. Values are written one line per state, or interpolated at even
// steps of time or distance. All text collects in the buffer of ExportFile, which writes to a
// temporary file and renames it over the path only in Commit, so a failed export leaves the
// earlier file in place.
constexpr const char* kSource = "StartMain.ExportResults";
constexpr std::string_view kCrLf = "\r\n";
// One MiB, so that a long export makes few write calls and the buffer stays bounded.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

/// The file being exported: a temporary file beside the path, flushed in large pieces, which takes the
/// path's place on Commit; dropped unless committed.
class ExportFile {
public:
  explicit ExportFile(const std::string& path) : path_(path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) Fail(platform::err::kPathFileAccessError, EISDIR);
    // The temporary file lies in the target's own folder because rename cannot move a file from
    // one file system to another.
    temp_ = folder + ".velmora-export-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) Fail(0, errno);
    // The file keeps the permissions of the one it replaces.
    mode_t mode = 0644;
    struct stat st {};
    // lstat looks at the path itself: a link is neither folder nor regular file here, so its
    // replacement gets 0644 and not the mode of the link's target.
    if (::lstat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) Fail(platform::err::kPathFileAccessError, EISDIR);
      if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    }
    // mkostemp makes the file with mode 0600, and fchmod sets the wanted mode exactly, without the
    // umask taking bits away.
    if (::fchmod(fd_, mode) != 0) Fail(0, errno);
    // The buffer is tested only after a whole value line, so it can pass the limit by one line;
    // the extra 64 KiB usually takes that up without a new allocation.
    buffer_.reserve(kFlushBytes + 65536);
  }
  ~ExportFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  }
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  std::string& Buffer() noexcept { return buffer_; }
  /// Writes the buffer out once it is large.
  void MaybeFlush() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  /// Writes everything, closes the file and puts it in the path's place (a link there is replaced,
  /// never followed).
  void Commit() {
    Flush();
    const int fd = fd_;
    // Forgotten before the close, so that the destructor does not close the same descriptor again
    // when close reports an error.
    fd_ = -1;
    if (::close(fd) != 0) Fail(0, errno);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail(0, errno);
    // Set only after the rename has succeeded; until then the destructor removes the temporary
    // file.
    committed_ = true;
  }

private:
  void Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
      // write may take only part of the data, so the loop moves on by what was taken and repeats
      // until nothing is left.
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(0, errno);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }
  // A number of 0 asks for the engine error to be chosen from the system error e; any other number
  // is raised as given.
  [[noreturn]] void Fail(int32_t number, int e) {
    if (number == 0) {
      switch (e) {
        case ENOENT:
        case ENOTDIR: number = platform::err::kPathNotFound; break;
        case EACCES:
        case EPERM:
        case EROFS: number = platform::err::kPermissionDenied; break;
        case ENOSPC:
        case EDQUOT: number = platform::err::kDiskFull; break;
        default: number = platform::err::kPathFileAccessError; break;
      }
    }
    platform::Raise(number, kSource, platform::StandardDescription(number) + ": " + path_ + " (" + std::strerror(e) + ")");
  }

  std::string path_;
  std::string temp_;
  std::string buffer_;
  int fd_ = -1;
  bool committed_ = false;
};

/// A number as the user's general text form writes it (15 significant digits, "E" exponent), with the
/// given decimal separator; no text is built.
void AppendNumber(std::string& out, double v, char separator) {
  // Negative zero compares equal to 0.0 as well, so it is written as "0" and not as "-0".
  if (v == 0.0) {
    out.push_back('0');
    return;
  }
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "Inf" : "-Inf";
    return;
  }
  char buf[40];
  // to_chars ignores the locale and writes a point, which the loop then swaps for the wanted
  // separator. Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as 0.3, and 1e20 as 1E+20.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  for (char* p = buf; p != res.ptr; ++p) {
    if (*p == 'e') *p = 'E';
    else if (*p == '.') *p = separator;
  }
  out.append(buf, res.ptr);
}

/// A text of the header on one line: line breaks (and, where TAB separates fields, TABs) become blanks,
/// so that no text can add a line or a column to the file. Written in the data files' code page.
std::string LineText(std::string_view text, bool tabSeparated) {
  std::string s(text);
  for (char& c : s)
    if (c == '\r' || c == '\n' || (tabSeparated && c == '\t')) c = ' ';
  // The blanks go in before the conversion; they replace single-byte characters, so the UTF-8 text
  // stays valid.
  return platform::Utf8ToCp1252(s);
}

/// A comma-separated record's text field: in double quotes, a quote inside doubled.
void AppendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  // The text 5" rim is written as "5"" rim", so a reader does not take the inner quote for the
  // field's end.
  for (const char c : LineText(text, false)) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendLine(std::string& out, std::string_view text) {
  out += text;
  out += kCrLf;
}

void WriteCsvHeader(std::string& out, const Header& h) {
  AppendLine(out, "' " + LineText(h.applicationTitle, false));
  AppendLine(out, "' Export date= " + LineText(h.date, false));
  AppendLine(out, "' Export time= " + LineText(h.time, false));
  AppendLine(out, "' Event file= " + LineText(h.eventFilepath, false));
  if (h.lapRun) AppendLine(out, "' Laptime= " + LineText(h.lapTimeText, false));
  if (h.toolHeader) {
    static constexpr const char* kCorners[] = {"FL", "FR", "RL", "RR"};
    AppendLine(out, "$ LENGTH = mm");
    // The radii are stored by position counted from ePosFL, so the order of kCorners must match
    // the order of the positions.
    for (std::size_t i = 0; i < 4; ++i)
      AppendLine(out, std::string("$ UNLOADED_TYRE_RADIUS_") + kCorners[i] + " = " + LineText(h.tyreRadii[i], false));
  }
}

void WriteToolboxHeader(std::string& out, const Header& h) {
  // Only the value passes through LineText; the TAB between key and value is added outside it and
  // so survives.
  const auto tab = [](const char* key, const std::string& value) { return std::string(key) + "\t" + LineText(value, true); };
  AppendLine(out, "PiToolboxASCIIDataSet");
  AppendLine(out, "");
  AppendLine(out, "{OutingInformation}");
  AppendLine(out, "{CarName}\tVelmora");
  AppendLine(out, tab("{DriverName}", h.applicationTitle));
  AppendLine(out, "{EngineTest}\tFalse");
  AppendLine(out, "{FirstLapNumber}\t1");
  AppendLine(out, "{OutingNumber}\t1");
  AppendLine(out, "{SessionNumber}\t1");
  bku::CFile file;
  AppendLine(out, tab("{TrackName}", file.ParseFileTitle(h.eventFilepath)));
  AppendLine(out, tab("{LongComment}", "Event file = " + h.eventFilepath));
  std::string comment = h.date + " " + h.time;
  if (h.lapRun) comment += "; Laptime =" + h.lapTimeText;
  AppendLine(out, tab("{ShortComment}", comment));
  AppendLine(out, "");
  AppendLine(out, "{ChannelBlock}");
}

/// The number of resampled lines: the whole steps up to the reference's last value.
int32_t StepCount(double last, double step) {
  // A reference that ends at 10.5 with a step of 2 gives 5 lines, at 2, 4, 6, 8 and 10.
  const double steps = std::floor(last / step);
  // Tested while still a double, because converting NaN or a number too large for int32_t is
  // undefined behaviour.
  if (std::isnan(steps) || steps > static_cast<double>(std::numeric_limits<int32_t>::max()))
    platform::Raise(platform::err::kOverflow, kSource,
                    "The export step gives more lines than an export can hold: the reference ends at " +
                        platform::NumberTextInvariant(last));
  return steps < 1.0 ? 0 : static_cast<int32_t>(steps);
}

}  // namespace

std::vector<int32_t> ColumnChannels(const platform::LongArray& exportChannels) {
  // Time, distance and speed lead every export in this order, whether or not they were asked for.
  std::vector<int32_t> channels = {ch::QTIS, ch::LDIS, ch::SP};
  if (exportChannels.Rank() == 1) {
    // Elements below index 1 are passed over even when the array has them. The leading three are
    // not added twice, but other repeats stay: a request for 50, SP, 50 adds two columns of
    // channel 50.
    for (int32_t i = 1; i <= exportChannels.UBound(); ++i) {
      if (i < exportChannels.LBound()) continue;
      const int32_t c = exportChannels(i);
      if (c != ch::QTIS && c != ch::LDIS && c != ch::SP) channels.push_back(c);
    }
  }
  return channels;
}

void WriteExport(const std::string& path, const ResultsView& results, const std::vector<Column>& columns,
                 const Header& header, int32_t base, double step, int32_t format) {
  // All the checks, and the line count, come before ExportFile is made, so a refused request
  // touches no file.
  if (format != eExportFormatCsv && format != eExportFormatToolbox)
    platform::Raise(platform::err::kInvalidPropertyValue, kSource,
                    "Unknown export format " + std::to_string(format) + ": 1 (comma-separated) or 2 (Pi Toolbox) expected");
  // Written as a negated condition so that NaN, for which every comparison is false, is refused
  // too. The segment base does not use the step.
  if (base != eExportBaseSegment && !(step > 0.0 && std::isfinite(step)))
    platform::Raise(platform::err::kInvalidPropertyValue, kSource,
                    "The export step must be a number above 0, not " + platform::NumberTextInvariant(step));
  const int32_t states = results.StateCount();
  if (states < 1)
    platform::Raise(platform::err::kSubscriptOutOfRange, kSource, "There are no results to export");
  for (const Column& c : columns)
    if (!results.HasChannel(c.channel))
      platform::Raise(platform::err::kSubscriptOutOfRange, kSource,
                      "The results hold no channel " + std::to_string(c.channel));
  // Any base other than distance takes time as its reference; for the segment base the reference
  // is not read.
  const int32_t reference = base == eExportBaseDistance ? ch::LDIS : ch::QTIS;
  if (base != eExportBaseSegment && !results.HasChannel(reference))
    platform::Raise(platform::err::kSubscriptOutOfRange, kSource,
                    "The results hold no channel " + std::to_string(reference));
  const int32_t lines = base == eExportBaseSegment ? states : StepCount(results.At(reference, states), step);

  ExportFile file(path);
  // A reference to the file's own buffer: Flush empties that string but keeps the object, so the
  // reference holds for the whole export.
  std::string& out = file.Buffer();
  const bool csv = format == eExportFormatCsv;
  if (csv) WriteCsvHeader(out, header);
  else WriteToolboxHeader(out, header);

  // Names, then units (text only).
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) out.push_back(csv ? ',' : '\t');
    if (csv) AppendQuoted(out, columns[k].name);
    else out += LineText(columns[k].name, true);
  }
  out += kCrLf;
  if (csv) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k > 0) out.push_back(',');
      AppendQuoted(out, columns[k].units);
    }
    out += kCrLf;
  }

  const char fieldSeparator = csv ? ',' : '\t';
  // In the comma-separated form the point is fixed, since a decimal comma would split a number
  // into two fields.
  const char decimalSeparator = csv ? '.' : platform::UserDecimalSeparator();
  // One value line between two rows at t (0: the first row, 1: the second).
  const auto writeLine = [&](const double* lo, const double* hi, double t) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (k > 0) out.push_back(fieldSeparator);
      const double a = results.Value(lo, columns[k].channel);
      // With a = 10, an upper value of 14 and t = 0.25 this gives 11. At t = 0 the upper row is
      // not read, so an infinite value there cannot turn the result into NaN. The unit factor is
      // applied after interpolating.
      const double v = t == 0.0 ? a : a + (results.Value(hi, columns[k].channel) - a) * t;
      AppendNumber(out, v * columns[k].factor, decimalSeparator);
    }
    out += kCrLf;
    file.MaybeFlush();
  };

  if (base == eExportBaseSegment) {
    for (int32_t s = 1; s <= states; ++s) {
      const double* row = results.Row(s);
      writeLine(row, row, 0.0);
    }
  } else if (states == 1) {
    // One state: nothing to interpolate between.
    const double* row = results.Row(1);
    for (int32_t k = 1; k <= lines; ++k) writeLine(row, row, 0.0);
  } else {
    int32_t i = 2;
    for (int32_t k = 1; k <= lines; ++k) {
      // Multiplied afresh for each line, so that rounding errors do not add up as they would in a
      // running sum.
      const double x = static_cast<double>(k) * step;
      while (i < states && x > results.At(reference, i)) ++i;
      const double lo = results.At(reference, i - 1);
      const double interval = results.At(reference, i) - lo;
      // Two states with the same reference value would divide by zero; t = 1 takes the later one.
      const double t = interval != 0.0 ? (x - lo) / interval : 1.0;
      writeLine(results.Row(i - 1), results.Row(i), t);
    }
  }
  file.Commit();
}

void ExportResults(EngineServices& services, EngineSession& session, const ResultsView& results,
                   const std::string& path, const platform::LongArray& exportChannels, bool toolHeader, int32_t base,
                   double step, int32_t format) {
  const auto say = [&services, &session](const std::string& text) {
    bku::CLog& log = services.StartupLog();
    // The log gets the text only when it has a file path; the status message is raised either way.
    if (!log.Filepath().empty()) log.AddEntry(text, bku::logNormal);
    session.RaiseStatusMessage(text);
  };
  say("Starting export to " + path);

  // The columns.
  const DataChannels& catalogue = services.Channels();
  const UnitsConverter& units = services.Units();
  std::vector<Column> columns;
  for (const int32_t c : ColumnChannels(exportChannels)) {
    const std::shared_ptr<DataChannel> channel = catalogue.Item(platform::Variant(c));
    Column column;
    column.channel = c;
    column.name = c == ch::QTIS ? "Time" : c == ch::LDIS ? "Distance" : channel->LongName();
    column.units = channel->UnitsName();
    // Results are kept in the engine's own units; WriteExport multiplies by this factor so that
    // the values fit the unit name in the heading.
    column.factor = units.CFactor(channel->UnitsType());
    columns.push_back(std::move(column));
  }

  // The header.
  Header header;
  header.applicationTitle = services.ApplicationName() + " " + EngineVersionText();
  header.date = platform::LocalDateText();
  header.time = platform::LocalTimeText();
  const SimEvent* event = session.CurrentEvent();
  if (event != nullptr) header.eventFilepath = event->Filepath();
  header.lapRun = session.RunMode() == kRunModeLap;
  if (header.lapRun && results.StateCount() > 0 && results.HasChannel(ch::QTIS)) {
    // The lap time stands in the track's last segment; results shorter than the track end earlier.
    int32_t last = event != nullptr ? event->TrackModule().SegmentCount() : 0;
    // With 500 segments but only 320 states, the time is read from state 320. Without an event the
    // last state is used as well.
    if (last < 1 || last > results.StateCount()) last = results.StateCount();
    header.lapTimeText = MServices::FormatLapTime(results.At(ch::QTIS, last));
  }
  header.toolHeader = toolHeader && format == eExportFormatCsv;
  if (header.toolHeader && results.StateCount() > 0) {
    // Only a comma-separated export with the tool header needs an event; other exports run without
    // one and leave the event path empty.
    if (event == nullptr) platform::Raise(91, kSource, "There is no current event to take the tyre radii from");
    platform::DoubleArray state(platform::Bounds{1, catalogue.Count()});
    for (int32_t position = ePosFL; position <= ePosRR; ++position) {
      const double camber = event->SuspensionModule().CamberSetup(position);
      const double radius = event->TyreSetModule().Tyres(position).LoadedRadius(0.0, 0.0, camber, state);
      header.tyreRadii[static_cast<std::size_t>(position - ePosFL)] = platform::NumberText(radius);
    }
  }

  // When this raises, the closing message below is not sent.
  WriteExport(path, results, columns, header, base, step, format);
  say("...Finished export");
}

platform::LongArray AllExportChannels(const EngineServices& services) {
  std::vector<int32_t> channels;
  // A channel is left out when its short name has "IMP_" anywhere in it, not just at the start, or
  // when it is not visible.
  for (const std::shared_ptr<DataChannel>& channel : services.Channels())
    if (channel->ShortName().find("IMP_") == std::string::npos && channel->IsVisible())
      channels.push_back(channel->Index());
  // The lower bound of 1 matches ColumnChannels, which reads from index 1; from 0 the first
  // channel would be lost.
  return platform::LongArray::FromVector(std::move(channels), 1);
}

}  // namespace velmora::Export
