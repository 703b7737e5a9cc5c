// The view definitions file "CUSTOM GROUPS 1.0": GROUPS COUNT, then per view g GROUP NAMEg, CHANNEL COUNTg,
// CHANNELi:g for its filled slots and ORDINATE CHANNEL g.
#include "results/ViewDefinitions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"

namespace velmoraui {
namespace {

constexpr const char* kVersion = "CUSTOM GROUPS 1.0";
constexpr std::string_view kCustomPrefix = "Custom: ";

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

/// A field's single text ("" when missing); a field of several values is damaged.
std::string TextField(bku::CFileStream& stream, const std::string& field, const std::string& fileName) {
  const platform::Variant v = stream.GetFieldString(field);
  if (!v.IsString())
    platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + field + "\" of " + fileName + " holds several values");
  return v.StringRef();
}

/// A count field (0 when missing or empty): refused when it is no number, not a whole number or negative,
/// each naming the field and the file.
int64_t CountField(bku::CFileStream& stream, const std::string& field, char separator, const std::string& fileName) {
  const std::string text = Trimmed(TextField(stream, field, fileName));
  if (text.empty()) return 0;
  double x = 0;
  if (!platform::TryParseNumber(text, x, separator) || !std::isfinite(x))
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field \"" + field + "\" of " + fileName + " holds \"" + text + "\", which is not a number");
  if (x != std::floor(x))
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field \"" + field + "\" of " + fileName + " holds \"" + text + "\", which is not a whole number");
  if (x < 0)
    platform::Raise(platform::err::kInvalidPropertyValue, "",
                    "The field \"" + field + "\" of " + fileName + " holds \"" + text + "\": a count must not be negative");
  if (x > 1e9) platform::Raise(platform::err::kOverflow, "", "The field \"" + field + "\" of " + fileName + " is too large");
  return static_cast<int64_t>(x);
}

std::string RemoveAll(std::string text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

}  // namespace

std::string ViewDefinitionsFileName(const std::string& prefix) { return prefix + "customgroups.dat"; }

bool ViewNameStorable(std::string_view name) noexcept {
  return name.find_first_of(std::string_view("[\t\r\n\0", 5)) == std::string_view::npos;
}

