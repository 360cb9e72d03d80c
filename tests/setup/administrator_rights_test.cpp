/*
 * Checks how the setup program decides whether it needs administrator rights. Single paths and
 * registry roots come first, then whole packages and removal lists, where one item outside the
 * user's own area is enough to need them. The last two tests take the program's file name, which
 * picks the package or the list, and the step from the answer to a restart. Where a table needs a
 * simulated machine, each case gets a fresh one; the run test keeps one machine, so its order of
 * steps matters.
 */
#include "setup/administrator_rights.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/file_streams.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::OsVersion;
using platform::RegistryRoot;

// Serves both as the registry's AppData value and as the start of paths expected to be the user's
// own, so the two must stay the same text.
const std::string kAppData = "C:\\Documents and Settings\\User\\Application Data";

TEST(AdministratorRights, APathNeedsThemOutsideTheUsersFolders) {
  // The profile folder itself is not listed, which is why AppData\Local below still needs rights
  // although it belongs to the same user.
  const std::vector<std::string> own = {"C:\\Users\\Анна\\Desktop", "C:\\Users\\Анна\\AppData\\Roaming"};
  struct Case {
    const char* path;
    bool needed;
  };
  // A match needs a whole folder name: RoamingOther begins with Roaming but is not inside it. The
  // listed folder itself counts as inside, and an empty path counts as outside.
  const Case cases[] = {
      {"C:\\Users\\Анна\\Desktop\\App.lnk", false},
      {"c:\\users\\АННА\\appdata\\roaming\\Vendor\\a.ini", false},  // letter case, Cyrillic too
      {"C:\\Users\\Анна\\AppData\\Roaming", false},
      {"C:\\Users\\Анна\\AppData\\RoamingOther\\a.ini", true},  // a longer name is another folder
      {"C:\\Users\\Анна\\AppData\\Local\\a.ini", true},
      {"C:\\Program Files\\App\\app.exe", true},
      {"C:\\Users\\Public\\Desktop\\App.lnk", true},
      {"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathNeedsAdministratorRights(c.path, own), c.needed) << c.path;
  }
  // With no folders known, even a desktop path needs rights: lacking knowledge, the answer is yes.
  EXPECT_TRUE(pathNeedsAdministratorRights("C:\\Users\\Анна\\Desktop\\a", {}));
}

TEST(AdministratorRights, OnlyTheUsersOwnRootNeedsNone) {
  // The last name is no real root. It must be answered like the machine-wide ones, so that an
  // unknown root never passes as the user's.
  for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                           "HKEY_CURRENT_CONFIG", "HKEY_WHATEVER"}) {
    EXPECT_TRUE(registryRootNeedsAdministratorRights(root)) << root;
  }
  EXPECT_FALSE(registryRootNeedsAdministratorRights("HKEY_CURRENT_USER"));
}

// The package beside the program on a machine with the user's shell folders, installed into
// the folder the package names or the user chose.
TEST(AdministratorRights, AnInstallationNeedsThemForWhatItWritesOutsideTheUser) {
  struct Case {
    const char* name;
    // Fills the empty package of a case before it is written to the machine.
    std::function<void(TestPackage&)> shape;
    const char* installFolder;
    bool needed;
  };
  // A file that needs no rights by itself. Cases start from it so that the one thing added, or the
  // folder alone, decides the result.
  const auto userFile = [](TestPackage& package) { package.file("%AppData%\\Vendor\\a.ini", "a"); };
  const Case cases[] = {
      {"the user's own folders and values", [&](TestPackage& package) {
         userFile(package);
         package.shortcut("%AppData%\\Vendor\\a.ini", "A.lnk", "%Desktop%\\")
             .key("HKEY_CURRENT_USER\\Software\\Vendor\\")
             .value("string", "v", "x");
       },
       "%AppData%\\Vendor", false},
      {"Program Files as the folder", userFile, "%Windows Disk%\\Program Files\\App", true},
      {"a folder the user chose", userFile, "D:\\Programs\\App", true},
      {"a file into the installation folder", [](TestPackage& package) { package.file("a.txt", "a"); },
       "%AppData%\\Vendor", false},
      {"a file into the Windows folder", [&](TestPackage& package) {
         userFile(package);
         package.file("%Windows%\\a.dll", "a");
       },
       "%AppData%\\Vendor", true},
      {"a shortcut on every user's desktop", [&](TestPackage& package) {
         // The shortcut's target lies in the user's folder; the place where the shortcut itself is
         // written is what needs rights.
         userFile(package);
         package.shortcut("%AppData%\\Vendor\\a.ini", "A.lnk", "%Common Desktop%\\");
       },
       "%AppData%\\Vendor", true},
      {"a value of the machine", [&](TestPackage& package) {
         userFile(package);
         package.key("HKEY_LOCAL_MACHINE\\Software\\Vendor\\").value("string", "v", "x");
       },
       "%AppData%\\Vendor", true},
      {"a key of the classes", [&](TestPackage& package) {
         userFile(package);
         package.key("HKEY_CLASSES_ROOT\\.abc\\");
       },
       "%AppData%\\Vendor", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupMachine run;
    // %AppData% in the packages and in the chosen folder stands for this value, so it has to be
    // there before the question is asked.
    run.machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey),
                                 "AppData", platform::RegistryValue::string(kAppData));
    TestPackage package;
    c.shape(package);
    package.writeTo(run.machine, kPackageFolder);
    // Holds run by reference, so it must not be used beyond this pass of the loop.
    const package::OpenSetupInfo openSetupInfo = [&run] {
      return platform::openFileReader(run.machine, "C:\\Package\\setup.info");
    };
    EXPECT_EQ(installationNeedsAdministratorRights(run.machine, openSetupInfo, c.installFolder),
              c.needed);
  }
}

