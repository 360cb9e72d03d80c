/*
 * Checks the helpers an installation is assembled from: registry access, folder tokens, shortcuts,
 * folder clean-up and the Windows version test. They run against a MemorySystem, which is given
 * its starting contents and, through failOn, the operations that are to fail. A test then looks at
 * two things, the helper's result and what the machine holds afterwards, since a failure that left
 * traces would not show in the result alone. Failures armed on a machine stay armed for the rest
 * of that test, which decides some of the paths used.
 */
#include "setup/setup_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory/memory_system.h"
#include "setup/created_folders.h"
#include "tests/platform/printers.h"

namespace qm::setup {
namespace {

using package::Flag;
using platform::FileAttributes;
using platform::MemorySystem;
using platform::Operation;
using platform::OsVersion;
using platform::RegistryValue;
using platform::ShellLink;

// Plain roots for the calls below. The helpers also accept a ChosenRoot that holds no root, which
// has its own test.
constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

// --- Root names -------------------------------------------------------------------------------

TEST(RootNames, AreComparedExactlyAndAnUnknownNameKeepsThePreviousRoot) {
  EXPECT_EQ(rootNamed("HKEY_CLASSES_ROOT"), RegistryRoot::ClassesRoot);
  EXPECT_EQ(rootNamed("HKEY_CURRENT_USER"), RegistryRoot::CurrentUser);
  EXPECT_EQ(rootNamed("HKEY_LOCAL_MACHINE"), RegistryRoot::LocalMachine);
  EXPECT_EQ(rootNamed("HKEY_USERS"), RegistryRoot::Users);
  EXPECT_EQ(rootNamed("HKEY_CURRENT_CONFIG"), RegistryRoot::CurrentConfig);
  // Letter case, a trailing blank and the usual abbreviation each make the name unknown. Nothing
  // is trimmed or folded before the comparison.
  EXPECT_EQ(rootNamed("hkey_current_user"), std::nullopt);
  EXPECT_EQ(rootNamed("HKEY_CURRENT_USER "), std::nullopt);
  EXPECT_EQ(rootNamed("HKCU"), std::nullopt);

  // The result is fed back in as the next call's previous root. "HKEY_Local_Machine" is unknown
  // because of its letter case, so LocalMachine from the line before it carries over, and a known
  // name then replaces it.
  ChosenRoot root;
  EXPECT_EQ(chooseRoot(root, "HKCU"), std::nullopt);  // nothing chosen yet: the null root
  root = chooseRoot(root, "HKEY_LOCAL_MACHINE");
  root = chooseRoot(root, "HKEY_Local_Machine");
  EXPECT_EQ(root, RegistryRoot::LocalMachine);
  root = chooseRoot(root, "HKEY_USERS");
  EXPECT_EQ(root, RegistryRoot::Users);
  // Turning a root into its name and back must give the same root, so the two functions have to be
  // changed together.
  for (RegistryRoot each :
       {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine,
        RegistryRoot::Users, RegistryRoot::CurrentConfig}) {
    EXPECT_EQ(rootNamed(rootName(each)), each);
  }
}

// --- Registry helpers -------------------------------------------------------------------------

TEST(RegistryHelpers, WriteReadTestAndDeleteOneValue) {
  MemorySystem machine;
  // The key does not exist yet on this fresh machine; writing the value creates the path,
  // including the level with Cyrillic letters and a blank.
  EXPECT_TRUE(
      writeRegistryString(machine, kUser, "Software\\Vendor\\Мой продукт\\1.0", "Путь", "C:\\Программа"));
  EXPECT_EQ(readRegistryString(machine, kUser, "Software\\Vendor\\Мой продукт\\1.0", "Путь"), "C:\\Программа");
  EXPECT_TRUE(registryValueExists(machine, kUser, "Software\\Vendor\\Мой продукт\\1.0", "Путь"));

  // The signed number is stored as its two's complement: 2^32 - 5 = 4294967291, which is
  // 0xFFFFFFFB. Reading has to turn the same bits back into -5.
  EXPECT_TRUE(writeRegistryDword(machine, kUser, "Software\\Vendor", "Negative", -5));
  EXPECT_EQ(readRegistryDword(machine, kUser, "Software\\Vendor", "Negative"), -5);
  // The number's 32 bits are what the registry keeps.
  EXPECT_EQ(machine.registryValue(kUser, "Software\\Vendor", "Negative"),
            RegistryValue::dword(0xFFFFFFFBu));
  // The lowest value has just the top bit set and no positive counterpart, so a conversion that
  // went through the absolute value would break here.
  EXPECT_TRUE(writeRegistryDword(machine, kUser, "Software\\Vendor", "Smallest", INT32_MIN));
  EXPECT_EQ(readRegistryDword(machine, kUser, "Software\\Vendor", "Smallest"), INT32_MIN);

  // A value of the other type reads as nothing.
  EXPECT_EQ(readRegistryDword(machine, kUser, "Software\\Vendor\\Мой продукт\\1.0", "Путь"), 0);
  // The empty string and 0 stand for "nothing readable". A caller cannot tell them from a stored
  // empty string or a stored 0, and has to ask registryValueExists for that.
  EXPECT_EQ(readRegistryString(machine, kUser, "Software\\Vendor", "Negative"), "");
  machine.setRegistryValue(kUser, "Software\\Vendor", "Expandable",
                           RegistryValue::expandString("%TEMP%\\x"));
  // The text comes back as stored, with %TEMP% unexpanded.
  EXPECT_EQ(readRegistryString(machine, kUser, "Software\\Vendor", "Expandable"), "%TEMP%\\x");

  deleteRegistryValue(machine, kUser, "Software\\Vendor", "Negative");
  EXPECT_FALSE(registryValueExists(machine, kUser, "Software\\Vendor", "Negative"));
  EXPECT_EQ(readRegistryDword(machine, kUser, "Software\\Vendor", "Negative"), 0);
  // Its neighbour in the same key survives the deletion.
  EXPECT_TRUE(registryValueExists(machine, kUser, "Software\\Vendor", "Smallest"));
}

TEST(RegistryHelpers, DeletingFromAMissingKeyChangesNothing) {
  MemorySystem machine;
  machine.setRegistryValue(kUser, "Software\\Vendor", "kept", RegistryValue::string("x"));
  const std::string before = machine.dumpRegistry();
  // Two ways to miss: a subkey that does not exist, and the right path under the wrong root. The
  // value name is the same as the kept one, so a deletion that strayed to the parent key or the
  // other root would show in the dump.
  deleteRegistryValue(machine, kUser, "Software\\Vendor\\Missing", "kept");
  deleteRegistryValue(machine, kMachine, "Software\\Vendor", "kept");
  EXPECT_EQ(machine.dumpRegistry(), before);
  EXPECT_FALSE(registryValueExists(machine, kUser, "Software\\Vendor\\Missing", "kept"));
}

TEST(RegistryHelpers, FailuresComeBackAsResults) {
  MemorySystem machine;
  machine.setRegistryValue(kUser, "Software\\Vendor", "text", RegistryValue::string("x"));
  machine.setRegistryValue(kUser, "Software\\Vendor", "number", RegistryValue::dword(9));
  // A failure set on a key also applies to the keys beneath it: Software covers Software\Vendor
  // here. The values are written before this, while writing still works.
  machine.failOn(Operation::WriteString, "HKEY_CURRENT_USER\\Software");
  machine.failOn(Operation::WriteDword, "HKEY_CURRENT_USER\\Software");
  machine.failOn(Operation::ReadString, "HKEY_CURRENT_USER\\Software");
  machine.failOn(Operation::ReadDword, "HKEY_CURRENT_USER\\Software");
  machine.failOn(Operation::ValueExists, "HKEY_CURRENT_USER\\Software");
  EXPECT_FALSE(writeRegistryString(machine, kUser, "Software\\Vendor", "text", "y"));
  EXPECT_FALSE(writeRegistryDword(machine, kUser, "Software\\Vendor", "number", 1));
  // Failed reads give the same results as missing values, even though both values are there.
  EXPECT_EQ(readRegistryString(machine, kUser, "Software\\Vendor", "text"), "");
  EXPECT_EQ(readRegistryDword(machine, kUser, "Software\\Vendor", "number"), 0);
  // A failed test for existence answers false, so false does not prove that the value is absent.
  EXPECT_FALSE(registryValueExists(machine, kUser, "Software\\Vendor", "text"));
}

TEST(RegistryHelpers, TheNullRootReachesNothing) {
  MemorySystem machine;
  machine.setRegistryValue(kUser, "Software\\Vendor", "text", RegistryValue::string("x"));
  // A default ChosenRoot holds no root. The calls below must neither fall back to a default root
  // nor crash.
  const ChosenRoot none;
  EXPECT_FALSE(writeRegistryString(machine, none, "Software\\Vendor", "new", "y"));
  EXPECT_FALSE(writeRegistryDword(machine, none, "Software\\Vendor", "number", 1));
  EXPECT_EQ(readRegistryString(machine, none, "Software\\Vendor", "text"), "");
  EXPECT_EQ(readRegistryDword(machine, none, "Software\\Vendor", "text"), 0);
  EXPECT_FALSE(registryValueExists(machine, none, "Software\\Vendor", "text"));
  deleteRegistryValue(machine, none, "Software\\Vendor", "text");
  // The whole registry is compared: neither write landed under some other root, and the deletion
  // did not reach the value of the same name.
  EXPECT_EQ(machine.dumpRegistry(), "HKEY_CURRENT_USER\\Software\\Vendor : text = REG_SZ \"x\"\n");
}

// Reading asks only for read access: a standard user, who may not change HKEY_LOCAL_MACHINE,
// still gets the common folders instead of the Windows folder.
TEST(RegistryHelpers, ReadsWorkInAKeyTheUserMayNotChange) {
  MemorySystem machine;
  machine.setRegistryValue(
      kMachine, std::string(kShellFoldersKey), "Common Desktop",
      RegistryValue::string("C:\\Documents and Settings\\All Users\\Рабочий стол"));
  // The ban is on SOFTWARE, an ancestor of the shell folders key, and is put in place after the
  // value was written.
  machine.denyRegistryWrites(kMachine, "SOFTWARE");
  EXPECT_EQ(readRegistryString(machine, kMachine, std::string(kShellFoldersKey), "Common Desktop"),
            "C:\\Documents and Settings\\All Users\\Рабочий стол");
  EXPECT_TRUE(registryValueExists(machine, kMachine, std::string(kShellFoldersKey), "Common Desktop"));
  // Here the read goes through systemFoldersOf. Had it failed, the token would have become the
  // Windows folder, as in the next test.
  EXPECT_EQ(resolveFolderTokens("%Common Desktop%\\App.lnk", systemFoldersOf(machine)),
            "C:\\Documents and Settings\\All Users\\Рабочий стол\\App.lnk");
  // Proves that the ban is in force; without it the successful reads above would show nothing.
  EXPECT_FALSE(writeRegistryString(machine, kMachine, std::string(kShellFoldersKey), "Common Desktop", "x"));
}

TEST(RegistryHelpers, SystemFoldersComeFromTheMachine) {
  MemorySystem machine;
  // A drive other than C: makes a hard-coded path visible in the results.
  machine.setWindowsFolder("D:\\WIN");
  machine.setSystemFolder("D:\\WIN\\system32");
  machine.setRegistryValue(kUser, std::string(kShellFoldersKey), "Desktop",
                           RegistryValue::string("D:\\Desk"));
  const SystemFolders folders = systemFoldersOf(machine);
  // The Windows disk is taken from the Windows folder: "D:\WIN" gives "D:", and the rest of the
  // path is appended.
  EXPECT_EQ(resolveFolderTokens("%Windows Disk%\\x", folders), "D:\\x");
  EXPECT_EQ(resolveFolderTokens("%System%", folders), "D:\\WIN\\system32");
  EXPECT_EQ(resolveFolderTokens("%Desktop%\\x", folders), "D:\\Desk\\x");
  // No Common Desktop value was set, so the token falls back to the Windows folder.
  EXPECT_EQ(resolveFolderTokens("%Common Desktop%\\x", folders), "D:\\WIN\\x");
}

// --- Shortcuts --------------------------------------------------------------------------------

TEST(CreateShortcut, NamesTheFileAndSetsTheFields) {
  MemorySystem machine;
  machine.addFolder("C:\\Links");
  struct Case {
    std::string name;
    std::string file;
  };
  const Case cases[] = {
      {"App", "C:\\Links\\App.lnk"},
      {"App.lnk", "C:\\Links\\App.lnk"},
      {"App.LNK", "C:\\Links\\App.LNK.lnk"},  // the extension test counts letter case
      {"Программа.lnk", "C:\\Links\\Программа.lnk"},
      {"Ярлык", "C:\\Links\\Ярлык.lnk"},
  };
  // The five names lead to five different files, so one machine serves them all and no case can
  // read a link that another one wrote.
  for (const Case& c : cases) {
    EXPECT_EQ(createShortcut(machine, "C:\\App\\bin\\app.exe", c.name, "C:\\Links", "-a", "Описание"),
              LinkResult::Created)
        << c.name;
    // The third field is the working folder. It is cut from the target and keeps its closing "\":
    // "C:\App\bin\app.exe" gives "C:\App\bin\".
    EXPECT_EQ(machine.readShellLink(c.file),
              (ShellLink{"C:\\App\\bin\\app.exe", "-a", "C:\\App\\bin\\", "Описание"}))
        << c.name;
  }

  // A folder given with its "\" gets no second one; a target without a folder has no working
  // folder.
  EXPECT_EQ(createShortcut(machine, "app.exe", "Bare", "C:\\Links\\", "", ""), LinkResult::Created);
  EXPECT_EQ(machine.readShellLink("C:\\Links\\Bare.lnk"), (ShellLink{"app.exe", "", "", ""}));
}

TEST(CreateShortcut, CreatesMissingFoldersOrWritesNothing) {
  MemorySystem machine;
  // None of the three levels exists, so the whole chain has to be made before the link can be
  // saved.
  EXPECT_EQ(createShortcut(machine, "C:\\App\\app.exe", "App.lnk", "C:\\One\\Two\\Three", "", ""),
            LinkResult::Created);
  EXPECT_TRUE(machine.fileExists("C:\\One\\Two\\Three\\App.lnk"));

  machine.failOn(Operation::CreateFolder, "C:\\Locked\\Two");
  EXPECT_EQ(createShortcut(machine, "C:\\App\\app.exe", "App.lnk", "C:\\Locked\\Two\\Three", "", ""),
            LinkResult::FolderUnavailable);
  // Locked was created before the failure at Two and is not taken back. Nothing was made beneath
  // it, and no link was written.
  EXPECT_EQ(machine.dumpFiles("C:\\Locked"), "C:\\Locked\\\n");

  machine.failOn(Operation::CreateShellLink, "C:\\One");
  // The folder exists by now, so only the saving can fail, which sets NotSaved apart from
  // FolderUnavailable.
  EXPECT_EQ(createShortcut(machine, "C:\\App\\app.exe", "Other.lnk", "C:\\One", "", ""),
            LinkResult::NotSaved);
  machine.setShellLinksAvailable(false);
  // A different folder is used because link creation under C:\One is still set to fail.
  EXPECT_EQ(createShortcut(machine, "C:\\App\\app.exe", "Other.lnk", "C:\\Two", "", ""),
            LinkResult::ShellLinkUnavailable);
}

TEST(ShortcutEntries, SplitIntoTheirFields) {
  // Five fields, each opened by a marker, and a sixth marker that closes the last one. What
  // follows the sixth is the remainder, empty here and "rest" in the short entry below.
  const ShortcutEntry entry = splitShortcutEntry(
      "?link?%Desktop%\\App\\app.exe?link?App.lnk?link?%Desktop%\\?link?-x?link?Описание?link?");
  EXPECT_EQ(entry.target, "%Desktop%\\App\\app.exe");
  EXPECT_EQ(entry.name, "App.lnk");
  EXPECT_EQ(entry.folder, "%Desktop%\\");
  EXPECT_EQ(entry.arguments, "-x");
  EXPECT_EQ(entry.description, "Описание");
  EXPECT_EQ(entry.remainder, "");
  EXPECT_EQ(splitShortcutEntry("?link?a?link?b?link?c?link?d?link?e?link?rest").remainder, "rest");

  // A damaged entry: the field whose marker is missing takes the rest.
  const ShortcutEntry damaged = splitShortcutEntry("?link?target?link?name");
  EXPECT_EQ(damaged.target, "target");
  EXPECT_EQ(damaged.name, "name");
  EXPECT_EQ(damaged.folder, "");
  EXPECT_EQ(damaged.remainder, "");
}

// Tests of the full path from entry text to log line. createEntryShortcut splits the entry,
// resolves its tokens, places paths without a token under the installation folder, creates the
// link and reports both a LinkResult and the line to log. The fixture supplies a machine with a
// registered, existing desktop folder.
class EntryShortcut : public ::testing::Test {
 protected:
  EntryShortcut() {
    // systemFoldersOf reads this value, so it must be set before a test calls that function;
    // otherwise %Desktop% would not lead to the folder added below.
    machine.setRegistryValue(kUser, std::string(kShellFoldersKey), "Desktop",
                             RegistryValue::string("C:\\Documents and Settings\\U\\Рабочий стол"));
    machine.addFolder("C:\\Documents and Settings\\U\\Рабочий стол");
  }
  MemorySystem machine;
  // Ends with "\", because relative parts such as "bin\app.exe" are expected to follow it
  // directly.
  const std::string installFolder = "C:\\Program Files\\App\\";
};

TEST_F(EntryShortcut, ResolvesTheEntryAndLogsTheShortcutFile) {
  // The target has no token and the folder has one, so the target lands in the installation folder
  // and the link on the desktop. The next entry reverses the two.
  const EntryShortcutResult onDesktop =
      createEntryShortcut(machine, systemFoldersOf(machine), installFolder,
                          "?link?bin\\app.exe?link?App.lnk?link?%Desktop%\\?link?-x?link?Запуск?link?");
  EXPECT_EQ(onDesktop.result, LinkResult::Created);
  EXPECT_EQ(onDesktop.logLine, "C:\\Documents and Settings\\U\\Рабочий стол\\App.lnk");
  // The log line itself serves as the path to read, which shows that it names the file actually
  // written and could be used to remove it later.
  EXPECT_EQ(machine.readShellLink(onDesktop.logLine),
            (ShellLink{"C:\\Program Files\\App\\bin\\app.exe", "-x",
                       "C:\\Program Files\\App\\bin\\", "Запуск"}));

  // A folder without a token lies in the installation folder and is created with its levels.
  const EntryShortcutResult inFolder = createEntryShortcut(
      machine, systemFoldersOf(machine), installFolder,
      "?link?%Desktop%\\doc.txt?link?Doc.lnk?link?Моя компания\\Мой продукт?link??link??link?");
  EXPECT_EQ(inFolder.result, LinkResult::Created);
  EXPECT_EQ(inFolder.logLine, "C:\\Program Files\\App\\Моя компания\\Мой продукт\\Doc.lnk");
  // value_or turns a missing link into an empty target, so the check fails with a readable
  // difference instead of reading an empty optional.
  EXPECT_EQ(machine.readShellLink(inFolder.logLine).value_or(ShellLink{}).target,
            "C:\\Documents and Settings\\U\\Рабочий стол\\doc.txt");
}

TEST_F(EntryShortcut, AFolderThatCannotBeMadeLogsAnError) {
  // The failure sits at the topmost missing level, so no part of the path can be created, as the
  // empty dump at the end confirms.
  machine.failOn(Operation::CreateFolder, "C:\\Program Files");
  const EntryShortcutResult result = createEntryShortcut(machine, systemFoldersOf(machine), installFolder,
                                                         "?link?app.exe?link?App.lnk?link?Menu?link??link??link?");
  EXPECT_EQ(result.result, LinkResult::FolderUnavailable);
  // When the folder fails, the prefix is followed by the entry's remainder and not by a path. This
  // entry ends at its sixth marker, so nothing follows; the next one ends in extra text, which is
  // logged.
  EXPECT_EQ(result.logLine, "Ошибка:");
  const EntryShortcutResult withRemainder =
      createEntryShortcut(machine, systemFoldersOf(machine), installFolder,
                          "?link?app.exe?link?App.lnk?link?Menu?link??link??link?остаток");
  EXPECT_EQ(withRemainder.logLine, "Ошибка:остаток");
  EXPECT_EQ(machine.dumpFiles("C:\\Program Files"), "");
}

// The shell may refuse to write the file (a folder the user may not write to, say): the log then
// says so instead of listing a shortcut that is not there.
TEST_F(EntryShortcut, AShortcutTheShellDidNotWriteIsLoggedAsAnError) {
  // The desktop folder exists, so the call gets past the folder step and fails at saving.
  machine.failOn(Operation::CreateShellLink, "C:\\Documents and Settings");
  const EntryShortcutResult notSaved =
      createEntryShortcut(machine, systemFoldersOf(machine), installFolder,
                          "?link?app.exe?link?App.lnk?link?%Desktop%?link??link??link?");
  EXPECT_EQ(notSaved.result, LinkResult::NotSaved);
  // Here the prefix is followed by the full path of the intended link, unlike the folder failure
  // above. The folder was given without a closing "\", and the separator was added.
  EXPECT_EQ(notSaved.logLine, "Ошибка:C:\\Documents and Settings\\U\\Рабочий стол\\App.lnk");

  machine.setShellLinksAvailable(false);
  const EntryShortcutResult unavailable =
      createEntryShortcut(machine, systemFoldersOf(machine), installFolder,
                          "?link?app.exe?link?App.lnk?link?Menu?link??link??link?");
  EXPECT_EQ(unavailable.result, LinkResult::ShellLinkUnavailable);
  // A shell link that cannot be obtained logs in the same form as one that cannot be saved; only
  // the result tells them apart.
  EXPECT_EQ(unavailable.logLine, "Ошибка:C:\\Program Files\\App\\Menu\\App.lnk");
}

// --- removeEmptyFolders -----------------------------------------------------------------------

TEST(RemoveEmptyFolders, RemovesEmptyFoldersDeepestFirstAndKeepsFiles) {
  MemorySystem machine;
  // One folder for each situation: a marked file to keep, a nested empty chain, a read-only
  // subfolder, and a folder that loses its empty child but keeps its file. C:\Other is empty too
  // but lies outside the folder being cleaned.
  machine.addFile("C:\\App\\keep.txt", "x", {.hidden = true, .readOnly = true});
  machine.addFolder("C:\\App\\empty\\deeper\\deepest");
  machine.addFolder("C:\\App\\locked");
  machine.setAttributes("C:\\App\\locked", {.readOnly = true});
  machine.addFile("C:\\App\\data\\system.dat", "", {.system = true});
  machine.addFolder("C:\\App\\data\\cache");
  machine.addFolder("C:\\Other");

  removeEmptyFolders(machine, "C:\\App");
  // The three-level chain is gone, which needs the deepest folder removed first so that its parent
  // becomes empty. The read-only subfolder went as well. system.dat had no read-only mark and
  // keeps its system mark.
  EXPECT_EQ(machine.dumpFiles(),
            "C:\\App\\data\\system.dat [S]\n"
            "C:\\App\\keep.txt\n"  // its read-only mark (and with it every other) is gone
            "C:\\Other\\\n"
            "C:\\WINDOWS\\system32\\\n");

  // The folder passed in is itself removed once nothing is left in it.
  removeEmptyFolders(machine, "C:\\Other");
  EXPECT_FALSE(machine.folderExists("C:\\Other"));
  removeEmptyFolders(machine, "C:\\Missing");  // nothing to do, nothing fails
}

TEST(RemoveEmptyFolders, AReadOnlyTopFolderStays) {
  MemorySystem machine;
  machine.addFolder("C:\\App\\empty");
  // Read-only on the folder passed in has a different effect than on a subfolder: its empty child
  // is removed, but the folder stays and keeps its mark.
  machine.setAttributes("C:\\App", {.readOnly = true});
  removeEmptyFolders(machine, "C:\\App");
  EXPECT_EQ(machine.dumpFiles("C:\\App"), "C:\\App\\ [R]\n");
}

// --- The folders an installation made ---------------------------------------------------------

TEST(CreatedFolders, OnlyTheMissingLevelsAreNotedAlsoWhenTheCreationStopsHalfway) {
  MemorySystem machine;
  machine.addFolder("C:\\Program Files");
  // The same list is passed to three calls, and each adds to its end.
  std::vector<std::string> created;
  // Program Files exists already and is not noted; Vendor and App are. The second call finds both
  // in place and notes bin alone, so no folder is listed twice.
  EXPECT_TRUE(createNotedFolder(machine, "C:\\Program Files\\Vendor\\App\\", created));
  EXPECT_TRUE(createNotedFolder(machine, "C:\\Program Files\\Vendor\\App\\bin", created));
  machine.failOn(Operation::CreateFolder, "C:\\Data\\A\\B");
  // Data and A are made before B fails, and C is not reached. The two made levels are noted
  // although the call returns false, so that a later clean-up can still find them.
  EXPECT_FALSE(createNotedFolder(machine, "C:\\Data\\A\\B\\C", created));
  // Parents stand before their children, and the paths end in "\" whether or not the argument did.
  EXPECT_EQ(created, (std::vector<std::string>{"C:\\Program Files\\Vendor\\",
                                               "C:\\Program Files\\Vendor\\App\\",
                                               "C:\\Program Files\\Vendor\\App\\bin\\",
                                               "C:\\Data\\", "C:\\Data\\A\\"}));
}

TEST(CreatedFolders, OnlyNotedFoldersGoAndOnlyWhenEmpty) {
  MemorySystem machine;
  // Empty, but not in the list: it belongs to someone else and must survive the clean-up.
  machine.addFolder("C:\\Program Files\\Other\\empty");
  machine.addFile("C:\\Program Files\\Other\\data.bin", "d", {.readOnly = true});
  // Four noted folders with different fates: App and bin will hold a user's file, empty can go,
  // and gone is not on the machine at all.
  std::vector<std::string> created = {"C:\\Program Files\\App\\", "C:\\Program Files\\App\\bin\\",
                                      "C:\\Program Files\\App\\empty\\",
                                      "C:\\Program Files\\App\\gone\\"};
  machine.addFile("C:\\Program Files\\App\\bin\\user.txt", "u", {.readOnly = true});
  machine.addFolder("C:\\Program Files\\App\\empty");
  machine.setAttributes("C:\\Program Files\\App\\empty", {.readOnly = true});
  removeEmptyCreatedFolders(machine, created);
  // The list keeps the folders that still exist, in their old order. The one removed and the one
  // already missing are both dropped, so the list matches the machine again.
  EXPECT_EQ(created, (std::vector<std::string>{"C:\\Program Files\\App\\",
                                               "C:\\Program Files\\App\\bin\\"}));
  // The read-only empty folder was removed, yet user.txt keeps its read-only mark, whereas
  // removeEmptyFolders takes that mark off the files it passes.
  EXPECT_EQ(machine.dumpFiles("C:\\Program Files"),
            "C:\\Program Files\\App\\bin\\user.txt [R]\n"
            "C:\\Program Files\\Other\\data.bin [R]\n"
            "C:\\Program Files\\Other\\empty\\\n");
}

// --- windowsMatchesFlag -----------------------------------------------------------------------

TEST(WindowsMatchesFlag, EachSystemFlagNamesOneVersion) {
  // One Windows version and the flag it should match. The table covers gaps between known versions
  // as well, such as 6.4, where no flag may match.
  struct Case {
    OsVersion version;
    std::optional<Flag> trueFlag;  // the only flag that answers true, or none
  };
  const Case cases[] = {
      {{5, 0}, std::nullopt},
      {{5, 1}, Flag::WindowsXp},
      {{5, 2}, Flag::WindowsServer2003},
      {{6, 0}, Flag::WindowsVista},
      {{6, 1}, Flag::Windows7},
      {{6, 2}, Flag::Windows8},
      {{6, 3}, Flag::Windows81},
      {{6, 4}, std::nullopt},
      {{10, 0, 19045}, Flag::Windows10},
      {{10, 0, 22000}, Flag::Windows11},
      {{1, 5}, std::nullopt},  // major and minor are not interchangeable
      {{0, 6}, std::nullopt},
  };
  for (const Case& c : cases) {
    MemorySystem machine;
    machine.setOsVersion(c.version);
    // Flags that do not name a Windows version are in this loop too and must answer false. Where
    // trueFlag is empty, the comparison is false for each flag, so the row demands false
    // throughout. Versions 10.0.19045 and 10.0.22000 differ only in their third number, which
    // alone has to separate the two flags.
    for (const Flag flag : package::kAllFlags) {
      EXPECT_EQ(windowsMatchesFlag(machine, flag), c.trueFlag == flag)
          << c.version.major << "." << c.version.minor << " flag " << package::flagNumber(flag);
    }
  }
}

}  // namespace
}  // namespace qm::setup
