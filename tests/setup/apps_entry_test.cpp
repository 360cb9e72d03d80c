/*
 * Follows the registry entry that shows a product in the list of installed programs, from its
 * writing to its removal. Most tests install a package on a simulated machine, finish, and read
 * the registry back. The removal test then starts the uninstaller with a new state on the same
 * machine, so that it knows the installation only by what was left there. The last test works out
 * the entry's name, size and location from settings alone, without a machine.
 */
#include "setup/apps_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "setup/removal.h"
#include "tests/platform/printers.h"
#include "tests/setup/scripted_setup_ui.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

using platform::Operation;
using platform::RegistryRoot;

// Ends in a backslash, so file and folder names are appended to it directly.
const std::string kApp = kInstallFolder;
const std::string kUninstaller = kApp + "Uninstall\\Uninstall.exe";
// The key is named by vendor, a space and the program name. The vendor is set in
// packageWithUninstaller and has to change together with this text.
const std::string kEntryKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Моя компания Мой продукт";

// The argument also decides the icon: with a program to start, the entry shows that program's
// icon, otherwise the uninstaller's.
TestPackage packageWithUninstaller(bool startsProgram) {
  TestPackage package;
  package.setting(Setting::Vendor) = "Моя компания";
  package.setting(Setting::WebSite) = "https://example.org/продукт";
  package.setting(Setting::Flags) =
      startsProgram ? flagsText({Flag::WindowsXp, Flag::Uninstall, Flag::RunProgram})
                    : flagsText({Flag::WindowsXp, Flag::Uninstall});
  package.setting(Setting::UninstallFolder) = "Uninstall\\";
  if (startsProgram) package.setting(Setting::ProgramToStart) = "app.exe";
  package.file("app.exe", std::string(3000, 'a'));
  return package;
}

// The entry as the list of installed programs reads it.
std::string entryDump(SetupMachine& run, RegistryRoot root) {
  // A missing value is written as "-", so one that was not written differs from one that is empty.
  std::string dump;
  for (const char* name : {"DisplayName", "DisplayVersion", "Publisher", "URLInfoAbout",
                           "InstallLocation", "UninstallString", "QuietUninstallString",
                           "DisplayIcon"}) {
    dump += std::string(name) + "=" + run.machine.readString(root, kEntryKey, name).value_or("-") + "\n";
  }
  for (const char* name : {"EstimatedSize", "NoModify", "NoRepair"}) {
    const auto number = run.machine.readDword(root, kEntryKey, name);
    dump += std::string(name) + "=" + (number ? std::to_string(*number) : "-") + "\n";
  }
  return dump;
}

TEST(AppsEntry, GoesToTheMachineWithRightsAndToTheUserWithout) {
  // The one flag varies both the rights and the package, so the two passes cover both roots and
  // both icons.
  for (const bool administrator : {true, false}) {
    SCOPED_TRACE(administrator ? "administrator" : "standard user");
    SetupMachine run;
    // Has to come before the installation, since the rights decide which root gets the entry.
    run.machine.setAdministratorRights(administrator);
    run.installPackage(packageWithUninstaller(administrator));
    run.state.installPages.launchProgram.ticked = false;
    run.finish();
    const RegistryRoot used = administrator ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    const RegistryRoot other = administrator ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
    // The size leaves little room: 3000 / 1024 is 2.93, rounded up to 3, and more than 72 further
    // bytes would give 4. The commands are quoted because the path contains a space.
    EXPECT_EQ(entryDump(run, used),
              "DisplayName=Мой продукт 1.0\n"
              "DisplayVersion=1.0\n"
              "Publisher=Моя компания\n"
              "URLInfoAbout=https://example.org/продукт\n"
              "InstallLocation=C:\\Program Files\\App\\Uninstall\n"
              "UninstallString=\"" + kUninstaller + "\"\n"
              "QuietUninstallString=\"" + kUninstaller + "\" /S\n"
              "DisplayIcon=" + (administrator ? kApp + "app.exe" : kUninstaller) + "\n"
              "EstimatedSize=3\n"  // 3000 bytes, rounded up
              "NoModify=1\n"
              "NoRepair=1\n");
    // InstallLocation above names the uninstaller's folder; this separate value keeps the folder
    // of the installation itself.
    EXPECT_EQ(run.machine.readString(used, kEntryKey, "QuillmakerInstallFolder"), "C:\\Program Files\\App");
    // An entry under both roots would show the product twice.
    EXPECT_FALSE(run.machine.keyExists(other, kEntryKey));
    const std::string rootText = administrator ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    // The entry's line is the last but one in the log. Its ending means "the whole key", so the
    // key is listed as one item and not value by value.
    EXPECT_EQ(run.state.installLog.at(run.state.installLog.size() - 2),
              rootText + kEntryKey + "\\ : (весь раздел)");
  }
}

TEST(AppsEntry, InstallingTheProductAgainReplacesItsEntry) {
  SetupMachine run;
  // A value the installation does not write itself. It can disappear only if the old key is
  // cleared, not if new values are merely written over it.
  run.machine.setRegistryValue(RegistryRoot::CurrentUser, kEntryKey, "Comments",
                               platform::RegistryValue::string("from an older version"));
  TestPackage package = packageWithUninstaller(false);
  package.setting(Setting::ProgramVersion) = "2.0";
  run.installPackage(package);
  run.finish();
  EXPECT_EQ(run.machine.readString(RegistryRoot::CurrentUser, kEntryKey, "DisplayName"),
            "Мой продукт 2.0");
  EXPECT_FALSE(run.machine.valueExists(RegistryRoot::CurrentUser, kEntryKey, "Comments"));
}

