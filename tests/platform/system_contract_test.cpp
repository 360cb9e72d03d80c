// The system contract: what every operation of the platform answers, on success and on the
// failures the programs meet. The same cases run against the in-memory machine (natively) and
// against the real Windows API (under Wine), so the in-memory machine cannot drift from Windows.
// Cases where Windows answers otherwise than one would guess are here on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/platform/contract_target.h"
#include "tests/platform/printers.h"

namespace qm::platform::contract {
namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;

class SystemContract : public ::testing::Test {
 protected:
  void SetUp() override { target_ = makeContractTarget(); }
  void TearDown() override { target_.reset(); }

  System& system() { return target_->system(); }
  bool expected(const Expected& answer) const { return target_->expected(answer); }
  std::string scratch(const std::string& name) const {
    return joinPath(target_->scratchFolder(), name);
  }
  std::string key(const std::string& below = {}) const {
    return below.empty() ? target_->scratchKey() : target_->scratchKey() + "\\" + below;
  }
  void makeFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(writeWholeFile(system(), path, content)) << path;
  }
  std::string contentOf(const std::string& path) {
    return readWholeFile(system(), path).value_or("<unreadable>");
  }
  std::vector<FolderEntry> sortedListing(const std::string& folder) {
    std::vector<FolderEntry> entries =
        system().listFolder(folder).value_or(std::vector<FolderEntry>{});
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
  }

  std::unique_ptr<ContractTarget> target_;
};

// The cases of the registry, the machine's folders and version, and the shell: skipped on a
// machine that implements only files and folders.
class RegistryAndShellContract : public SystemContract {
 protected:
  void SetUp() override {
    SystemContract::SetUp();
    if (!target_->hasRegistryAndShell()) GTEST_SKIP() << "files and folders only";
  }
};

// --- Registry ---------------------------------------------------------------------------------

TEST_F(RegistryAndShellContract, WritesCreateEveryMissingLevelAndReadBack) {
  EXPECT_FALSE(system().keyExists(kUser, key()));
  ASSERT_TRUE(system().writeString(kUser, key("Мой продукт\\Settings"), "Путь", "C:\\Программа"));
  EXPECT_TRUE(system().keyExists(kUser, key()));
  EXPECT_TRUE(system().keyExists(kUser, key("Мой продукт")));
  EXPECT_TRUE(system().keyExists(kUser, key("МОЙ ПРОДУКТ\\settings")));
  EXPECT_EQ(system().readString(kUser, key("Мой продукт\\Settings"), "Путь"), "C:\\Программа");
  // Value names are found without regard to letter case, Cyrillic included.
  EXPECT_EQ(system().readString(kUser, key("Мой продукт\\Settings"), "ПУТЬ"), "C:\\Программа");

  ASSERT_TRUE(system().writeDword(kUser, key("Numbers"), "Big", 0xFFFFFFFEu));
  EXPECT_EQ(system().readDword(kUser, key("Numbers"), "Big"), 0xFFFFFFFEu);
  ASSERT_TRUE(system().writeString(kUser, key("Numbers"), "Empty", ""));
  EXPECT_EQ(system().readString(kUser, key("Numbers"), "Empty"), "");  // present, and empty
  EXPECT_TRUE(system().valueExists(kUser, key("Numbers"), "Empty"));

  // A second write replaces the value, whatever its type was.
  ASSERT_TRUE(system().writeString(kUser, key("Numbers"), "Big", "now a string"));
  EXPECT_EQ(system().readString(kUser, key("Numbers"), "Big"), "now a string");
  EXPECT_EQ(system().readDword(kUser, key("Numbers"), "Big"), std::nullopt);
}

TEST_F(RegistryAndShellContract, MissingKeysAndValuesGiveNothing) {
  ASSERT_TRUE(system().writeString(kUser, key(), "present", "x"));
  struct Case {
    std::string keyPath;
    std::string valueName;
  };
  const Case cases[] = {
      {key("Missing"), "present"},    // a key that does not exist
      {key("Missing\\Deeper"), "x"},  // nor do its parents
      {key(), "absent"},              // a value that does not exist in an existing key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPath + " : " + c.valueName);
    EXPECT_EQ(system().readString(kUser, c.keyPath, c.valueName), std::nullopt);
    EXPECT_EQ(system().readDword(kUser, c.keyPath, c.valueName), std::nullopt);
    EXPECT_FALSE(system().valueExists(kUser, c.keyPath, c.valueName));
  }
  EXPECT_FALSE(system().keyExists(kUser, key("Missing")));
  EXPECT_FALSE(system().openKey(kUser, key("Missing"), KeyAccess::Read, false));
  EXPECT_FALSE(system().openKey(kUser, key("Missing"), KeyAccess::Write, false));
  // Reads never create what they look for.
  EXPECT_FALSE(system().keyExists(kUser, key("Missing")));

  EXPECT_TRUE(system().openKey(kUser, key(), KeyAccess::Read, false));
  EXPECT_TRUE(system().openKey(kUser, key("Made\\By\\Open"), KeyAccess::Write, true));
  EXPECT_TRUE(system().keyExists(kUser, key("Made\\By")));
}

