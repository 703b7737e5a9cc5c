// Settings, boxes and the generation of the track import.
#include "results/TrackImport.h"

#include <cmath>

#include "foundation/UnitsClasses.h"
#include "foundation/UnitsConverter.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Settings.h"
#include "shell/AppSetting.h"
#include "track/Track.h"
#include "utilities/CImportColumnData.h"

namespace velmoraui::trackimport {

namespace {

// Strips spaces and tabs only, so line breaks stay. A text of nothing but blanks gives an empty
// string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Infinities and NaN are refused like text that is no number. The error quotes the box as typed,
// before trimming.
double BoxNumber(const std::string& text, const char* caption) {
  double v = 0;
  if (!platform::TryParseNumber(Trimmed(text), v) || !std::isfinite(v))
    platform::Raise(platform::err::kTypeMismatch, "frmImportTrack.Import",
                    std::string(caption) + " \"" + text + "\" is not a number");
  return v;
}

// Ties a setting's name to the box it fills, so that reading and writing walk one table and cannot
// disagree.
struct Key {
  const char* name;
  std::string Boxes::*box;
};
// These names are the keys in the stored settings: after renaming one, the value saved under the
// old name is no longer found.
constexpr Key kKeys[] = {
    {"Filename", &Boxes::fileName},         {"Lateral G", &Boxes::lateralG},
    {"Speed", &Boxes::speed},               {"Lap Distance", &Boxes::lapDistance},
    {"Lateral G Gain", &Boxes::gain},       {"Lateral G Offset", &Boxes::offset},
    {"Rotation", &Boxes::rotation},
};

}  // namespace

Boxes ReadSettings() {
  Boxes boxes;
  // The box's own initial value is passed along as the default for a setting that was never saved.
  for (const Key& key : kKeys)
    boxes.*key.box = platform::GetSetting(kSettingsApplication, kSection, key.name, boxes.*key.box);
  return boxes;
}

void WriteSettings(const Boxes& boxes) {
  for (const Key& key : kKeys) platform::SaveSetting(kSettingsApplication, kSection, key.name, boxes.*key.box);
}

// The number boxes are read first, and the first one that holds no number raises, so a partly
// filled conversion is never returned.
Conversion ReadConversion(const Boxes& boxes, bool join, bool invert) {
  Conversion c;
  c.rotation = BoxNumber(boxes.rotation, "Rotation angle:");
  // The box holds percent: 100 becomes a factor of 1.0, 95 becomes 0.95.
  c.gain = BoxNumber(boxes.gain, "Lateral G gain:") / 100.0;
  c.offset = BoxNumber(boxes.offset, "Lateral G offset:");
  c.lapDistance = Trimmed(boxes.lapDistance);
  c.lateralG = Trimmed(boxes.lateralG);
  c.speed = Trimmed(boxes.speed);
  c.join = join;
  c.invert = invert;
  return c;
}

// The spinner counts in tenths: 15 stands for 1.5.
std::string OffsetText(int spinnerValue) { return platform::NumberText(spinnerValue / 10.0); }

std::string GapMessage(double ratio) {
  // Written as a negation so that a NaN ratio gives no message either; a ratio of exactly 2 gives
  // none.
  if (!(ratio > 2.0)) return {};
  return "The gap between start and end is large (" + platform::FormatNumber(ratio, "0.0") +
         " times the average element length).\r\nConsider using the Join Ends option unless you are deliberately "
         "creating an open track map i.e. not a circuit.";
}

Outcome Generate(velmora::Track& track, const bku::CImportColumnData& importer, const Conversion& conversion,
                 const velmora::UnitsConverter& units) {
  Outcome outcome;
  std::string status;
  outcome.generated = track.GenerateTrackData(importer, conversion.rotation, conversion.gain, conversion.offset,
                                              conversion.lapDistance, conversion.lateralG, conversion.speed,
                                              conversion.join, conversion.invert, status);
  // A failed import returns before the track is refreshed or measured, with the gap ratio and
  // message left at their initial values.
  if (!outcome.generated) {
    outcome.failMessage = "Import failed for the following reason:\r" + status;
    outcome.resultsText = status;
    return outcome;
  }
  track.Refresh();
  const std::string unitsName = units.UnitsName(velmora::eUCDistance);
  const double length = track.TrackLength(velmora::eUCDistance_m);
  const int32_t count = track.ElementCount();
  // The length of element 1 is taken as the gap between start and end.
  const double gap = count >= 1 ? track.ElementLength(1, velmora::eUCDistance_m) : 0.0;
  outcome.resultsText = "Import succeeded. \r\n" + status;
  if (!status.empty() && status.back() != '\n') outcome.resultsText += "\r\n";
  outcome.resultsText += "Track length = " + units.CExtStr(platform::Variant(length), velmora::eUCDistance) +
                         unitsName + "\r\nGap between start and end  = " +
                         units.CExtStr(platform::Variant(gap), velmora::eUCDistance) + unitsName;
  // Guards both divisions. With 5000 m over 1000 elements the average is 5 m, so a gap of 15 m
  // gives a ratio of 3 and a message.
  if (length > 0 && count > 0) {
    outcome.gapRatio = gap / (length / count);
    outcome.gapMessage = GapMessage(outcome.gapRatio);
  }
  return outcome;
}

}  // namespace velmoraui::trackimport
