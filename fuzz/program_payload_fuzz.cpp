// Feeds arbitrary bytes, as the file of a setup program, to the reader of the table the packer
// attaches behind the program's image, and to the copy of the image alone. A table that is read
// lies within the file, its files inside the program within the file too and past the table; the
// image copied alone carries no table. Any crash, sanitizer report, exception other than a
// damaged-program report, or runaway time or memory is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/byte_stream.h"
#include "package/program_payload.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  qm::StringReader program(bytes);
  try {
    if (const auto payload = qm::package::readProgramPayload(program)) {
      check(payload->start <= bytes.size());
      for (const qm::package::PayloadFile& file : payload->files) {
        check(!file.name.empty() && file.name.size() <= 255);
        if (file.placement == qm::package::Placement::inside) {
          check(file.size <= bytes.size() - payload->start);
          check(file.offset <= bytes.size() - payload->start - file.size);
        }
      }
    }
  } catch (const qm::package::PayloadError&) {
  }
  try {
    qm::StringReader again(bytes);
    qm::StringWriter image;
    qm::package::copyProgramImage(again, image);
    check(image.bytes().size() <= bytes.size() + 65536);
    qm::StringReader copied(image.bytes());
    check(!qm::package::readProgramPayload(copied));
  } catch (const qm::package::PayloadError&) {
  }
  return 0;
}
