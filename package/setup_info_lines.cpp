#include "package/setup_info_lines.h"

#include <algorithm>
#include <cstring>

#include "package/setup_info.h"

namespace qm::package {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

SetupInfoLines::SetupInfoLines(ByteReader& input, std::size_t maximumLineBytes)
    : input_(input), maximumLineBytes_(maximumLineBytes), buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {}

bool SetupInfoLines::fill() {
  if (inputEnded_) return false;
  position_ = 0;
  end_ = input_.read(buffer_.get(), kBufferBytes);
  if (end_ == 0) inputEnded_ = true;
  return end_ != 0;
}

bool SetupInfoLines::next(std::string& line) {
  line.clear();
  if (position_ == end_ && !fill()) return false;
  ++lineNumber_;
  bool endedByLineFeed = false;
  for (;;) {
    const char* start = buffer_.get() + position_;
    const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', end_ - position_));
    const std::size_t length = lineFeed ? static_cast<std::size_t>(lineFeed - start) : end_ - position_;
    // The limit counts a CR that may yet turn out to be part of the line end; one byte of slack.
    if (line.size() + length > maximumLineBytes_ + 1) {
      throw SetupInfoError(SetupInfoFault::lineTooLong, lineNumber_);
    }
    line.append(start, length);
    position_ += length;
    if (lineFeed) {
      ++position_;
      endedByLineFeed = true;
      break;
    }
    if (!fill()) break;
  }
  if (endedByLineFeed && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > maximumLineBytes_) throw SetupInfoError(SetupInfoFault::lineTooLong, lineNumber_);
  return true;
}

}  // namespace qm::package
