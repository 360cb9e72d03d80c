/*
 * Copies or skips consecutive stretches of one reader through a single reused buffer. Copying and
 * skipping both advance through readBlock, so the position follows the bytes read, whether or not
 * a target accepted them. Calls must therefore come in the order in which the files lie in the
 * data.
 */
#include "package/data_file.h"

#include <algorithm>
#include <stdexcept>

#include "package/compression.h"

namespace qm::package {

DataFileCutter::DataFileCutter(ByteReader& dataFile) : dataFile_(dataFile), buffer_(std::make_unique_for_overwrite<char[]>(kStreamBufferBytes)) {}

std::size_t DataFileCutter::readBlock(std::size_t size, CutResult& result) {
  if (!readFailed_) {
    try {
      const std::size_t count = dataFile_.read(buffer_.get(), size);
      position_ += count;
      if (count == 0) result.status = CutStatus::dataEndedEarly;
      return count;
    } catch (const std::runtime_error& error) {
      // Where the data file stands after a failed read is unknown, so no later file could be
      // trusted to start at its own offset.
      readFailed_ = true;
      readFailure_ = error.what();
    }
  }
  // Reached by the read that just failed and by every later call, which gets the stored reason
  // without touching the reader.
  result.status = CutStatus::readFailed;
  result.reason = readFailure_;
  return 0;
}

CutResult DataFileCutter::copyNext(std::uint64_t size, ByteWriter& target) {
  CutResult result;
  std::uint64_t missing = size;
  while (missing > 0) {
    // The minimum is taken in 64 bits before narrowing; with full reads, 600 KiB goes as 256, 256
    // and 88.
    const std::size_t count = readBlock(static_cast<std::size_t>(std::min<std::uint64_t>(missing, kStreamBufferBytes)), result);
    if (count == 0) return result;
    missing -= count;
    try {
      target.write(buffer_.get(), count);
    } catch (const std::runtime_error& error) {
      CutResult failed{CutStatus::writeFailed, result.bytes, error.what()};
      // The failed block is already subtracted from missing, so skipping the remainder ends at the
      // next file's start.
      const CutResult rest = passOver(missing, CutResult{});
      // A read failure outranks the write failure because it also dooms later files; data ending
      // early here still reports writeFailed.
      if (rest.status == CutStatus::readFailed) return rest;
      return failed;
    }
    result.bytes += count;
  }
  return result;
}

CutResult DataFileCutter::skipNext(std::uint64_t size) { return passOver(size, CutResult{}); }

CutResult DataFileCutter::passOver(std::uint64_t size, CutResult result) {
  std::uint64_t missing = size;
  while (missing > 0) {
    const std::size_t count = readBlock(static_cast<std::size_t>(std::min<std::uint64_t>(missing, kStreamBufferBytes)), result);
    if (count == 0) return result;
    missing -= count;
    result.bytes += count;
  }
  return result;
}

}  // namespace qm::package
