#include "setup/self_removal.h"

#include <algorithm>

#include "base/windows_path.h"
#include "setup/created_folders.h"

namespace qm::setup {

bool completeSelfRemoval(platform::System& system, const SelfRemoval& removal) {
  bool fileGone = true;
  std::vector<std::string> files = removal.files;
  files.push_back(removal.programFile);
  std::vector<std::string> staying;
  for (const std::string& file : files) {
    if (!system.deleteFile(file) && system.fileExists(file)) staying.push_back(file);
  }
  fileGone = staying.empty();
  std::vector<std::string> folders = removal.folders;
  removeEmptyCreatedFolders(system, folders);
  if (fileGone && folders.empty()) return true;
  // The system deletes in the order asked: the file, then its folders from the deepest, each
  // only when it is empty by then.
  if (system.hasAdministratorRights()) {
    for (const std::string& file : staying) system.deleteAtRestart(file);
    std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
      return paths::WindowsPath::parse(a).names().size() > paths::WindowsPath::parse(b).names().size();
    });
    for (const std::string& folder : folders) system.deleteAtRestart(paths::WindowsPath::parse(folder).text());
  }
  return false;
}

}  // namespace qm::setup
