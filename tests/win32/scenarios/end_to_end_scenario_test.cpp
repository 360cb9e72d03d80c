// One package from end to end, as its author and its user meet it: an empty project in the real
// Quillmaker.exe packed into a folder, installed by the real setup.exe of that folder, and removed
// by the Uninstall.exe that the installation left. Wine reports Windows XP.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/win32/installed_items.h"
#include "tests/win32/scenarios/editor_steps.h"
#include "tests/win32/scenarios/scenario_support.h"
#include "tests/win32/scenarios/setup_steps.h"

namespace qm::scenarios {
namespace {

namespace fs = std::filesystem;

// What the installation may leave: taken away before the scenario, so that an earlier run that
// broke off trips nothing up, and after it.
class InstalledPackageCleanup {
 public:
  InstalledPackageCleanup(fs::path installFolder, fs::path shortcut, std::wstring key, std::wstring value)
      : installFolder_(std::move(installFolder)), shortcut_(std::move(shortcut)), key_(std::move(key)),
        value_(std::move(value)) {
    clean();
  }
  ~InstalledPackageCleanup() { clean(); }

 private:
  void clean() {
    std::error_code ignored;
    fs::remove(shortcut_, ignored);
    fs::remove_all(installFolder_, ignored);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), value_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());  // only when nothing else is below it
  }

  fs::path installFolder_;
  fs::path shortcut_;
  std::wstring key_;
  std::wstring value_;
};

TEST(EndToEndScenario, OnePackageFromAnEmptyProjectToARemovedInstallation) {
  ScenarioFolder scenario;
  const fs::path installFolder = L"C:\\Program Files\\App";
  const OnePackage expected;
  const std::wstring userKey = L"Software\\Vendor";  // below HKEY_CURRENT_USER
  const fs::path shortcut = desktopFolder() / expected.shortcutName;
  InstalledPackageCleanup cleanup(installFolder, shortcut, userKey, expected.valueName);

  // The author: the package with removal support, packed by the editor into a folder.
  const fs::path packageFolder = scenario / L"Пакет";
  const OnePackage package = packOnePackage(scenario.path(), packageFolder, {.removalSupport = true});

  // The user: setup.exe of that folder, the wizard to its end with the desktop option ticked.
  ASSERT_NO_FATAL_FAILURE(installOnePackage(packageFolder, {installFolder, true}));
  const fs::path productFolder = installFolder / package.folder;
  const fs::path program = productFolder / package.fileName;
  EXPECT_EQ(fileBytes(program), package.fileBytes);
  ASSERT_TRUE(fs::exists(shortcut)) << "no shortcut on the desktop";
  EXPECT_EQ(shortcutTarget(shortcut), program.wstring());
  EXPECT_EQ(qm::tests::registryString(userKey, package.valueName), package.valueData);
  const fs::path uninstaller = productFolder / L"Uninstall.exe";
  ASSERT_TRUE(fs::exists(uninstaller)) << "the installation left no uninstaller";

  // Later: Uninstall.exe removes everything, and once it has ended itself and the folders that
  // held it; the chosen folder was there before and stays.
  const RemovalOutcome removal = removeEverything(uninstaller, scenario / L"отчет");
  const std::wstring valueLine = L"HKEY_CURRENT_USER\\" + userKey + L" : " + package.valueName;
  // One line for each offered item, then one for each of the uninstaller's own: its file, its
  // list, its entry.
  EXPECT_EQ(removal.report.size(), removal.items.size() + 3);
  EXPECT_EQ(removal.savedReport, removal.report);
  EXPECT_NE(std::find(removal.report.begin(), removal.report.end(), L"Удалено - " + valueLine), removal.report.end());
  EXPECT_TRUE(testing::waitUntil([&] { return folderContents(installFolder).empty(); }, 30s))
      << "left: " << folderContents(installFolder).size() << " names";
  EXPECT_FALSE(fs::exists(shortcut));
  EXPECT_EQ(qm::tests::registryString(userKey, package.valueName), std::nullopt);
}

}  // namespace
}  // namespace qm::scenarios
