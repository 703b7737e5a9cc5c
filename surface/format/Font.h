// Font: the font object of the plot control's texts (header caption, axis labels and titles):
// name, size in points with four decimal places, bold, italic, underline, strikethrough and weight,
// with a change event. It names a face; turning it into glyphs is the text layer's business.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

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
  const std::string& Name() const noexcept { return s_.name; }
  void SetName(std::string name) { Let(&FontFormat::name, std::move(name)); }
  /// Size [pt].
  double Size() const noexcept { return static_cast<double>(s_.size) / 10000.0; }
  /// Size [pt] in ten-thousandths, exactly as held.
  int64_t SizeTenThousandths() const noexcept { return s_.size; }
  /// Sets the size [pt], rounded to four decimal places (halves to even); error 6 for a size that
  /// cannot be held (NaN, infinite, beyond 9.2e14 points).
  void SetSize(double points);
  void SetSizeTenThousandths(int64_t size) { Let(&FontFormat::size, size); }
  /// Bold: the weight is kWeightBoldFrom or more. Setting it gives the weight kWeightBold or kWeightNormal.
  bool Bold() const noexcept { return s_.weight >= kWeightBoldFrom; }
  void SetBold(bool bold);
  bool Italic() const noexcept { return s_.italic; }
  void SetItalic(bool italic) { Let(&FontFormat::italic, italic); }
  bool Underline() const noexcept { return s_.underline; }
  void SetUnderline(bool underline) { Let(&FontFormat::underline, underline); }
  bool Strikethrough() const noexcept { return s_.strikethrough; }
  void SetStrikethrough(bool strikethrough) { Let(&FontFormat::strikethrough, strikethrough); }
  /// Weight (100 thin to 900 heavy); any value is held.
  int16_t Weight() const noexcept { return s_.weight; }
  void SetWeight(int16_t weight) { Let(&FontFormat::weight, weight); }

  /// The seven properties' values (Bold is the weight's).
  FontFormat Format() const { return s_; }

private:
  /// The let of every property held in a member of its own: stores the value and raises the name
  /// the font's declaration gives the member.
  template <class T>
  void Let(T FontFormat::*member, T value);

  FontFormat s_{"Arial", 100000, kWeightNormal, false, false, false};
};

}  // namespace bksurface
