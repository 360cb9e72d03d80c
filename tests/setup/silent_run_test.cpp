/*
 * Runs runSilently on in-memory machines and checks the exit code, the log lines and what is left
 * on the disk and in the registry. A SetupMachine supplies the machine and the state; a test
 * writes a package or places a removal list there, and the state's program file then decides
 * between installing and removing. The first test takes one machine through both jobs, the table
 * test maps failures to exit codes, and the last compares dumps from before and after a failed
 * run. Faults and locks have to be in place before runSilently, since that one call does the whole
 * job.
 */
#include "setup/silent_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "setup/removal.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::Operation;
using platform::RegistryRoot;
using platform::ShellLink;

// Spaces and Cyrillic letters on purpose, so that the folder passes through options, links and
// logs as a user may type it. It has no closing backslash, as the run gets it; kApp adds one for
// building paths and is also the shortcut's expected working folder.
const std::string kChosenFolder = "C:\\Программы и данные\\My App";
const std::string kApp = kChosenFolder + "\\";
const std::string kUninstall = kApp + "Uninstall\\";
const std::string kMenuFolder = std::string(kStartMenu) + "\\Моя компания\\";

// Everything a silent run must decide on its own: a licence, a description, shortcuts that ask
// for consent, a program to start after asking, removal support and a registry value.
TestPackage fullPackage() {
  // Starts as the default package, and the settings below add one decision each. The uninstall and
  // menu folders end in a backslash, and "%Start Menu%" must come out as kStartMenu, which makes
  // kMenuFolder the expected place.
  TestPackage package;
  package.setting(Setting::Licence) = "Лицензия";
  package.setting(Setting::Description) = "Описание";
  package.setting(Setting::Flags) =
      flagsText({Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmDesktopShortcuts,
                 Flag::ConfirmStartMenuShortcuts, Flag::RunProgram, Flag::ConfirmRunProgram});
  package.setting(Setting::ProgramToStart) = "app.exe";
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\Моя компания\\";
  package.file("app.exe", "MZ app")
      .shortcut("app.exe", "App.lnk", "%Desktop%\\")
      .shortcut("app.exe", "App.lnk", "%Start Menu%\\Моя компания\\")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("1", "Путь", "x");
  return package;
}

TEST(SilentRun, InstallsWithEveryDefaultAndRemovesEverythingAgain) {
  SetupMachine run;
  fullPackage().writeTo(run.machine, kPackageFolder);

  // The options are the chosen folder and the log file; std::nullopt for either means that it was
  // not given.
  const SilentOutcome installed =
      runSilently(run.machine, run.state, {kChosenFolder, std::string("install log.txt")});

  EXPECT_EQ(installed.exitCode, ExitCode::done);
  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), "MZ app");
  // The consent options keep their tick; the program is not started.
  EXPECT_EQ(run.machine.readShellLink(std::string(kDesktop) + "\\App.lnk"),
            (ShellLink{kApp + "app.exe", "", kApp, ""}));
  EXPECT_TRUE(run.machine.fileExists(kMenuFolder + "App.lnk"));
  EXPECT_TRUE(run.machine.shellOpenCalls().empty());
  EXPECT_TRUE(run.machine.messageBoxes().empty());
  EXPECT_EQ(run.machine.fileContent(kUninstall + "Uninstall.exe"), kSetupProgramBytes);
  EXPECT_TRUE(run.machine.fileExists(kUninstall + "Uninstall.info"));
  ASSERT_FALSE(installed.logLines.empty());
  // After a clean installation the outcome's lines are the install log itself, so the file on
  // disk, the outcome and the state can be checked against one another.
  EXPECT_EQ(installed.logLines, run.state.installLog);
  // A relative log file counts from the folder the program was started in.
  EXPECT_EQ(run.machine.fileContent("C:\\Downloads\\install log.txt"),
            logFileText(installed.logLines));

  // The uninstaller, started in its own folder.
  run.machine.setCurrentFolder(kUninstall);
  // The uninstaller is a new process, so it gets an empty state and must find what to remove from
  // its list and entry alone. Its program file is what makes this second run a removal.
  SetupState removalState;
  removalState.programFile = kUninstall + "Uninstall.exe";
  const SilentOutcome removed =
      runSilently(run.machine, removalState, {std::nullopt, std::string("report.txt")});
  EXPECT_EQ(removed.exitCode, ExitCode::done);
  EXPECT_FALSE(run.machine.fileExists(kApp + "app.exe"));
  EXPECT_FALSE(run.machine.fileExists(std::string(kDesktop) + "\\App.lnk"));
  EXPECT_FALSE(run.machine.fileExists(kMenuFolder + "App.lnk"));
  EXPECT_FALSE(run.machine.valueExists(RegistryRoot::CurrentUser, "Software\\Vendor", "Путь"));
  // The removal's lines are a report of what went, each opening with kRemoved, unlike the bare
  // paths that an installation logs.
  for (const std::string& line : removed.logLines) EXPECT_TRUE(line.starts_with(kRemoved)) << line;
  EXPECT_EQ(run.machine.fileContent(kUninstall + "report.txt"), logFileText(removed.logLines));
}

