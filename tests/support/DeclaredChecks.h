// The bound a field's declaration gives (FieldInfo::check) must be the one the component's validity check
// applies: a number just inside each side of the bound adds no problem to IsValid's report, one just
// outside adds one; an inclusive side takes the bound itself, an exclusive one refuses it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ComponentFields.h"
#include "foundation/DataComponent.h"

namespace testing_support {

namespace declared_checks {

/// Sets the numbers and whole numbers of one key (the declared fields of the current version), or lists
/// the checked fields.
class Setter final : public velmora::FieldVisitor {
public:
  Setter(std::string key, double value) : key_(std::move(key)), value_(value) {}
  void Number(const velmora::FieldInfo& info, double& value) override {
    Note(info);
    if (key_ == info.key) value = value_;
  }
  void Integer(const velmora::FieldInfo& info, int32_t& value) override {
    Note(info);
    if (key_ == info.key) value = static_cast<int32_t>(value_);
  }
  void Flag(const velmora::FieldInfo&, bool&) override {}
  void Text(const velmora::FieldInfo&, std::string&) override {}
  void Table(const velmora::FieldInfo&, platform::DoubleArray&) override {}

  std::vector<velmora::FieldInfo> checked;

private:
  void Note(const velmora::FieldInfo& info) {
    if (info.check.Any()) checked.push_back(info);
  }
  std::string key_;
  double value_;
};

/// The problem lines of the component's validity report.
inline std::set<std::string> Problems(const velmora::DataComponent& c) {
  std::string status;
  c.IsValid(status);
  std::set<std::string> lines;
  std::istringstream in(status);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

/// The problems the component reports with the field set to `value`.
inline std::set<std::string> ProblemsWith(const velmora::DataComponent& base, const std::string& key, double value) {
  std::unique_ptr<velmora::DataComponent> c = base.CloneComponent();
  Setter set(key, value);
  c->VisitFields(set);
  return Problems(*c);
}

/// A number a little away from `bound` in the direction `sign` (+1 up, -1 down): a whole number's next one.
inline double Beside(double bound, int sign, bool whole) {
  if (whole) return bound + sign;
  return bound + sign * std::max(1e-6, std::fabs(bound) * 1e-6);
}

}  // namespace declared_checks

/// For each field of `component` (in a state in which its validity check applies the bound) that declares
/// a bound, and for each side of it: the number just inside adds no problem line that the number just
/// outside does not, and the number just outside adds at least one. Only the fields of `only` are tried
/// when it is given (the bounds the component's state applies). Answers the keys of every field that
/// declares a bound, so that the caller can say which it expected.
inline std::set<std::string> ExpectDeclaredChecksAreTheValidityChecks(const velmora::DataComponent& component,
                                                                     const std::set<std::string>& only = {}) {
  using declared_checks::Beside;
  using declared_checks::ProblemsWith;
  std::set<std::string> keys;
  std::unique_ptr<velmora::DataComponent> base = component.CloneComponent();
  declared_checks::Setter lister("", 0);
  base->VisitFields(lister);
  for (const velmora::FieldInfo& info : lister.checked) {
    const std::string key = info.key;
    keys.insert(key);
    if (!only.empty() && only.count(key) == 0) continue;
    SCOPED_TRACE(std::string(component.Name()) + " field \"" + key + "\"");
    const bool whole = info.kind == velmora::FieldKind::Integer;
    struct Side {
      bool present;
      double bound;
      bool inclusive;
      int outward;  // the direction in which the value leaves the bound
    };
    const Side sides[] = {{info.check.hasMin, info.check.min, info.check.minInclusive, -1},
                          {info.check.hasMax, info.check.max, info.check.maxInclusive, +1}};
    for (const Side& side : sides) {
      if (!side.present) continue;
      const double inside = side.inclusive ? side.bound : Beside(side.bound, -side.outward, whole);
      const double outside = side.inclusive ? Beside(side.bound, side.outward, whole) : side.bound;
      const std::set<std::string> in = ProblemsWith(*base, key, inside);
      const std::set<std::string> out = ProblemsWith(*base, key, outside);
      std::vector<std::string> added;
      for (const std::string& line : out)
        if (in.count(line) == 0) added.push_back(line);
      EXPECT_FALSE(added.empty()) << "the validity check takes " << outside << " as it takes " << inside;
      for (const std::string& line : in)
        EXPECT_TRUE(out.count(line) != 0) << inside << " brings \"" << line << "\" that " << outside << " does not";
    }
  }
  return keys;
}

}  // namespace testing_support
