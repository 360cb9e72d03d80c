/*
 * Runs the install step against an in-memory machine and a scripted user interface, then compares
 * what is left on that machine with what the package described. A test fills a TestPackage, plants
 * refusals or callbacks on its own SetupMachine, and starts the step with installPackage, or by
 * hand with start or startHere, leaveWelcomePage and install when something has to change in
 * between. Anything planted must be in place before the step runs, because the checks read the end
 * state: files, registry values, the install log, progress positions, messages and wizard pages.
 * The log matters most, since its order shows how each item ended and where the step went on.
 */
#include "setup/install_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/setup_info.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::MessageIcon;
using platform::Operation;
using platform::RegistryRoot;
using platform::RegistryValue;
using platform::ShellLink;

// kInstallFolder ends with a backslash, so names are appended to it and to kApp directly. kDesktop
// and kStartMenu do not, so the tests put "\\" in front of a name there.
const std::string kApp = std::string(kInstallFolder) + "Моя компания\\Мой продукт\\";
// Without the root and without a closing backslash, the form registryValue and the log lines use.
// A key record of the package needs both added.
const std::string kVendorKey = "Software\\Моя компания\\Мой продукт";

// Bytes that differ from offset to offset, over more than one block of the copy.
std::string patterned(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t index = 0; index < size; ++index) {
    // The sum is cut to one byte. 7 * index alone would repeat every 256 bytes, because 7 * 256 is
    // a multiple of 256; index / 251 shifts each later stretch. With seed 'a' (97), offset 0 gives
    // 97, while offset 256 gives 97 + 1792 + 1 = 1890, which is 98 as a byte. A copy that repeats
    // or swaps a block therefore does not compare equal.
    bytes[index] = static_cast<char>(seed + index * 7 + index / 251);
  }
  return bytes;
}

// A package with every kind of record: files in subfolders, on the desktop and directly in the
// installation folder, an empty file, a shortcut made during the step, shortcuts held back for
// the desktop and the start menu, and values of the three kinds of type.
TestPackage everyKindOfRecord() {
  // The order of the calls below is the order of the records, and a value belongs to the key named
  // last before it. The expected log and the entry lists in the tests follow this order, so moving
  // a call means changing them too.
  TestPackage package;
  package.setting(Setting::WebSite) = "www.example.com";
  package.setting(Setting::Flags) =
      flagsText({Flag::WindowsXp, Flag::ConfirmDesktopShortcuts, Flag::ConfirmStartMenuShortcuts,
                 Flag::RunProgram, Flag::ConfirmRunProgram});
  package.setting(Setting::ProgramToStart) = "Моя компания\\Мой продукт\\app.exe";
  package.file("Моя компания\\Мой продукт\\app.exe", patterned(5000, 'a'))
      .file("Моя компания\\Мой продукт\\Данные\\empty.dat", "")
      .shortcut("Моя компания\\Мой продукт\\app.exe", "Моя программа.lnk", "Моя компания\\", "-x",
                "Запуск")
      .shortcut("Моя компания\\Мой продукт\\app.exe", "App.lnk", "%Desktop%\\")
      .shortcut("Моя компания\\Мой продукт\\app.exe", "App.lnk", "%Start Menu%\\Моя компания\\")
      .file("%Desktop%\\Прочти.txt", "прочти меня")
      .file("readme.txt", patterned(3000, 'r'))
      .key("HKEY_CURRENT_USER\\" + kVendorKey + "\\")
      .value("string", "Путь", "C:\\Program Files\\App")
      .value("dword", "Версия", "-2")
      .key("HKEY_LOCAL_MACHINE\\Software\\Моя компания\\")
      .value("binary", "Данные", "01");
  return package;
}

