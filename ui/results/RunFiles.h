// The two files of a run folder that the program reads back: "metadata.txt" (the run's lap time) and
// "results.csv" (the engine's comma-separated export of every channel). No GUI toolkit here.
#pragma once

#include <string>
#include <string_view>

#include "platform/SafeArray.h"

namespace velmoraui {

class COutputChannels;

namespace runfiles {

inline constexpr const char* kMetadataFile = "metadata.txt";
inline constexpr const char* kMetadataVersion = "METADATA 1.0";
inline constexpr const char* kLapTimeField = "LAPTIME";
inline constexpr const char* kResultsFile = "results.csv";
/// The most cells a results matrix read back may have (1 GiB of doubles): a file of few columns and very
/// many lines would otherwise ask for a matrix as wide as the whole catalogue for every line.
inline constexpr long long kMaxResultCells = 1LL << 27;

/// The lap time [s] of a "metadata.txt" text: false (`lapTime` unchanged) for a text of another version
/// (compared whole) or whose LAPTIME field is missing or not a finite number. Never raises.
bool ParseMetadata(std::string_view bytes, double& lapTime);
/// As ParseMetadata of the file's bytes; false also for a missing or unreadable file. Never raises.
bool ReadMetadata(const std::string& path, double& lapTime);
/// Writes "metadata.txt" ("METADATA 1.0", LAPTIME [s]), replacing the file only when complete.
void WriteMetadata(const std::string& path, double lapTime);

/// The results matrix of a "results.csv" text (`path` names the file in errors): comment lines beginning
/// with "'" first, then the column names, the units names and one line per state. Each column lands at the
/// catalogue index of the channel of its long name ("Time" is "Time sum", "Distance" "Lap distance") and is
/// converted from the units the file names into internal units. The matrix runs over channel indices 1 to
/// the highest of the catalogue and states 1 to the number of data lines. Raises, naming the file and the
/// line: 62 no names line, units line or data line, or a data line short of fields; 5 a column no channel
/// has; 0x8004843C units that are not of the channel's class; 13 a field that is not a number; 7 a matrix
/// beyond kMaxResultCells.
platform::DoubleArray ParseResults(std::string_view text, const std::string& path, const COutputChannels& channels);
/// ParseResults of the file; 53 when it is missing or cannot be read.
platform::DoubleArray ReadResults(const std::string& path, const COutputChannels& channels);

}  // namespace runfiles
}  // namespace velmoraui
