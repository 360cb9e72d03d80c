#include "setup/removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/sha256.h"
#include "setup/apps_entry.h"
#include "setup/removal_list.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::FileAttributes;
using platform::MessageIcon;
using platform::Operation;
using platform::RegistryRoot;
using platform::RegistryValue;

std::string cp1251Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += text::toCp1251(line) + "\r\n";
  return bytes;
}

// The uninstaller with a removal list written by hand beside it, and the installation's entry
// (for every user, so that its line comes last in the sorted list) that holds the list's digest.
// The program is started from another folder.
class RemovalRun {
 public:
  explicit RemovalRun(std::vector<std::string> removalList) {
    machine.addFile(kUninstaller, "MZ");
    state.programFile = kUninstaller;
    machine.setRegistryValue(RegistryRoot::LocalMachine, kEntryKey, "UninstallString",
                             RegistryValue::string("\"" + std::string(kUninstaller) + "\""));
    removalList.push_back(entryLine());
    const std::string bytes = cp1251Lines(removalList);
    machine.addFile("C:\\Uninstall\\Uninstall.info", bytes);
    recordRemovalListDigest(machine, {RegistryRoot::LocalMachine, kEntryKey}, sha256Of(bytes));
    machine.addFolder("C:\\Downloads");
    machine.setCurrentFolder("C:\\Downloads");
  }
  static std::string entryLine() { return wholeKeyLine("HKEY_LOCAL_MACHINE", kEntryKey); }
  static constexpr const char* kUninstaller = "C:\\Uninstall\\Uninstall.exe";
  static constexpr const char* kEntryKey =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
  bool start() {
    Startup startup(machine, ui, state);
    return startup.windowCreated().mode == SetupMode::Removal && !startup.windowShown().programEnds;
  }
  Removal removal() { return Removal(machine, ui, state); }
  std::vector<std::string> itemTexts() const {
    std::vector<std::string> texts;
    for (const RemovalItem& item : state.removal.items) texts.push_back(item.text);
    return texts;
  }

  platform::MemorySystem machine;
  ScriptedSetupUi ui;
  SetupState state;
};

