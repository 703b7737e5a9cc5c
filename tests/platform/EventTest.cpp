// Callback lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Event.h"

// Raises callback lists and checks which handlers ran: in order of subscription, without those
// unsubscribed, even when one removes itself during the call.
TEST(Event, RaisesEveryHandlerInOrderAndUnsubscribes) {
  platform::Event<const std::string&, int> ev;
  std::vector<std::string> seen;
  const auto a = ev.Subscribe([&](const std::string& s, int n) { seen.push_back("a:" + s + std::to_string(n)); });
  ev.Subscribe([&](const std::string& s, int n) { seen.push_back("b:" + s + std::to_string(n)); });
  ev.Raise("x", 1);
  ev.Unsubscribe(a);
  ev.Raise("y", 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:x1", "b:x1", "b:y2"}));
}

TEST(Event, HandlerMayUnsubscribeItselfWhileRaised) {
  platform::Event<> ev;
  int calls = 0;
  platform::Event<>::Token t = 0;
  // The handler captures t by reference because its token exists only once Subscribe has returned.
  t = ev.Subscribe([&] {
    ++calls;
    ev.Unsubscribe(t);
  });
  ev.Raise();
  ev.Raise();
  EXPECT_EQ(calls, 1);
}