TEST_F(RegistryAndShellContract, AValueOfAnotherTypeReadsAsNothing) {
  ASSERT_TRUE(system().writeDword(kUser, key(), "number", 42));
  ASSERT_TRUE(system().writeString(kUser, key(), "text", "42"));
  EXPECT_EQ(system().readString(kUser, key(), "number"), std::nullopt);
  EXPECT_EQ(system().readDword(kUser, key(), "text"), std::nullopt);
  EXPECT_TRUE(system().valueExists(kUser, key(), "number"));
}

TEST_F(RegistryAndShellContract, AnExpandableStringComesBackUnexpanded) {
  target_->plantExpandableString(key(), "expandable", "%SystemRoot%\\Fonts");
  EXPECT_EQ(system().readString(kUser, key(), "expandable"), "%SystemRoot%\\Fonts");
  EXPECT_EQ(system().readDword(kUser, key(), "expandable"), std::nullopt);
}

TEST_F(RegistryAndShellContract, AStringEndsAtItsFirstNul) {
  ASSERT_TRUE(system().writeString(kUser, key(), "with nul", std::string("ab\0cd", 5)));
  EXPECT_EQ(system().readString(kUser, key(), "with nul"), "ab");
}

TEST_F(RegistryAndShellContract, DeletingAValue) {
  ASSERT_TRUE(system().writeString(kUser, key("Vendor"), "gone", "x"));
  ASSERT_TRUE(system().writeString(kUser, key("Vendor"), "kept", "y"));
  system().deleteValue(kUser, key("Vendor"), "GONE");
  EXPECT_FALSE(system().valueExists(kUser, key("Vendor"), "gone"));
  EXPECT_TRUE(system().valueExists(kUser, key("Vendor"), "kept"));
  system().deleteValue(kUser, key("Vendor"), "gone");  // again: nothing happens
  EXPECT_TRUE(system().keyExists(kUser, key("Vendor")));

  // Deleting from a key that does not exist creates nothing.
  system().deleteValue(kUser, key("Nowhere\\Deeper"), "x");
  EXPECT_FALSE(system().keyExists(kUser, key("Nowhere")));
}

TEST_F(RegistryAndShellContract, DeletingAKeyTakesItsValuesAndSubkeys) {
  ASSERT_TRUE(system().writeString(kUser, key("Entry"), "name", "x"));
  ASSERT_TRUE(system().writeDword(kUser, key("Entry\\Deeper\\Deepest"), "n", 1));
  ASSERT_TRUE(system().writeString(kUser, key("Sibling"), "kept", "y"));
  EXPECT_TRUE(system().deleteKey(kUser, key("ENTRY")));
  EXPECT_FALSE(system().keyExists(kUser, key("Entry")));
  EXPECT_FALSE(system().keyExists(kUser, key("Entry\\Deeper")));
  EXPECT_TRUE(system().valueExists(kUser, key("Sibling"), "kept"));
  // A key that is not there is gone already; a root is never deleted.
  EXPECT_TRUE(system().deleteKey(kUser, key("Entry")));
  EXPECT_TRUE(system().deleteKey(kUser, key("Nowhere\\Deeper")));
  EXPECT_FALSE(system().deleteKey(kUser, ""));
  EXPECT_TRUE(system().keyExists(kUser, "Software"));
}

