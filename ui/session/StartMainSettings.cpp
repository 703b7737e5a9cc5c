// The program's preferences in the settings store: section "Settings" of "Velmora2" read into the
// record at start-up and written back at exit, with the main window's placement. Flags are stored as
// "True" or "False", whole numbers as decimal text and reals with "." whatever the user's locale.
#include <charconv>
#include <cmath>
#include <string_view>

#include "control/SimControl.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "session/StartMain.h"
#include "shell/Caught.h"

namespace velmoraui {

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kWindowSettings = "WindowSettings";

// Raises a type mismatch for text that is not a number, which lets AppSettingsGet fall back to the
// key's default.
double NumberOf(const std::string& text) {
  double v = 0;
  if (!platform::TryParseNumber(text, v, '.')) platform::Raise(platform::err::kTypeMismatch, "");
  return v;
}

// Numbers are accepted beside the two words, with nonzero meaning true. The track column list
// relies on this, as its items are "1" and "0".
bool FlagOf(const std::string& text) {
  if (platform::EqualsIgnoreCase(text, "True")) return true;
  if (platform::EqualsIgnoreCase(text, "False")) return false;
  return NumberOf(text) != 0.0;
}

std::string FlagText(bool on) { return on ? "True" : "False"; }

// Without a precision, to_chars writes the shortest text that reads back as the same float, with
// "." in any locale; 0.1f gives "0.1". It adds no terminating null, so the length comes from
// res.ptr.
std::string SingleTextInvariant(float v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

/// One key of section "Settings": its default as stored text, how it is read into the record and written.
struct SettingKey {
  // Both texts are kept as bare pointers, so they must outlive the table; the string literals used
  // below do.
  const char* key;
  const char* defaultText;
  void (*read)(AppSetting&, const std::string&);
  std::string (*write)(const AppSetting&);
};

// The member is a template argument, not a captured value, so the lambdas capture nothing and
// convert to the plain function pointers of SettingKey. The other three templates work the same
// way.
template <bool AppSettings::*Member>
SettingKey Flag(const char* key, const char* defaultText) {
  return {key, defaultText, [](AppSetting& a, const std::string& t) { a.*Member = FlagOf(t); },
          [](const AppSetting& a) { return FlagText(a.*Member); }};
}

template <int32_t AppSettings::*Member>
SettingKey Long(const char* key, const char* defaultText) {
  // The text is parsed as a real number and then rounded, so a stored fraction does not count as
  // an unreadable value.
  return {key, defaultText, [](AppSetting& a, const std::string& t) { a.*Member = platform::ToLongRounded(NumberOf(t)); },
          [](const AppSetting& a) { return std::to_string(a.*Member); }};
}

template <double AppSettings::*Member>
SettingKey Real(const char* key, const char* defaultText) {
  return {key, defaultText, [](AppSetting& a, const std::string& t) { a.*Member = NumberOf(t); },
          [](const AppSetting& a) { return platform::NumberTextInvariant(a.*Member); }};
}

template <std::string AppSettings::*Member>
SettingKey Text(const char* key, const char* defaultText) {
  // Text is taken as it stands, so unlike the other kinds this reader has no value it refuses.
  return {key, defaultText, [](AppSetting& a, const std::string& t) { a.*Member = t; },
          [](const AppSetting& a) { return a.*Member; }};
}

/// The keys the record holds, in the order the start-up reads them ("ProjectFolder" and
/// "TrackColumnSelection" are handled beside them).
const std::vector<SettingKey>& RecordKeys() {
  // Built once, on the first call, and constant afterwards, so the references KeyNamed hands out
  // stay valid. AutoRunPeriod is spelled out because it goes through a different integer
  // conversion from the one in Long.
  static const std::vector<SettingKey> keys = {
      Long<&AppSettings::AppMode>("AppMode", "4"),
      Flag<&AppSettings::AllowSeparateTopGearMaxRPM>("AllowSeparateTopGearMaxRPM", "False"),
      Flag<&AppSettings::Asymmetric>("Asymmetric", "False"),
      Flag<&AppSettings::AutoExport>("AutoExport", "False"),
      Text<&AppSettings::AutoExportFolder>("AutoExportFolder", ""),
      Long<&AppSettings::AutoExportBase>("AutoExportBase", "0"),
      Long<&AppSettings::AutoExportFormat>("AutoExportFormat", "1"),
      Real<&AppSettings::AutoExportStepDistance>("AutoExportStepDistance", "1"),
      Real<&AppSettings::AutoExportStepTime>("AutoExportStepTime", "0.1"),
      Flag<&AppSettings::AutoExportUniqueFileNames>("AutoExportUniqueFileNames", "False"),
      Flag<&AppSettings::AutoSelectColours>("AutoSelectColours", "True"),
      Flag<&AppSettings::AutoRun>("AutoRun", "False"),
      {"AutoRunPeriod", "0",
       [](AppSetting& a, const std::string& t) { a.AutoRunPeriod = platform::ToIntegerRounded(NumberOf(t)); },
       [](const AppSetting& a) { return std::to_string(a.AutoRunPeriod); }},
      Flag<&AppSettings::BeepSet>("BeepSet", "True"),
      Flag<&AppSettings::ButtonCaptions>("ButtonCaptions", "False"),
      Flag<&AppSettings::CopyComponentEdits>("CopyComponentEdits", "True"),
      Flag<&AppSettings::DontLoadLastEvent>("DontLoadLastEvent", "False"),
      Long<&AppSettings::ExportBase>("ExportBase", "0"),
      Flag<&AppSettings::ExportCsvAsTxt>("ExportCsvAsTxt", "False"),
      Long<&AppSettings::ExportFormat>("ExportFormat", "1"),
      Real<&AppSettings::ExportStepDistance>("ExportStepDistance", "1"),
      Real<&AppSettings::ExportStepTime>("ExportStepTime", "0.1"),
      Flag<&AppSettings::EngineDataAsTorque>("EngineDataAsTorque", "True"),
      Flag<&AppSettings::HideEventInfo>("HideEventInfo", "False"),
      Flag<&AppSettings::LogDiagnostics>("LogDiagnostics", "False"),
      Flag<&AppSettings::PlotThickLines>("PlotThickLines", "False"),
      Flag<&AppSettings::ReportStatisticsOnly>("ReportStatisticsOnly", "False"),
      Flag<&AppSettings::SaveHistoryToDisk>("SaveHistoryToDisk", "False"),
      Flag<&AppSettings::ShowFileExtensions>("ShowFileExtensions", "False"),
      Flag<&AppSettings::SmallButtons>("SmallButtons", "False"),
      Text<&AppSettings::ExportFile>("ExportFile", ""),
      // Read only: kept in the file by whoever sets it.
      Long<&AppSettings::SweepWorkers>("SweepWorkers", "0"),
  };
  return keys;
}

// Names in kWriteOrder have to match a key of the table exactly, case included. One that does not
// raises an error here, and AppSettingsSet then returns false.
const SettingKey& KeyNamed(std::string_view name) {
  for (const SettingKey& k : RecordKeys())
    if (name == k.key) return k;
  platform::Raise(platform::err::kInternalError, "AppSettingsSet", "No setting named " + std::string(name));
}

/// The error of a stored value its key cannot take, naming the key, the file, the value and the default taken.
platform::Error Unreadable(const char* key, const std::string& text, const char* defaultText, const platform::Error& e) {
  // The number and source of the original error are kept; only the description is replaced, with
  // the old one quoted inside it.
  return platform::Error(e.Number(), e.Source(),
                         "The setting \"" + std::string(key) + "\" of section \"" + kSettings + "\" in \"" +
                             platform::SettingsFile(kSettingsApplication) + "\" holds \"" + text +
                             "\", which it cannot take (" + e.Description() + "): its default \"" + defaultText +
                             "\" is used");
}

// Eighteen flags for the columns 1 to 18, of which 12 to 16 are off. AppSettingsSet writes the
// same range back.
constexpr const char* kTrackColumnSelectionDefault = "1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,1,1";

/// The keys in the order they are written back.
constexpr const char* kWriteOrder[] = {
    "AllowSeparateTopGearMaxRPM", "AppMode", "Asymmetric", "AutoExport", "AutoExportFolder", "AutoExportBase",
    "AutoExportFormat", "AutoExportStepDistance", "AutoExportStepTime", "AutoExportUniqueFileNames",
    "AutoSelectColours", "AutoRun", "AutoRunPeriod", "BeepSet", "ButtonCaptions", "CopyComponentEdits",
    "ExportBase", "ExportCsvAsTxt", "ExportFormat", "ExportStepDistance", "ExportStepTime", "DontLoadLastEvent",
    "EngineDataAsTorque", "HideEventInfo", "LogDiagnostics", "PlotThickLines", "ReportStatisticsOnly",
    "SaveHistoryToDisk", "ShowFileExtensions", "SmallButtons"};

}  // namespace

// Keys are read one at a time with separate error handling, so a bad value costs only its own key
// and the rest still load.
void StartMain::AppSettingsGet() {
  // A failure to show the warning is logged and goes no further, so it does not stop the remaining
  // settings from being read.
  const auto warn = [this](const platform::Error& e) {
    try {
      messages_.Report("AppSettingsGet", "Unexpected error while getting settings", std::string(), eSevWarning, &e);
    } catch (const std::exception& failed) {
      LogCaught("StartMain.AppSettingsGet", failed);
    }
  };
  for (const SettingKey& k : RecordKeys()) {
    // Declared outside the try so that the catch can quote the stored value; it is still empty if
    // the fetch itself failed.
    std::string text;
    try {
      text = platform::GetSetting(kSettingsApplication, kSettings, k.key, k.defaultText);
      k.read(app_, text);
    } catch (...) {
      // A value the key cannot take says which key of which file held what, and the key takes its default,
      // as it would without a value.
      warn(Unreadable(k.key, text, k.defaultText, platform::CurrentError()));
      // This read is outside the try, so a default its own key cannot take would end the whole
      // start-up read. A new entry in the table needs a default that its reader accepts.
      k.read(app_, k.defaultText);
    }
  }
  try {
    const std::string folder = platform::GetSetting(kSettingsApplication, kSettings, "ProjectFolder", "");
    // The project folder is kept by the engine and not in the record, so without an engine the
    // stored value is read and dropped.
    if (engine_) engine_->SetProjectFolder(folder);
  } catch (...) {
    warn(platform::CurrentError());
  }
  std::string columns;
  try {
    columns = platform::GetSetting(kSettingsApplication, kSettings, "TrackColumnSelection", kTrackColumnSelectionDefault);
    // A last index of -1 takes as many flags as the list holds. Eighteen items make a vector of
    // 19, whose element 0 is unused.
    app_.TrackColumnSelection = ListToFlags(columns, 1, -1);
  } catch (...) {
    warn(Unreadable("TrackColumnSelection", columns, kTrackColumnSelectionDefault, platform::CurrentError()));
    app_.TrackColumnSelection = ListToFlags(kTrackColumnSelectionDefault, 1, -1);
  }
  app_.ResultsAvailable = false;
}

// Returns false on any exception instead of reporting it, which leaves the caller to decide what
// to do.
bool StartMain::AppSettingsSet() {
  try {
    // The keys are written together, the settings file once.
    platform::SettingsBatch batch;
    // Without a placement from the host the four window keys are not written in this batch.
    if (const std::optional<WindowPlacement> p = host_.MainWindowPlacement()) {
      platform::SaveSetting(kSettingsApplication, kWindowSettings, "MainLeft", SingleTextInvariant(p->left));
      platform::SaveSetting(kSettingsApplication, kWindowSettings, "MainTop", SingleTextInvariant(p->top));
      platform::SaveSetting(kSettingsApplication, kWindowSettings, "MainWidth", SingleTextInvariant(p->width));
      platform::SaveSetting(kSettingsApplication, kWindowSettings, "MainHeight", SingleTextInvariant(p->height));
    }
    const auto save = [](const char* key, const std::string& value) {
      platform::SaveSetting(kSettingsApplication, kSettings, key, value);
    };
    // ExportFile is in the key table but not in kWriteOrder, so it is saved here by itself.
    save("ExportFile", app_.ExportFile);
    save("ProjectFolder", engine_ ? engine_->ProjectFolder() : std::string());
    // Writing uses the same table entries as reading, so the stored form of a key is defined in
    // one place. A new key must also be added to kWriteOrder, or it is read but not saved.
    for (const char* key : kWriteOrder) save(key, KeyNamed(key).write(app_));
    save("TrackColumnSelection", FlagsToList(app_.TrackColumnSelection, 1, 18));
    // Closing inside the try means that an error thrown while the batch is finished gives false
    // rather than true.
    batch.Close();
    return true;
  } catch (...) {
    return false;
  }
}

// The index in the result is the column number, so places below first stay false: "1,0,1" with
// first 1 and last -1 gives false, true, false, true.
std::vector<bool> StartMain::ListToFlags(const std::string& text, int32_t first, int32_t last) {
  std::vector<std::string> items;
  // Splitting an empty text would yield one empty item; skipping it leaves no items, and the
  // result is then only false flags.
  if (!text.empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(',', start);
      items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const auto n = static_cast<int32_t>(items.size());
  // The given last index is kept only when it cuts the list short. With first 1 and three items, 2
  // stays 2 and the third item is ignored, while 5 or -1 becomes 3.
  if (!(last >= first && last - first < n - 1)) last = first + n - 1;
  // Keeps the size below from going under one element when there are no items or first is
  // negative.
  if (last < 0) last = 0;
  std::vector<bool> flags(static_cast<std::size_t>(last) + 1, false);
  for (int32_t k = 0; first + k <= last && k < n; ++k)
    if (first + k >= 0) flags[static_cast<std::size_t>(first + k)] = FlagOf(items[static_cast<std::size_t>(k)]);
  return flags;
}

// The inverse of ListToFlags for the same first index: false, true, false, true from 1 gives
// "1,0,1". Flags that end before first give an empty text.
std::string StartMain::FlagsToList(const std::vector<bool>& flags, int32_t first, int32_t last) {
  // The size is made signed before 1 is taken off, so an empty vector gives -1 and not a huge
  // index.
  const auto upper = static_cast<int32_t>(flags.size()) - 1;
  if (upper < first) return std::string();
  // A last index past the end, or below first, means up to the last flag there is, so a short
  // vector is written as it is without padding.
  if (last > upper || last < first) last = upper;
  std::string text;
  for (int32_t i = first; i <= last; ++i) {
    if (i > first) text += ',';
    text += flags[static_cast<std::size_t>(i)] ? '1' : '0';
  }
  return text;
}

}  // namespace velmoraui
