// The track text "TRACK 2.10" and every older layout back to "TRACK 2.0", and the comparison behind
// IsDifferent and IsDirty.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

constexpr const char* kTableField = "TABLE FIELD";

// Decimal places to which each element column is compared.
constexpr int kColumnDecimals[Track::kElementColumns] = {3, 3, 3, 3, 3, 5, 1, 3, 1, 3, 3, 5, 5, 5, 1, 5};

// The version text as the version check compares it: upper case, blanks collapsed, no outer blanks.
std::string VersionKey(std::string_view version) {
  std::string key;
  bool gap = false;
  for (const char c : version) {
    if (c == ' ' || c == '\t') {
      gap = !key.empty();
      continue;
    }
    if (gap) key.push_back(' ');
    gap = false;
    key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return key;
}

// What a version's table carries.
struct Layout {
  bool oldLayout = false;     // "TRACK 2.0": one field per element
  int32_t lastColumn = 0;     // last element column taken from the table
  bool readsRegen = false;    // "USE REGEN TORQUE DEMAND"
  bool readsBoost = false;    // "BOOST DEMAND TYPE"
};

Layout LayoutOf(const std::string& version) {
  const std::string key = VersionKey(version);
  if (key == "TRACK 2.0") return {true, 5, false, false};
  if (key == "TRACK 2.1" || key == "TRACK 2.2") return {false, 5, false, false};
  if (key == "TRACK 2.3" || key == "TRACK 2.4") return {false, 6, false, false};
  if (key == "TRACK 2.5") return {false, 7, false, false};
  if (key == "TRACK 2.6") return {false, 8, false, false};
  if (key == "TRACK 2.7") return {false, 10, false, false};
  if (key == "TRACK 2.8") return {false, 13, false, false};
  if (key == "TRACK 2.9") return {false, 15, true, false};
  if (key == "TRACK 2.10") return {false, 15, true, true};
  return {false, 0, false, false};  // a version the check accepted but no layout names
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = s.find(separator, pos);
    if (hit == std::string_view::npos) {
      parts.push_back(s.substr(pos));
      return parts;
    }
    parts.push_back(s.substr(pos, hit - pos));
    pos = hit + 1;
  }
}

// Reads the text of a field's values as they stand in the file (values joined by TAB again).
std::string RawField(bku::CFileStream& fs, const char* name) {
  const platform::Variant v = fs.GetFieldString(name);
  if (!v.IsArray()) return v.ToString();
  std::string joined;
  const platform::VariantArray& parts = v.Array();
  for (int32_t i = parts.LBound(); i <= parts.UBound(); ++i) {
    if (i > parts.LBound()) joined.push_back('\t');
    joined += parts(i).ToString();
  }
  return joined;
}

// Reads numbers as the file stream does: the file's decimal separator or the user's.
class NumberReader {
public:
  explicit NumberReader(bku::CFileStream& fs) : user_(platform::UserDecimalSeparator()) {
    const platform::Variant sep = fs.GetFieldString("DEC SEP", platform::Variant("."));
    file_ = sep.IsString() ? sep.StringRef() : std::string(".");
  }

  /// True with the value for a number; an empty cell is 0.
  bool Parse(std::string_view text, double& out) const {
    text = Trim(text);
    if (text.empty()) {
      out = 0;
      return true;
    }
    if (!file_.empty() && file_[0] != user_ && text.find(file_) != std::string_view::npos) {
      std::string replaced;
      std::size_t pos = 0;
      for (;;) {
        const std::size_t hit = text.find(file_, pos);
        if (hit == std::string_view::npos) break;
        replaced.append(text.substr(pos, hit - pos));
        replaced.push_back(user_);
        pos = hit + file_.size();
      }
      replaced.append(text.substr(pos));
      return platform::TryParseNumber(replaced, out, user_);
    }
    return platform::TryParseNumber(text, out, user_);
  }

private:
  std::string file_;
  char user_;
};

[[noreturn]] void RaiseNotANumber(const std::string& where, std::string_view text) {
  platform::Raise(platform::err::kTypeMismatch, "",
                  where + " holds \"" + std::string(text) + "\", which is not a number");
}

// A field holding one number; the default when it is missing or empty.
double NumberField(bku::CFileStream& fs, const NumberReader& numbers, const char* name, double defaultValue) {
  const std::string text = RawField(fs, name);
  if (Trim(text).empty()) return defaultValue;
  double v = 0;
  if (!numbers.Parse(text, v)) RaiseNotANumber(std::string("The field \"") + name + "\"", text);
  return v;
}

