/*
 * Holds the one or two dimensions of a sweep together with its report setup, and moves them to and
 * from two kinds of file. A parameter set carries the dimensions alone, while the project's
 * settings file carries the report setup as well; both pass through the same StreamWrite and
 * StreamRead, told apart by withReport. Reading builds separate objects first and takes them over
 * at the end. SettingsRead must come before SettingsWrite, because it records the folder and
 * whether the file found there may be replaced.
 */
#include "sweeps/core/SweepSetup.h"

#include <filesystem>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "sweeps/core/SweepFields.h"
#include "utilities/CFileStream.h"

namespace velmoraui {
namespace {

constexpr int32_t kInvalidDimension = 380;

// Keeps the fields of the two dimensions apart in one stream: dimension 2 stores its name under
// "P2 PARAM NAME".
std::string Prefix(int32_t i) { return "P" + std::to_string(i) + " "; }

// Adds a slash only where the folder lacks one. An empty folder gives the bare name, which is then
// relative to the working directory.
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

SweepSetup::SweepSetup(const CSweepParams* catalogue, const COutputChannels* channels)
    : catalogue_(catalogue), first_(catalogue), second_(catalogue), report_(channels) {}

// Other counts are ignored without notice. Going from 2 to 1 leaves the second dimension as it
// was, so going back finds it again.
void SweepSetup::SetDimensionCount(int32_t count) {
  if (count == 1 || count == 2) count_ = count;
}

// Writes only the dimensions in use. On false the stream already holds the count and perhaps the
// first dimension, so callers must drop it, as DataWrite and SettingsWrite do.
bool SweepSetup::StreamWrite(bku::CFileStream& fs, bool withReport) const {
  try {
    fs.AddField("PARAM COUNT", platform::Variant(count_));
    for (int32_t i = 1; i <= count_; ++i)
      if (!Slot(i).StreamWrite(fs, Prefix(i))) return false;
    if (withReport) report_.StreamWrite(fs);
    return true;
  } catch (...) {
    platform::Reraise("ParameterSweep.StreamWrite");
  }
}

// An unfit dimension ends differently by kind: a parameter set is refused with an exception,
// whereas settings are taken over and the result is false.
bool SweepSetup::StreamRead(bku::CFileStream& fs, bool withReport, const std::string& file) {
  try {
    // Kept as a double for the check, so that 1.5 is refused instead of being cut to 1.
    const double count = sweepfields::Number(fs, "PARAM COUNT", file);
    if (count != 1 && count != 2)
      platform::Raise(kInvalidDimension, "", "Invalid sweep dimension: " + platform::NumberText(count) + sweepfields::InFile(file));
    const int32_t n = static_cast<int32_t>(count);
    CSweepControl a(catalogue_);
    CSweepControl b(catalogue_);
    a.StreamRead(fs, Prefix(1), file);
    if (n == 2) b.StreamRead(fs, Prefix(2), file);
    if (!withReport) {
      // A parameter set is refused whole where a dimension is not one the window could sweep (a parameter
      // this program does not know, an empty list, a step against its range), before the set-up changes.
      std::string problems;
      // Goes through both dimensions before raising, so one message names every problem.
      for (int32_t i = 1; i <= n; ++i) {
        const CSweepControl& d = i == 1 ? a : b;
        std::string why;
        if (d.IsValid(why)) continue;
        // An unknown parameter leaves Param() null, so its name is fetched from the stream again
        // for the message. Where the name is empty too, the reason from IsValid stands.
        const std::string name = sweepfields::Text(fs, Prefix(i) + "PARAM NAME", file);
        if (d.Param() == nullptr && !name.empty())
          why = "The field " + Prefix(i) + "PARAM NAME holds \"" + name + "\", which is no parameter a sweep can vary\r\n";
        problems += "Parameter " + std::to_string(i) + ": " + why;
      }
      if (!problems.empty())
        platform::Raise(platform::err::kInvalidPropertyValue, "",
                        "The parameter set cannot be swept" + sweepfields::InFile(file) + ":\r\n" + problems);
    }
    // Read into a copy, so a bad report field throws before the dimensions or report_ change.
    CSweepReport report = report_;
    if (withReport) report.StreamRead(fs, file);
    // Everything was read: the set-up takes it, the report setup also when a dimension is not valid.
    count_ = n;
    first_ = std::move(a);
    // With one dimension read, the second keeps its earlier content and is left out of the
    // validity result.
    if (n == 2) second_ = std::move(b);
    // Passing the setup as text carries over only what the text form holds, so report_ keeps the
    // report of its last sweep.
    if (withReport) report_.SetState(report.State());
    return first_.IsValid() && (n == 1 || second_.IsValid());
  } catch (...) {
    platform::Reraise("ParameterSweep.StreamRead");
  }
}

bool SweepSetup::DataRead(const std::string& path) {
  try {
    const std::string text = sweepfields::ReadFileText(path);
    bku::CFileStream fs = sweepfields::VersionedStream(kSetVersion, text, CSweepControl::kIncompatibleVersion, "ParameterSweep", path);
    return StreamRead(fs, false, path);
  } catch (...) {
    platform::Reraise("ParameterSweep.DataRead");
  }
}

bool SweepSetup::DataWrite(const std::string& path) const {
  bku::CFileStream fs;
  fs.Initialise(kSetVersion, std::vector<std::string>{});
  if (!StreamWrite(fs, false)) return false;
  return fs.FileWrite(path, false);
}

// A missing file is no failure: the result stays true and the present values remain.
bool SweepSetup::SettingsRead(const std::string& folder) {
  settingsFolder_ = folder;
  settingsKept_.clear();
  bool ok = true;
  const std::string path = InFolder(folder, kSettingsFileName);
  if (platform::IsRegularFile(path)) {
    try {
      const std::string text = sweepfields::ReadFileText(path);
      bku::CFileStream fs = sweepfields::VersionedStream(kSettingsVersion, text, CSweepControl::kIncompatibleVersion, "ParameterSweep", path);
      // False here means the file was readable but a dimension is not valid. settingsKept_ stays
      // empty, so SettingsWrite may still replace the file.
      ok = StreamRead(fs, true, path);
    } catch (...) {
      ok = false;
      // A non-empty text also acts as the lock that makes SettingsWrite refuse, until the next
      // SettingsRead clears it.
      settingsKept_ = "The sweep settings file " + path + " could not be read, so the sweep starts from its defaults; the "
                      "file is kept as it is and not replaced when the sweep window closes.\r\n\r\n" +
                      platform::CurrentError().Description();
    }
  }
  // Runs after a failed read too. For the folder "runs" the default becomes "runs/SweepOutput"; a
  // folder already set is kept.
  if (report_.OutputFolder().empty()) report_.SetOutputFolder(InFolder(folder, "SweepOutput"));
  report_.SetGraphResults(true);
  return ok;
}

// Exceptions are turned into why and false, so the caller needs no handler of its own.
bool SweepSetup::SettingsWrite(std::string& why) const {
  why.clear();
  if (settingsFolder_.empty()) {
    why = "No project folder is known for the sweep settings";
    return false;
  }
  const std::string path = InFolder(settingsFolder_, kSettingsFileName);
  if (!settingsKept_.empty()) {
    why = "The sweep settings were not written to " + path + ": the file there could not be read and is kept";
    return false;
  }
  try {
    bku::CFileStream fs;
    fs.Initialise(kSettingsVersion, std::vector<std::string>{});
    if (!StreamWrite(fs, true)) {
      why = "The sweep settings were not written to " + path + ": a parameter is not set";
      return false;
    }
    return fs.FileWrite(path, false);
  } catch (...) {
    why = "The sweep settings were not written to " + path + ": " + platform::CurrentError().Description();
    return false;
  }
}

}  // namespace velmoraui
