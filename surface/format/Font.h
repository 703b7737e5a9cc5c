// Font: the font object of the plot control's texts (header caption, axis labels and titles):
// name, size in points with four decimal places, bold, italic, underline, strikethrough and weight,
// with a change event. It names a face; turning it into glyphs is the text layer's business.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Event.h"

namespace bksurface {

/// The persisted values of a font (their defaults are the owner's).
struct FontFormat {
  std::string name;
  int64_t size = 0;  ///< [pt] in ten-thousandths
  int16_t weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  bool operator==(const FontFormat&) const = default;
};

class Font {
public:
  /// Weight of a normal face and of a bold one.
  static constexpr int16_t kWeightNormal = 400;
  static constexpr int16_t kWeightBold = 700;
  /// A weight from this value up reads as bold.
  static constexpr int16_t kWeightBoldFrom = 600;

  /// After every let, with the property's name ("Name", "Size", "Bold", "Italic", "Underline",
  /// "Strikethrough", "Weight"), also when the value did not change.
  platform::Event<const std::string&> PropertyChanged;

  /// "Arial", 10 points, normal weight, no italic, underline or strikethrough.
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Face name.
  const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name);
  /// Size [pt].
  double Size() const noexcept { return static_cast<double>(size_) / 10000.0; }
  /// Size [pt] in ten-thousandths, exactly as held.
  int64_t SizeTenThousandths() const noexcept { return size_; }
  /// Sets the size [pt], rounded to four decimal places (halves to even); error 6 for a size that
  /// cannot be held (NaN, infinite, beyond 9.2e14 points).
  void SetSize(double points);
  void SetSizeTenThousandths(int64_t size);
  /// Bold: the weight is kWeightBoldFrom or more. Setting it gives the weight kWeightBold or kWeightNormal.
  bool Bold() const noexcept { return weight_ >= kWeightBoldFrom; }
  void SetBold(bool bold);
  bool Italic() const noexcept { return italic_; }
  void SetItalic(bool italic);
  bool Underline() const noexcept { return underline_; }
  void SetUnderline(bool underline);
  bool Strikethrough() const noexcept { return strikethrough_; }
  void SetStrikethrough(bool strikethrough);
  /// Weight (100 thin to 900 heavy); any value is held.
  int16_t Weight() const noexcept { return weight_; }
  void SetWeight(int16_t weight);

  /// The seven properties' values (Bold is the weight's).
  FontFormat Format() const { return {name_, size_, weight_, italic_, underline_, strikethrough_}; }

private:
  std::string name_ = "Arial";
  int64_t size_ = 100000;
  int16_t weight_ = kWeightNormal;
  bool italic_ = false;
  bool underline_ = false;
  bool strikethrough_ = false;
};

}  // namespace bksurface