// An installation keeps what it replaces in the stored form and puts it back byte for byte,
// whatever the type: texts without their ending NUL, several texts, 64-bit numbers.
TEST_F(RegistryAndShellContract, StoredValuesComeBackByteForByte) {
  const auto text = [](std::u16string units) {
    std::string bytes;
    for (const char16_t unit : units) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  };
  const StoredValue values[] = {
      {1, text(u"Мой продукт") + std::string(2, '\0')},  // REG_SZ
      {2, text(u"%SystemRoot%\\x") + std::string(2, '\0')},  // REG_EXPAND_SZ
      {1, text(u"no end")},                                    // REG_SZ without its NUL
      {3, std::string("\0\x01\xFF", 3)},                       // REG_BINARY
      {4, std::string("\x07\0\0\0", 4)},                       // REG_DWORD 7
      {7, text(u"a") + std::string(2, '\0') + text(u"b") + std::string(4, '\0')},  // REG_MULTI_SZ
      {11, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},  // REG_QWORD
      {3, std::string()},                                                  // empty
  };
  int number = 0;
  for (const StoredValue& value : values) {
    const std::string name = "v" + std::to_string(number++);
    SCOPED_TRACE(name);
    ASSERT_TRUE(system().writeStoredValue(kUser, key("Kept\\Deeper"), name, value));
    EXPECT_EQ(system().readStoredValue(kUser, key("Kept\\Deeper"), name), value);
  }
  // The usual readers see the usual kinds in them.
  EXPECT_EQ(system().readString(kUser, key("Kept\\Deeper"), "v0"), "Мой продукт");
  EXPECT_EQ(system().readDword(kUser, key("Kept\\Deeper"), "v4"), 7u);
  ASSERT_TRUE(system().writeDword(kUser, key("Kept"), "n", 258));
  EXPECT_EQ(system().readStoredValue(kUser, key("Kept"), "n"),
            (StoredValue{4, std::string("\x02\x01\0\0", 4)}));
  EXPECT_EQ(system().readStoredValue(kUser, key("Kept"), "missing"), std::nullopt);
  EXPECT_EQ(system().readStoredValue(kUser, key("Nowhere"), "n"), std::nullopt);

  // Every value of a key is named, the default one as "".
  ASSERT_TRUE(system().writeString(kUser, key("Kept"), "", "default"));
  ASSERT_TRUE(system().writeString(kUser, key("Kept"), "Имя", "x"));
  std::vector<std::string> names = system().valueNames(kUser, key("Kept")).value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "n", "Имя"}));
  EXPECT_EQ(system().valueNames(kUser, key("Kept\\Deeper")).value_or(std::vector<std::string>{}).size(), 8u);
  EXPECT_EQ(system().valueNames(kUser, key("Nowhere")), std::nullopt);
}

// A key an installation made goes once it is empty, never with what others put into it.
TEST_F(RegistryAndShellContract, OnlyAnEmptyKeyIsDeletedAsEmpty) {
  ASSERT_TRUE(system().writeString(kUser, key("Valued"), "v", "x"));
  ASSERT_TRUE(system().writeString(kUser, key("Parent\\Child"), "v", "x"));
  ASSERT_TRUE(system().openKey(kUser, key("Empty"), KeyAccess::Write, true));
  EXPECT_FALSE(system().deleteEmptyKey(kUser, key("Valued")));
  EXPECT_TRUE(system().valueExists(kUser, key("Valued"), "v"));
  EXPECT_FALSE(system().deleteEmptyKey(kUser, key("Parent")));
  EXPECT_TRUE(system().valueExists(kUser, key("Parent\\Child"), "v"));
  EXPECT_TRUE(system().deleteEmptyKey(kUser, key("EMPTY")));
  EXPECT_FALSE(system().keyExists(kUser, key("Empty")));
  EXPECT_TRUE(system().deleteEmptyKey(kUser, key("Nowhere\\Deeper")));
  EXPECT_FALSE(system().deleteEmptyKey(kUser, ""));
}

TEST_F(RegistryAndShellContract, KeyPathSeparators) {
  // A doubled or a trailing "\" counts as one separator; a leading "\" is refused.
  ASSERT_TRUE(system().writeString(kUser, key("A\\\\B\\"), "v", "doubled"));
  EXPECT_EQ(system().readString(kUser, key("A\\B"), "v"), "doubled");
  std::string leading(1, '\\');
  leading += key("Leading");
  EXPECT_FALSE(system().writeString(kUser, leading, "v", "x"));
  EXPECT_FALSE(system().keyExists(kUser, key("Leading")));
}

// --- The machine ------------------------------------------------------------------------------

TEST_F(RegistryAndShellContract, WindowsFolderSystemFolderVersionAndFreeSpace) {
  const std::string windows = system().windowsFolder();
  const std::string systemFolder = system().systemFolder();
  ASSERT_GE(windows.size(), 3u);
  EXPECT_EQ(windows[1], ':');
  EXPECT_NE(windows.back(), '\\');
  EXPECT_TRUE(system().folderExists(windows));
  EXPECT_TRUE(system().folderExists(systemFolder));
  EXPECT_EQ(systemFolder.rfind(windows + "\\", 0), 0u) << systemFolder;
  EXPECT_GE(system().osVersion().major, 5);
  EXPECT_GT(system().freeDiskSpace(windows), 0);
  // A folder that is not there yet counts by its drive.
  EXPECT_GT(system().freeDiskSpace(windows + "\\Not there\\yet"), 0);
}

// --- Files and folders ------------------------------------------------------------------------

