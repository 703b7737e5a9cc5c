// The routines every component shares: loading sub-components by file name, position names,
// comparison helpers, the validation-message routines, table unit conversions and the
// write-and-read-back self-tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Positions.h"
#include "platform/Error.h"
#include "platform/SafeArray.h"
#include "platform/Variant.h"
#include "utilities/CMathUtils.h"
#include "utilities/Common.h"

namespace bku {
class CFileStream;
}

namespace velmora {

class DataComponent;

namespace MLibDataClass {

// --- sub-components ---------------------------------------------------------------------------

/// Loads a sub-component: a path whose file title is "none" (or empty) initialises it; otherwise
/// DataRead and Refresh. True when that worked; false with `problem` := TAB, label, " file = ", path, CR,
/// and before the CR, for a file that is there but could not be taken, " (" and the reason ")".
/// Never raises.
bool LoadComponent(const std::string& path, DataComponent& component, const std::string& label, std::string& problem);
/// As LoadComponent, for a component that takes the read of `read` (DataComponent::TakeReadOf), which
/// took the file at `path` by LoadComponent, rather than reading the file again; then Refresh.
bool LoadComponentAsRead(const std::string& path, const DataComponent& read, DataComponent& component,
                         const std::string& label, std::string& problem);
/// As LoadComponent, for a component as made (new, or as a freshly read module makes it) of a class whose
/// file read depends on the file alone, as the geometry and bump rubber reads do: a file whose bytes are
/// those of a read this thread kept of the same path into the same class, from the same path before, takes
/// that read (LoadComponentAsRead) rather than being parsed again. A read that took is kept (KeepRead).
/// `bytesTaken`, when given, receives the bytes the component's data were taken from: those of the kept read
/// it took, or those the file held both before and after its read; it is left empty otherwise (a none file,
/// a file that could not be read so, or one that changed meanwhile).
bool LoadComponentKeepingReads(const std::string& path, DataComponent& component, const std::string& label,
                               std::string& problem, std::string* bytesTaken = nullptr);
/// The read this thread kept (KeepRead) of the file at `path` into an object of `like`'s class whose path was
/// `pathBefore`, when the file's bytes are still `bytes` and `like` takes it (DataComponent::TakesKeptRead);
/// null otherwise. It lives until the next KeepRead.
const DataComponent* KeptRead(const std::string& path, const std::string& pathBefore, const DataComponent& like,
                              std::string_view bytes);
/// Keeps `read` (a copy of a component that read the file at `path`, holding `bytes`, where its path was
/// `pathBefore`) for KeptRead on this thread, in the place of an earlier read of that path, class and path
/// before, or of the read kept longest among the last few.
void KeepRead(const std::string& path, const std::string& pathBefore, std::string bytes,
              std::unique_ptr<DataComponent> read);
/// Forgets the reads kept on this thread: the next read of each file parses it.
void ForgetKeptReads();
/// The module's report of the sub-components that failed to load.
std::string ComponentReadProblemsMessage(const std::string& moduleName, const std::string& failureLines);
/// True when the path names no file: its file title is empty or "none".
bool IsNoneFile(const std::string& path);
/// The path of a component file named by a bare file title in a folder. The title must be a plain
/// name (no folder separators, no ".."); error 8004843F otherwise. When a file of that title exists
/// with the extension in another letter case, that file is the one named.
std::string ComponentFilePath(const std::string& folder, const std::string& title, const std::string& extension);

// --- names and numbers ------------------------------------------------------------------------

/// "Front" ... "Rear Right" (or "F" ... "RR" when short) for positions 1 to 7; "" otherwise.
std::string PositionName(int32_t position, bool shortName);
/// The value as a double when numeric (numeric text included), else 0.
double NumberOrZero(const platform::Variant& value);
/// True when |a - b| exceeds 10^-ndp (the comparison of IsDifferent).
bool NumbersDiffer(double a, double b, int ndp) noexcept;
/// True when the tables differ in rank or bounds, or any element differs beyond 10^-ndp.
bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b, int ndp) noexcept;
/// Raises error 13 naming a field whose value could not be read as a table.
[[noreturn]] void RaiseUnreadableField(const std::string& fieldName);
/// Reads a number field strictly: a missing or empty field leaves `value` as it is (the default); a
/// value that is no number in the text's decimal separator (or NaN) raises error 13 naming the field.
void ReadNumberField(bku::CFileStream& stream, std::string_view fieldName, double& value);
/// Reads a flag field strictly: a number (any non-zero is true) or the words True and False in any
/// letter case; a missing or empty field leaves `value` as it is; anything else raises error 13 naming the field.
void ReadFlagField(bku::CFileStream& stream, std::string_view fieldName, bool& value);
/// The decimal separator of a text: the first character of its "DEC SEP" field other than a blank, "."
/// when it has none.
char DecimalSeparatorOf(bku::CFileStream& stream);
/// Reads the text of a number field as ReadNumberField does: an empty text leaves `value`; a text that is
/// no number in the separator raises error 13 naming the field.
void ReadNumberText(std::string_view fieldName, std::string_view text, char separator, double& value);
/// Reads the text of a flag field as ReadFlagField does.
void ReadFlagText(std::string_view fieldName, std::string_view text, char separator, bool& value);
/// ReadNumberText and ReadFlagText giving the error they raise as a value (none when the text was read),
/// for a reader that reports its refusals rather than raising them.
std::optional<platform::Error> NumberTextError(std::string_view fieldName, std::string_view text, char separator,
                                               double& value);
std::optional<platform::Error> FlagTextError(std::string_view fieldName, std::string_view text, char separator,
                                             bool& value);
/// Reads the values of a list field (one value or TAB-separated values) strictly in the text's decimal
/// separator: an empty value reads as 0, a value that is no number raises error 13 naming the field.
/// A missing or empty field gives no values.
std::vector<double> ReadNumberList(bku::CFileStream& stream, const std::string& fieldName);
/// Reads a text field: a value holding TABs reads back as a list, which is joined again; a missing
/// or empty field leaves `value` as it is.
void ReadTextField(bku::CFileStream& stream, const std::string& fieldName, std::string& value);
/// Compares two version numbers part by part ("2.10" is above "2.9"): -1, 0 or 1.
int CompareVersionNumbers(const std::string& a, const std::string& b);
/// The version number of a version text: its last word ("2.10" of "TRACK 2.10").
std::string VersionNumberOf(const std::string& version);

// --- validation messages (each appends "* " lines to `status`) --------------------------------

bool CheckInBounds(const platform::Variant& value, const std::string& name, std::string& status, int32_t mode,
                   const platform::Variant& firstLimit, const platform::Variant& secondLimit = platform::Variant::Missing());
bool CheckArrayInBounds(const platform::DoubleArray& array, const std::string& name, std::string& status, int32_t mode,
                        const platform::Variant& firstLimit,
                        const platform::Variant& secondLimit = platform::Variant::Missing());
bool CheckTableInBounds(const platform::DoubleArray& table, const std::string& name, std::string& status, int32_t mode,
                        const platform::Variant& firstLimit,
                        const platform::Variant& secondLimit = platform::Variant::Missing());
bool CheckPageInBounds(const platform::DoubleArray& table, int32_t page, const std::string& name, std::string& status,
                       int32_t mode, const platform::Variant& firstLimit,
                       const platform::Variant& secondLimit = platform::Variant::Missing());
/// Row 1, columns 1 to the last, tested in order; the first failure appends one line. Nothing without a row 1.
bool CheckFirstRowInBounds(const platform::DoubleArray& table, const std::string& name, std::string& status,
                           int32_t mode, const platform::Variant& firstLimit,
                           const platform::Variant& secondLimit = platform::Variant::Missing());
/// CheckFirstRowInBounds on one page of a 3-D table.
bool CheckPageFirstRowInBounds(const platform::DoubleArray& table, int32_t page, const std::string& name,
                               std::string& status, int32_t mode, const platform::Variant& firstLimit,
                               const platform::Variant& secondLimit = platform::Variant::Missing());
bool CheckColumnInBounds(const platform::DoubleArray& table, int32_t column, int32_t firstRow, const std::string& name,
                         const std::string& tableName, std::string& status, int32_t mode,
                         const platform::Variant& firstLimit,
                         const platform::Variant& secondLimit = platform::Variant::Missing());
bool CheckRowInBounds(const platform::DoubleArray& table, int32_t row, int32_t firstColumn, const std::string& name,
                      const std::string& tableName, std::string& status, int32_t mode,
                      const platform::Variant& firstLimit,
                      const platform::Variant& secondLimit = platform::Variant::Missing());
bool CheckOneOf(const platform::Variant& value, const std::string& name, std::string& status,
                const platform::VariantArray& allowed);
bool CheckMonotonic(const platform::DoubleArray& array, int32_t direction, const std::string& name, std::string& status);
bool CheckColumnMonotonic(const platform::DoubleArray& table, int32_t column, int32_t firstRow, int32_t direction,
                          const std::string& name, std::string& status);
bool CheckRowMonotonic(const platform::DoubleArray& table, int32_t row, int32_t firstColumn, int32_t direction,
                       const std::string& name, std::string& status);
bool CheckRowsMonotonic(const platform::DoubleArray& table, int32_t firstColumn, int32_t direction,
                        const std::string& name, std::string& status);
bool CheckPageColumnMonotonic(const platform::DoubleArray& table, int32_t column, int32_t page, int32_t firstRow,
                              int32_t direction, const std::string& name, std::string& status);
bool CheckPageColumnsMonotonic(const platform::DoubleArray& table, int32_t page, int32_t firstRow, int32_t direction,
                               const std::string& name, std::string& status);
bool CheckPageRowMonotonic(const platform::DoubleArray& table, int32_t row, int32_t page, int32_t firstColumn,
                           int32_t direction, const std::string& name, std::string& status);
bool CheckOrdinatesEqual(const platform::DoubleArray& table, const std::string& rowOrdinateName,
                         const std::string& columnOrdinateName, std::string& status);

// --- self-tests -------------------------------------------------------------------------------

/// The folder of the engine's self-test files when none is set, ending in "/": $VELMORA_ENGINE_SELFTEST_DIR,
/// else "Self Test/" in the engine library's folder.
std::string DefaultSelfTestFolder();
/// Why tests of a run failed, in the order noted: (test name, reason).
using SelfTestReasons = std::vector<std::pair<std::string, std::string>>;

/// One run of the engine's self-tests: the folder of the reference files, the folder the tests write their
/// scratch files to, and where the reasons of the tests that failed are noted. The self-test runner makes
/// one for each run (MTestRunner::RunSelfTests), with a scratch folder of the run's own so that nothing is
/// written among the shipped reference files; a test of one class may make its own. Runs share nothing.
class SelfTestRun {
public:
  /// A run over the reference files in `folder` ("": DefaultSelfTestFolder), writing into `scratchFolder`
  /// ("": the reference folder), noting the reasons of failures into `reasons` (none: not noted, which then
  /// must outlive the run). Both folders end in "/".
  explicit SelfTestRun(std::string folder = {}, std::string scratchFolder = {}, SelfTestReasons* reasons = nullptr);
  /// The folder of the reference files, ending in "/".
  const std::string& Folder() const noexcept { return folder_; }
  /// The folder the tests write their scratch files to, ending in "/".
  const std::string& ScratchFolder() const noexcept { return scratchFolder_; }
  /// Notes why a test failed (a missing reference file, the check that found a difference); nothing when
  /// the run notes no reasons.
  void NoteFailure(const std::string& name, const std::string& reason) const;
  /// Files `name` under failed with the reason of the error being handled (call inside a catch block).
  void FileError(const std::string& name, bku::TestList& failed) const;

private:
  std::string folder_;
  std::string scratchFolder_;
  SelfTestReasons* reasons_;
};

/// Write-and-read-back test of a component against the reference file "ref self test " + name in the
/// run's folder, through the scratch file "try self test " + name in its scratch folder, which is removed
/// whatever the outcome. A test that cannot run (a missing reference file) fails with its reason.
void SelfTestSerialise(const SelfTestRun& run, const std::string& name, bku::TestList& failed, bku::TestList& passed,
                       DataComponent& object, DataComponent& second);
/// Version-upgrade test: the old-version reference file of the run's folder must read as the new-version
/// one; a file that cannot be read fails the test with its reason.
void SelfTestVersionUpgrade(const SelfTestRun& run, const std::string& className, const std::string& extension,
                            const std::string& oldVersion, const std::string& newVersion, bku::TestList& failed,
                            bku::TestList& passed, DataComponent& newObject, DataComponent& oldObject);

}  // namespace MLibDataClass
}  // namespace velmora