TEST(Removal, RemovesTheSelectedItemsAndReportsEach) {
  RemovalRun run({
      "C:\\Vendor\\App\\bin\\x\\b.dll",
      "HKEY_CURRENT_USER\\Software\\Vendor : Новый(0)",
      "Ошибка:C:\\Vendor\\App\\failed.txt",
      "C:\\Vendor\\App\\top.txt",
      "C:\\Vendor\\App\\bin\\a.exe",
      "HKEY_CURRENT_USER\\Software\\Gone : v",
      "C:\\Vendor\\App\\missing.txt",
      "C:\\Vendor\\App\\kept.txt",
      // The folders the installation made.
      "C:\\Vendor\\",
      "C:\\Vendor\\App\\",
      "C:\\Vendor\\App\\bin\\",
      "C:\\Vendor\\App\\bin\\x\\",
      "C:\\Vendor\\App\\bin\\x\\empty\\",
  });
  platform::MemorySystem& machine = run.machine;
  for (const char* file : {"C:\\Vendor\\App\\bin\\x\\b.dll", "C:\\Vendor\\App\\top.txt",
                           "C:\\Vendor\\App\\bin\\a.exe", "C:\\Vendor\\App\\kept.txt"}) {
    machine.addFile(file, "x");
  }
  machine.addFolder("C:\\Vendor\\App\\bin\\x\\empty");  // left by an installation that failed
  machine.addFolder("C:\\Vendor\\App\\bin\\Чужая");   // the user's, made after the installation
  machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Новый(0)",
                           RegistryValue::dword(1));
  machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Other",
                           RegistryValue::dword(2));
  ASSERT_TRUE(run.start());

  // Sorted once by the list's order; the error note is no item.
  const std::vector<std::string> sorted = {
      "C:\\Vendor\\App\\bin\\a.exe",
      "C:\\Vendor\\App\\bin\\x\\b.dll",
      "C:\\Vendor\\App\\kept.txt",
      "C:\\Vendor\\App\\missing.txt",
      "C:\\Vendor\\App\\top.txt",
      "HKEY_CURRENT_USER\\Software\\Gone : v",
      "HKEY_CURRENT_USER\\Software\\Vendor : Новый(0)",
      RemovalRun::entryLine(),
  };
  EXPECT_EQ(run.itemTexts(), sorted);

  Removal removal = run.removal();
  removal.selectAll();
  removal.setSelected(2, false);  // kept.txt
  run.ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  EXPECT_EQ(run.ui.questions, std::vector<std::string>{"Подтверждение: Удалить все выбранные "
                                                       "файлы и значения реестра из системы?"});
  EXPECT_EQ(run.ui.removalBar, (ProgressBar{0, 7}));
  EXPECT_EQ(run.ui.pages, std::vector<WizardPage>{WizardPage::removal});
  removal.runRemovalStep();

  const std::vector<std::string> report = {
      "Удалено - C:\\Vendor\\App\\bin\\a.exe",
      "Удалено - C:\\Vendor\\App\\bin\\x\\b.dll",
      "НЕ удалено - C:\\Vendor\\App\\kept.txt",
      "Ошибка удаления - C:\\Vendor\\App\\missing.txt",
      "Удалено - C:\\Vendor\\App\\top.txt",
      "Удалено - HKEY_CURRENT_USER\\Software\\Gone : v",
      "Удалено - HKEY_CURRENT_USER\\Software\\Vendor : Новый(0)",
      "Удалено - " + RemovalRun::entryLine(),
  };
  EXPECT_EQ(run.state.removal.report, report);
  EXPECT_EQ(run.ui.memos[Memo::removalReport], report);
  EXPECT_EQ(run.ui.removalBar, (ProgressBar{7, 7}));
  EXPECT_EQ(run.ui.pumps, 8);
  EXPECT_EQ(run.ui.messages,
            std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
  EXPECT_EQ(run.ui.pages.back(), WizardPage::removalFinish);

  // The folders the installation made go once they are empty, the deepest first; a file kept
  // keeps its folder, and a folder the installation did not make stays, empty or not.
  EXPECT_EQ(machine.dumpFiles("C:\\Vendor"),
            "C:\\Vendor\\App\\bin\\Чужая\\\nC:\\Vendor\\App\\kept.txt\n");
  // Values go, keys stay; a missing key counts as removed and is not created.
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Новый(0)"),
            std::nullopt);
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Other"),
            RegistryValue::dword(2));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser, "Software\\Gone"));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::LocalMachine, RemovalRun::kEntryKey));
  run.ui.expectScriptUsed();
}

TEST(Removal, NothingSelectedRemovesNothing) {
  RemovalRun run({"C:\\App\\a.exe", "HKEY_CURRENT_USER\\Software\\Vendor : v"});
  run.machine.addFile("C:\\App\\a.exe", "x");
  ASSERT_TRUE(run.start());
  Removal removal = run.removal();
  removal.selectAll();
  removal.clearSelection();
  run.ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  removal.runRemovalStep();
  EXPECT_EQ(run.state.removal.report,
            (std::vector<std::string>{"НЕ удалено - C:\\App\\a.exe",
                                      "НЕ удалено - HKEY_CURRENT_USER\\Software\\Vendor : v",
                                      "НЕ удалено - " + RemovalRun::entryLine()}));
  EXPECT_EQ(run.ui.removalBar, (ProgressBar{0, 0}));
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_TRUE(run.machine.fileExists("C:\\App\\a.exe"));
}

TEST(Removal, AnsweringNoStaysOnTheSelectionPage) {
  RemovalRun run({"C:\\App\\a.exe"});
  ASSERT_TRUE(run.start());
  run.ui.yesNoAnswers.push_back(false);
  run.removal().confirmRemovalSelection();
  EXPECT_TRUE(run.ui.pages.empty());
}