TEST(SilentRun, TheLogIsUtf8WithAByteOrderMarkAndTheMessagesBehindTheLines) {
  EXPECT_EQ(logFileText({}), "\xEF\xBB\xBF");
  // The mark is a literal of its own because a hex escape takes in all the hex digits that follow:
  // joined to the path, "\xBF" and the "C" of "C:" would be read as one escape.
  EXPECT_EQ(logFileText({"C:\\Программа\\a.exe", "Ошибка: нет места"}),
            "\xEF\xBB\xBF" "C:\\Программа\\a.exe\r\nОшибка: нет места\r\n");

  SetupMachine run;
  // 6.1 is Windows 7, which this package does not accept, so the run ends at the system check.
  run.machine.setOsVersion({6, 1});
  TestPackage package;  // Windows XP only
  package.writeTo(run.machine, kPackageFolder);
  const SilentOutcome outcome = runSilently(run.machine, run.state, {std::nullopt, std::string("s.log")});
  EXPECT_EQ(outcome.exitCode, ExitCode::refused);
  // The text is the one the wizard shows in its error box, with "Ошибка: " put before it, and it
  // is the log's one line.
  const std::vector<std::string> expected = {
      "Ошибка: Ваша операционная система не поддерживается этой программой, установка прервана!"};
  EXPECT_EQ(outcome.logLines, expected);
  // A refused run still writes its log, in the folder that the program was started from.
  EXPECT_EQ(run.machine.fileContent("C:\\Downloads\\s.log"), logFileText(expected));
}

