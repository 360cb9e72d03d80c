#pragma once
// "setup.pak", the data file: the contents of all packed files one after another, with no
// header, separator or padding; "setup.info" gives each file's size. It is stored as it is, or
// as one zlib stream (package/compression.h) that the setup program first decompresses into
// "setup.pak.temp". The install engine cuts the files out of the uncompressed data in record
// order with DataFileCutter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <string_view>

#include "base/byte_stream.h"

namespace qm::package {

inline constexpr std::string_view kDataFileName = "setup.pak";
inline constexpr std::string_view kTemporaryDataFileName = "setup.pak.temp";

enum class CutStatus {
  complete,        // all bytes of the file went to its target (or were passed over)
  dataEndedEarly,  // the data file ended before the file's last byte
  writeFailed,     // the target refused a write; the rest of the file's bytes were passed over
  readFailed,      // the data file could not be read; it is unusable from here on
};

struct CutResult {
  CutStatus status = CutStatus::complete;
  std::uint64_t bytes = 0;  // bytes written to the target (copyNext) or passed over (skipNext)
  std::string reason;       // the stream's error, for the other statuses
  bool succeeded() const { return status == CutStatus::complete; }
};

// Cuts the files out of the uncompressed data, opened once for all records. Each file starts
// directly after the one before: a file whose target cannot be written still has its bytes
// passed over, so the next one starts at its own offset. Shortcuts and empty files take no bytes.
class DataFileCutter {
 public:
  explicit DataFileCutter(ByteReader& dataFile);

  // Copies the file's next size bytes into target (which the caller closes). Anything but
  // complete is a failed file: what was written is not its content.
  CutResult copyNext(std::uint64_t size, ByteWriter& target);
  // Passes over the file's next size bytes, when its target's folder or file cannot be created.
  CutResult skipNext(std::uint64_t size);

  // Bytes of the data file consumed so far: the offset of the next file.
  std::uint64_t position() const { return position_; }

 private:
  // Reads up to size bytes of the data file; 0 at its end. Marks the cutter unusable and throws
  // nothing when the read fails.
  std::size_t readBlock(std::size_t size, CutResult& result);
  CutResult passOver(std::uint64_t size, CutResult result);

  ByteReader& dataFile_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t position_ = 0;
  bool readFailed_ = false;  // once a read failed, the position is unknown from there on
  std::string readFailure_;
};

}  // namespace qm::package