TEST(AdministratorRights, ARemovalNeedsThemForWhatItsListNames) {
  struct Case {
    const char* list;
    bool needed;
  };
  // Lines are judged one by one, and the last case shows that a single outside path among the
  // user's own ones turns the answer. A registry line counts by its root, not by the value after
  // the colon.
  const Case cases[] = {
      {"", false},
      {"C:\\Documents and Settings\\User\\Desktop\\A.lnk\r\nHKEY_CURRENT_USER\\Software\\V : x\r\n", false},
      {"Ошибка:C:\\Windows\\a.dll\r\n", false},  // an error note names nothing to remove
      {"C:\\Program Files\\App\\a.exe\r\n", true},
      {"HKEY_LOCAL_MACHINE\\Software\\V : x\r\n", true},
      {"C:\\Documents and Settings\\User\\Desktop\\A.lnk\r\nC:\\Program Files\\App\\\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    SetupMachine run;
    // The list is stored in code page 1251 while the literals are UTF-8. Without the conversion
    // the Cyrillic error prefix would reach the reader as other bytes.
    run.machine.addFile("C:\\Package\\Uninstall.info", text::toCp1251(c.list));
    EXPECT_EQ(removalNeedsAdministratorRights(run.machine, "C:\\Package\\Uninstall.info"), c.needed);
  }
  // A missing list is answered like an empty one: nothing is named, so no rights are needed.
  SetupMachine nothing;
  EXPECT_FALSE(removalNeedsAdministratorRights(nothing.machine, "C:\\Package\\Uninstall.info"));
}

// The program's own name decides which file beside it counts: the uninstaller's list, or the
// package, which goes to the chosen folder or to its own.
TEST(AdministratorRights, TheRunOfTheProgramDecides) {
  SetupMachine run;
  run.machine.setRegistryValue(RegistryRoot::CurrentUser, std::string(kShellFoldersKey), "AppData",
                               platform::RegistryValue::string(kAppData));
  TestPackage package;  // into "%Windows Disk%\Program Files\App"
  package.file("%AppData%\\Vendor\\a.ini", "a");
  package.writeTo(run.machine, kPackageFolder);
  const std::string setup = kSetupProgram;
  // No folder was chosen, so the package's own one under Program Files counts and rights are
  // needed.
  EXPECT_TRUE(runNeedsAdministratorRights(run.machine, setup, std::nullopt));
  // The chosen folder replaces the package's. Both it and the package's only file now lie under
  // AppData, so the answer turns to no.
  EXPECT_FALSE(runNeedsAdministratorRights(run.machine, setup, kAppData + "\\Vendor"));
  EXPECT_TRUE(runNeedsAdministratorRights(run.machine, setup, std::string("C:\\Games\\App")));
  // A list beside setup.exe changes nothing; beside the uninstaller it is what counts.
  run.machine.addFile("C:\\Package\\Uninstall.info", text::toCp1251(kAppData + "\\Vendor\\a.ini\r\n"));
  EXPECT_TRUE(runNeedsAdministratorRights(run.machine, setup, std::string("C:\\Games\\App")));
  // The same folder as in the line above, yet the opposite answer: for the uninstaller only the
  // list counts, and its one path lies under AppData.
  EXPECT_FALSE(runNeedsAdministratorRights(run.machine, "C:\\Package\\Uninstall.exe",
                                           std::string("C:\\Games\\App")));
}

TEST(AdministratorRights, TheProgramRestartsOnlyWhereUserAccountControlCanElevateIt) {
  struct Case {
    bool needed;
    bool held;
    OsVersion version;
    bool restarted;
    RightsAction expected;
  };
  // A restart takes all four conditions: rights needed, not held, major version 6 or later, and no
  // restart so far. 6.0 and 5.2 stand on either side of the version limit. Without the last
  // condition, a restarted copy that still lacks rights would restart again and again.
  const Case cases[] = {
      {true, false, {10, 0, 19045}, false, RightsAction::restartElevated},
      {true, false, {6, 0, 6002}, false, RightsAction::restartElevated},
      {true, false, {5, 1, 2600}, false, RightsAction::proceed},  // Windows XP: nothing changes
      {true, false, {5, 2, 3790}, false, RightsAction::proceed},
      {true, true, {10, 0, 22631}, false, RightsAction::proceed},
      {false, false, {10, 0, 22631}, false, RightsAction::proceed},
      {true, false, {10, 0, 22631}, true, RightsAction::proceed},  // never a second restart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rightsActionFor(c.needed, c.held, c.version, c.restarted), c.expected)
        << c.needed << c.held << " " << c.version.major << "." << c.version.minor << " " << c.restarted;
  }
}

}  // namespace
}  // namespace qm::setup::testing
