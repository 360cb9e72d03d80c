#pragma once
// One run of the setup program on the in-memory machine: a Windows XP machine with the user's
// shell folders, a package folder as the current folder, the scripted user, and the steps the
// wizard window takes between the engines' events.

#include <string>

#include "platform/memory/memory_system.h"
#include "setup/finish_step.h"
#include "setup/install_engine.h"
#include "setup/setup_helpers.h"
#include "setup/startup.h"
#include "tests/setup/scripted_setup_ui.h"
#include "tests/setup/test_package.h"
#include "tests/setup/welcome_step.h"

namespace qm::setup::testing {

inline constexpr const char* kPackageFolder = "C:\\Package";
inline constexpr const char* kInstallFolder = "C:\\Program Files\\App\\";
inline constexpr const char* kDesktop = "C:\\Documents and Settings\\User\\Desktop";
inline constexpr const char* kStartMenu = "C:\\Documents and Settings\\User\\Start Menu";
inline constexpr const char* kSetupProgram = "C:\\Package\\setup.exe";
inline constexpr const char* kSetupProgramBytes = "MZ the setup program";

class SetupMachine {
 public:
  SetupMachine() {
    machine.addFolder("C:\\Program Files");
    machine.addFolder(kDesktop);
    machine.addFolder(kStartMenu);
    machine.setRegistryValue(platform::RegistryRoot::CurrentUser, std::string(kShellFoldersKey),
                             "Desktop", platform::RegistryValue::string(kDesktop));
    machine.setRegistryValue(platform::RegistryRoot::CurrentUser, std::string(kShellFoldersKey),
                             "Start Menu", platform::RegistryValue::string(kStartMenu));
    machine.addFile(kSetupProgram, kSetupProgramBytes);
    machine.setCurrentFolder(kPackageFolder);
    state.programFile = kSetupProgram;
  }

  // Writes the package into the package folder and runs the wizard window's creation and first
  // show; true when the wizard would show its first page.
  bool start(const TestPackage& package) {
    package.writeTo(machine, kPackageFolder);
    return startHere();
  }
  bool startHere() {
    Startup startup(machine, ui, state);
    if (startup.windowCreated().mode == SetupMode::None) return false;
    wizardStart = startup.windowShown();
    return !wizardStart.programEnds;
  }

  void leaveWelcomePage() { testing::leaveWelcomePage(machine, state); }

  void install() { InstallEngine(machine, ui, state).runInstallStep(); }
  void cancel() { InstallEngine(machine, ui, state).cancelInstallation(); }
  void finish() { FinishStep(machine, ui, state).finishInstallation(); }

  // Start, welcome page, install page: the package installed with the install bar wide enough
  // for every step to show.
  void installPackage(const TestPackage& package) {
    ASSERT_TRUE(start(package)) << (ui.messages.empty() ? "" : ui.messages.back().text);
    leaveWelcomePage();
    state.installProgress.setMaximum(1000);
    install();
  }

  platform::MemorySystem machine;
  ScriptedSetupUi ui;
  SetupState state;
  WizardStart wizardStart;
};

}  // namespace qm::setup::testing
