// The texts of the program's error conventions: the names of hardware exceptions (which reach the
// program's handlers as error 10000 from "MyExceptionFilter") and the message of a procedure-level
// error handler that shows an error instead of reporting it.
#pragma once

#include <cstdint>
#include <string>

namespace velmoraui {

/// The error number under which a hardware exception reaches the program's handlers.
inline constexpr int32_t kExceptionFilterError = 10000;
/// The source of that error.
inline constexpr const char* kExceptionFilterSource = "MyExceptionFilter";

namespace MException {

/// The exception's name by its code ("Access Violation" for C0000005); "Unknown (&H" with the code as eight
/// upper-case hexadecimal digits and ")" for any other code.
std::string ExceptionText(uint32_t code);

}  // namespace MException

/// The message of a procedure-level handler: "Error ", the number, " (", the description, ") in ", the line
/// part ("line ", the line, " of ") when the line is known and not 0, "procedure ", the procedure, " of ",
/// the kind of its object ("Form", "Module", "Class Module", "User Control") and the object's name.
std::string ProcedureErrorText(int32_t number, const std::string& description, int32_t line,
                               const std::string& procedure, const std::string& objectKind,
                               const std::string& objectName);

}  // namespace velmoraui
