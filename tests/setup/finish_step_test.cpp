/*
 * Runs whole installations on a simulated machine and checks what the finish step adds, leaves out
 * or takes back. The tests shape a package, install it, change ticks or inject failures, call
 * finish, then compare files, shortcuts, registry values and program starts with exact
 * expectations. The link between the two phases is the install log in the run's state:
 * installation writes its lines first, finish appends its own, and the removal list on disk must
 * divide the same lines correctly. Anything that only finish should meet therefore has to be set
 * up after the installation and before finish.
 */
#include "setup/finish_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "base/text.h"
#include "setup/removal_list.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::MessageIcon;
using platform::Operation;
using platform::OwnerWindow;
using platform::ShellLink;
using platform::ShellOpenCall;

// Ends with a backslash, so paths are made by plain appending, and the folders compared with
// createdFolders carry the separator too.
const std::string kApp = kInstallFolder;
const std::string kUninstall = kApp + "Uninstall\\";
// The start-menu constant has no trailing backslash, unlike kApp, so the separator is added here.
const std::string kMenuFolder = std::string(kStartMenu) + "\\Моя компания\\";
// The installation's entry in the list of installed programs, for a standard user.
const std::string kEntryLine =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт\\ : "
    "(весь раздел)";

// The program, a desktop and a start-menu shortcut held back, removal support with its folder
// inside the installation folder and its shortcut in the start menu.
TestPackage packageWithUninstaller() {
  // With the two shortcut confirm flags set, installation makes neither App.lnk; finish makes
  // those whose tick is still on. Both ticks are on unless a test clears them. Without these flags
  // the shortcuts belong to the installation, and finish logs nothing for them.
  TestPackage package;
  package.setting(Setting::Flags) =
      flagsText({Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmDesktopShortcuts,
                 Flag::ConfirmStartMenuShortcuts, Flag::RunProgram, Flag::ConfirmRunProgram});
  package.setting(Setting::ProgramToStart) = "app.exe";
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\Моя компания\\";
  package.file("app.exe", "MZ app")
      .shortcut("app.exe", "App.lnk", "%Desktop%\\")
      .shortcut("app.exe", "App.lnk", "%Start Menu%\\Моя компания\\", "", "Программа");
  return package;
}

// The key the entry of a standard user goes below, missing on a new machine.
const std::string kEntriesKeyLine =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The removal list the finish step left: the install log's lines, of which the finish step's
// own are the uninstaller's items, and the folders and keys the installation made.
void expectListOfTheRun(SetupMachine& run, std::size_t ownFrom) {
  // The list is read back from the machine's disk, so this checks what was really written and not
  // what finish held in memory.
  const RemovalList list = readRemovalList(run.machine, kUninstall + "Uninstall.info");
  const std::vector<std::string>& log = run.state.installLog;
  std::vector<std::string> items;
  std::vector<std::string> own;
  for (std::size_t index = 0; index < log.size(); ++index) {
    // ownFrom is the log's length before finish ran. Lines from there on are the uninstaller's,
    // except failures and the held-back App.lnk shortcuts, which belong to the program. With the
    // log app.exe, App.lnk, Uninstall.exe, entry, Uninstall.info and ownFrom 1, the first two go
    // to items and the last three to own.
    const bool finishItem = index >= ownFrom && !log[index].starts_with("Ошибка:") &&
                            log[index].find("App.lnk") == std::string::npos;
    (finishItem ? own : items).push_back(log[index]);
  }
  EXPECT_EQ(list.logLines, items);
  EXPECT_EQ(list.ownItems, own);
  EXPECT_EQ(list.createdFolders, run.state.createdFolders);
  // Only the parent key counts as created. The entry's own key is covered by its "(весь раздел)"
  // line among the uninstaller's items.
  EXPECT_EQ(list.createdKeys, std::vector<std::string>{kEntriesKeyLine});
  EXPECT_TRUE(removalListMatchesEntry(
      run.machine, {platform::RegistryRoot::CurrentUser, kTestEntryKey}, list.digest));
}