TEST(SilentRun, ExitCodeTellsRefusedFromFinishedWithErrors) {
  // One machine and the code its run must end with. prepare gets a fresh machine and does
  // everything up to the run: files, faults and, for a removal, the change of program file.
  struct Case {
    const char* name;
    std::function<void(SetupMachine&)> prepare;
    ExitCode expected;
  };
  // The order of the two files matters: a.txt is written before b.txt, so a fault on b.txt leaves
  // a.txt for the rollback to take away.
  const auto withPackage = [](SetupMachine& run) {
    TestPackage package;
    package.file("a.txt", "A").file("b.txt", "B");
    package.writeTo(run.machine, kPackageFolder);
  };
  const Case cases[] = {
      {"a clean installation", withPackage, ExitCode::done},
      {"no package in the folder", [](SetupMachine&) {}, ExitCode::refused},
      {"too little free space",
       [&](SetupMachine& run) {
         withPackage(run);
         // The package needs two bytes, "A" and "B", so one free byte is one too few.
         run.machine.setFreeSpace('C', 1);
       },
       ExitCode::refused},
      {"one file cannot be written: everything goes back",
       [&](SetupMachine& run) {
         withPackage(run);
         run.machine.failOn(Operation::OpenForWriting, "C:\\Program Files\\App\\b.txt");
       },
       ExitCode::failedAndRolledBack},
      {"one file cannot be written, nor the one before taken away",
       [&](SetupMachine& run) {
         withPackage(run);
         run.machine.failOn(Operation::OpenForWriting, "C:\\Program Files\\App\\b.txt");
         // The rollback now fails as well and a.txt stays behind. That is no longer "everything
         // undone", so the code changes from failedAndRolledBack to finishedWithErrors.
         run.machine.failOn(Operation::DeleteFile, "C:\\Program Files\\App\\a.txt");
       },
       ExitCode::finishedWithErrors},
      {"the log cannot be written",
       [&](SetupMachine& run) {
         withPackage(run);
         // The installation itself succeeds here; a log that was asked for and cannot be written
         // is enough to lose the clean exit code.
         run.machine.failOn(Operation::OpenForWriting, "C:\\Downloads\\setup.log");
       },
       ExitCode::finishedWithErrors},
      {"a removal list that cannot be read",
       [](SetupMachine& run) {
         // Also makes Uninstall.exe the state's program file, which turns the case into a removal.
         run.placeRemovalList({"C:\\App\\a.exe"});
         run.machine.failOn(Operation::ReadBytes, "C:\\Package\\Uninstall.info");
       },
       ExitCode::refused},
      {"a package naming a place outside its folders",
       [](SetupMachine& run) {
         TestPackage package;
         package.file("a.txt", "A").file("..\\..\\Victim\\x.txt", "X");
         package.writeTo(run.machine, kPackageFolder);
       },
       ExitCode::refused},
      {"a removal list naming the Windows folder",
       [](SetupMachine& run) {
         // The digest in the entry covers both lines, so the list is accepted as a whole. The
         // Windows folder then counts as an item that failed, which gives finishedWithErrors and
         // not refused.
         run.placeRemovalList({"C:\\App\\a.exe", "C:\\WINDOWS"});
         run.machine.addFile("C:\\App\\a.exe", "A");
       },
       ExitCode::finishedWithErrors},
      {"a listed file that cannot be deleted",
       [](SetupMachine& run) {
         run.placeRemovalList({"C:\\App\\a.exe"});
         run.machine.addFile("C:\\App\\a.exe", "A");
         run.machine.failOn(Operation::DeleteFile, "C:\\App\\a.exe");
       },
       ExitCode::finishedWithErrors},
      // A list lying beside setup.exe is no job for it: the package there is installed.
      {"a removal list planted beside the package",
       [&](SetupMachine& run) {
         withPackage(run);
         run.machine.addFile("C:\\App\\victim.txt", "V");
         run.machine.addFile("C:\\Package\\Uninstall.info", "C:\\App\\victim.txt\r\n");
       },
       ExitCode::done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    c.prepare(run);
    // No folder is given, so the package goes to its default one, C:\Program Files\App, where the
    // faults above are set.
    EXPECT_EQ(runSilently(run.machine, run.state, {std::nullopt, std::string("setup.log")}).exitCode,
              c.expected);
    EXPECT_TRUE(run.machine.messageBoxes().empty());
    // Compared as a string_view because == on two character pointers would compare addresses, not
    // text.
    if (std::string_view(c.name) == "a removal list planted beside the package") {
      EXPECT_EQ(run.machine.fileContent("C:\\App\\victim.txt"), "V");
      EXPECT_EQ(run.machine.fileContent("C:\\Program Files\\App\\a.txt"), "A");
    }
  }
}

// A silent run installs all or nothing. Here the user's own shortcut on the desktop is held open
// by another program, so the consented desktop shortcut cannot take its place: the run stops
// there, puts back the user's file and value that it had replaced (contents, marks, type), takes
// away everything it wrote, and ends with 3 and the reason in its log.
TEST(SilentRun, AFailedItemPutsEverythingBackAndExitsWithThree) {
  SetupMachine run;
  fullPackage().writeTo(run.machine, kPackageFolder);
  run.machine.addFile(kApp + "app.exe", "the user's own", platform::FileAttributes{true, true, false});
  run.machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Путь",
                               platform::RegistryValue::expandString("%ProgramFiles%\\Old"));
  run.machine.addFile(std::string(kDesktop) + "\\App.lnk", "the user's shortcut");
  // Taken once the user's own items are in place, so that equality later means they are back as
  // well as that nothing new is left.
  const std::string filesBefore = run.machine.dumpFiles("C:\\") ;
  const std::string registryBefore = run.machine.dumpRegistry();
  // The open reader is what blocks the shortcut, so it has to live until runSilently has returned.
  const std::unique_ptr<platform::ByteReader> held =
      run.machine.openForReading(std::string(kDesktop) + "\\App.lnk");

  const SilentOutcome outcome = runSilently(run.machine, run.state, {kChosenFolder, std::nullopt});

  EXPECT_EQ(outcome.exitCode, ExitCode::failedAndRolledBack);
  EXPECT_EQ(run.machine.dumpFiles("C:\\"), filesBefore);
  // The file dump lists paths, so the contents need a check of their own.
  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), "the user's own");
  EXPECT_EQ(run.machine.dumpRegistry(), registryBefore);
  EXPECT_EQ(outcome.logLines,
            std::vector<std::string>{"Ошибка: Не удалось установить «" + std::string(kDesktop) +
                                     "\\App.lnk». Установка прервана, все сделанные изменения отменены."});
}

}  // namespace
}  // namespace qm::setup::testing
