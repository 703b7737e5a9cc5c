// Shared component routines.
#include "foundation/MLibDataClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <typeinfo>

#include <sys/stat.h>

#include "foundation/DataComponent.h"
#include "foundation/EngineErrors.h"
#include "foundation/NumericTools.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/MessageSink.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "utilities/CFile.h"
#include "utilities/CFileStream.h"

namespace velmora {

// Loads sub-components from files, reads typed fields out of a text stream, checks values and
// tables against limits, and runs file-based self-tests of components. Loads pass through one
// wrapper that turns an exception into a line of text, and a per-thread store of earlier reads
// lets an unchanged file skip its parse. A field reader fetches the text, finds the stream's
// decimal separator and parses strictly, leaving the caller's default where the field is empty.
// Checks return a bool and append to the caller's status, so the messages of several checks build
// up in one string. Self-tests sort names into passed and failed, and note a reason for a failure
// when the run has somewhere to put it.
const std::string& EngineLibraryFolder();

namespace MLibDataClass {

namespace {

constexpr const char* kCrLf = "\r\n";

const bku::CMathUtils& Math() { return MathTools(); }

std::string IndexText(int32_t i) { return platform::SignedNumberText(static_cast<double>(i)); }

const char* DirectionWord(int32_t direction) { return direction == bku::emsNegative ? "Negative" : "Positive"; }

// The mode that compares a cell with the one before it. A direction other than emsNegative counts
// as positive, here and in DirectionWord, so the test and its message agree.
int32_t StepMode(int32_t direction) { return direction == bku::emsNegative ? bku::evcLessThan : bku::evcGreaterThan; }


}  // namespace

bool IsNoneFile(const std::string& path) {
  bku::CFile file;
  // The test is on the file title, not the whole path, so a folder in front of "none" makes no
  // difference. The word is matched in lower case only.
  const std::string title = file.ParseFileTitle(path);
  return title.empty() || title == "none";
}

namespace {

/// Runs `load` (a read and Refresh of the component); false with the problem's line when it raises.
template <class Load>
bool LoadNamingProblem(const std::string& path, const std::string& label, std::string& problem, Load&& load) {
  // Set to true only after load() has returned, so an exception at any point within it leaves the
  // load failed.
  bool ok = false;
  std::string why;
  try {
    load();
    ok = true;
  } catch (...) {
    ok = false;
    // A file that is there but cannot be taken says why; a missing one is named alone.
    std::error_code ec;
    // Asked inside the handler, while the exception is still the current one. The error_code form
    // of exists reports its own trouble as false rather than throwing out of the catch block.
    if (std::filesystem::exists(path, ec)) why = platform::CurrentError().Description();
  }
  // Written on failure only; after a success the caller's text is as it was. The closing CR lets a
  // module string several such lines together for ComponentReadProblemsMessage.
  if (!ok) problem = "\t" + label + " file = " + path + (why.empty() ? std::string() : " (" + why + ")") + "\r";
  return ok;
}

}  // namespace

bool LoadComponent(const std::string& path, DataComponent& component, const std::string& label, std::string& problem) {
  return LoadNamingProblem(path, label, problem, [&] {
    // Tested before any read, so a component the user left out is set to its initial state and
    // never reported as a missing file.
    if (IsNoneFile(path)) {
      component.Initialise();
      return;
    }
    // Refresh works on what DataRead has just taken, so it comes second and is left out when
    // DataRead returns false. Only an exception makes the load count as failed.
    if (component.DataRead(path)) component.Refresh();
  });
}

bool LoadComponentAsRead(const std::string& path, const DataComponent& read, DataComponent& component,
                         const std::string& label, std::string& problem) {
  return LoadNamingProblem(path, label, problem, [&] {
    // Stands in for DataRead: the read is taken over first and Refresh then runs on this component
    // itself, since the kept copy was made before any Refresh.
    component.TakeReadOf(read);
    component.Refresh();
  });
}

namespace {

/// A read kept on this thread for KeptRead: the file's path and bytes, the path its reader had before, and a
/// copy of the reader as the read left it.
struct Kept {
  std::string path;
  std::string pathBefore;
  std::string bytes;
  std::unique_ptr<DataComponent> read;
};

/// The reads kept, the oldest replaced first once there are kKeptReads.
constexpr std::size_t kKeptReads = 16;
struct KeptReads {
  std::vector<Kept> reads;
  std::size_t next = 0;  // the one replaced next once all are taken
};

KeptReads& ThreadKeptReads() {
  // One store per thread, so the functions that use it need no lock, and a read kept on one thread
  // is not found from another.
  thread_local KeptReads kept;
  return kept;
}

/// Whether two components are of one class.
bool SameClass(const DataComponent& a, const DataComponent& b) { return typeid(a) == typeid(b); }

}  // namespace

const DataComponent* KeptRead(const std::string& path, const std::string& pathBefore, const DataComponent& like,
                              std::string_view bytes) {
  // KeepRead holds at most one entry for a given path, path before and class, so the first match
  // settles the answer, even when TakesKeptRead turns it down. The bytes are compared last, after
  // the cheaper tests have ruled out other entries.
  for (const Kept& k : ThreadKeptReads().reads)
    if (k.path == path && k.pathBefore == pathBefore && SameClass(*k.read, like) && k.bytes == bytes)
      return like.TakesKeptRead(*k.read) ? k.read.get() : nullptr;
  return nullptr;
}

void KeepRead(const std::string& path, const std::string& pathBefore, std::string bytes,
              std::unique_ptr<DataComponent> read) {
  // Entries in the store always hold a component, which lets the SameClass calls dereference it
  // without a test.
  if (read == nullptr) return;
  KeptReads& kept = ThreadKeptReads();
  // Built before the search, so the same entry can be moved into whichever slot is chosen below.
  Kept entry{path, pathBefore, std::move(bytes), std::move(read)};
  for (Kept& k : kept.reads) {
    if (k.path == entry.path && k.pathBefore == entry.pathBefore && SameClass(*k.read, *entry.read)) {
      // A newer read of the same key takes over the slot where it is. The ring position does not
      // move, so refreshing an entry does not make it last longer.
      k = std::move(entry);
      return;
    }
  }
  // Until the store is full, entries are appended and next stays at 0, which is then the oldest
  // slot.
  if (kept.reads.size() < kKeptReads) {
    kept.reads.push_back(std::move(entry));
    return;
  }
  // With 16 reads kept, the 17th overwrites slot 0 and next becomes 1; after slot 15 it wraps back
  // to 0. The component that was in the slot is destroyed, so a pointer KeptRead gave to it must
  // no longer be used.
  kept.reads[kept.next] = std::move(entry);
  kept.next = (kept.next + 1) % kKeptReads;
}

void ForgetKeptReads() {
  KeptReads& kept = ThreadKeptReads();
  // Destroys the kept components, so pointers obtained from KeptRead end here too. The ring index
  // goes back to 0 with them, because the refilled store will again have its oldest entry in slot
  // 0.
  kept.reads.clear();
  kept.next = 0;
}

bool LoadComponentKeepingReads(const std::string& path, DataComponent& component, const std::string& label,
                               std::string& problem, std::string* bytesTaken) {
  // Cleared before the first return, so the paths that do not fill it leave it empty rather than
  // holding bytes of an earlier call.
  if (bytesTaken != nullptr) bytesTaken->clear();
  if (IsNoneFile(path)) return LoadComponent(path, component, label, problem);
  // The file's bytes, read without waiting on a pipe: a file that cannot be read so is loaded as ever.
  std::string bytes;
  struct stat st {};
  if (!platform::ReadFileBytes(path, bytes, st)) return LoadComponent(path, component, label, problem);
  // Taken before the component reads anything, because a read changes its path, and the path it
  // had before is part of the key.
  const std::string pathBefore = component.Filepath();
  // The pointer leads into this thread's store, so it is used up at once, before anything can call
  // KeepRead and replace the entry.
  if (const DataComponent* read = KeptRead(path, pathBefore, component, bytes)) {
    const bool ok = LoadComponentAsRead(path, *read, component, label, problem);
    // These bytes were found equal to those of the kept read, so they describe the data taken, and
    // they can be moved since nothing is left to store.
    if (ok && bytesTaken != nullptr) *bytesTaken = std::move(bytes);
    return ok;
  }
  std::unique_ptr<DataComponent> copy;
  // A running count, compared after the load: an unchanged count shows that neither DataRead nor
  // Refresh put up a message on this thread.
  const unsigned long long shownBefore = platform::MessagesShownOnThisThread();
  const bool ok = LoadNamingProblem(path, label, problem, [&] {
    // The copy stays null here, so nothing is kept and no bytes are reported, though the load
    // itself still counts as successful.
    if (!component.DataRead(path)) return;
    // The copy is of the read itself, before Refresh, as TakeReadOf would be given it by LoadComponent's reader.
    copy = component.CopyOfRead();
    component.Refresh();
  });
  // Kept only where the file still holds the bytes it was found with: what the read took is what they say;
  // and only where it showed the user nothing, which each read of the file shows again.
  std::string after;
  struct stat stAfter {};
  // The file is read a second time only when there is a copy worth keeping. A mismatch affects the
  // store and bytesTaken alone; the component keeps what it read and the result stays true.
  if (ok && copy != nullptr && platform::ReadFileBytes(path, after, stAfter) && after == bytes) {
    // Copied, not moved, as KeepRead below may still need the bytes. They are reported even when a
    // message was shown, which prevents only the keeping.
    if (bytesTaken != nullptr) *bytesTaken = bytes;
    if (platform::MessagesShownOnThisThread() == shownBefore)
      KeepRead(path, pathBefore, std::move(bytes), std::move(copy));
  }
  return ok;
}

std::string ComponentReadProblemsMessage(const std::string& moduleName, const std::string& failureLines) {
  // The failure lines go in as they are, each expected to bring its own tab and CR as
  // LoadComponent writes them.
  return "There were problems trying to read the following component file/s for the " + moduleName + " module: \r" +
         failureLines + "\rCheck that each file exists in the current project folder, and that it contains valid data\r";
}

std::string ComponentFilePath(const std::string& folder, const std::string& title, const std::string& extension) {
  // Refused before the disk is touched: a separator or ".." could lead out of the folder, and an
  // embedded NUL would cut the name short when it reaches the system.
  if (title.empty() || title == "." || title == ".." || title.find_first_of("/\\") != std::string::npos ||
      title.find('\0') != std::string::npos) {
    platform::Raise(err::kArgumentOutOfRange, "MLibDataClass.ComponentFilePath",
                    "The component file name \"" + title + "\" must be a file title in the project folder");
  }
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  const std::string exact = dir + title + "." + extension;
  std::error_code ec;
  // An exact match wins over a variant in another letter case, and spares the folder listing.
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  const std::string wanted = title + "." + extension;
  // An empty folder means the current one, listed as ".". If the folder cannot be opened, the
  // error_code form gives an empty range and the exact path is returned.
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    const std::string name = entry.path().filename().string();
    // Only the extension may vary in case: title "Axle" with "dat" finds "Axle.DAT" but not
    // "axle.dat". Equal lengths are required first, so the substr that follows the title and dot
    // stays within the name.
    if (name.size() == wanted.size() && name.compare(0, title.size() + 1, title + ".") == 0 &&
        platform::EqualsIgnoreCase(name.substr(title.size() + 1), extension) && entry.is_regular_file(ec))
      return dir + name;
  }
  // Returned though no such file was found, so that a later load fails naming the path the caller
  // expected.
  return exact;
}

std::string PositionName(int32_t position, bool shortName) {
  static const char* const kLong[] = {"Front", "Rear", "Total", "Front Left", "Front Right", "Rear Left", "Rear Right"};
  static const char* const kShort[] = {"F", "R", "T", "FL", "FR", "RL", "RR"};
  // Positions start at 1 and the tables at 0, so position 4 reads index 3, "Front Left" or "FL".
  // This range test is what keeps the index inside both tables, which must stay in the order of
  // the ePos values.
  if (position < ePosF || position > ePosRR) return std::string();
  return shortName ? kShort[position - 1] : kLong[position - 1];
}

double NumberOrZero(const platform::Variant& value) {
  if (value.IsArray() || value.IsNull() || !value.IsNumeric()) return 0.0;
  return value.ToDouble();
}

namespace {

/// Whether two numbers differ by more than `tolerance`, a NaN differing from every number but a NaN.
bool DifferBeyond(double a, double b, double tolerance) noexcept {
  // A comparison with a NaN is false, so without this line a NaN would pass as equal to any
  // number. Two NaNs count as the same value.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) != std::isnan(b);
  // Strictly greater, so a difference of exactly the tolerance is no difference. Two infinities of
  // one sign subtract to NaN and so also count as equal.
  return std::fabs(a - b) > tolerance;
}

/// The tolerance of a comparison to `ndp` decimal places.
double ToleranceOf(int ndp) noexcept { return 1.0 / std::pow(10.0, ndp); }

}  // namespace

bool NumbersDiffer(double a, double b, int ndp) noexcept { return DifferBeyond(a, b, ToleranceOf(ndp)); }

bool TablesDiffer(const platform::DoubleArray& a, const platform::DoubleArray& b, int ndp) noexcept {
  // Shape comes before content: equal rank and bounds give equal sizes, and only then does
  // position n in one block of data stand for the same cell in the other.
  if (a.Rank() != b.Rank()) return true;
  for (int d = 1; d <= a.Rank(); ++d)
    if (a.LBound(d) != b.LBound(d) || a.UBound(d) != b.UBound(d)) return true;
  const double* x = a.data();
  const double* y = b.data();
  if (a.size() == 0) return false;
  // NumbersDiffer cell by cell, its tolerance worked out once for the table.
  const double tolerance = ToleranceOf(ndp);
  for (std::size_t n = 0; n < a.size(); ++n)
    if (DifferBeyond(x[n], y[n], tolerance)) return true;
  return false;
}

void RaiseUnreadableField(const std::string& fieldName) {
  platform::Raise(platform::err::kTypeMismatch, "", "The field \"" + fieldName + "\" does not hold a readable table");
}

char DecimalSeparatorOf(bku::CFileStream& stream) {
  // A field written by hand may put blanks between the name and the value ("[DEC SEP]   ."). The stream
  // reads the field once for its text; a list (error 13) and a faulty tag are read here each time.
  const std::string* known = stream.DecimalSeparatorField();
  // The field is fetched again only when the stream has no ready text for it, with "." as the
  // value for a missing field.
  const std::string separator =
      known != nullptr ? *known : stream.GetFieldString("DEC SEP", platform::Variant(".")).ToString();
  // Only blanks are skipped, and only one character is used: "   ," gives a comma. A value of
  // blanks alone falls back to the point.
  const std::size_t first = separator.find_first_not_of(' ');
  return first == std::string::npos ? '.' : separator[first];
}

void ReadNumberText(std::string_view fieldName, std::string_view text, char separator, double& value) {
  // The raising form only wraps NumberTextError, so both forms accept the same texts and word
  // their refusals alike.
  if (std::optional<platform::Error> e = NumberTextError(fieldName, text, separator, value))
    throw platform::Error(std::move(*e));
}

void ReadFlagText(std::string_view fieldName, std::string_view text, char separator, bool& value) {
  if (std::optional<platform::Error> e = FlagTextError(fieldName, text, separator, value))
    throw platform::Error(std::move(*e));
}

std::optional<platform::Error> NumberTextError(std::string_view fieldName, std::string_view text, char separator,
                                               double& value) {
  if (text.empty()) return std::nullopt;
  // Parsed into a local, so a text that is refused leaves the caller's value as it was.
  double parsed = 0;
  if (!platform::TryParseNumber(text, parsed, separator))
    return platform::Error(platform::err::kTypeMismatch, "",
                           "The field \"" + std::string(fieldName) + "\" holds \"" + std::string(text) + "\", which is not a number");
  value = parsed;
  return std::nullopt;
}

std::optional<platform::Error> FlagTextError(std::string_view fieldName, std::string_view text, char separator,
                                             bool& value) {
  if (text.empty()) return std::nullopt;
  // The words are tried before the number parser, which would refuse them. "TRUE" and "true" both
  // give true.
  if (platform::EqualsIgnoreCase(text, "True") || platform::EqualsIgnoreCase(text, "False")) {
    value = platform::EqualsIgnoreCase(text, "True");
    return std::nullopt;
  }
  double number = 0;
  if (!platform::TryParseNumber(text, number, separator))
    return platform::Error(platform::err::kTypeMismatch, "",
                           "The field \"" + std::string(fieldName) + "\" holds \"" + std::string(text) +
                               "\", which is not a truth value");
  // Compared with exactly zero, so -1 and 0.5 are both true and only a zero is false.
  value = number != 0.0;
  return std::nullopt;
}

namespace {

// The value of a field as GetFieldString reads it, refused where it holds a TAB: such a value is a list of
// its parts, not the one `what` the field is read as.
std::string_view SingleValue(bku::CFileStream& stream, std::string_view fieldName, const char* what) {
  const std::string_view found = stream.FieldValue(fieldName);
  // Checked on the raw text, so a list is refused as a list, instead of reaching the parser and
  // being reported as a malformed number.
  if (found.find('\t') != std::string_view::npos)
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field \"" + std::string(fieldName) + "\" holds a list, not " + what);
  return found;
}

}  // namespace

