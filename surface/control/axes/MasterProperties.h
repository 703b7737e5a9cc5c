// Master properties: an owner (the axes, the faces) whose master values govern its three children
// while its UseMasterProperties is set. One propagation serves both owners.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "format/Line.h"

namespace bksurface {

/// Pushes the masters into each child while the masters govern: push(child) runs with the owner's
/// flag off, so that the child's lets (which keep the masters' values while they govern) take the
/// values; the flag is back on after each child, also when a let refuses a value. then(child) runs
/// after each push, with the flag on.
template <class Child, class Push, class Then>
void PushMasters(bool& useMasters, std::initializer_list<Child*> children, Push&& push, Then&& then) {
  if (!useMasters) return;
  for (Child* child : children) {
    {
      struct Restore {
        bool& flag;
        ~Restore() { flag = true; }
      } restore{useMasters};
      useMasters = false;
      push(*child);
    }
    then(*child);
  }
}
template <class Child, class Push>
void PushMasters(bool& useMasters, std::initializer_list<Child*> children, Push&& push) {
  PushMasters(useMasters, children, std::forward<Push>(push), [](Child&) {});
}

/// A master line read from a bag whose style the children's lets would refuse after part of the
/// push was done: the bag is refused instead, error 380 from `source` naming prefix + "DrawStyle".
void CheckMasterLineStyle(const LineFormat& line, std::string_view prefix, std::string_view source);

}  // namespace bksurface
