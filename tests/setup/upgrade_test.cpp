// An installation of a product installed before: the same product is the one with the same entry
// in the list of installed programs. It starts in the earlier installation's folder, replaces its
// entry and takes over its list, so one removal takes both; into another folder, it removes the
// earlier installation once it is complete. What the user had before the first installation is
// kept through every version and comes back with the removal.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/windows_path.h"
#include "setup/removal_list.h"
#include "setup/silent_run.h"
#include "setup/wizard_flow.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::FileAttributes;
using platform::RegistryRoot;
using platform::RegistryValue;

const std::string kApp = kInstallFolder;
const std::string kOtherFolder = "C:\\Program Files\\Другая папка";

// A version of the product: the uninstaller beside the program, a shortcut outside its folder, a
// value and a key of its own.
TestPackage version(const std::string& number) {
  TestPackage package;
  package.setting(Setting::ProgramVersion) = number;
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Uninstall});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.file("app.exe", "MZ " + number)
      .file("config.ini", "config " + number)
      .shortcut("app.exe", "App.lnk", "%Windows Disk%\\Ярлыки\\")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("string", "Версия", number)
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\Версия " + number + "\\")
      .value("string", "Метка", number);
  if (number == "1.0") package.file("only 1.0.txt", "1.0");
  return package;
}

// setup.exe in the package folder, through the wizard: every page with its default, or the folder
// chosen on the folder page, then "Выход".
SetupState installThroughTheWizard(platform::MemorySystem& machine, const TestPackage& package,
                                   const std::optional<std::string>& chosenFolder = std::nullopt) {
  package.writeTo(machine, kPackageFolder);
  ScriptedSetupUi ui;
  SetupState state;
  state.programFile = kSetupProgram;
  state.workFolder = machine.createPrivateFolder().value_or("");
  WizardFlow flow(machine, ui, state);
  flow.windowCreated();
  EXPECT_FALSE(flow.windowShown().programEnds);
  flow.press(WizardButton::next);
  EXPECT_EQ(flow.currentPage(), WizardPage::folderChoice);
  if (chosenFolder) flow.folderChosen(*chosenFolder);
  flow.press(WizardButton::next);
  flow.press(WizardButton::next);
  flow.timerFired(WizardTimer::installStep);
  flow.press(WizardButton::exit);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  EXPECT_EQ(flow.exitCode(), ExitCode::done);
  return state;
}

std::optional<std::string> entryValue(platform::MemorySystem& machine, const char* name) {
  return machine.readString(RegistryRoot::CurrentUser, kTestEntryKey, name);
}

// Nothing of any version stays: files, folders, the uninstaller, values, the keys the
// installations made, the entry.
void expectNothingOfTheProduct(platform::MemorySystem& machine) {
  EXPECT_FALSE(machine.folderExists(kApp));
  EXPECT_FALSE(machine.folderExists(kOtherFolder));
  EXPECT_FALSE(machine.folderExists("C:\\Ярлыки"));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser, "Software\\Vendor"));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser, kTestEntryKey));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

TEST(Upgrade, OverTheEarlierVersionTakesOverItsListSoThatOneRemovalTakesBoth) {
  SetupMachine run;
  installThroughTheWizard(run.machine, version("1.0"), kOtherFolder);
  // The package's own folder is another: the folder page starts with the earlier one.
  const SetupState upgrade = installThroughTheWizard(run.machine, version("2.0"));
  EXPECT_EQ(upgrade.installFolder, kOtherFolder + "\\");
  EXPECT_EQ(run.machine.fileContent(kOtherFolder + "\\app.exe"), "MZ 2.0");
  EXPECT_EQ(entryValue(run.machine, "DisplayVersion"), "2.0");
  EXPECT_EQ(entryValue(run.machine, "InstallLocation"), kOtherFolder + "\\Uninstall");
  // What 1.0 had and 2.0 has not is listed with 2.0's items, its key too.
  const RemovalList list = readRemovalList(run.machine, kOtherFolder + "\\Uninstall\\Uninstall.info");
  EXPECT_NE(std::find(list.logLines.begin(), list.logLines.end(), kOtherFolder + "\\only 1.0.txt"),
            list.logLines.end());
  EXPECT_NE(std::find(list.logLines.begin(), list.logLines.end(),
                      "HKEY_CURRENT_USER\\Software\\Vendor\\Версия 1.0 : Метка"),
            list.logLines.end());
  // Nothing of 1.0 is kept as the user's: what it replaced of 1.0 went.
  EXPECT_TRUE(list.keptFiles.empty());
  EXPECT_FALSE(run.machine.folderExists(kOtherFolder + "\\Uninstall\\Uninstall.backup"));

  const UninstallRun removal(run.machine, kOtherFolder + "\\Uninstall\\Uninstall.exe");
  EXPECT_TRUE(removal.ui.messages.empty());
  EXPECT_TRUE(removal.ended);
  expectNothingOfTheProduct(run.machine);
}