TEST(Removal, AFileInADriveRootDoesNotWalkTheDrive) {
  RemovalRun run({"C:\\Прочти.txt"});
  run.machine.addFile("C:\\Прочти.txt", "x");
  run.machine.addFolder("C:\\Empty");
  run.machine.addFile("C:\\Other\\r.txt", "r", FileAttributes{false, true, false});
  ASSERT_TRUE(run.start());
  Removal removal = run.removal();
  removal.selectAll();
  run.ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  removal.runRemovalStep();
  EXPECT_EQ(run.state.removal.report,
            (std::vector<std::string>{"Удалено - C:\\Прочти.txt", "Удалено - " + RemovalRun::entryLine()}));
  EXPECT_TRUE(run.machine.folderExists("C:\\Empty"));
  EXPECT_EQ(run.machine.attributes("C:\\Other\\r.txt"), (FileAttributes{false, true, false}));
}

TEST(Removal, TheReportIsSavedAsATextFile) {
  struct Case {
    std::optional<std::string> chosen;
    std::string savedAs;
  };
  const Case cases[] = {
      {"C:\\Отчеты\\report", "C:\\Отчеты\\report.txt"},
      {"C:\\Отчеты\\report.TXT", "C:\\Отчеты\\report.TXT.txt"},
      {"C:\\Отчеты\\отчет.txt", "C:\\Отчеты\\отчет.txt"},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedAs);
    RemovalRun run({"C:\\App\\a.exe"});
    run.machine.addFolder("C:\\Отчеты");
    ASSERT_TRUE(run.start());
    run.state.removal.report = {"Удалено - C:\\App\\a.exe", "НЕ удалено - C:\\App\\b.exe"};
    run.ui.saveAnswers.push_back(c.chosen);
    run.removal().saveReport();
    EXPECT_EQ(run.ui.saveFilters, std::vector<std::string>{"Текстовые файлы|*.txt"});
    if (c.chosen) {
      EXPECT_EQ(run.machine.fileContent(c.savedAs), cp1251Lines(run.state.removal.report));
    }
    EXPECT_EQ(run.machine.dumpFiles("C:\\Отчеты"),
              c.chosen ? c.savedAs + "\n" : std::string("C:\\Отчеты\\\n"));
    EXPECT_TRUE(run.ui.messages.empty());
  }
}

TEST(Removal, AReportThatCannotBeWrittenIsReported) {
  RemovalRun run({"C:\\App\\a.exe"});
  run.machine.addFile("C:\\report.txt", "old", FileAttributes{false, true, false});
  ASSERT_TRUE(run.start());
  run.state.removal.report = {"Удалено - C:\\App\\a.exe"};
  run.ui.saveAnswers.push_back("C:\\report.txt");
  run.removal().saveReport();
  EXPECT_EQ(run.machine.fileContent("C:\\report.txt"), "old");
  ASSERT_EQ(run.ui.messages.size(), 1u);
  EXPECT_EQ(run.ui.messages[0].title, "Ошибка");
  EXPECT_NE(run.ui.messages[0].text.find("C:\\report.txt"), std::string::npos);
  EXPECT_FALSE(run.machine.fileExists("C:\\report.txt.qm-new"));
}

