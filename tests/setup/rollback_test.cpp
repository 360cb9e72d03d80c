// The cancel of the install page, arriving through the pump at every point where the install
// step lets window messages through.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::FileAttributes;
using platform::MessageIcon;
using platform::Operation;
using platform::RegistryRoot;
using platform::RegistryValue;

// Files in two subfolders, a shortcut made during the step, a file on the desktop (outside the
// installation folder), one directly in the installation folder, then three values. The step
// lets messages through after each of the five files and each of the three values.
TestPackage cancellablePackage() {
  // The shortcut comes third, between files and ahead of the values, and gives no pump of its own.
  // A full run therefore pumps 5 + 3 = 8 times but logs 5 + 1 + 3 = 9 lines, and both numbers are
  // relied on below. Adding an item here means changing them too.
  TestPackage package;
  package.setting(Setting::Compression) = "Максимум";
  package.file("bin\\a.exe", "MZ a")
      .file("doc\\readme.txt", "readme")
      .shortcut("bin\\a.exe", "A.lnk", "Ярлыки\\")
      .file("%Desktop%\\Прочти.txt", "desktop")
      .file("top.txt", "top")
      .file("bin\\b.dll", "MZ b")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\App\\")
      .value("string", "Путь", "C:\\App")
      .value("dword", "Число", "7")
      .value("string", "Имя", "Программа");
  return package;
}

// Splits a dump into lines that compare without regard to order. A multiset rather than a set
// keeps repeated lines, so a line that appears twice on one side and once on the other still
// counts as a difference.
std::multiset<std::string> linesOf(const std::string& dump) {
  std::multiset<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// What the machine holds besides the package, and must hold again after the cancel.
void furnish(platform::MemorySystem& machine) {
  // A second program beside the installation folder, under the same parent: a cancel that cleared
  // the parent folder would lose it.
  machine.addFile("C:\\Program Files\\Other\\keep.txt", "keep");
  machine.addFolder(std::string(kDesktop) + "\\Старое");
  // The attribute mark on this desktop file is there to be noticed missing, should the cancel
  // reset attributes on files it did not write.
  machine.addFile(std::string(kDesktop) + "\\old.txt", "old", FileAttributes{false, true, false});
  // This value sits in the very key the package writes to, so the cancel has to delete its own
  // values one at a time and cannot drop the whole key.
  machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor\\App", "Keep",
                           RegistryValue::string("kept"));
}

TEST(Cancel, AtAnyItemRemovesWhatTheInstallationWroteAndNothingElse) {
  // Eight passes, one for each pump of the step: passes 1 to 5 cancel after a file, 6 to 8 after a
  // value. The machine, package and script are built anew in the loop, so no pass sees what an
  // earlier one left.
  for (int cancelAt = 1; cancelAt <= 8; ++cancelAt) {
    SCOPED_TRACE("cancel after message pump " + std::to_string(cancelAt));
    SetupMachine run;
    furnish(run.machine);
    const TestPackage package = cancellablePackage();
    package.writeTo(run.machine, kPackageFolder);
    const std::string filesBefore = run.machine.dumpFiles("C:\\");
    const std::string registryBefore = run.machine.dumpRegistry();

    ASSERT_TRUE(run.startHere());
    run.ui.pumps = 0;  // the unpack window's pumps do not count
    std::size_t logLinesAtCancel = 0;
    // The hook is installed after the start, so it first runs inside install(), and cancel() is
    // then called while install() is still on the stack. The log's length must be read before
    // cancel(), which empties the log, and the answer must be queued first, because a question
    // with no answer waiting is a test failure.
    run.ui.onPump = [&](int pump) {
      if (pump != cancelAt) return;
      logLinesAtCancel = run.state.installLog.size();
      run.ui.yesNoAnswers.push_back(true);
      run.cancel();
    };
    run.leaveWelcomePage();
    // A maximum far above the nine lines a log can reach here. If it were still in place after the
    // cancel, the bar check below would fail.
    run.state.installProgress.setMaximum(1000);
    run.install();

    // The installation folder was made by the step: it goes too, wherever the cancel came.
    EXPECT_EQ(linesOf(run.machine.dumpFiles("C:\\")), linesOf(filesBefore));
    EXPECT_TRUE(run.state.createdFolders.empty());
    EXPECT_EQ(run.machine.dumpRegistry(), registryBefore);
    EXPECT_EQ(run.machine.attributes(std::string(kDesktop) + "\\old.txt"),
              (FileAttributes{false, true, false}));

    // This also guards the loop's upper bound: with fewer than eight pumps the hook would not fire
    // in the last pass and the flag would stay false.
    EXPECT_TRUE(run.state.cancelRequested);
    EXPECT_TRUE(run.state.installLog.empty());
    EXPECT_TRUE(run.ui.memos[Memo::installLog].empty());
    EXPECT_EQ(run.ui.questions, std::vector<std::string>{"Подтверждение: Отменить установку?"});
    EXPECT_TRUE(run.ui.messages.empty());
    // After the rollback the bar is empty and its maximum is the number of log lines there were to
    // undo, not the 1000 set before the step.
    EXPECT_EQ(run.ui.installBar, (ProgressBar{0, logLinesAtCancel}));
    const InstallPageControls& pages = run.state.installPages;
    EXPECT_EQ(pages.finishTitle, "Установка успешно отменена");
    EXPECT_EQ(pages.finishText,
              "Установка отменена, для выхода из программы установки нажмите кнопку \"Выход\"");
    EXPECT_FALSE(pages.detailsButtonVisible);
    EXPECT_FALSE(pages.installLogVisible);
    EXPECT_FALSE(pages.backButtonVisible);
    EXPECT_FALSE(pages.desktopShortcuts.enabled);
    // One entry means that the interrupted install() did not show the finish page a second time
    // after cancel() had.
    EXPECT_EQ(run.ui.pages, std::vector<WizardPage>{WizardPage::installFinish});
    run.ui.expectScriptUsed();
  }
}

