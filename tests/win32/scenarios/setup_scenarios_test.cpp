// The setup program as its user meets it: the real setup.exe in package folders that the packing
// engine wrote, installing, removing, cancelling and refusing. Wine reports Windows XP.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "tests/win32/desktop_driver.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::wstring>;

// The folder the user chooses; the scenarios create it and take it away again.
const fs::path kInstallFolder = L"C:\\Program Files\\App";

std::vector<std::wstring> filesOnly(const std::vector<std::wstring>& contents) {
  std::vector<std::wstring> files;
  for (const auto& entry : contents) {
    if (entry.back() != L'\\') files.push_back(entry);
  }
  return files;
}

class SetupScenario : public ::testing::Test {
 protected:
  ScenarioFolder scenario_;
  OverviewCleanup cleanup_{kInstallFolder};
  const fs::path program_ = kInstallFolder / overview::kProgram;
  const fs::path desktopShortcut_ = desktopFolder() / overview::kShortcutName;
};

// The overview's package from the setup.exe in its folder to the file, the shortcut and the value.
TEST_F(SetupScenario, InstallsTheOverviewPackage) {
  const fs::path package = packOverviewPackage(scenario_.path(), {});
  ASSERT_NO_FATAL_FAILURE(installOnePackage(package, {kInstallFolder}));

  EXPECT_EQ(fileBytes(program_), overview::programBytes());
  EXPECT_EQ(filesOnly(folderContents(kInstallFolder)), std::vector<std::wstring>{overview::kProgram});
  ASSERT_TRUE(fs::exists(desktopShortcut_)) << "no shortcut on the desktop";
  EXPECT_EQ(shortcutTarget(desktopShortcut_), program_.wstring());
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), overview::kValueData);
  EXPECT_FALSE(fs::exists(package / L"setup.pak.temp")) << "the unpacked data was left behind";
}

// A folder whose path is too long for the pages: they show its shortened form, the files go to
// the full path. The desktop option unticked, no shortcut is made.
TEST_F(SetupScenario, InstallsIntoALongPathWithoutTheDesktopShortcut) {
  const fs::path package = packOverviewPackage(scenario_.path(), {});
  const fs::path folder = scenario_.path() / L"Программы для проверки" / L"Очень длинное имя папки";
  ASSERT_GT(folder.wstring().size(), 55u);
  ASSERT_NO_FATAL_FAILURE(installOnePackage(package, {folder, false}));

  EXPECT_EQ(fileBytes(folder / overview::kProgram), overview::programBytes());
  EXPECT_FALSE(fs::exists(desktopShortcut_));
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), overview::kValueData);
}

