// The one Qt application of a widget test program, on the offscreen platform.
#pragma once

#include "OffscreenApplication.h"

namespace widget_test {

inline QApplication& App() { return testing_support::OffscreenApplication(); }

}  // namespace widget_test