// Chosen into another folder, the new version removes the earlier one once it is complete: one
// copy and one entry remain, and the earlier uninstaller is gone with its folder.
TEST(Upgrade, IntoAnotherFolderRemovesTheEarlierInstallationOnceComplete) {
  SetupMachine run;
  installThroughTheWizard(run.machine, version("1.0"), kOtherFolder);
  installThroughTheWizard(run.machine, version("2.0"), kApp);
  EXPECT_FALSE(run.machine.folderExists(kOtherFolder));
  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), "MZ 2.0");
  // The shortcut and the value both versions write are the new one's.
  const std::optional<platform::ShellLink> shortcut = run.machine.readShellLink("C:\\Ярлыки\\App.lnk");
  ASSERT_TRUE(shortcut);
  EXPECT_EQ(shortcut->target, kApp + "app.exe");
  EXPECT_EQ(run.machine.readString(RegistryRoot::CurrentUser, "Software\\Vendor", "Версия"), "2.0");
  EXPECT_FALSE(run.machine.keyExists(RegistryRoot::CurrentUser, "Software\\Vendor\\Версия 1.0"));
  EXPECT_EQ(entryValue(run.machine, "UninstallString"), "\"" + kApp + "Uninstall\\Uninstall.exe\"");

  const UninstallRun removal(run.machine, kApp + "Uninstall\\Uninstall.exe");
  EXPECT_TRUE(removal.ended);
  expectNothingOfTheProduct(run.machine);
}

// What the user had where the installations write theirs (a file with its marks, a value of
// another type, a shortcut of their own) is kept through both versions, also when the second goes to
// another folder, and the removal puts it back exactly.
TEST(Upgrade, WhatTheUserHadComesBackWithTheRemoval) {
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "2.0 into another folder" : "2.0 over 1.0");
    SetupMachine run;
    run.machine.addFile(kApp + "config.ini", "the user's", FileAttributes{true, true, false});
    run.machine.addFile("C:\\Ярлыки\\App.lnk", "the user's shortcut");
    run.machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Версия",
                                 RegistryValue::expandString("%APPDATA%\\мое"));
    const auto files = [&run] {
      return run.machine.dumpFiles("C:\\Ярлыки") + run.machine.dumpFiles("C:\\Program Files") +
             run.machine.fileContent("C:\\Ярлыки\\App.lnk").value_or("");
    };
    const std::string filesBefore = files();
    const std::string registryBefore = run.machine.dumpRegistry();

    installThroughTheWizard(run.machine, version("1.0"));
    EXPECT_EQ(run.machine.fileContent(kApp + "config.ini"), "config 1.0");
    const SetupState second =
        installThroughTheWizard(run.machine, version("2.0"), elsewhere ? std::optional(kOtherFolder) : std::nullopt);
    const std::string folder = paths::withTrailingSeparator(second.installFolder);
    // Where 1.0 was removed, the user's file is back at once; where 2.0 wrote, it is kept.
    EXPECT_EQ(run.machine.fileContent(kApp + "config.ini"), elsewhere ? "the user's" : "config 2.0");

    const UninstallRun removal(run.machine, folder + "Uninstall\\Uninstall.exe");
    EXPECT_TRUE(removal.ui.messages.empty());
    EXPECT_TRUE(removal.ended);
    EXPECT_EQ(files(), filesBefore);
    EXPECT_EQ(run.machine.fileContent(kApp + "config.ini"), "the user's");
    EXPECT_EQ(run.machine.attributes(kApp + "config.ini"), (FileAttributes{true, true, false}));
    EXPECT_EQ(run.machine.dumpRegistry(), registryBefore);
  }
}

// A downgrade is an installation like another: 1.0 over 2.0 takes 2.0's place, its entry says 1.0,
// and one removal takes both.
TEST(Upgrade, ADowngradeReplacesTheLaterVersionAndOneRemovalTakesBoth) {
  SetupMachine run;
  installThroughTheWizard(run.machine, version("2.0"));
  installThroughTheWizard(run.machine, version("1.0"));
  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), "MZ 1.0");
  EXPECT_EQ(entryValue(run.machine, "DisplayVersion"), "1.0");
  const UninstallRun removal(run.machine, kApp + "Uninstall\\Uninstall.exe");
  EXPECT_TRUE(removal.ended);
  expectNothingOfTheProduct(run.machine);
}

// A silent run without a folder goes where the product is, as the wizard's folder page starts.
TEST(Upgrade, ASilentRunWithoutAFolderGoesWhereTheProductIs) {
  SetupMachine run;
  installThroughTheWizard(run.machine, version("1.0"), kOtherFolder);
  version("2.0").writeTo(run.machine, kPackageFolder);
  SetupState state;
  state.programFile = kSetupProgram;
  state.workFolder = run.machine.createPrivateFolder().value_or("");
  EXPECT_EQ(runSilently(run.machine, state, {}).exitCode, ExitCode::done);
  EXPECT_EQ(run.machine.fileContent(kOtherFolder + "\\app.exe"), "MZ 2.0");
  EXPECT_FALSE(run.machine.folderExists(kApp));
}

}  // namespace
}  // namespace qm::setup::testing
