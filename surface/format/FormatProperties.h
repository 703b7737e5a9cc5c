// Format properties declared once. A formatting object keeps its persisted values in a plain
// struct F and declares them in one FormatProperties<F>: per property its key, the member, the
// value ApplyDefaults gives, the value an absent key reads as, the check of a let and the name its
// change event carries; per child format its key and the child's own declaration. Writing,
// reading, the defaults, the lets' check and change name, copying through the lets and the
// property pages' lookup by key all come from that declaration, in its order (the order of the
// keys in the bag). Comparing is the struct's defaulted ==.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "format/FormatTypes.h"
#include "format/PropertyBag.h"
#include "platform/Text.h"

namespace bksurface {

/// The type a pointer to a data member points to.
template <class M>
struct MemberTypeOf;
template <class C, class T>
struct MemberTypeOf<T C::*> {
  using type = T;
};
template <class M>
using MemberType = typename MemberTypeOf<M>::type;

namespace detail {
// A member's value is read and stored out of line. Inlined into the visit over every kind of member,
// an access of a kind the format holds none of (a path never taken) trips GCC's bounds analysis.
template <class T>
[[gnu::noinline]] T Load(const T& from) {
  return from;
}
template <class T>
[[gnu::noinline]] void Store(T& to, T value) {
  to = std::move(value);
}
}  // namespace detail

template <class F>
class FormatProperties {
public:
  /// The kinds of value a property holds: Boolean, Long, Double and String in the bag.
  using Value = std::variant<bool, int32_t, double, std::string>;
  using Member = std::variant<bool F::*, int32_t F::*, double F::*, std::string F::*>;

  struct Entry {
    std::string key;
    /// A scalar property (child is empty) or a child format under key.
    Member member{};
    Value initial;
    Value absent;
    /// ApplyDefaults leaves the value as it is.
    bool keepOnDefaults = false;
    /// The key is written and read without the prefix.
    bool bare = false;
    /// The name the change event carries (the key unless declared).
    std::string change;
    /// A let's check of a Long (an enumeration): false is error 5 from "bkSurface." and the class.
    bool (*valid)(int32_t) = nullptr;
    /// The same for a Double.
    bool (*validDouble)(double) = nullptr;
    // A child format: written, read and given its defaults by its own declaration.
    std::function<void(std::string_view, PropertyBag&, const F&)> writeChild;
    std::function<void(std::string_view, const PropertyBag&, F&)> readChild;
    std::function<void(F&)> defaultChild;
    bool IsChild() const noexcept { return static_cast<bool>(writeChild); }
  };

  explicit FormatProperties(std::string_view className) : className_(className) {}

