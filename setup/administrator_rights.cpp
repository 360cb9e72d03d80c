#include "setup/administrator_rights.h"

#include <algorithm>
#include <stdexcept>

#include "base/windows_path.h"
#include "package/installation_settings.h"
#include "package/setup_info.h"
#include "platform/file_streams.h"
#include "setup/install_log.h"
#include "setup/package_files.h"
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

// The folders, parsed once for the many paths a package or a list holds.
std::vector<paths::WindowsPath> parsedFolders(const std::vector<std::string>& folders) {
  std::vector<paths::WindowsPath> parsed;
  for (const std::string& folder : folders) {
    if (!folder.empty()) parsed.push_back(paths::WindowsPath::parse(folder).normalised());
  }
  return parsed;
}

bool outsideAll(std::string_view path, const std::vector<paths::WindowsPath>& folders) {
  const paths::WindowsPath target = paths::WindowsPath::parse(path).normalised();
  return std::none_of(folders.begin(), folders.end(),
                      [&target](const paths::WindowsPath& folder) { return folder.contains(target); });
}

}  // namespace

std::vector<std::string> userOwnFolders(const SystemFolders& folders) {
  std::vector<std::string> own;
  if (!folders.shellFolder) return own;
  for (const std::string_view name : kUserShellFolderNames) {
    std::string folder = folders.shellFolder(RegistryRoot::CurrentUser, std::string(name));
    if (!folder.empty()) own.push_back(std::move(folder));
  }
  return own;
}

bool pathNeedsAdministratorRights(std::string_view path, const std::vector<std::string>& userFolders) {
  return outsideAll(path, parsedFolders(userFolders));
}

bool registryRootNeedsAdministratorRights(std::string_view rootName) {
  const std::optional<RegistryRoot> root = rootNamed(rootName);
  // A name the install step does not know keeps the root before it, which may be any: the
  // rights are asked for rather than a value refused.
  return !root || *root != RegistryRoot::CurrentUser;
}

bool installationNeedsAdministratorRights(platform::System& system, const package::OpenSetupInfo& openSetupInfo,
                                          const std::string& installFolder) {
  const SystemFolders folders = systemFoldersOf(system);
  const std::vector<paths::WindowsPath> own = parsedFolders(userOwnFolders(folders));
  std::string folder = resolveFolderTokens(installFolder, folders);
  if (outsideAll(folder, own)) return true;
  folder = paths::withTrailingSeparator(folder);

  try {
    const std::unique_ptr<ByteReader> file = openSetupInfo();
    if (!file) return false;
    package::InstallReading reading(*file);
    reading.start();
    bool needed = false;
    while (const std::optional<package::PackageRecord> record = reading.nextRecord()) {
      const std::string target =
          record->isShortcut() ? placeProjectPath(splitShortcutEntry(record->name).folder, folders, folder)
                               : placeProjectPath(record->name, folders, folder);
      needed = needed || outsideAll(target, own);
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
  const std::vector<paths::WindowsPath> own = parsedFolders(userOwnFolders(systemFoldersOf(system)));
  try {
    const RemovalList list = readRemovalList(system, removalList);
    const auto needs = [&own](const std::string& line) {
      if (isErrorLine(line)) return false;
      if (isRegistryLine(line)) {
        return registryRootNeedsAdministratorRights(splitRegistryLine(line).rootName);
      }
      return outsideAll(line, own);
    };
    return std::any_of(list.logLines.begin(), list.logLines.end(), needs) ||
           std::any_of(list.createdFolders.begin(), list.createdFolders.end(), needs);
  } catch (const TextFileError&) {
    return false;
  }
}

bool runNeedsAdministratorRights(platform::System& system, const std::string& programFile,
                                 const std::optional<std::string>& chosenInstallFolder) {
  if (isUninstaller(programFile)) {
    const std::size_t separator = programFile.find_last_of("\\/");
    const std::string folder =
        separator == std::string::npos ? std::string() : programFile.substr(0, separator + 1);
    return removalNeedsAdministratorRights(system, folder + std::string(kRemovalListName));
  }
  const std::optional<package::ProgramPayload> payload = readPayloadOf(system, programFile);
  const package::OpenSetupInfo openSetupInfo = [&system, &programFile, &payload] {
    return openPackageFile(system, programFile, payload, package::kSetupInfoFileName);
  };
  if (chosenInstallFolder) {
    return installationNeedsAdministratorRights(system, openSetupInfo, *chosenInstallFolder);
  }
  try {
    package::StartupReading reading(openSetupInfo);
    const package::StartupSettings settings = reading.settings();
    return installationNeedsAdministratorRights(
        system, openSetupInfo, settings.values[package::Setting::DefaultInstallFolder]);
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
