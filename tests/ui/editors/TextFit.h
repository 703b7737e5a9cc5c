// The editors' tests' view of the shared check that a window's texts fit (tests/ui/support/TextFit.h), their
// pictures kept with the editors' pictures.
#pragma once

#include "../support/TextFit.h"
#include "EditorPictures.h"

namespace editor_testing {

using ui_testing::ScaledFont;
namespace text_fit = ui_testing::text_fit;

/// Every page of `root` shown in turn, its picture saved as `<name>-<n>.png`, every text expected to fit;
/// the number of pictures saved.
inline int ExpectTextsFitOnEveryPage(QWidget& root, const std::string& name) {
  return ui_testing::ExpectTextsFitOnEveryPage(
      root, name, [](QWidget& w, const std::string& picture) { SaveEditorPicture(w, picture); });
}

}  // namespace editor_testing
