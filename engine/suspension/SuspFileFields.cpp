// The shared readers and writers of the suspension components' numbered list fields.
#include "suspension/SuspFileFields.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Variant.h"
#include "utilities/CFileStream.h"

namespace velmora::susp_fields {

namespace {

/// The shared index of the innermost read on this thread.
thread_local SharedIndex* current = nullptr;

// Declared as not returning, so callers can go on after the check as if the value were good. The
// key ends up in the message, as in: The field "TABLE 2" holds a value that is not a finite
// number.
[[noreturn]] void RaiseUnwritable(const std::string& key, const char* why) {
  platform::Raise(platform::err::kInvalidPropertyValue, "", "The field \"" + key + "\" " + why);
}

}  // namespace

void WriteNumbers(bku::CFileStream& fs, const std::string& key, std::initializer_list<double> values) {
  platform::VariantArray list(platform::Bounds{0, static_cast<int32_t>(values.size()) - 1});
  int32_t i = 0;
  for (const double v : values) {
    // The check comes before AddField, so a bad value adds nothing for this key, though fields
    // added earlier stay in the stream.
    if (!std::isfinite(v)) RaiseUnwritable(key, "holds a value that is not a finite number");
    list(i++) = platform::Variant(v);
  }
  fs.AddField(key, platform::Variant(std::move(list)));
}

void WriteTextAndNumber(bku::CFileStream& fs, const std::string& key, const std::string& text, double value) {
  if (text.find_first_of("[\r\n") != std::string::npos) RaiseUnwritable(key, "cannot hold \"[\", CR or LF");
  if (!std::isfinite(value)) RaiseUnwritable(key, "holds a value that is not a finite number");
  fs.AddField(key, platform::Variant::List({platform::Variant(text), platform::Variant(value)}));
}

// Construction only links this object in front of the previous one; the index is built when Of
// first asks for it. Scopes must end in reverse order on the thread that opened them, or `current`
// would be left pointing at a dead object.
SharedIndex::SharedIndex(bku::CFileStream& stream) noexcept : stream_(stream), outer_(current) { current = this; }

SharedIndex::~SharedIndex() { current = outer_; }

const FieldIndex& SharedIndex::Of(bku::CFileStream& stream, std::optional<FieldIndex>& own) {
  // Only the innermost scope is looked at, and streams are matched by address. The reference
  // returned here points into `own`, so the caller must keep `own` alive while using it.
  if (current == nullptr || &current->stream_ != &stream) return own.emplace(stream);
  if (!current->index_) current->index_.emplace(stream);
  return *current->index_;
}

int32_t ReadCount(const ReadContext& context, const FieldIndex& index, const FieldInfo& info, std::size_t perItem) {
  int32_t count = 0;
  fields::ReadInteger(context, info, count);
  index.RequireCount(info.key, count, perItem);
  return count;
}

// Extra parts are returned too, so callers take the first `count` and ignore the rest. The views
// own no text and must not outlive what the index reads from.
std::vector<std::string_view> RequireParts(const FieldIndex& index, const std::string& key, std::size_t count) {
  std::vector<std::string_view> parts = index.Parts(key);
  if (parts.size() < count) {
    platform::Raise(platform::err::kSubscriptOutOfRange, "",
                    index.Exists(key) ? "The field \"" + key + "\" holds fewer than " + std::to_string(count) + " values"
                                   : "The field \"" + key + "\" is missing");
  }
  return parts;
}

void RequireWritableText(const std::string& key, const std::string& text) {
  // These are the characters WriteTextAndNumber refuses; the two sets must stay equal, or a name
  // could be read that cannot be written.
  if (text.find_first_of("[\r\n") != std::string::npos)
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field \"" + key + "\" holds a line break, which no field can be written with");
}

FieldInfo KeyStore::Item(std::string key, FieldKind kind, int32_t ndp, int32_t unitsClass) {
  keys_.push_back(std::move(key));
  FieldInfo info;
  // The pointer stays valid until Clear or the store's end because a list does not move its
  // elements; a growing vector could move short strings and break earlier descriptions.
  info.key = keys_.back().c_str();
  info.kind = kind;
  info.ndp = ndp;
  info.unitsClass = unitsClass;
  return info;
}

}  // namespace velmora::susp_fields
