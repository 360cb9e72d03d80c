#include "setup/tidy_folders.h"

#include <algorithm>

#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

bool isDriveRootOrEmpty(std::string_view folder) {
  if (folder.ends_with('\\')) folder.remove_suffix(1);
  return folder.empty() || folder.ends_with(':');
}

}  // namespace

void noteFolder(std::vector<std::string>& folders, const std::string& folder) {
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.push_back(folder);
  }
}

void tidyFolders(platform::System& system, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!isDriveRootOrEmpty(folder)) removedirs(system, folder);
  }
}

}  // namespace qm::setup
