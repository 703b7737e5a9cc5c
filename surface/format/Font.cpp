// Font object: its properties declared once, each let storing its member and raising its name.
#include "format/Font.h"

#include <type_traits>

#include "format/PropertyBag.h"

namespace bksurface {

namespace {

/// A property the font holds in a member of its own, and the name a let of it raises.
template <class T>
struct Declared {
  T FontFormat::*member;
  const char* change;
};

constexpr Declared<std::string> kTexts[] = {{&FontFormat::name, "Name"}};
constexpr Declared<int64_t> kSizes[] = {{&FontFormat::size, "Size"}};
constexpr Declared<int16_t> kWeights[] = {{&FontFormat::weight, "Weight"}};
constexpr Declared<bool> kFlags[] = {
    {&FontFormat::italic, "Italic"}, {&FontFormat::underline, "Underline"}, {&FontFormat::strikethrough, "Strikethrough"}};

template <class T>
const char* ChangeOf(T FontFormat::*member) noexcept {
  const auto find = [member](const auto& declared) -> const char* {
    for (const auto& d : declared)
      if (d.member == member) return d.change;
    return "";
  };
  if constexpr (std::is_same_v<T, std::string>)
    return find(kTexts);
  else if constexpr (std::is_same_v<T, int64_t>)
    return find(kSizes);
  else if constexpr (std::is_same_v<T, int16_t>)
    return find(kWeights);
  else
    return find(kFlags);
}

}  // namespace

template <class T>
void Font::Let(T FontFormat::*member, T value) {
  s_.*member = std::move(value);
  PropertyChanged.Raise(ChangeOf(member));
}

template void Font::Let(std::string FontFormat::*, std::string);
template void Font::Let(int64_t FontFormat::*, int64_t);
template void Font::Let(int16_t FontFormat::*, int16_t);
template void Font::Let(bool FontFormat::*, bool);

void Font::SetSize(double points) { SetSizeTenThousandths(PropertyValue::Double(points).AsCurrency()); }

void Font::SetBold(bool bold) {
  // Bold has no member of its own: it moves the weight, and raises its own name.
  s_.weight = bold ? kWeightBold : kWeightNormal;
  PropertyChanged.Raise("Bold");
}

}  // namespace bksurface
