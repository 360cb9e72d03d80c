#pragma once
// Text files of lines as the setup program reads and writes them (the removal list and the
// removal report): UTF-8 inside, CR LF line ends, code page 1251 on disk whenever every line fits
// and otherwise UTF-8 behind a byte-order mark.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace qm::setup {

// A text file that could not be read or written; what() names the file and the reason, in the
// programs' language.
class TextFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No line of a removal list or report comes near this; a longer one means the file is not one.
inline constexpr std::size_t kMaximumTextLineBytes = 1u << 20;
// Nor does a whole list: a million files of long paths stay below it.
inline constexpr std::size_t kMaximumTextFileBytes = 512u << 20;

// The bytes of a text file, read whole. Throws TextFileError when it cannot be opened or read, or
// is longer than kMaximumTextFileBytes.
std::string readTextFile(platform::System& system, const std::string& path);
// The lines of a text file's bytes (as readTextLines reads them); `path` names the file in the
// message of the TextFileError thrown for a line longer than kMaximumTextLineBytes.
std::vector<std::string> linesOfText(std::string_view bytes, const std::string& path);
// The bytes writeTextLines writes for the lines.
std::string textOfLines(const std::vector<std::string>& lines);
// Puts the bytes in place of the file, as writeTextLines does. Throws TextFileError.
void replaceFile(platform::System& system, const std::string& path, const std::string& bytes);

// Every line of the file. A line ends at LF, and a CR right before it belongs to the line end; a
// last line without an end still counts. A file that starts with the UTF-8 byte-order mark is
// UTF-8 (a malformed sequence is read as U+FFFD), any other is code page 1251. Throws
// TextFileError when the file cannot be opened or read, or holds a line longer than
// kMaximumTextLineBytes.
std::vector<std::string> readTextLines(platform::System& system, const std::string& path);

// Writes the lines, each followed by CR LF, in place of the file: into a new file beside it that
// then replaces it, so a failure leaves an existing file as it was. In code page 1251 when every
// line fits, otherwise as UTF-8 behind a byte-order mark. Throws TextFileError when it cannot be
// written.
void writeTextLines(platform::System& system, const std::string& path,
                    const std::vector<std::string>& lines);

}  // namespace qm::setup