// Checks one complete run from every side, then fires the step a second time. The eleven progress
// positions are four files, two held-back shortcuts, two key lines and three value lines. The log
// has eight lines, because held-back shortcuts and key lines are not logged while the shortcut
// made during the step is.
TEST(InstallStep, InstallsEveryKindOfRecord) {
  SetupMachine run;
  // The length of the log at each pump tells after which item the pump came. The sizes expected
  // below go from 2 to 4: the third log line is the shortcut, which is made without a pump of its
  // own.
  std::vector<std::size_t> logSizeAtPumps;
  run.ui.onPump = [&](int) { logSizeAtPumps.push_back(run.state.installLog.size()); };
  const TestPackage package = everyKindOfRecord();
  run.installPackage(package);

  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), patterned(5000, 'a'));
  EXPECT_EQ(run.machine.fileContent(kApp + "Данные\\empty.dat"), "");
  EXPECT_EQ(run.machine.fileContent(std::string(kDesktop) + "\\Прочти.txt"), "прочти меня");
  EXPECT_EQ(run.machine.fileContent(std::string(kInstallFolder) + "readme.txt"),
            patterned(3000, 'r'));
  // The third field is not in the package's record: it is the folder of the shortcut's target,
  // with its closing backslash. The record's own folder, "Моя компания\\", decides where the .lnk
  // file is put.
  EXPECT_EQ(
      run.machine.readShellLink(std::string(kInstallFolder) + "Моя компания\\Моя программа.lnk"),
      (ShellLink{kApp + "app.exe", "-x", kApp, "Запуск"}));
  // The desktop and start-menu shortcuts wait for the finish page.
  EXPECT_FALSE(run.machine.fileExists(std::string(kDesktop) + "\\App.lnk"));
  EXPECT_FALSE(run.machine.folderExists(std::string(kStartMenu) + "\\Моя компания"));
  // A held-back shortcut is kept as its unprocessed record: the target is still relative to the
  // installation folder, the folder token is not replaced, and the two empty fields at the end are
  // the arguments and the description this shortcut was given none of.
  EXPECT_EQ(run.state.desktopShortcutEntries,
            std::vector<std::string>{"?link?Моя компания\\Мой продукт\\app.exe?link?App.lnk?link?"
                                     "%Desktop%\\?link??link??link?"});
  EXPECT_EQ(run.state.menuShortcutEntries,
            std::vector<std::string>{"?link?Моя компания\\Мой продукт\\app.exe?link?App.lnk?link?"
                                     "%Start Menu%\\Моя компания\\?link??link??link?"});

  EXPECT_EQ(run.machine.registryValue(RegistryRoot::CurrentUser, kVendorKey, "Путь"),
            RegistryValue::string("C:\\Program Files\\App"));
  // "-2" is stored as its 32-bit two's complement pattern: 4294967296 - 2 = 4294967294, or
  // 0xFFFFFFFE.
  EXPECT_EQ(run.machine.registryValue(RegistryRoot::CurrentUser, kVendorKey, "Версия"),
            RegistryValue::dword(0xFFFFFFFEu));
  // A type other than "string" and "dword" is written nowhere.
  EXPECT_FALSE(run.machine.keyExists(RegistryRoot::LocalMachine, "Software\\Моя компания"));

  // Full paths with the folder tokens replaced, in the order of the records. The last line belongs
  // to the "binary" value: it is listed without an error note although nothing was written for it.
  const std::vector<std::string> expectedLog = {
      kApp + "app.exe",
      kApp + "Данные\\empty.dat",
      std::string(kInstallFolder) + "Моя компания\\Моя программа.lnk",
      std::string(kDesktop) + "\\Прочти.txt",
      std::string(kInstallFolder) + "readme.txt",
      "HKEY_CURRENT_USER\\" + kVendorKey + " : Путь",
      "HKEY_CURRENT_USER\\" + kVendorKey + " : Версия",
      "HKEY_LOCAL_MACHINE\\Software\\Моя компания : Данные",
  };
  EXPECT_EQ(run.state.installLog, expectedLog);
  EXPECT_EQ(run.ui.memos[Memo::installLog], expectedLog);
  // One step per file, held-back shortcut, key line and value line; none for the shortcut made
  // during the step.
  EXPECT_EQ(run.ui.installPositions,
            (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Window messages get through after each written file and each value, never elsewhere.
  EXPECT_EQ(logSizeAtPumps, (std::vector<std::size_t>{1, 2, 4, 5, 6, 7, 8}));

  // The package gave this path relative to the installation folder; the step replaces the setting
  // with the full path.
  EXPECT_EQ(run.state.settings[Setting::ProgramToStart], kApp + "app.exe");
  EXPECT_EQ(run.state.installFolder, kInstallFolder);
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.programEnds, 0);
  const InstallPageControls& pages = run.state.installPages;
  // Each option is open to the user here because the package sets the matching flags, has a
  // held-back shortcut of both sorts and installs the program to start.
  EXPECT_EQ(pages.desktopShortcuts, (FinishOption{true, true, true}));
  EXPECT_EQ(pages.menuShortcuts, (FinishOption{true, true, true}));
  EXPECT_EQ(pages.launchProgram, (FinishOption{true, true, true}));
  EXPECT_TRUE(pages.siteVisible);
  EXPECT_FALSE(pages.cancelButtonVisible);
  EXPECT_TRUE(pages.nextButtonVisible);
  EXPECT_EQ(pages.finishTitle, kFinishTitle);
  // Stops the test when no page was shown, since back() on an empty vector is undefined.
  ASSERT_FALSE(run.ui.pages.empty());
  EXPECT_EQ(run.ui.pages.back(), WizardPage::installFinish);
  // The stored data file was read from its copy in the working folder; the package is as it was.
  EXPECT_EQ(run.state.dataFileName, run.state.workFolder + "\\setup.pak");
  EXPECT_EQ(run.machine.dumpFiles(kPackageFolder),
            "C:\\Package\\setup.exe\nC:\\Package\\setup.info\nC:\\Package\\setup.pak\n");

  // Back on the install page the timer fires again, but the step does not run twice.
  run.machine.addFile(kApp + "app.exe", "changed");
  // The file was given other content just before this call, so a second run would show twice: the
  // patterned bytes would be back, and the log would be longer than its eight lines.
  run.install();
  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), "changed");
  EXPECT_EQ(run.state.installLog.size(), expectedLog.size());
}