// The removal must not take the user's empty folders on the desktop or in the start menu, nor the
// desktop itself once it is empty, even when a list edited by hand names them as made by the
// installation; a folder of the installation's own in the start menu goes.
TEST(Removal, TheSystemsOwnFoldersAreNeverTidied) {
  const std::string desktop = kDesktop;
  const std::string startMenu = kStartMenu;
  const std::vector<std::string> shortcuts = {desktop + "\\App.lnk", startMenu + "\\App.lnk",
                                              startMenu + "\\Programs\\Моя компания\\App.lnk"};
  std::vector<std::string> list = shortcuts;
  for (const std::string& folder :
       {desktop + "\\", startMenu + "\\Programs\\", startMenu + "\\Programs\\Моя компания\\",
        std::string("C:\\")}) {
    list.push_back(folder);
  }
  RemovalRun run(list);
  for (const auto& [name, folder] : {std::pair<std::string, std::string>{"Desktop", desktop},
                                     {"Start Menu", startMenu},
                                     {"Programs", startMenu + "\\Programs"}}) {
    run.machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), name,
                                 RegistryValue::string(folder));
  }
  for (const std::string& shortcut : shortcuts) run.machine.addFile(shortcut, "link");
  run.machine.addFolder(desktop + "\\Папка пользователя");
  run.machine.addFolder(startMenu + "\\Пустая");
  ASSERT_TRUE(run.start());
  run.removal().selectAll();
  run.ui.yesNoAnswers.push_back(true);
  run.removal().confirmRemovalSelection();
  run.removal().runRemovalStep();

  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_FALSE(run.machine.fileExists(desktop + "\\App.lnk"));
  EXPECT_TRUE(run.machine.folderExists(desktop + "\\Папка пользователя"));
  EXPECT_TRUE(run.machine.folderExists(startMenu + "\\Пустая"));
  EXPECT_TRUE(run.machine.folderExists(startMenu + "\\Programs"));
  EXPECT_FALSE(run.machine.folderExists(startMenu + "\\Programs\\Моя компания"));

  // An empty desktop stays too.
  RemovalRun alone({desktop + "\\App.lnk", desktop + "\\"});
  alone.machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Desktop",
                                 RegistryValue::string(desktop));
  alone.machine.addFile(desktop + "\\App.lnk", "link");
  ASSERT_TRUE(alone.start());
  alone.removal().selectAll();
  alone.ui.yesNoAnswers.push_back(true);
  alone.removal().confirmRemovalSelection();
  alone.removal().runRemovalStep();
  EXPECT_FALSE(alone.machine.fileExists(desktop + "\\App.lnk"));
  EXPECT_TRUE(alone.machine.folderExists(desktop));
}