TEST_F(SystemContract, CreatingFoldersWithAllLevels) {
  EXPECT_TRUE(system().createFolder(scratch("Моя компания\\Мой продукт\\bin")));
  EXPECT_TRUE(system().folderExists(scratch("Моя компания")));
  EXPECT_TRUE(system().folderExists(scratch("Моя компания\\Мой продукт\\bin")));
  EXPECT_TRUE(system().createFolder(scratch("Моя компания")));  // it exists: fine
  EXPECT_TRUE(system().createFolder(scratch("trailing\\")));
  EXPECT_TRUE(system().folderExists(scratch("trailing")));

  makeFile(scratch("file.txt"), "x");
  EXPECT_FALSE(system().createFolder(scratch("file.txt\\sub")));  // a level is a file
  EXPECT_FALSE(system().createFolder(scratch("file.txt")));       // the folder is a file
  EXPECT_FALSE(system().createFolder(scratch("what?\\sub")));     // a name Windows refuses
  EXPECT_FALSE(system().folderExists(scratch("what?")));
}

TEST_F(SystemContract, HowPathsNameFilesAndFolders) {
  ASSERT_TRUE(system().createFolder(scratch("Папка")));
  makeFile(scratch("Папка\\Файл.txt"), "content");
  struct Case {
    std::string path;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {scratch("Папка\\Файл.txt"), true, false},
      {scratch("ПАПКА\\файл.TXT"), true, false},    // letter case, Cyrillic included
      {scratch("Папка\\\\Файл.txt"), true, false},  // a doubled separator is one
      {scratch("Папка/Файл.txt"), true, false},     // "/" separates too
      {scratch("Папка\\Файл.txt."), true, false},   // trailing dots and spaces are dropped
      {scratch("Папка\\Файл.txt "), true, false},
      {scratch("Папка\\Файл.txt\\"), false, false},  // a trailing "\" names only folders
      {scratch("Папка"), false, true},
      {scratch("Папка\\"), false, true},
      {scratch("Папка\\Нет.txt"), false, false},
      {scratch("Нет\\Файл.txt"), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system().fileExists(c.path), c.file) << c.path;
    EXPECT_EQ(system().folderExists(c.path), c.folder) << c.path;
  }
}

TEST_F(SystemContract, AttributesAreReadAndSet) {
  makeFile(scratch("marked.txt"), "x");
  ASSERT_TRUE(system().createFolder(scratch("folder")));
  EXPECT_EQ(system().attributes(scratch("marked.txt")), FileAttributes{});
  ASSERT_TRUE(system().setAttributes(scratch("marked.txt"),
                                     {.hidden = true, .readOnly = true, .system = true}));
  // Wine run by an ordinary user makes the file read-only first and can then no longer record
  // the other two marks.
  const FileAttributes allThree{.hidden = true, .readOnly = true, .system = true};
  EXPECT_EQ(system().attributes(scratch("marked.txt")) == allThree,
            expected({.windows = true, .wineAsUser = false}))
      << ::testing::PrintToString(system().attributes(scratch("marked.txt")));
  ASSERT_TRUE(system().setAttributes(scratch("marked.txt"), {}));
  EXPECT_EQ(system().attributes(scratch("marked.txt")), FileAttributes{});

  ASSERT_TRUE(system().setAttributes(scratch("folder"), {.hidden = true}));
  EXPECT_EQ(system().attributes(scratch("folder")), FileAttributes{.hidden = true});

  EXPECT_EQ(system().attributes(scratch("missing.txt")), std::nullopt);
  EXPECT_FALSE(system().setAttributes(scratch("missing.txt"), {}));
}

// Each way of putting new content in place of a file whose mark forbids it.
struct Replacement {
  const char* how;
  bool (*replace)(System& system, const std::string& source, const std::string& target);
};

const Replacement kReplacements[] = {
    {"copy", [](System& system, const std::string& source,
                const std::string& target) { return system.copyFile(source, target); }},
    {"move", [](System& system, const std::string& source,
                const std::string& target) { return system.moveFile(source, target); }},
    {"open for writing",
     [](System& system, const std::string&, const std::string& target) {
       return system.openForWriting(target) != nullptr;
     }},
};

TEST_F(SystemContract, AReadOnlyFileResistsDeletionAndReplacement) {
  makeFile(scratch("locked.txt"), "old");
  ASSERT_TRUE(system().setAttributes(scratch("locked.txt"), {.readOnly = true}));
  EXPECT_FALSE(system().deleteFile(scratch("locked.txt")));
  EXPECT_TRUE(system().fileExists(scratch("locked.txt")));
  ASSERT_TRUE(system().setAttributes(scratch("locked.txt"), {}));
  EXPECT_TRUE(system().deleteFile(scratch("locked.txt")));

  // Windows refuses every replacement. Wine replaces by moving, and a Wine run by root writes
  // through the mark, which Wine keeps as missing write permissions.
  const Expected answers[] = {
      {.windows = false, .wineAsRoot = true},
      {.windows = false, .wineAsRoot = true, .wineAsUser = true},
      {.windows = false, .wineAsRoot = true},
  };
  for (std::size_t i = 0; i < std::size(kReplacements); ++i) {
    SCOPED_TRACE(kReplacements[i].how);
    const std::string target = scratch(std::string("read-only ") + kReplacements[i].how);
    makeFile(target, "old");
    makeFile(scratch("source"), "new");
    ASSERT_TRUE(system().setAttributes(target, {.readOnly = true}));
    const bool replaced = kReplacements[i].replace(system(), scratch("source"), target);
    EXPECT_EQ(replaced, expected(answers[i]));
    if (!replaced) {
      EXPECT_EQ(contentOf(target), "old");
    }
  }
}