// Installed with removal support, then removed with Uninstall.exe from the folder where the
// finish step put it: everything selected, removed, the report saved. Nothing stays, the
// uninstaller and its folder neither.
TEST_F(SetupScenario, RemovesAnInstallationAndSavesTheReport) {
  PackageRecipe recipe;
  recipe.removalSupport = true;
  recipe.pictures = true;
  const fs::path package = packOverviewPackage(scenario_.path(), recipe);
  ASSERT_NO_FATAL_FAILURE(installOnePackage(package, {kInstallFolder}));
  const fs::path uninstallFolder = kInstallFolder / L"Uninstall";
  ASSERT_TRUE(fs::exists(uninstallFolder / L"Uninstall.exe"));
  ASSERT_TRUE(fs::exists(uninstallFolder / L"Uninstall.info"));
  ASSERT_TRUE(fs::exists(desktopShortcut_));
  const fs::path menuFolder = programsFolder() / overview::kMenuFolder;
  const fs::path uninstallShortcut = menuFolder / overview::kUninstallShortcutName;
  ASSERT_TRUE(fs::exists(uninstallShortcut)) << "no shortcut to the uninstaller in the start menu";
  EXPECT_EQ(shortcutTarget(uninstallShortcut), (uninstallFolder / L"Uninstall.exe").wstring());

  const RemovalOutcome removal = removeEverything(uninstallFolder / L"Uninstall.exe", scenario_.path() / L"отчет");
  // The selection offers the installation's items; the uninstaller's own go with the last of them.
  const std::wstring valueLine =
      L"HKEY_CURRENT_USER\\" + overview::kRegistryKey + L" : " + overview::kValueName;
  Lines expected = {program_.wstring(), desktopShortcut_.wstring(), valueLine};
  Lines sortedItems = removal.items;
  std::sort(sortedItems.begin(), sortedItems.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedItems, expected);
  Lines expectedReport;
  for (const auto& item : removal.items) expectedReport.push_back(L"Удалено - " + item);
  Lines ownItems = {(uninstallFolder / L"Uninstall.exe").wstring(), uninstallShortcut.wstring(),
                    overview::kEntryLine, (uninstallFolder / L"Uninstall.info").wstring()};
  std::sort(ownItems.begin(), ownItems.end());
  for (const auto& item : ownItems) expectedReport.push_back(L"Удалено - " + item);
  Lines report = removal.report;
  ASSERT_GE(report.size(), removal.items.size());
  std::sort(report.begin() + static_cast<std::ptrdiff_t>(removal.items.size()), report.end());
  EXPECT_EQ(report, expectedReport);
  EXPECT_EQ(removal.savedReport, removal.report);

  // Once the wizard has ended, the uninstaller goes with its folder; the chosen folder was there
  // before and stays.
  EXPECT_TRUE(testing::waitUntil([] { return folderContents(kInstallFolder).empty(); }, 30s))
      << "left: " << folderContents(kInstallFolder).size() << " names";
  EXPECT_FALSE(fs::exists(program_.parent_path())) << "the emptied program folder stayed";
  EXPECT_FALSE(fs::exists(desktopShortcut_));
  EXPECT_FALSE(fs::exists(menuFolder)) << "the emptied start menu folder stayed";
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);
  EXPECT_EQ(qm::tests::registryString(overview::kEntryKey, L"DisplayName", HKEY_LOCAL_MACHINE),
            std::nullopt);
}

// Data files for a cancel that lands in the middle of the files: enough for the step to last
// several of the wizard's drawing intervals (its pump lets the user's click through every 50 ms),
// however fast it writes them.
constexpr int kFilesForACancel = 4000;

// A cancel while the files are being written: the confirmation, the roll-back, the finish page.
TEST_F(SetupScenario, CancelInTheMiddleOfTheInstallationRemovesWhatWasWritten) {
  PackageRecipe recipe;
  recipe.compression = "Нет";
  recipe.dataFiles = kFilesForACancel;
  recipe.dataFileSize = 4 * 1024;
  const fs::path package = packOverviewPackage(scenario_.path(), recipe);

  SetupRun setup(package / L"setup.exe");
  ASSERT_NO_FATAL_FAILURE(walkToTheInstallPage(setup, kInstallFolder));
  HWND page = setup.waitForPage(L"Установка программы");
  HWND bar = testing::visibleControls(page, PROGRESS_CLASSW).at(0);
  ASSERT_TRUE(testing::waitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }, 30s))
      << "the installation did not start";
  screenshotStep(setup.wizard(), L"install-install");
  setup.press(page, L"Отмена");
  HWND question = testing::requireWindow(setup.processId(), L"Подтверждение");
  // The step waits for the answer: some of the files are there, not all.
  const auto written = filesOnly(folderContents(kInstallFolder)).size();
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, kFilesForACancel + 1u) << "the installation had ended before the cancel";
  EXPECT_EQ(setup.answerBox(L"Подтверждение", IDYES, L"install-cancel-confirmation"), L"Отменить установку?");
  EXPECT_FALSE(IsWindow(question));

  page = setup.waitForPage(L"Установка успешно отменена");
  screenshotStep(setup.wizard(), L"install-cancelled");
  EXPECT_NE(testing::findControl(page, L"Установка отменена, для выхода из программы установки нажмите кнопку "
                                       L"\"Выход\"", L"Static"),
            nullptr);
  EXPECT_EQ(testing::findControl(page, L"Подробнее", WC_BUTTONW), nullptr) << "the log is offered though empty";
  EXPECT_EQ(folderContents(kInstallFolder), std::vector<std::wstring>{});
  setup.press(page, L"Выход");
  ASSERT_TRUE(setup.waitForExit()) << "setup.exe did not end after \"Выход\"";

  EXPECT_EQ(folderContents(kInstallFolder), std::vector<std::wstring>{});
  EXPECT_FALSE(fs::exists(desktopShortcut_));
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);
}

