// setup.exe acts only on what is its own: the job and the package come from the program's own
// file, never from the folder it is started in or a file planted beside it; every copy goes into
// a working folder of the run's own; a package whose files changed after packing is refused
// before anything is written; an installed removal list that was edited removes nothing; the
// installation folder from the command line is a full path. Silent runs, as scripts start them,
// and the wizard's first page; Wine reports Windows 10.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kInstallFolder = L"C:\\Program Files\\Доверие";
const std::wstring kVictimKey = L"Software\\QuillmakerTests\\Victim";

class TrustScenario : public ::testing::Test {
 protected:
  ~TrustScenario() override { RegDeleteKeyW(HKEY_CURRENT_USER, kVictimKey.c_str()); }

  // The overview package, packed, for Windows 10; stored unless told otherwise, so that a byte
  // changed in its data is still a data file that unpacks.
  fs::path pack(const std::wstring& name, bool removal = false, const std::string& compression = "Нет") {
    PackageRecipe recipe;
    recipe.system = package::Flag::Windows10;
    recipe.removalSupport = removal;
    recipe.compression = compression;
    return packOverviewPackage(scenario_ / name, recipe);
  }

  // Runs the program silently from `startedFrom` with the arguments and a log beside it: the
  // exit code and the log's lines.
  std::pair<std::optional<DWORD>, std::string> runSilently(const fs::path& program,
                                                           const std::wstring& arguments,
                                                           const fs::path& startedFrom) {
    const fs::path log = scenario_ / L"run.log";
    fs::remove(log);
    const std::optional<DWORD> code =
        runToTheEnd(program, L"/S \"/LOG=" + log.wstring() + L"\" " + arguments, startedFrom);
    return {code, fileBytes(log)};
  }

  ScenarioFolder scenario_;
  OverviewCleanup cleanup_{kInstallFolder};
};

std::string utf8(const std::wstring& text) {
  const fs::path path(text);
  const std::u8string bytes = path.u8string();
  return std::string(bytes.begin(), bytes.end());
}

// A removal list lying beside setup.exe (a downloads folder is writable by anything the user ran)
// makes no removal: the package there is installed, and the file and key the list names stay.
TEST_F(TrustScenario, AListPlantedBesideSetupIsIgnored) {
  const fs::path package = pack(L"a");
  const fs::path victim = scenario_ / L"чужой файл.txt";
  std::ofstream(victim) << "victim";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kVictimKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring data = L"victim";
  RegSetValueExW(key, L"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  std::ofstream(package / L"Uninstall.info", std::ios::binary)
      << qm::text::toCp1251(utf8(victim.wstring())) << "\r\n"
      << qm::text::toCp1251("HKEY_CURRENT_USER\\" + utf8(kVictimKey) + "\\ : (весь раздел)") << "\r\n";

  const auto [code, log] = runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring(), package);
  EXPECT_EQ(code, 0u) << log;
  EXPECT_TRUE(fs::exists(kInstallFolder / overview::kProgram));
  EXPECT_EQ(fileBytes(victim), "victim");
  EXPECT_EQ(tests::registryString(kVictimKey, L"Value"), L"victim");
}

// Started from another package's folder, setup.exe installs its own package, not that one.
TEST_F(TrustScenario, AProgramStartedInAnotherPackagesFolderInstallsItsOwn) {
  const fs::path own = pack(L"own");
  PackageRecipe other;
  other.system = package::Flag::Windows10;
  other.dataFiles = 3;
  other.dataFileSize = 10;
  const fs::path otherPackage = packOverviewPackage(scenario_ / L"other", other);

  const auto [code, log] = runSilently(own / L"setup.exe", L"/D=" + kInstallFolder.wstring(), otherPackage);
  EXPECT_EQ(code, 0u) << log;
  EXPECT_TRUE(fs::exists(kInstallFolder / overview::kProgram));
  EXPECT_FALSE(fs::exists(kInstallFolder / L"Моя компания" / L"Мой продукт" / L"Данные"))
      << "the other package's files were installed";
}

// While the wizard waits on its first page nothing lies beside the package: the data was unpacked
// into the run's own working folder.
TEST_F(TrustScenario, NothingAppearsBesideThePackageWhileTheWizardWaits) {
  const fs::path package = pack(L"a", false, "Среднее");
  const std::vector<std::wstring> before = folderContents(package);
  SetupRun setup(package / L"setup.exe");
  HWND welcome = setup.waitForPage(L"Приветствие");
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(folderContents(package), before);
  PostMessageW(setup.wizard(), WM_CLOSE, 0, 0);
  setup.answerBox(L"Подтверждение", IDYES, L"close");
  EXPECT_TRUE(setup.waitForExit());
  EXPECT_EQ(folderContents(package), before);
}

// One byte changed in setup.info or setup.pak after packing is refused before anything is
// written, with a message that names the file.
TEST_F(TrustScenario, AChangedByteIsRefusedBeforeAnythingIsWritten) {
  for (const wchar_t* name : {L"setup.info", L"setup.pak"}) {
    SCOPED_TRACE(utf8(name));
    const fs::path package = pack(name);
    std::string bytes = fileBytes(package / name);
    ASSERT_FALSE(bytes.empty());
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(package / name, std::ios::binary | std::ios::trunc) << bytes;

    const auto [code, log] = runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring(), package);
    EXPECT_EQ(code, 1u);
    EXPECT_NE(log.find("Ошибка: Файл " + utf8(name) + " изменен или поврежден после упаковки, установка прервана!"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(kInstallFolder));
  }
}

// A line added to an installed removal list removes nothing: the list no longer matches its
// installation's entry.
TEST_F(TrustScenario, ALineAddedToAnInstalledListRemovesNothing) {
  const fs::path package = pack(L"a", true);
  ASSERT_EQ(runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring(), package).first, 0u);
  const fs::path uninstaller = kInstallFolder / L"Uninstall" / L"Uninstall.exe";
  const fs::path list = kInstallFolder / L"Uninstall" / L"Uninstall.info";
  ASSERT_TRUE(fs::exists(list));
  const fs::path victim = scenario_ / L"victim.txt";
  std::ofstream(victim) << "victim";
  std::ofstream(list, std::ios::binary | std::ios::app) << qm::text::toCp1251(utf8(victim.wstring())) << "\r\n";

  const auto [code, log] = runSilently(uninstaller, L"", scenario_.path());
  EXPECT_EQ(code, 1u);
  EXPECT_NE(log.find("изменен после установки"), std::string::npos) << log;
  EXPECT_EQ(fileBytes(victim), "victim");
  EXPECT_TRUE(fs::exists(kInstallFolder / overview::kProgram));
}

// The installation folder on the command line: a relative one is refused, nothing installed; one
// given as a single quoted argument, as the process APIs of Python and .NET write it, is taken
// without its quotes.
TEST_F(TrustScenario, TheCommandLinesFolderIsAFullPathQuotedOrNot) {
  const fs::path package = pack(L"a");
  {
    const auto [code, log] = runSilently(package / L"setup.exe", L"/D=Программа", package);
    EXPECT_EQ(code, 1u);
    EXPECT_NE(log.find("полным путем"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(package / L"Программа"));
  }
  {
    const auto [code, log] =
        runSilently(package / L"setup.exe", L"\"/D=" + kInstallFolder.wstring() + L"\"", package);
    EXPECT_EQ(code, 0u) << log;
    EXPECT_TRUE(fs::exists(kInstallFolder / overview::kProgram));
  }
}

}  // namespace
}  // namespace qm::scenarios
