// The channel display properties files "channel.dat" (built-in channels, keyed by short name) and
// "channelimp.dat" (imported channels, keyed by long name): five values per channel, "CHANNEL 1.1".
#include <cmath>
#include <limits>
#include <string_view>

#include "foundation/UnitsConverter.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "results/COutputChannels.h"
#include "shell/MMessage.h"
#include "utilities/CFileStream.h"

namespace velmoraui {
namespace {

constexpr const char* kSource = "COutputChannels.ReadWriteChannelProperties";

/// A folder files may be read from and written to: given, and absolute (never the working folder).
bool UsableFolder(const std::string& folder) { return !folder.empty() && folder.front() == '/'; }

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

/// The settings one channel reads from its field.
struct ReadSettings {
  double min = -100, max = 100;
  bool autoScale = false;
  int32_t colour = 0;
  std::string sameAs;
};

}  // namespace

void COutputChannels::DataRead(bool imported) { ReadWriteChannelProperties("read", imported); }
void COutputChannels::DataWrite(bool imported) { ReadWriteChannelProperties("write", imported); }

void COutputChannels::ReadWriteChannelProperties(const std::string& action, bool imported) {
  const std::string folder = projectFolder_ ? projectFolder_() : std::string();
  if (!UsableFolder(folder)) return;  // an unsaved event has no folder of its own
  const std::string path = folder + (imported ? kImportedFile : kBuiltInFile);
  try {
    if (action == "read")
      ReadProperties(path, imported);
    else
      WriteProperties(path, imported);
  } catch (...) {
    const platform::Error error = platform::CurrentError();
    if (error.Number() == kAbandonError) throw;
    if (error.Number() == platform::err::kFileNotFound) {
      Report(kSource, "The file containing channel display properties was not found. This can occur the first time of use",
             eSevWarning, nullptr);
      return;
    }
    Report(kSource, "An error occurred attempting to " + action + " channel data", eSevFatalProblem, &error);
  }
}

void COutputChannels::ReadProperties(const std::string& path, bool imported) {
  bku::CFileStream stream;
  stream.Initialise(kFileVersion, {std::string("CHANNEL 1.0")});
  std::string text;
  if (!stream.FileRead(path, text)) return;
  std::string status;
  if (!stream.IsCompatibleVersion(true, status)) return;
  const std::string decSep = stream.GetFieldString("DEC SEP").ToString();
  const char separator = decSep.size() == 1 ? decSep[0] : '.';

  // Every field is read before anything is stored, so a failed read changes no channel.
  std::vector<std::pair<COutputChannel*, ReadSettings>> read;
  for (const auto& channel : channels_) {
    if (channel->IsImported() != imported || channel->LongName() == "Empty") continue;
    const std::string key = imported ? channel->LongName() : channel->ShortName();
    ReadSettings s;
    s.colour = channel->Color();
    s.sameAs = channel->SameAs();
    // An imported channel the file has no field for keeps the scale it was made with (the same-named built-in
    // channel's, else an automatic one); only a built-in channel takes the fixed default scale.
    if (imported && !stream.FieldExists(key)) continue;
    // The field's values as texts; a missing field, a missing or an empty value takes its position's
    // default, and a field of one value is that value alone: the minimum.
    std::string texts[5];
    const platform::Variant values = stream.GetFieldString(key);
    if (values.IsArray()) {
      const platform::VariantArray& parts = values.Array();
      for (int32_t i = 0; i < 5 && parts.LBound() + i <= parts.UBound(); ++i)
        texts[i] = parts(parts.LBound() + i).ToString();
    } else {
      texts[0] = values.ToString();
    }
    const double defaults[4] = {s.min, s.max, 0.0, static_cast<double>(s.colour)};
    const auto number = [&](int32_t i) {
      const std::string t = Trimmed(texts[i]);
      if (t.empty()) return defaults[i];
      double x = 0;
      if (!platform::TryParseNumber(t, x, separator) || !std::isfinite(x))
        platform::Raise(platform::err::kTypeMismatch, "",
                        "The field \"" + key + "\" of " + path + " holds \"" + texts[i] + "\", which is not a number");
      return x;
    };
    s.min = number(0);
    s.max = number(1);
    s.autoScale = number(2) != 0;
    const double colour = std::nearbyint(number(3));
    if (colour < std::numeric_limits<int32_t>::min() || colour > std::numeric_limits<int32_t>::max())
      platform::Raise(platform::err::kOverflow, "",
                      "The colour of the field \"" + key + "\" of " + path + " is beyond a 32-bit value");
    s.colour = static_cast<int32_t>(colour);
    // A link names a channel on one line of the file: a text with a line end, a NUL or a field's bracket
    // could not be written back, so it is refused like a value that is no number.
    if (texts[4].find_first_of(std::string_view("\r\n\0[]", 5)) != std::string::npos)
      platform::Raise(platform::err::kInvalidPropertyValue, "",
                      "The field \"" + key + "\" of " + path + " links to a channel name that no file can hold");
    if (!texts[4].empty()) s.sameAs = texts[4] == "none" ? std::string() : texts[4];
    read.emplace_back(channel.get(), std::move(s));
  }
  for (auto& [channel, s] : read) {
    // The file's scales are in the project's display units.
    channel->SetScale(s.min, s.max, units_.CFactor(channel->UnitsType()));
    channel->SetAutoScale(s.autoScale);
    channel->SetColor(s.colour);
    channel->SetSameAs(std::move(s.sameAs));
  }
}

void COutputChannels::WriteProperties(const std::string& path, bool imported) {
  bku::CFileStream stream;
  stream.Initialise(kFileVersion, {std::string("CHANNEL 1.0")});
  if (imported) {
    std::string text;
    stream.FileRead(path, text);
    stream.RemoveField("FILEVERSION");
    stream.RemoveField("COUNT");
  }
  stream.AddField("COUNT", platform::Variant(0));
  for (const auto& channel : channels_) {
    if (channel->IsImported() != imported || channel->LongName() == "Empty") continue;
    const std::string key = imported ? channel->LongName() : channel->ShortName();
    if (imported) stream.RemoveField(key);
    // Written in the project's display units, whatever units the scale was set under.
    const double factor = units_.CFactor(channel->UnitsType());
    const double own = channel->scaleFactor_ != 0 ? channel->scaleFactor_ : factor;
    const double k = own != 0 && own != factor ? factor / own : 1.0;
    platform::VariantArray values(platform::Bounds{0, 4});
    values(0) = platform::Variant(channel->Min() * k);
    values(1) = platform::Variant(channel->Max() * k);
    values(2) = platform::Variant(channel->AutoScale() ? -1 : 0);
    values(3) = platform::Variant(channel->Color());
    values(4) = platform::Variant(channel->SameAs().empty() ? std::string("none") : channel->SameAs());
    stream.AddField(key, platform::Variant(std::move(values)));
  }
  if (imported) stream.AddField("FILEVERSION", platform::Variant(std::string(kFileVersion)));
  stream.FileWrite(path, false);
}

}  // namespace velmoraui
