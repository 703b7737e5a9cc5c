// The track text "TRACK 2.10" and every older layout back to "TRACK 2.0": the declared fields, the
// element table in the layout of each version, and the comparison behind IsDifferent and IsDirty.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FieldIndex.h"
#include "foundation/EngineErrors.h"
#include "foundation/MLibDataClass.h"
#include "foundation/UnitsClasses.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "track/Track.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

using Data = Track::Data;

constexpr const char* kTableField = "TABLE FIELD";
constexpr const char* kBoostDemandType = "BOOST DEMAND TYPE";

// Decimal places to which each element column is compared.
constexpr int kColumnDecimals[Track::kElementColumns] = {3, 3, 3, 3, 3, 5, 1, 3, 1, 3, 3, 5, 5, 5, 1, 5};

// The last element column each version's table carries ("TRACK 2.0" has a layout of its own).
int32_t LastColumnOf(const ReadContext& context) {
  if (context.VersionHolds("2.9", nullptr)) return 15;
  if (context.VersionHolds("2.8", nullptr)) return 13;
  if (context.VersionHolds("2.7", nullptr)) return 10;
  if (context.VersionHolds("2.6", nullptr)) return 8;
  if (context.VersionHolds("2.5", nullptr)) return 7;
  if (context.VersionHolds("2.3", nullptr)) return 6;
  return 5;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

// The parts of a text between separators, into a list whose room is kept from one row to the next.
void SplitInto(std::vector<std::string_view>& parts, std::string_view s, char separator) {
  parts.clear();
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = s.find(separator, pos);
    if (hit == std::string_view::npos) {
      parts.push_back(s.substr(pos));
      return;
    }
    parts.push_back(s.substr(pos, hit - pos));
    pos = hit + 1;
  }
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  SplitInto(parts, s, separator);
  return parts;
}

// One cell of an element as the file holds it: empty is 0, anything else a number in the text's
// decimal separator whose value, once in memory (the grip modifier from percent), the file can hold
// again. `where` names the cell.
template <class Where>
double ElementCell(const FieldIndex& numbers, std::string_view text, int32_t column, Where where) {
  const std::string_view cell = Trim(text);
  double v = 0;
  if (!cell.empty() && !numbers.ParseNumber(cell, v))
    platform::Raise(platform::err::kTypeMismatch, "", where() + " holds \"" + std::string(cell) + "\", which is not a number");
  if (column == Track::eColGrip) v /= 100.0;  // percent to fraction
  if (!fields::IsWritableCell(column == Track::eColGrip ? v * 100.0 : v))
    platform::Raise(platform::err::kOverflow, "",
                    where() + " holds \"" + std::string(cell) + "\", beyond the range of a table cell");
  return v;
}

// The element rows of a "TABLE FIELD": row i (1 to the last row) is element i, column k + 1 its column
// k for k = 0 to lastColumn. Rows and columns as the file stream counts them; a short row, a table
// without the version's columns or a cell that is not a number raises, naming the row.
void ReadElementTable(Data& d, const ReadContext& context, const FieldIndex& numbers, int32_t lastColumn) {
  const std::string_view value = numbers.Value(kTableField);
  if (value.empty()) return;  // no table: no elements
  const char br = value.find('\r') != std::string_view::npos ? '\r' : '\n';
  const std::size_t firstBreak = value.find(br);
  if (firstBreak == std::string_view::npos) MLibDataClass::RaiseUnreadableField(kTableField);
  const std::vector<std::string_view> lines = Split(value.substr(firstBreak + 1), br);
  // The columns are those of row 0 up to its last cell that holds anything.
  const std::vector<std::string_view> header = Split(lines[0], '\t');
  std::size_t columns = 0;
  for (std::size_t c = 0; c < header.size(); ++c)
    if (!Trim(header[c]).empty()) columns = c + 1;
  if (columns == 0 || lines.size() < 2) return;  // no columns, or the filler row alone: no elements
  const std::size_t needed = static_cast<std::size_t>(lastColumn) + 2;
  if (columns < needed)
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    std::string("The field \"") + kTableField + "\" holds " + std::to_string(columns) +
                        " columns; the elements of a \"" + context.version + "\" text need " + std::to_string(needed));
  const auto count = static_cast<int32_t>(lines.size() - 1);
  platform::DoubleArray table(platform::Bounds{0, count - 1}, platform::Bounds{0, Track::kElementColumns - 1});
  std::vector<std::string_view> cells;
  cells.reserve(header.size());
  for (int32_t r = 1; r <= count; ++r) {
    SplitInto(cells, lines[static_cast<std::size_t>(r)], '\t');
    auto where = [&] {
      return "Row " + std::to_string(r) + " (element " + std::to_string(r) + ") of the field \"" + kTableField + "\"";
    };
    if (cells.size() < columns)
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      where() + " holds " + std::to_string(cells.size()) + " values where row 0 holds " +
                          std::to_string(columns));
    for (int32_t k = 0; k <= lastColumn; ++k)
      table(r - 1, k) = ElementCell(numbers, cells[static_cast<std::size_t>(k) + 1], k,
                                    [&] { return where() + " in column " + std::to_string(k + 1); });
  }
  d.elementTable = std::move(table);
  d.elementCount = count;
}

