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

  // Sorted once by the list's order; the error note is no item, and neither is the entry, which
  // goes with the last item.
  const std::vector<std::string> sorted = {
      "C:\\Vendor\\App\\bin\\a.exe",
      "C:\\Vendor\\App\\bin\\x\\b.dll",
      "C:\\Vendor\\App\\kept.txt",
      "C:\\Vendor\\App\\missing.txt",
      "C:\\Vendor\\App\\top.txt",
      "HKEY_CURRENT_USER\\Software\\Gone : v",
      "HKEY_CURRENT_USER\\Software\\Vendor : Новый(0)",
  };
  EXPECT_EQ(run.itemTexts(), sorted);

  Removal removal = run.removal();
  removal.selectAll();
  removal.setSelected(2, false);  // kept.txt
  run.ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  EXPECT_EQ(run.ui.questions, std::vector<std::string>{"Подтверждение: Удалить все выбранные "
                                                       "файлы и значения реестра из системы?"});
  EXPECT_EQ(run.ui.removalBar, (ProgressBar{0, 6}));
  EXPECT_EQ(run.ui.pages, std::vector<WizardPage>{WizardPage::removal});
  removal.runRemovalStep();

  // A file already gone counts as removed, as a missing value does.
  const std::vector<std::string> report = {
      "Удалено - C:\\Vendor\\App\\bin\\a.exe",
      "Удалено - C:\\Vendor\\App\\bin\\x\\b.dll",
      "НЕ удалено - C:\\Vendor\\App\\kept.txt",
      "Удалено - C:\\Vendor\\App\\missing.txt",
      "Удалено - C:\\Vendor\\App\\top.txt",
      "Удалено - HKEY_CURRENT_USER\\Software\\Gone : v",
      "Удалено - HKEY_CURRENT_USER\\Software\\Vendor : Новый(0)",
  };
  EXPECT_EQ(run.state.removal.report, report);
  EXPECT_EQ(run.ui.memos[Memo::removalReport], report);
  EXPECT_EQ(run.ui.removalBar, (ProgressBar{6, 6}));
  EXPECT_EQ(run.ui.pumps, 7);
  EXPECT_TRUE(run.ui.messages.empty());
  EXPECT_EQ(run.ui.pages.back(), WizardPage::removalFinish);

  // The folders the installation made go once they are empty, the deepest first; a file kept
  // keeps its folder, and a folder the installation did not make stays, empty or not.
  EXPECT_EQ(machine.dumpFiles("C:\\Vendor"),
            "C:\\Vendor\\App\\bin\\Чужая\\\nC:\\Vendor\\App\\kept.txt\n");
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Новый(0)"),
            std::nullopt);
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Other"),
            RegistryValue::dword(2));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser, "Software\\Gone"));

  // What the user kept stays listed, with the uninstaller and the entry, which vouches for the
  // shorter list: a later removal takes it.
  EXPECT_EQ(run.state.removal.selfRemoval, std::nullopt);
  EXPECT_TRUE(machine.fileExists(RemovalRun::kUninstaller));
  const RemovalList rest = readRemovalList(machine, "C:\\Uninstall\\Uninstall.info");
  EXPECT_EQ(rest.logLines, std::vector<std::string>{"C:\\Vendor\\App\\kept.txt"});
  EXPECT_EQ(rest.createdFolders, (std::vector<std::string>{"C:\\Vendor\\", "C:\\Vendor\\App\\", "C:\\Vendor\\App\\bin\\"}));
  EXPECT_EQ(rest.ownItems, std::vector<std::string>{RemovalRun::entryLine()});
  EXPECT_TRUE(removalListMatchesEntry(machine, {RegistryRoot::LocalMachine, RemovalRun::kEntryKey}, rest.digest));
  run.ui.expectScriptUsed();

  // The next removal finishes: the entry goes with the last item, and the uninstaller's file and
  // the folders that hold anything of it go once it has ended.
  const UninstallRun next(machine, RemovalRun::kUninstaller);
  EXPECT_EQ(next.state.removal.report,
            (std::vector<std::string>{"Удалено - C:\\Vendor\\App\\kept.txt", "Удалено - " + RemovalRun::entryLine()}));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::LocalMachine, RemovalRun::kEntryKey));
  ASSERT_TRUE(next.state.removal.selfRemoval);
  EXPECT_EQ(next.state.removal.selfRemoval->programFile, RemovalRun::kUninstaller);
  EXPECT_EQ(machine.dumpFiles("C:\\Vendor"), "C:\\Vendor\\App\\bin\\Чужая\\\n");
}

