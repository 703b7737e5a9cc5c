// Error numbers, standard descriptions and the re-raise helper.
#include "platform/Error.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace platform {

// Maps an error number to its fixed message. A number not listed, including an application's own,
// gets the general text of the default case, so the result is never empty.
std::string StandardDescription(int32_t number) {
  switch (number) {
    case 3: return "Return without GoSub";
    case err::kInvalidProcedureCall: return "Invalid procedure call or argument";
    case err::kOverflow: return "Overflow";
    case err::kOutOfMemory: return "Out of memory";
    case err::kSubscriptOutOfRange: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case err::kDivisionByZero: return "Division by zero";
    case err::kTypeMismatch: return "Type mismatch";
    case 28: return "Out of stack space";
    case err::kInternalError: return "Internal error";
    case err::kBadFileNameOrNumber: return "Bad file name or number";
    case err::kFileNotFound: return "File not found";
    case 55: return "File already open";
    case err::kDeviceIOError: return "Device I/O error";
    case err::kFileAlreadyExists: return "File already exists";
    case err::kDiskFull: return "Disk full";
    case err::kInputPastEndOfFile: return "Input past end of file";
    case err::kPermissionDenied: return "Permission denied";
    case err::kPathFileAccessError: return "Path/File access error";
    case err::kPathNotFound: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case err::kInvalidUseOfNull: return "Invalid use of Null";
    case err::kInvalidPropertyValue: return "Invalid property value";
    case err::kInvalidPropertyArrayIndex: return "Invalid property array index";
    default: return "Application-defined or object-defined error";
  }
}

// Keeps the description as given, even an empty one; the standard text is filled in only by the
// constructor without a description.
Error::Error(int32_t number, std::string source, std::string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {}

Error::Error(int32_t number, std::string source)
    : number_(number), source_(std::move(source)), description_(StandardDescription(number)) {}

void Raise(int32_t number, std::string source, std::string description) {
  throw Error(number, std::move(source), std::move(description));
}

void Raise(int32_t number, std::string source) { throw Error(number, std::move(source)); }

namespace {

// Comparing with std::errc goes by the portable meaning of the code, so an errno value held in the
// system category matches too. Whatever matches none of the tests becomes the general path/file
// access error, even when the failing call had nothing to do with files.
int32_t NumberForErrorCode(const std::error_code& code) {
  if (code == std::errc::no_such_file_or_directory) return err::kFileNotFound;
  if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted) return err::kPermissionDenied;
  if (code == std::errc::no_space_on_device) return err::kDiskFull;
  if (code == std::errc::not_a_directory) return err::kPathNotFound;
  if (code == std::errc::file_exists) return err::kFileAlreadyExists;
  if (code == std::errc::io_error) return err::kDeviceIOError;
  return err::kPathFileAccessError;
}

// Rethrows the exception to sort it by type. The order of the handlers matters: filesystem_error
// is a system_error, and that is a std::exception, so a broader handler placed earlier would take
// the narrower ones and lose the number drawn from their code.
Error Translate(std::exception_ptr ptr) {
  try {
    std::rethrow_exception(ptr);
  } catch (const Error& e) {
    // An Error passes through with its own number, source and description; the other branches
    // leave the source empty.
    return e;
  } catch (const std::bad_alloc&) {
    // Without a description argument, the standard text for the number is used.
    return Error(err::kOutOfMemory, "");
  } catch (const std::filesystem::filesystem_error& e) {
    return Error(NumberForErrorCode(e.code()), "", e.what());
  } catch (const std::system_error& e) {
    return Error(NumberForErrorCode(e.code()), "", e.what());
  } catch (const std::exception& e) {
    return Error(err::kInternalError, "", e.what());
  } catch (...) {
    return Error(err::kInternalError, "");
  }
}

}  // namespace

// Meant to be called from within a catch block.
Error CurrentError() {
  std::exception_ptr ptr = std::current_exception();
  // Rethrowing a null exception_ptr is undefined, so a call with no exception being handled ends
  // here with an internal error.
  if (!ptr) return Error(err::kInternalError, "");
  return Translate(ptr);
}

// What leaves here is an Error whatever type was caught, so callers further up need to handle just
// that one type.
void Reraise(std::string_view source) { throw CurrentError().WithSource(std::string(source)); }

// Unlike CurrentError, tells "no exception" apart from an internal error by returning nullopt. An
// exception counts only once a handler has caught it, not while the stack is still unwinding.
std::optional<Error> ErrorInFlight() noexcept {
  try {
    std::exception_ptr ptr = std::current_exception();
    if (!ptr) return std::nullopt;
    return Translate(ptr);
  } catch (...) {
    // Building the Error copies strings and may itself run out of memory; let out of a noexcept
    // function, that exception would end the process.
    return std::nullopt;
  }
}

}  // namespace platform
