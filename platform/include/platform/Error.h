// The one error type of the system: (number, source, description), raised as an exception.
// A procedure that catches an error and passes it on keeps number and description and puts its
// own source ("Class.Procedure") in place; Reraise does that for whatever is being handled.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Standard error numbers used across the system.
namespace err {
inline constexpr int32_t kInvalidProcedureCall = 5;   ///< "Invalid procedure call or argument"
inline constexpr int32_t kOverflow = 6;               ///< "Overflow"
inline constexpr int32_t kOutOfMemory = 7;            ///< "Out of memory"
inline constexpr int32_t kSubscriptOutOfRange = 9;    ///< "Subscript out of range"
inline constexpr int32_t kDivisionByZero = 11;        ///< "Division by zero"
inline constexpr int32_t kTypeMismatch = 13;          ///< "Type mismatch"
inline constexpr int32_t kInternalError = 51;         ///< "Internal error"
inline constexpr int32_t kBadFileNameOrNumber = 52;   ///< "Bad file name or number"
inline constexpr int32_t kFileNotFound = 53;          ///< "File not found"
inline constexpr int32_t kDeviceIOError = 57;         ///< "Device I/O error"
inline constexpr int32_t kFileAlreadyExists = 58;     ///< "File already exists"
inline constexpr int32_t kDiskFull = 61;              ///< "Disk full"
inline constexpr int32_t kInputPastEndOfFile = 62;    ///< "Input past end of file"
inline constexpr int32_t kPermissionDenied = 70;      ///< "Permission denied"
inline constexpr int32_t kPathFileAccessError = 75;   ///< "Path/File access error"
inline constexpr int32_t kPathNotFound = 76;          ///< "Path not found"
inline constexpr int32_t kInvalidUseOfNull = 94;      ///< "Invalid use of Null"
inline constexpr int32_t kInvalidPropertyValue = 380; ///< "Invalid property value"
inline constexpr int32_t kInvalidPropertyArrayIndex = 381;
/// Base of object-defined error numbers (hexadecimal 80040000).
inline constexpr int32_t kObjectErrorBase = static_cast<int32_t>(0x80040000u);
}  // namespace err

/// The standard description of a standard error number ("Overflow" for 6), or "Application-defined or object-defined error".
std::string StandardDescription(int32_t number);

/// A raised error: number, source and description.
class Error : public std::exception {
public:
  Error(int32_t number, std::string source, std::string description);
  /// A standard error with its standard description.
  Error(int32_t number, std::string source);

  int32_t Number() const noexcept { return number_; }
  const std::string& Source() const noexcept { return source_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  /// The same error with another source.
  Error WithSource(std::string source) const { return Error(number_, std::move(source), description_); }

private:
  int32_t number_;
  std::string source_;
  std::string description_;
};

/// Raises (number, source, description).
[[noreturn]] void Raise(int32_t number, std::string source, std::string description);
/// Raises a standard error with its standard description.
[[noreturn]] void Raise(int32_t number, std::string source);

/// The error being handled, as an Error: a platform::Error unchanged, any other exception translated
/// (out of memory 7, file-system errors 53/70/75/76, anything else 51 with its message). Use inside a catch block only.
Error CurrentError();

/// Inside a catch block: raises the error being handled again with the same number and description
/// and the given source.
[[noreturn]] void Reraise(std::string_view source);

/// The error being handled on this thread, if any (for logging the caller's current error).
std::optional<Error> ErrorInFlight() noexcept;

}  // namespace platform
