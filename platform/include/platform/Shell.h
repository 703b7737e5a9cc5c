// Desktop services: opening a document with its program, the user's special folders (XDG),
// the folder a library was loaded from, and the process's own command line.
#pragma once

#include <string>

namespace platform {

/// Opens a document with its associated program through xdg-open (or $VELMORA_OPENER), started with
/// an argument vector, never a shell. Answers as the desktop's open call does: above 32 on success;
/// 2 file not found, 31 no program to open it with (the opener is not installed, or it ends at once
/// saying it found none), 8 out of memory. An opener still running a moment after it was started has
/// started the document's program and counts as a success.
int OpenDocument(const std::string& path);
/// The program OpenDocument starts: $VELMORA_OPENER when set, else xdg-open.
std::string DocumentOpenerName();
/// Why OpenDocument could not open `path`, worded for a message ("" for an answer above 32): a missing
/// file, the opener not installed, the opener finding no program for the document.
std::string DocumentOpenFailure(int answer, const std::string& path);

/// Result of a special-folder lookup.
enum class FolderLookup { Found = 0, Missing = 1, NotValid = 2 };

/// The path of a special folder by its identifier (application data 26, documents 5, ...), mapped onto
/// the XDG base directories, without a trailing "/". Adding 32768 creates a missing folder. Missing leaves
/// the path of the folder looked for in `path`; NotValid leaves `path` as it was.
FolderLookup SpecialFolderPath(int identifier, std::string& path);

/// The folder (ending in "/") of the shared library or program that holds the given address.
std::string ModuleFolder(const void* addressInModule);

/// The process's arguments after the program name, joined by blanks; an argument holding a blank
/// is written in double quotes, so that the text splits back into the same arguments.
std::string ProcessCommandLine();

/// The current user's name (login), or the empty text.
std::string CurrentUserName();

}  // namespace platform
