/*
 * Reads typed values out of the sweep text forms and refuses those that do not fit, with messages
 * naming the field and, where known, the file. VersionedStream comes first: it loads a text and
 * checks its version. KeptNumber and Whole build on Number, which uses Text to find the decimal
 * separator. In these readers a missing field is no error but gives a default, while a malformed
 * one raises. The remaining checks guard counts, file titles and texts that are cut short.
 */
#include "sweeps/core/SweepFields.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/ComponentFields.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/NumberText.h"

namespace velmoraui::sweepfields {

// Empty for a text that came from memory, so callers can append the result to any message without
// a test.
std::string InFile(const std::string& file) { return file.empty() ? std::string() : " (file \"" + file + "\")"; }

bku::CFileStream VersionedStream(const std::string& version, const std::string& text, int32_t error,
                                 const std::string& object, const std::string& file) {
  bku::CFileStream fs;
  fs.Initialise(version, std::vector<std::string>{});
  // The contents go in before the check, because CheckVersion asks the stream for the version it
  // holds.
  fs.SetContents(text);
  CheckVersion(fs, version, error, object, file);
  return fs;
}

std::string Text(bku::CFileStream& fs, const std::string& field, const std::string& file) {
  if (!fs.FieldExists(field)) return std::string();
  const platform::Variant v = fs.GetFieldString(field, platform::Variant(std::string()));
  // A field holding several values counts as an empty text here, whereas Number refuses it.
  std::string text = v.IsArray() ? std::string() : v.ToString();
  // A text the stream could not write again is refused on reading, as a component's is.
  try {
    velmora::fields::CheckTextWritable(field, text);
  } catch (const platform::Error& e) {
    platform::Raise(e.Number(), "", e.Description() + InFile(file));
  }
  return text;
}

double Number(bku::CFileStream& fs, const std::string& field, const std::string& file, double absent) {
  if (!fs.FieldExists(field)) return absent;
  const platform::Variant raw = fs.GetFieldString(field, platform::Variant(std::string()));
  const std::string text = raw.IsArray() ? std::string("(several values)") : raw.ToString();
  // The text names its own decimal separator, so a file with a comma there reads "2,5" as 2.5 on
  // any machine. Without the field a point is assumed.
  const std::string sep = Text(fs, "DEC SEP", file);
  double value = 0;
  if (raw.IsArray() || !platform::TryParseNumber(text, value, sep.empty() ? '.' : sep[0]) || !std::isfinite(value))
    platform::Raise(platform::err::kTypeMismatch, "",
                    "The field " + field + " holds \"" + text + "\", which is no finite number" + InFile(file));
  return value;
}

double KeptNumber(bku::CFileStream& fs, const std::string& field, const std::string& file, double absent) {
  const double value = Number(fs, field, file, absent);
  // The digits the stream writes, read back: a second rounding changes nothing, so the text written of the
  // kept value reads as that value again.
  const std::string text = platform::NumberTextInvariant(value);
  double kept = 0;
  // Rounding to the written digits can pass the largest double: 1.7976931348623157E308 becomes
  // 1.79769313486232E308, which no longer reads back as a finite number.
  if (!platform::TryParseNumber(text, kept, '.') || !std::isfinite(kept))
    platform::Raise(platform::err::kOverflow, "",
                    "The field " + field + " holds a number too large to be written again (it would read " + text +
                        ")" + InFile(file));
  return kept;
}

int32_t Whole(bku::CFileStream& fs, const std::string& field, const std::string& file, int32_t low, int32_t high,
              int32_t absent) {
  if (!fs.FieldExists(field)) return absent;
  const double value = Number(fs, field, file);
  if (value != std::floor(value))
    platform::Raise(platform::err::kTypeMismatch, "", "The field " + field + " is no whole number" + InFile(file));
  // Compared as a double before the cast, since converting a value outside the int32_t range is
  // undefined.
  if (value < low || value > high)
    platform::Raise(platform::err::kInvalidPropertyValue, "",
                    "The field " + field + " is " + platform::NumberTextInvariant(value) + ", outside " +
                        std::to_string(low) + " to " + std::to_string(high) + InFile(file));
  return static_cast<int32_t>(value);
}

void CheckCountFits(const std::string& text, const std::string& field, const std::string& file, int64_t count) {
  // An upper bound, not an exact count: items take at least a line each, and a text with 4 line
  // breaks has at most 5 lines, so a count of 6 is refused.
  const int64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
  if (count > lines)
    platform::Raise(platform::err::kInvalidPropertyValue, "",
                    "The field " + field + " counts " + std::to_string(count) + " items, more than the text holds" +
                        InFile(file));
}

void CheckBareTitle(const std::string& name, const std::string& field, const std::string& file) {
  // Separators and the two dot names would lead out of the folder a title is looked up in, and a
  // line break would split the field when written.
  if (name == "." || name == ".." || name.find_first_of("/\\\r\n") != std::string::npos)
    platform::Raise(platform::err::kInvalidPropertyValue, "",
                    "The field " + field + " is not a file title: \"" + name + "\"" + InFile(file));
}

void CheckComplete(const std::string& text, const std::string& file) {
  // A text whose last line has no line break is taken as cut off in the middle of a line. An empty
  // text passes.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r')
    platform::Raise(platform::err::kInputPastEndOfFile, "", "The text is cut short" + InFile(file));
}

void CheckVersion(bku::CFileStream& fs, const std::string& version, int32_t error, const std::string& object,
                  const std::string& file) {
  std::string status;
  const std::string actual = fs.FileVersion();
  // The names must match exactly before the stream's own check is asked. On a plain mismatch that
  // check is skipped and status stays empty, so the message is made below.
  if (actual != version ||
      !fs.IsCompatibleVersion(true, platform::Variant(actual), platform::Variant(version), platform::Variant::Missing(), status)) {
    if (status.empty()) status = "The version \"" + actual + "\" is not \"" + version + "\"";
    platform::Raise(error, "", object + "\r\n" + status + InFile(file));
  }
}

std::string ReadFileText(const std::string& path) {
  // A folder is not reported as missing but goes on to the read, where RequireReadable deals with
  // a failure.
  if (!platform::IsRegularFile(path) && !platform::IsFolder(path))
    platform::Raise(platform::err::kFileNotFound, "", "File \"" + path + "\" not found");
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) platform::RequireReadable(path);
  // Stricter than CheckComplete: an empty file is refused too, and the last byte must be a line
  // feed.
  if (bytes.empty() || bytes.back() != '\n')
    platform::Raise(platform::err::kInputPastEndOfFile, "", "The file \"" + path + "\" is cut short");
  // Files hold Windows-1252 bytes while texts in memory are UTF-8, so the conversion comes last,
  // after the check on the raw bytes.
  return platform::Cp1252ToUtf8(bytes);
}

}  // namespace velmoraui::sweepfields
