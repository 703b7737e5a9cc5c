// What a place that handles an error by going on says of it: a refresh or a repaint that failed, a setting or
// a window's placement that could not be read or written, a report that could not be shown. Such a place
// catches what it means (platform::Error, std::exception) and hands it to LogCaught, which writes one line to
// the program's log (the sink the program-wide state sets while it lives, StartMain), or else to the
// standard error stream.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace velmoraui {

/// The line LogCaught writes: "<source>: <description> (error <number>)", with ", raised in <its source>" when
/// the error is a platform::Error from another source; any other exception gives "<source>: <what>".
std::string CaughtText(std::string_view source, const std::exception& error);

/// Says that `source` ("Class.Procedure") caught `error` and went on: its line (CaughtText) through the sink.
/// The abandon error (kAbandonError) says nothing: the report that raised it was shown and logged. Never
/// raises; a sink that raises loses the line to the standard error stream. Any thread.
void LogCaught(std::string_view source, const std::exception& error) noexcept;

/// Where LogCaught writes, from any thread; none: the standard error stream. Answers the sink it replaces,
/// to be set back by whoever set this one.
using CaughtSink = std::function<void(const std::string& line)>;
CaughtSink SetCaughtSink(CaughtSink sink);

}  // namespace velmoraui