// "Далее" with items listed and none selected starts nothing: a removal of nothing would still
// take the uninstaller away.
TEST(Removal, NothingSelectedStartsNoRemoval) {
  RemovalRun run({"C:\\App\\a.exe", "HKEY_CURRENT_USER\\Software\\Vendor : v"});
  run.machine.addFile("C:\\App\\a.exe", "x");
  ASSERT_TRUE(run.start());
  Removal removal = run.removal();
  removal.selectAll();
  removal.clearSelection();
  removal.confirmRemovalSelection();
  EXPECT_TRUE(run.ui.questions.empty());
  EXPECT_TRUE(run.ui.pages.empty());
  ASSERT_EQ(run.ui.messages.size(), 1u);
  EXPECT_EQ(run.ui.messages[0].title, "Справка");
  EXPECT_EQ(run.ui.messages[0].text, kNothingSelectedMessage);
  EXPECT_TRUE(run.machine.fileExists("C:\\App\\a.exe"));
  EXPECT_TRUE(run.machine.fileExists(RemovalRun::kUninstaller));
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
  // An item left unselected keeps the installation, its uninstaller and its entry; the list is
  // written anew, its digest with it.
  const std::string keptItem = "C:\\Program Files\\App\\kept.txt";
  const auto withoutDigest = [](std::string dump) {
    const std::size_t at = dump.find(" : RemovalListSha256");
    if (at != std::string::npos) dump.erase(dump.rfind('\n', at) + 1, dump.find('\n', at) - dump.rfind('\n', at));
    return dump;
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
    RemovalRun run({c.line, keptItem});
    platform::MemorySystem& machine = run.machine;
    machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "Desktop",
                             RegistryValue::string(kDesktop));
    for (const char* file : {"C:\\Program Files\\App\\a.exe", "C:\\WINDOWS\\system32\\app.dll",
                             "C:\\Victim\\x.txt", "C:\\Victim\\nul.txt", "C:\\Program Files\\App\\kept.txt"}) {
      machine.addFile(file, "x");
    }
    for (const RegistryRoot root :
         {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine, RegistryRoot::ClassesRoot}) {
      machine.setRegistryValue(root, entryKey, "DisplayName", RegistryValue::string("Мой продукт"));
      machine.setRegistryValue(root, "Software\\Vendor", "v", RegistryValue::dword(1));
    }
    const std::string filesBefore = machine.dumpFiles();
    const std::string registryBefore = withoutDigest(machine.dumpRegistry());
    ASSERT_TRUE(run.start());
    Removal removal = run.removal();
    // The line alone.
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
      EXPECT_NE(machine.dumpFiles() + withoutDigest(machine.dumpRegistry()), filesBefore + registryBefore);
      continue;
    }
    EXPECT_NE(std::find(run.state.removal.report.begin(), run.state.removal.report.end(),
                        "Ошибка удаления - " + c.line + " (не удалено: " + *c.refusal + ")"),
              run.state.removal.report.end());
    EXPECT_EQ(run.ui.messages,
              std::vector<ShownMessage>{errorBox("Некоторые файлы не удалось удалить")});
    EXPECT_EQ(machine.dumpFiles(), filesBefore);
    EXPECT_EQ(withoutDigest(machine.dumpRegistry()), registryBefore);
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

