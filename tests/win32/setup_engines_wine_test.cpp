// The setup program's engines on the real Windows API: a package is started, installed, finished
// and removed in a folder of the Wine prefix, and what each step leaves is read back through the
// Windows API directly (files, ".lnk" files through the shell's own link object, registry values).
// Run once per Windows version that Wine is set to report; the expected version ("5.1", "10.0")
// and the number of the system flag that accepts it are the arguments after the test flags.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/text.h"
#include "platform/win32/wide_text.h"
#include "package/program_payload.h"
#include "platform/win32/windows_system.h"
#include "setup/apps_entry.h"
#include "setup/finish_step.h"
#include "setup/install_engine.h"
#include "setup/removal.h"
#include "setup/work_folder.h"
#include "setup/startup.h"
#include "tests/setup/scripted_setup_ui.h"
#include "tests/setup/test_package.h"
#include "tests/win32/installed_items.h"
#include "tests/setup/welcome_step.h"

namespace qm::setup::testing {
namespace {

using qm::tests::contentsOf;
using qm::tests::exists;
using qm::tests::fileBytes;
using qm::tests::registryDword;
using qm::tests::registryString;
using qm::tests::shortcutTarget;

using platform::ComApartment;
using platform::WindowsSystem;
using win32::narrow;
using win32::widen;

// Drives the setup engines from start-up to removal on the live system and compares what is left
// on disk and in the registry with the package that was put in. main fills the two globals from
// the command line before a test runs, and each test first asserts that the system reports that
// version. The fixture supplies a temporary folder, the working folder and the clean-up. In the
// long test one SetupState passes through start-up, install engine and finish step in that order;
// removal then begins with a fresh state and relies on what the finish step wrote to disk. The
// second test repeats only start-up, with varying system flags.
platform::OsVersion expectedVersion;
// The system flag that accepts the version Wine reports, given on the command line.
Flag reportedSystemFlag = Flag::WindowsXp;

// A failed ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop the test as well. On a mismatch the flag from the command line would describe another
// system, and the later expectations would mean nothing.
void expectReportedVersion(platform::System& system) {
  const platform::OsVersion reported = system.osVersion();
  ASSERT_EQ(reported.major, expectedVersion.major) << reported.major << "." << reported.minor;
  ASSERT_EQ(reported.minor, expectedVersion.minor) << reported.major << "." << reported.minor;
}

// The process number keeps simultaneous runs apart. Within one process the same prefix gives the
// same name again, so the folder, the registry key and the menu folder each use a prefix of their
// own.
std::wstring uniqueName(const wchar_t* prefix) {
  return prefix + std::to_wstring(GetCurrentProcessId());
}

// Asks the shell rather than the system object under test, so the expected menu path is found
// independently. An empty result means the lookup failed.
std::string startMenuFolder() {
  wchar_t buffer[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_STARTMENU, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
    return {};
  }
  return narrow(buffer);
}

void deleteTree(const std::wstring& folder) {
  SHFILEOPSTRUCTW operation{};
  // The shell reads pFrom as a list of paths that ends with an empty one. The added zero plus the
  // one c_str() supplies make that end; with a single zero the shell would read on past the
  // string.
  const std::wstring doubleNulTerminated = folder + L'\0';
  operation.wFunc = FO_DELETE;
  operation.pFrom = doubleNulTerminated.c_str();
  // No prompt or error box may appear, as it would hold up an unattended run. The result is not
  // looked at, so a folder that is already gone does not fail a test.
  operation.fFlags = FOF_NO_UI;
  SHFileOperationW(&operation);
}

class SetupEnginesOnWindows : public ::testing::Test {
 protected:
  // CreateDirectoryW makes one level at a time, so the root comes before the package folder. The
  // former current folder is saved before it is changed. Paths are kept as narrow strings and
  // widened at each API call, and the Cyrillic folder name sends non-ASCII text through that
  // conversion.
  SetupEnginesOnWindows() {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    root_ = narrow(temporary) + narrow(uniqueName(L"QuillmakerEngines-"));
    packageFolder_ = root_ + "\\Пакет";
    CreateDirectoryW(widen(root_).c_str(), nullptr);
    CreateDirectoryW(widen(packageFolder_).c_str(), nullptr);
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    previousFolder_ = current;
    enterFolder(packageFolder_);
  }
  ~SetupEnginesOnWindows() override {
    // Windows does not remove a folder that is a process's current one, so the process has to
    // leave the tree before it is deleted.
    SetCurrentDirectoryW(previousFolder_.c_str());
    deleteTree(widen(root_));
    // Only the installing test sets this name. Without the check, the other test would pass an
    // empty path to the shell's delete operation.
    if (!menuFolder_.empty()) deleteTree(widen(menuFolder_));
    SHDeleteKeyW(HKEY_CURRENT_USER, widen(registryKey_).c_str());
    // RegDeleteKeyW refuses a key that still has subkeys, so the shared parent stays while another
    // run has its own key below it.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuillmakerTests");
    // Which root holds the entry depends on administrator rights, so both are cleared; a missing
    // key merely returns an error.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) SHDeleteKeyW(root, widen(entryKey()).c_str());
  }

