#include "setup/removal_list.h"

#include "setup/install_log.h"
#include "setup/text_lines.h"

namespace qm::setup {

Sha256Digest writeRemovalList(platform::System& system, const std::string& path,
                              const std::vector<std::string>& logLines,
                              const std::vector<std::string>& createdFolders) {
  std::vector<std::string> lines = logLines;
  for (std::string folder : createdFolders) {
    if (!folder.ends_with('\\')) folder += '\\';
    lines.push_back(folder);
  }
  const std::string bytes = textOfLines(lines);
  replaceFile(system, path, bytes);
  return sha256Of(bytes);
}

RemovalList readRemovalList(platform::System& system, const std::string& path) {
  const std::string bytes = readTextFile(system, path);
  RemovalList list;
  list.digest = sha256Of(bytes);
  for (std::string& line : linesOfText(bytes, path)) {
    if (isFolderLine(line)) {
      list.createdFolders.push_back(std::move(line));
    } else {
      list.logLines.push_back(std::move(line));
    }
  }
  return list;
}

}  // namespace qm::setup
