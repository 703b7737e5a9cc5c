// Records the names a formatting object raises through an event while the recorder lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Event.h"

namespace format_test {

class Recorder {
public:
  explicit Recorder(platform::Event<const std::string&>& event)
      : event_(event), token_(event.Subscribe([this](const std::string& name) { names.push_back(name); })) {}
  ~Recorder() { event_.Unsubscribe(token_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// The names in the order raised.
  std::vector<std::string> names;
  /// Takes the names raised so far.
  std::vector<std::string> Take() { return std::exchange(names, {}); }

private:
  platform::Event<const std::string&>& event_;
  platform::Event<const std::string&>::Token token_;
};

using Names = std::vector<std::string>;

}  // namespace format_test