// The editor's default installation folder is the Program Files folder itself, and one file goes
// under %AppData%: a cancel in the middle of the files takes away what the installation wrote and
// the folders it made, and leaves another program's empty folder and read-only file in Program
// Files exactly as they were.
TEST_F(SetupScenario, ACancelInProgramFilesItselfLeavesOtherProgramsAsTheyWere) {
  const fs::path programFiles = L"C:\\Program Files";
  const fs::path ours = programFiles / L"Моя компания";
  const fs::path other = programFiles / L"Другая программа Quillmaker";
  const fs::path appDataFile = appDataFolder() / overview::kAppDataFile;
  const auto cleanUp = [&] {
    std::error_code ignored;
    fs::remove_all(ours, ignored);
    fs::remove_all(appDataFile.parent_path(), ignored);
    fs::remove(desktopFolder() / overview::kShortcutName, ignored);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, overview::kRegistryKey.c_str(), overview::kValueName.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, overview::kRegistryKey.c_str());
    if (fs::exists(other / L"data.bin")) SetFileAttributesW((other / L"data.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(other, ignored);
  };
  cleanUp();
  fs::create_directories(other / L"Пустая");
  std::ofstream(other / L"data.bin", std::ios::binary) << "another program's data";
  ASSERT_TRUE(SetFileAttributesW((other / L"data.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  const Lines otherBefore = folderContents(other);

  PackageRecipe recipe;
  recipe.compression = "Нет";
  recipe.removalSupport = true;
  recipe.appDataFile = true;
  recipe.dataFiles = kFilesForACancel;
  recipe.dataFileSize = 4 * 1024;
  const fs::path package = packOverviewPackage(scenario_.path(), recipe);

  SetupRun setup(package / L"setup.exe");
  ASSERT_NO_FATAL_FAILURE(walkToTheInstallPage(setup, programFiles));
  HWND page = setup.waitForPage(L"Установка программы");
  // The cancel comes once the step is past its first files, so that it lands in their middle.
  ASSERT_TRUE(testing::waitUntil(
      [&] {
        std::error_code ignored;
        return fs::exists(appDataFile, ignored) && filesOnly(folderContents(ours)).size() > 1;
      },
      30s))
      << "the installation did not start";
  setup.press(page, L"Отмена");
  testing::requireWindow(setup.processId(), L"Подтверждение");
  // In the middle of the files: the program and the file under %AppData% are written, not all
  // the data files.
  const auto written = filesOnly(folderContents(ours)).size();
  EXPECT_TRUE(fs::exists(appDataFile));
  EXPECT_GT(written, 1u);
  EXPECT_LT(written, kFilesForACancel + 1u) << "the installation had ended before the cancel";
  EXPECT_EQ(setup.answerBox(L"Подтверждение", IDYES, L"program-files-cancel-confirmation"), L"Отменить установку?");

  page = setup.waitForPage(L"Установка успешно отменена");
  screenshotStep(setup.wizard(), L"program-files-cancelled");
  setup.press(page, L"Выход");
  ASSERT_TRUE(setup.waitForExit()) << "setup.exe did not end after \"Выход\"";

  EXPECT_EQ(folderContents(other), otherBefore);
  EXPECT_EQ(GetFileAttributesW((other / L"data.bin").c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(fs::is_directory(other / L"Пустая"));
  EXPECT_TRUE(fs::is_directory(programFiles));
  // Nothing of the installation stays: no file, no folder it made, no uninstaller.
  EXPECT_FALSE(fs::exists(ours));
  EXPECT_FALSE(fs::exists(appDataFile.parent_path()));
  EXPECT_TRUE(fs::is_directory(appDataFolder()));
  EXPECT_FALSE(fs::exists(desktopFolder() / overview::kShortcutName));
  EXPECT_FALSE(fs::exists(programsFolder() / overview::kMenuFolder));
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);
  EXPECT_FALSE(fs::exists(package / L"setup.pak.temp"));
  cleanUp();
}

// The packages setup.exe refuses: each shows its message boxes and ends once they are answered.
TEST_F(SetupScenario, RefusesPackagesItCannotInstall) {
  struct Refusal {
    std::wstring name;
    qm::package::Flag system;
    std::function<void(const fs::path& package)> damage;
    Lines messages;
    std::wstring lockedFile = {};  // held open by another program, sharing nothing, while setup.exe runs
  };
  const auto noChange = [](const fs::path&) {};
  constexpr qm::package::Flag kXp = qm::package::Flag::WindowsXp;
  const std::wstring missingFiles = L"Не найдены файлы, необходимые для работы программы!";
  const std::vector<Refusal> refusals = {
      {L"another-windows", qm::package::Flag::WindowsServer2003, noChange,
       {L"Ваша операционная система не поддерживается этой программой, установка прервана!"}},
      {L"no-setup-info", kXp, [](const fs::path& package) { fs::remove(package / L"setup.info"); }, {missingFiles}},
      {L"no-setup-pak", kXp, [](const fs::path& package) { fs::remove(package / L"setup.pak"); }, {missingFiles}},
      {L"damaged-setup-pak", kXp,
       [](const fs::path& package) { std::ofstream(package / L"setup.pak", std::ios::binary) << "not a zlib stream"; },
       {L"Ошибка при извлечение потока", L"Не удалось распаковать файл, установка прервана!"}},
      // Another format version, beside a setup.exe that carries no digests (one packed before
      // they were): the version line is what refuses it.
      {L"other-format-version", kXp,
       [](const fs::path& package) {
         std::string info = fileBytes(package / L"setup.info");
         info.replace(0, info.find("\r\n"), "[version]=0.1");
         std::ofstream(package / L"setup.info", std::ios::binary) << info;
         fs::copy_file(programs().setup, package / L"setup.exe", fs::copy_options::overwrite_existing);
       },
       {L"Версия файла установки и программы не совпадают, установка прервана!"}},
      {L"locked-setup-info", kXp, noChange, {L"Файл setup.info недоступен, установка прервана!"}, L"setup.info"},
      {L"locked-setup-pak", kXp, noChange, {L"Файл setup.pak недоступен, установка прервана!"}, L"setup.pak"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(win32::narrow(refusal.name));
    PackageRecipe recipe;
    recipe.system = refusal.system;
    const fs::path package = packOverviewPackage(scenario_.path() / refusal.name, recipe);
    refusal.damage(package);
    HANDLE locked = INVALID_HANDLE_VALUE;
    if (!refusal.lockedFile.empty()) {
      locked = CreateFileW((package / refusal.lockedFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    }

    SetupRun setup(package / L"setup.exe");
    for (std::size_t index = 0; index < refusal.messages.size(); ++index) {
      EXPECT_EQ(setup.answerBox(L"Ошибка", IDOK, L"refusal-" + refusal.name + L"-" + std::to_wstring(index + 1)),
                refusal.messages[index]);
    }
    EXPECT_TRUE(setup.waitForExit()) << "setup.exe did not end after its message";
    if (locked != INVALID_HANDLE_VALUE) CloseHandle(locked);
  }
}

}  // namespace
}  // namespace qm::scenarios
