#pragma once
// One run of the setup program on the in-memory machine: a Windows XP machine with the user's
// shell folders, the setup program in a package folder (started from another folder, which
// holds nothing of the package), the run's working folder, the scripted user, and the steps the
// wizard window takes between the engines' events.

#include <functional>
#include <string>
#include <utility>

#include "platform/memory/memory_system.h"
#include "setup/apps_entry.h"
#include "setup/finish_step.h"
#include "setup/install_log.h"
#include "setup/removal.h"
#include "setup/removal_list.h"
#include "setup/install_engine.h"
#include "setup/self_removal.h"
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
inline constexpr const char* kTestEntryKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт";
// The folder the program is started from: a downloads folder, say.
inline constexpr const char* kStartFolder = "C:\\Downloads";

// The uninstaller started in its folder as its user starts it: every item selected, the removal
// confirmed and run; then, when the removal left nothing, the program ends and its own file and
// folders go.
struct UninstallRun {
  UninstallRun(platform::MemorySystem& machine, const std::string& uninstaller) {
    state.programFile = uninstaller;
    Startup startup(machine, ui, state);
    started = startup.windowCreated().mode == SetupMode::Removal && !startup.windowShown().programEnds;
    if (!started) return;
    Removal removal(machine, ui, state);
    removal.selectAll();
    ui.yesNoAnswers.push_back(true);
    removal.confirmRemovalSelection();
    removal.runRemovalStep();
    if (state.removal.selfRemoval) ended = completeSelfRemoval(machine, *state.removal.selfRemoval);
  }

  ScriptedSetupUi ui;
  SetupState state;
  bool started = false;
  // The uninstaller and its folders went after it ended.
  bool ended = false;
};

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
    machine.addFolder(kStartFolder);
    machine.setCurrentFolder(kStartFolder);
    state.programFile = kSetupProgram;
    // The user's temporary folder on a drive of its own, so that what a test looks at on C: is
    // what the run left on the machine, the working folder apart.
    machine.addDrive('T', 1 << 30);
    machine.setTemporaryFolder("T:\\Temp");
    state.workFolder = machine.createPrivateFolder().value_or(std::string());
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

  // The run becomes the uninstaller's: "Uninstall.exe" in the folder, with its removal list as an
  // installation leaves it (the lines, the folders it made, then its entry's whole-key line) and
  // the entry holding the list's digest.
  void placeRemovalList(std::vector<std::string> logLines,
                        const std::vector<std::string>& createdFolders = {},
                        const std::string& folder = kPackageFolder) {
    const std::string uninstaller = platform::joinPath(folder, "Uninstall.exe");
    machine.addFile(uninstaller, kSetupProgramBytes);
    state.programFile = uninstaller;
    const AppsEntryKey entry{platform::RegistryRoot::CurrentUser, kTestEntryKey};
    machine.setRegistryValue(entry.root, entry.keyPath, "UninstallString",
                             platform::RegistryValue::string("\"" + uninstaller + "\""));
    logLines.push_back(entryLine());
    const Sha256Digest digest = writeRemovalList(
        machine, platform::joinPath(folder, std::string(kRemovalListName)), logLines, createdFolders);
    ASSERT_TRUE(recordRemovalListDigest(machine, entry, digest));
  }
  // The whole-key line of the entry that placeRemovalList makes.
  static std::string entryLine() { return wholeKeyLine("HKEY_CURRENT_USER", kTestEntryKey); }

  void install() { InstallEngine(machine, ui, state).runInstallStep(); }
  void cancel() { InstallEngine(machine, ui, state).cancelInstallation(); }
  void finish() { FinishStep(machine, ui, state).finishInstallation(); }

  // Start, welcome page, install page: the package installed with the install bar wide enough
  // for every step to show.
  // The pumps are counted, and onPump called, from the install step on.
  void installPackage(const TestPackage& package) {
    const std::function<void(int)> onPump = std::exchange(ui.onPump, nullptr);
    ASSERT_TRUE(start(package)) << (ui.messages.empty() ? "" : ui.messages.back().text);
    ui.pumps = 0;
    ui.onPump = onPump;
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