// Takes the same records as the test above through the compressed path. The data file is then
// setup.pak.temp in the working folder instead of the copy of setup.pak, and the installed bytes
// must come out the same.
TEST(InstallStep, ACompressedPackageIsCutFromItsTemporaryFileWhichIsThenDeleted) {
  SetupMachine run;
  TestPackage package = everyKindOfRecord();
  package.setting(Setting::Compression) = "Максимум";
  run.installPackage(package);
  EXPECT_EQ(run.state.dataFileName, run.state.workFolder + "\\setup.pak.temp");
  EXPECT_EQ(run.machine.fileContent(kApp + "app.exe"), patterned(5000, 'a'));
  EXPECT_EQ(run.machine.fileContent(std::string(kInstallFolder) + "readme.txt"),
            patterned(3000, 'r'));
  // The state still holds the name after the step, although the file behind it is gone.
  EXPECT_FALSE(run.machine.fileExists(run.state.dataFileName));
  EXPECT_FALSE(run.machine.fileExists("C:\\Package\\setup.pak.temp"));
  EXPECT_TRUE(run.ui.messages.empty());
}

// A file whose content is an earlier one's installs from that data, byte for byte, wherever it
// goes: another folder, a folder token, the repeat of an empty file; a repeat whose target cannot
// be written is a failure like any other and the files after it are still right.
TEST(InstallStep, DuplicatesInstallFromTheDataOfTheirFirstFile) {
  // The first level leaves the data stored as it is, the second has it compressed; the repeats
  // must find the same bytes either way.
  for (const char* level : {"Нет", "Ультра"}) {
    SCOPED_TRACE(level);
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Compression) = level;
    // The last two arguments of duplicate are the size and the offset of the earlier data. app.dll
    // starts at 0 and takes 300000 bytes, the empty file adds none, so "BBBB" starts at 300000,
    // which is first.size(). The plain file c.txt comes after the repeats to show that reading
    // goes on at the right place after these jumps back.
    const std::string first = patterned(300000, 'f');
    package.file("bin\\app.dll", first)
        .file("bin\\пусто.txt", "")
        .file("bin\\b.txt", "BBBB")
        .duplicate("Закрыто\\app.dll", first.size(), 0)
        .duplicate("Другая папка\\Вложенная\\app.dll", first.size(), 0)
        .duplicate("Другая папка\\пусто.txt", 0, 0)
        .duplicate("%Desktop%\\b.txt", 4, first.size())
        .file("c.txt", "CC");
    // Refuses the folder of the first repeat, so that the failure comes before the other repeats
    // and would spoil them if it moved the reading position wrongly.
    run.machine.failOn(Operation::CreateFolder, std::string(kInstallFolder) + "Закрыто");
    run.installPackage(package);

    const std::string app = kInstallFolder;
    EXPECT_EQ(run.machine.fileContent(app + "Другая папка\\Вложенная\\app.dll"), first);
    EXPECT_EQ(run.machine.fileContent(app + "Другая папка\\пусто.txt"), "");
    EXPECT_EQ(run.machine.fileContent(std::string(kDesktop) + "\\b.txt"), "BBBB");
    EXPECT_EQ(run.machine.fileContent(app + "bin\\b.txt"), "BBBB");
    EXPECT_EQ(run.machine.fileContent(app + "c.txt"), "CC");
    EXPECT_EQ(run.state.installLog, (std::vector<std::string>{
                                        app + "bin\\app.dll",
                                        app + "bin\\пусто.txt",
                                        app + "bin\\b.txt",
                                        "Ошибка:" + app + "Закрыто\\app.dll",
                                        app + "Другая папка\\Вложенная\\app.dll",
                                        app + "Другая папка\\пусто.txt",
                                        std::string(kDesktop) + "\\b.txt",
                                        app + "c.txt",
                                    }));
    EXPECT_EQ(run.ui.installPositions, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // A cancel takes the repeats away like every other file.
    run.ui.yesNoAnswers = {true};
    // The cancel asks for confirmation, so the answer has to be queued before this call.
    run.cancel();
    EXPECT_FALSE(run.machine.fileExists(app + "Другая папка\\Вложенная\\app.dll"));
    EXPECT_FALSE(run.machine.fileExists(std::string(kDesktop) + "\\b.txt"));
    // The error note of the refused repeat leaves the log as well, not just the lines of the files
    // that were deleted.
    EXPECT_TRUE(run.state.installLog.empty());
  }
}

