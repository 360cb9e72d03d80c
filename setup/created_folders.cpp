#include "setup/created_folders.h"

#include <algorithm>

#include "base/text.h"
#include "setup/folder_tokens.h"
#include "setup/link_guard.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

std::string withoutTrailingSeparators(std::string folder) {
  while (folder.ends_with('\\')) folder.pop_back();
  return folder;
}

std::string withTrailingSeparator(std::string folder) {
  if (!folder.ends_with('\\')) folder += '\\';
  return folder;
}

// The levels of a folder path below its drive, from the shortest to the folder itself, each
// without a trailing "\": "C:\a\b" gives "C:\a" and "C:\a\b".
std::vector<std::string> levelsOf(const std::string& folder) {
  const std::string path = withoutTrailingSeparators(folder);
  std::vector<std::string> levels;
  for (std::size_t separator = path.find('\\'); separator != std::string::npos;
       separator = path.find('\\', separator + 1)) {
    const std::string level = path.substr(0, separator);
    if (level.empty() || level.back() == ':' || level.back() == '\\') continue;
    levels.push_back(level);
  }
  if (!path.empty() && path.back() != ':') levels.push_back(path);
  return levels;
}

// The levels that do not exist yet, from the shortest.
std::vector<std::string> missingLevels(platform::System& system, const std::string& folder) {
  const std::vector<std::string> levels = levelsOf(folder);
  std::size_t firstMissing = levels.size();
  while (firstMissing > 0 && !system.folderExists(levels[firstMissing - 1])) --firstMissing;
  return {levels.begin() + static_cast<std::ptrdiff_t>(firstMissing), levels.end()};
}

bool isAbsolute(std::string_view folder) {
  return folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\';
}

// The folders the tokens stand for on this machine, and the Windows and system folders, in the
// folded case in which paths are compared.
std::vector<std::string> systemFolderList(platform::System& system) {
  const SystemFolders folders = systemFoldersOf(system);
  std::vector<std::string> list = {folders.windowsFolder, folders.systemFolder};
  for (const std::string_view name : folderTokenNames()) {
    list.push_back(resolveFolderTokens("%" + std::string(name) + "%", folders));
  }
  for (std::string& folder : list) folder = text::foldCase(withoutTrailingSeparators(folder));
  return list;
}

// Whether the folder must stay whoever made it: a drive's root, a relative path, a folder of the
// system or one above it.
bool mustStay(const std::string& folder, const std::vector<std::string>& systemFolders) {
  const std::string candidate = text::foldCase(withoutTrailingSeparators(folder));
  if (!isAbsolute(candidate + "\\") || candidate.size() <= 3) return true;
  return std::any_of(systemFolders.begin(), systemFolders.end(), [&](const std::string& system) {
    return !system.empty() && (system == candidate || system.starts_with(candidate + "\\"));
  });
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
    const std::string noted = withTrailingSeparator(level);
    if (std::find(createdFolders.begin(), createdFolders.end(), noted) == createdFolders.end()) {
      createdFolders.push_back(noted);
    }
  }
  return created;
}

void removeEmptyCreatedFolders(platform::System& system, std::vector<std::string>& createdFolders) {
  if (createdFolders.empty()) return;
  const std::vector<std::string> systemFolders = systemFolderList(system);
  LinkGuard links(system);
  std::vector<std::string> staying;
  // Backwards: a folder comes after the folder that holds it, so the deepest go first.
  for (auto folder = createdFolders.rbegin(); folder != createdFolders.rend(); ++folder) {
    if (mustStay(*folder, systemFolders)) continue;
    // A folder reached through a link planted above it is not the one that was made.
    if (links.leadsThroughLink(withoutTrailingSeparators(*folder))) {
      staying.push_back(*folder);
      continue;
    }
    if (!removeIfEmpty(system, *folder)) staying.push_back(*folder);
  }
  createdFolders.assign(staying.rbegin(), staying.rend());
}

}  // namespace qm::setup