bool SameViewName(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string FirstFreeViewName(const std::vector<std::string>& names) {
  // The numbers taken are gathered once: a free one is found without comparing every name with every "View k".
  std::vector<bool> taken(names.size() + 2, false);
  for (const std::string& existing : names) {
    if (existing.size() < 6 || !SameViewName(std::string_view(existing).substr(0, 5), "View ")) continue;
    const std::string_view digits = std::string_view(existing).substr(5);
    if (digits.size() > 9 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    std::size_t k = 0;
    for (const char c : digits) k = k * 10 + static_cast<std::size_t>(c - '0');
    if (k < taken.size()) taken[k] = true;
  }
  std::size_t free = 1;
  while (taken[free]) ++free;
  return "View " + std::to_string(free);
}

bool ViewRenameAllowed(const std::vector<std::string>& names, std::size_t index, const std::string& name) {
  if (name.empty() || index >= names.size() || name == names[index] || !ViewNameStorable(name)) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (i != index && SameViewName(names[i], name)) return false;
  return true;
}

std::vector<std::string> NamesAfterRead(std::vector<std::string> names, const std::vector<ViewDefinition>& read) {
  std::vector<std::string> out;
  if (names.empty()) return out;
  for (std::size_t g = 0; g < read.size(); ++g) {
    std::size_t index = 0;
    if (g > 0) {
      names.push_back(FirstFreeViewName(names));
      index = names.size() - 1;
    }
    if (ViewRenameAllowed(names, index, read[g].name)) names[index] = read[g].name;
    out.push_back(names[index]);
  }
  return out;
}

bool ParseViewDefinitions(const std::string& text, const ChannelSpelling& spelling, const std::string& fileName,
                          std::vector<ViewDefinition>& views) {
  if (text.empty()) return false;
  bku::CFileStream stream;
  stream.Initialise(kVersion, std::vector<std::string>{});
  stream.SetContents(text);
  if (stream.FileVersion() != kVersion) return false;
  const std::string decSep = TextField(stream, "DEC SEP", fileName);
  const char separator = decSep.size() == 1 ? decSep[0] : '.';

  // Every view writes at least its name's key, "[GROUP NAMEg]": more views than the text holds such keys
  // cannot be in it. And no more than kMaxViews are taken, whatever the text, for each costs its slots.
  const int64_t count = CountField(stream, "GROUPS COUNT", separator, fileName);
  constexpr int64_t kShortestView = sizeof("[GROUP NAME1]") - 1;
  if (count > static_cast<int64_t>(text.size()) / kShortestView || count > kMaxViews)
    platform::Raise(platform::err::kOverflow, "",
                    "The field \"GROUPS COUNT\" of " + fileName + " counts " + std::to_string(count) +
                        " views, more than the file can hold or the program keeps (" + std::to_string(kMaxViews) + ")");
  std::vector<ViewDefinition> read;
  read.reserve(static_cast<std::size_t>(count));
  for (int64_t g = 1; g <= count; ++g) {
    const std::string gs = std::to_string(g);
    ViewDefinition view;
    view.name = RemoveAll(TextField(stream, "GROUP NAME" + gs, fileName), kCustomPrefix);
    // Slots beyond the table's 40 are passed over; the views after them are still read.
    const int64_t slots = std::min<int64_t>(CountField(stream, "CHANNEL COUNT" + gs, separator, fileName), kViewSlots);
    bool any = false;
    for (int64_t i = 1; i <= slots; ++i) {
      const std::string name = TextField(stream, "CHANNEL" + std::to_string(i) + ":" + gs, fileName);
      if (name.empty()) continue;
      if (std::optional<std::string> known = spelling(name)) {
        view.channels[static_cast<std::size_t>(i - 1)] = std::move(*known);
        any = true;
      }
    }
    if (!any) view.channels[0] = "SP";
    const std::string ordinate = TextField(stream, "ORDINATE CHANNEL " + gs, fileName);
    std::optional<std::string> known = ordinate.empty() ? std::nullopt : spelling(ordinate);
    view.ordinate = known ? std::move(*known) : std::string("LDIS");
    read.push_back(std::move(view));
  }
  views = std::move(read);
  return true;
}

bool ReadViewDefinitions(const std::string& path, const ChannelSpelling& spelling, std::vector<ViewDefinition>& views) {
  bku::CFileStream stream;
  stream.Initialise(kVersion, std::vector<std::string>{});
  std::string text;
  bool lineEnded = false;
  if (!platform::IsRegularFile(path) || !stream.ReadFoundFileText(path, text, lineEnded)) return false;
  // The writer ends every line: a file that stops inside one (a view's name cut) is refused.
  if (!text.empty() && !lineEnded)
    platform::Raise(platform::err::kInputPastEndOfFile, "",
                    "The view definitions file " + path + " ends inside its last line: it is cut short");
  return ParseViewDefinitions(text, spelling, path, views);
}

namespace {

void Fill(bku::CFileStream& stream, const std::vector<ViewDefinition>& views) {
  // The stream would leave out a value it cannot hold: such a view is refused before anything is written.
  for (const ViewDefinition& view : views) {
    bool storable = ViewNameStorable(view.name) && ViewNameStorable(view.ordinate);
    for (const std::string& name : view.channels) storable = storable && ViewNameStorable(name);
    if (!storable)
      platform::Raise(platform::err::kInvalidPropertyValue, "WriteViewDefinitions",
                      "The view \"" + view.name + "\" names a channel or holds a name that the file cannot hold");
  }
  stream.Initialise(kVersion, std::vector<std::string>{});
  stream.AddField("GROUPS COUNT", platform::Variant(static_cast<int32_t>(views.size())));
  int32_t g = 0;
  for (const ViewDefinition& view : views) {
    const std::string gs = std::to_string(++g);
    stream.AddField("GROUP NAME" + gs, platform::Variant(view.name));
    stream.AddField("CHANNEL COUNT" + gs, platform::Variant(kViewSlots));
    // A slot is written by its stored name, also when the catalogue no longer holds the channel (an
    // imported channel removed by a later import): the next read drops what it does not know.
    for (int32_t i = 1; i <= kViewSlots; ++i) {
      const std::string& name = view.channels[static_cast<std::size_t>(i - 1)];
      if (!name.empty()) stream.AddField("CHANNEL" + std::to_string(i) + ":" + gs, platform::Variant(name));
    }
    // An empty X channel reads as lap distance; written so, the file never ends on a field without a value.
    stream.AddField("ORDINATE CHANNEL " + gs, platform::Variant(view.ordinate.empty() ? std::string("LDIS") : view.ordinate));
  }
}

}  // namespace

std::string ViewDefinitionsText(const std::vector<ViewDefinition>& views) {
  bku::CFileStream stream;
  Fill(stream, views);
  return stream.GetContents();
}

void WriteViewDefinitions(const std::string& path, const std::vector<ViewDefinition>& views) {
  bku::CFileStream stream;
  Fill(stream, views);
  stream.FileWrite(path, false);
}

}  // namespace velmoraui
