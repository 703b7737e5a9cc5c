/*
 * Turns an error that its catcher survived into one line of text and passes it to a replaceable,
 * process-wide sink, or to standard error while none is set. A mutex guards the sink's replacement
 * and its copying, but is not held while the sink runs. Whoever sets a sink keeps the one it got
 * back and restores it later.
 */
#include "shell/Caught.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/Error.h"
#include "shell/MMessage.h"

namespace velmoraui {

namespace {

// Made on first use, as the sink below is, so both exist even for a call during static
// initialisation.
std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

CaughtSink& Sink() {
  static CaughtSink sink;
  return sink;
}

void ToStandardError(const std::string& line) noexcept { std::fprintf(stderr, "velmoraui: %s\n", line.c_str()); }

}  // namespace

std::string CaughtText(std::string_view source, const std::exception& error) {
  std::string text(source);
  text += ": ";
  if (const auto* e = dynamic_cast<const platform::Error*>(&error)) {
    text += e->Description() + " (error " + std::to_string(e->Number());
    // The source is named only when it differs from the catcher, which already opens the line.
    if (!e->Source().empty() && e->Source() != source) text += ", raised in " + e->Source();
    text += ")";
  } else {
    text += error.what();
  }
  return text;
}

void LogCaught(std::string_view source, const std::exception& error) noexcept {
  if (const auto* e = dynamic_cast<const platform::Error*>(&error); e != nullptr && e->Number() == kAbandonError)
    return;
  std::string line;
  try {
    line = CaughtText(source, error);
    CaughtSink sink;
    {
      // The sink is copied under the lock and called after its release; a sink that itself calls
      // LogCaught or SetCaughtSink would otherwise block on this non-recursive mutex. A call
      // already under way can thus still reach a sink that has just been replaced.
      const std::lock_guard<std::mutex> hold(SinkLock());
      sink = Sink();
    }
    if (!sink) {
      ToStandardError(line);
      return;
    }
    sink(line);
  } catch (const std::exception& failed) {
    // The sink itself failed (or there was no memory for the line): the standard error stream has both.
    ToStandardError(line.empty() ? std::string(source) + ": " + error.what() : line);
    ToStandardError(std::string("the line above could not be logged: ") + failed.what());
  }
}

CaughtSink SetCaughtSink(CaughtSink sink) {
  const std::lock_guard<std::mutex> hold(SinkLock());
  return std::exchange(Sink(), std::move(sink));
}

}  // namespace velmoraui
