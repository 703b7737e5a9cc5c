// What the suspension's file tests share: the saved files of this folder's data, and a project
// folder made of copies of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestEngine.h"
#include "TestSupport.h"

namespace suspension_files {

inline std::string DataFolder() { return (std::filesystem::path(__FILE__).parent_path() / "data").string() + "/"; }
inline std::string DataFile(const std::string& name) { return DataFolder() + name; }
inline std::string Saved(const std::string& name) { return testing_support::ReadBytes(DataFile(name)); }

/// An engine state of its own whose project folder is a scratch folder, with "." as the decimal separator.
class ProjectFolder {
public:
  ProjectFolder() { engine_.SetProjectFolder(dir_.Path()); }
  /// The engine state, which the components the test reads in the folder are wired with.
  testing_support::TestEngine& Engine() const noexcept { return engine_; }
  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  /// Copies a saved file of the data folder into the project folder under `name`.
  void Copy(const std::string& data, const std::string& name) const {
    std::filesystem::copy_file(DataFile(data), dir_.File(name));
  }
  void Write(const std::string& name, const std::string& bytes) const { testing_support::WriteBytes(dir_.File(name), bytes); }
  std::string Read(const std::string& name) const { return testing_support::ReadBytes(dir_.File(name)); }
  /// The names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  mutable testing_support::TestEngine engine_;
  testing_support::ScratchFolder dir_;
  testing_support::DecimalSeparatorScope dot_{'.'};
};

/// The text with the first `from` replaced by `to` (the test fails when `from` is not there).
inline std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "\"" << from << "\" is not in the text";
    return text;
  }
  return text.replace(at, from.size(), to);
}

}  // namespace suspension_files