// Mixes failures with items that succeed, so that each failure has a later item that would go
// wrong if the step lost its place in the data or in the description.
TEST(InstallStep, AFailedItemIsLoggedAndTheNextOneIsStillRight) {
  SetupMachine run;
  TestPackage package;
  package.file("Закрыто\\a.txt", "AAAA")
      .file("bin\\b.txt", "BBBBBB")
      .file("bin\\locked.txt", "LL")
      .file("bin\\c.txt", "CCC")
      .shortcut("bin\\b.txt", "b.lnk", "Закрыто\\")
      .key("HKEY_LOCAL_MACHINE\\Software\\Vendor\\")
      .value("string", "Denied", "x")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("dword", "NotANumber", "12a")
      .value("multi", "Other", "x")
      .value("string", "Unreadable", "y");
  // Makes two items fail: a.txt and the shortcut b.lnk both go into this folder.
  run.machine.failOn(Operation::CreateFolder, "C:\\Program Files\\App\\Закрыто");
  // Here the folder can be made and the file itself refuses to open, a different point of failure
  // from the one above.
  run.machine.failOn(Operation::OpenForWriting, "C:\\Program Files\\App\\bin\\locked.txt");
  run.machine.denyRegistryWrites(RegistryRoot::LocalMachine, "Software");
  // Written, but it does not read back the same.
  run.machine.failOn(Operation::ReadString, "HKEY_CURRENT_USER\\Software\\Vendor");
  run.installPackage(package);

  const std::string app = kInstallFolder;
  // The bytes of a failed file must still be skipped. The data is "AAAA" at 0, "BBBBBB" at 4, "LL"
  // at 10 and "CCC" at 12; if a.txt were not passed over, b.txt would begin with "AAAA", and c.txt
  // depends on locked.txt in the same way.
  EXPECT_EQ(run.machine.fileContent(app + "bin\\b.txt"), "BBBBBB");
  EXPECT_EQ(run.machine.fileContent(app + "bin\\c.txt"), "CCC");
  EXPECT_FALSE(run.machine.fileExists(app + "bin\\locked.txt"));
  EXPECT_EQ(run.machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "NotANumber"),
            std::nullopt);
  // A value that does not read back as written is taken back: every item is as it was or
  // complete.
  EXPECT_EQ(run.machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Unreadable"),
            std::nullopt);
  // The forms differ by kind. A failed file has just its error note, a failed shortcut has a note
  // without a path, and a failed value has the note followed by its plain line. The value of type
  // "multi" is listed as if it had succeeded.
  EXPECT_EQ(run.state.installLog, (std::vector<std::string>{
                                      "Ошибка:" + app + "Закрыто\\a.txt",
                                      app + "bin\\b.txt",
                                      "Ошибка:" + app + "bin\\locked.txt",
                                      app + "bin\\c.txt",
                                      "Ошибка:",
                                      "Ошибка:HKEY_LOCAL_MACHINE\\Software\\Vendor : Denied",
                                      "HKEY_LOCAL_MACHINE\\Software\\Vendor : Denied",
                                      "Ошибка:HKEY_CURRENT_USER\\Software\\Vendor : NotANumber",
                                      "HKEY_CURRENT_USER\\Software\\Vendor : NotANumber",
                                      "HKEY_CURRENT_USER\\Software\\Vendor : Other",
                                      "Ошибка:HKEY_CURRENT_USER\\Software\\Vendor : Unreadable",
                                      "HKEY_CURRENT_USER\\Software\\Vendor : Unreadable",
                                  }));
  // Failed files and the failed shortcut move the bar like the others.
  EXPECT_EQ(run.ui.installPositions,
            (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Six items failed, but the user gets a single message for them.
  EXPECT_EQ(run.ui.messages,
            (std::vector<ShownMessage>{{"Не все файлы удалось распаковать. Возможно вы не имеете "
                                        "прав на запись в некоторые папки. Попробуйте выбрать "
                                        "другую папку для установки.",
                                        "Завершено с ошибками", MessageIcon::Error,
                                        MessageOwner::applicationWindow}}));
  EXPECT_EQ(run.ui.pages.back(), WizardPage::installFinish);
}

// The folder of the file before is taken as there; one that went away between two of its files
// is made again for the second, and noted as made, as for any file.
TEST(InstallStep, AFolderThatGoesBetweenTwoOfItsFilesIsMadeAgain) {
  SetupMachine run;
  TestPackage package;
  package.file("bin\\a.txt", "AAAA").file("bin\\b.txt", "BB");
  const std::string bin = std::string(kInstallFolder) + "bin";
  // The first pump comes after a.txt is written and logged and before b.txt is begun, which is the
  // moment the folder has to vanish. A failed ASSERT_TRUE in here returns from this callback and
  // not from the test, while still marking the test as failed.
  run.ui.onPump = [&](int pump) {
    if (pump != 1) return;
    ASSERT_TRUE(run.machine.deleteFile(bin + "\\a.txt"));
    ASSERT_TRUE(run.machine.deleteFolder(bin));
  };
  run.installPackage(package);

  EXPECT_EQ(run.machine.fileContent(bin + "\\b.txt"), "BB");
  // a.txt stays listed although it was deleted during the step: the log records what was installed
  // and is not checked against the disk again.
  EXPECT_EQ(run.state.installLog, (std::vector<std::string>{bin + "\\a.txt", bin + "\\b.txt"}));
  // The folder was made twice but is noted once, with its closing backslash.
  EXPECT_EQ(std::count(run.state.createdFolders.begin(), run.state.createdFolders.end(), bin + "\\"), 1);
  EXPECT_TRUE(run.ui.messages.empty());
}

// Gives each case its own value name ("v0", "v1" and so on), so that they can share one key of one
// package without overwriting each other.
std::string valueName(std::size_t index) {
  std::string name = "v";
  name += std::to_string(index);
  return name;
}

TEST(InstallStep, DwordDataIsASigned32BitDecimalNumber) {
  // The accepted range is -2147483648 to 2147483647, tested at both ends and one step beyond. The
  // lowest number is stored as 0x80000000. "4294967295" would fit an unsigned dword but is
  // refused, as are hexadecimal digits, a leading space and a sign without digits; a leading plus
  // is accepted.
  const std::pair<std::string, std::optional<std::uint32_t>> cases[] = {
      {"0", 0u},
      {"2147483647", 0x7FFFFFFFu},
      {"-2147483648", 0x80000000u},
      {"+5", 5u},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967295", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"0x10", std::nullopt},
      {" 5", std::nullopt},
  };
  SetupMachine run;
  TestPackage package;
  package.key("HKEY_CURRENT_USER\\Software\\Vendor\\");
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    package.value("dword", valueName(index), cases[index].first);
  }
  run.installPackage(package);
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const auto& [data, number] = cases[index];
    const std::string name = valueName(index);
    const std::optional<RegistryValue> written =
        run.machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", name);
    EXPECT_EQ(written, number ? std::optional(RegistryValue::dword(*number)) : std::nullopt)
        << '"' << data << '"';
    const std::string line = "HKEY_CURRENT_USER\\Software\\Vendor : " + name;
    // Looks for the line with the error prefix, because the plain line is logged for a failed
    // value too and would tell nothing.
    const bool errorNoted = std::find(run.state.installLog.begin(), run.state.installLog.end(),
                                      "Ошибка:" + line) != run.state.installLog.end();
    EXPECT_EQ(errorNoted, !number) << '"' << data << '"';
  }
}

