#pragma once
// Whether a run of the setup program needs administrator rights. An installation needs them
// when it writes outside the running user's own folders (the installation folder, a file's
// target, a shortcut's folder) or under a registry root that belongs to the machine
// (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG). A removal needs
// them when its list names such a file, folder or value. A package that touches only the user's
// own folders and HKEY_CURRENT_USER never does.
//
// The decision only reads: the window layer asks the system for the rights themselves and
// starts the program again elevated when they are missing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/setup_info.h"
#include "platform/system.h"
#include "setup/folder_tokens.h"

namespace qm::setup {

// The running user's own folders: the user's shell folders (desktop, documents, application
// data, start menu ...) as the registry names them for HKEY_CURRENT_USER.
std::vector<std::string> userOwnFolders(const SystemFolders& folders);

// Whether writing to the path needs administrator rights: it lies outside every one of the
// user's folders (compared without regard to letter case, at a "\" boundary).
bool pathNeedsAdministratorRights(std::string_view path, const std::vector<std::string>& userFolders);
// Whether values under the root, by the name a package or a removal list gives it, need them.
bool registryRootNeedsAdministratorRights(std::string_view rootName);

// The package whose "setup.info" the function opens, installed into installFolder (setting 4 as
// the package or the user gives it, folder tokens allowed). False when the package cannot be
// read: start-up then reports what is wrong with it.
bool installationNeedsAdministratorRights(platform::System& system, const package::OpenSetupInfo& openSetupInfo,
                                          const std::string& installFolder);
// The removal list at the path; false when it cannot be read.
bool removalNeedsAdministratorRights(platform::System& system, const std::string& removalList);
// The run of the program whose file is given (run_mode.h): a removal of the list beside
// "Uninstall.exe", otherwise an installation of the package it carries or that lies beside it, into the chosen folder
// or, without one, the package's own (setting 4). What lies beside the program is only looked
// at here; the run that has the rights checks it before it acts.
bool runNeedsAdministratorRights(platform::System& system, const std::string& programFile,
                                 const std::optional<std::string>& chosenInstallFolder);

// What the program does at start about the rights.
enum class RightsAction {
  proceed,
  // Start again elevated, through the system's consent prompt, with the same arguments.
  restartElevated,
};

// Restarts only where the system has user account control (Windows Vista, 6.0, and later), when
// the rights are needed and missing, and never from a run that is itself such a restart, so a
// system that grants the restart without the rights cannot make the program start itself again
// and again.
RightsAction rightsActionFor(bool rightsNeeded, bool rightsHeld, platform::OsVersion version,
                             bool restartedElevated);

}  // namespace qm::setup
