// Windows-1252 <-> UTF-8. Data files are Windows-1252 bytes on disk, so that files from the
// original Windows installations (degree signs, micro signs) load unchanged; inside, texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// UTF-8 text of Windows-1252 bytes. The five unassigned bytes map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);
/// Windows-1252 bytes of a UTF-8 text; characters the code page lacks, and malformed UTF-8, become "?".
std::string Utf8ToCp1252(std::string_view text);
/// One step of Utf8ToCp1252 without building a text: the Windows-1252 byte of the character that
/// starts at `pos` ("?" as Utf8ToCp1252 gives it), and `pos` moved past that character.
/// Call only with pos < text.size().
unsigned char NextCp1252Byte(std::string_view text, std::size_t& pos) noexcept;

}  // namespace platform
