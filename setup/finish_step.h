#pragma once
// Leaving the finish page of the install wizard: the held-back shortcuts the user agreed to are
// made, the installed program is started on request, and, when the package asks for removal
// support, the uninstaller is left behind with its pictures, its shortcut, its entry in the
// system's list of installed programs and the removal list.

#include <optional>

#include "platform/system.h"
#include "setup/apps_entry.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

class FinishStep {
 public:
  FinishStep(platform::System& system, SetupUi& ui, SetupState& state);

  // "Выход" on the finish page, after the install step completed or was cancelled. Reads the
  // finish page's options as the user left them, the held-back shortcut entries, the
  // installation folder and settings 9 to 12 as the install step left them; adds its lines to
  // the install log; saves the log with the folders the installation made as "Uninstall.info"
  // beside "Uninstall.exe" (a copy of programFile), after a cancel only when something could not
  // be taken away, and records the list's digest in the installation's entry; asks the program
  // to end without the exit question.
  void finishInstallation();

 private:
  // Makes each held-back shortcut, each adding its line to the log.
  void makeShortcuts(const std::vector<std::string>& entries);
  bool anythingToRemove() const;
  void placeUninstaller();
  // Enters the installation in the system's list of installed programs (apps_entry.h); the
  // entry's key, nothing when it could not be written.
  std::optional<AppsEntryKey> registerInstallation(const std::string& uninstaller);
  // Copies a picture of the package (its checked copy) next to the uninstaller; true when it was
  // copied.
  bool copyPicture(const std::string& uninstallFolder, const char* name);
  void addLog(const std::string& line);

  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
};

}  // namespace qm::setup
