// The conversions of the editors' text boxes, plain code without Qt: tolerant and strict whole numbers,
// the display formats that round, and the message that names a field whose text cannot be stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmoraui::editors {

struct EditorEnvironment;

namespace fieldtext {

/// The number of a text in the user's format (blanks around it allowed); none for any other text.
std::optional<double> StrictNumber(const std::string& text);
/// The whole number nearest to the text's number (halves to even); none for text that is no number or
/// lies beyond the 32-bit range.
std::optional<int32_t> StrictWhole(const std::string& text);
/// The tolerant whole number of a text (halves to even; 0 for text that is no number or beyond 32 bits).
int32_t TolerantWhole(const std::string& text);
/// The tolerant number of a text (0 for text that is no number).
double TolerantNumber(const std::string& text);
/// The value rounded to a whole number, halves to even.
double RoundHalfEven(double value);
/// "The value "<text>" of <field> cannot be stored: <why>" in a message box with the exclamation icon.
void RefuseField(EditorEnvironment& env, const std::string& field, const std::string& text, const std::string& why);

/// Raised by an editor's store for a control whose text cannot be stored.
struct Refused {
  std::string field;
  std::string text;
  std::string why;
};

}  // namespace fieldtext
}  // namespace velmoraui::editors