TEST(FinishStep, MakesTheAgreedShortcutsStartsTheProgramAndLeavesTheUninstaller) {
  SetupMachine run;
  // The pictures lie beside the package and are not part of it, so installation logs no line for
  // them; finish copies them into the uninstaller's folder.
  run.machine.addFile("C:\\Package\\setup_bk.jpg", "background");
  run.machine.addFile("C:\\Package\\setup.bmp", "picture");
  // An arbitrary handle other than None, so the check of the start call shows that the wizard's
  // window is passed on as owner.
  run.state.wizardWindow = OwnerWindow{7};
  run.installPackage(packageWithUninstaller());
  run.state.installPages.menuShortcuts.ticked = false;  // the user's choice on the finish page
  run.finish();

  EXPECT_EQ(run.machine.readShellLink(std::string(kDesktop) + "\\App.lnk"),
            (ShellLink{kApp + "app.exe", "", kApp, ""}));
  // The folder itself does exist by now, because the uninstall shortcut is placed in it; only the
  // unticked shortcut must be missing.
  EXPECT_FALSE(run.machine.fileExists(kMenuFolder + "App.lnk"));
  // Comparing the complete list of calls also rules out a second start.
  EXPECT_EQ(run.machine.shellOpenCalls(),
            std::vector<ShellOpenCall>{(ShellOpenCall{kApp + "app.exe", OwnerWindow{7}})});

  // The uninstaller is a copy of the setup program under another name, hence the same bytes.
  EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.exe"), kSetupProgramBytes);
  EXPECT_EQ(run.machine.fileContent(kUninstall + "setup_bk.jpg"), "background");
  EXPECT_EQ(run.machine.fileContent(kUninstall + "setup.bmp"), "picture");
  EXPECT_EQ(run.machine.readShellLink(kMenuFolder + "Удалить программу.lnk"),
            (ShellLink{kUninstall + "Uninstall.exe", "", kUninstall, ""}));
  // The order is part of the check: the installed file, the agreed shortcut, then the
  // uninstaller's items, with the list's own file last. The split below relies on it.
  const std::vector<std::string> log = {
      kApp + "app.exe",
      std::string(kDesktop) + "\\App.lnk",
      kUninstall + "setup_bk.jpg",
      kUninstall + "setup.bmp",
      kUninstall + "Uninstall.exe",
      kMenuFolder + "Удалить программу.lnk",
      kEntryLine,
      kUninstall + "Uninstall.info",
  };
  EXPECT_EQ(run.state.installLog, log);
  // The installation folder, the uninstaller's and the start-menu folder of its shortcut were
  // all missing; the desktop was there.
  const std::vector<std::string> folders = {kApp, kUninstall, kMenuFolder};
  EXPECT_EQ(run.state.createdFolders, folders);
  const RemovalList list = readRemovalList(run.machine, kUninstall + "Uninstall.info");
  // Of the eight lines, the first two are the program's and the other six the uninstaller's.
  EXPECT_EQ(list.logLines, (std::vector<std::string>(log.begin(), log.begin() + 2)));
  EXPECT_EQ(list.ownItems, (std::vector<std::string>(log.begin() + 2, log.end())));
  EXPECT_EQ(list.createdFolders, folders);
  EXPECT_EQ(list.createdKeys, std::vector<std::string>{kEntriesKeyLine});
  // The entry names the folder that holds the uninstaller, and keeps the installation folder
  // for the next installation of the product.
  const auto entryValue = [&](const char* name) {
    return run.machine.readString(platform::RegistryRoot::CurrentUser, kTestEntryKey, name);
  };
  // Registry folder values carry no trailing backslash, so it is left off here and cut from kApp
  // in the next check.
  EXPECT_EQ(entryValue("InstallLocation"), kApp + "Uninstall");
  EXPECT_EQ(entryValue("QuillmakerInstallFolder"), kApp.substr(0, kApp.size() - 1));
  // The entry stores the digest of the list file, which ties the two together: a list that was
  // changed or replaced no longer matches its entry.
  EXPECT_EQ(entryValue("RemovalListSha256"), hexText(list.digest));
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 1);
}

