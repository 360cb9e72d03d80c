// The setup program run by an administrator's script: no window, every default, the folder and
// the log on the command line, the outcome in the exit code. Wine reports Windows 10.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;

const fs::path kInstallFolder = L"C:\\Program Files\\Моя программа с пробелами";

class SilentScenario : public ::testing::Test {
 protected:
  ScenarioFolder scenario_;
  OverviewCleanup cleanup_{kInstallFolder};
};

// The lines of a UTF-8 log file behind its byte order mark.
std::vector<std::string> logLines(const fs::path& file) {
  std::string bytes = fileBytes(file);
  const std::string byteOrderMark = "\xEF\xBB\xBF";
  EXPECT_TRUE(bytes.starts_with(byteOrderMark)) << "no byte order mark";
  if (bytes.starts_with(byteOrderMark)) bytes.erase(0, byteOrderMark.size());
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Started from another folder than its own, as a script starts it: the package is still found
// beside the program, and the log lands where the script's relative name points.
TEST_F(SilentScenario, InstallsIntoAFolderWithSpacesAndRemovesAgain) {
  PackageRecipe recipe;
  recipe.system = package::Flag::Windows10;
  recipe.removalSupport = true;
  recipe.machineValue = true;
  recipe.site = "https://example.org/мой-продукт";
  const fs::path package = packOverviewPackage(scenario_.path(), recipe);
  const fs::path program = kInstallFolder / overview::kProgram;
  const fs::path desktopShortcut = desktopFolder() / overview::kShortcutName;
  const fs::path uninstaller = kInstallFolder / L"Uninstall" / L"Uninstall.exe";

  const std::optional<DWORD> installed =
      runToTheEnd(package / L"setup.exe", L"/S /LOG=установка.log /D=" + kInstallFolder.wstring(),
                  scenario_.path());
  ASSERT_EQ(installed, 0u);
  EXPECT_EQ(fileBytes(program), overview::programBytes());
  EXPECT_EQ(shortcutTarget(desktopShortcut), program.wstring()) << "the consented shortcut is missing";
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kMachineValueName,
                                      HKEY_LOCAL_MACHINE),
            overview::kMachineValueData);
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName),
            overview::kValueData);
  ASSERT_TRUE(fs::exists(uninstaller));
  EXPECT_FALSE(fs::exists(package / L"setup.pak.temp")) << "the unpacked data was left behind";
  // The entry in the list of installed programs, as the system's list reads it.
  const auto entryText = [](const wchar_t* name) {
    return qm::tests::registryString(overview::kEntryKey, name, HKEY_LOCAL_MACHINE);
  };
  const std::wstring quotedUninstaller = L"\"" + uninstaller.wstring() + L"\"";
  EXPECT_EQ(entryText(L"DisplayName"), L"Мой продукт 1.0");
  EXPECT_EQ(entryText(L"DisplayVersion"), L"1.0");
  EXPECT_EQ(entryText(L"Publisher"), L"Моя компания");
  EXPECT_EQ(entryText(L"URLInfoAbout"), L"https://example.org/мой-продукт");
  EXPECT_EQ(entryText(L"InstallLocation"), uninstaller.parent_path().wstring());
  EXPECT_EQ(entryText(L"UninstallString"), quotedUninstaller);
  EXPECT_EQ(entryText(L"QuietUninstallString"), quotedUninstaller + L" /S");
  EXPECT_EQ(entryText(L"DisplayIcon"), uninstaller.wstring());
  const auto entryNumber = [](const wchar_t* name) {
    return qm::tests::registryDword(overview::kEntryKey, name, HKEY_LOCAL_MACHINE);
  };
  EXPECT_GT(entryNumber(L"EstimatedSize").value_or(0), 0u);
  EXPECT_EQ(entryNumber(L"NoModify"), 1u);
  EXPECT_EQ(entryNumber(L"NoRepair"), 1u);
  EXPECT_EQ(qm::tests::registryString(overview::kEntryKey, L"DisplayName"), std::nullopt)
      << "with administrator rights the entry belongs to the machine, not the user";
  const std::vector<std::string> log = logLines(scenario_ / L"установка.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), utf8(program));

  const std::optional<DWORD> removed =
      runToTheEnd(uninstaller, L"/S /LOG=удаление.log", scenario_.path());
  ASSERT_EQ(removed, 0u);
  EXPECT_FALSE(fs::exists(program));
  EXPECT_FALSE(fs::exists(desktopShortcut));
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kMachineValueName,
                                      HKEY_LOCAL_MACHINE),
            std::nullopt);
  EXPECT_EQ(qm::tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);
  HKEY entry = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, overview::kEntryKey.c_str(), 0, KEY_READ, &entry),
            ERROR_SUCCESS)
      << "the entry is still listed";
  if (entry) RegCloseKey(entry);
  // Once it has ended, the uninstaller goes too, with the folders it made.
  EXPECT_TRUE(testing::waitUntil([] { return !fs::exists(kInstallFolder); }, 30s))
      << "left: " << folderContents(kInstallFolder).size() << " names";
  const std::vector<std::string> report = logLines(scenario_ / L"удаление.log");
  EXPECT_NE(std::find(report.begin(), report.end(), "Удалено - " + utf8(program)), report.end());
}