TEST(InstallStep, ADataFileThatEndsEarlyIsAFailureNotAWrittenFile) {
  SetupMachine run;
  TestPackage package;
  // "a.txt" claims ten bytes, but the data holds only six in all.
  package.fileWithSize("a.txt", "abc", 10).file("empty.txt", "").file("c.txt", "xyz");
  run.installPackage(package);
  const std::string app = kInstallFolder;
  // a.txt claims the data from 0 to 9, so c.txt is looked for at offset 10, past the six bytes
  // there are, and fails too instead of receiving bytes that are not its own. empty.txt needs no
  // data and is installed between the two failures.
  EXPECT_EQ(run.state.installLog,
            (std::vector<std::string>{"Ошибка:" + app + "a.txt", app + "empty.txt",
                                      "Ошибка:" + app + "c.txt"}));
  // Checked with ASSERT because the next line reads element 0.
  ASSERT_EQ(run.ui.messages.size(), 1u);
  EXPECT_EQ(run.ui.messages[0].title, "Завершено с ошибками");
  // A file cut short is no file of the package: neither a cancel nor the removal would find it.
  EXPECT_EQ(run.machine.dumpFiles(app), app + "empty.txt\n");
}

// A file whose bytes could not all be written is taken away again; one that cannot be is listed
// as written too (after its error note, as a value that failed), so that a cancel and the removal
// still find it.
TEST(InstallStep, AFileNotWrittenInFullNeverStaysUnlisted) {
  struct Case {
    const char* name;
    // When set, deleting big.bin is refused as well, so the partly written file stays on the disk
    // and must then appear in the log.
    bool deletionRefused;
    std::vector<std::string> log;
    // In the form dumpFiles returns: full paths, each followed by a line feed.
    std::string filesLeft;
  };
  const std::string app = kInstallFolder;
  const Case cases[] = {
      {"deleted", false, {"Ошибка:" + app + "big.bin", app + "next.txt"}, app + "next.txt\n"},
      {"deletion refused",
       true,
       {"Ошибка:" + app + "big.bin", app + "big.bin", app + "next.txt"},
       app + "big.bin\n" + app + "next.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    TestPackage package;
    package.file("big.bin", patterned(5000, 'b')).file("next.txt", "next");
    // The file opens and the writing fails, so there is something on the disk to take away again,
    // unlike a file that could not be opened at all.
    run.machine.failOn(Operation::WriteBytes, app + "big.bin");
    if (c.deletionRefused) run.machine.failOn(Operation::DeleteFile, app + "big.bin");
    run.installPackage(package);
    EXPECT_EQ(run.state.installLog, c.log);
    EXPECT_EQ(run.machine.dumpFiles(app), c.filesLeft);
    EXPECT_EQ(run.machine.fileContent(app + "next.txt"), "next");
  }
}

TEST(InstallStep, ADamagedDescriptionEndsTheReadingWithAnErrorNote) {
  SetupMachine run;
  TestPackage package;
  package.file("a.txt", "aa")
      .file("b.txt", "bbb")
      .key("HKEY_CURRENT_USER\\Software\\V\\")
      .value("string", "x", "y");
  // The text is damaged by hand after the package has produced it, and both package files are then
  // placed directly, since installPackage takes the package itself and not an edited text.
  // "[Size]=3" matches b.txt, as a.txt has two bytes; if the text were not found, replace would
  // throw and the test would fail.
  std::string setupInfo = package.setupInfo();
  const std::string goodSize = "[Size]=3\r\n";
  setupInfo.replace(setupInfo.find(goodSize), goodSize.size(), "[Size]=three\r\n");
  run.machine.addFile("C:\\Package\\setup.info", setupInfo);
  run.machine.addFile("C:\\Package\\setup.pak", package.dataFile());
  ASSERT_TRUE(run.startHere());
  run.leaveWelcomePage();
  run.install();
  // The version, settings and "[filesinfo]" take 18 lines; b.txt's size stands on line 22.
  const std::string fault = package::SetupInfoError(package::SetupInfoFault::badNumber, 22).what();
  // a.txt comes before the damaged record and stays installed: records are carried out as they are
  // read, and the fault ends the reading without undoing earlier ones.
  EXPECT_EQ(run.state.installLog,
            (std::vector<std::string>{std::string(kInstallFolder) + "a.txt", "Ошибка:" + fault}));
  EXPECT_FALSE(run.machine.keyExists(RegistryRoot::CurrentUser, "Software\\V"));
  ASSERT_EQ(run.ui.messages.size(), 1u);
  EXPECT_EQ(run.ui.messages[0].title, "Завершено с ошибками");
  EXPECT_EQ(run.ui.pages.back(), WizardPage::installFinish);
}

TEST(InstallStep, AnEmptyPackageLogsNothingAndFinishes) {
  SetupMachine run;
  run.installPackage(TestPackage());
  // The count of an empty package is 4294967295, the largest unsigned 32-bit number, so comparing
  // entryCount with 0 does not recognise an empty package.
  EXPECT_EQ(run.state.entryCount, 4294967295u);
  EXPECT_TRUE(run.state.installLog.empty());
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_TRUE(run.ui.installPositions.empty());
  // The installation folder is made even when there is nothing to put into it.
  EXPECT_TRUE(run.machine.folderExists(kInstallFolder));
  EXPECT_EQ(run.ui.pages.back(), WizardPage::installFinish);
}

TEST(InstallStep, AnUnusableDataFileOrInstallationFolderEndsTheProgram) {
  struct Case {
    const char* name;
    // Receives the machine of the current case and is called after the welcome page. By then the
    // state names the data file and the temporary file exists, so the functions read both from the
    // run instead of capturing them when the table is built.
    std::function<void(SetupMachine&)> breakIt;
    std::string message;
    // False just for the locked data file, whose temporary file stays behind. In the first case
    // the file is gone because breakIt deleted it.
    bool temporaryFileDeleted;
  };
  const Case cases[] = {
      {"data file gone",
       [](SetupMachine& run) { run.machine.deleteFile(run.state.dataFileName); },
       "Временный файл не найден, установка прервана!", true},
      {"data file locked",
       [](SetupMachine& run) { run.machine.failOn(Operation::OpenForReading, run.state.dataFileName); },
       "Временный файл недоступен, установка прервана!", false},
      {"folder refused",
       [](SetupMachine& run) {
         run.machine.failOn(Operation::CreateFolder, "C:\\Program Files\\App");
       },
       "Не удалось создать папку для установки, установка прервана!", true},
      {"no folder", [](SetupMachine& run) { run.state.settings[Setting::DefaultInstallFolder].clear(); },
       "Папка для установки недоступна, установка прервана!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Compression) = "Среднее";
    package.file("a.txt", "aa");
    ASSERT_TRUE(run.start(package));
    run.leaveWelcomePage();
    c.breakIt(run);
    run.install();
    EXPECT_EQ(run.ui.messages, std::vector<ShownMessage>{errorBox(c.message)});
    // These failures end the program before any item is handled: one message, no wizard page and
    // an empty log, in contrast to a failed item, which still leads to the finish page.
    EXPECT_EQ(run.ui.programEnds, 1);
    EXPECT_TRUE(run.ui.pages.empty());
    EXPECT_TRUE(run.state.installLog.empty());
    EXPECT_FALSE(run.machine.fileExists(std::string(kInstallFolder) + "a.txt"));
    EXPECT_EQ(run.machine.fileExists(run.state.workFolder + "\\setup.pak.temp"), !c.temporaryFileDeleted);
  }
}

TEST(InstallStep, TheFinishOptionsFollowTheFlagsAndWhatWasFound) {
  struct Case {
    std::string flags;
    bool desktopShortcut;
    bool menuShortcut;
    bool programExists;
    FinishOption desktop, menu, launch;
  };
  // The first flag is true in all four. The second tells whether the option is available to the
  // user, the third whether it is shown.
  const FinishOption ticked{true, false, true};
  const FinishOption available{true, true, true};
  const FinishOption hidden{true, false, false};
  const FinishOption availableHidden{true, true, false};
  // Windows XP always, with these options.
  const auto xpWith = [](std::initializer_list<Flag> options) {
    std::vector<Flag> flags(options);
    flags.push_back(Flag::WindowsXp);
    return flagsText(flags);
  };
  // Hides the folder constant of the same name inside this test: from here on kDesktop is a flag
  // and not the path of the desktop.
  constexpr Flag kDesktop = Flag::ConfirmDesktopShortcuts;
  constexpr Flag kMenu = Flag::ConfirmStartMenuShortcuts;
  constexpr Flag kRun = Flag::RunProgram;
  constexpr Flag kConfirmRun = Flag::ConfirmRunProgram;
  // A shortcut option is available when its flag is set and the package has such a shortcut;
  // otherwise it is ticked and fixed. In the second row both flags are set but there are no
  // shortcuts, so both stay fixed. Launching needs RunProgram and the program's file: the third
  // row lacks the file, the fourth the flag, and both are hidden. Without ConfirmRunProgram, as in
  // the second row, the launch is available but not shown.
  const Case cases[] = {
      {xpWith({}), true, true, true, ticked, ticked, hidden},
      {xpWith({kDesktop, kMenu, kRun}), false, false, true, ticked, ticked, availableHidden},
      {xpWith({kDesktop, kMenu, kRun, kConfirmRun}), true, true, false, available, available, hidden},
      {xpWith({kDesktop, kConfirmRun}), true, false, true, available, ticked, hidden},
      {xpWith({kMenu, kRun, kConfirmRun}), true, true, true, ticked, available, available},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SetupMachine run;
    TestPackage package;
    package.setting(Setting::Flags) = c.flags;
    package.setting(Setting::ProgramToStart) = "app.exe";
    if (c.programExists) package.file("app.exe", "MZ");
    // The desktop of all users counts as a desktop shortcut, and in the line below the startup
    // folder counts as one of the start menu.
    if (c.desktopShortcut) package.shortcut("app.exe", "App.lnk", "%Common Desktop%\\");
    if (c.menuShortcut) package.shortcut("app.exe", "App.lnk", "%Startup%\\");
    run.installPackage(package);
    EXPECT_EQ(run.state.installPages.desktopShortcuts, c.desktop);
    EXPECT_EQ(run.state.installPages.menuShortcuts, c.menu);
    EXPECT_EQ(run.state.installPages.launchProgram, c.launch);
  }
}

}  // namespace
}  // namespace qm::setup::testing
