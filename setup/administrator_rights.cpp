#include "setup/administrator_rights.h"

#include <algorithm>
#include <stdexcept>

#include "base/text.h"
#include "package/installation_settings.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "setup/install_log.h"
#include "setup/removal_list.h"
#include "setup/run_mode.h"
#include "setup/setup_helpers.h"
#include "setup/text_lines.h"

namespace qm::setup {
namespace {

using platform::RegistryRoot;

// The per-user shell folders that a package can reach through its folder tokens, and the
// user's documents and local data, which it may name with a real path.
constexpr std::string_view kUserShellFolderNames[] = {
    "Desktop", "Personal", "AppData", "Local AppData", "Start Menu", "Programs", "Startup",
    "Favorites", "My Music", "My Pictures", "My Video", "Templates", "SendTo", "Recent",
    "NetHood", "PrintHood", "Cookies", "History", "Cache"};

std::string withoutTrailingSeparators(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

bool isInside(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  if (!text::equalsIgnoreCase(path.substr(0, folder.size()), folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == '\\';
}

// A project path as the install step places it: a folder token through the machine's folders,
// anything else behind the installation folder.
std::string placed(const std::string& projectPath, const std::string& installFolder,
                   const SystemFolders& folders) {
  if (projectPath.find('%') != std::string::npos) return resolveFolderTokens(projectPath, folders);
  return installFolder + projectPath;
}

}  // namespace

std::vector<std::string> userOwnFolders(const SystemFolders& folders) {
  std::vector<std::string> own;
  if (!folders.shellFolder) return own;
  for (const std::string_view name : kUserShellFolderNames) {
    std::string folder =
        withoutTrailingSeparators(folders.shellFolder(RegistryRoot::CurrentUser, std::string(name)));
    if (!folder.empty()) own.push_back(std::move(folder));
  }
  return own;
}

bool pathNeedsAdministratorRights(std::string_view path, const std::vector<std::string>& userFolders) {
  return std::none_of(userFolders.begin(), userFolders.end(),
                      [path](const std::string& folder) { return isInside(path, folder); });
}

bool registryRootNeedsAdministratorRights(std::string_view rootName) {
  const std::optional<RegistryRoot> root = rootNamed(rootName);
  // A name the install step does not know keeps the root before it, which may be any: the
  // rights are asked for rather than a value refused.
  return !root || *root != RegistryRoot::CurrentUser;
}

bool installationNeedsAdministratorRights(platform::System& system, const std::string& setupInfo,
                                          const std::string& installFolder) {
  const SystemFolders folders = systemFoldersOf(system);
  const std::vector<std::string> own = userOwnFolders(folders);
  std::string folder = resolveFolderTokens(installFolder, folders);
  if (pathNeedsAdministratorRights(folder, own)) return true;
  if (folder.empty() || folder.back() != '\\') folder += '\\';

  const std::unique_ptr<ByteReader> file = platform::openFileReader(system, setupInfo);
  if (!file) return false;
  try {
    package::InstallReading reading(*file);
    reading.start();
    bool needed = false;
    while (const std::optional<package::PackageRecord> record = reading.nextRecord()) {
      const std::string target = record->isShortcut()
                                     ? placed(splitShortcutEntry(record->name).folder, folder, folders)
                                     : placed(record->name, folder, folders);
      needed = needed || pathNeedsAdministratorRights(target, own);
    }
    while (const std::optional<package::RegistryLine> line = reading.nextRegistryLine()) {
      if (const auto* key = std::get_if<package::RegistryKeyLine>(&*line)) {
        needed = needed || registryRootNeedsAdministratorRights(key->rootName);
      }
    }
    return needed;
  } catch (const std::exception&) {
    // A damaged file: start-up says what is wrong with it, with or without the rights.
    return false;
  }
}

bool removalNeedsAdministratorRights(platform::System& system, const std::string& removalList) {
  const std::vector<std::string> own = userOwnFolders(systemFoldersOf(system));
  try {
    const RemovalList list = readRemovalList(system, removalList);
    const auto needs = [&own](const std::string& line) {
      if (isErrorLine(line)) return false;
      if (isRegistryLine(line)) {
        return registryRootNeedsAdministratorRights(splitRegistryLine(line).rootName);
      }
      return pathNeedsAdministratorRights(line, own);
    };
    return std::any_of(list.logLines.begin(), list.logLines.end(), needs) ||
           std::any_of(list.createdFolders.begin(), list.createdFolders.end(), needs);
  } catch (const TextFileError&) {
    return false;
  }
}

bool runNeedsAdministratorRights(platform::System& system, const std::string& programFile,
                                 const std::optional<std::string>& chosenInstallFolder) {
  const std::size_t separator = programFile.find_last_of("\\/");
  const std::string folder =
      separator == std::string::npos ? std::string() : programFile.substr(0, separator + 1);
  if (isUninstaller(programFile)) {
    return removalNeedsAdministratorRights(system, folder + std::string(kRemovalListName));
  }
  const std::string setupInfo = folder + std::string(package::kSetupInfoFileName);
  if (chosenInstallFolder) {
    return installationNeedsAdministratorRights(system, setupInfo, *chosenInstallFolder);
  }
  try {
    package::StartupReading reading(
        [&system, &setupInfo] { return platform::openFileReader(system, setupInfo); });
    const package::StartupSettings settings = reading.settings();
    return installationNeedsAdministratorRights(
        system, setupInfo, settings.values[package::Setting::DefaultInstallFolder]);
  } catch (const std::exception&) {
    return false;
  }
}

RightsAction rightsActionFor(bool rightsNeeded, bool rightsHeld, platform::OsVersion version,
                             bool restartedElevated) {
  const bool userAccountControl = version.major >= 6;
  if (!rightsNeeded || rightsHeld || !userAccountControl || restartedElevated) {
    return RightsAction::proceed;
  }
  return RightsAction::restartElevated;
}

}  // namespace qm::setup