TEST_F(SystemContract, AHiddenFileCanBeMovedOverButNotCopiedOverOrTruncated) {
  // CopyFile refuses a hidden target on Windows; Wine lets it through. Opening for writing
  // refuses it everywhere, as CreateFile with normal attributes does on Windows (the machine
  // opens without following a link and then truncates, so it decides itself). A move replaces it
  // everywhere.
  const Expected answers[] = {
      {.windows = false, .wineAsRoot = true, .wineAsUser = true},
      {.windows = true},
      {.windows = false},
  };
  for (std::size_t i = 0; i < std::size(kReplacements); ++i) {
    SCOPED_TRACE(kReplacements[i].how);
    const std::string target = scratch(std::string("hidden ") + kReplacements[i].how);
    makeFile(target, "old");
    makeFile(scratch("source"), "new");
    ASSERT_TRUE(system().setAttributes(target, {.hidden = true}));
    const bool replaced = kReplacements[i].replace(system(), scratch("source"), target);
    EXPECT_EQ(replaced, expected(answers[i]));
    if (!replaced) {
      EXPECT_EQ(contentOf(target), "old");
    }
  }
  makeFile(scratch("hidden.txt"), "x");
  ASSERT_TRUE(system().setAttributes(scratch("hidden.txt"), {.hidden = true}));
  EXPECT_TRUE(system().deleteFile(scratch("hidden.txt")));
}

TEST_F(SystemContract, CopyingFiles) {
  makeFile(scratch("a.txt"), "alpha");
  makeFile(scratch("b.txt"), "an older and longer text");
  ASSERT_TRUE(system().createFolder(scratch("folder")));

  EXPECT_TRUE(system().copyFile(scratch("a.txt"), scratch("copy.txt")));
  EXPECT_EQ(contentOf(scratch("copy.txt")), "alpha");
  EXPECT_EQ(contentOf(scratch("a.txt")), "alpha");
  EXPECT_TRUE(system().copyFile(scratch("a.txt"), scratch("b.txt")));  // replaces
  EXPECT_EQ(contentOf(scratch("b.txt")), "alpha");

  // The copy takes the source's read-only mark.
  ASSERT_TRUE(system().setAttributes(scratch("a.txt"), {.readOnly = true}));
  EXPECT_TRUE(system().copyFile(scratch("a.txt"), scratch("marked copy.txt")));
  EXPECT_EQ(system().attributes(scratch("marked copy.txt")), FileAttributes{.readOnly = true});

  EXPECT_FALSE(system().copyFile(scratch("missing.txt"), scratch("x.txt")));
  EXPECT_FALSE(system().fileExists(scratch("x.txt")));
  EXPECT_FALSE(system().copyFile(scratch("copy.txt"), scratch("no folder\\x.txt")));
  EXPECT_FALSE(system().copyFile(scratch("copy.txt"), scratch("folder")));
  EXPECT_FALSE(system().copyFile(scratch("copy.txt"), scratch("COPY.TXT")));  // onto itself
  EXPECT_EQ(contentOf(scratch("copy.txt")), "alpha");
}

