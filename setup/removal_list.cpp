#include "setup/removal_list.h"

#include "setup/install_log.h"
#include "setup/text_lines.h"

namespace qm::setup {

void writeRemovalList(platform::System& system, const std::string& path,
                      const std::vector<std::string>& logLines,
                      const std::vector<std::string>& createdFolders) {
  std::vector<std::string> lines = logLines;
  for (std::string folder : createdFolders) {
    if (!folder.ends_with('\\')) folder += '\\';
    lines.push_back(folder);
  }
  writeTextLines(system, path, lines);
}

RemovalList readRemovalList(platform::System& system, const std::string& path) {
  RemovalList list;
  for (std::string& line : readTextLines(system, path)) {
    if (isFolderLine(line)) {
      list.createdFolders.push_back(std::move(line));
    } else {
      list.logLines.push_back(std::move(line));
    }
  }
  return list;
}

}  // namespace qm::setup
