// Links planted in the folders an installation writes or removes (a junction in a folder the user
// can write, while the setup program runs with administrator rights): the install, the cancel
// and the removal never write or delete through one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/link_guard.h"
#include "setup/removal.h"
#include "tests/platform/printers.h"
#include "tests/setup/setup_machine.h"

namespace qm::setup::testing {
namespace {

constexpr const char* kVictim = "C:\\WINDOWS\\system32";

TEST(LinkGuard, FindsALinkAtAnyLevelAboveTheName) {
  platform::MemorySystem machine;
  machine.addFolder("C:\\Program Files\\App\\bin");
  machine.addLink("C:\\Program Files\\App\\plugins", kVictim);
  machine.addLink("C:\\Junction", "C:\\Program Files");
  LinkGuard guard(machine);
  EXPECT_FALSE(guard.leadsThroughLink("C:\\Program Files\\App\\bin\\a.dll"));
  EXPECT_FALSE(guard.leadsThroughLink("C:\\Program Files\\App\\plugins"));  // the link itself
  EXPECT_TRUE(guard.leadsThroughLink("C:\\Program Files\\App\\plugins\\p.dll"));
  EXPECT_TRUE(guard.leadsThroughLink("C:\\Program Files\\App\\PLUGINS\\x\\p.dll"));
  EXPECT_TRUE(guard.leadsThroughLink("C:\\Junction\\App\\bin\\a.dll"));
  EXPECT_FALSE(guard.leadsThroughLink("C:\\a.txt"));
}

// The install writes nothing through a link in its folders, and nothing through a link standing
// at a file's own name; the file is reported as failed, and the next one still gets its bytes.
TEST(Links, TheInstallWritesThroughNone) {
  SetupMachine run;
  run.machine.addFile(std::string(kVictim) + "\\kernel.dll", "the system's");
  run.machine.addFile("C:\\Victim\\config.ini", "the user's");
  run.machine.addLink(std::string(kInstallFolder) + "plugins", kVictim);
  run.machine.addLink(std::string(kInstallFolder) + "settings.ini", "C:\\Victim\\config.ini");
  TestPackage package;
  package.file("plugins\\kernel.dll", "planted through the link")
      .file("settings.ini", "planted through the file link")
      .file("app.exe", "MZ app");
  run.installPackage(package);

  EXPECT_EQ(run.machine.fileContent(std::string(kVictim) + "\\kernel.dll"), "the system's");
  EXPECT_EQ(run.machine.fileContent("C:\\Victim\\config.ini"), "the user's");
  EXPECT_EQ(run.machine.fileContent(std::string(kInstallFolder) + "app.exe"), "MZ app");
  EXPECT_EQ(run.state.installLog,
            (std::vector<std::string>{std::string("Ошибка:") + kInstallFolder + "plugins\\kernel.dll",
                                      std::string("Ошибка:") + kInstallFolder + "settings.ini",
                                      std::string(kInstallFolder) + "app.exe"}));
}

// A link planted between the install and its cancel leads the roll-back nowhere outside.
TEST(Links, TheCancelDeletesThroughNone) {
  SetupMachine run;
  run.machine.addFile("C:\\Victim\\a.dll", "the victim's");
  TestPackage package;
  package.file("bin\\a.dll", "ours").file("b.txt", "ours");
  run.ui.onPump = [&](int pump) {
    if (pump != 2) return;
    // The folder the install made is swapped for a link to the victim's.
    const std::string bin = std::string(kInstallFolder) + "bin";
    ASSERT_TRUE(run.machine.deleteFile(bin + "\\a.dll"));
    ASSERT_TRUE(run.machine.deleteFolder(bin));
    run.machine.addLink(bin, "C:\\Victim");
    run.ui.yesNoAnswers.push_back(true);
    run.cancel();
  };
  run.installPackage(package);
  EXPECT_EQ(run.machine.fileContent("C:\\Victim\\a.dll"), "the victim's");
  EXPECT_FALSE(run.machine.fileExists(std::string(kInstallFolder) + "b.txt"));
  // What could not be taken away stays listed.
  EXPECT_EQ(run.state.installLog, std::vector<std::string>{std::string(kInstallFolder) + "bin\\a.dll"});
}

// The removal takes a link in the installation's folders away as itself, and deletes nothing
// behind it.
TEST(Links, TheRemovalDeletesThroughNone) {
  SetupMachine run;
  const std::string app = std::string(kInstallFolder);
  run.machine.addFile("C:\\Victim\\data.bin", "the victim's");
  run.machine.addFile("C:\\Victim\\readme.txt", "the victim's");
  run.machine.addLink(app + "data", "C:\\Victim");
  run.machine.addLink(app + "readme.txt", "C:\\Victim\\readme.txt");
  run.placeRemovalList({app + "data\\data.bin", app + "readme.txt"}, {app + "data\\", app});
  ASSERT_TRUE(run.startHere());
  Removal removal(run.machine, run.ui, run.state);
  removal.selectAll();
  run.ui.yesNoAnswers.push_back(true);
  removal.confirmRemovalSelection();
  removal.runRemovalStep();

  EXPECT_EQ(run.machine.fileContent("C:\\Victim\\data.bin"), "the victim's");
  EXPECT_EQ(run.machine.fileContent("C:\\Victim\\readme.txt"), "the victim's");
  // The file link went itself; the folder link is a folder the list names, and goes itself too.
  EXPECT_FALSE(run.machine.isLink(app + "readme.txt"));
  EXPECT_FALSE(run.machine.isLink(app + "data"));
  const std::vector<std::string>& report = run.state.removal.report;
  EXPECT_NE(std::find(report.begin(), report.end(),
                      "Ошибка удаления - " + app + "data\\data.bin (не удалено: путь проходит через ссылку)"),
            report.end());
  EXPECT_NE(std::find(report.begin(), report.end(), "Удалено - " + app + "readme.txt"), report.end());
}

}  // namespace
}  // namespace qm::setup::testing