TEST_F(SystemContract, MovingFilesAndFolders) {
  makeFile(scratch("a.txt"), "alpha");
  makeFile(scratch("b.txt"), "beta");
  ASSERT_TRUE(system().createFolder(scratch("from\\inner")));
  makeFile(scratch("from\\inner\\f.txt"), "inside");

  EXPECT_TRUE(system().moveFile(scratch("a.txt"), scratch("renamed.txt")));
  EXPECT_FALSE(system().fileExists(scratch("a.txt")));
  EXPECT_TRUE(system().moveFile(scratch("renamed.txt"), scratch("b.txt")));  // replaces
  EXPECT_EQ(contentOf(scratch("b.txt")), "alpha");
  EXPECT_TRUE(system().moveFile(scratch("b.txt"), scratch("from\\b.txt")));
  EXPECT_EQ(contentOf(scratch("from\\b.txt")), "alpha");

  // A folder is renamed with everything in it.
  EXPECT_TRUE(system().moveFile(scratch("from"), scratch("to")));
  EXPECT_EQ(contentOf(scratch("to\\inner\\f.txt")), "inside");
  EXPECT_FALSE(system().folderExists(scratch("from")));

  // A change of letter case only is a rename too on Windows; Wine reports success and keeps
  // the old spelling.
  EXPECT_TRUE(system().moveFile(scratch("to\\b.txt"), scratch("to\\B.TXT")));
  const std::vector<FolderEntry> listed = sortedListing(scratch("to"));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name == "B.TXT",
            expected({.windows = true, .wineAsRoot = false, .wineAsUser = false}))
      << listed[0].name;

  EXPECT_FALSE(system().moveFile(scratch("missing.txt"), scratch("x.txt")));
  EXPECT_FALSE(system().moveFile(scratch("to\\B.TXT"), scratch("no folder\\x.txt")));
  EXPECT_TRUE(system().fileExists(scratch("to\\B.TXT")));
}

TEST_F(SystemContract, DeletingFilesAndFolders) {
  ASSERT_TRUE(system().createFolder(scratch("full")));
  ASSERT_TRUE(system().createFolder(scratch("empty")));
  makeFile(scratch("full\\f.txt"), "x");

  EXPECT_FALSE(system().deleteFile(scratch("missing.txt")));
  EXPECT_FALSE(system().deleteFile(scratch("full")));           // a folder is no file
  EXPECT_FALSE(system().deleteFolder(scratch("full")));         // not empty
  EXPECT_FALSE(system().deleteFolder(scratch("full\\f.txt")));  // a file is no folder
  EXPECT_FALSE(system().deleteFolder(scratch("missing")));
  EXPECT_TRUE(system().deleteFolder(scratch("empty")));
  EXPECT_FALSE(system().folderExists(scratch("empty")));
  EXPECT_TRUE(system().deleteFile(scratch("full\\f.txt")));
  EXPECT_TRUE(system().deleteFolder(scratch("full")));
}

// A deletion at restart is taken only with an administrator's rights, and changes nothing now.
TEST_F(RegistryAndShellContract, ADeletionAtRestartWaitsForTheRestart) {
  makeFile(scratch("in use.txt"), "x");
  EXPECT_EQ(system().deleteAtRestart(scratch("in use.txt")), system().hasAdministratorRights());
  EXPECT_EQ(contentOf(scratch("in use.txt")), "x");
}

TEST_F(SystemContract, RelativePathsAndTheCurrentFolder) {
  ASSERT_TRUE(system().createFolder(scratch("work\\inner")));
  target_->enterFolder(scratch("work"));
  makeFile("relative.txt", "r");
  EXPECT_EQ(contentOf(scratch("work\\relative.txt")), "r");
  EXPECT_TRUE(system().fileExists("inner\\..\\relative.txt"));
  EXPECT_TRUE(system().folderExists("..\\work"));
  ASSERT_TRUE(system().deleteFile("relative.txt"));
  ASSERT_TRUE(system().deleteFolder("inner"));
  // The program's current folder cannot be removed, even empty.
  EXPECT_FALSE(system().deleteFolder(scratch("work")));
  target_->enterFolder(target_->scratchFolder());
  EXPECT_TRUE(system().deleteFolder(scratch("work")));
}

TEST_F(SystemContract, AReadOnlyFolder) {
  ASSERT_TRUE(system().createFolder(scratch("locked")));
  ASSERT_TRUE(system().setAttributes(scratch("locked"), {.readOnly = true}));
  // Windows keeps the mark on a folder and will not remove the folder while it is there; Wine
  // keeps no such mark on folders.
  EXPECT_EQ(system().attributes(scratch("locked")).value_or(FileAttributes{}).readOnly,
            expected({.windows = true, .wineAsRoot = false, .wineAsUser = false}));
  EXPECT_EQ(system().deleteFolder(scratch("locked")),
            expected({.windows = false, .wineAsRoot = true, .wineAsUser = true}));
  system().setAttributes(scratch("locked"), {});
  system().deleteFolder(scratch("locked"));
  EXPECT_FALSE(system().folderExists(scratch("locked")));
}