void ReadNumberField(bku::CFileStream& stream, std::string_view fieldName, double& value) {
  const std::string_view found = SingleValue(stream, fieldName, "a number");
  // Left before the separator is looked up, so a faulty "DEC SEP" field raises nothing on account
  // of a field that is missing or empty.
  if (found.empty()) return;
  ReadNumberText(fieldName, found, DecimalSeparatorOf(stream), value);
}

void ReadFlagField(bku::CFileStream& stream, std::string_view fieldName, bool& value) {
  const std::string_view found = SingleValue(stream, fieldName, "a truth value");
  if (found.empty()) return;
  ReadFlagText(fieldName, found, DecimalSeparatorOf(stream), value);
}

std::vector<double> ReadNumberList(bku::CFileStream& stream, const std::string& fieldName) {
  // The parts of the value between TABs, as GetFieldString gives them (none for an empty value).
  const std::string_view found = stream.FieldValue(fieldName);
  const char separator = DecimalSeparatorOf(stream);
  std::vector<double> values;
  if (found.empty()) return values;
  // A value with n TABs has n + 1 parts, so one reservation covers them all.
  values.reserve(static_cast<std::size_t>(std::count(found.begin(), found.end(), '\t')) + 1);
  for (std::size_t pos = 0;;) {
    // find gives npos when no TAB is left, and min turns that into the end of the text. "1\t\t3"
    // splits into "1", "" and "3" and gives 1, 0, 3.
    const std::size_t tab = std::min(found.find('\t', pos), found.size());
    const std::string_view part = found.substr(pos, tab - pos);
    double parsed = 0;
    // An empty part skips the parser and keeps the 0 set above, so later values hold their places
    // in the list.
    if (!part.empty() && !platform::TryParseNumber(part, parsed, separator))
      platform::Raise(platform::err::kTypeMismatch, "",
                      "The field \"" + fieldName + "\" holds \"" + std::string(part) + "\", which is not a number");
    values.push_back(parsed);
    // The end is tested after the part is stored, so a closing TAB still yields one more part:
    // "1\t" gives 1 and 0.
    if (tab == found.size()) return values;
    pos = tab + 1;
  }
}

