#pragma once
// Files of a System as the byte streams that the package formats and zlib wrappers work on.
// The system's own streams report failures through their results; the formats want a failure
// to stop the whole operation, so these adapters turn a failed read or write into an exception
// that names the operation and the file.

#include <memory>
#include <string>

#include "base/byte_stream.h"
#include "platform/system.h"

namespace qm::platform {

// nullptr when the file cannot be opened (the caller decides what to say).
std::unique_ptr<qm::SeekableReader> openFileReader(System& system, const std::string& path);
std::unique_ptr<qm::ByteWriter> openFileWriter(System& system, const std::string& path);

}  // namespace qm::platform
