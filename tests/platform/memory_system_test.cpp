// What the in-memory machine offers beyond the system contract: faults, disk space, registry
// keys a user may not change, the records of shell calls and message boxes, media, and dumps.

#include "platform/memory/memory_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/printers.h"

namespace qm::platform {
namespace {

constexpr RegistryRoot kUser = RegistryRoot::CurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::LocalMachine;

// Every operation that can be made to fail, with a way to run it on a prepared machine (see
// prepare) that answers whether it worked. A forgotten fault check shows up here.
struct FaultCase {
  Operation operation;
  std::string path;  // what failOn is given
  // Must answer true on a prepared machine without faults. It runs twice on the machine with the
  // fault, so a failed first run must leave enough in place for the second to succeed.
  std::function<bool(MemorySystem&)> run;
};

// Lays out what the cases rely on: a text of exactly 7 bytes for ReadBytes, a sound file for
// OpenMedia, a saved link for ReadShellLink, and one registry value of each kind that is read.
void prepare(MemorySystem& machine) {
  machine.addFile("C:\\Data\\file.txt", "content");
  machine.addFile("C:\\Data\\music.wav", "RIFF");
  machine.createShellLink({"C:\\Data\\file.txt", "", "C:\\Data\\", ""}, "C:\\Data\\link.lnk");
  machine.setRegistryValue(kUser, "Software\\Vendor", "text", RegistryValue::string("x"));
  machine.setRegistryValue(kUser, "Software\\Vendor", "number", RegistryValue::dword(7));
}

// Many cases put the fault on a level above what run touches, such as C:\Data for
// C:\Data\file.txt, so they also show that a fault reaches downwards.
std::vector<FaultCase> faultCases() {
  // A fault on a registry path is given with the root's name in front, while the calls take the
  // root as a separate argument.
  const std::string key = "HKEY_CURRENT_USER\\Software\\Vendor";
  return {
      {Operation::OpenKey, key,
       [](MemorySystem& m) {
         return m.openKey(kUser, "Software\\Vendor", KeyAccess::Read, false);
       }},
      {Operation::ReadString, key,
       [](MemorySystem& m) { return m.readString(kUser, "Software\\Vendor", "text").has_value(); }},
      {Operation::ReadDword, key,
       [](MemorySystem& m) {
         return m.readDword(kUser, "Software\\Vendor", "number").has_value();
       }},
      {Operation::WriteString, key,
       [](MemorySystem& m) { return m.writeString(kUser, "Software\\Vendor\\Sub", "t", "x"); }},
      {Operation::WriteDword, key,
       [](MemorySystem& m) { return m.writeDword(kUser, "Software\\Vendor", "n", 1); }},
      {Operation::ValueExists, key,
       [](MemorySystem& m) { return m.valueExists(kUser, "Software\\Vendor", "text"); }},
      {Operation::KeyExists, key,
       [](MemorySystem& m) { return m.keyExists(kUser, "Software\\Vendor"); }},
      {Operation::DeleteValue, key,
       [](MemorySystem& m) {
         // The call's own result is not used, so the case looks whether the value is gone. The
         // fault is on DeleteValue alone, so valueExists still answers truthfully.
         m.deleteValue(kUser, "Software\\Vendor", "text");
         return !m.valueExists(kUser, "Software\\Vendor", "text");
       }},
      {Operation::DeleteKey, key,
       [](MemorySystem& m) { return m.deleteKey(kUser, "Software\\Vendor"); }},
      {Operation::WindowsFolder, "", [](MemorySystem& m) { return !m.windowsFolder().empty(); }},
      {Operation::SystemFolder, "", [](MemorySystem& m) { return !m.systemFolder().empty(); }},
      {Operation::OsVersion, "", [](MemorySystem& m) { return m.osVersion().major != 0; }},
      {Operation::FreeDiskSpace, "C:\\Data",
       [](MemorySystem& m) { return m.freeDiskSpace("C:\\Data\\Not yet") >= 0; }},
      {Operation::FileExists, "C:\\Data",
       [](MemorySystem& m) { return m.fileExists("C:\\Data\\file.txt"); }},
      {Operation::FolderExists, "C:\\Data",
       [](MemorySystem& m) { return m.folderExists("c:\\data"); }},
      {Operation::CreateFolder, "C:\\Data\\New",
       [](MemorySystem& m) { return m.createFolder("C:\\Data\\New\\Deeper"); }},
      {Operation::Attributes, "C:\\Data\\file.txt",
       [](MemorySystem& m) { return m.attributes("C:\\Data\\file.txt").has_value(); }},
      {Operation::SetAttributes, "C:\\Data\\file.txt",
       [](MemorySystem& m) { return m.setAttributes("C:\\Data\\file.txt", {.hidden = true}); }},
      {Operation::CopyFile, "C:\\Copies",
       [](MemorySystem& m) {
         // The target folder is made in the run itself, and a second time when the run is repeated
         // after clearFaults.
         m.addFolder("C:\\Copies");
         // The fault lies on the folder copied to, not on the source, so the copy has to check its
         // target path as well.
         return m.copyFile("C:\\Data\\file.txt", "C:\\Copies\\file.txt");
       }},
      {Operation::MoveFile, "C:\\Data\\file.txt",
       [](MemorySystem& m) { return m.moveFile("C:\\Data\\file.txt", "C:\\moved.txt"); }},
      {Operation::DeleteFile, "C:\\Data",
       [](MemorySystem& m) { return m.deleteFile("C:\\Data\\file.txt"); }},
      {Operation::DeleteFolder, "C:\\Empty",
       [](MemorySystem& m) {
         // The faulted run leaves this folder standing, and the repeated run adds it again before
         // deleting it.
         m.addFolder("C:\\Empty");
         return m.deleteFolder("C:\\Empty");
       }},
      {Operation::ListFolder, "C:\\Data",
       [](MemorySystem& m) { return m.listFolder("C:\\Data").has_value(); }},
      {Operation::OpenForReading, "C:\\Data\\file.txt",
       [](MemorySystem& m) { return m.openForReading("C:\\Data\\file.txt") != nullptr; }},
      {Operation::OpenForWriting, "C:\\Data",
       [](MemorySystem& m) { return m.openForWriting("C:\\Data\\new.txt") != nullptr; }},
      {Operation::ReadBytes, "C:\\Data\\file.txt",
       [](MemorySystem& m) {
         auto reader = m.openForReading("C:\\Data\\file.txt");
         char buffer[16];
         // Opening succeeds even with the fault, which is on reading only. "content" has 7 bytes
         // and the buffer 16, so a good read returns 7, and a null reader or any other count is a
         // failure.
         return reader && reader->read(buffer, sizeof buffer) == 7;
       }},
      {Operation::WriteBytes, "C:\\Data\\new.txt",
       [](MemorySystem& m) {
         // The writer is closed at the end of the run. Were it still open, the repeated run could
         // not open the same file for writing.
         auto writer = m.openForWriting("C:\\Data\\new.txt");
         return writer && writer->write("abc", 3) == 3;
       }},
      {Operation::CreateShellLink, "C:\\Data",
       [](MemorySystem& m) {
         return m.createShellLink({"C:\\Data\\file.txt", "", "", ""}, "C:\\Data\\new.lnk") ==
                ShellLinkResult::Saved;
       }},
      {Operation::ReadShellLink, "C:\\Data\\link.lnk",
       [](MemorySystem& m) { return m.readShellLink("C:\\Data\\link.lnk").has_value(); }},
      {Operation::ShellOpen, "C:\\Data\\file.txt",
       [](MemorySystem& m) { return m.shellOpen("C:\\Data\\file.txt", OwnerWindow::None) > 32; }},
      {Operation::OpenMedia, "C:\\Data",
       [](MemorySystem& m) { return m.openMedia("C:\\Data\\music.wav") != nullptr; }},
      {Operation::ShowMessage, "",
       [](MemorySystem& m) {
         // No answer is scripted: a box with only an Ok button answers Ok by itself, so any other
         // answer shows the fault.
         return m.showMessage(OwnerWindow::None, "text", "title", MessageIcon::None,
                              MessageButtons::Ok) == MessageButton::Ok;
       }},
  };
}

// Runs each case on separate machines: without a fault, with the fault and again after clearing
// it, and with faults on unrelated paths. Machines are not shared, because many runs delete or
// move what prepare made.
TEST(MemorySystem, EveryOperationCanBeMadeToFailForAPathAndWhatLiesBelowIt) {
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.path + " / operation " + std::to_string(static_cast<int>(c.operation)));
    {
      MemorySystem machine;
      prepare(machine);
      EXPECT_TRUE(c.run(machine)) << "works without a fault";
    }
    {
      MemorySystem machine;
      prepare(machine);
      // Set after prepare, which calls createShellLink, itself one of the operations that can
      // fail.
      machine.failOn(c.operation, c.path);
      EXPECT_FALSE(c.run(machine)) << "fails with the fault";
      machine.clearFaults();
      // The same machine is used on purpose: success here also shows that the failed run did not
      // destroy what the operation needs.
      EXPECT_TRUE(c.run(machine)) << "works again once the faults are cleared";
    }
    // Operations with an empty path, such as OsVersion, name no place, so there is no other path
    // to tell them apart from.
    if (!c.path.empty()) {
      MemorySystem machine;
      prepare(machine);
      // Both kinds of path are set for each case, so file cases and registry cases each meet an
      // unrelated fault of their own kind.
      machine.failOn(c.operation, "C:\\Elsewhere");
      machine.failOn(c.operation, "HKEY_LOCAL_MACHINE\\Software");
      EXPECT_TRUE(c.run(machine)) << "a fault on another path leaves it alone";
    }
  }
}