TEST(FinishStep, WhatTheFlagsAndSettingsLeaveOut) {
  struct Case {
    const char* name;
    // Alters the package before it is installed, whereas the next member acts between installation
    // and finish and may be empty.
    std::function<void(TestPackage&)> shape;
    std::function<void(SetupMachine&)> before;
    std::vector<std::string> finishLines;  // the lines the finish step adds to the log
    std::vector<ShellOpenCall> started;
  };
  const std::string desktopApp = std::string(kDesktop) + "\\app.exe";
  // In the first case setup.jpg is present without setup_bk.jpg, and no picture line is expected.
  // The second drops the Uninstall flag and both shortcut confirm flags, so finish has nothing to
  // log and only starts the program, here from the desktop.
  const Case cases[] = {
      {"no uninstall shortcut, no background picture",
       [](TestPackage& package) { package.setting(Setting::UninstallShortcutFolder).clear(); },
       [](SetupMachine& run) {
         run.machine.addFile("C:\\Package\\setup.jpg", "picture");
         run.state.installPages.desktopShortcuts.ticked = false;
       },
       {kMenuFolder + "App.lnk", kUninstall + "Uninstall.exe", kEntryLine,
        kUninstall + "Uninstall.info"},
       {{kApp + "app.exe", OwnerWindow::None}}},
      {"program started without being offered, from its folder token",
       [](TestPackage& package) {
         package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::RunProgram});
         package.setting(Setting::ProgramToStart) = "%Desktop%\\app.exe";
         package.file("%Desktop%\\app.exe", "MZ");
       },
       {},
       {},
       {{desktopApp, OwnerWindow::None}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    TestPackage package = packageWithUninstaller();
    c.shape(package);
    run.installPackage(package);
    // Calling an empty std::function would throw, and the second case has none.
    if (c.before) c.before(run);
    // Must be taken before finish, as it marks where finish's lines begin.
    const std::size_t installLines = run.state.installLog.size();
    run.finish();
    const std::vector<std::string> added(run.state.installLog.begin() + installLines,
                                         run.state.installLog.end());
    EXPECT_EQ(added, c.finishLines);
    EXPECT_EQ(run.machine.shellOpenCalls(), c.started);
    EXPECT_EQ(run.ui.programEnds, 1);
    // No lines from finish means no uninstaller, so there is no list to compare, only its absence
    // to check.
    if (c.finishLines.empty()) {
      EXPECT_FALSE(run.machine.fileExists(kUninstall + "Uninstall.info"));
    } else {
      expectListOfTheRun(run, installLines);
    }
    const std::string uninstallShortcut = kMenuFolder + "Удалить программу.lnk";
    // The shortcut file must exist exactly when the log names it.
    EXPECT_EQ(run.machine.fileExists(uninstallShortcut),
              std::find(added.begin(), added.end(), uninstallShortcut) != added.end());
  }
}

