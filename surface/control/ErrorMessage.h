// The report of an error the control may not raise: a window event, a diagnostics action.
#pragma once

namespace bksurface {

/// Inside a handler: shows the error being handled through the host's message sink as
/// "Error: " description " (" number ")". A sink that fails has nowhere left to report to.
void ShowCurrentError() noexcept;

}  // namespace bksurface