TEST(MemorySystem, AFaultOnOneLevelStopsTheCreationOfTheLevelsBelow) {
  MemorySystem machine;
  machine.failOn(Operation::CreateFolder, "c:\\program files\\app");  // letter case is no matter
  // The call names bin, but the fault is on App one level above it. The call answers false, and
  // neither level may be left behind.
  EXPECT_FALSE(machine.createFolder("C:\\Program Files\\App\\bin"));
  EXPECT_TRUE(machine.folderExists("C:\\Program Files"));
  EXPECT_FALSE(machine.folderExists("C:\\Program Files\\App"));
  EXPECT_TRUE(machine.createFolder("C:\\Program Files\\Application"));  // only a prefix by name
}

// Follows the free bytes through the whole test: C: goes from 10 to 2 to 0 and back to 10 when the
// file moves away, while D: goes from 100 to 90 and back to 100 when it is deleted.
TEST(MemorySystem, WritesUseTheDrivesFreeSpaceAndAFullDiskRefusesTheRest) {
  MemorySystem machine;
  machine.setFreeSpace('C', 10);
  EXPECT_EQ(machine.freeDiskSpace("C:\\"), 10);
  auto writer = machine.openForWriting("C:\\big.bin");
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writer->write("12345678", 8), 8);
  // 10 - 8 leaves 2 bytes, so 2 of the 5 are written and the short count is returned. Only a write
  // that finds no space at all gives -1.
  EXPECT_EQ(writer->write("abcde", 5), 2);  // what fits
  EXPECT_EQ(writer->write("x", 1), -1);     // a full disk
  // The file must be closed before it is copied and moved below, since an open file can be refused
  // to both.
  writer.reset();
  EXPECT_EQ(machine.fileContent("C:\\big.bin"), "12345678ab");
  EXPECT_EQ(machine.freeDiskSpace("C:\\Program Files\\Not there yet"), 0);
  // The copy would need another 10 bytes, and C: has none left.
  EXPECT_FALSE(machine.copyFile("C:\\big.bin", "C:\\copy.bin"));

  machine.addDrive('D', 100);
  // A move between drives takes the 10 bytes from D: and gives them back to C:.
  EXPECT_TRUE(machine.moveFile("C:\\big.bin", "D:\\big.bin"));
  EXPECT_EQ(machine.freeDiskSpace("C:\\"), 10);
  // Needed for the relative names "x" and "big.bin" below, which are looked up on the current
  // folder's drive.
  machine.setCurrentFolder("D:\\");
  EXPECT_EQ(machine.freeDiskSpace("D:\\"), 90);
  EXPECT_EQ(machine.freeDiskSpace("x"), 90);  // relative: the current folder's drive
  EXPECT_TRUE(machine.deleteFile("big.bin"));
  EXPECT_EQ(machine.freeDiskSpace("D:\\App"), 100);
  // -1 means the space is unknown, unlike the 0 of a full drive. The FreeDiskSpace fault case
  // relies on this when it tests for >= 0.
  EXPECT_EQ(machine.freeDiskSpace("E:\\App"), -1);  // no such drive
  EXPECT_FALSE(machine.createFolder("E:\\nowhere"));  // no such drive
  EXPECT_FALSE(machine.createFolder("\\\\server\\share\\x"));
}

