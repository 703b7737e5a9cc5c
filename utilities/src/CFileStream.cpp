// CFileStream: the tagged-field text of the data files, its tables, versions and self-tests.
// The whole file is one text; lookups scan it from the start, values are read as views into it.
#include "utilities/CFileStream.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/NumberWriting.h"

namespace bku {

namespace {

using platform::Bounds;
using platform::Variant;
using platform::VariantArray;
using platform::VarType;

constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kWrongVersion = "Wrong file version\r\n\r\nFile version required = ";

void Message(const std::string& prompt) { LibraryMessage(prompt, platform::mb::kExclamation | platform::mb::kOkOnly); }

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text a value is written as: texts unchanged, numbers in the user's format (7 digits for a
// single), empty as nothing. Null raises 94; arrays and omitted values raise 13.
std::string ValueText(const Variant& v) {
  if (v.Type() == VarType::Single) return platform::SingleText(static_cast<float>(v.ToDouble()));
  if (v.IsMissing()) platform::Raise(platform::err::kTypeMismatch, "");
  return v.ToString();
}

// ValueText appended to a text: numbers and texts without a text of their own.
void AppendValueText(std::string& out, const Variant& v) {
  switch (v.Type()) {
    case VarType::Double: platform::AppendNumberText(out, v.ToDouble()); return;
    case VarType::Integer: {
      char buf[16];
      const auto res = std::to_chars(buf, buf + sizeof buf, v.ToLong());
      out.append(buf, res.ptr);
      return;
    }
    case VarType::String: out += v.StringRef(); return;
    default: out += ValueText(v); return;
  }
}

std::string TrimBlanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A version as compared: upper case, single blanks between words, none at the ends.
std::string VersionKey(std::string_view s) {
  std::string key;
  key.reserve(s.size());
  bool gap = false;
  for (const char c : s) {
    if (c == ' ') {
      gap = !key.empty();
      continue;
    }
    if (gap) key.push_back(' ');
    gap = false;
    key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
  return key;
}

// Whether the version's key (VersionKey) is `key`, found without making it.
bool HasVersionKey(std::string_view version, std::string_view key) {
  std::size_t k = 0;
  bool gap = false;
  bool any = false;
  for (const char c : version) {
    if (c == ' ') {
      gap = any;
      continue;
    }
    if (gap) {
      if (k >= key.size() || key[k] != ' ') return false;
      ++k;
    }
    gap = false;
    any = true;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (k >= key.size() || key[k] != upper) return false;
    ++k;
  }
  return k == key.size();
}

// Splits a blank-separated list of versions after each word that ends in a digit:
// "v1.1 v1.2" gives two versions, "TRACK 2.0 TRACK 2.1" two, "TYRE DATA 2.1" one.
std::vector<std::string> SplitVersionList(std::string_view list) {
  std::vector<std::string> versions;
  std::string current;
  std::size_t pos = 0;
  while (pos < list.size()) {
    if (list[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::size_t end = std::min(list.find(' ', pos), list.size());
    const std::string_view word = list.substr(pos, end - pos);
    if (!current.empty()) current.push_back(' ');
    current.append(word);
    if (word.back() >= '0' && word.back() <= '9') {
      versions.push_back(std::move(current));
      current.clear();
    }
    pos = end;
  }
  if (!current.empty()) versions.push_back(std::move(current));
  return versions;
}

// The parts of a text between TABs (one part for a text without TAB).
std::vector<std::string_view> SplitTabs(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t tab = s.find('\t', pos);
    if (tab == std::string_view::npos) {
      parts.push_back(s.substr(pos));
      return parts;
    }
    parts.push_back(s.substr(pos, tab - pos));
    pos = tab + 1;
  }
}

// Whether a table cell's value is written as "0" (zero in single precision); one beyond single precision,
// or no number, raises.
bool CellIsZero(double d) {
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) platform::Raise(platform::err::kOverflow, "");
  return static_cast<float>(d) == 0.0f;
}

// The text of one table cell, appended to `out`: "0" for a value that is zero in single precision,
// else the value's own text. A cell that is no number, or lies beyond single precision, raises.
void AppendCellText(std::string& out, const Variant& cell) {
  if (cell.IsEmpty()) {
    out.push_back('0');
    return;
  }
  const double d = cell.ToDouble();
  if (CellIsZero(d))
    out.push_back('0');
  else if (cell.Type() == VarType::Double)
    platform::AppendNumberText(out, d);
  else
    out += ValueText(cell);
}

// The text AppendCellText gives a cell: of a value, in `scratch`; of a number, as its value would be
// written, at `room` (platform::kNumberTextRoom characters) without a text of its own.
std::string_view CellText(const Variant& cell, char* room, std::string& scratch) {
  (void)room;
  scratch.clear();
  AppendCellText(scratch, cell);
  return scratch;
}
std::string_view CellText(double d, char* room, std::string& scratch) {
  (void)scratch;
  if (CellIsZero(d)) {
    room[0] = '0';
    return std::string_view(room, 1);
  }
  return std::string_view(room, static_cast<std::size_t>(platform::WriteNumberText(room, d) - room));
}

// The field line of a table: "[" name "]" TAB CR LF, then the rows, cells separated by TABs and rows
// by CR LF, then CR LF. `cellAt(r, c)` gives the cells.
template <class CellAt>
std::string TableLine(const std::string& name, int32_t rows, int32_t columns, CellAt&& cellAt,
                      void (*append)(std::string&, std::string_view)) {
  std::string line;
  const std::size_t cells =
      rows > 0 && columns > 0 ? static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) : 0;
  line.reserve(name.size() + 8 + cells * 10);
  append(line, "[");
  append(line, name);
  append(line, "]\t\r\n");
  std::string cell;  // each cell's text, in one buffer for all
  char room[platform::kNumberTextRoom];
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      if (c > 0) append(line, "\t");
      append(line, CellText(cellAt(r, c), room, cell));
    }
    if (r < rows - 1) append(line, kCrLf);
  }
  append(line, kCrLf);
  return line;
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

/// The name's bytes from `at`, eight of them (fewer at its end, the rest zero) as one word.
uint64_t WordAt(const char* at, std::size_t left) noexcept {
  uint64_t word = 0;
  if (left >= 8) {
    std::memcpy(&word, at, 8);
  } else if (left >= 4) {
    // Two loads of four that overlap where fewer than eight are left.
    uint32_t low = 0, high = 0;
    std::memcpy(&low, at, 4);
    std::memcpy(&high, at + left - 4, 4);
    word = low | (static_cast<uint64_t>(high) << 32);
  } else if (left > 0) {
    word = static_cast<unsigned char>(at[0]) | (static_cast<uint64_t>(static_cast<unsigned char>(at[left / 2])) << 8) |
           (static_cast<uint64_t>(static_cast<unsigned char>(at[left - 1])) << 16);
  }
  return word;
}

/// Whether any byte of the word is `c` (not zero): the bytes equal to it are the zero bytes of the word
/// XOR it in every byte, which the borrow of a subtraction marks in their top bit.
constexpr bool WordHolds(uint64_t word, unsigned char c) noexcept {
  constexpr uint64_t ones = 0x0101010101010101ull;
  const uint64_t x = word ^ (ones * c);
  return ((x - ones) & ~x & (ones << 7)) != 0;
}

/// The messages of a field line refused for its value's text, and of one that could not be added.
std::string RefusedValueMessage(std::string_view name) {
  return "An error occurred while adding field: " + std::string(name) + " to the filestream\r\n" +
         "Error was: a field value cannot hold \"[\", CR or LF";
}
std::string FailedAddMessage(std::string_view name) {
  return "An error occurred while adding field: " + std::string(name) + " to the filestream";
}

/// Whether the text holds "[", CR or LF (which a field value cannot hold), looked for eight characters at a
/// time: a value is searched once for each line added.
bool HoldsLineStop(std::string_view text) noexcept {
  constexpr uint64_t ones = 0x0101010101010101ull;
  const char* const data = text.data();
  const std::size_t size = text.size();
  for (std::size_t at = 0; at < size; at += 8) {
    // WordHolds of the three characters at once: a byte equal to one is a zero byte of the word XOR it.
    const uint64_t word = WordAt(data + at, size - at);
    const uint64_t open = word ^ (ones * '['), cr = word ^ (ones * '\r'), lf = word ^ (ones * '\n');
    if ((((open - ones) & ~open) | ((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & (ones << 7)) return true;
  }
  return false;
}

/// Where the tag "[" name "]" first stands in the text; npos when nowhere.
std::size_t FindTag(std::string_view text, std::string_view name) {
  const std::size_t size = name.size() + 2;
  for (std::size_t pos = text.find('['); pos != std::string_view::npos && text.size() - pos >= size;
       pos = text.find('[', pos + 1)) {
    if (text[pos + size - 1] == ']' && text.compare(pos + 1, name.size(), name) == 0) return pos;
  }
  return std::string_view::npos;
}

}  // namespace

CFileStream::CFileStream() : systemSeparator_(1, platform::UserDecimalSeparator()) {}

// ---------------------------------------------------------------------------------------------
// The names of the appended lines

std::size_t CFileStream::AppendedNames::Find(uint32_t hash) const noexcept {
  const Slot* const slots = Slots();
  const std::size_t mask = size_ - 1;
  std::size_t i = hash & mask;
  while (slots[i].uses != 0 && slots[i].hash != hash) i = (i + 1) & mask;
  return i;
}

bool CFileStream::AppendedNames::MayHold(uint32_t hash) const noexcept {
  if (used_ == 0) return false;
  const Slot& slot = Slots()[Find(hash)];
  return slot.uses > 1;
}

void CFileStream::AppendedNames::Add(uint32_t hash) {
  if (2 * (used_ + 1) > size_) Grow();
  Slot& slot = Slots()[Find(hash)];
  if (slot.uses == 0) {
    slot.hash = hash;
    slot.uses = 1;
    ++used_;
  }
  ++slot.uses;
}

void CFileStream::AppendedNames::Remove(uint32_t hash) noexcept {
  if (used_ == 0) return;
  Slot& slot = Slots()[Find(hash)];
  if (slot.uses > 1) --slot.uses;
}

void CFileStream::AppendedNames::Clear() noexcept {
  if (used_ == 0) return;
  // A slot never used is all zeros.
  static_assert(std::is_trivially_copyable_v<Slot>);
  std::memset(static_cast<void*>(Slots()), 0, size_ * sizeof(Slot));
  used_ = 0;
}

void CFileStream::AppendedNames::Grow() {
  // The table never holds fewer slots than the stream holds in itself. The old slots are set aside (on
  // the stack while the table was small) and rehashed into the new table; slots whose lines were all
  // removed are left behind.
  std::array<Slot, kSmallSlots> smallOld;
  std::vector<Slot> largeOld;
  const std::size_t oldSize = size_;
  const Slot* old = smallOld.data();
  if (large_.empty()) {
    std::copy_n(small_.begin(), oldSize, smallOld.begin());
  } else {
    largeOld.swap(large_);
    old = largeOld.data();
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < oldSize; ++i) kept += old[i].uses > 1 ? 1 : 0;
  std::size_t size = kSmallSlots;
  while (size < 4 * (kept + 1)) size *= 2;
  if (size <= kSmallSlots)
    std::fill_n(small_.begin(), size, Slot{});
  else
    large_.assign(size, Slot{});
  size_ = size;
  used_ = 0;
  Slot* const slots = Slots();
  for (std::size_t i = 0; i < oldSize; ++i) {
    if (old[i].uses <= 1) continue;
    slots[Find(old[i].hash)] = old[i];
    ++used_;
  }
}

// ---------------------------------------------------------------------------------------------
// Fields

CFileStream::FieldSpan CFileStream::FindField(std::string_view text, std::string_view asFieldName) {
  return SpanAt(text, FindTag(text, asFieldName), asFieldName);
}

CFileStream::FieldSpan CFileStream::SpanAt(std::string_view text, std::size_t pos, std::string_view asFieldName) {
  FieldSpan span;
  if (pos == std::string_view::npos) return span;
  const std::size_t start = pos + asFieldName.size() + 2;
  // A value needs at least the character after "]" and one more before the next field begins.
  if (text.size() < start + 2 || text[start + 1] == '[') {
    Message("An error occurred while finding field: " + std::string(asFieldName));
    return span;
  }
  const std::size_t next = text.find('[', start + 1);
  std::size_t end = (next == std::string_view::npos ? text.size() : next) - 1;
  while (end > start && IsLineBreak(text[end])) --end;
  span.found = true;
  span.start = start;
  span.end = end;
  return span;
}

bool CFileStream::TagIndex::Build(std::string_view text) {
  built_ = false;
  if (text.size() >= UINT32_MAX) return false;
  tags_.clear();
  tags_.reserve(tags::CountOpens(text));
  tags::ForEach(text, [&](std::size_t open, std::size_t close) {
    tags_.push_back(Tag{static_cast<uint32_t>(open), static_cast<uint32_t>(close - open - 1)});
    return text.find('[', close + 1);
  });
  first_.Build(tags_.size(), [&](std::size_t i) { return text.substr(tags_[i].open + 1, tags_[i].length); });
  built_ = true;
  return true;
}

std::size_t CFileStream::TagIndex::Find(std::string_view text, std::string_view name) const noexcept {
  const std::size_t i =
      first_.Find(name, [&](std::size_t k) { return text.substr(tags_[k].open + 1, tags_[k].length); });
  return i == std::string_view::npos ? i : tags_[i].open;
}

std::size_t CFileStream::TagInText(std::string_view asFieldName) {
  // A name holding "[" or "]" can match a tag the index does not hold (one that such a character opens or
  // closes), and an empty one is searched as it always was.
  if (searches_ < 0 || asFieldName.empty() || std::memchr(asFieldName.data(), '[', asFieldName.size()) != nullptr ||
      std::memchr(asFieldName.data(), ']', asFieldName.size()) != nullptr)
    return FindTag(text_, asFieldName);
  if (!tags_.Built()) {
    if (++searches_ < 3 || !tags_.Build(text_)) return FindTag(text_, asFieldName);
  }
  return tags_.Find(text_, asFieldName);
}

void CFileStream::TextChanged() noexcept {
  searches_ = -1;
  tags_.Clear();
  separatorKnown_ = false;
}

CFileStream::NameKey CFileStream::KeyOf(std::string_view asFieldName) {
  // One pass over the name, eight bytes at a time, both for the four characters that make it not plain
  // and for its hash (any hash serves: a name whose hash another's shares is searched in the whole text).
  // Searching the name once for each character cost about as much as the rest of a line's addition.
  const char* const data = asFieldName.data();
  const std::size_t size = asFieldName.size();
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
  bool special = false;
  std::size_t at = 0;
  do {
    // The last word of a name longer than eight is its last eight bytes, overlapping the one before.
    const std::size_t from = size > 8 && size - at < 8 ? size - 8 : at;
    const uint64_t word = WordAt(data + from, size - from);
    special = special || WordHolds(word, '[') || WordHolds(word, ']') || WordHolds(word, '\r') || WordHolds(word, '\n');
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
    at = from + 8;
  } while (at < size);
  NameKey key;
  key.plain = !special;
  if (key.plain) key.hash = static_cast<uint32_t>(hash ^ (hash >> 32));
  return key;
}

CFileStream::FieldSpan CFileStream::FindInText(std::string_view asFieldName, const NameKey& key) {
  if (appendedFrom_ >= text_.size() || !key.plain || appendedNames_.MayHold(key.hash))
    return SpanAt(text_, TagInText(asFieldName), asFieldName);
  // Only the text before the appended lines can hold the field; its value is measured in the whole text.
  const std::size_t pos = FindTag(std::string_view(text_).substr(0, appendedFrom_), asFieldName);
  if (pos == std::string_view::npos) return FieldSpan{};
  FieldSpan span = FindField(std::string_view(text_).substr(pos), asFieldName);
  span.start += pos;
  span.end += pos;
  return span;
}

void CFileStream::NoteAppended(const NameKey& key, std::string_view line) {
  if (!key.plain || line.find('[', 1) != std::string_view::npos) {
    ForgetAppended();
    return;
  }
  appendedNames_.Add(key.hash);
}

void CFileStream::ForgetAppended() noexcept {
  appendedFrom_ = text_.size();
  appendedNames_.Clear();
}

std::string_view CFileStream::GetField(std::string_view asFieldName, bool& found) {
  const FieldSpan span = SpanAt(text_, TagInText(asFieldName), asFieldName);
  found = span.found;
  return ValueOf(span);
}

std::string_view CFileStream::ValueOf(const FieldSpan& span) const {
  if (!span.found) return {};
  std::string_view value(text_.data() + span.start, span.end - span.start + 1);
  while (!value.empty() && value.front() == '\t') value.remove_prefix(1);
  while (!value.empty() && IsWhite(value.back())) value.remove_suffix(1);
  return value;
}

bool CFileStream::FieldExists(const std::string& asFieldName) {
  bool found = false;
  GetField(asFieldName, found);
  return found;
}

bool CFileStream::RemoveField(std::string_view asFieldName) { return RemoveField(asFieldName, KeyOf(asFieldName)); }

bool CFileStream::RemoveField(std::string_view asFieldName, const NameKey& key) {
  try {
    const FieldSpan span = FindInText(asFieldName, key);
    if (!span.found) return false;
    const std::size_t begin = span.start - asFieldName.size() - 2;
    // Skip the line end behind the value, whatever form it takes (CR LF, LF or CR), but nothing else.
    std::size_t after = span.end + 1;
    while (after < text_.size() && IsLineBreak(text_[after])) ++after;
    text_.erase(begin, after - begin);
    TextChanged();
    if (after <= appendedFrom_) {
      appendedFrom_ -= after - begin;  // a field before the appended lines
    } else if (begin >= appendedFrom_ && key.plain) {
      appendedNames_.Remove(key.hash);  // one whole appended line
    } else {
      ForgetAppended();
    }
    return true;
  } catch (...) {
    Message("An error occurred while removing field: " + std::string(asFieldName));
    return false;
  }
}

void CFileStream::ReplaceFieldLine(std::string_view asFieldName, std::string_view line) {
  const NameKey key = KeyOf(asFieldName);
  RemoveField(asFieldName, key);
  text_.append(line);
  TextChanged();
  NoteAppended(key, line);
}

void CFileStream::AddField(std::string_view asFieldName, const Variant& avFieldValues) {
  AddField(asFieldName, KeyOf(asFieldName), avFieldValues);
}

void CFileStream::AddField(std::string_view asFieldName, const NameKey& key, const Variant& avFieldValues) {
  AddFieldLine(asFieldName, key, [&] {
    if (avFieldValues.IsArray()) {
      const VariantArray& values = avFieldValues.Array();
      if (values.Rank() != 1 || values.LBound(1) != 0) platform::RaiseSubscriptOutOfRange();
      for (int32_t i = 0; i <= values.UBound(1); ++i) {
        text_.push_back('\t');
        AppendValueText(text_, values(i));
      }
    } else {
      text_.push_back('\t');
      AppendValueText(text_, avFieldValues);
    }
  });
}

void CFileStream::AddTextField(std::string_view asFieldName, std::string_view asText) {
  AddTextField(asFieldName, KeyOf(asFieldName), asText);
}

void CFileStream::AddTextField(std::string_view asFieldName, const NameKey& key, std::string_view asText) {
  // A text taken from the stream's own text is copied first: the field it replaces may hold it, and the
  // line's writing may move it.
  const std::less<const char*> before;
  if (!asText.empty() && !before(asText.data(), text_.data()) && before(asText.data(), text_.data() + text_.size())) {
    const std::string copy(asText);
    AddTextField(asFieldName, key, copy);
    return;
  }
  // What AddField writes of a text value, without a copy of the text made into a value first. A short line
  // (nearly every one: a number's, a name's) is put together first and appended whole, in AddFieldLine's
  // order: the old field removed, then the line, refused as there.
  char line[128];
  const std::size_t size = asFieldName.size() + asText.size() + 5;
  if (size > sizeof line) {
    AddFieldLine(asFieldName, key, [&] {
      text_.push_back('\t');
      text_.append(asText);
    });
    return;
  }
  const bool absent = key.plain && appendedFrom_ == 0 && (text_.empty() || !appendedNames_.MayHold(key.hash));
  if (!absent) RemoveField(asFieldName, key);
  const std::size_t lineStart = text_.size();
  TextChanged();
  try {
    if (HoldsLineStop(asText)) {
      Message(RefusedValueMessage(asFieldName));
      return;
    }
    char* t = line;
    *t++ = '[';
    if (!asFieldName.empty()) std::memcpy(t, asFieldName.data(), asFieldName.size());
    t += asFieldName.size();
    *t++ = ']';
    *t++ = '\t';
    if (!asText.empty()) std::memcpy(t, asText.data(), asText.size());
    t += asText.size();
    *t++ = '\r';
    *t = '\n';
    text_.append(line, size);
    if (key.plain)
      appendedNames_.Add(key.hash);
    else
      ForgetAppended();
  } catch (...) {
    text_.resize(lineStart);
    Message(FailedAddMessage(asFieldName));
  }
}

template <class WriteValue>
void CFileStream::AddFieldLine(std::string_view asFieldName, const NameKey& key, WriteValue writeValue) {
  // A text of appended lines alone (a State being written) holds no field of a plain name that none of
  // them has: nothing to remove, and no search made of it.
  const bool absent = key.plain && appendedFrom_ == 0 && (text_.empty() || !appendedNames_.MayHold(key.hash));
  if (!absent) RemoveField(asFieldName, key);
  // The line is written in place at the end of the text, and cut off again when it cannot stand.
  const std::size_t lineStart = text_.size();
  TextChanged();
  try {
    // The tag is appended at once where it is short, as nearly every field name is.
    char tag[64];
    if (asFieldName.size() + 2 <= sizeof tag) {
      tag[0] = '[';
      if (!asFieldName.empty()) std::memcpy(tag + 1, asFieldName.data(), asFieldName.size());
      tag[asFieldName.size() + 1] = ']';
      text_.append(tag, asFieldName.size() + 2);
    } else {
      text_.push_back('[');
      text_.append(asFieldName);
      text_.push_back(']');
    }
    const std::size_t valueStart = text_.size();
    writeValue();
    // A "[" would end the value on reading and a line break would be taken for a table row.
    if (HoldsLineStop(std::string_view(text_).substr(valueStart))) {
      text_.resize(lineStart);
      Message(RefusedValueMessage(asFieldName));
      return;
    }
    text_ += kCrLf;
    // The value holds no "[": only the name can make the line one whose tag another name could match.
    if (key.plain)
      appendedNames_.Add(key.hash);
    else
      ForgetAppended();
  } catch (...) {
    text_.resize(lineStart);
    Message(FailedAddMessage(asFieldName));
  }
}

void CFileStream::Reserve(std::size_t bytes) { text_.reserve(bytes); }

Variant CFileStream::GetFieldString(const std::string& asFieldName, const Variant& avDefaultValues) {
  bool found = false;
  const std::string_view value = GetField(asFieldName, found);
  if (value.empty()) return avDefaultValues.IsMissing() ? Variant(std::string()) : avDefaultValues;
  if (value.find('\t') == std::string_view::npos) return Variant(std::string(value));  // one part
  const std::vector<std::string_view> parts = SplitTabs(value);
  std::size_t count = parts.size();
  try {
    const bool hasDefault = !avDefaultValues.IsMissing();
    const VariantArray* defaults = nullptr;
    if (hasDefault && avDefaultValues.IsArray()) {
      defaults = &avDefaultValues.Array();
      if (defaults->Rank() != 1 || defaults->LBound(1) != 0) platform::RaiseSubscriptOutOfRange();
      count = std::max(count, static_cast<std::size_t>(defaults->UBound(1) + 1));
    }
    VariantArray result(Bounds{0, static_cast<int32_t>(count) - 1});
    for (std::size_t i = 0; i < count; ++i) {
      const int32_t n = static_cast<int32_t>(i);
      if (i < parts.size() && !parts[i].empty()) {
        result(n) = Variant(parts[i]);
      } else if (defaults != nullptr) {
        result(n) = (*defaults)(n);  // error 9 beyond the default's last element
      } else if (hasDefault && i == 0) {
        result(n) = avDefaultValues;
      } else {
        result(n) = Variant(std::string());
      }
    }
    return Variant(std::move(result));
  } catch (...) {
    Message("An error occurred while getting sub field:  " + std::to_string(count));
    return Variant();
  }
}

Variant CFileStream::GetFieldNumber(const std::string& asFieldName, const Variant& avDefaultValues) {
  try {
    Variant v = GetFieldString(asFieldName, avDefaultValues);
    const std::string separator = FileDecimalSeparator();
    if (v.IsArray()) {
      VariantArray& values = v.ArrayMut();
      if (values.Rank() != 1 || values.LBound(1) != 0) platform::RaiseSubscriptOutOfRange();
      for (int32_t i = 0; i <= values.UBound(1); ++i) {
        if (values(i).IsString())
          values(i) = ParseNumber(values(i).StringRef(), separator);
        else
          values(i) = ParseNumber(ValueText(values(i)), separator);
      }
      return v;
    }
    if (v.IsString()) return Variant(ParseNumber(v.StringRef(), separator));
    return Variant(ParseNumber(ValueText(v), separator));
  } catch (...) {
    platform::Reraise("CFileStream.GetFieldNumber");
  }
}

std::string CFileStream::FieldText(const std::string& asFieldName, const char* procedure) {
  const Variant v = GetFieldString(asFieldName);
  if (!v.IsString()) platform::Raise(platform::err::kTypeMismatch, procedure);
  return v.StringRef();
}

std::string_view CFileStream::FieldValue(std::string_view asFieldName) {
  bool found = false;
  return GetField(asFieldName, found);
}

const std::string* CFileStream::DecimalSeparatorField() {
  if (separatorKnown_) return &separatorField_;
  constexpr std::string_view kName = "DEC SEP";
  // Found where the index has it, else by the search of the text (the field stands first in most texts),
  // without counting as one of the text's searches: a reader that asks for the separator alone (an index
  // of its own, a table) makes no index of the stream's text.
  const std::size_t pos = tags_.Built() ? tags_.Find(text_, kName) : FindTag(text_, kName);
  if (pos != std::string_view::npos) {
    // A tag whose value begins the next field is reported by the lookup at every read: not kept.
    const std::size_t start = pos + kName.size() + 2;
    if (text_.size() < start + 2 || text_[start + 1] == '[') return nullptr;
  }
  const std::string_view value = ValueOf(SpanAt(text_, pos, kName));
  if (value.find('\t') != std::string_view::npos) return nullptr;  // a list
  separatorField_.assign(value.empty() ? std::string_view(".") : value);
  separatorKnown_ = true;
  return &separatorField_;
}

std::string CFileStream::FileDecimalSeparator() {
  if (const std::string* known = DecimalSeparatorField()) return *known;
  const Variant v = GetFieldString("DEC SEP", Variant("."));
  if (!v.IsString()) platform::Raise(platform::err::kTypeMismatch, "CFileStream.FileDecimalSeparator");
  return v.StringRef();
}

double CFileStream::ParseNumber(std::string_view text, const std::string& fileSeparator) {
  double value = 0.0;
  return TryParseCell(text, fileSeparator, value) ? value : 0.0;
}

bool CFileStream::TryParseCell(std::string_view text, const std::string& fileSeparator, double& value) {
  std::string_view digits = text;
  if (fileSeparator != systemSeparator_ && !fileSeparator.empty() &&
      text.find(fileSeparator) != std::string_view::npos) {
    scratch_.clear();
    std::size_t pos = 0;
    for (;;) {
      const std::size_t hit = text.find(fileSeparator, pos);
      if (hit == std::string_view::npos) break;
      scratch_.append(text.substr(pos, hit - pos));
      scratch_ += systemSeparator_;
      pos = hit + fileSeparator.size();
    }
    scratch_.append(text.substr(pos));
    digits = scratch_;
  }
  value = 0.0;
  return platform::TryParseNumber(digits, value, systemSeparator_[0]);
}

// ---------------------------------------------------------------------------------------------
// The whole text and versions

void CFileStream::SetCompatibleVersions(std::vector<std::string> versions) {
  // An empty or blank entry is no version: a list of one empty text is no list.
  std::erase_if(versions, [](const std::string& v) { return TrimBlanks(v).empty(); });
  compatibleText_.clear();
  for (const std::string& v : versions) {
    compatibleText_ += v;
    compatibleText_.push_back(' ');
  }
  compatibleVersions_ = std::move(versions);
}

Variant CFileStream::Initialise(const std::string& asCurrentVersion, const VariantArray& aaCompatibleVersions) {
  std::vector<std::string> versions;
  try {
    // An array never dimensioned stands for an empty list.
    if (aaCompatibleVersions.IsAllocated()) {
      if (aaCompatibleVersions.Rank() != 1) platform::RaiseSubscriptOutOfRange();
      for (int32_t i = aaCompatibleVersions.LBound(1); i <= aaCompatibleVersions.UBound(1); ++i)
        versions.push_back(ValueText(aaCompatibleVersions(i)));
    }
  } catch (...) {
    platform::Reraise("CFileStream.Initialise");
  }
  return Initialise(asCurrentVersion, versions);
}

Variant CFileStream::Initialise(const std::string& asCurrentVersion,
                                std::initializer_list<std::string> aaCompatibleVersions) {
  return Initialise(asCurrentVersion, std::vector<std::string>(aaCompatibleVersions));
}

Variant CFileStream::Initialise(const std::string& asCurrentVersion,
                                const std::vector<std::string>& aaCompatibleVersions) {
  const std::string version = TrimBlanks(asCurrentVersion);
  currentVersion_ = version + " ";
  SetCompatibleVersions(aaCompatibleVersions);
  text_.clear();
  TextChanged();
  ForgetAppended();
  static const NameKey separatorKey = KeyOf("DEC SEP");
  static const NameKey versionKey = KeyOf("FILEVERSION");
  AddTextField("DEC SEP", separatorKey, systemSeparator_);
  AddTextField("FILEVERSION", versionKey, version);
  return Variant();
}

void CFileStream::CompleteSpecialFields() {
  // FieldText's answer read from the value in place: empty, or error 13 for a list (a value with a TAB
  // between its parts).
  const auto missing = [this](std::string_view name) {
    const std::string_view value = FieldValue(name);
    if (value.find('\t') != std::string_view::npos)
      platform::Raise(platform::err::kTypeMismatch, "CFileStream.GetContents");
    return value.empty();
  };
  // An empty field is filled where it stands: the first tag of a name is the one read, so a line appended
  // at the end would leave a later tag of that name (a list, another separator) to be read in its place.
  const auto complete = [this](std::string_view name, const std::string& value) {
    const FieldSpan span = FindInText(name, KeyOf(name));
    if (!span.found || value.find_first_of("[\r\n") != std::string::npos) {
      AddField(name, Variant(value));
      return;
    }
    // The value's blanks give way to it; a line break straight after the tag stays behind it.
    const std::size_t old = IsLineBreak(text_[span.start]) ? 0 : span.end + 1 - span.start;
    text_.replace(span.start, old, "\t" + value);
    if (span.start < appendedFrom_) appendedFrom_ = appendedFrom_ + value.size() + 1 - old;
    TextChanged();
  };
  if (missing("FILEVERSION")) complete("FILEVERSION", TrimBlanks(currentVersion_));
  if (missing("DEC SEP")) complete("DEC SEP", systemSeparator_);
}

std::string CFileStream::GetContents() {
  CompleteSpecialFields();
  return text_;
}

std::string CFileStream::TakeContents() {
  CompleteSpecialFields();
  std::string text = std::move(text_);
  text_.clear();
  TextChanged();
  ForgetAppended();
  return text;
}

void CFileStream::SetContents(const std::string& asFileStream) {
  text_ = asFileStream;
  TextChanged();
  searches_ = 0;
  ForgetAppended();
  std::string version = FieldText("FILEVERSION", "CFileStream.SetContents");
  if (!version.empty()) currentVersion_ = std::move(version);
}

bool CFileStream::FileWrite(const std::string& asFilePath, bool abAppend) {
  try {
    CompleteSpecialFields();
    std::string bytes = platform::Utf8ToCp1252(text_);
    bytes += kCrLf;
    if (abAppend)
      platform::AppendToFile(asFilePath, bytes);
    else
      platform::WriteFileAtomically(asFilePath, bytes);
    return true;
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    throw platform::Error(e.Number(), "CFileStream.FileWrite",
                          "An error occurred while writing file: " + asFilePath + "\r\nError was: " + e.Description());
  }
}

bool CFileStream::FileRead(const std::string& asFilePath, std::string& asFileStream) {
  if (!FileReadText(asFilePath, asFileStream)) return false;
  try {
    text_ = asFileStream;
  } catch (...) {
    asFileStream.clear();
    Message("An error occurred while reading file: " + asFilePath);
    return false;
  }
  TextChanged();
  searches_ = 0;
  ForgetAppended();
  return true;
}

void CFileStream::InitialiseWithContents(const std::string& asCurrentVersion,
                                         const std::vector<std::string>& aaCompatibleVersions,
                                         const std::string& asFileStream) {
  // Initialise writes its two fields only for SetContents to replace them; a value they cannot hold is
  // reported by Initialise, which is left to do it.
  const std::string version = TrimBlanks(asCurrentVersion);
  if (version.find_first_of("[\r\n") != std::string::npos ||
      systemSeparator_.find_first_of("[\r\n") != std::string::npos) {
    Initialise(asCurrentVersion, aaCompatibleVersions);
  } else {
    currentVersion_ = version + " ";
    SetCompatibleVersions(aaCompatibleVersions);
  }
  SetContents(asFileStream);
}

bool CFileStream::FileReadText(const std::string& asFilePath, std::string& asFileStream) {
  asFileStream.clear();
  try {
    if (!file_.FileExists(asFilePath)) return false;
  } catch (...) {
    Message("An error occurred while reading file: " + asFilePath);
    return false;
  }
  bool lineEnded = false;
  return ReadFoundFileText(asFilePath, asFileStream, lineEnded);
}

bool CFileStream::ReadFoundFileText(const std::string& asFilePath, std::string& asFileStream, bool& lineEnded) {
  asFileStream.clear();
  lineEnded = false;
  try {
    std::string bytes;
    if (!platform::ReadFileBytes(asFilePath, bytes) || bytes.empty()) {
      Message("An error occurred while reading file: " + asFilePath);
      return false;
    }
    lineEnded = bytes.back() == '\n';
    std::string text = platform::Cp1252ToUtf8(bytes);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    asFileStream = std::move(text);
    return true;
  } catch (...) {
    asFileStream.clear();
    Message("An error occurred while reading file: " + asFilePath);
    return false;
  }
}

std::string CFileStream::FileVersion() { return FieldText("FILEVERSION", "CFileStream.FileVersion"); }

std::string CFileStream::FileVersionType() {
  const std::string version = FileVersion();
  const std::size_t blank = version.find(' ');
  return blank == std::string::npos ? std::string() : version.substr(0, blank);
}

std::string CFileStream::FileVersionNumber() {
  const std::string version = FileVersion();
  const std::size_t blank = version.rfind(' ');
  if (blank == std::string::npos) return {};
  const std::string separator = FileDecimalSeparator();
  std::string word;
  for (const char c : std::string_view(version).substr(blank + 1)) {
    if (c == '.')
      word += separator;
    else
      word.push_back(c);
  }
  return platform::NumberText(ParseNumber(word, separator));
}

bool CFileStream::IsCompatibleVersion(bool abSilent, std::string& asStatus) {
  return IsCompatibleVersion(abSilent, Variant::Missing(), Variant::Missing(), Variant::Missing(), asStatus);
}

bool CFileStream::IsCompatibleVersion(bool abSilent, const Variant& asActualVersion, const Variant& asCurrentVersion,
                                      const Variant& asCompatibleVersions, std::string& asStatus) {
  asStatus.clear();
  bool compatible = false;
  std::string compatibleText;
  try {
    std::string actual;
    if (!asActualVersion.IsMissing()) {
      actual = TrimBlanks(ValueText(asActualVersion)) + " ";
    } else {
      actual = TrimBlanks(FieldText("FILEVERSION", "CFileStream.IsCompatibleVersion")) + " ";
      if (actual == " ") actual = TrimBlanks(FieldText("FILE VERSION", "CFileStream.IsCompatibleVersion")) + " ";
    }
    const std::string current =
        TrimBlanks(asCurrentVersion.IsMissing() ? currentVersion_ : ValueText(asCurrentVersion)) + " ";
    std::vector<std::string> given;
    const std::vector<std::string>* versions = &compatibleVersions_;
    if (!asCompatibleVersions.IsMissing()) {
      // An empty list given adds nothing to the required list (not a blank of its own).
      compatibleText = TrimBlanks(ValueText(asCompatibleVersions));
      if (!compatibleText.empty()) compatibleText += " ";
      given = SplitVersionList(compatibleText);
      versions = &given;
    } else {
      compatibleText = compatibleText_;
    }
    // Whole versions are compared, so that neither another file type nor a part of a version passes.
    const std::string actualKey = VersionKey(actual);
    const auto required = [&] { return Upper(compatibleText + " " + current); };
    if (actualKey.empty()) {
      asStatus = kWrongVersion + required() + "\r\nNo file version available";
    } else {
      compatible = HasVersionKey(current, actualKey);
      for (std::size_t v = 0; !compatible && v < versions->size(); ++v) compatible = HasVersionKey((*versions)[v], actualKey);
      if (!compatible) asStatus = kWrongVersion + required() + "\r\nFile version available = " + Upper(actual);
    }
  } catch (...) {
    const platform::Error e = platform::CurrentError();
    Message("An error occured while checking for the required file version: " + compatibleText + "\r\nError was " +
            e.Description());
    return false;
  }
  if (!asStatus.empty() && !abSilent) Message(asStatus);
  return compatible;
}

// ---------------------------------------------------------------------------------------------
// Tables

void CFileStream::AppendToBuffer(std::string& buffer, std::string_view text) {
  const std::size_t needed = buffer.size() + text.size() + 1;  // one character always spare
  if (needed > buffer.capacity()) {
    std::size_t capacity = std::max<std::size_t>(buffer.capacity(), 1);
    while (capacity < needed) capacity += capacity / 2 + 1;
    buffer.reserve(capacity);
  }
  buffer.append(text);
}

bool CFileStream::AddTable2d(const std::string& asTableName, const Variant& avTable) {
  const VariantArray* table = nullptr;
  try {
    table = &avTable.Array();  // error 13 for a value that is no array
  } catch (...) {
    Message("An error occurred while adding table: " + asTableName + " to the filestream");
    return false;
  }
  return AddTable2dCells(asTableName, *table);
}

bool CFileStream::AddTable2d(const std::string& asTableName, const platform::DoubleArray& table) {
  return AddTable2dCells(asTableName, table);
}

template <class Array>
bool CFileStream::AddTable2dCells(const std::string& asTableName, const Array& table) {
  try {
    if (table.Rank() != 2) platform::RaiseSubscriptOutOfRange();
    const int32_t rows = table.UBound(1) + 1;
    const int32_t columns = table.UBound(2) + 1;
    if (rows > 0 && columns > 0 && !table.Contains(0, 0)) platform::RaiseSubscriptOutOfRange();
    const auto* cells = table.data();
    const std::string line = TableLine(
        asTableName, rows, columns,
        [&](int32_t r, int32_t c) -> const auto& { return cells[table.OffsetUnchecked(r, c)]; }, &AppendToBuffer);
    ReplaceFieldLine(asTableName, line);
    return true;
  } catch (...) {
    Message("An error occurred while adding table: " + asTableName + " to the filestream");
    return false;
  }
}

bool CFileStream::AddTable3d(const std::string& asTableName, const Variant& avTable, int32_t anEndRowIdx,
                             int32_t anEndlnColIdx, int32_t anEndPageIdx) {
  if (avTable.IsEmpty()) return true;
  const VariantArray* table = nullptr;
  try {
    table = &avTable.Array();
  } catch (...) {
    Message("An error occurred while adding 3d table: " + asTableName + " to the filestream");
    return false;
  }
  return AddTable3dCells(asTableName, *table, anEndRowIdx, anEndlnColIdx, anEndPageIdx);
}

bool CFileStream::AddTable3d(const std::string& asTableName, const platform::DoubleArray& table, int32_t anEndRowIdx,
                             int32_t anEndlnColIdx, int32_t anEndPageIdx) {
  return AddTable3dCells(asTableName, table, anEndRowIdx, anEndlnColIdx, anEndPageIdx);
}

template <class Array>
bool CFileStream::AddTable3dCells(const std::string& asTableName, const Array& table, int32_t anEndRowIdx,
                                  int32_t anEndlnColIdx, int32_t anEndPageIdx) {
  try {
    if (table.Rank() != 3) platform::RaiseSubscriptOutOfRange();
    if (anEndRowIdx == 0) anEndRowIdx = table.UBound(1);
    if (anEndlnColIdx == 0) anEndlnColIdx = table.UBound(2);
    if (anEndPageIdx == 0) anEndPageIdx = table.UBound(3);
    const auto* cells = table.data();
    for (int32_t k = 1; k <= anEndPageIdx; ++k) {
      if (anEndRowIdx < 0 || anEndlnColIdx < 0 || !table.Contains(0, 0, k) ||
          !table.Contains(anEndRowIdx, anEndlnColIdx, k))
        platform::RaiseSubscriptOutOfRange();
      const std::string pageName = asTableName + " PAGE " + std::to_string(k);
      try {
        const std::string line = TableLine(
            pageName, anEndRowIdx + 1, anEndlnColIdx + 1,
            [&](int32_t r, int32_t c) -> const auto& { return cells[table.OffsetUnchecked(r, c, k)]; },
            &AppendToBuffer);
        ReplaceFieldLine(pageName, line);
      } catch (...) {
        Message("An error occurred while adding table: " + pageName + " to the filestream");
      }
    }
    return true;
  } catch (...) {
    Message("An error occurred while adding 3d table: " + asTableName + " to the filestream");
    return false;
  }
}

namespace {

// A cell a strict table read refuses; it passes the readers' catch-all handlers and is raised as error 13.
struct RefusedCell {
  std::string description;
};

}  // namespace

bool CFileStream::ReadTableCells(std::string_view value, const std::string& separator, int32_t anEndRowIdx,
                                 int32_t anEndColIdx, platform::DoubleArray& cells, const std::string* strictField) {
  // The rows follow the first line break; with CR LF each row begins with the LF of its break,
  // which reads as white space. A text with LF-only line ends (edited on Linux) splits at LF.
  const char br = value.find('\r') != std::string_view::npos ? '\r' : '\n';
  const std::size_t firstBreak = value.find(br);
  if (firstBreak == std::string_view::npos) platform::RaiseSubscriptOutOfRange();
  int32_t rows = 0;
  for (std::size_t p = firstBreak; p != std::string_view::npos; p = value.find(br, p + 1)) ++rows;
  const std::size_t firstRowEnd = std::min(value.find(br, firstBreak + 1), value.size());
  const std::string_view firstRow = value.substr(firstBreak + 1, firstRowEnd - firstBreak - 1);
  int32_t columns = 0;
  {
    int32_t index = 0;
    std::size_t pos = 0;
    for (;;) {
      const std::size_t tab = std::min(firstRow.find('\t', pos), firstRow.size());
      const std::string_view cell = firstRow.substr(pos, tab - pos);
      for (const char c : cell)
        if (!IsWhite(c)) {
          columns = index + 1;
          break;
        }
      if (tab == firstRow.size()) break;
      pos = tab + 1;
      ++index;
    }
  }
  if (columns == 0) return false;
  // Each row holds a line break and a TAB between each two of its cells (a shorter row is refused
  // below), so a shape the value cannot hold is refused before its cells are allocated.
  if (static_cast<double>(rows) * static_cast<double>(columns) > static_cast<double>(value.size()))
    platform::RaiseSubscriptOutOfRange();
  // Rows and columns beyond the end indices are shaped (a row shorter than the first is refused
  // wherever it stands) but not parsed.
  const int32_t keptRows = anEndRowIdx >= 0 ? std::min(rows, anEndRowIdx + 1) : rows;
  const int32_t keptColumns = anEndColIdx >= 0 ? std::min(columns, anEndColIdx + 1) : columns;
  cells.ReDim(Bounds{0, keptRows - 1}, Bounds{0, keptColumns - 1});
  double* out = cells.data();
  std::size_t lineStart = firstBreak + 1;
  for (int32_t r = 0; r < rows; ++r) {
    const std::size_t lineEnd = std::min(value.find(br, lineStart), value.size());
    const std::string_view line = value.substr(lineStart, lineEnd - lineStart);
    std::size_t pos = 0;
    for (int32_t c = 0; c < columns; ++c) {
      if (pos > line.size()) platform::RaiseSubscriptOutOfRange();  // a row shorter than the first
      const std::size_t tab = std::min(line.find('\t', pos), line.size());
      if (r < keptRows && c < keptColumns) {
        const std::string_view cell = line.substr(pos, tab - pos);
        double number = 0.0;
        if (!TryParseCell(cell, separator, number)) {
          number = 0.0;
          if (strictField != nullptr && !std::all_of(cell.begin(), cell.end(), [](char ch) { return IsWhite(ch); })) {
            std::size_t from = 0, to = cell.size();
            while (from < to && IsWhite(cell[from])) ++from;
            while (to > from && IsWhite(cell[to - 1])) --to;
            throw RefusedCell{"The field \"" + *strictField + "\" holds \"" + std::string(cell.substr(from, to - from)) +
                              "\" at row " + std::to_string(r) + ", column " + std::to_string(c) +
                              ", which is not a number"};
          }
        }
        out[cells.OffsetUnchecked(r, c)] = number;
      }
      pos = tab + 1;
    }
    lineStart = lineEnd + 1;
  }
  return true;
}

bool CFileStream::GetTable2dNumbers(const std::string& asTableName, platform::DoubleArray& cells, bool strictCells) {
  try {
    bool found = false;
    const std::string_view value = GetField(asTableName, found);
    if (!found) return false;
    platform::DoubleArray read;
    if (!ReadTableCells(value, FileDecimalSeparator(), -1, -1, read, strictCells ? &asTableName : nullptr)) return false;
    cells = std::move(read);
    return true;
  } catch (const RefusedCell& refused) {
    platform::Raise(platform::err::kTypeMismatch, "", refused.description);
  } catch (...) {
    Message("An error occurred while getting table: " + asTableName);
    return false;
  }
}

Variant CFileStream::GetTable2d(const std::string& asTableName) {
  platform::DoubleArray cells;
  if (!GetTable2dNumbers(asTableName, cells)) return Variant();
  return Variant::FromDoubles(cells);
}

bool CFileStream::GetTable3dNumbers(const std::string& asTableName, int32_t anEndRowIdx, int32_t anEndColIdx,
                                    int32_t anEndPageIdx, platform::DoubleArray& cells, bool strictCells) {
  try {
    if (anEndRowIdx < 0 || anEndColIdx < 0 || anEndPageIdx < 0) platform::RaiseSubscriptOutOfRange();
    // Every cell of a page needs at least one character of the text, so end indices beyond that are
    // no table of this text (a corrupt count) and are refused before anything is allocated. Page 0 is
    // allocated though no text holds it: a table of no pages is held to the size of one page.
    const double cellsPerPage = (static_cast<double>(anEndRowIdx) + 1.0) * (static_cast<double>(anEndColIdx) + 1.0);
    if (cellsPerPage * static_cast<double>(std::max(anEndPageIdx, 1)) > static_cast<double>(text_.size()))
      platform::RaiseSubscriptOutOfRange();
    platform::DoubleArray result(Bounds{0, anEndRowIdx}, Bounds{0, anEndColIdx}, Bounds{0, anEndPageIdx});
    // Each page is read as GetTable2d reads it (its message included), without its cells beyond the end
    // indices; the separator is read with the first page found, as that reader reads it.
    std::string separator;
    bool separatorRead = false;
    platform::DoubleArray page;
    for (int32_t k = 1; k <= anEndPageIdx; ++k) {
      const std::string pageName = asTableName + " PAGE " + std::to_string(k);
      bool read = false;
      try {
        bool found = false;
        const std::string_view value = GetField(pageName, found);
        if (found) {
          if (!separatorRead) {
            separator = FileDecimalSeparator();
            separatorRead = true;
          }
          read = ReadTableCells(value, separator, anEndRowIdx, anEndColIdx, page, strictCells ? &pageName : nullptr);
        }
      } catch (const RefusedCell&) {
        throw;
      } catch (...) {
        Message("An error occurred while getting table: " + pageName);
      }
      if (!read) platform::Raise(platform::err::kTypeMismatch, "");  // a missing or malformed page
      if (!page.Contains(anEndRowIdx, anEndColIdx)) platform::RaiseSubscriptOutOfRange();
      const double* from = page.data();
      double* to = result.data();
      for (int32_t c = 0; c <= anEndColIdx; ++c)
        for (int32_t r = 0; r <= anEndRowIdx; ++r)
          to[result.OffsetUnchecked(r, c, k)] = from[page.OffsetUnchecked(r, c)];
    }
    cells = std::move(result);
    return true;
  } catch (const RefusedCell& refused) {
    platform::Raise(platform::err::kTypeMismatch, "", refused.description);
  } catch (...) {
    Message("An error occurred while getting 3d table: " + asTableName);
    return false;
  }
}

Variant CFileStream::GetTable3d(const std::string& asTableName, int32_t anEndRowIdx, int32_t anEndColIdx,
                                int32_t anEndPageIdx) {
  platform::DoubleArray cells;
  if (!GetTable3dNumbers(asTableName, anEndRowIdx, anEndColIdx, anEndPageIdx, cells)) return Variant(false);
  // Page 0, which no page field holds, stays empty; the arrays share their layout.
  VariantArray result(Bounds{0, anEndRowIdx}, Bounds{0, anEndColIdx}, Bounds{0, anEndPageIdx});
  const std::size_t pageZero = static_cast<std::size_t>(anEndRowIdx + 1) * static_cast<std::size_t>(anEndColIdx + 1);
  const double* from = cells.data();
  Variant* to = result.data();
  for (std::size_t n = pageZero; n < cells.size(); ++n) to[n] = Variant(from[n]);
  return Variant(std::move(result));
}

// ---------------------------------------------------------------------------------------------
// Self-tests

namespace {

// A text read as a number in the user's format, 0 when it is none (as the reader treats it).
double UserNumber(const std::string& text) {
  double v = 0.0;
  return platform::TryParseNumber(text, v) ? v : 0.0;
}

bool IsNumberAt(const Variant& v, int32_t i, double expected) {
  return v.IsArray() && v.Array().Contains(i) && v.Array()(i).Type() == VarType::Double &&
         v.Array()(i).ToDouble() == expected;
}

bool IsDouble(const Variant& v, double expected) { return v.Type() == VarType::Double && v.ToDouble() == expected; }

bool IsText(const Variant& v, const char* expected) { return v.IsString() && v.StringRef() == expected; }

}  // namespace

void CFileStream::SelfTest_Main(TestList& aoFailedTests) {
  platform::MakeFolders(SelfTestFolder());
  const std::pair<const char*, bool (CFileStream::*)()> tests[] = {
      {"SelfTest_ReadWrite", &CFileStream::SelfTest_ReadWrite},
      {"SelfTest_DecSeparators", &CFileStream::SelfTest_DecSeparators},
      {"SelfTest_IsCompatibleVersion", &CFileStream::SelfTest_IsCompatibleVersion},
      {"SelfTest_GetFieldNumberMultiple", &CFileStream::SelfTest_GetFieldNumberMultiple},
      {"SelfTest_GetFieldStringMultiple", &CFileStream::SelfTest_GetFieldStringMultiple},
      {"SelfTest_TableRoundTrip", &CFileStream::SelfTest_TableRoundTrip},
      {"SelfTest_3dTable", &CFileStream::SelfTest_3dTable},
  };
  for (const auto& [name, test] : tests) {
    bool passed = false;
    try {
      passed = (this->*test)();
    } catch (...) {
      // An error ends that test (a file that cannot be written or read); a test that could not run has
      // failed. The next one runs.
      passed = false;
    }
    if (!passed) aoFailedTests.emplace_back(name);
  }
}

bool CFileStream::SelfTest_ReadWrite() {
  const std::string path = SelfTestFolder() + "filestream.tst";
  const std::string number = platform::NumberText(1.2);
  CFileStream fs;
  fs.Initialise("VERSION 2", {"VERSION 1"});
  fs.AddField("item1", Variant(1.2));
  fs.AddField("item2", Variant("1.2"));
  fs.AddField("item3", Variant("elephant"));
  fs.AddField("item4", Variant(number + "\t1.2\telephant"));
  fs.FileWrite(path, false);
  std::string read;
  bool ok = fs.FileRead(path, read);
  ok = ok && IsDouble(fs.GetFieldNumber("item1", Variant(0)), 1.2);
  ok = ok && IsDouble(fs.GetFieldNumber("item1", Variant("q")), 1.2);
  ok = ok && IsDouble(fs.GetFieldNumber("item2", Variant(0)), UserNumber("1.2"));
  ok = ok && IsText(fs.GetFieldString("item2", Variant(0)), "1.2");
  ok = ok && IsText(fs.GetFieldString("item3", Variant(0)), "elephant");
  const Variant list = fs.GetFieldNumber("item4", Variant::List({1, 2, 3, 4}));
  ok = ok && IsNumberAt(list, 0, 1.2) && IsNumberAt(list, 1, UserNumber("1.2")) && IsNumberAt(list, 2, 0.0);
  for (const char* name : {"item1", "item2", "item3", "item4"}) ok = fs.RemoveField(name) && ok;
  fs.FileWrite(path, false);
  ok = ok && IsDouble(fs.GetFieldNumber("item1", Variant(-1)), -1) &&
       IsDouble(fs.GetFieldNumber("item2", Variant(-2)), -2) && IsDouble(fs.GetFieldNumber("item3", Variant(-3)), -3) &&
       IsDouble(fs.GetFieldNumber("item4", Variant(-4)), -4);
  RemoveFile(path);
  return ok;
}

bool CFileStream::SelfTest_DecSeparators() {
  CFileStream fs;
  fs.Initialise("", {""});
  fs.RemoveField("DEC SEP");
  fs.AddField("DEC SEP", Variant(","));
  fs.AddField("ONE", Variant("12345,6"));
  fs.AddField("TWO", Variant("0,123"));
  fs.AddField("THREE", Variant("1"));
  const bool ok = IsDouble(fs.GetFieldNumber("ONE", Variant(0)), 12345.6) &&
                  IsDouble(fs.GetFieldNumber("TWO", Variant(0)), 0.123) &&
                  IsDouble(fs.GetFieldNumber("THREE", Variant(0)), 1);
  RemoveFile(SelfTestFolder() + "ITSeparators.tst");
  return ok;
}

bool CFileStream::SelfTest_IsCompatibleVersion() {
  struct OwnCase {
    std::vector<std::string> compatible;
    const char* fileVersion;
    bool expected;
  };
  const OwnCase own[] = {
      {{"v1.1"}, "v2", true}, {{"v1.1"}, "v1.1", true}, {{"v1.1", "v1.2", "v1.3"}, "v1.2", true},
      {{"v1.1"}, "", false},  {{"v1.1"}, "v1", false},
  };
  bool ok = true;
  std::string status;
  for (const OwnCase& c : own) {
    CFileStream fs;
    fs.Initialise("v2", c.compatible);
    fs.AddField("FILEVERSION", Variant(c.fileVersion));
    ok = fs.IsCompatibleVersion(true, status) == c.expected && ok;
  }
  struct GivenCase {
    const char* actual;
    const char* current;
    const char* compatible;
    bool expected;
  };
  const GivenCase given[] = {
      {"v2", "v2", "v1.1", true}, {"v1.1", "v2", "v1.1", true}, {"v1.2", "v2", "v1.1 v1.2 v1.3", true},
      {"", "v2", "v1.1", false},  {"v1", "v2", "v1.1", false},
  };
  for (const GivenCase& c : given)
    ok =
        IsCompatibleVersion(true, Variant(c.actual), Variant(c.current), Variant(c.compatible), status) == c.expected &&
        ok;
  RemoveFile(SelfTestFolder() + "IsCompatVer.tst");
  return ok;
}

bool CFileStream::SelfTest_GetFieldNumberMultiple() {
  CFileStream fs;
  fs.Initialise("", {""});
  fs.AddField("item4",
              Variant(platform::NumberText(1.1) + "\t" + platform::NumberText(1.2) + "\t" + platform::NumberText(1.3)));
  const Variant list = fs.GetFieldNumber("item4", Variant::List({1, 2, 3, 4}));
  bool ok = IsNumberAt(list, 0, 1.1) && IsNumberAt(list, 1, 1.2) && IsNumberAt(list, 2, 1.3);
  fs.Initialise("", {});
  ok = ok && IsDouble(fs.GetFieldNumber("item4"), 0.0);
  return ok;
}

bool CFileStream::SelfTest_GetFieldStringMultiple() {
  CFileStream fs;
  fs.Initialise("", {""});
  fs.AddField("item4", Variant("a\tb\t1.2"));
  const Variant defaults = Variant::List({"AA", "BB", "CC", "DD"});
  Variant v = fs.GetFieldString("item4", defaults);
  bool ok = v.IsArray() && v.Array().UBound(1) == 3 && IsText(v.Array()(0), "a") && IsText(v.Array()(1), "b") &&
            IsText(v.Array()(2), "1.2") && IsText(v.Array()(3), "DD");
  fs.Initialise("", {});
  ok = ok && IsText(fs.GetFieldString("item4"), "");
  fs.Initialise("", {});
  for (int pass = 0; pass < 2; ++pass) {
    fs.AddField("list", defaults);
    v = fs.GetFieldString("list");
    ok = ok && v.IsArray() && v.Array().Contains(3) && IsText(v.Array()(3), "DD");
  }
  return ok;
}

bool CFileStream::SelfTest_TableRoundTrip() {
  const std::string path = SelfTestFolder() + "filestream.tst";
  CFileStream fs;
  fs.Initialise("none", {});
  fs.AddField("DESCRIPTION1", Variant("description1"));
  VariantArray table(Bounds{0, 4}, Bounds{0, 3});
  const double body[4][3] = {{0, 0, 0}, {-1000.1, -2000, -1000.1}, {1000.1, 2000, 1000.1}, {0.123, 0, 0.123}};
  for (int32_t r = 1; r <= 4; ++r)
    for (int32_t c = 1; c <= 3; ++c) table(r, c) = r == 1 ? Variant(0) : Variant(body[r - 1][c - 1]);
  fs.AddField("DESCRIPTION2", Variant("description2"));
  fs.AddTable2d("TABLE FIELD", Variant(table));
  fs.FileWrite(path, false);
  CFileStream back;
  std::string read;
  bool ok = back.FileRead(path, read) && IsText(back.GetFieldString("DESCRIPTION1"), "description1") &&
            IsText(back.GetFieldString("DESCRIPTION2"), "description2");
  const Variant got = back.GetTable2d("TABLE FIELD");
  ok = ok && got.IsArray() && got.Array().Contains(4, 3);
  for (int32_t r = 1; ok && r <= 4; ++r)
    for (int32_t c = 1; ok && c <= 3; ++c) ok = got.Array()(r, c).ToDouble() == table(r, c).ToDouble();
  RemoveFile(path);
  return ok;
}

bool CFileStream::SelfTest_3dTable() {
  const std::string folder = SelfTestFolder();
  CFileStream fs;
  fs.Initialise("TYRE DATA 2.1", {});
  std::string read;
  fs.FileRead(folder + "3d ref.txt", read);
  const int32_t slips = fs.GetFieldNumber("SLIP ANGLE DATA COUNT").ToLong();
  const int32_t loads = fs.GetFieldNumber("VERTICAL FORCE DATA COUNT").ToLong();
  const int32_t cambers = fs.GetFieldNumber("CAMBER DATA COUNT").ToLong();
  const Variant lateral = fs.GetTable3d("LATERAL FORCE DATA", slips, loads, cambers);
  const Variant shape = fs.GetTable2d("SHAPE FACTOR DATA");
  fs.Initialise("TYRE DATA 2.1", {});
  fs.AddTable2d("SHAPE FACTOR DATA", shape);
  fs.AddField("SLIP ANGLE DATA COUNT", Variant(slips));
  fs.AddField("VERTICAL FORCE DATA COUNT", Variant(loads));
  fs.AddField("CAMBER DATA COUNT", Variant(cambers));
  fs.AddTable3d("LATERAL FORCE DATA", lateral, 0, 0, 0);
  fs.FileWrite(folder + "3d try.txt", false);
  return file_.CompareFiles(folder + "3d ref.txt", folder + "3d try.txt");
}

}  // namespace bku