// An entry that cannot be written rolls the installation back, and an earlier installation's
// entry comes back as it was, every value of it.
TEST(AppsEntry, AnEntryThatCannotBeWrittenPutsTheEarlierOneBack) {
  SetupMachine run;
  // Two of these names are ones the installation writes too, while Comments is not. Putting them
  // back therefore takes both undoing overwritten values and restoring a cleared one, in both
  // value types.
  const platform::RegistryValue earlierValues[] = {
      platform::RegistryValue::string("Мой продукт 0.9"), platform::RegistryValue::string("from an older version"),
      platform::RegistryValue::dword(9)};
  const char* names[] = {"DisplayName", "Comments", "EstimatedSize"};
  for (int index = 0; index < 3; ++index) {
    run.machine.setRegistryValue(RegistryRoot::CurrentUser, kEntryKey, names[index], earlierValues[index]);
  }
  // The whole registry is compared, so a leftover anywhere else would show as well.
  const std::string registryBefore = run.machine.dumpRegistry();
  run.installPackage(packageWithUninstaller(false));
  // Set between the two calls, because the entry is written while finishing. Only DWORD writes to
  // this key fail, so the strings can still be written.
  run.machine.failOn(Operation::WriteDword, "HKEY_CURRENT_USER\\" + kEntryKey);
  run.finish();
  EXPECT_EQ(run.machine.dumpRegistry(), registryBefore);
  EXPECT_FALSE(run.machine.fileExists(kApp + "app.exe"));
  // Stops the test here if no failure was recorded, as the next line reads through it.
  ASSERT_TRUE(run.state.failure);
  EXPECT_TRUE(run.state.failure->machineAsBefore);
}

// The entry goes with the last item of the installation: while something stays, the entry stays
// and vouches for the list of what stays, so the program can still be removed from the list.
TEST(AppsEntry, GoesWithTheLastItem) {
  for (const bool everything : {true, false}) {
    SCOPED_TRACE(everything ? "everything selected" : "the value not selected");
    SetupMachine install;
    TestPackage package = packageWithUninstaller(false);
    package.key("HKEY_CURRENT_USER\\Software\\Vendor\\").value("string", "v", "x");
    install.installPackage(package);
    install.finish();
    ScriptedSetupUi ui;
    SetupState state;
    // The uninstaller's file name is what makes Startup choose removal, so it must be set first.
    state.programFile = kUninstaller;
    Startup startup(install.machine, ui, state);
    ASSERT_EQ(startup.windowCreated().mode, SetupMode::Removal);
    ASSERT_FALSE(startup.windowShown().programEnds);
    Removal removal(install.machine, ui, state);
    removal.selectAll();
    // In the second pass every registry line is deselected, so the file goes and the vendor's
    // value stays.
    for (std::size_t index = 0; index < state.removal.items.size(); ++index) {
      if (state.removal.items[index].text.starts_with("HKEY_")) removal.setSelected(index, everything);
    }
    // The answer is queued beforehand because confirming the selection asks the question at once.
    ui.yesNoAnswers.push_back(true);
    removal.confirmRemovalSelection();
    removal.runRemovalStep();
    EXPECT_EQ(install.machine.keyExists(RegistryRoot::CurrentUser, kEntryKey), !everything);
    EXPECT_FALSE(install.machine.fileExists(kApp + "app.exe"));
    const std::string line = "HKEY_CURRENT_USER\\" + kEntryKey + "\\ : (весь раздел)";
    EXPECT_EQ(std::find(state.removal.report.begin(), state.removal.report.end(), std::string(kRemoved) + line) !=
                  state.removal.report.end(),
              everything);
    if (!everything) {
      // Only the vendor's value is left in the list; the line of the deleted file is gone.
      const RemovalList rest = readRemovalList(install.machine, kApp + "Uninstall\\Uninstall.info");
      EXPECT_EQ(rest.logLines, std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Vendor : v"});
      // The shortened list has a new digest, so this holds only if the removal renewed the entry
      // to match it.
      EXPECT_TRUE(removalListMatchesEntry(install.machine, {RegistryRoot::CurrentUser, kEntryKey}, rest.digest));
    }
  }
}

TEST(AppsEntry, KeyNameAndSizeFromTheSettings) {
  struct Case {
    const char* vendor;
    const char* program;
    std::uint64_t bytes;
    const char* keyName;
    std::uint32_t kibibytes;
  };
  // An empty vendor leaves no leading space, and with both names empty a fixed name is used. A
  // backslash becomes a hyphen, since in a registry path it would start a subkey. Sizes round up
  // to whole KiB: 1024 bytes give 1, 1025 give 2. 2^45 bytes would be 2^35 KiB, too many for 32
  // bits, so the largest value is stored.
  const Case cases[] = {
      {"Моя компания", "Мой продукт", 0, "Моя компания Мой продукт", 0},
      {"", "Мой продукт", 1, "Мой продукт", 1},
      {"A\\B", "C", 1024, "A-B C", 1},
      {"", "", 1025, "Quillmaker", 2},
      {"V", "P", 1ull << 45, "V P", 0xFFFFFFFFu},  // beyond what the value holds
  };
  for (const Case& c : cases) {
    package::InstallationSettings settings;
    settings[Setting::Vendor] = c.vendor;
    settings[Setting::ProgramName] = c.program;
    const AppsEntry entry = appsEntryFor(settings, "C:\\", "C:\\u.exe", "C:\\u.exe", c.bytes);
    EXPECT_EQ(entry.keyName, c.keyName);
    EXPECT_EQ(entry.estimatedSizeKib, c.kibibytes) << c.bytes;
    // Other folders lose the final backslash, but "C:" alone would mean the current folder on that
    // drive.
    EXPECT_EQ(entry.installLocation, "C:\\");  // a drive's root keeps its "\"
  }
}

}  // namespace
}  // namespace qm::setup::testing
