// The fields of a text by name, found in one pass.
#include "foundation/FieldIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "foundation/MLibDataClass.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "utilities/CFileStream.h"

namespace velmora {

namespace {

bool IsLineBreak(char c) noexcept { return c == '\r' || c == '\n'; }
// Build cuts only line breaks from the end of a span, while Value cuts this wider set. A span can
// therefore still end in spaces or TABs, and AppendField copies those through to the table
// readers.
bool IsWhite(char c) noexcept { return c == ' ' || c == '\t' || IsLineBreak(c); }

}  // namespace

// ownText_ is declared before context_ and text_ in the class, so it is filled before they take
// views of it; declaring it after them would leave both viewing a string not yet constructed. The
// stream must outlive the index, because fields that fail here are asked of it later.
FieldIndex::FieldIndex(bku::CFileStream& stream)
    : ownText_(stream.GetContents()),
      context_{stream, stream.FileVersion(), false, std::string_view(ownText_)},
      text_(ownText_),
      stream_(stream) {
  Build();
}

// ownText_ stays empty on this path and text_ views the context's text, so that text must stay
// alive and unchanged as long as the index does. The check comes first so that Build never walks a
// text it refuses.
FieldIndex::FieldIndex(const ReadContext& context)
    : context_(context), text_(context.text), stream_(context.stream) {
  fields::CheckTextGiven(context);
  Build();
}

void FieldIndex::Build() {
  const std::string_view t = text_;
  // Every "[" may open a field: its name runs to the next "]" unless another "[" comes first. The
  // value is found as the stream finds it. Each search runs forward from the last, so the pass is
  // linear in the text whatever it holds; the "[" that follows a field is known from its name and value,
  // so that each is found once. The fields are at most the "[" of the text, counted first so that their
  // list is made once.
  fields_.reserve(bku::tags::CountOpens(t));
  bku::tags::ForEach(t, [&](std::size_t open, std::size_t close) {
    // Repeated names and failing fields count too, so this is the upper bound CheckCount needs,
    // not the number of distinct names.
    ++fieldCount_;
    Span span;
    span.start = close + 1;
    // The next "[" lies after the "]": right after it, or where the value's search finds it.
    std::size_t next = std::string_view::npos;
    // A field fails when fewer than two characters follow its "]" or the second of them is "[". In
    // "[A]5[B]7" the value starts at 3 and position 4 is "[", so A fails and the pass goes on from
    // 4. The size test comes first and keeps the character access inside the text.
    if (t.size() < span.start + 2 || t[span.start + 1] == '[') {
      span.fails = true;
      if (span.start < t.size()) next = t[span.start] == '[' ? span.start : t.find('[', span.start + 1);
    } else {
      next = t.find('[', span.start + 1);
      // The end is inclusive, and trimming stops at the start so that a span holds at least one
      // character. In "[A]\r\n[B]" the start is 3 and the end moves from 4 to 3, leaving a lone CR
      // that Value then strips to an empty text.
      std::size_t end = (next == std::string_view::npos ? t.size() : next) - 1;
      while (end > span.start && IsLineBreak(t[end])) --end;
      span.end = end;
      // The search above began one character later, so a "[" directly after "]" belongs to this
      // value and also opens the next field. In "[A][B]1\r\n" the value of A is "[B]1", and
      // returning 3 lets B be indexed with the value "1".
      if (t[span.start] == '[') next = span.start;
    }
    fields_.push_back(Field{t.substr(open + 1, close - open - 1), span});
    return next;
  });
  // The first field of a name is the one read.
  first_.Build(fields_.size(), [&](std::size_t i) { return fields_[i].name; });
  separator_ = MLibDataClass::DecimalSeparatorOf(stream_);
}

// The pointer leads into fields_, which does not change after Build, so it stays valid for the
// life of the index. A span that is found may still be a failing one: test its flag before using
// its end.
const FieldIndex::Span* FieldIndex::Find(const std::string& name) const {
  const std::size_t i = first_.Find(name, [&](std::size_t k) { return fields_[k].name; });
  return i == std::string_view::npos ? nullptr : &fields_[i].span;
}

void FieldIndex::RequireCount(const std::string& key, double count, double fieldsPerItem) const {
  // Written as a negation so that NaN is refused along with negative counts; NaN would pass a
  // plain "count < 0".
  if (!(count >= 0))
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    "The field \"" + key + "\" holds the count " + platform::NumberTextInvariant(count) +
                        ", which is no number of items");
  CheckCount(key, count, fieldsPerItem);
}