// A removal list is a file anyone who can write to its folder may edit. Each line alone, selected
// and removed: what no installation can have made is not touched and is reported, with the
// reason, as an item that could not be removed; a file the package put into a folder of the
// system goes as any other.
TEST(Removal, ALineNamingWhatNoInstallationMakesIsNotActedOn) {
  const std::string entryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт";
  struct Case {
    std::string line;
    std::optional<std::string> refusal;  // nothing: the item is removed
  };
  const Case cases[] = {
      {"C:\\Program Files\\App\\a.exe", std::nullopt},
      {"C:\\WINDOWS\\system32\\app.dll", std::nullopt},
      {"C:\\Program Files\\App.\\a.exe", std::nullopt},  // Windows drops the dot itself
      {"HKEY_CURRENT_USER\\Software\\Vendor : v", std::nullopt},
      // An entry of the list of installed programs, but not this installation's own.
      {"HKEY_CURRENT_USER\\" + entryKey + "\\ : (весь раздел)", "не раздел записи этой установки"},
      {"C:\\Program Files\\App\\..\\..\\Victim\\x.txt", "недопустимое имя «..»"},
      {"C:\\Program Files\\App\\.\\a.exe", "недопустимое имя «.»"},
      {"Victim\\x.txt", "относительный путь"},
      {"\\Victim\\x.txt", "относительный путь"},
      {"C:Victim\\x.txt", "относительный путь"},
      {"\\\\?\\C:\\Victim\\x.txt", "путь к устройству"},
      {"C:\\Victim\\nul.txt", "«nul.txt» — имя устройства Windows"},
      {"C:\\Victim\\x.txt:stream", "символ «:» недопустим в именах Windows"},
      {"C:/", "корень диска"},  // a "/" at the end: a file line
      {"c:/windows/SYSTEM32", "системная папка «C:\\WINDOWS\\system32»"},
      {"C:\\WINDOWS.", "системная папка «C:\\WINDOWS»"},
      {"C:\\Documents and Settings\\User",
       "папка, в которой лежит системная папка «C:\\Documents and Settings\\User\\Desktop»"},
      {"HKEY_LOCAL_MACHINE\\Software\\ : (весь раздел)",
       "раздел реестра не из списка установленных программ"},
      {"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ : (весь раздел)",
       "раздел реестра не из списка установленных программ"},
      {"HKEY_CLASSES_ROOT\\" + entryKey + "\\ : (весь раздел)",
       "раздел реестра не из списка установленных программ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RemovalRun run({c.line});
    platform::MemorySystem& machine = run.machine;
    machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Desktop",
                             RegistryValue::string(kDesktop));
    for (const char* file : {"C:\\Program Files\\App\\a.exe", "C:\\WINDOWS\\system32\\app.dll",
                             "C:\\Victim\\x.txt", "C:\\Victim\\nul.txt"}) {
      machine.addFile(file, "x");
    }
    for (const RegistryRoot root :
         {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine, RegistryRoot::ClassesRoot}) {
      machine.setRegistryValue(root, entryKey, "DisplayName", RegistryValue::string("Мой продукт"));
      machine.setRegistryValue(root, "Software\\Vendor", "v", RegistryValue::dword(1));
    }
    const std::string filesBefore = machine.dumpFiles();
    const std::string registryBefore = machine.dumpRegistry();
    ASSERT_TRUE(run.start());
    Removal removal = run.removal();
    // The line alone; the installation's entry stays.
    const std::vector<std::string> items = run.itemTexts();
    const auto line = std::find(items.begin(), items.end(), c.line);
    ASSERT_NE(line, items.end());
    removal.setSelected(static_cast<std::size_t>(line - items.begin()), true);
    run.ui.yesNoAnswers.push_back(true);
    removal.confirmRemovalSelection();
    removal.runRemovalStep();

    if (!c.refusal) {
      EXPECT_NE(std::find(run.state.removal.report.begin(), run.state.removal.report.end(),
                          "Удалено - " + c.line),
                run.state.removal.report.end());
      EXPECT_TRUE(run.ui.messages.empty());
      EXPECT_NE(machine.dumpFiles() + machine.dumpRegistry(), filesBefore + registryBefore);
      continue;
    }
    EXPECT_NE(std::find(run.state.removal.report.begin(), run.state.removal.report.end(),
                        "Ошибка удаления - " + c.line + " (не удалено: " + *c.refusal + ")"),
              run.state.removal.report.end());
    EXPECT_EQ(run.ui.messages,
              std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
    EXPECT_EQ(machine.dumpFiles(), filesBefore);
    EXPECT_EQ(machine.dumpRegistry(), registryBefore);
  }
}

// A folder line is compared as the folder it names: other spellings of a folder of the system
// leave it in place even when it is empty.
TEST(Removal, AFolderOfTheSystemStaysHoweverTheListSpellsIt) {
  RemovalRun run({"C:\\App\\a.exe", "C:\\App\\", "C:\\WINDOWS\\x\\..\\system32\\",
                  "c:/windows/SYSTEM32\\", "C:\\WINDOWS\\system32.\\", "C:\\WINDOWS\\Fonts\\"});
  run.machine.addFile("C:\\App\\a.exe", "x");
  run.machine.addFolder("C:\\WINDOWS\\Fonts");
  run.machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Fonts",
                               RegistryValue::string("C:\\WINDOWS\\Fonts"));
  ASSERT_TRUE(run.start());
  run.removal().selectAll();
  run.ui.yesNoAnswers.push_back(true);
  run.removal().confirmRemovalSelection();
  run.removal().runRemovalStep();
  EXPECT_EQ(run.state.removal.report,
            (std::vector<std::string>{"Удалено - C:\\App\\a.exe", "Удалено - " + RemovalRun::entryLine()}));
  EXPECT_FALSE(run.machine.folderExists("C:\\App"));
  EXPECT_TRUE(run.machine.folderExists("C:\\WINDOWS\\system32"));
  EXPECT_TRUE(run.machine.folderExists("C:\\WINDOWS\\Fonts"));  // the folder of %Fonts%
}

