#pragma once
// Physical lines of "setup.info" read through a fixed buffer. Private to the setup.info module.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/byte_stream.h"

namespace qm::package {

// A line ends at LF, and a CR right before that LF belongs to the line end (so CR LF and a lone
// LF both end a line, as in the project file); a lone CR is an ordinary byte. A last line
// without an end still counts; an empty input has no lines.
class SetupInfoLines {
 public:
  SetupInfoLines(ByteReader& input, std::size_t maximumLineBytes);

  // The next line, without its end, in code page 1251 as the file holds it; false at the end of
  // the input. Throws SetupInfoError(lineTooLong) for a line longer than the limit, without
  // holding more of it than the limit.
  bool next(std::string& line);
  // The number of the line next() returned last, counted from 1.
  std::uint64_t lineNumber() const { return lineNumber_; }
  std::size_t maximumLineBytes() const { return maximumLineBytes_; }

 private:
  bool fill();

  ByteReader& input_;
  std::size_t maximumLineBytes_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool inputEnded_ = false;
  std::uint64_t lineNumber_ = 0;
};

}  // namespace qm::package
