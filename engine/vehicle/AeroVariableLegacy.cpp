// Import of a first-generation aero map: a plain text without tags holding the front-wing reference
// angle and rates, the ride-height steps and ranges, and lift, drag and balance for every pair of
// front and rear ride heights.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/Numbers.h"
#include "utilities/CFile.h"
#include "vehicle/AeroVariable.h"

namespace velmora {

namespace {

using platform::Bounds;

constexpr int32_t kInputPastEndOfFile = platform::err::kInputPastEndOfFile;

[[noreturn]] void RaisePastEnd() {
  platform::Raise(kInputPastEndOfFile, "", "The first-generation aero map ends before all its values were read");
}

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) noexcept { return c == '\r' || c == '\n'; }

/// Reads the first-generation text line by line and item by item. Lines end in CR LF, LF or CR.
class LegacyReader {
public:
  explicit LegacyReader(std::string text) : text_(std::move(text)) {}

  /// The rest of the current line, its line break consumed.
  std::string Line() {
    if (pos_ >= text_.size()) RaisePastEnd();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsLineBreak(text_[pos_])) ++pos_;
    std::string line = text_.substr(start, pos_ - start);
    SkipLineBreak();
    return line;
  }

  /// The next line read whole as a number.
  double LineNumber() { return Number(Line()); }

  /// A text item: everything up to the next comma or line break, which is consumed with it.
  std::string TextItem() {
    if (pos_ >= text_.size()) RaisePastEnd();
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineBreak(text_[pos_])) ++pos_;
    std::string item = text_.substr(start, pos_ - start);
    if (pos_ < text_.size()) {
      if (text_[pos_] == ',') ++pos_;
      else SkipLineBreak();
    }
    return item;
  }

  /// A number item: numbers are separated by commas, blanks or line breaks (a comma after blanks
  /// belongs to the same separator).
  double NumberItem() {
    while (pos_ < text_.size() && (IsBlank(text_[pos_]) || IsLineBreak(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) RaisePastEnd();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && !IsBlank(text_[pos_]) && !IsLineBreak(text_[pos_])) ++pos_;
    const std::string item = text_.substr(start, pos_ - start);
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    return Number(item);
  }

  /// Characters not yet read.
  std::size_t Remaining() const noexcept { return text_.size() - pos_; }

private:
  void SkipLineBreak() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  static double Number(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    double value = 0;
    if (!platform::TryParseNumber(text, value, '.'))
      platform::Raise(platform::err::kTypeMismatch, "",
                      "The first-generation aero map holds \"" + std::string(text) + "\" where a number is expected");
    return value;
  }

  std::string text_;
  std::size_t pos_ = 0;
};

/// An ordinate count: range / step + 1 in single precision, rounded half to even.
int32_t OrdinateCount(float range, float step) {
  if (step == 0.0f) platform::Raise(platform::err::kDivisionByZero, "");
  const float count = range / step + 1.0f;
  return platform::ToLongRounded(static_cast<double>(count));
}

}  // namespace

bool AeroVariable::Legacy_Import_Original(const std::string& asFilePath) {
  try {
    bku::CFile file;
    if (!file.FileExists(asFilePath)) return false;
    std::string bytes;
    if (!platform::ReadFileBytes(asFilePath, bytes))
      platform::Raise(platform::err::kPathFileAccessError, "", "The file \"" + asFilePath + "\" cannot be read");
    LegacyReader in(platform::Cp1252ToUtf8(bytes));
    in.Line();
    in.TextItem();
    in.Line();
    Data read;
    read.frontWingAngleRef = in.LineNumber();
    read.frontWingCzfRate = in.LineNumber();
    read.frontWingCzrRate = in.LineNumber();
    read.frontWingCxRate = in.LineNumber();
    in.Line();
    const auto a = static_cast<float>(in.LineNumber());  // rear ride-height step [mm]
    const auto b = static_cast<float>(in.LineNumber());  // front ride-height step [mm]
    const auto c = static_cast<float>(in.LineNumber());  // rear ride-height range [mm]
    const auto d = static_cast<float>(in.LineNumber());  // front ride-height range [mm]
    const int32_t m = OrdinateCount(c, a);  // rear ride-height ordinates
    const int32_t n = OrdinateCount(d, b);  // front ride-height ordinates
    // A map needs at least one ordinate on each axis: a count of 0 would make a table of the other
    // count's size out of no values at all.
    if (m < 1 || n < 1)
      platform::Raise(platform::err::kSubscriptOutOfRange, "",
                      "The first-generation aero map's ride-height steps and ranges give no ordinates");
    in.Line();
    // Three values per ride-height pair, each at least one character and a separator: a text too short
    // for them is refused before the tables are made.
    const auto values = static_cast<uint64_t>(m) * static_cast<uint64_t>(n) * 3u;
    if (in.Remaining() < 2 * values - 1) RaisePastEnd();
    platform::DoubleArray lift(Bounds{0, m}, Bounds{0, n});
    platform::DoubleArray drag(Bounds{0, m}, Bounds{0, n});
    platform::DoubleArray balance(Bounds{0, m}, Bounds{0, n});
    for (int32_t k = 1; k <= n; ++k) {
      for (int32_t j = 1; j <= m; ++j) {
        lift(j, k) = in.NumberItem();
        drag(j, k) = in.NumberItem();
        balance(j, k) = in.NumberItem();
      }
    }
    // Evenly spaced ordinates from 0: each axis steps by the step whose range gave its count.
    for (int32_t k = 1; k <= n; ++k) {
      const double front = static_cast<double>(k - 1) * static_cast<double>(b);
      lift(0, k) = drag(0, k) = balance(0, k) = front;
    }
    for (int32_t j = 1; j <= m; ++j) {
      const double rear = static_cast<double>(j - 1) * static_cast<double>(a);
      lift(j, 0) = drag(j, 0) = balance(j, 0) = rear;
    }
    // The map must be one its file can hold: a value beyond single precision is refused here, before
    // anything is taken.
    for (const platform::DoubleArray* table : {&lift, &drag, &balance})
      for (const double v : *table)
        if (!(std::fabs(v) <= static_cast<double>(FLT_MAX)))
          platform::Raise(platform::err::kOverflow, "",
                          "The first-generation aero map holds a number beyond single precision, which its tables "
                          "cannot hold");
    Legacy_Import_Tables(read, lift, drag, balance);
    data_ = std::move(read);
    return true;
  } catch (...) {
    // The error names the file it came from.
    const platform::Error e = platform::CurrentError();
    std::string description = e.Description();
    if (description.find(asFilePath) == std::string::npos) description += " (file \"" + asFilePath + "\")";
    throw platform::Error(e.Number(), "AeroVariable.Legacy_Import_Original", description);
  }
}

}  // namespace velmora
