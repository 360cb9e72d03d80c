// The run's working folder: new for every run, and gone with everything in it when the run ends.

#include "setup/work_folder.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_system.h"

namespace qm::setup {
namespace {

TEST(WorkFolder, EveryRunGetsANewOneThatGoesWithItsContent) {
  platform::MemorySystem machine;
  machine.setTemporaryFolder("C:\\Temp");
  // A folder of the name a run would take, and a link planted under the next, are never taken.
  machine.addFolder("C:\\Temp\\qm-1");
  machine.addFile("C:\\Temp\\qm-1\\someone else's.txt", "x");
  machine.addFile("C:\\Victim\\v.txt", "victim");
  machine.addLink("C:\\Temp\\qm-2", "C:\\Victim");
  std::string path;
  {
    const WorkFolder work(machine);
    path = work.path();
    EXPECT_EQ(path, "C:\\Temp\\qm-3");
    machine.addFile(path + "\\setup.pak.temp", "data", {true, true, false});
    machine.addFolder(path + "\\inner");
    machine.addLink(path + "\\inner\\planted", "C:\\Victim");
  }
  EXPECT_FALSE(machine.folderExists(path));
  EXPECT_EQ(machine.fileContent("C:\\Victim\\v.txt"), "victim");
  EXPECT_EQ(machine.fileContent("C:\\Temp\\qm-1\\someone else's.txt"), "x");

  machine.failOn(platform::Operation::CreatePrivateFolder);
  EXPECT_EQ(WorkFolder(machine).path(), "");
}

}  // namespace
}  // namespace qm::setup
