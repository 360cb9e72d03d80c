#pragma once
// Whole-file reading and safe replacement of small files (project files, reports).
// Paths are UTF-8; the bytes are whatever the file holds.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qm::files {

// An input or output failure: the message names the operation, the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool fileExists(const std::string& path);

// Why a file operation failed, in plain Russian words, from the C library's error number; a
// number without words of its own is given as it is.
std::string systemErrorText(int errorNumber);

// The whole content of a file. Throws FileError when it cannot be opened or read.
std::string readFile(const std::string& path);

// Writes bytes to a temporary file beside path and then puts it in place of path, so a failure
// at any point leaves the previous file as it was. Throws FileError.
void writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace qm::files
