#include "setup/tidy_folders.h"

#include <algorithm>

#include "base/text.h"
#include "setup/folder_tokens.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

std::string withoutTrailingSeparator(std::string folder) {
  if (folder.ends_with('\\')) folder.pop_back();
  return folder;
}

bool isDriveRootOrEmpty(std::string_view folder) {
  if (folder.ends_with('\\')) folder.remove_suffix(1);
  return folder.empty() || folder.ends_with(':');
}

// The folders the tokens stand for on this machine, and the Windows and system folders, in the
// folded case in which paths are compared.
std::vector<std::string> systemFolderList(platform::System& system) {
  const SystemFolders folders = systemFoldersOf(system);
  std::vector<std::string> list = {folders.windowsFolder, folders.systemFolder};
  for (const std::string_view name : folderTokenNames()) {
    list.push_back(convertfolders("%" + std::string(name) + "%", folders));
  }
  for (std::string& folder : list) folder = text::foldCase(withoutTrailingSeparator(folder));
  return list;
}

// Whether the folder is one of the system's folders or lies above one.
bool holdsSystemFolder(const std::string& folder, const std::vector<std::string>& systemFolders) {
  const std::string candidate = text::foldCase(withoutTrailingSeparator(folder));
  return std::any_of(systemFolders.begin(), systemFolders.end(), [&](const std::string& system) {
    return !system.empty() &&
           (system == candidate || system.starts_with(candidate + "\\"));
  });
}

}  // namespace

void noteFolder(std::vector<std::string>& folders, const std::string& folder) {
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.push_back(folder);
  }
}

void tidyFolders(platform::System& system, const std::vector<std::string>& folders) {
  if (folders.empty()) return;
  const std::vector<std::string> systemFolders = systemFolderList(system);
  for (const std::string& folder : folders) {
    if (isDriveRootOrEmpty(folder) || holdsSystemFolder(folder, systemFolders)) continue;
    removedirs(system, folder);
  }
}

}  // namespace qm::setup