TEST(Cancel, WhatCannotBeRemovedStaysInTheLog) {
  SetupMachine run;
  TestPackage package;
  package.file("Закрыто\\x.txt", "x")
      .file("bin\\a.exe", "a")
      .file("bin\\locked.dll", "l")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("string", "Путь", "C:\\App")
      .value("string", "Имя", "n");
  const std::string app = kInstallFolder;
  // The first file's folder cannot be made, so that file is not installed and gives no pump. The
  // pumps are then 1 for a.exe, 2 for locked.dll and 3 for the first value, and the second value
  // is not reached.
  run.machine.failOn(Operation::CreateFolder, app + "Закрыто");
  run.ui.onPump = [&](int pump) {
    if (pump != 3) return;  // after the first value
    // The delete failures are armed at the moment of the cancel, so they hit the rollback and
    // leave the copying before it alone.
    run.machine.failOn(Operation::DeleteFile, app + "bin\\locked.dll");
    run.machine.failOn(Operation::DeleteValue, "HKEY_CURRENT_USER\\Software\\Vendor");
    run.ui.yesNoAnswers.push_back(true);
    run.cancel();
  };
  run.installPackage(package);

  // What stays is listed in the order it was installed, file before value. The file that could not
  // be installed has no line here, as there is nothing of it to remove.
  const std::vector<std::string> left = {app + "bin\\locked.dll",
                                         "HKEY_CURRENT_USER\\Software\\Vendor : Путь"};
  EXPECT_EQ(run.state.installLog, left);
  EXPECT_EQ(run.ui.memos[Memo::installLog], left);
  EXPECT_FALSE(run.machine.fileExists(app + "bin\\a.exe"));
  // The bin folder stays because locked.dll is still in it; a.exe beside it went although its
  // neighbour could not be deleted.
  EXPECT_EQ(run.machine.dumpFiles(app), app + "bin\\locked.dll\n");
  EXPECT_EQ(run.machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Имя"),
            std::nullopt);
  EXPECT_EQ(run.ui.messages, (std::vector<ShownMessage>{{"Некоторые файлы не удалось удалить",
                                                         "Ошибка", MessageIcon::Information,
                                                         MessageOwner::applicationWindow}}));
  EXPECT_TRUE(run.state.installPages.detailsButtonVisible);
  EXPECT_FALSE(run.state.installPages.backButtonVisible);
  // Not "успешно": something stays.
  EXPECT_EQ(run.state.installPages.finishTitle, "Установка отменена не полностью");
}

TEST(Cancel, AnsweringNoLetsTheInstallationGoOn) {
  SetupMachine run;
  // The refusal comes at the first pump, leaving the largest part of the step still to run. The
  // nine log lines below show that no item was skipped while the question was open.
  run.ui.onPump = [&](int pump) {
    if (pump != 1) return;
    run.ui.yesNoAnswers.push_back(false);
    run.cancel();
  };
  run.installPackage(cancellablePackage());
  EXPECT_EQ(run.ui.questions.size(), 1u);
  EXPECT_FALSE(run.state.cancelRequested);
  EXPECT_EQ(run.state.installLog.size(), 9u);
  EXPECT_EQ(run.state.installPages.finishTitle, kFinishTitle);
  EXPECT_EQ(run.ui.pages, std::vector<WizardPage>{WizardPage::installFinish});
}

TEST(Cancel, ConfirmedBeforeTheStepBeganInstallsNothing) {
  SetupMachine run;
  const TestPackage package = cancellablePackage();
  ASSERT_TRUE(run.start(package));
  run.leaveWelcomePage();
  // Taken after the start, unlike in the first test, so the comparison covers just what cancel()
  // and install() do.
  const std::string filesBefore = run.machine.dumpFiles("C:\\");
  const std::string temporaryFile = run.state.workFolder + "\\setup.pak.temp";
  ASSERT_TRUE(run.machine.fileExists(temporaryFile));
  run.ui.yesNoAnswers.push_back(true);
  run.cancel();
  EXPECT_EQ(run.ui.pages, std::vector<WizardPage>{WizardPage::installFinish});
  // The step is still entered after the confirmed cancel and must then do nothing: no log line, no
  // new file and no second finish page.
  run.install();
  EXPECT_TRUE(run.state.installLog.empty());
  // Only the unpacked data file went.
  EXPECT_EQ(run.machine.dumpFiles("C:\\"), filesBefore);
  EXPECT_FALSE(run.machine.fileExists(temporaryFile));
  EXPECT_EQ(run.state.installPages.finishTitle, "Установка успешно отменена");
  EXPECT_EQ(run.ui.pages, std::vector<WizardPage>{WizardPage::installFinish});
}

}  // namespace
}  // namespace qm::setup::testing