// Install, leave the finish page, then remove everything from the uninstaller's folder: nothing
// of the installation stays once the uninstaller has ended, neither its files and folders nor its
// values and the keys it made; a key that holds someone else's value stays.
TEST(Removal, AnIntactInstallationLeavesNothingOnceTheUninstallerHasEnded) {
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
      .key("HKEY_CURRENT_USER\\Software\\Моя компания\\Программа\\")
      .value("string", "Путь", "C:\\Program Files\\App")
      .value("dword", "Число", "5")
      .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
      .value("string", "Наше", "x");
  install.machine.setRegistryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Чужое",
                                   RegistryValue::string("y"));
  install.machine.addFile("C:\\Package\\setup_bk.jpg", "background");
  install.machine.addFile("C:\\Package\\setup.jpg", "picture");
  install.installPackage(package);
  install.finish();
  ASSERT_TRUE(install.ui.messages.empty());
  platform::MemorySystem& machine = install.machine;
  const std::string uninstallFolder = std::string(kInstallFolder) + "Uninstall";
  const std::string uninstaller = uninstallFolder + "\\Uninstall.exe";

  // While it runs, the uninstaller's file is open, and the system refuses to delete it.
  std::optional<SelfRemoval> afterEnd;
  {
    const std::unique_ptr<platform::ByteReader> running = machine.openForReading(uninstaller);
    ScriptedSetupUi ui;
    SetupState state;
    state.programFile = uninstaller;
    Startup startup(machine, ui, state);
    ASSERT_EQ(startup.windowCreated().mode, SetupMode::Removal);
    EXPECT_EQ(startup.windowShown().backgroundPictures,
              std::vector<std::string>{uninstallFolder + "\\setup_bk.jpg"});
    // The items of the installation; the uninstaller's own (its program, list, pictures, shortcut
    // and the entry) go with them.
    EXPECT_EQ(state.removal.items.size(), 7u);
    Removal step(machine, ui, state);
    step.selectAll();
    ui.yesNoAnswers.push_back(true);
    step.confirmRemovalSelection();
    step.runRemovalStep();
    EXPECT_TRUE(ui.messages.empty());
    for (const std::string& line : state.removal.report) EXPECT_TRUE(line.starts_with("Удалено - ")) << line;
    EXPECT_EQ(machine.dumpFiles(kInstallFolder), uninstaller + "\n");
    afterEnd = state.removal.selfRemoval;
    ASSERT_TRUE(afterEnd);
    EXPECT_EQ(afterEnd->programFile, uninstaller);
  }
  // Once the program has ended.
  EXPECT_TRUE(completeSelfRemoval(machine, *afterEnd));

  EXPECT_FALSE(machine.folderExists(kInstallFolder));
  EXPECT_FALSE(machine.folderExists(std::string(kStartMenu) + "\\Моя компания"));
  EXPECT_TRUE(machine.folderExists(kStartMenu));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser, "Software\\Моя компания"));
  EXPECT_FALSE(machine.keyExists(RegistryRoot::CurrentUser,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Мой продукт"));
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Наше"), std::nullopt);
  EXPECT_EQ(machine.registryValue(RegistryRoot::CurrentUser, "Software\\Vendor", "Чужое"),
            RegistryValue::string("y"));
}

// A file in use cannot go now. Without administrator rights it stays listed, with the uninstaller
// and the entry; with them the system deletes it at the next restart, and it stays listed until
// then. Either way a later removal finishes.
TEST(Removal, AFileInUseStaysListedAndALaterRemovalFinishes) {
  for (const bool rights : {false, true}) {
    SCOPED_TRACE(rights ? "with administrator rights" : "a standard user");
    SetupMachine install;
    install.machine.setAdministratorRights(rights);
    TestPackage package;
    package.setting(Setting::Flags) = flagsText({Flag::WindowsXp, Flag::Uninstall});
    package.setting(Setting::UninstallFolder) = "Uninstall\\";
    package.file("bin\\app.exe", "MZ app").file("bin\\used.dll", "dll");
    install.installPackage(package);
    install.finish();
    ASSERT_TRUE(install.ui.messages.empty());
    platform::MemorySystem& machine = install.machine;
    const std::string app = kInstallFolder;
    const std::string uninstaller = app + "Uninstall\\Uninstall.exe";

    std::unique_ptr<platform::ByteReader> inUse = machine.openForReading(app + "bin\\used.dll");
    const UninstallRun first(machine, uninstaller);
    ASSERT_TRUE(first.started);
    const std::string outcome = rights ? "Будет удалено после перезагрузки - " : "Ошибка удаления - ";
    EXPECT_EQ(first.state.removal.report,
              (std::vector<std::string>{"Удалено - " + app + "bin\\app.exe", outcome + app + "bin\\used.dll"}));
    EXPECT_EQ(first.ui.messages.size(), 1u);
    EXPECT_EQ(machine.pendingDeletions(), rights ? std::vector<std::string>{app + "bin\\used.dll"}
                                                 : std::vector<std::string>{});
    EXPECT_EQ(first.state.removal.selfRemoval, std::nullopt);
    EXPECT_EQ(machine.dumpFiles(app),
              app + "bin\\used.dll\n" + app + "Uninstall\\Uninstall.exe\n" + app + "Uninstall\\Uninstall.info\n");
    EXPECT_EQ(readRemovalList(machine, app + "Uninstall\\Uninstall.info").logLines,
              std::vector<std::string>{app + "bin\\used.dll"});

    inUse.reset();
    const UninstallRun second(machine, uninstaller);
    ASSERT_TRUE(second.started);
    EXPECT_TRUE(second.ui.messages.empty());
    EXPECT_TRUE(second.ended);
    EXPECT_FALSE(machine.folderExists(kInstallFolder));
    EXPECT_FALSE(machine.keyExists(platform::RegistryRoot::CurrentUser, kTestEntryKey));
    EXPECT_FALSE(machine.keyExists(platform::RegistryRoot::LocalMachine, kTestEntryKey));
  }
}

// The uninstaller's last step, once it has ended: a file the system still holds waits for the next
// restart, with the folders above it, where the run has the rights to ask for that.
TEST(SelfRemoval, WhatCannotGoNowGoesAtTheNextRestart) {
  for (const bool rights : {false, true}) {
    SCOPED_TRACE(rights ? "with administrator rights" : "a standard user");
    platform::MemorySystem machine;
    machine.setAdministratorRights(rights);
    machine.addFile("C:\\App\\Uninstall\\Uninstall.exe", "MZ");
    machine.addFile("C:\\App\\user.txt", "mine");
    const SelfRemoval removal{"C:\\App\\Uninstall\\Uninstall.exe", {}, {"C:\\App\\", "C:\\App\\Uninstall\\"}};
    {
      const std::unique_ptr<platform::ByteReader> held = machine.openForReading(removal.programFile);
      EXPECT_FALSE(completeSelfRemoval(machine, removal));
    }
    EXPECT_TRUE(machine.fileExists(removal.programFile));
    machine.restart();
    EXPECT_EQ(machine.fileExists(removal.programFile), !rights);
    EXPECT_EQ(machine.folderExists("C:\\App\\Uninstall"), !rights);
    EXPECT_EQ(machine.fileContent("C:\\App\\user.txt"), "mine");
  }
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
  EXPECT_EQ(items, (std::vector<std::string>{log[1], log[0]}));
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
  // The items, then the uninstaller's own, the entry first.
  for (const std::string& item : {log[1], log[0], log[3], log[2], log[4]}) {
    expectedReport += "Удалено - " + item + "\r\n";
  }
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

// What only the setup program reads comes after the log and the folders, one tagged line each:
// the keys made, the uninstaller's own items, and what was kept of the user's, a name holding the
// separator included. A tagged line this program does not know, or one damaged, is passed over.
TEST(RemovalList, KeysOwnItemsAndKeptItemsReadBack) {
  RemovalList written;
  written.logLines = {"C:\\App\\config.ini", "HKEY_CURRENT_USER\\Software\\V : a*b"};
  written.createdFolders = {"C:\\App\\"};
  written.createdKeys = {"HKEY_CURRENT_USER\\Software\\V"};
  written.ownItems = {"C:\\App\\Uninstall.exe", SetupMachine::entryLine()};
  written.keptFiles = {{"C:\\App\\config.ini", "C:\\App\\Uninstall.backup\\1-config.ini", sha256Of("mine")}};
  written.keptValues = {{"HKEY_CURRENT_USER\\Software\\V : a*b", {7, std::string("x\0\0\0", 4)}}};
  platform::MemorySystem machine;
  const Sha256Digest digest = writeRemovalList(machine, "C:\\Uninstall.info", written);
  const std::string bytes = machine.fileContent("C:\\Uninstall.info").value_or("");
  EXPECT_EQ(digest, sha256Of(bytes));
  EXPECT_NE(bytes.find("\r\n*key HKEY_CURRENT_USER\\Software\\V\r\n*own C:\\App\\Uninstall.exe\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("\r\n*keptvalue 7*78000000*HKEY_CURRENT_USER\\Software\\V : a*b\r\n"),
            std::string::npos)
      << bytes;
  machine.addFile("C:\\Damaged.info",
                  bytes + "*kept nothex*C:\\a*C:\\b\r\n*keptvalue x*00*HKEY_CURRENT_USER\\S : v\r\n*later C:\\x\r\n");
  for (const char* path : {"C:\\Uninstall.info", "C:\\Damaged.info"}) {
    SCOPED_TRACE(path);
    const RemovalList read = readRemovalList(machine, path);
    EXPECT_EQ(read.logLines, written.logLines);
    EXPECT_EQ(read.createdFolders, written.createdFolders);
    EXPECT_EQ(read.createdKeys, written.createdKeys);
    EXPECT_EQ(read.ownItems, written.ownItems);
    EXPECT_EQ(read.keptFiles, written.keptFiles);
    EXPECT_EQ(read.keptValues, written.keptValues);
  }
}

}  // namespace
}  // namespace qm::setup::testing
