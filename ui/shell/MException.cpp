// Exception names and the procedure-level handler message.
#include "shell/MException.h"

#include <cstdio>

namespace velmoraui {

// Turns error details into message texts. ExceptionText looks a code up in a fixed table and falls
// back on its hexadecimal digits, while ProcedureErrorText joins the parts it is given; the two
// are independent and keep no state.
std::string MException::ExceptionText(uint32_t code) {
  struct Entry {
    uint32_t code;
    const char* text;
  };
  // Searched in full from the top, so the order carries no meaning, but a repeated code would be
  // answered by its first entry.
  static constexpr Entry kTexts[] = {
      {0x80000001u, "Guard Page Violation"},     {0x80000002u, "Data Type Misalignment"},
      {0x80000003u, "Breakpoint"},               {0x80000004u, "Single Step"},
      {0xC0000005u, "Access Violation"},         {0xC0000006u, "In Page Error"},
      {0xC0000008u, "Invalid Handle"},           {0xC000001Du, "Illegal Instruction"},
      {0xC0000025u, "Non Continuable Exception"}, {0xC0000026u, "Invalid Disposition"},
      {0xC000008Cu, "Array Bounds Exceeded"},    {0xC000008Du, "Float Denormal Operand"},
      {0xC000008Eu, "Divide By Zero"},           {0xC000008Fu, "Floating Point Inexact Result"},
      {0xC0000090u, "Invalid Operation"},        {0xC0000091u, "Float Overflow"},
      {0xC0000092u, "Float Stack Check"},        {0xC0000093u, "Float Underflow"},
      {0xC0000094u, "Integer Divide By Zero"},   {0xC0000095u, "Integer Overflow"},
      {0xC0000096u, "Privileged Instruction"},   {0xC00000FDu, "Stack Overflow"},
      {0xC000013Au, "Control-C Exit"},
  };
  for (const Entry& e : kTexts)
    if (e.code == code) return e.text;
  char hex[16];
  // Eight digits and the closing null take 9 of the 16 characters. The code 0x1234 gives "Unknown
  // (&H00001234)".
  std::snprintf(hex, sizeof hex, "%08X", code);
  return std::string("Unknown (&H") + hex + ")";
}

std::string ProcedureErrorText(int32_t number, const std::string& description, int32_t line,
                               const std::string& procedure, const std::string& objectKind,
                               const std::string& objectName) {
  std::string text = "Error " + std::to_string(number) + " (" + description + ") in ";
  if (line != 0) text += "line " + std::to_string(line) + " of ";
  text += "procedure " + procedure + " of " + objectKind + " " + objectName;
  return text;
}

}  // namespace velmoraui