TEST_F(SystemContract, ListingAFolder) {
  ASSERT_TRUE(system().createFolder(scratch("list\\Подпапка")));
  ASSERT_TRUE(system().createFolder(scratch("list\\empty")));
  makeFile(scratch("list\\Файл.txt"), "x");
  makeFile(scratch("list\\hidden.dat"), "y");
  ASSERT_TRUE(
      system().setAttributes(scratch("list\\hidden.dat"), {.hidden = true, .system = true}));

  EXPECT_EQ(sortedListing(scratch("list")), (std::vector<FolderEntry>{
                                                {"empty", true},
                                                {"hidden.dat", false},
                                                {"Подпапка", true},
                                                {"Файл.txt", false},
                                            }));
  EXPECT_EQ(sortedListing(scratch("list\\")).size(), 4u);
  EXPECT_EQ(system().listFolder(scratch("list\\empty")), std::vector<FolderEntry>{});
  EXPECT_EQ(system().listFolder(scratch("missing")), std::nullopt);
  EXPECT_EQ(system().listFolder(scratch("list\\Файл.txt")), std::nullopt);
}

// --- Streams ----------------------------------------------------------------------------------

TEST_F(SystemContract, WritingAndReadingStreams) {
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
  {
    std::unique_ptr<ByteWriter> writer = system().openForWriting(scratch("data.bin"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->write(bytes.data(), 1000), 1000);
    EXPECT_EQ(writer->write(bytes.data() + 1000, static_cast<std::int64_t>(bytes.size()) - 1000),
              static_cast<std::int64_t>(bytes.size()) - 1000);
  }
  std::unique_ptr<ByteReader> reader = system().openForReading(scratch("data.bin"));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->size(), static_cast<std::int64_t>(bytes.size()));
  char buffer[2048];
  ASSERT_TRUE(reader->seek(69000));
  EXPECT_EQ(reader->position(), 69000);
  EXPECT_EQ(reader->read(buffer, sizeof buffer), 1000);
  EXPECT_EQ(std::string(buffer, 1000), bytes.substr(69000));
  EXPECT_EQ(reader->read(buffer, sizeof buffer), 0);  // the end
  ASSERT_TRUE(reader->seek(80000));                   // past the end is allowed
  EXPECT_EQ(reader->read(buffer, sizeof buffer), 0);
  reader.reset();

  // Opening for writing truncates.
  ASSERT_NE(system().openForWriting(scratch("data.bin")), nullptr);
  EXPECT_EQ(contentOf(scratch("data.bin")), "");

  EXPECT_EQ(system().openForReading(scratch("missing.bin")), nullptr);
  EXPECT_EQ(system().openForReading(scratch("")), nullptr);  // the scratch folder itself
  EXPECT_EQ(system().openForWriting(scratch("no folder\\data.bin")), nullptr);
}

