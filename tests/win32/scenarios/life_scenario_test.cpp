// An installation's life through the real programs: a later version over an earlier one and one
// removal that takes both, a cancelled reinstall, a silent run that fails on a file another
// program holds, a removal after the user deleted a shortcut, a file in use at removal. Wine
// reports Windows 10.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kInstallFolder = L"C:\\Program Files\\Жизнь установки";
const fs::path kProductFolder = kInstallFolder / L"Моя компания" / L"Мой продукт";
const fs::path kUninstaller = kInstallFolder / L"Uninstall" / L"Uninstall.exe";
const fs::path kList = kInstallFolder / L"Uninstall" / L"Uninstall.info";
// Where the package's own folder (Program Files itself) would put the product.
const fs::path kPackagesOwnFolder = L"C:\\Program Files\\Моя компания";

// A file that the test holds open without sharing, as another program holds its file.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() { release(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void release() {
    if (held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

std::wstring temporaryFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, buffer);
  return buffer;
}

// The names directly in the temporary folder.
std::vector<std::wstring> temporaryFolderNames() {
  std::vector<std::wstring> names;
  std::error_code error;
  for (auto entry = fs::directory_iterator(temporaryFolder(), error); !error && entry != fs::directory_iterator();
       entry.increment(error)) {
    names.push_back(entry->path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every Uninstall.exe below the temporary folder.
std::vector<std::wstring> uninstallersInTemporaryFolder() {
  std::vector<std::wstring> found;
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(temporaryFolder(), error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    if (_wcsicmp(entry->path().filename().c_str(), L"Uninstall.exe") == 0) found.push_back(entry->path().wstring());
  }
  return found;
}

std::wstring lowerCase(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The names the system deletes or renames at the next restart, each ended by a zero, in small
// letters.
std::wstring pendingDeletions() {
  wchar_t data[32 * 1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                   L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, data, &size) != ERROR_SUCCESS) {
    return {};
  }
  return lowerCase(std::wstring(data, size / sizeof(wchar_t)));
}

bool keyExists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

std::optional<std::wstring> entryText(const wchar_t* name) {
  return tests::registryString(overview::kEntryKey, name, HKEY_LOCAL_MACHINE);
}

// The user's own value where the package writes its own: another type, another text.
void setUsersValue() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, overview::kRegistryKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring data = L"%APPDATA%\\моё";
  RegSetValueExW(key, overview::kValueName.c_str(), 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// The type and the bytes of the value, or nothing.
std::optional<std::pair<DWORD, std::string>> rawValue(const std::wstring& key, const std::wstring& name) {
  BYTE data[1024];
  DWORD size = sizeof data;
  DWORD type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::pair{type, std::string(reinterpret_cast<const char*>(data), size)};
}

class LifeScenario : public ::testing::Test {
 protected:
  ~LifeScenario() override {
    std::error_code ignored;
    fs::remove_all(kPackagesOwnFolder, ignored);
  }

  // The overview package with removal support, for Windows 10, in a folder of its own.
  fs::path pack(const std::wstring& name, const std::string& version, int dataFiles = 0,
                std::size_t dataFileSize = 16, const std::string& compression = "Среднее") {
    PackageRecipe recipe;
    recipe.system = package::Flag::Windows10;
    recipe.removalSupport = true;
    recipe.version = version;
    recipe.dataFiles = dataFiles;
    recipe.dataFileSize = dataFileSize;
    recipe.compression = compression;
    return packOverviewPackage(scenario_ / name, recipe);
  }

  // The program run silently with a log in the scenario folder: its exit code and the log.
  std::pair<std::optional<DWORD>, std::string> runSilently(const fs::path& program, const std::wstring& arguments) {
    const fs::path log = scenario_ / L"run.log";
    fs::remove(log);
    const std::optional<DWORD> code =
        runToTheEnd(program, L"/S \"/LOG=" + log.wstring() + L"\" " + arguments, scenario_.path());
    return {code, fileBytes(log)};
  }

  // Waits until the uninstaller, once ended, has taken its own file and folders away.
  static bool uninstallerGoneWithItsFolders() {
    return testing::waitUntil([] { return !fs::exists(kInstallFolder); }, 30s);
  }

  ScenarioFolder scenario_;
  OverviewCleanup cleanup_{kInstallFolder};
};

// 2.0 over 1.0 (silently, without a folder: it goes where 1.0 is), then one removal leaves nothing
// of either: files, folders, the uninstaller and its folder, values, the keys, the entry, and the
// uninstaller's copy in the temporary folder.
TEST_F(LifeScenario, AnUpgradeAndOneRemovalLeaveNothingOfEither) {
  const fs::path first = pack(L"1.0", "1.0", 2);
  const fs::path second = pack(L"2.0", "2.0");
  ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, overview::kRegistryKey));

  auto [code, log] = runSilently(first / L"setup.exe", L"/D=" + kInstallFolder.wstring());
  ASSERT_EQ(code, 0u) << log;
  ASSERT_TRUE(fs::exists(kProductFolder / L"Данные" / L"data1.bin"));
  std::tie(code, log) = runSilently(second / L"setup.exe", L"");
  ASSERT_EQ(code, 0u) << log;
  EXPECT_FALSE(fs::exists(kPackagesOwnFolder)) << "2.0 went to its own folder, not to 1.0's";
  EXPECT_EQ(entryText(L"DisplayVersion"), L"2.0");
  EXPECT_EQ(entryText(L"InstallLocation"), kUninstaller.parent_path().wstring());
  // 1.0's files that 2.0 has not stay until the removal, listed.
  EXPECT_TRUE(fs::exists(kProductFolder / L"Данные" / L"data1.bin"));
  const std::string list = fileBytes(kList);
  EXPECT_NE(list.find("data1.bin"), std::string::npos) << list;

  const std::vector<std::wstring> temporaryBefore = temporaryFolderNames();
  std::tie(code, log) = runSilently(kUninstaller, L"");
  EXPECT_EQ(code, 0u) << log;
  EXPECT_TRUE(uninstallerGoneWithItsFolders()) << "left: " << folderContents(kInstallFolder).size() << " names";
  EXPECT_FALSE(fs::exists(desktopFolder() / overview::kShortcutName));
  EXPECT_FALSE(fs::exists(programsFolder() / overview::kMenuFolder));
  EXPECT_EQ(tests::registryString(overview::kRegistryKey, overview::kValueName), std::nullopt);
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, overview::kRegistryKey)) << "the key the installation made stayed";
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, overview::kEntryKey));
  // The copy that finished the removal goes at once where the system lets a program's file go
  // when it ends, and otherwise is left to the system to delete at the next restart, its folder
  // with it.
  std::vector<std::wstring> copies;
  testing::waitUntil([&] { return (copies = uninstallersInTemporaryFolder()).empty(); }, 10s);
  if (copies.empty()) {
    EXPECT_TRUE(testing::waitUntil([&] { return temporaryFolderNames() == temporaryBefore; }, 30s))
        << "the copy's folder stayed in the temporary folder";
  }
  const std::wstring pending = pendingDeletions();
  for (const std::wstring& copy : copies) {
    EXPECT_NE(pending.find(lowerCase(copy)), std::wstring::npos) << "the copy stays for good";
    EXPECT_NE(pending.find(lowerCase(fs::path(copy).parent_path().wstring()) + L'\0'), std::wstring::npos)
        << "the copy's folder stays for good";
  }
}