// The elements of a "TRACK 2.0" text: "TABLE COUNT" fields "TABLE 1" ... of six values each.
void ReadOldElementFields(Data& d, const ReadContext& context, const FieldIndex& fieldsByName) {
  double counted = 0;
  MLibDataClass::ReadNumberField(context.stream, "TABLE COUNT", counted);
  if (!(counted >= 0.5)) return;  // none
  // Each element field needs at least its name and six values.
  fields::CheckCountFits(context, "TABLE COUNT", counted, "elements", 16);
  const int32_t count = platform::ToLongRounded(counted);
  platform::DoubleArray table(platform::Bounds{0, count - 1}, platform::Bounds{0, Track::kElementColumns - 1});
  for (int32_t i = 1; i <= count; ++i) {
    const std::string name = "TABLE" + platform::SignedNumberText(i);
    const std::string where = "The field \"" + name + "\"";
    if (!fieldsByName.Exists(name))
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      where + " of element " + std::to_string(i) + " of " + std::to_string(count) + " is missing");
    const std::vector<std::string_view> values = fieldsByName.Parts(name);
    if (values.size() < 6)
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      where + " holds " + std::to_string(values.size()) + " values; an element needs 6");
    for (int32_t k = 0; k < 6; ++k)
      table(i - 1, k) = ElementCell(fieldsByName, values[static_cast<std::size_t>(k)], k,
                                    [&] { return where + " in value " + std::to_string(k + 1); });
  }
  d.elementTable = std::move(table);
  d.elementCount = count;
}

void ReadElements(Data& d, const ReadContext& context) {
  const FieldIndex fieldsByName(context);
  if (context.VersionHolds("2.1", nullptr))
    ReadElementTable(d, context, fieldsByName, LastColumnOf(context));
  else
    ReadOldElementFields(d, context, fieldsByName);
  // The element count is the number of element rows read; without any the table is one row of zeros.
  if (d.elementCount == 0)
    d.elementTable = platform::DoubleArray(platform::Bounds{0, 0}, platform::Bounds{0, Track::kElementColumns - 1});
}

// Row 0 and column 0 are filler; element i sits in row i, its column k in column k + 1; the grip
// modifier is written in percent. No table without elements.
void WriteElements(const Data& d, bku::CFileStream& fs) {
  if (d.elementCount <= 0) return;
  platform::DoubleArray table(platform::Bounds{0, d.elementCount}, platform::Bounds{0, Track::kElementColumns});
  for (int32_t i = 1; i <= d.elementCount; ++i)
    for (int32_t k = 0; k < Track::kElementColumns; ++k) {
      const double v = d.elementTable(i - 1, k);
      table(i, k + 1) = k == Track::eColGrip ? v * 100.0 : v;
    }
  if (!fs.AddTable2d(kTableField, table))
    platform::Raise(platform::err::kInvalidPropertyValue, "", "The element table could not be written");
}

bool ElementsDiffer(const Data& a, const Data& b) {
  if (a.elementCount != b.elementCount) return true;
  for (int32_t r = 0; r < a.elementCount; ++r)
    for (int32_t c = 0; c < Track::kElementColumns; ++c)
      if (MLibDataClass::NumbersDiffer(a.elementTable(r, c), b.elementTable(r, c), kColumnDecimals[c])) return true;
  return false;
}

// "BOOST DEMAND TYPE" from "TRACK 2.10" on, 0 to 2 only.
void ReadBoostDemandType(Data& d, const ReadContext& context) {
  if (!context.VersionHolds("2.10", nullptr)) return;
  FieldInfo info;
  info.key = kBoostDemandType;
  int32_t value = 0;
  fields::ReadInteger(context, info, value);
  if (value < 0 || value > 2)
    platform::Raise(err::kArgumentOutOfRange, "Track.BoostDemandType", "BoostDemandType must be between 0 and 2");
  d.boostDemandType = value;
}

}  // namespace

const FieldList<Track::Data>& Track::Fields() {
  using F = FieldList<Data>;
  static const F fields{
      F::Integer("RESOLUTION", &Data::resolution).Caption("Minimum &resolution:").Check(FieldCheck::Above(999)),
      F::Integer("START ELEMENT", &Data::startElement).Caption("&Start element:").Check(FieldCheck::Above(0)),
      // Bounded while the official length is used.
      F::Number("OFFICIAL LAP LENGTH", &Data::trackLengthOfficial).Units(eUCDistance).Compare(3)
          .Caption("Official &lap length:").Check(FieldCheck::AtLeast(0)),
      F::Flag("USE OFFICIAL LAP LENGTH", &Data::useOfficialTrackLength).Caption("&Use official lap length"),
      // The editor offers the flag as a choice between power ("off") and torque ("on", this caption).
      F::Flag("USE REGEN TORQUE DEMAND", &Data::useRegenTorqueDemand).Since("2.9").Caption("&Torque"),
      // Custom: a value outside 0 to 2 is refused as it is read, before the element table after it.
      F::Custom(
          kBoostDemandType,
          [](const Data& d, bku::CFileStream& fs) { fs.AddField(kBoostDemandType, platform::Variant(d.boostDemandType)); },
          ReadBoostDemandType, [](const Data& a, const Data& b) { return a.boostDemandType != b.boostDemandType; }),
      // Custom: the element table, its rows counted by the fields before it.
      F::Custom(kTableField, WriteElements, ReadElements, ElementsDiffer),
  };
  return fields;
}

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

}  // namespace velmora