void FieldIndex::CheckCount(const std::string& key, double count, double fieldsPerItem) const {
  // The product is formed in double, so a large count cannot overflow an integer. With 200 fields
  // and 4 per item, 50 items pass (200) and 51 are refused (204).
  if (count * fieldsPerItem > static_cast<double>(fieldCount_)) fields::RaiseCountBeyondText(key, count);
}

int32_t FieldIndex::ReadCount(const std::string& key, int32_t absent, double fieldsPerItem) const {
  FieldInfo info;
  info.key = key.c_str();
  int32_t count = absent;
  // This goes through the context's reader, not the index. The count is preset to the absent
  // value, so a default is held to the same limit as a count read from the text.
  fields::ReadInteger(context_, info, count);
  CheckCount(key, count, fieldsPerItem);
  return count;
}

bool FieldIndex::Exists(const std::string& name) const {
  const Span* span = Find(name);
  if (span == nullptr) return false;
  if (span->fails) return stream_.FieldExists(name);  // the stream reports the field it cannot read
  return true;
}

std::string_view FieldIndex::Value(const std::string& name) const {
  const Span* span = Find(name);
  if (span == nullptr) return {};
  if (span->fails) {
    (void)stream_.FieldExists(name);
    return {};
  }
  // The end is inclusive, hence the + 1. The result is a view into the text, not a copy, and
  // spaces at its front are kept because only TABs are removed there.
  std::string_view value = text_.substr(span->start, span->end - span->start + 1);
  while (!value.empty() && value.front() == '\t') value.remove_prefix(1);
  while (!value.empty() && IsWhite(value.back())) value.remove_suffix(1);
  return value;
}

std::vector<std::string_view> FieldIndex::Parts(const std::string& name) const {
  const std::string_view value = Value(name);
  std::vector<std::string_view> parts;
  // Without this return an empty value would give one empty part instead of none. Empty parts
  // inside a value are kept, while those at its ends are gone with the TABs Value strips:
  // "\t1\t\t2\t" gives "1", "" and "2".
  if (value.empty()) return parts;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = value.find('\t', pos);
    if (tab == std::string_view::npos) {
      parts.push_back(value.substr(pos));
      return parts;
    }
    parts.push_back(value.substr(pos, tab - pos));
    pos = tab + 1;
  }
}

namespace {

/// Raises the error a reader reported, if any.
void RaiseIf(std::optional<platform::Error>&& e) {
  if (e) throw platform::Error(std::move(*e));
}

}  // namespace

void FieldIndex::ReadNumber(const std::string& name, double& value) const { RaiseIf(NumberError(name, value)); }

std::optional<platform::Error> FieldIndex::NumberError(const std::string& name, double& value) const {
  const std::string_view text = Value(name);
  // The value is left untouched here, and the FieldError overloads rely on that to keep an absent
  // value they set beforehand.
  if (text.empty()) return std::nullopt;
  // Value has already removed outer TABs, so one found here stands between two entries; "5\t"
  // still reads as a single number.
  if (text.find('\t') != std::string_view::npos)
    return platform::Error(platform::err::kTypeMismatch, "", "The field \"" + name + "\" holds a list, not a number");
  return MLibDataClass::NumberTextError(name, text, separator_, value);
}

void FieldIndex::ReadFlag(const std::string& name, bool& value) const { RaiseIf(FlagError(name, value)); }

std::optional<platform::Error> FieldIndex::FlagError(const std::string& name, bool& value) const {
  const std::string_view text = Value(name);
  if (text.empty()) return std::nullopt;
  if (text.find('\t') != std::string_view::npos)
    return platform::Error(platform::err::kTypeMismatch, "", "The field \"" + name + "\" holds a list, not a truth value");
  // The text is not empty: it is read, or refused.
  return MLibDataClass::FlagTextError(name, text, separator_, value);
}