TEST_F(SystemContract, AnOpenFileCanBeReadButNotChanged) {
  makeFile(scratch("open.txt"), "content");
  makeFile(scratch("other.txt"), "other");
  {
    std::unique_ptr<ByteReader> reader = system().openForReading(scratch("open.txt"));
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(system().openForReading(scratch("open.txt")), nullptr);  // readers share
    EXPECT_TRUE(system().copyFile(scratch("open.txt"), scratch("copy.txt")));
    // Unlike on Linux, a file that is open can be neither deleted, moved, replaced nor rewritten.
    EXPECT_FALSE(system().deleteFile(scratch("open.txt")));
    EXPECT_FALSE(system().moveFile(scratch("open.txt"), scratch("moved.txt")));
    EXPECT_FALSE(system().copyFile(scratch("other.txt"), scratch("open.txt")));
    EXPECT_EQ(system().openForWriting(scratch("open.txt")), nullptr);
  }
  {
    std::unique_ptr<ByteWriter> writer = system().openForWriting(scratch("other.txt"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(system().openForReading(scratch("other.txt")), nullptr);
    EXPECT_FALSE(system().deleteFile(scratch("other.txt")));
    // Windows copies no file that is open for writing; Wine does.
    EXPECT_EQ(system().copyFile(scratch("other.txt"), scratch("copy of other.txt")),
              expected({.windows = false, .wineAsRoot = true, .wineAsUser = true}));
  }
  EXPECT_EQ(contentOf(scratch("open.txt")), "content");
  EXPECT_TRUE(system().deleteFile(scratch("open.txt")));
  EXPECT_TRUE(system().deleteFile(scratch("other.txt")));
}

// --- Shell ------------------------------------------------------------------------------------

TEST_F(RegistryAndShellContract, AShellLinkReadsBackItsFields) {
  ASSERT_TRUE(system().createFolder(scratch("Программа")));
  makeFile(scratch("Программа\\app.exe"), "MZ");
  const ShellLink link{scratch("Программа\\app.exe"), "-open \"Мой файл.txt\"",
                       scratch("Программа\\"), "Запуск программы"};

  EXPECT_EQ(system().createShellLink(link, scratch("Ярлык.lnk")), ShellLinkResult::Saved);
  EXPECT_TRUE(system().fileExists(scratch("Ярлык.lnk")));
  EXPECT_EQ(system().readShellLink(scratch("Ярлык.lnk")), link);

  // The name is taken as given: no extension is added.
  EXPECT_EQ(system().createShellLink(link, scratch("no extension")), ShellLinkResult::Saved);
  EXPECT_TRUE(system().fileExists(scratch("no extension")));

  EXPECT_EQ(system().createShellLink(link, scratch("no folder\\x.lnk")), ShellLinkResult::NotSaved);
  EXPECT_FALSE(system().fileExists(scratch("no folder\\x.lnk")));
  EXPECT_EQ(system().readShellLink(scratch("missing.lnk")), std::nullopt);
}

TEST_F(RegistryAndShellContract, OpeningAMissingFileThroughTheShell) {
  constexpr int kFileNotFound = 2;
  EXPECT_EQ(system().shellOpen(scratch("missing.txt"), OwnerWindow::None), kFileNotFound);
  EXPECT_EQ(system().shellOpen(scratch("no folder\\missing.txt"), OwnerWindow::None),
            kFileNotFound);
}

TEST_F(RegistryAndShellContract, MediaThatCannotBeOpenedGivesNoPlayer) {
  EXPECT_EQ(system().openMedia(scratch("missing.wav")), nullptr);
  makeFile(scratch("notes.txt"), "no music");  // no media device for the extension
  EXPECT_EQ(system().openMedia(scratch("notes.txt")), nullptr);
}

// --- Links and the private folder ----------------------------------------------------------------

TEST_F(SystemContract, ALinkIsNeverWrittenThroughAndGoesItself) {
  makeFile(scratch("victim.txt"), "victim");
  ASSERT_TRUE(system().createFolder(scratch("victim folder")));
  makeFile(scratch("victim folder\\kept.txt"), "kept");
  if (!target_->makeLink(scratch("file link.txt"), scratch("victim.txt")) ||
      !target_->makeLink(scratch("folder link"), scratch("victim folder"))) {
    GTEST_SKIP() << "this machine makes no links";
  }
  EXPECT_TRUE(system().isLink(scratch("file link.txt")));
  EXPECT_TRUE(system().isLink(scratch("folder link")));
  EXPECT_FALSE(system().isLink(scratch("victim.txt")));
  EXPECT_FALSE(system().isLink(scratch("victim folder")));
  EXPECT_FALSE(system().isLink(scratch("nothing here")));
  // Through a link in the middle of a path, as the system always goes.
  EXPECT_EQ(contentOf(scratch("folder link\\kept.txt")), "kept");

  // Neither a write nor a copy goes through a link at the name.
  EXPECT_EQ(system().openForWriting(scratch("file link.txt")), nullptr);
  makeFile(scratch("source.txt"), "new");
  EXPECT_FALSE(system().copyFile(scratch("source.txt"), scratch("file link.txt")));
  EXPECT_EQ(contentOf(scratch("victim.txt")), "victim");

  // Deleting a link takes the link away, never what it points to.
  EXPECT_TRUE(system().deleteFile(scratch("file link.txt")));
  EXPECT_TRUE(system().deleteFolder(scratch("folder link")));
  EXPECT_EQ(contentOf(scratch("victim.txt")), "victim");
  EXPECT_EQ(contentOf(scratch("victim folder\\kept.txt")), "kept");

  // Nor does removing a whole tree follow one inside it.
  ASSERT_TRUE(system().createFolder(scratch("tree")));
  makeFile(scratch("tree\\a.txt"), "a");
  ASSERT_TRUE(target_->makeLink(scratch("tree\\inside"), scratch("victim folder")));
  EXPECT_TRUE(removeFolderTree(system(), scratch("tree")));
  EXPECT_FALSE(system().folderExists(scratch("tree")));
  EXPECT_EQ(contentOf(scratch("victim folder\\kept.txt")), "kept");
}

TEST_F(SystemContract, EveryPrivateFolderIsNewAndGoesWithItsContent) {
  const std::optional<std::string> first = system().createPrivateFolder();
  const std::optional<std::string> second = system().createPrivateFolder();
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(system().folderExists(*first));
  EXPECT_EQ(sortedListing(*first), std::vector<FolderEntry>{});
  makeFile(joinPath(*first, "setup.pak.temp"), "data");
  ASSERT_TRUE(system().createFolder(joinPath(*first, "sub")));
  makeFile(joinPath(*first, "sub\\setup.jpg"), "picture");
  ASSERT_TRUE(system().setAttributes(joinPath(*first, "setup.pak.temp"),
                                     {.hidden = true, .readOnly = true}));
  EXPECT_TRUE(removeFolderTree(system(), *first));
  EXPECT_TRUE(removeFolderTree(system(), *second));
  EXPECT_FALSE(system().folderExists(*first));
  EXPECT_FALSE(system().folderExists(*second));
}

}  // namespace
}  // namespace qm::platform::contract