// A reinstall of the same version cancelled in the middle of its files: the earlier installation
// is complete as it was, its files, its list and its entry.
TEST_F(LifeScenario, ACancelledReinstallLeavesTheEarlierInstallationComplete) {
  constexpr int kFiles = 4000;
  const fs::path package = pack(L"1.0", "1.0", kFiles, 4 * 1024, "Нет");
  const auto [code, log] = runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring());
  ASSERT_EQ(code, 0u) << log;
  // Marks of the earlier installation that a reinstall would change: a file the user edited.
  std::ofstream(kProductFolder / L"Данные" / L"data0.bin", std::ios::binary | std::ios::trunc) << "edited";
  const std::vector<std::wstring> contents = folderContents(kInstallFolder);
  const std::string listBefore = fileBytes(kList);
  const std::optional<std::wstring> digestBefore = entryText(L"RemovalListSha256");
  ASSERT_TRUE(digestBefore);

  SetupRun setup(package / L"setup.exe");
  ASSERT_NO_FATAL_FAILURE(walkToTheInstallPage(setup, kInstallFolder));
  HWND page = setup.waitForPage(L"Установка программы");
  HWND bar = testing::visibleControls(page, PROGRESS_CLASSW).at(0);
  ASSERT_TRUE(testing::waitUntil([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) > 0; }, 30s))
      << "the installation did not start";
  setup.press(page, L"Отмена");
  EXPECT_EQ(setup.answerBox(L"Подтверждение", IDYES, L"reinstall-cancel"), L"Отменить установку?");
  page = setup.waitForPage(L"Установка успешно отменена", 120s);
  setup.press(page, L"Выход");
  ASSERT_TRUE(setup.waitForExit());

  EXPECT_EQ(folderContents(kInstallFolder), contents);
  EXPECT_EQ(fileBytes(kProductFolder / L"Данные" / L"data0.bin"), "edited");
  EXPECT_EQ(fileBytes(kProductFolder / L"Данные" / L"data1.bin"), std::string(4 * 1024, 'b'));
  EXPECT_EQ(fileBytes(kProductFolder / L"app.exe"), overview::programBytes());
  EXPECT_EQ(fileBytes(kList), listBefore);
  EXPECT_EQ(entryText(L"RemovalListSha256"), digestBefore);
  EXPECT_EQ(entryText(L"DisplayVersion"), L"1.0");
  EXPECT_EQ(tests::registryString(overview::kRegistryKey, overview::kValueName), overview::kValueData);
  EXPECT_EQ(shortcutTarget(desktopFolder() / overview::kShortcutName), (kProductFolder / L"app.exe").wstring());
}