void FieldIndex::ReadText(const std::string& name, std::string& value) const {
  const std::string_view text = Value(name);
  if (text.empty()) return;
  // Checked before the assignment, so a refused text leaves the caller's value as it was.
  fields::CheckTextWritable(name, text);
  value.assign(text);
}

platform::Error FieldIndex::NotReadError(const std::string& key) {
  return platform::Error(platform::err::kInternalError, "FieldIndex.ReadDeclared",
                         "The field \"" + key + "\" is declared with a rule the index does not read");
}

std::optional<platform::Error> FieldIndex::FieldError(const FieldInfo& info, const std::string& key, double& value) const {
  if (info.required) return NotReadError(key);
  if (info.absentSet) value = info.absentValue;
  // The value is taken to the file's scale, read there and divided back. With a scale of 1000 and
  // 0.25 held, v starts at 250: a field "300" gives 0.3, and an empty one returns 250 / 1000 =
  // 0.25.
  double v = value * info.fileScale;
  if (std::optional<platform::Error> e = NumberError(key, v)) return e;
  value = info.fileScale == 1 ? v : v / info.fileScale;
  return std::nullopt;
}

std::optional<platform::Error> FieldIndex::FieldError(const FieldInfo& info, const std::string& key, int32_t& value) const {
  if (info.required) return NotReadError(key);
  double v = info.absentSet ? info.absentValue : value;
  if (std::optional<platform::Error> e = NumberError(key, v)) return e;
  // The range is tested in double before the conversion, with half a unit of room for rounding:
  // 2147483647.4 passes and 2147483647.5 is refused. The negated form refuses NaN as well.
  if (!(v >= std::numeric_limits<int32_t>::min() - 0.5 && v < std::numeric_limits<int32_t>::max() + 0.5))
    return platform::Error(platform::err::kOverflow, "",
                           "The field \"" + key + "\" holds a number beyond a whole number's range");
  value = platform::ToLongRounded(v);
  return std::nullopt;
}

std::optional<platform::Error> FieldIndex::FieldError(const FieldInfo& info, const std::string& key, bool& value) const {
  if (info.required) return NotReadError(key);
  if (info.absentSet) value = info.absentValue != 0;
  return FlagError(key, value);
}

std::optional<platform::Error> FieldIndex::FieldError(const FieldInfo& info, const std::string& key,
                                                     std::string& value) const {
  if (info.required) return NotReadError(key);
  // The value the field leaves, read or kept, must be one its text can hold.
  const std::string_view text = Value(key);
  if (!text.empty()) {
    if (std::optional<platform::Error> e = fields::UnwritableTextError(key, text)) return e;
    value.assign(text);
    return std::nullopt;
  }
  return fields::UnwritableTextError(key, value);
}

double FieldIndex::NumberOf(const std::string& name, std::string_view part) const {
  double value = 0;
  MLibDataClass::ReadNumberText(name, part, separator_, value);
  return value;
}

bool FieldIndex::FlagOf(const std::string& name, std::string_view part) const {
  bool value = false;
  MLibDataClass::ReadFlagText(name, part, separator_, value);
  return value;
}

// The span must not be a failing one, since its end would still be 0 and the length would wrap
// round. The added line break replaces the one Build trimmed and ensures that even a one-character
// value has enough characters after its "]" to be found.
void FieldIndex::AppendField(std::string& out, const std::string& name, const Span& span) const {
  out.push_back('[');
  out += name;
  out.push_back(']');
  out.append(text_.substr(span.start, span.end - span.start + 1));
  out += "\r\n";
}

// The separator field goes along so that the temporary stream reads decimals as the full text
// does. The result is empty when the text has no readable one.
std::string FieldIndex::SubText() const {
  std::string sub;
  const Span* separator = Find("DEC SEP");
  if (separator != nullptr && !separator->fails) AppendField(sub, "DEC SEP", *separator);
  return sub;
}