// Install, leave the finish page, then remove everything from the uninstaller's folder.
TEST(Removal, AnIntactInstallationLeavesOnlyTheRunningUninstaller) {
  SetupMachine install;
  TestPackage package;
  package.setting(Setting::Flags) =
      flagsText({Flag::WindowsXp, Flag::Uninstall, Flag::ConfirmStartMenuShortcuts});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.setting(Setting::UninstallShortcutFolder) = "%Start Menu%\\Моя компания\\";
  package.file("bin\\app.exe", "MZ app")
      .file("bin\\plugins\\p.dll", "p")
      .file("readme.txt", "readme")
      .shortcut("bin\\app.exe", "App.lnk", "%Start Menu%\\Моя компания\\")
      .key("HKEY_CURRENT_USER\\Software\\Моя компания\\")
      .value("string", "Путь", "C:\\Program Files\\App")
      .value("dword", "Число", "5");
  install.machine.addFile("C:\\Package\\setup_bk.jpg", "background");
  install.machine.addFile("C:\\Package\\setup.jpg", "picture");
  install.installPackage(package);
  install.finish();
  ASSERT_TRUE(install.ui.messages.empty());

  const std::string uninstallFolder = std::string(kInstallFolder) + "Uninstall";
  platform::MemorySystem& machine = install.machine;
  // The running uninstaller is open, so the system refuses to delete it.
  const std::unique_ptr<platform::ByteReader> running =
      machine.openForReading(uninstallFolder + "\\Uninstall.exe");
  ScriptedSetupUi ui;
  SetupState state;
  state.programFile = uninstallFolder + "\\Uninstall.exe";
  Startup startup(machine, ui, state);
  ASSERT_EQ(startup.windowCreated().mode, SetupMode::Removal);
  EXPECT_EQ(startup.windowShown().backgroundPictures,
            std::vector<std::string>{uninstallFolder + "\\setup_bk.jpg"});
  Removal removal(machine, ui, state);
  removal.selectAll();
  ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  removal.runRemovalStep();

  // The ten items of the installation and its entry in the list of installed programs.
  EXPECT_EQ(state.removal.items.size(), 12u);
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт"));
  EXPECT_EQ(ui.messages, std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
  for (const std::string& line : state.removal.report) {
    const bool isUninstaller = line == "Ошибка удаления - " + uninstallFolder + "\\Uninstall.exe";
    EXPECT_TRUE(isUninstaller || line.starts_with("Удалено - ")) << line;
  }
  EXPECT_EQ(machine.dumpFiles(kInstallFolder), uninstallFolder + "\\Uninstall.exe\n");
  EXPECT_FALSE(machine.folderExists(std::string(kStartMenu) + "\\Моя компания"));
  EXPECT_TRUE(machine.folderExists(kStartMenu));
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Моя компания", "Путь"),
            std::nullopt);
  EXPECT_TRUE(machine.keyExists(RegistryRoot::CurrentUser, "Software\\Моя компания"));
}

