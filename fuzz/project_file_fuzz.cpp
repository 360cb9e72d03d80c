// Feeds arbitrary bytes to the project file reader, then writes what it read and reads that
// back. Any crash, sanitizer report, exception or runaway time or memory is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/project_file.h"
#include "editor/project_model.h"

namespace {

std::string readAndWrite(std::string_view bytes) {
  qm::editor::Project project;
  project.resetToNew();
  // The reader must cope with any first line, so the header check does not gate it here.
  qm::editor::readProjectFile(bytes, project);
  return qm::editor::writeProjectFile(project);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)qm::editor::hasAcceptedHeader(bytes);
  const std::string written = readAndWrite(bytes);
  // What the writer produces must itself be a file the reader accepts and can read.
  if (!qm::editor::hasAcceptedHeader(written)) std::abort();
  readAndWrite(written);
  return 0;
}
