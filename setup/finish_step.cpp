#include "setup/finish_step.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "base/windows_path.h"
#include "setup/apps_entry.h"
#include "setup/install_log.h"
#include "setup/package_files.h"
#include "setup/setup_helpers.h"
#include "setup/created_folders.h"
#include "setup/removal_list.h"
#include "setup/text_lines.h"
#include "setup/user_start.h"

namespace qm::setup {
namespace {

using package::Flag;
using package::Setting;
using platform::MessageIcon;

constexpr std::string_view kUninstallShortcutName = "Удалить программу";

// The uninstall folders stand on their own when they hold ":\" anywhere, as the welcome step's
// token resolution leaves them; anything else lies below the installation folder.
bool namesADrive(const std::string& path) { return path.find(":\\") != std::string::npos; }

}  // namespace

FinishStep::FinishStep(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state) {}

void FinishStep::finishInstallation() {
  const InstallPageControls& pages = state_.installPages;
  if (pages.desktopShortcuts.ticked && pages.desktopShortcuts.enabled) {
    makeShortcuts(state_.desktopShortcutEntries);
  }
  if (pages.menuShortcuts.ticked && pages.menuShortcuts.enabled) makeShortcuts(state_.menuShortcutEntries);
  if (pages.launchProgram.ticked && pages.launchProgram.enabled) {
    // With the user's own rights, also when this run has an administrator's (user_start.h).
    startForUser(system_, ui_, state_, state_.settings[Setting::ProgramToStart]);
  }
  if (state_.settings.has(Flag::Uninstall) && !state_.settings[Setting::UninstallFolder].empty() &&
      anythingToRemove()) {
    placeUninstaller();
  }
  ui_.endProgram();
}

// After a cancel the uninstaller is left only for what the roll-back could not take away: one
// for nothing would be junk, with a Start-menu entry for a program that is not there.
bool FinishStep::anythingToRemove() const {
  return !state_.cancelRequested || !state_.installLog.empty() || !state_.createdFolders.empty();
}

void FinishStep::makeShortcuts(const std::vector<std::string>& entries) {
  const SystemFolders folders = systemFoldersOf(system_);
  for (const std::string& entry : entries) {
    addLog(createEntryShortcut(system_, folders, state_.installFolder, entry, &state_.createdFolders).logLine);
  }
}

void FinishStep::placeUninstaller() {
  std::string& uninstallFolder = state_.settings[Setting::UninstallFolder];
  std::string& shortcutFolder = state_.settings[Setting::UninstallShortcutFolder];
  if (!namesADrive(uninstallFolder)) uninstallFolder = state_.installFolder + uninstallFolder;
  if (!shortcutFolder.empty() && !namesADrive(shortcutFolder)) {
    shortcutFolder = state_.installFolder + shortcutFolder;
  }
  if (!system_.folderExists(uninstallFolder)) {
    createNotedFolder(system_, uninstallFolder, state_.createdFolders);
  }
  uninstallFolder = paths::withTrailingSeparator(uninstallFolder);

  const std::string uninstaller = uninstallFolder + std::string(kUninstallerName);
  if (!system_.folderExists(uninstallFolder) ||
      !writeUninstallerProgram(system_, state_, uninstaller)) {
    ui_.showMessage(
        "Программу удаления невозможно скопировать в указанную папку, автоматическое удаление "
        "будет невозможно.",
        "Ошибка", MessageIcon::Error);
    return;
  }

  if (system_.fileExists(inWorkFolder(state_, "setup_bk.jpg"))) {
    if (!copyPicture(uninstallFolder, "setup_bk.jpg")) copyPicture(uninstallFolder, "setup_bk.bmp");
    if (!copyPicture(uninstallFolder, "setup.jpg")) copyPicture(uninstallFolder, "setup.bmp");
  }
  addLog(uninstaller);

  if (!shortcutFolder.empty()) {
    const LinkResult made = createShortcut(system_, uninstaller, std::string(kUninstallShortcutName),
                                           shortcutFolder, "", "", &state_.createdFolders);
    shortcutFolder = paths::withTrailingSeparator(shortcutFolder);
    const std::string shortcut = shortcutFolder + std::string(kUninstallShortcutName) + ".lnk";
    // A shortcut the shell did not write is no item to remove later.
    addLog(made == LinkResult::Created ? shortcut : errorLine(shortcut));
  }

  const std::optional<AppsEntryKey> entry = registerInstallation(uninstaller);

  const std::string removalList =
      platform::joinPath(uninstallFolder, std::string(kRemovalListName));
  addLog(removalList);
  // Without its list, or without the list's digest in the entry, the uninstaller cannot start:
  // say so rather than leave it to be found later.
  try {
    const Sha256Digest digest =
        writeRemovalList(system_, removalList, state_.installLog, state_.createdFolders);
    if (!entry || !recordRemovalListDigest(system_, *entry, digest)) {
      ui_.showMessage("Не удалось записать сведения об установке в список установленных программ, "
                      "автоматическое удаление будет невозможно.",
                      "Ошибка", MessageIcon::Error);
    }
  } catch (const TextFileError& error) {
    ui_.showMessage(std::string(error.what()) + ", автоматическое удаление будет невозможно.",
                    "Ошибка", MessageIcon::Error);
  }
}

std::optional<AppsEntryKey> FinishStep::registerInstallation(const std::string& uninstaller) {
  // The program's own icon where the package starts a program, else the uninstaller's.
  const std::string& program = state_.settings[Setting::ProgramToStart];
  const bool programIcon = state_.settings.has(Flag::RunProgram) && !program.empty() &&
                           system_.fileExists(program);
  const AppsEntry entry = appsEntryFor(state_.settings, state_.installFolder, uninstaller,
                                       programIcon ? program : uninstaller, state_.totalSize);
  const platform::RegistryRoot root = system_.hasAdministratorRights()
                                          ? platform::RegistryRoot::LocalMachine
                                          : platform::RegistryRoot::CurrentUser;
  const std::string line = registerAppsEntry(system_, root, entry);
  addLog(line);
  if (isErrorLine(line)) return std::nullopt;
  return AppsEntryKey{root, std::string(kUninstallEntriesKey) + "\\" + entry.keyName};
}

bool FinishStep::copyPicture(const std::string& uninstallFolder, const char* name) {
  const std::string copy = uninstallFolder + name;
  if (!system_.copyFile(inWorkFolder(state_, name), copy)) return false;
  addLog(copy);
  return true;
}

void FinishStep::addLog(const std::string& line) {
  state_.installLog.push_back(line);
  ui_.addMemoLine(Memo::installLog, line);
}

}  // namespace qm::setup
