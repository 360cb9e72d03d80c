#pragma once
// The installation proper and its cancel. The install step cuts every file out of the data file
// to its target, creates the shortcuts that need no consent and holds back the desktop and
// start-menu ones for the finish page, writes and reads back the registry values, and records
// every item in the install log. A cancel, confirmed while the step lets window messages
// through, rolls back what the log lists.

#include <string>

#include "platform/system.h"
#include "setup/setup_state.h"
#include "setup/setup_ui.h"

namespace qm::setup {

// The message of a run that failed and was rolled back: what could not be installed, and whether
// the machine is as it was.
std::string failureMessage(const InstallFailure& failure);

class InstallEngine {
 public:
  InstallEngine(platform::System& system, SetupUi& ui, SetupState& state);

  // The install step: run by the first tick of the install page's one-second install-step timer,
  // which the window disables before calling. Runs once per start of the wizard.
  // Reads settings 4 and 10 as the welcome step left them, and the install bar as the welcome
  // step set it. Ends on the finish page, with its options set; or, when the data file or the
  // installation folder is unusable, with a message and the program asked to end.
  void runInstallStep();

  // "Отмена" on the install page, and a click on its progress bar: asks, then rolls back every
  // item of the install log, removes the folders the step made that became empty and turns to
  // the cancelled finish page, with nothing offered there. The log and the noted folders keep
  // exactly what could not be removed. Runs inside the install step's pump when the step is
  // running (the step then stops before its next item), or before the step began (it then never
  // runs).
  void cancelInstallation();

 private:
  platform::System& system_;
  SetupUi& ui_;
  SetupState& state_;
};

}  // namespace qm::setup