  // ---- Declaring ----
  /// A property; its absent value and change name are its initial value and key until declared.
  template <class T, class V>
  FormatProperties& Add(std::string_view key, T F::*member, V initial) {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, double> ||
                  std::is_same_v<T, std::string>);
    Entry e;
    e.key = std::string(key);
    e.change = e.key;
    e.member = member;
    e.initial = T(initial);
    e.absent = T(initial);
    entries_.push_back(std::move(e));
    return *this;
  }
  /// The last property reads as this value when its key is absent.
  template <class V>
  FormatProperties& Absent(V value) {
    Value& absent = entries_.back().absent;
    std::visit(
        [&](auto& held) {
          using T = std::decay_t<decltype(held)>;
          if constexpr (std::is_constructible_v<T, V>) held = T(value);
        },
        absent);
    return *this;
  }
  /// The last property's change event carries this name.
  FormatProperties& Change(std::string_view name) {
    entries_.back().change = std::string(name);
    return *this;
  }
  /// The last property's lets refuse a value outside the check.
  FormatProperties& Check(bool (*valid)(int32_t)) {
    entries_.back().valid = valid;
    return *this;
  }
  FormatProperties& Check(bool (*valid)(double)) {
    entries_.back().validDouble = valid;
    return *this;
  }
  /// The last property's key stands without the prefix.
  FormatProperties& Bare() {
    entries_.back().bare = true;
    return *this;
  }
  /// ApplyDefaults leaves the last property as it is.
  FormatProperties& KeepOnDefaults() {
    entries_.back().keepOnDefaults = true;
    return *this;
  }
  /// A child format under prefix + key, by the child's declaration; ApplyDefaults gives it `initial`.
  template <class C>
  FormatProperties& Child(std::string_view key, C F::*member, const FormatProperties<C>& child, C initial) {
    Entry e;
    e.key = std::string(key);
    e.change = e.key;
    e.writeChild = [member, &child](std::string_view prefix, PropertyBag& bag, const F& f) {
      child.Write(prefix, bag, f.*member);
    };
    e.readChild = [member, &child](std::string_view prefix, const PropertyBag& bag, F& f) {
      f.*member = child.Read(prefix, bag);
    };
    e.defaultChild = [member, initial](F& f) { f.*member = initial; };
    entries_.push_back(std::move(e));
    return *this;
  }
  template <class C>
  FormatProperties& Child(std::string_view key, C F::*member, const FormatProperties<C>& child) {
    return Child(key, member, child, child.Initial());
  }
  /// A value of several keys under prefix + key that its own routines write, read (over the value as
  /// Read starts it) and give its defaults (over the value as it stands): a font.
  FormatProperties& Custom(std::string_view key, std::function<void(std::string_view, PropertyBag&, const F&)> write,
                           std::function<void(std::string_view, const PropertyBag&, F&)> read,
                           std::function<void(F&)> defaults) {
    Entry e;
    e.key = std::string(key);
    e.change = e.key;
    e.writeChild = std::move(write);
    e.readChild = std::move(read);
    e.defaultChild = std::move(defaults);
    entries_.push_back(std::move(e));
    return *this;
  }
  /// An enumeration held as its own type, stored in the bag as a Long; its lets are the class's own.
  template <class E>
  FormatProperties& Enumeration(std::string_view key, E F::*member, E initial) {
    static_assert(std::is_enum_v<E>);
    Entry e;
    e.key = std::string(key);
    e.change = e.key;
    e.writeChild = [member](std::string_view key, PropertyBag& bag, const F& f) {
      bag.WriteLong(key, static_cast<int32_t>(f.*member));
    };
    e.readChild = [member, initial](std::string_view key, const PropertyBag& bag, F& f) {
      f.*member = static_cast<E>(bag.ReadLong(key, static_cast<int32_t>(initial)));
    };
    e.defaultChild = [member, initial](F& f) { f.*member = initial; };
    entries_.push_back(std::move(e));
    return *this;
  }

  // ---- Using ----
  const std::string& ClassName() const noexcept { return className_; }
  const std::vector<Entry>& Entries() const noexcept { return entries_; }

  /// Every property and child under the prefix, in the declared order.
  void Write(std::string_view prefix, PropertyBag& bag, const F& f) const {
    for (const Entry& e : entries_) {
      const std::string key = e.bare ? e.key : Key(prefix, e.key);
      if (e.IsChild()) {
        e.writeChild(key, bag, f);
        continue;
      }
      std::visit(
          [&](auto member) {
            using T = MemberType<decltype(member)>;
            if constexpr (std::is_same_v<T, bool>)
              bag.WriteBoolean(key, detail::Load(f.*member));
            else if constexpr (std::is_same_v<T, int32_t>)
              bag.WriteLong(key, detail::Load(f.*member));
            else if constexpr (std::is_same_v<T, double>)
              bag.WriteDouble(key, detail::Load(f.*member));
            else
              bag.WriteString(key, detail::Load(f.*member));
          },
          e.member);
    }
  }

