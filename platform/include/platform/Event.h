// Outgoing events: a list of callbacks on the object, raised synchronously on the caller's thread.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
  using Handler = std::function<void(Args...)>;
  using Token = int;

  /// Adds a handler; the token removes it again.
  Token Subscribe(Handler handler) {
    handlers_.emplace_back(++lastToken_, std::move(handler));
    return lastToken_;
  }
  /// Removes the handler of a token; unknown tokens are ignored.
  void Unsubscribe(Token token) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->first == token) {
        handlers_.erase(it);
        return;
      }
  }
  void Clear() { handlers_.clear(); }
  bool HasHandlers() const noexcept { return !handlers_.empty(); }

  /// Calls every handler in the order of subscription. A handler may subscribe or unsubscribe
  /// while the event is raised; the change applies from the next raise.
  void Raise(Args... args) const {
    if (handlers_.empty()) return;
    const auto snapshot = handlers_;
    for (const auto& entry : snapshot) entry.second(args...);
  }

private:
  std::vector<std::pair<Token, Handler>> handlers_;
  Token lastToken_ = 0;
};

}  // namespace platform