// Refusals before anything is installed exit with 1 and write why into the log.
TEST_F(SilentScenario, AnUnsupportedSystemExitsWithOne) {
  PackageRecipe recipe;
  recipe.system = package::Flag::WindowsXp;
  const fs::path package = packOverviewPackage(scenario_.path(), recipe);
  const std::optional<DWORD> code =
      runToTheEnd(package / L"setup.exe", L"/S /LOG=установка.log", package);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(logLines(package / L"установка.log"),
            std::vector<std::string>{"Ошибка: Ваша операционная система не поддерживается этой "
                                     "программой, установка прервана!"});
  EXPECT_FALSE(fs::exists(kInstallFolder));
}

// A description written by hand so that a record reaches out of the installation folder, as the
// packer no longer writes one, beside a setup.exe that carries no digests (one of the build, not
// packed): setup refuses the package before anything is written, and the file the record aims at
// stays as it was.
TEST_F(SilentScenario, APackageNamingAPlaceOutsideTheInstallationFolderIsRefused) {
  PackageRecipe recipe;
  recipe.system = package::Flag::Windows10;
  const fs::path package = packOverviewPackage(scenario_.path(), recipe);
  std::string info = fileBytes(package / L"setup.info");
  const std::string records = "[filesinfo]\r\n";
  const std::size_t at = info.find(records);
  ASSERT_NE(at, std::string::npos);
  // An empty file: written, it would empty the victim and leave the data file in step.
  info.insert(at + records.size(), "[Name]=..\\..\\victim\\x\r\n[Size]=0\r\n");
  std::ofstream(package / L"setup.info", std::ios::binary | std::ios::trunc) << info;
  fs::copy_file(programs().setup, package / L"setup.exe", fs::copy_options::overwrite_existing);
  const fs::path installFolder = scenario_ / L"Установка" / L"Программа";
  const fs::path victim = scenario_ / L"victim" / L"x";
  fs::create_directories(victim.parent_path());
  std::ofstream(victim, std::ios::binary) << "чужие данные";

  const std::optional<DWORD> code = runToTheEnd(
      package / L"setup.exe", L"/S /LOG=установка.log /D=" + installFolder.wstring(), package);

  EXPECT_EQ(code, 1u);
  EXPECT_EQ(fileBytes(victim), "чужие данные");
  EXPECT_FALSE(fs::exists(installFolder));
  EXPECT_FALSE(fs::exists(package / L"setup.pak.temp")) << "the package was unpacked";
  EXPECT_EQ(logLines(package / L"установка.log"),
            std::vector<std::string>{"Ошибка: Пакет нельзя установить: путь установки файла "
                                     "«..\\..\\victim\\x» (недопустимое имя «..»), установка "
                                     "прервана!"});
}

}  // namespace
}  // namespace qm::scenarios