// Paths that code page 1251 cannot hold (a folder named Müller, a user named José) still give a
// removal list: as UTF-8 behind a byte-order mark, which the uninstaller reads back. So does the
// report.
TEST(Removal, AListOutsideCodePage1251IsWrittenAsUtf8AndReadBack) {
  SetupMachine install;
  const std::string appData = "C:\\Documents and Settings\\José\\Application Data";
  install.machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey),
                                   "AppData", RegistryValue::string(appData));
  TestPackage package;
  package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Uninstall});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  package.file("app.exe", "MZ").file("%AppData%\\Vendor\\settings.ini", "ini");
  ASSERT_TRUE(install.start(package));
  install.leaveWelcomePage();
  // The folder the user chose with "Выбрать".
  install.state.settings[Setting::DefaultInstallFolder] = "C:\\Program Files\\Müller";
  install.state.installProgress.setMaximum(1000);
  install.install();
  install.finish();
  EXPECT_TRUE(install.ui.messages.empty());
  const std::string folder = "C:\\Program Files\\Müller\\";
  const std::vector<std::string> log = {folder + "app.exe", appData + "\\Vendor\\settings.ini",
                                        folder + "Uninstall\\Uninstall.exe",
                                        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                        "Uninstall\\Мой продукт\\ : (весь раздел)",
                                        folder + "Uninstall\\Uninstall.info"};
  EXPECT_EQ(install.state.installLog, log);
  const std::optional<std::string> bytes =
      install.machine.fileContent(folder + "Uninstall\\Uninstall.info");
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->starts_with("\xEF\xBB\xBF" + log[0] + "\r\n")) << *bytes;

  platform::MemorySystem& machine = install.machine;
  ScriptedSetupUi ui;
  SetupState state;
  state.programFile = folder + "Uninstall\\Uninstall.exe";
  Startup startup(machine, ui, state);
  ASSERT_EQ(startup.windowCreated().mode, SetupMode::Removal);
  ASSERT_FALSE(startup.windowShown().programEnds);
  Removal removal(machine, ui, state);
  std::vector<std::string> items;
  for (const RemovalItem& item : state.removal.items) items.push_back(item.text);
  EXPECT_EQ(items, (std::vector<std::string>{log[1], log[0], log[2], log[4], log[3]}));
  removal.selectAll();
  ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  removal.runRemovalStep();
  EXPECT_FALSE(machine.fileExists(folder + "app.exe"));

  machine.addFolder("C:\\Отчеты");
  ui.saveAnswers.push_back("C:\\Отчеты\\report");
  removal.saveReport();
  const std::optional<std::string> report = machine.fileContent("C:\\Отчеты\\report.txt");
  ASSERT_TRUE(report);
  std::string expectedReport = "\xEF\xBB\xBF";
  for (const std::string& item : items) expectedReport += "Удалено - " + item + "\r\n";
  EXPECT_EQ(*report, expectedReport);
  EXPECT_TRUE(ui.messages.empty());
}

// The removal list reads back as it was written, whichever form its bytes take: code page 1251
// byte for byte when every line fits, otherwise UTF-8 behind the mark, also when the first line
// in code page 1251 would begin with the mark's bytes.
TEST(RemovalList, ReadsBackAsWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> folders;
    std::string bytes;
  };
  const Case cases[] = {
      {"code page 1251", {"C:\\Программа\\a.exe", "Ошибка:"}, {"C:\\Программа\\"},
       cp1251Lines({"C:\\Программа\\a.exe", "Ошибка:", "C:\\Программа\\"})},
      {"outside code page 1251", {"C:\\Müller\\a.exe"}, {"C:\\Müller\\"},
       "\xEF\xBB\xBF" "C:\\Müller\\a.exe\r\nC:\\Müller\\\r\n"},
      {"a first line that looks like the mark", {"п»їC:\\a.exe"}, {},
       "\xEF\xBB\xBF" "п»їC:\\a.exe\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemorySystem machine;
    writeRemovalList(machine, "C:\\Uninstall.info", c.lines, c.folders);
    EXPECT_EQ(machine.fileContent("C:\\Uninstall.info"), c.bytes);
    const RemovalList list = readRemovalList(machine, "C:\\Uninstall.info");
    EXPECT_EQ(list.logLines, c.lines);
    EXPECT_EQ(list.createdFolders, c.folders);
  }
}

}  // namespace
}  // namespace qm::setup::testing