platform::DoubleArray FieldIndex::Table(const std::string& name) const {
  platform::DoubleArray table;
  if (!Exists(name)) return table;
  if (!fields::ParseNumberTable(Value(name), name, separator_, -1, -1, &table)) MLibDataClass::RaiseUnreadableField(name);
  return table;
}

bool FieldIndex::ParseNumber(std::string_view part, double& value) const {
  // A text that parses to NaN counts as no number.
  return platform::TryParseNumber(part, value, separator_) && !std::isnan(value);
}

platform::Variant FieldIndex::Table2d(const std::string& name) const {
  platform::DoubleArray cells;
  if (!Table2dNumbers(name, cells)) return platform::Variant();
  return platform::Variant::FromDoubles(cells);
}

bool FieldIndex::Table2dNumbers(const std::string& name, platform::DoubleArray& cells) const {
  const Span* span = Find(name);
  if (span == nullptr) return false;
  // The original stream answers for a failing field, so its own report is given. Other fields are
  // read from a small temporary text, which spares the stream's search of the whole text.
  if (span->fails) return stream_.GetTable2dNumbers(name, cells, true);
  std::string sub = SubText();
  AppendField(sub, name, *span);
  bku::CFileStream alone;
  alone.SetContents(sub);
  return alone.GetTable2dNumbers(name, cells, true);
}

platform::Variant FieldIndex::Table3d(const std::string& name, int32_t endRow, int32_t endCol, int32_t endPage) const {
  // End indices the text cannot hold are refused by the stream's reader before it reads anything.
  const double cells = (static_cast<double>(endRow) + 1.0) * (static_cast<double>(endCol) + 1.0);
  // Rows and columns count from 0 and pages from 1. End indices 9, 4 and 3 mean 10 * 5 * 3 = 150
  // cells, more than a text of 120 characters can hold. The test also bounds the page loop below.
  if (endRow < 0 || endCol < 0 || endPage < 0 || cells * static_cast<double>(endPage) > static_cast<double>(text_.size()))
    return stream_.GetTable3d(name, endRow, endCol, endPage);
  std::string sub = SubText();
  for (int32_t k = 1; k <= endPage; ++k) {
    const std::string page = name + " PAGE " + std::to_string(k);
    const Span* span = Find(page);
    // A missing page is left out of the temporary text, so the reader meets the same gap there and
    // decides what it means.
    if (span == nullptr) continue;
    // One failing page hands the whole table to the original stream, and the pages gathered so far
    // are dropped.
    if (span->fails) return stream_.GetTable3d(name, endRow, endCol, endPage);
    AppendField(sub, page, *span);
  }
  bku::CFileStream alone;
  alone.SetContents(sub);
  return alone.GetTable3d(name, endRow, endCol, endPage);
}

// The steps match those of Table3d up to the last call, so a change to the limits or page names in
// one belongs in the other too.
bool FieldIndex::Table3dNumbers(const std::string& name, int32_t endRow, int32_t endCol, int32_t endPage,
                                platform::DoubleArray& cells) const {
  // End indices the text cannot hold are refused by the stream's reader before it reads anything.
  const double count = (static_cast<double>(endRow) + 1.0) * (static_cast<double>(endCol) + 1.0);
  if (endRow < 0 || endCol < 0 || endPage < 0 || count * static_cast<double>(endPage) > static_cast<double>(text_.size()))
    return stream_.GetTable3dNumbers(name, endRow, endCol, endPage, cells, true);
  std::string sub = SubText();
  for (int32_t k = 1; k <= endPage; ++k) {
    const std::string page = name + " PAGE " + std::to_string(k);
    const Span* span = Find(page);
    if (span == nullptr) continue;
    if (span->fails) return stream_.GetTable3dNumbers(name, endRow, endCol, endPage, cells, true);
    AppendField(sub, page, *span);
  }
  bku::CFileStream alone;
  alone.SetContents(sub);
  return alone.GetTable3dNumbers(name, endRow, endCol, endPage, cells, true);
}

}  // namespace velmora