  // The installation's entry in the list of installed programs, and its line in the removal
  // list: below HKEY_LOCAL_MACHINE when the test runs with administrator rights.
  static std::string entryKey() { return std::string(kUninstallEntriesKey) + "\\Мой продукт"; }
  // With administrator rights the line is "HKEY_LOCAL_MACHINE\", the entry's key, then the suffix
  // that marks a whole key instead of a single value.
  std::string entryLine() {
    const char* root = system_.hasAdministratorRights() ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    return root + entryKey() + "\\ : (весь раздел)";
  }

  // ASSERT_TRUE returns without a value and so cannot stand in a constructor. Here it can, but a
  // failure ends only this method and the caller carries on.
  static void enterFolder(const std::string& folder) {
    ASSERT_TRUE(SetCurrentDirectoryW(widen(folder).c_str())) << folder;
  }

  // Start-up of the program, which finds its package or removal list beside itself; true when
  // the wizard would show its first page.
  bool start(ScriptedSetupUi& ui, SetupState& state, const std::string& program) {
    // The program path and working folder must be in the state before start-up runs on it. The
    // window steps are ordered too: windowShown is reached only if windowCreated has chosen a
    // mode.
    state.programFile = program;
    state.workFolder = workFolder_.path();
    Startup startup(system_, ui, state);
    if (startup.windowCreated().mode == SetupMode::None) return false;
    return !startup.windowShown().programEnds;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  ComApartment apartment_;
  WindowsSystem system_;
  std::string root_;
  std::string packageFolder_;
  std::string menuFolder_;
  // Holds no root name: the API calls pass the root as a handle, while the package and the removal
  // list put "HKEY_CURRENT_USER\" in front.
  std::string registryKey_ = "Software\\QuillmakerTests\\" + narrow(uniqueName(L"Engines-"));
  std::wstring previousFolder_;
  // Built from system_, so it must stay declared after it. Each start within one test uses this
  // same folder.
  setup::WorkFolder workFolder_{system_};
};

TEST_F(SetupEnginesOnWindows, APackageInstallsAndIsRemovedAgain) {
  ASSERT_NO_FATAL_FAILURE(expectReportedVersion(system_));
  const std::string menuName = narrow(uniqueName(L"Quillmaker test "));
  menuFolder_ = startMenuFolder() + "\\" + menuName;
  ASSERT_FALSE(startMenuFolder().empty());

  std::string program(5000, '\0');
  for (std::size_t index = 0; index < program.size(); ++index) {
    // Each full block of 256 bytes holds every byte value once, and index / 256 shifts the blocks
    // against each other: byte 0 is 0, byte 256 is 1793 and is stored as 1. Unpacked blocks that
    // were swapped or repeated would therefore show.
    program[index] = static_cast<char>(index * 7 + index / 256);
  }
  // The flags include the reported system, or start-up would refuse the package. The two shortcuts
  // share name and target but differ in folder: the one below the installation folder is made by
  // the install step, while the Start Menu one waits because of the confirmation flag.
  TestPackage package;
  package.setting(Setting::DefaultInstallFolder) = root_ + "\\Программы\\App";
  package.setting(Setting::Compression) = "Среднее";
  package.setting(Setting::Flags) =
      flagsText({reportedSystemFlag, Flag::Uninstall, Flag::ConfirmStartMenuShortcuts});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\" + menuName + "\\";
  package.file("bin\\app.exe", program)
      .file("Документы\\readme.txt", "прочти меня")
      .file("empty.dat", "")
      .shortcut("bin\\app.exe", "App.lnk", "Ярлыки\\")
      .shortcut("bin\\app.exe", "App.lnk", "%Start Menu%\\" + menuName + "\\")
      .key("HKEY_CURRENT_USER\\" + registryKey_ + "\\")
      .value("string", "Путь", "C:\\Программа")
      .value("dword", "Число", "-2");
  package.writeTo(system_, packageFolder_);

  // Start-up, welcome page, install page.
  // The program in the package folder as "setup.exe", started from elsewhere.
  ScriptedSetupUi ui;
  // This one object carries the results of each stage to the next, up to the finish step.
  SetupState state;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string setupProgram = packageFolder_ + "\\setup.exe";
  // The test's own executable serves as the setup program, which gives the finish step a real
  // program image to copy as the uninstaller.
  ASSERT_TRUE(CopyFileW(self, widen(setupProgram).c_str(), FALSE));
  // With the current folder moved away, the package can be found only through the program's path.
  enterFolder(root_);
  // Start-up can return false without showing a message, and back() on an empty vector is
  // undefined, hence the check.
  ASSERT_TRUE(start(ui, state, setupProgram)) << (ui.messages.empty() ? "" : ui.messages.back().text);
  // The data was unpacked into the working folder, nothing beside the package.
  EXPECT_TRUE(exists(workFolder_.path() + "\\setup.pak.temp"));
  EXPECT_FALSE(exists(packageFolder_ + "\\setup.pak.temp"));
  leaveWelcomePage(system_, state);
  InstallEngine(system_, ui, state).runInstallStep();
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;

  const std::string app = root_ + "\\Программы\\App\\";
  EXPECT_EQ(fileBytes(app + "bin\\app.exe"), program);
  EXPECT_EQ(fileBytes(app + "Документы\\readme.txt"), "прочти меня");
  EXPECT_EQ(fileBytes(app + "empty.dat"), "");
  EXPECT_EQ(shortcutTarget(app + "Ярлыки\\App.lnk"), app + "bin\\app.exe");
  EXPECT_FALSE(exists(menuFolder_ + "\\App.lnk"));  // held back for the finish page
  EXPECT_FALSE(exists(packageFolder_ + "\\setup.pak.temp"));
  EXPECT_EQ(registryString(widen(registryKey_), L"Путь"), L"C:\\Программа");
  // The package's "-2" is stored as an unsigned 32-bit value: 2^32 - 2 is 0xFFFFFFFE.
  EXPECT_EQ(registryDword(widen(registryKey_), L"Число"), 0xFFFFFFFEu);
  // Three files, one shortcut and two registry values; the held-back shortcut is not logged yet.
  EXPECT_EQ(state.installLog.size(), 6u);

  // "Выход" on the finish page.
  FinishStep(system_, ui, state).finishInstallation();
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  const std::string uninstallFolder = app + "Uninstall";
  EXPECT_EQ(shortcutTarget(menuFolder_ + "\\App.lnk"), app + "bin\\app.exe");
  EXPECT_EQ(shortcutTarget(menuFolder_ + "\\Удалить программу.lnk"),
            uninstallFolder + "\\Uninstall.exe");
  // The uninstaller is the running program's image alone (this test program's symbols left out).
  StringReader runningProgram(fileBytes(state.programFile));
  StringWriter programImage;
  package::copyProgramImage(runningProgram, programImage);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binaries on a failure.
  EXPECT_TRUE(fileBytes(uninstallFolder + "\\Uninstall.exe") == programImage.bytes());
  // The folders the installation made, which the list keeps after the log's lines.
  for (const std::string& folder : {app + "bin\\", app + "Ярлыки\\", uninstallFolder + "\\",
                                    menuFolder_ + "\\"}) {
    // Checks that each folder was recorded, wherever it stands. The list comparison below takes
    // the order from the state itself.
    EXPECT_NE(std::find(state.createdFolders.begin(), state.createdFolders.end(), folder),
              state.createdFolders.end())
        << folder;
  }
  std::string folderLines;
  for (const std::string& folder : state.createdFolders) {
    folderLines += text::toCp1251(folder) + "\r\n";
  }
  // The six logged items come first in install order. The finish step adds five: the held-back
  // shortcut, the uninstaller, its shortcut, the registry entry and the list file itself. The
  // folder lines close the list.
  EXPECT_EQ(fileBytes(uninstallFolder + "\\Uninstall.info"),
            text::toCp1251(app + "bin\\app.exe") + "\r\n" +
                text::toCp1251(app + "Документы\\readme.txt") + "\r\n" +
                text::toCp1251(app + "empty.dat") + "\r\n" +
                text::toCp1251(app + "Ярлыки\\App.lnk") + "\r\n" +
                text::toCp1251("HKEY_CURRENT_USER\\" + registryKey_ + " : Путь") + "\r\n" +
                text::toCp1251("HKEY_CURRENT_USER\\" + registryKey_ + " : Число") + "\r\n" +
                text::toCp1251(menuFolder_ + "\\App.lnk") + "\r\n" +
                text::toCp1251(uninstallFolder + "\\Uninstall.exe") + "\r\n" +
                text::toCp1251(menuFolder_ + "\\Удалить программу.lnk") + "\r\n" +
                text::toCp1251(entryLine()) + "\r\n" +
                text::toCp1251(uninstallFolder + "\\Uninstall.info") + "\r\n" + folderLines);
  EXPECT_EQ(registryString(widen(entryKey()), L"DisplayName",
                           system_.hasAdministratorRights() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER),
            L"Мой продукт 1.0");

  // "Uninstall.exe" started from another folder: it is running, so the system keeps it.
  HANDLE running = CreateFileW(widen(uninstallFolder + "\\Uninstall.exe").c_str(), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(running, INVALID_HANDLE_VALUE);
  ScriptedSetupUi removalUi;
  // Nothing is carried over in memory, so the removal depends on the files in the uninstall
  // folder.
  SetupState removalState;
  ASSERT_TRUE(start(removalUi, removalState, uninstallFolder + "\\Uninstall.exe"));
  Removal removal(system_, removalUi, removalState);
  removal.selectAll();
  // The answer has to be queued before the selection is confirmed, as the scripted user interface
  // replies from this queue.
  removalUi.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  removal.runRemovalStep();
  // Closed only after the removal has met the locked file, and before the fixture deletes the
  // tree, which the open handle would prevent.
  CloseHandle(running);

  // Six log lines and five from the finish step; the folder lines are not counted as items.
  EXPECT_EQ(removalState.removal.items.size(), 11u);
  EXPECT_FALSE(system_.keyExists(platform::RegistryRoot::LocalMachine, entryKey()));
  EXPECT_FALSE(system_.keyExists(platform::RegistryRoot::CurrentUser, entryKey()));
  for (const std::string& line : removalState.removal.report) {
    const bool isUninstaller = line == "Ошибка удаления - " + uninstallFolder + "\\Uninstall.exe";
    EXPECT_TRUE(isUninstaller || line.starts_with("Удалено - ")) << line;
  }
  EXPECT_EQ(removalUi.messages,
            std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
  // Only the locked file survives, and its folder with it because it is not empty. The other
  // installed files and folders are gone.
  EXPECT_EQ(contentsOf(root_ + "\\Программы\\App"),
            (std::vector<std::string>{"Uninstall\\", "Uninstall\\Uninstall.exe"}));
  EXPECT_FALSE(exists(menuFolder_));
  EXPECT_EQ(registryString(widen(registryKey_), L"Путь"), std::nullopt);
  EXPECT_EQ(registryDword(widen(registryKey_), L"Число"), std::nullopt);
}

TEST_F(SetupEnginesOnWindows, TheSystemCheckFollowsTheFlags) {
  ASSERT_NO_FATAL_FAILURE(expectReportedVersion(system_));
  const Flag reported = reportedSystemFlag;
  // Each system alone, every system, every system but the reported one, and no system at all.
  std::vector<std::vector<Flag>> combinations;
  // With N system flags the loop gets N + 3 cases: N single ones, all together, all but the
  // reported one, and a list with no system flag.
  std::vector<Flag> everySystem(package::kSystemFlags.begin(), package::kSystemFlags.end());
  for (const Flag system : everySystem) combinations.push_back({system});
  combinations.push_back(everySystem);
  std::vector<Flag> othersOnly = everySystem;
  std::erase(othersOnly, reported);
  combinations.push_back(othersOnly);
  combinations.push_back({Flag::Uninstall, Flag::ConfirmDesktopShortcuts});
  for (const std::vector<Flag>& flags : combinations) {
    TestPackage package;
    package.setting(Setting::Flags) = flagsText(flags);
    // Adds the flags to the output of a failed check, since the checks are the same in each pass.
    SCOPED_TRACE(package.setting(Setting::Flags));
    package.writeTo(system_, packageFolder_);
    ScriptedSetupUi ui;
    SetupState state;
    // The expected outcome follows from one rule: the package is accepted exactly when the
    // reported flag is in its list, whatever else the list holds.
    const bool accepted = std::find(flags.begin(), flags.end(), reported) != flags.end();
    // Each pass writes its package to the same folder. Only a path is handed over here; this test
    // copies no program to it.
    EXPECT_EQ(start(ui, state, packageFolder_ + "\\setup.exe"), accepted);
    if (accepted) {
      EXPECT_TRUE(ui.messages.empty());
    } else {
      EXPECT_EQ(ui.messages,
                std::vector<ShownMessage>{errorBox("Ваша операционная система не поддерживается "
                                                   "этой программой, установка прервана!")});
    }
  }
}

}  // namespace
}  // namespace qm::setup::testing

int main(int argc, char** argv) {
  // Takes the test flags it knows out of argv and lowers argc, so the version and flag number are
  // then at positions 1 and 2. It has to run before they are read.
  testing::InitGoogleTest(&argc, argv);
  qm::platform::OsVersion& version = qm::setup::testing::expectedVersion;
  int flagNumber = 0;
  // The argument count is tested first, so argv is not read past its end. "5.1" must yield two
  // numbers, written straight into the global, and the flag number must belong to a known flag,
  // which makes the dereference below valid.
  if (argc < 3 || std::sscanf(argv[1], "%d.%d", &version.major, &version.minor) != 2 ||
      std::sscanf(argv[2], "%d", &flagNumber) != 1 || !qm::package::flagNumbered(flagNumber)) {
    std::fprintf(stderr,
                 "usage: setup_engines_wine_test [gtest flags] MAJOR.MINOR SYSTEM-FLAG-NUMBER\n");
    // Differs from the 0 or 1 that RUN_ALL_TESTS returns, so a wrong call can be told from a
    // failed test.
    return 2;
  }
  qm::setup::testing::reportedSystemFlag = *qm::package::flagNumbered(flagNumber);
  return RUN_ALL_TESTS();
}