TEST(MemorySystem, AKeyTheUserMayReadButNotChange) {
  MemorySystem machine;
  const std::string shellFolders =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  // Planted before the denial, so that there is a value to read and to try to change.
  machine.setRegistryValue(kMachine, shellFolders, "Common Desktop",
                           RegistryValue::string("C:\\Documents and Settings\\All Users\\Desktop"));
  // The denial is set on the top key only and has to hold for the keys below it, existing or new.
  machine.denyRegistryWrites(kMachine, "SOFTWARE");

  EXPECT_TRUE(machine.openKey(kMachine, shellFolders, KeyAccess::Read, false));
  EXPECT_FALSE(machine.openKey(kMachine, shellFolders, KeyAccess::Write, false));
  EXPECT_EQ(machine.readString(kMachine, shellFolders, "Common Desktop"),
            "C:\\Documents and Settings\\All Users\\Desktop");
  EXPECT_FALSE(machine.writeString(kMachine, shellFolders, "Common Desktop", "x"));
  EXPECT_FALSE(machine.writeDword(kMachine, "SOFTWARE\\Vendor\\New", "n", 1));
  // The refused write must not leave behind the levels it would have created on its way to New.
  EXPECT_FALSE(machine.keyExists(kMachine, "SOFTWARE\\Vendor"));
  // The result is not looked at here; the refusal shows in the value still being there afterwards.
  machine.deleteValue(kMachine, shellFolders, "Common Desktop");
  EXPECT_TRUE(machine.valueExists(kMachine, shellFolders, "Common Desktop"));
  EXPECT_TRUE(machine.writeString(kMachine, "SYSTEM\\Other", "v", "x"));  // outside the key
}