void ReadTextField(bku::CFileStream& stream, const std::string& fieldName, std::string& value) {
  const platform::Variant v = stream.GetFieldString(fieldName);
  if (!v.IsArray()) {
    std::string text = v.ToString();
    // An empty text is not stored, which is how the caller's default survives. The list case below
    // replaces the value whatever its parts hold.
    if (!text.empty()) value = std::move(text);
    return;
  }
  std::string joined;
  const platform::VariantArray& parts = v.Array();
  for (int32_t i = parts.LBound(); i <= parts.UBound(); ++i) {
    // The TAB goes before each part but the first, so the joined text has as many TABs as the list
    // had between its parts, empty ones included.
    if (i > parts.LBound()) joined.push_back('\t');
    joined += parts(i).ToString();
  }
  value = std::move(joined);
}

std::string VersionNumberOf(const std::string& version) {
  // Trailing blanks are passed over first, or the last word would come out empty. For "TRACK 2.10
  // " end is 9 and the blank before the word is at 5, so four characters from 6 are taken: "2.10".
  const std::size_t end = version.find_last_not_of(' ');
  if (end == std::string::npos) return std::string();
  const std::size_t start = version.find_last_of(' ', end);
  return version.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

int CompareVersionNumbers(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  // Runs until both texts are used up. The shorter one then supplies 0 for its missing parts, so
  // "2.1" and "2.1.0" compare equal.
  while (i < a.size() || j < b.size()) {
    long x = 0, y = 0;
    while (i < a.size() && a[i] != '.') x = x * 10 + (std::isdigit(static_cast<unsigned char>(a[i])) ? a[i] - '0' : 0), ++i;
    while (j < b.size() && b[j] != '.') y = y * 10 + (std::isdigit(static_cast<unsigned char>(b[j])) ? b[j] - '0' : 0), ++j;
    // The first unequal part decides. For "2.10" and "2.9" the first parts tie at 2, then 10
    // against 9 gives 1, where a comparison as text would say the opposite.
    if (x != y) return x < y ? -1 : 1;
    // Steps over the point that ended the part; without it the next round would stop on the same
    // point and never advance.
    if (i < a.size()) ++i;
    if (j < b.size()) ++j;
  }
  return 0;
}

// --- validation messages --------------------------------------------------------------------------

bool CheckInBounds(const platform::Variant& value, const std::string& name, std::string& status, int32_t mode,
                   const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  std::string message;
  if (Math().IsInBounds(value, name, message, mode, firstLimit, secondLimit)) return true;
  // Appended, so messages of earlier checks are kept. IsInBounds words the line itself here, from
  // the name it was given.
  status += "* " + message + kCrLf;
  return false;
}

bool CheckArrayInBounds(const platform::DoubleArray& array, const std::string& name, std::string& status, int32_t mode,
                        const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  bool ok = true;
  for (int32_t i = array.LBound(1); i <= array.UBound(1); ++i) {
    std::string message;
    // The name is passed empty because the line below supplies its own, with the index of the
    // value. The loop carries on after a failure, so each value out of bounds gets a line.
    if (!Math().IsInBounds(platform::Variant(array(i)), "", message, mode, firstLimit, secondLimit)) {
      status += "* " + name + " value " + IndexText(i) + message + kCrLf;
      ok = false;
    }
  }
  return ok;
}

bool CheckTableInBounds(const platform::DoubleArray& table, const std::string& name, std::string& status, int32_t mode,
                        const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  const int32_t rows = table.UBound(1);
  const int32_t cols = table.UBound(2);
  // Starts at 1, leaving out row 0 and column 0, where tables with ordinates hold them (see
  // CheckOrdinatesEqual). Unlike CheckArrayInBounds it stops at the first failure, so a bad table
  // adds one line, not one per cell.
  for (int32_t i = 1; i <= rows; ++i)
    for (int32_t j = 1; j <= cols; ++j)
      if (!CheckInBounds(platform::Variant(table(i, j)), name, status, mode, firstLimit, secondLimit)) return false;
  return true;
}

bool CheckPageInBounds(const platform::DoubleArray& table, int32_t page, const std::string& name, std::string& status,
                       int32_t mode, const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  const int32_t rows = table.UBound(1);
  const int32_t cols = table.UBound(2);
  // The same walk and early stop as CheckTableInBounds, held to one page of the third dimension.
  for (int32_t i = 1; i <= rows; ++i)
    for (int32_t j = 1; j <= cols; ++j)
      if (!CheckInBounds(platform::Variant(table(i, j, page)), name, status, mode, firstLimit, secondLimit)) return false;
  return true;
}

bool CheckFirstRowInBounds(const platform::DoubleArray& table, const std::string& name, std::string& status,
                           int32_t mode, const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  if (table.UBound(1) < 1) return true;
  for (int32_t j = 1; j <= table.UBound(2); ++j)
    if (!CheckInBounds(platform::Variant(table(1, j)), name, status, mode, firstLimit, secondLimit)) return false;
  return true;
}

bool CheckPageFirstRowInBounds(const platform::DoubleArray& table, int32_t page, const std::string& name,
                               std::string& status, int32_t mode, const platform::Variant& firstLimit,
                               const platform::Variant& secondLimit) {
  if (table.UBound(1) < 1) return true;
  for (int32_t j = 1; j <= table.UBound(2); ++j)
    if (!CheckInBounds(platform::Variant(table(1, j, page)), name, status, mode, firstLimit, secondLimit)) return false;
  return true;
}

bool CheckColumnInBounds(const platform::DoubleArray& table, int32_t column, int32_t firstRow, const std::string& name,
                         const std::string& tableName, std::string& status, int32_t mode,
                         const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  bool ok = true;
  // Reports each failing row with its index in the table, not its distance from firstRow: with
  // firstRow 2, the first cell tested is called value 2.
  for (int32_t i = firstRow; i <= table.UBound(1); ++i) {
    std::string message;
    if (!Math().IsInBounds(platform::Variant(table(i, column)), "", message, mode, firstLimit, secondLimit)) {
      status += "* " + name + " value " + IndexText(i) + " of " + tableName + message + kCrLf;
      ok = false;
    }
  }
  return ok;
}

bool CheckRowInBounds(const platform::DoubleArray& table, int32_t row, int32_t firstColumn, const std::string& name,
                      const std::string& tableName, std::string& status, int32_t mode,
                      const platform::Variant& firstLimit, const platform::Variant& secondLimit) {
  bool ok = true;
  // The counterpart of CheckColumnInBounds along a row: the index in the message is the column's,
  // and the loop goes on after a failure.
  for (int32_t j = firstColumn; j <= table.UBound(2); ++j) {
    std::string message;
    if (!Math().IsInBounds(platform::Variant(table(row, j)), "", message, mode, firstLimit, secondLimit)) {
      status += "* " + name + " value " + IndexText(j) + " of " + tableName + message + kCrLf;
      ok = false;
    }
  }
  return ok;
}

bool CheckOneOf(const platform::Variant& value, const std::string& name, std::string& status,
                const platform::VariantArray& allowed) {
  for (int32_t i = allowed.LBound(1); i <= allowed.UBound(1); ++i)
    if (platform::Equals(value, allowed(i))) return true;
  // Reached when nothing matched. The allowed values are listed in their array order, parted by
  // blanks, on a single line.
  std::string line = "* " + name + " must be one of the following:";
  for (int32_t i = allowed.LBound(1); i <= allowed.UBound(1); ++i) line += " " + allowed(i).ToString();
  status += line + kCrLf;
  return false;
}

bool CheckMonotonic(const platform::DoubleArray& array, int32_t direction, const std::string& name, std::string& status) {
  std::string message;
  if (Math().ArrayIsMonotonic1D(platform::Variant::FromDoubles(array), static_cast<bku::EMonotonicScale>(direction), name,
                                message))
    return true;
  status += "* " + message + kCrLf;
  return false;
}

namespace {

// Strictly monotonic along a run of cells given by an accessor; the first failing step writes one line.
template <class Cell>
bool CheckRun(int32_t first, int32_t last, Cell cell, int32_t direction, const std::string& prefix, const std::string& name,
              std::string& status) {
  // Each cell is compared with the one before it, so the walk begins at the second. A run of one
  // cell or none has no step to fail and passes.
  for (int32_t k = first + 1; k <= last; ++k) {
    std::string message;
    // The previous cell is the limit, so equal neighbours fail: 1, 3, 3 in the positive direction
    // stops at the third cell. The message from IsInBounds is dropped in favour of one line about
    // the whole run.
    if (!Math().IsInBounds(platform::Variant(cell(k)), name, message, StepMode(direction), platform::Variant(cell(k - 1)))) {
      status += prefix + name + " is not monotonic " + DirectionWord(direction) + kCrLf;
      return false;
    }
  }
  return true;
}

}  // namespace

bool CheckColumnMonotonic(const platform::DoubleArray& table, int32_t column, int32_t firstRow, int32_t direction,
                          const std::string& name, std::string& status) {
  return CheckRun(firstRow, table.UBound(1), [&](int32_t i) { return table(i, column); }, direction, "* Column ", name,
                  status);
}

bool CheckRowMonotonic(const platform::DoubleArray& table, int32_t row, int32_t firstColumn, int32_t direction,
                       const std::string& name, std::string& status) {
  return CheckRun(firstColumn, table.UBound(2), [&](int32_t j) { return table(row, j); }, direction, "* Row ", name,
                  status);
}

bool CheckRowsMonotonic(const platform::DoubleArray& table, int32_t firstColumn, int32_t direction,
                        const std::string& name, std::string& status) {
  bool result = false;
  // Begins at the table's own lower bound, so a row 0 is tested as well. The first row that fails
  // ends the walk with its one line in status.
  for (int32_t row = table.LBound(1); row <= table.UBound(1); ++row) {
    result = CheckRowMonotonic(table, row, firstColumn, direction, name, status);
    if (!result) break;
  }
  return result;
}

bool CheckPageColumnMonotonic(const platform::DoubleArray& table, int32_t column, int32_t page, int32_t firstRow,
                              int32_t direction, const std::string& name, std::string& status) {
  return CheckRun(firstRow, table.UBound(1), [&](int32_t i) { return table(i, column, page); }, direction, "* Column ",
                  name, status);
}

bool CheckPageColumnsMonotonic(const platform::DoubleArray& table, int32_t page, int32_t firstRow, int32_t direction,
                               const std::string& name, std::string& status) {
  bool result = false;
  // Columns count from 1, so column 0 with the row ordinates is not tested here. As with rows, the
  // first failure ends the walk.
  for (int32_t column = 1; column <= table.UBound(2); ++column) {
    result = CheckPageColumnMonotonic(table, column, page, firstRow, direction, name, status);
    if (!result) break;
  }
  return result;
}

bool CheckPageRowMonotonic(const platform::DoubleArray& table, int32_t row, int32_t page, int32_t firstColumn,
                           int32_t direction, const std::string& name, std::string& status) {
  return CheckRun(firstColumn, table.UBound(2), [&](int32_t j) { return table(row, j, page); }, direction, "* Row ",
                  name, status);
}

bool CheckOrdinatesEqual(const platform::DoubleArray& table, const std::string& rowOrdinateName,
                         const std::string& columnOrdinateName, std::string& status) {
  const int32_t pages = table.UBound(3);
  // With a single page there is nothing to compare it with.
  if (pages < 2) return true;
  // Comparing each later page with page 1 is enough, since pages that all equal the first equal
  // one another. The values must match exactly; no tolerance is applied.
  for (int32_t k = 2; k <= pages; ++k) {
    // Row ordinates lie in column 0 and column ordinates in row 0. The first mismatch ends the
    // check, so at most one of the two messages is written.
    for (int32_t i = 1; i <= table.UBound(1); ++i)
      if (table(i, 0, k) != table(i, 0, 1)) {
        status += "* " + rowOrdinateName + " ordinate values must be equal on all tables" + kCrLf;
        return false;
      }
    for (int32_t j = 1; j <= table.UBound(2); ++j)
      if (table(0, j, k) != table(0, j, 1)) {
        status += "* " + columnOrdinateName + " ordinate values must be equal on all tables" + kCrLf;
        return false;
      }
  }
  return true;
}

// --- self-tests -----------------------------------------------------------------------------------

std::string DefaultSelfTestFolder() {
  // A variable that is set but empty counts as unset, which also makes the back() call below
  // valid.
  if (const char* env = std::getenv("VELMORA_ENGINE_SELFTEST_DIR"); env != nullptr && *env != '\0') {
    std::string folder = env;
    if (folder.back() != '/') folder.push_back('/');
    return folder;
  }
  // Joined without a separator, so EngineLibraryFolder must itself end in "/".
  return EngineLibraryFolder() + "Self Test/";
}

namespace {

std::string AsFolder(std::string folder) {
  // An empty name stays empty; adding a slash would turn it into the root folder.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

// The scratch folder may fall back on folder_, so folder_ has to be initialised first. Members are
// initialised in the order the class declares them, not the order written here, so that
// declaration order must stay.
SelfTestRun::SelfTestRun(std::string folder, std::string scratchFolder, SelfTestReasons* reasons)
    : folder_(folder.empty() ? DefaultSelfTestFolder() : AsFolder(std::move(folder))),
      scratchFolder_(scratchFolder.empty() ? folder_ : AsFolder(std::move(scratchFolder))),
      reasons_(reasons) {}

void SelfTestRun::NoteFailure(const std::string& name, const std::string& reason) const {
  if (reasons_ != nullptr) reasons_->emplace_back(name, reason);
}

namespace {

// The text of the error being handled: its description and number, or what the exception says.
std::string CurrentErrorText() {
  try {
    // Rethrows the exception in hand so that the handlers can sort it by type. It must run inside
    // a catch block, since a bare throw with no exception active ends the program.
    throw;
  } catch (const platform::Error& e) {
    return "error " + std::to_string(e.Number()) + ": " + e.Description();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

}  // namespace

void SelfTestRun::FileError(const std::string& name, bku::TestList& failed) const {
  failed.push_back(name);
  NoteFailure(name, CurrentErrorText());
}

void SelfTestSerialise(const SelfTestRun& run, const std::string& name, bku::TestList& failed, bku::TestList& passed,
                       DataComponent& object, DataComponent& second) {
  // The "try" and "ref" prefixes keep the two files apart when the scratch folder and the
  // reference folder are the same.
  const std::string written = run.ScratchFolder() + "try self test " + name;
  const std::string reference = run.Folder() + "ref self test " + name;
  const std::string test = "SelfTest_Serialise_" + name;
  // Stays empty as long as nothing is wrong, and that alone decides between passed and failed
  // below.
  std::string reason;
  try {
    object.DataWrite(written);
    // The first comparison is between the object in memory and its own file read back, so it shows
    // what writing or reading loses.
    second.DataRead(written);
    if (object.IsDifferent(second)) reason = "the file written reads back different";
    // The object now takes its data from the file, and the second is reused for the reference. The
    // validity and path checks below therefore judge an object that has been read, not the one
    // passed in.
    object.DataRead(written);
    second.DataRead(reference);
    // Reasons are joined with "; ", so one run can report a difference, a validity failure and a
    // wrong path together.
    if (object.IsDifferent(second)) reason += (reason.empty() ? "" : "; ") + std::string("differs from ") + reference;
    std::string status;
    if (!object.IsValid(status)) reason += (reason.empty() ? "" : "; ") + std::string("not valid: ") + status;
    if (object.Filepath() != written) reason += (reason.empty() ? "" : "; ") + std::string("its path is not the file read");
  } catch (...) {
    // Replaces any reason gathered before the exception, so the report names the error that
    // stopped the test.
    reason = CurrentErrorText();  // a test that cannot run has failed
  }
  (reason.empty() ? passed : failed).push_back(test);
  if (!reason.empty()) run.NoteFailure(test, reason);
  std::error_code ec;
  // Done after the try block, so it also runs when the test has failed. The error_code form does
  // not throw if the file was never written.
  std::filesystem::remove(written, ec);
}

void SelfTestVersionUpgrade(const SelfTestRun& run, const std::string& className, const std::string& extension,
                            const std::string& oldVersion, const std::string& newVersion, bku::TestList& failed,
                            bku::TestList& passed, DataComponent& newObject, DataComponent& oldObject) {
  const std::string& folder = run.Folder();
  const std::string test = "SelfTest_VersionUpgrade_" + className + " v" + oldVersion;
  // The two paths differ only in the version, so the reference files must follow this naming for
  // the test to find them.
  const std::string oldPath = folder + "ref " + className + " v" + oldVersion + "." + extension;
  const std::string newPath = folder + "ref " + className + " v" + newVersion + "." + extension;
  std::string reason;
  try {
    oldObject.DataRead(oldPath);
    newObject.DataRead(newPath);
    // The old file, once read, must match the new one as IsDifferent judges it. Nothing is
    // written, so there is no scratch file to remove.
    if (newObject.IsDifferent(oldObject)) reason = newPath + " differs from " + oldPath;
  } catch (...) {
    reason = CurrentErrorText();
  }
  (reason.empty() ? passed : failed).push_back(test);
  if (!reason.empty()) run.NoteFailure(test, reason);
}

}  // namespace MLibDataClass
}  // namespace velmora
