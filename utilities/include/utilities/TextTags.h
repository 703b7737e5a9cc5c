#pragma once

/// The "[name]" tags of a tagged-field text as the stream reads them, for the stream's own index and for
/// readers that index a text themselves: one set of rules, found in one linear pass.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace bku::tags {

/// The "[" of a text: the most tags it can hold, so that a list of them is made once.
inline std::size_t CountOpens(std::string_view text) noexcept {
  std::size_t opens = 0;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at != end; ++at, ++opens) {
    at = static_cast<const char*>(std::memchr(at, '[', static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
  }
  return opens;
}

/// Calls `found(open, close)` for each tag of the text in the text's order, `open` at its "[" and `close`
/// at its "]". Each "[" is taken up to the first "]" after it; a "[" before that "]" opens the tag again.
/// `found` answers where the next "[" lies after `close` (npos for none), which a reader that has
/// searched the tag's value knows already. Every search runs forward from the last, so the pass is linear
/// in the text whatever it holds.
template <class Found>
void ForEach(std::string_view text, Found&& found) {
  constexpr std::size_t npos = std::string_view::npos;
  std::size_t close = npos;
  std::size_t open = text.find('[');
  while (open != npos) {
    if (close == npos || close <= open) {
      close = text.find(']', open + 1);
      if (close == npos) return;  // no tag closes after this
    }
    if (const void* again = std::memchr(text.data() + open + 1, '[', close - open - 1)) {
      open = static_cast<std::size_t>(static_cast<const char*>(again) - text.data());
      continue;
    }
    open = found(open, close);
  }
}

/// The first of each name in a list of named items (a text's tags, a dump's sections), by the hash of its
/// name (open addressing). A text of many fields is read field by field: a sort of them by name costs more
/// than every lookup of the read together. `nameOf(i)` gives the name of item `i`.
class FirstOfName {
 public:
  template <class NameOf>
  void Build(std::size_t count, NameOf&& nameOf) {
    // At most half the slots taken. Sized without a loop whose turns grow with the count: a fuzzer takes
    // each new count of them for new behaviour and keeps ever larger inputs.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * count));
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = nameOf(i);
      std::size_t slot = std::hash<std::string_view>{}(name) & mask;
      // Items are placed in their order, and a name placed already keeps its slot.
      while (slots_[slot] != 0 && nameOf(slots_[slot] - 1) != name) slot = (slot + 1) & mask;
      if (slots_[slot] == 0) slots_[slot] = static_cast<uint32_t>(i + 1);
    }
  }

  /// The place of the first item of the name, or npos.
  template <class NameOf>
  std::size_t Find(std::string_view name, NameOf&& nameOf) const noexcept {
    if (slots_.empty()) return std::string_view::npos;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>{}(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
      const std::size_t i = slots_[slot] - 1;
      if (nameOf(i) == name) return i;
    }
    return std::string_view::npos;
  }

 private:
  std::vector<uint32_t> slots_;  ///< 1 + the place of the first item of a name; 0 for a free slot
};

}  // namespace bku::tags