TEST(MemorySystem, DumpsShowFilesAndRegistryValues) {
  MemorySystem machine;
  machine.addFile("C:\\App\\bin\\app.exe", "MZ", {.readOnly = true});
  machine.addFile("C:\\App\\readme.txt", "", {.hidden = true, .system = true});
  machine.addFolder("C:\\App\\empty");
  // A folder with something in it shows only as part of the paths below it, as bin does, while an
  // empty one gets its own line ending in "\". Marks follow in brackets: R for read-only, H for
  // hidden, S for system. Lines come in the order of their paths.
  EXPECT_EQ(machine.dumpFiles("C:\\App"),
            "C:\\App\\bin\\app.exe [R]\n"
            "C:\\App\\empty\\\n"
            "C:\\App\\readme.txt [HS]\n");
  EXPECT_EQ(machine.dumpFiles("C:\\Missing"), "");

  machine.setRegistryValue(kUser, "Software\\Vendor", "Name", RegistryValue::string("Мой продукт"));
  machine.setRegistryValue(kUser, "Software\\Vendor", "Count", RegistryValue::dword(3));
  machine.setRegistryValue(kUser, "Software\\Vendor", "Path",
                           RegistryValue::expandString("%TEMP%"));
  machine.addRegistryKey(kMachine, "SOFTWARE\\Empty");
  // The values were set as Name, Count, Path but are dumped by name, so the text does not depend
  // on the order of writes. A key without values gets a line of its own; parents such as Software,
  // which hold only subkeys, get none.
  EXPECT_EQ(machine.dumpRegistry(),
            "HKEY_CURRENT_USER\\Software\\Vendor : Count = REG_DWORD 3\n"
            "HKEY_CURRENT_USER\\Software\\Vendor : Name = REG_SZ \"Мой продукт\"\n"
            "HKEY_CURRENT_USER\\Software\\Vendor : Path = REG_EXPAND_SZ \"%TEMP%\"\n"
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty\n");
  EXPECT_EQ(machine.registryValue(kUser, "software\\vendor", "count"), RegistryValue::dword(3));
}

TEST(MemorySystem, ShellLinksAreReadableFilesAndCanBeUnavailable) {
  MemorySystem machine;
  machine.addFolder("C:\\Links");
  // The percent sign and the line break are there because the link is stored as lines of text:
  // neither may cut the description short or change it when it is read back.
  const ShellLink link{"C:\\App\\app.exe", "-x", "C:\\App\\", "Описание 100%\nвторая строка"};
  ASSERT_EQ(machine.createShellLink(link, "C:\\Links\\App.lnk"), ShellLinkResult::Saved);
  // A missing file becomes an empty text, so the search below fails with a message.
  const std::string content = machine.fileContent("C:\\Links\\App.lnk").value_or("");
  EXPECT_NE(content.find("Target=C:\\App\\app.exe\n"), std::string::npos) << content;
  EXPECT_EQ(machine.readShellLink("C:\\Links\\App.lnk"), link);

  machine.addFile("C:\\Links\\plain.txt", "not a link");
  EXPECT_EQ(machine.readShellLink("C:\\Links\\plain.txt"), std::nullopt);

  machine.setShellLinksAvailable(false);
  // This answer differs from NotSaved, which the contract expects when the link's folder is
  // missing.
  EXPECT_EQ(machine.createShellLink(link, "C:\\Links\\Other.lnk"),
            ShellLinkResult::LinkObjectUnavailable);
  EXPECT_FALSE(machine.fileExists("C:\\Links\\Other.lnk"));
}

TEST(MemorySystem, ShellOpenCallsAndMessageBoxesAreRecorded) {
  MemorySystem machine;
  machine.addFile("C:\\Help.chm");
  // Locked.chm is never added as a file, so the planted 5 also has to win over the 2 that a
  // missing file gives.
  machine.setShellOpenResult("C:\\Locked.chm", 5);
  // An arbitrary window value, used only to see that the owner is recorded as it was passed.
  const auto owner = static_cast<OwnerWindow>(0x1234);
  // As with ShellExecute, a result above 32 means success and smaller ones are error codes, such
  // as 2 for a file not found.
  EXPECT_GT(machine.shellOpen("C:\\Help.chm", owner), 32);
  EXPECT_GT(machine.shellOpen("http://example.com", OwnerWindow::None), 32);
  EXPECT_EQ(machine.shellOpen("C:\\Missing.chm", owner), 2);
  EXPECT_EQ(machine.shellOpen("C:\\Locked.chm", owner), 5);
  // Failed calls are recorded too, in the order they were made.
  EXPECT_EQ(machine.shellOpenCalls(),
            (std::vector<ShellOpenCall>{{"C:\\Help.chm", owner},
                                        {"http://example.com", OwnerWindow::None},
                                        {"C:\\Missing.chm", owner},
                                        {"C:\\Locked.chm", owner}}));

  // One scripted answer serves one box: the first question takes the No, the Ok box needs none,
  // and the last question finds none left and gives None.
  machine.answerMessageBox(MessageButton::No);
  EXPECT_EQ(machine.showMessage(owner, "Отменить установку?", "Подтверждение", MessageIcon::None,
                                MessageButtons::YesNo),
            MessageButton::No);
  EXPECT_EQ(
      machine.showMessage(owner, "Готово", "Справка", MessageIcon::Information, MessageButtons::Ok),
      MessageButton::Ok);
  EXPECT_EQ(
      machine.showMessage(owner, "Ещё?", "Подтверждение", MessageIcon::None, MessageButtons::YesNo),
      MessageButton::None);  // no answer was scripted
  // Stops the test here if the count is wrong, because the next check reads the first record. The
  // unanswered box counts as well.
  ASSERT_EQ(machine.messageBoxes().size(), 3u);
  EXPECT_EQ(machine.messageBoxes()[0],
            (MessageBoxCall{owner, "Отменить установку?", "Подтверждение", MessageIcon::None,
                            MessageButtons::YesNo}));
}

TEST(MemorySystem, MediaPlaysPausesAndReachesItsEnd) {
  MemorySystem machine;
  EXPECT_EQ(machine.openMedia("C:\\setup.mp3"), nullptr);
  machine.addFile("C:\\setup.mp3", "ID3");
  // The length is set before the player is opened, and the path is matched without regard to
  // letter case.
  machine.setMediaLength("c:\\SETUP.mp3", 3000);
  auto player = machine.openMedia("C:\\setup.mp3");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->length(), 3000);
  // Moves the machine's media clock by hand, so the test needs no real waiting. Only a playing
  // player moves with it: 0 before play, 1000 after the next step, and still 1000 after the step
  // during the pause.
  machine.advanceMedia(1000);
  EXPECT_EQ(player->position(), 0);  // not playing yet
  ASSERT_TRUE(player->play());
  machine.advanceMedia(1000);
  ASSERT_TRUE(player->pause());
  machine.advanceMedia(1000);
  EXPECT_EQ(player->position(), 1000);
  ASSERT_TRUE(player->play());
  // 1000 + 5000 would be 6000, but the position stops at the length, 3000.
  machine.advanceMedia(5000);
  EXPECT_EQ(player->position(), player->length());
  ASSERT_TRUE(player->playFromStart());
  EXPECT_EQ(player->position(), 0);
  player.reset();
  // The record outlives the player and is then marked as closed. There is just one, so the failed
  // opening at the start left none.
  ASSERT_EQ(machine.mediaPlayers().size(), 1u);
  EXPECT_FALSE(machine.mediaPlayers()[0].open);
}

}  // namespace
}  // namespace qm::platform
