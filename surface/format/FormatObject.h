// The common design of the plot control's formatting objects. A formatting object holds typed
// properties and owned child objects; a property let validates (enumerations only: error 5 from
// "bkSurface." and the class name, nothing stored or raised), stores, and raises PropertyChanged
// with the property's persisted name, which may differ from the member's. Owners listen to their
// children and pass the change upward in the form their class fixes (prefixed, bare, one fixed
// name, or not at all). Three internal operations serve the control:
//   ApplyDefaults                   every property its default, children too, no event;
//   WriteProperties(prefix, bag)    every property under prefix + its persisted name, children
//                                   under prefix + their key + ".";
//   ReadProperties(prefix, bag)     the same keys, order and defaults; values go straight into the
//                                   fields, unchecked, without events. A read that fails (a stored
//                                   value that cannot be converted) leaves the object as it was.
// Loading flags and re-entrancy guards are FlagScope (FormatTypes.h); a child reaches its owner
// only through the owner's CObjectHolder (ObjectHolder.h).
#pragma once

#include <string>

#include "platform/Event.h"

namespace bksurface {

class FormatObject {
public:
  /// A property of this object, or of one of its children, changed; the argument is its persisted name.
  platform::Event<const std::string&> PropertyChanged;

  FormatObject() = default;
  virtual ~FormatObject() = default;
  // Owners subscribe to their children with handlers bound to themselves: formatting objects stay put.
  FormatObject(const FormatObject&) = delete;
  FormatObject& operator=(const FormatObject&) = delete;
};

}  // namespace bksurface