// An installation that cannot leave its uninstaller and list (a full disk, a folder it may not
// write) is rolled back rather than left with items nothing can remove: no truncated
// Uninstall.exe, no values, no shortcut to a missing file, and the program is not started.
TEST(FinishStep, WhatCannotLeaveItsUninstallerIsRolledBack) {
  struct Case {
    const char* name;
    platform::Operation operation;
    std::string path;
    std::string message;
  };
  // The three failures strike at successive stages: copying the program, writing the list, writing
  // the entry. The list is written under the temporary name ending in .qm-new, so the failure is
  // set on that path while the message names the final file.
  const Case cases[] = {
      {"the uninstaller not copied", Operation::CopyFile, kUninstall + "Uninstall.exe",
       "Программу удаления невозможно скопировать в указанную папку"},
      {"the list not written", Operation::OpenForWriting, kUninstall + "Uninstall.info.qm-new",
       "Не удалось записать файл «" + kUninstall + "Uninstall.info»"},
      {"the entry not written", Operation::WriteString,
       "HKEY_CURRENT_USER\\" + std::string(kTestEntryKey),
       "Не удалось записать сведения об установке в список установленных программ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    TestPackage package = packageWithUninstaller();
    package.key("HKEY_CURRENT_USER\\Software\\Vendor\\").value("string", "v", "x");
    // Taken before the installation, so the later comparison covers the files of both phases.
    const std::string filesBefore = run.machine.dumpFiles("C:\\Program Files");
    run.installPackage(package);
    // Set after the installation so that it succeeds and only finish meets the failure.
    run.machine.failOn(c.operation, c.path);
    run.finish();
    EXPECT_EQ(run.ui.messages,
              std::vector<ShownMessage>{errorBox(c.message + ". Установка прервана, все сделанные изменения отменены.")});
    EXPECT_EQ(run.machine.dumpFiles("C:\\Program Files"), filesBefore);
    EXPECT_FALSE(run.machine.fileExists(std::string(kDesktop) + "\\App.lnk"));
    EXPECT_FALSE(run.machine.folderExists(kMenuFolder));
    // This key was made by the package during installation, which shows that the rollback reaches
    // back beyond finish's own work.
    EXPECT_FALSE(run.machine.keyExists(platform::RegistryRoot::CurrentUser, "Software\\Vendor"));
    EXPECT_FALSE(run.machine.keyExists(platform::RegistryRoot::CurrentUser, kTestEntryKey));
    EXPECT_TRUE(run.machine.shellOpenCalls().empty());
    // Stops here on an empty value, because the next line dereferences it.
    ASSERT_TRUE(run.state.failure);
    EXPECT_TRUE(run.state.failure->machineAsBefore);
    EXPECT_EQ(run.ui.programEnds, 1);
  }
}

TEST(FinishStep, AnUninstallShortcutTheShellDidNotWriteIsNoItem) {
  SetupMachine run;
  run.installPackage(packageWithUninstaller());
  // Unlike a failed copy, list or entry, a failed shortcut does not undo the installation; it only
  // leaves an error line in the log.
  run.machine.failOn(Operation::CreateShellLink, kMenuFolder + "Удалить программу.lnk");
  run.finish();
  EXPECT_FALSE(run.machine.fileExists(kMenuFolder + "Удалить программу.lnk"));
  const std::vector<std::string>& log = run.state.installLog;
  // Guards the index below, since size() is unsigned and would wrap around. The entry and the list
  // are logged after the shortcut, so its error line is third from the end.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Ошибка:" + kMenuFolder + "Удалить программу.lnk");
  const RemovalList list = readRemovalList(run.machine, kUninstall + "Uninstall.info");
  EXPECT_NE(std::find(list.logLines.begin(), list.logLines.end(), log[log.size() - 3]), list.logLines.end());
  EXPECT_EQ(list.ownItems, (std::vector<std::string>{kUninstall + "Uninstall.exe", kEntryLine,
                                                     kUninstall + "Uninstall.info"}));
}

TEST(FinishStep, AfterACancelOnlyTheUninstallerIsPlaced) {
  SetupMachine run;
  TestPackage package = packageWithUninstaller();
  package.file("bin\\locked.dll", "l").file("bin\\more.dll", "m");
  // The cancel comes in the middle of the installation, at the second pump. The file that cannot
  // be deleted survives the undo, so something is left to uninstall. The yes is queued first
  // because the cancel asks for confirmation.
  run.ui.onPump = [&](int pump) {
    if (pump != 2) return;
    run.machine.failOn(Operation::DeleteFile, kApp + "bin\\locked.dll");
    run.ui.yesNoAnswers.push_back(true);
    run.cancel();
  };
  run.installPackage(package);
  run.finish();
  EXPECT_FALSE(run.machine.fileExists(std::string(kDesktop) + "\\App.lnk"));
  EXPECT_TRUE(run.machine.shellOpenCalls().empty());
  EXPECT_EQ(run.state.installLog,
            (std::vector<std::string>{kApp + "bin\\locked.dll", kUninstall + "Uninstall.exe",
                                      kMenuFolder + "Удалить программу.lnk", kEntryLine,
                                      kUninstall + "Uninstall.info"}));
  // One line, the locked file's, precedes those of finish.
  expectListOfTheRun(run, 1);
}

// A cancel that took everything away leaves no uninstaller, no shortcut to it and no list for a
// program that is not there.
TEST(FinishStep, AfterACancelThatRemovedEverythingNothingIsPlaced) {
  SetupMachine run;
  run.machine.addFile("C:\\Package\\setup_bk.jpg", "background");
  TestPackage package = packageWithUninstaller();
  package.file("bin\\more.dll", "m");
  package.writeTo(run.machine, kPackageFolder);
  // Taken after the package is written, since the dump covers the whole drive, package folder
  // included.
  const std::string filesBefore = run.machine.dumpFiles("C:\\");
  run.ui.onPump = [&](int pump) {
    if (pump != 2) return;
    run.ui.yesNoAnswers.push_back(true);
    run.cancel();
  };
  // The steps are called one by one here because the dump has to fall between writing the package
  // and installing it.
  ASSERT_TRUE(run.startHere());
  run.leaveWelcomePage();
  run.state.installProgress.setMaximum(1000);
  run.install();
  // The precondition of this test: with a line left over, finish would rightly place the
  // uninstaller.
  ASSERT_TRUE(run.state.installLog.empty());
  run.finish();
  EXPECT_TRUE(run.state.installLog.empty());
  EXPECT_EQ(run.machine.dumpFiles("C:\\"), filesBefore);
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 1);
}

}  // namespace
}  // namespace qm::setup::testing
