// Test helpers.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/NumberText.h"

namespace testing_support {

ScratchFolder::ScratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
  for (char& c : name)
    if (c == '/') c = '_';
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path() / ("velmora-test-" + name + "-" + std::to_string(rd()));
  std::filesystem::create_directories(base);
  path_ = base.string() + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

RecordingSink::RecordingSink() {
  oldSink_ = platform::SetMessageSink([this](const platform::MessageRequest& r) {
    messages_.push_back(r);
    return platform::DefaultButton(r.style);
  });
  oldBeep_ = platform::SetBeepSink([this] { ++beeps_; });
}

RecordingSink::~RecordingSink() {
  platform::SetMessageSink(std::move(oldSink_));
  platform::SetBeepSink(std::move(oldBeep_));
}

DecimalSeparatorScope::DecimalSeparatorScope(char separator) { platform::SetUserDecimalSeparator(separator); }
DecimalSeparatorScope::~DecimalSeparatorScope() { platform::SetUserDecimalSeparator('\0'); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace testing_support