  /// The values under the prefix, each absent key its declared absent value, over `start` (what
  /// the declaration does not hold stays as start has it). The object is not touched: a read that
  /// fails changes nothing.
  F Read(std::string_view prefix, const PropertyBag& bag, F start = F{}) const {
    for (const Entry& e : entries_) {
      const std::string key = e.bare ? e.key : Key(prefix, e.key);
      if (e.IsChild()) {
        e.readChild(key, bag, start);
        continue;
      }
      std::visit(
          [&](auto member) {
            using T = MemberType<decltype(member)>;
            const T& absent = std::get<T>(e.absent);
            if constexpr (std::is_same_v<T, bool>)
              detail::Store(start.*member, bag.ReadBoolean(key, absent));
            else if constexpr (std::is_same_v<T, int32_t>)
              detail::Store(start.*member, bag.ReadLong(key, absent));
            else if constexpr (std::is_same_v<T, double>)
              detail::Store(start.*member, bag.ReadDouble(key, absent));
            else
              detail::Store(start.*member, bag.ReadString(key, absent));
          },
          e.member);
    }
    return start;
  }

  /// Gives every property and child its initial value (those declared KeepOnDefaults stay).
  void ApplyInitial(F& f) const {
    for (const Entry& e : entries_) {
      if (e.keepOnDefaults) continue;
      if (e.IsChild()) {
        e.defaultChild(f);
        continue;
      }
      std::visit(
          [&](auto member) {
            using T = MemberType<decltype(member)>;
            detail::Store(f.*member, std::get<T>(e.initial));
          },
          e.member);
    }
  }
  F Initial() const {
    F f{};
    ApplyInitial(f);
    return f;
  }

  /// The declaration of a member; nullptr for one not declared.
  template <class T>
  const Entry* Of(T F::*member) const noexcept {
    for (const Entry& e : entries_) {
      if (e.IsChild()) continue;
      if (const auto* m = std::get_if<T F::*>(&e.member); m && *m == member) return &e;
    }
    return nullptr;
  }
  /// The declaration under a key (without regard to case); nullptr for none.
  const Entry* Find(std::string_view key) const noexcept {
    for (const Entry& e : entries_)
      if (platform::EqualsIgnoreCase(e.key, key)) return &e;
    return nullptr;
  }

  /// The member of the property of kind T declared under key (without regard to case): how the
  /// property pages bind a control to its property. Error 5 from "bkSurface." and the class name
  /// when the declaration holds no such property.
  template <class T>
  T F::*MemberOf(std::string_view key) const {
    const Entry* e = Find(key);
    const auto* member = e && !e->IsChild() ? std::get_if<T F::*>(&e->member) : nullptr;
    if (!member) RaiseInvalidValue(className_);
    return *member;
  }

  /// A let: checks the value by the declaration (error 5 from "bkSurface." and the class name),
  /// stores it and answers the name the change event carries.
  template <class T, class V>
  const std::string& Store(F& f, T F::*member, V value) const {
    const Entry* e = Of(member);
    if constexpr (std::is_same_v<T, int32_t>) {
      if (e && e->valid && !e->valid(static_cast<int32_t>(value))) RaiseInvalidValue(className_);
    } else if constexpr (std::is_same_v<T, double>) {
      if (e && e->validDouble && !e->validDouble(static_cast<double>(value))) RaiseInvalidValue(className_);
    }
    f.*member = T(std::move(value));
    return e ? e->change : kUndeclared();
  }

  /// Hands every property of `from` to set(member, value), in the declared order: how an owner
  /// copies a master format into a child through the child's lets.
  template <class Set>
  void CopyThroughLets(const F& from, Set&& set) const {
    for (const Entry& e : entries_) {
      if (e.IsChild()) continue;
      std::visit([&](auto member) { set(member, detail::Load(from.*member)); }, e.member);
    }
  }

private:
  static const std::string& kUndeclared() {
    static const std::string empty;
    return empty;
  }

  std::string className_;
  std::vector<Entry> entries_;
};

/// An enumeration's check: the value lies in [low, high].
template <int32_t low, int32_t high>
bool InRange(int32_t value) noexcept {
  return value >= low && value <= high;
}

}  // namespace bksurface