// A silent run that meets a file another program holds stops there, rolls everything back and
// exits with 3: the user's own program file (with its attributes) and value are as they were,
// nothing else of the installation stays, and the log says why.
TEST_F(LifeScenario, AFailedSilentRunPutsTheUsersFileAndValueBackAndExitsWithThree) {
  const fs::path package = pack(L"1.0", "1.0", 2);
  fs::create_directories(kProductFolder / L"Данные");
  std::ofstream(kProductFolder / L"app.exe", std::ios::binary) << "the user's own program";
  ASSERT_TRUE(SetFileAttributesW((kProductFolder / L"app.exe").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  std::ofstream(kProductFolder / L"Данные" / L"data1.bin", std::ios::binary) << "held";
  ASSERT_NO_FATAL_FAILURE(setUsersValue());
  const auto valueBefore = rawValue(overview::kRegistryKey, overview::kValueName);
  const DWORD attributesBefore = GetFileAttributesW((kProductFolder / L"app.exe").c_str());
  ASSERT_TRUE(attributesBefore & FILE_ATTRIBUTE_HIDDEN);
  const std::vector<std::wstring> contents = folderContents(kInstallFolder);

  HeldFile held(kProductFolder / L"Данные" / L"data1.bin");
  ASSERT_TRUE(held.held());
  const auto [code, log] = runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring());
  held.release();

  EXPECT_EQ(code, 3u) << log;
  EXPECT_NE(log.find("data1.bin"), std::string::npos) << log;
  EXPECT_EQ(folderContents(kInstallFolder), contents);
  EXPECT_EQ(fileBytes(kProductFolder / L"app.exe"), "the user's own program");
  EXPECT_EQ(GetFileAttributesW((kProductFolder / L"app.exe").c_str()), attributesBefore);
  EXPECT_EQ(fileBytes(kProductFolder / L"Данные" / L"data1.bin"), "held");
  EXPECT_EQ(rawValue(overview::kRegistryKey, overview::kValueName), valueBefore);
  EXPECT_FALSE(fs::exists(desktopFolder() / overview::kShortcutName));
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, overview::kEntryKey));
  SetFileAttributesW((kProductFolder / L"app.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A shortcut the user deleted counts as removed: the removal is clean and exits with 0.
TEST_F(LifeScenario, ARemovalAfterTheUserDeletedTheShortcutExitsWithZero) {
  const fs::path package = pack(L"1.0", "1.0");
  auto [code, log] = runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring());
  ASSERT_EQ(code, 0u) << log;
  ASSERT_TRUE(fs::remove(desktopFolder() / overview::kShortcutName));

  std::tie(code, log) = runSilently(kUninstaller, L"");
  EXPECT_EQ(code, 0u) << log;
  EXPECT_TRUE(uninstallerGoneWithItsFolders());
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, overview::kEntryKey));
}

// A file in use at the removal stays, listed, with the uninstaller and the entry (exit 2); once it
// is free, a second removal finishes and leaves nothing.
TEST_F(LifeScenario, AFileInUseStaysListedAndASecondRemovalFinishes) {
  const fs::path package = pack(L"1.0", "1.0", 2);
  auto [code, log] = runSilently(package / L"setup.exe", L"/D=" + kInstallFolder.wstring());
  ASSERT_EQ(code, 0u) << log;
  const fs::path busy = kProductFolder / L"Данные" / L"data1.bin";

  {
    HeldFile held(busy);
    ASSERT_TRUE(held.held());
    std::tie(code, log) = runSilently(kUninstaller, L"");
  }
  EXPECT_EQ(code, 2u) << log;
  EXPECT_EQ(folderContents(kInstallFolder),
            (std::vector<std::wstring>{L"Uninstall\\", L"Uninstall\\Uninstall.exe", L"Uninstall\\Uninstall.info",
                                       L"Моя компания\\", L"Моя компания\\Мой продукт\\",
                                       L"Моя компания\\Мой продукт\\Данные\\",
                                       L"Моя компания\\Мой продукт\\Данные\\data1.bin"}));
  EXPECT_NE(fileBytes(kList).find("data1.bin"), std::string::npos);
  EXPECT_TRUE(entryText(L"UninstallString"));
  EXPECT_FALSE(fs::exists(kProductFolder / L"app.exe"));

  std::tie(code, log) = runSilently(kUninstaller, L"");
  EXPECT_EQ(code, 0u) << log;
  EXPECT_TRUE(uninstallerGoneWithItsFolders());
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, overview::kEntryKey));
  EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, overview::kRegistryKey));
}

}  // namespace
}  // namespace qm::scenarios