int32_t WholeNumberField(bku::CFileStream& fs, const NumberReader& numbers, const char* name, int32_t defaultValue) {
  return platform::ToLongRounded(NumberField(fs, numbers, name, defaultValue));
}

// A flag: any non-zero number, or the words True and False.
bool FlagField(bku::CFileStream& fs, const NumberReader& numbers, const char* name, bool defaultValue) {
  const std::string text(Trim(RawField(fs, name)));
  if (text.empty()) return defaultValue;
  std::string word;
  for (const char c : text) word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  if (word == "true") return true;
  if (word == "false") return false;
  double v = 0;
  if (!numbers.Parse(text, v)) RaiseNotANumber(std::string("The field \"") + name + "\"", text);
  return v != 0.0;
}

// The element rows of a "TABLE FIELD": row i (1 to the last row) is element i, column k + 1 its
// column k for k = 0 to lastColumn. Rows and columns as the file stream counts them; a short row, a
// table without the version's columns or a cell that is not a number raises, naming the row.
std::vector<std::vector<double>> ReadElementRows(bku::CFileStream& fs, const NumberReader& numbers,
                                                  int32_t lastColumn, const std::string& version) {
  std::vector<std::vector<double>> rows;
  const std::string value = RawField(fs, kTableField);
  if (value.empty()) return rows;  // no table: no elements
  const char br = value.find('\r') != std::string::npos ? '\r' : '\n';
  const std::size_t firstBreak = value.find(br);
  if (firstBreak == std::string::npos) MLibDataClass::RaiseUnreadableField(kTableField);
  const std::vector<std::string_view> lines = Split(std::string_view(value).substr(firstBreak + 1), br);
  // The columns are those of row 0 up to its last cell that holds anything.
  const std::vector<std::string_view> header = Split(lines[0], '\t');
  std::size_t columns = 0;
  for (std::size_t c = 0; c < header.size(); ++c)
    if (!Trim(header[c]).empty()) columns = c + 1;
  if (columns == 0) return rows;
  if (lines.size() < 2) return rows;  // the filler row alone: no elements
  const std::size_t needed = static_cast<std::size_t>(lastColumn) + 2;
  if (columns < needed)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    std::string("The field \"") + kTableField + "\" holds " + std::to_string(columns) +
                        " columns; the elements of a \"" + version + "\" text need " + std::to_string(needed));
  rows.reserve(lines.size() - 1);
  for (std::size_t r = 1; r < lines.size(); ++r) {
    const std::vector<std::string_view> cells = Split(lines[r], '\t');
    auto where = [&] {
      return "Row " + std::to_string(r) + " (element " + std::to_string(r) + ") of the field \"" + kTableField + "\"";
    };
    if (cells.size() < columns)
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      where() + " holds " + std::to_string(cells.size()) + " values where row 0 holds " +
                          std::to_string(columns));
    std::vector<double> row(static_cast<std::size_t>(lastColumn) + 1, 0.0);
    for (std::size_t k = 0; k <= static_cast<std::size_t>(lastColumn); ++k) {
      const std::string_view cell = cells[k + 1];
      if (!numbers.Parse(cell, row[k])) RaiseNotANumber(where() + " in column " + std::to_string(k + 1), Trim(cell));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The elements of a "TRACK 2.0" text: "TABLE COUNT" fields "TABLE 1" ... of six values each.
std::vector<std::vector<double>> ReadOldElementRows(bku::CFileStream& fs, const NumberReader& numbers) {
  std::vector<std::vector<double>> rows;
  double counted = 0;
  const std::string countText = RawField(fs, "TABLE COUNT");
  if (!numbers.Parse(countText, counted) || !(counted >= 0.5)) return rows;  // missing or not a number: none
  const int32_t count = platform::ToLongRounded(counted);
  for (int32_t i = 1; i <= count; ++i) {
    const std::string name = "TABLE" + platform::SignedNumberText(i);
    const std::string where = "The field \"" + name + "\"";
    if (!fs.FieldExists(name))
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      where + " of element " + std::to_string(i) + " of " + std::to_string(count) + " is missing");
    const std::string text = RawField(fs, name.c_str());
    const std::vector<std::string_view> values = Split(text, '\t');
    if (Trim(text).empty() || values.size() < 6)
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      where + " holds " + std::to_string(Trim(text).empty() ? 0 : values.size()) +
                          " values; an element needs 6");
    std::vector<double> row(6, 0.0);
    for (std::size_t k = 0; k < 6; ++k)
      if (!numbers.Parse(values[k], row[k])) RaiseNotANumber(where + " in value " + std::to_string(k + 1), Trim(values[k]));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::vector<std::string> Track::CompatibleVersions() const {
  return {"TRACK 2.0", "TRACK 2.1", "TRACK 2.2", "TRACK 2.3", "TRACK 2.4",
          "TRACK 2.5", "TRACK 2.6", "TRACK 2.7", "TRACK 2.8", "TRACK 2.9"};
}

bool Track::DataRead(const std::string& asFilePath) {
  const bool read = DataComponent::DataRead(asFilePath);  // raises, leaving the track as it was, on failure
  // The file is read into a new track: the segments of the track it replaces no longer describe it.
  ClearDerived();
  return read;
}

void Track::WriteFields(bku::CFileStream& stream) const {
  stream.AddField("RESOLUTION", platform::Variant(resolution_));
  stream.AddField("START ELEMENT", platform::Variant(startElement_));
  stream.AddField("OFFICIAL LAP LENGTH", platform::Variant(trackLengthOfficial_));
  stream.AddField("USE OFFICIAL LAP LENGTH", platform::Variant(useOfficialTrackLength_ ? -1 : 0));
  stream.AddField("USE REGEN TORQUE DEMAND", platform::Variant(useRegenTorqueDemand_ ? -1 : 0));
  stream.AddField("BOOST DEMAND TYPE", platform::Variant(boostDemandType_));
  if (elementCount_ <= 0) return;
  // Row 0 and column 0 are filler; element i sits in row i, its column k in column k + 1; the grip
  // modifier is written in percent.
  platform::DoubleArray table(platform::Bounds{0, elementCount_}, platform::Bounds{0, kElementColumns});
  for (int32_t i = 1; i <= elementCount_; ++i)
    for (int32_t k = 0; k < kElementColumns; ++k) {
      const double v = elementTable_(i - 1, k);
      table(i, k + 1) = k == eColGrip ? v * 100.0 : v;
    }
  if (!stream.AddTable2d(kTableField, platform::Variant::FromDoubles(table)))
    platform::Raise(platform::err::kInternalError, "", "The element table could not be written");
}

void Track::ReadFields(const ReadContext& context) {
  bku::CFileStream& fs = context.stream;
  const NumberReader numbers(fs);
  resolution_ = WholeNumberField(fs, numbers, "RESOLUTION", 1000);
  startElement_ = WholeNumberField(fs, numbers, "START ELEMENT", 1);
  const double official = NumberField(fs, numbers, "OFFICIAL LAP LENGTH", 0.0);
  useOfficialTrackLength_ = FlagField(fs, numbers, "USE OFFICIAL LAP LENGTH", false);
  useRegenTorqueDemand_ = false;
  boostDemandType_ = 0;

  const Layout layout = LayoutOf(context.version);
  const std::vector<std::vector<double>> rows =
      layout.oldLayout ? ReadOldElementRows(fs, numbers)
                       : ReadElementRows(fs, numbers, layout.lastColumn, VersionKey(context.version));
  if (layout.readsRegen) useRegenTorqueDemand_ = FlagField(fs, numbers, "USE REGEN TORQUE DEMAND", false);
  if (layout.readsBoost) SetBoostDemandType(WholeNumberField(fs, numbers, "BOOST DEMAND TYPE", 0));

  // The element count is the number of element rows read, whatever their number.
  const int32_t count = static_cast<int32_t>(rows.size());
  platform::DoubleArray table(platform::Bounds{0, count > 0 ? count - 1 : 0}, platform::Bounds{0, kElementColumns - 1});
  for (int32_t i = 0; i < count; ++i) {
    const std::vector<double>& row = rows[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < row.size(); ++k) table(i, static_cast<int32_t>(k)) = row[k];
    table(i, eColGrip) /= 100.0;  // percent to fraction
  }
  SetTrackLengthOfficial(official);
  elementTable_ = std::move(table);
  elementCount_ = count;
}

bool Track::DataDiffers(const DataComponent& other) const {
  const Track& o = static_cast<const Track&>(other);
  if (elementCount_ != o.elementCount_ || resolution_ != o.resolution_ ||
      useOfficialTrackLength_ != o.useOfficialTrackLength_ || startElement_ != o.startElement_)
    return true;
  if (MLibDataClass::NumbersDiffer(trackLengthOfficial_, o.trackLengthOfficial_, 3)) return true;
  if (boostDemandType_ != o.boostDemandType_ || useRegenTorqueDemand_ != o.useRegenTorqueDemand_) return true;
  for (int32_t r = 0; r < elementCount_; ++r)
    for (int32_t c = 0; c < kElementColumns; ++c)
      if (MLibDataClass::NumbersDiffer(elementTable_(r, c), o.elementTable_(r, c), kColumnDecimals[c])) return true;
  return false;
}

}  // namespace velmora
