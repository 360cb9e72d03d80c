#include "setup/created_folders.h"

#include <algorithm>

#include "base/windows_path.h"
#include "setup/link_guard.h"
#include "setup/removal_line_check.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

// The levels that do not exist yet, from the shortest, each without a trailing "\".
std::vector<std::string> missingLevels(platform::System& system, const std::string& folder) {
  const std::vector<paths::WindowsPath> levels = paths::WindowsPath::parse(folder).normalised().levels();
  std::size_t firstMissing = levels.size();
  while (firstMissing > 0 && !system.folderExists(levels[firstMissing - 1].text())) --firstMissing;
  std::vector<std::string> missing;
  for (std::size_t level = firstMissing; level < levels.size(); ++level) {
    missing.push_back(levels[level].text());
  }
  return missing;
}

// True when the folder is gone afterwards, or was gone already. The system refuses to remove a
// folder that holds anything, so removing it is tried first: that one call is all an empty
// folder needs, where asking first would cost several (a roll-back meets thousands of folders).
bool removeIfEmpty(platform::System& system, const std::string& folder) {
  if (system.deleteFolder(folder) || !system.folderExists(folder)) return true;
  const auto entries = system.listFolder(folder);
  if (!entries || !entries->empty()) return false;
  // Windows refuses to remove a folder with the read-only mark; the folder is ours, the mark too.
  if (const auto attributes = system.attributes(folder); attributes && attributes->readOnly) {
    system.setAttributes(folder, platform::FileAttributes{});
  }
  system.deleteFolder(folder);
  return !system.folderExists(folder);
}

}  // namespace

bool createNotedFolder(platform::System& system, const std::string& folder,
                       std::vector<std::string>& createdFolders) {
  const std::vector<std::string> missing = missingLevels(system, folder);
  const bool created = system.createFolder(folder);
  for (const std::string& level : missing) {
    if (!system.folderExists(level)) break;
    const std::string noted = paths::withTrailingSeparator(level);
    if (std::find(createdFolders.begin(), createdFolders.end(), noted) == createdFolders.end()) {
      createdFolders.push_back(noted);
    }
  }
  return created;
}

void removeEmptyCreatedFolders(platform::System& system, std::vector<std::string>& createdFolders) {
  if (createdFolders.empty()) return;
  // The list of an uninstaller is a file anyone may edit: what it must not name stays, whoever
  // made it.
  const RemovalLineCheck check(systemFoldersOf(system));
  LinkGuard links(system);
  // The deepest first: a list that joins the folders of two installations need not hold them in
  // the order they were made.
  std::vector<std::size_t> order(createdFolders.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::vector<std::size_t> depth;
  for (const std::string& folder : createdFolders) {
    depth.push_back(paths::WindowsPath::parse(folder).names().size());
  }
  std::stable_sort(order.begin(), order.end(),
                   [&depth](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
  std::vector<bool> gone(createdFolders.size(), false);
  for (const std::size_t index : order) {
    const std::string& folder = createdFolders[index];
    // Never acted on, and no longer noted.
    if (check.refusal(paths::withTrailingSeparator(folder))) {
      gone[index] = true;
      continue;
    }
    // A folder reached through a link planted above it is not the one that was made.
    if (links.leadsThroughLink(paths::WindowsPath::parse(folder).text())) continue;
    gone[index] = removeIfEmpty(system, folder);
  }
  std::vector<std::string> staying;
  for (std::size_t index = 0; index < createdFolders.size(); ++index) {
    if (!gone[index]) staying.push_back(createdFolders[index]);
  }
  createdFolders = std::move(staying);
}

}  // namespace qm::setup
