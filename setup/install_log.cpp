/*
 * Builds the lines of the install log and takes them apart again, the kind of a line being told
 * from its text alone. The builders put in the same marks that the tests and the splitter look
 * for, so neither side can change without the other.
 */
#include "setup/install_log.h"

namespace qm::setup {

bool isErrorLine(std::string_view line) { return line.find(kErrorMark) != std::string_view::npos; }

bool isRegistryLine(std::string_view line) {
  return line.find(kRegistryMark) != std::string_view::npos;
}

bool isFolderLine(std::string_view line) {
  return !isErrorLine(line) && !isRegistryLine(line) && line.ends_with('\\');
}

std::string errorLine(std::string_view text) {
  std::string line(kErrorMark);
  line += text;
  return line;
}

std::string registryLine(std::string_view rootName, std::string_view subkeyPath,
                         std::string_view valueName) {
  std::string line(rootName);
  line += '\\';
  line += subkeyPath;
  line += kRegistryMark;
  line += valueName;
  return line;
}

std::string wholeKeyLine(std::string_view rootName, std::string_view subkeyPath) {
  return registryLine(rootName, std::string(subkeyPath) + '\\', kWholeKeyLabel);
}

bool isWholeKeyLine(std::string_view line) {
  if (isErrorLine(line) || !isRegistryLine(line)) return false;
  return splitRegistryLine(line).subkeyPath.ends_with('\\');
}

RegistryLineParts splitRegistryLine(std::string_view line) {
  RegistryLineParts parts;
  std::string_view rest = line;
  if (const std::size_t separator = line.find('\\'); separator != std::string_view::npos) {
    parts.rootName = std::string(line.substr(0, separator));
    rest = line.substr(separator + 1);
  }
  // The first mark after the root ends the subkey, so a value name may contain " : " but a subkey
  // may not. Without a mark, the whole rest is the subkey.
  const std::size_t mark = rest.find(kRegistryMark);
  parts.subkeyPath = std::string(rest.substr(0, mark));
  if (mark != std::string_view::npos) {
    parts.valueName = std::string(rest.substr(mark + kRegistryMark.size()));
  }
  return parts;
}

}  // namespace qm::setup
