// Feeds arbitrary bytes to the reader of "Uninstall.info", the removal list (code page 1251, or
// UTF-8 behind a byte-order mark), as a file of the in-memory machine. What was read is written
// again and must read back the same; a file or folder line that the removal may act on is a full
// path that is neither the Windows folder nor above it. Any crash, sanitizer report, exception
// other than a damaged-file report, or runaway time or memory is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "platform/memory/memory_system.h"
#include "setup/install_log.h"
#include "setup/removal_line_check.h"
#include "setup/removal_list.h"
#include "setup/text_lines.h"

namespace {

using namespace qm::setup;

void check(bool condition) {
  if (!condition) std::abort();
}

// Every line read is text as the program keeps it: valid UTF-8 with no line break in it.
void checkLine(const std::string& line) {
  check(line.find('\n') == std::string::npos);
  check(line.size() <= kMaximumTextLineBytes * 3);
  check(qm::text::fromUtf16(qm::text::toUtf16(line)) == line);
}

// The check with the machine's folders of a Windows XP machine.
void checkRemovable(const RemovalLineCheck& lineCheck, const std::string& line) {
  if (lineCheck.refusal(line) || isErrorLine(line) || isRegistryLine(line)) return;
  const auto path = qm::paths::WindowsPath::parse(line);
  const auto windows = qm::paths::WindowsPath::parse("C:\\WINDOWS");
  check(path.isAbsolute() && !path.hasDotNames() && !path.normalised().contains(windows));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::platform::MemorySystem machine;
  const std::string path = "C:\\Uninstall\\Uninstall.info";
  machine.addFile(path, std::string(reinterpret_cast<const char*>(data), size));
  RemovalList list;
  try {
    list = readRemovalList(machine, path);
  } catch (const TextFileError&) {
    return 0;  // a line too long: reported as a damaged file
  }
  for (const std::string& line : list.logLines) {
    checkLine(line);
    check(!isFolderLine(line));
  }
  for (const std::string& folder : list.createdFolders) {
    checkLine(folder);
    check(isFolderLine(folder));
  }
  SystemFolders folders;
  folders.windowsFolder = "C:\\WINDOWS";
  folders.systemFolder = "C:\\WINDOWS\\system32";
  const RemovalLineCheck lineCheck(folders);
  for (const std::string& line : list.logLines) checkRemovable(lineCheck, line);
  for (const std::string& folder : list.createdFolders) checkRemovable(lineCheck, folder);

  writeRemovalList(machine, path, list.logLines, list.createdFolders);
  const RemovalList again = readRemovalList(machine, path);
  check(again.logLines == list.logLines);
  check(again.createdFolders == list.createdFolders);
  return 0;
}
