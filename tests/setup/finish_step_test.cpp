#include "setup/finish_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::MessageIcon;
using platform::Operation;
using platform::OwnerWindow;
using platform::ShellLink;
using platform::ShellOpenCall;

const std::string kApp = kInstallFolder;
const std::string kUninstall = kApp + "Uninstall\\";
const std::string kMenuFolder = std::string(kStartMenu) + "\\Моя компания\\";
// The installation's entry in the list of installed programs, for a standard user.
const std::string kEntryLine =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт\\ : "
    "(весь раздел)";

// The program, a desktop and a start-menu shortcut held back, removal support with its folder
// inside the installation folder and its shortcut in the start menu.
TestPackage packageWithUninstaller() {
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

// The install log, then the folders the installation made.
std::string removalListBytes(const std::vector<std::string>& lines,
                             const std::vector<std::string>& createdFolders) {
  std::string bytes;
  for (const std::string& line : lines) bytes += text::toCp1251(line) + "\r\n";
  for (const std::string& folder : createdFolders) bytes += text::toCp1251(folder) + "\r\n";
  return bytes;
}

TEST(FinishStep, MakesTheAgreedShortcutsStartsTheProgramAndLeavesTheUninstaller) {
  SetupMachine run;
  run.machine.addFile("C:\\Package\\setup_bk.jpg", "background");
  run.machine.addFile("C:\\Package\\setup.bmp", "picture");
  run.state.wizardWindow = OwnerWindow{7};
  run.installPackage(packageWithUninstaller());
  run.state.installPages.menuShortcuts.ticked = false;  // the user's choice on the finish page
  run.finish();

  EXPECT_EQ(run.machine.readShellLink(std::string(kDesktop) + "\\App.lnk"),
            (ShellLink{kApp + "app.exe", "", kApp, ""}));
  EXPECT_FALSE(run.machine.fileExists(kMenuFolder + "App.lnk"));
  EXPECT_EQ(run.machine.shellOpenCalls(),
            std::vector<ShellOpenCall>{(ShellOpenCall{kApp + "app.exe", OwnerWindow{7}})});

  EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.exe"), kSetupProgramBytes);
  EXPECT_EQ(run.machine.fileContent(kUninstall + "setup_bk.jpg"), "background");
  EXPECT_EQ(run.machine.fileContent(kUninstall + "setup.bmp"), "picture");
  EXPECT_EQ(run.machine.readShellLink(kMenuFolder + "Удалить программу.lnk"),
            (ShellLink{kUninstall + "Uninstall.exe", "", kUninstall, ""}));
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
  EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.info"), removalListBytes(log, folders));
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 1);
}

TEST(FinishStep, WhatTheFlagsAndSettingsLeaveOut) {
  struct Case {
    const char* name;
    std::function<void(TestPackage&)> shape;
    std::function<void(SetupMachine&)> before;
    std::vector<std::string> finishLines;  // the lines the finish step adds to the log
    std::vector<ShellOpenCall> started;
  };
  const std::string desktopApp = std::string(kDesktop) + "\\app.exe";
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
    if (c.before) c.before(run);
    const std::size_t installLines = run.state.installLog.size();
    run.finish();
    const std::vector<std::string> added(run.state.installLog.begin() + installLines,
                                         run.state.installLog.end());
    EXPECT_EQ(added, c.finishLines);
    EXPECT_EQ(run.machine.shellOpenCalls(), c.started);
    EXPECT_EQ(run.ui.programEnds, 1);
    if (c.finishLines.empty()) {
      EXPECT_FALSE(run.machine.fileExists(kUninstall + "Uninstall.info"));
    } else {
      EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.info"),
                removalListBytes(run.state.installLog, run.state.createdFolders));
    }
    const std::string uninstallShortcut = kMenuFolder + "Удалить программу.lnk";
    EXPECT_EQ(run.machine.fileExists(uninstallShortcut),
              std::find(added.begin(), added.end(), uninstallShortcut) != added.end());
  }
}

TEST(FinishStep, AnUninstallerThatCannotBeCopiedIsReported) {
  SetupMachine run;
  run.installPackage(packageWithUninstaller());
  run.machine.failOn(Operation::CopyFile, kUninstall + "Uninstall.exe");
  run.finish();
  EXPECT_EQ(run.ui.messages,
            std::vector<ShownMessage>{errorBox(
                "Программу удаления невозможно скопировать в указанную папку, автоматическое "
                "удаление будет невозможно.")});
  EXPECT_EQ(run.machine.dumpFiles(kUninstall), kUninstall + "\n");
}

TEST(FinishStep, ARemovalListThatCannotBeSavedIsReported) {
  SetupMachine run;
  run.installPackage(packageWithUninstaller());
  run.machine.failOn(Operation::OpenForWriting, kUninstall + "Uninstall.info.qm-new");
  run.finish();
  EXPECT_TRUE(run.machine.fileExists(kUninstall + "Uninstall.exe"));
  EXPECT_FALSE(run.machine.fileExists(kUninstall + "Uninstall.info"));
  EXPECT_EQ(run.ui.messages,
            std::vector<ShownMessage>{errorBox("Не удалось записать файл «" + kUninstall +
                                               "Uninstall.info», автоматическое удаление будет "
                                               "невозможно.")});
  EXPECT_EQ(run.ui.programEnds, 1);
}

TEST(FinishStep, AnUninstallShortcutTheShellDidNotWriteIsNoItem) {
  SetupMachine run;
  run.installPackage(packageWithUninstaller());
  run.machine.failOn(Operation::CreateShellLink, kMenuFolder + "Удалить программу.lnk");
  run.finish();
  EXPECT_FALSE(run.machine.fileExists(kMenuFolder + "Удалить программу.lnk"));
  const std::vector<std::string>& log = run.state.installLog;
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Ошибка:" + kMenuFolder + "Удалить программу.lnk");
  EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.info"),
            removalListBytes(log, run.state.createdFolders));
}

TEST(FinishStep, AfterACancelOnlyTheUninstallerIsPlaced) {
  SetupMachine run;
  TestPackage package = packageWithUninstaller();
  package.file("bin\\locked.dll", "l").file("bin\\more.dll", "m");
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
  EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.info"),
            removalListBytes(run.state.installLog, run.state.createdFolders));
}

// A cancel that took everything away leaves no uninstaller, no shortcut to it and no list for a
// program that is not there.
TEST(FinishStep, AfterACancelThatRemovedEverythingNothingIsPlaced) {
  SetupMachine run;
  run.machine.addFile("C:\\Package\\setup_bk.jpg", "background");
  TestPackage package = packageWithUninstaller();
  package.file("bin\\more.dll", "m");
  package.writeTo(run.machine, kPackageFolder);
  const std::string filesBefore = run.machine.dumpFiles("C:\\");
  run.ui.onPump = [&](int pump) {
    if (pump != 2) return;
    run.ui.yesNoAnswers.push_back(true);
    run.cancel();
  };
  ASSERT_TRUE(run.startHere());
  run.leaveWelcomePage();
  run.state.installProgress.setMaximum(1000);
  run.install();
  ASSERT_TRUE(run.state.installLog.empty());
  run.finish();
  EXPECT_TRUE(run.state.installLog.empty());
  EXPECT_EQ(run.machine.dumpFiles("C:\\"), filesBefore);
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 1);
}

}  // namespace
}  // namespace qm::setup::testing
