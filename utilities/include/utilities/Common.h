// What the classes of the utilities library share: its application title, the failed-test list
// of the self-tests, the library's own folder and the folder its self-tests work in, and its
// message boxes (through the host's message sink, titled with the application title).
#pragma once

#include <string>
#include <vector>

#include "platform/MessageSink.h"

namespace bku {

/// The library's application title: title of its message boxes, application name of its settings,
/// beginning of the sources of the errors it raises.
inline constexpr const char* kAppTitle = "bkUtilities";

/// An ordered list of test names (the failed tests of a self-test run).
using TestList = std::vector<std::string>;

/// The folder the library was loaded from, ending in "/"; absolute, fixed when the library is loaded.
std::string LibraryFolder();
/// The folder the self-tests write their scratch files in, ending in "/": the one set by
/// SetSelfTestFolder, else $VELMORA_SELFTEST_DIR, else "self test/" in the library's folder.
std::string SelfTestFolder();
/// Sets the self-test folder (the installed library's own folder may be read-only); "" restores the default.
void SetSelfTestFolder(const std::string& folder);

/// Shows a message box of the library (title kAppTitle) through the host's message sink.
platform::MsgBoxResult LibraryMessage(const std::string& prompt, int style);

}  // namespace bku
