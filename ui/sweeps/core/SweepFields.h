// Strict field readers of the sweep files: a number field whose text is no finite number is refused
// (error 13, naming the field and the file), and a count is checked against what the text can hold
// before anything is made from it.
#pragma once

#include <cstdint>
#include <string>

#include "utilities/CFileStream.h"

namespace velmoraui::sweepfields {

/// The number of a field; `absent` when the stream has no such field. Error 13 for a text that is no
/// finite number.
double Number(bku::CFileStream& fs, const std::string& field, const std::string& file, double absent = 0);
/// The number of a field as the stream writes it again (15 significant digits), so that a value read
/// from a text of more digits is the one its own text holds and what is made of it reads back the same.
/// Errors as Number, and 6 for a number whose 15-digit text is beyond a finite double (the largest ones).
double KeptNumber(bku::CFileStream& fs, const std::string& field, const std::string& file, double absent = 0);
/// A whole number within `low` to `high`; error 13 for no number or a fraction, 380 outside the range.
int32_t Whole(bku::CFileStream& fs, const std::string& field, const std::string& file, int32_t low, int32_t high,
              int32_t absent = 0);
/// The text of a field (empty when absent). Error 13 for a text holding a line break or a "[", which the
/// field could not be written with again.
std::string Text(bku::CFileStream& fs, const std::string& field, const std::string& file);
/// Refuses (380) a count of items, each taking at least one line, above the number of lines of the text.
void CheckCountFits(const std::string& text, const std::string& field, const std::string& file, int64_t count);
/// Refuses (380) a name that is not a bare file title (no folder, no line break, not "." or "..").
void CheckBareTitle(const std::string& name, const std::string& field, const std::string& file);
/// Refuses (62) a text cut short: one that does not end with a line end.
void CheckComplete(const std::string& text, const std::string& file);
/// The text of a sweep file: error 53 when it is missing, the file error when it cannot be read, 62 when
/// it does not end with a line end (cut short).
std::string ReadFileText(const std::string& path);
/// Refuses (`error`, described by `object`, CR LF and the stream's status) a text whose whole version is not
/// `version`: a file of another type or version is refused before anything is read.
void CheckVersion(bku::CFileStream& fs, const std::string& version, int32_t error, const std::string& object,
                  const std::string& file);
/// A stream of `version` over `text`, refused as CheckVersion refuses it when the text is of another type or
/// version.
bku::CFileStream VersionedStream(const std::string& version, const std::string& text, int32_t error,
                                 const std::string& object, const std::string& file);
/// " (file "path")" or "" without a file.
std::string InFile(const std::string& file);

}  // namespace velmoraui::sweepfields
