/*
 * Feeds chooseRunMode a program path and a made-up folder, and checks the job it picks and the
 * message it gives when it picks none. The folder is a FolderProbe of two callbacks, so no real
 * files are touched.
 */
#include "setup/run_mode.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::setup {
namespace {

// The files beside the program: the names present and the names that exist but cannot be opened.
FolderProbe folderWith(std::set<std::string> present, std::set<std::string> locked = {}) {
  // Both callbacks capture the sets by value, because the probe outlives this function's
  // parameters. A name counts as locked only if it is also present; a missing file cannot be
  // opened either way.
  FolderProbe probe;
  probe.exists = [present](const std::string& name) { return present.count(name) > 0; };
  probe.canOpen = [present, locked](const std::string& name) {
    return present.count(name) > 0 && locked.count(name) == 0;
  };
  return probe;
}

TEST(SetupMode, TheProgramsOwnNameDecidesTheJobAndTheFilesBesideItMustBeThere) {
  // One row of the table: what goes in, then the expected mode and message. Rows that name a job
  // expect an empty message.
  struct Case {
    std::string program;
    std::set<std::string> present;
    std::set<std::string> locked;
    SetupMode mode;
    std::string message;
  };
  const std::string missing = "Не найдены файлы, необходимые для работы программы!";
  const std::string setup = "C:\\Downloads\\setup.exe";
  const std::string uninstaller = "C:\\Program Files\\App\\Uninstall.exe";
  // The file names stay fixed whatever the program is called: "App-1.0 Setup.EXE" still needs
  // setup.info and setup.pak. A missing file and a locked one give different messages, and the
  // locked one names the file.
  const Case cases[] = {
      {setup, {}, {}, SetupMode::None, missing},
      {setup, {"setup.info"}, {}, SetupMode::None, missing},
      {setup, {"setup.pak"}, {}, SetupMode::None, missing},
      {setup, {"setup.info", "setup.pak"}, {}, SetupMode::Installation, ""},
      // A removal list planted beside setup.exe is no reason to remove anything.
      {setup, {"Uninstall.info"}, {}, SetupMode::None, missing},
      {setup, {"setup.info", "setup.pak", "Uninstall.info"}, {}, SetupMode::Installation, ""},
      {"C:\\Downloads\\App-1.0 Setup.EXE", {"setup.info", "setup.pak"}, {}, SetupMode::Installation, ""},
      {setup, {"setup.info", "setup.pak"}, {"setup.info"}, SetupMode::None,
       "Файл setup.info недоступен, установка прервана!"},
      {setup, {"setup.info", "setup.pak"}, {"setup.pak"}, SetupMode::None,
       "Файл setup.pak недоступен, установка прервана!"},
      {uninstaller, {"Uninstall.info"}, {}, SetupMode::Removal, ""},
      {"C:\\App\\UNINSTALL.EXE", {"Uninstall.info"}, {}, SetupMode::Removal, ""},
      // A package beside the uninstaller is none of its business.
      {uninstaller, {"setup.info", "setup.pak"}, {}, SetupMode::None, missing},
      {uninstaller, {"setup.info", "setup.pak", "Uninstall.info"}, {}, SetupMode::Removal, ""},
      {uninstaller, {"Uninstall.info"}, {"Uninstall.info"}, SetupMode::None,
       "Файл Uninstall.info недоступен, удаление прервано!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const RunModeChoice choice = chooseRunMode(c.program, folderWith(c.present, c.locked));
    // Many rows share a program path, so the trace alone does not identify the row; the expected
    // message narrows it down.
    EXPECT_EQ(choice.mode, c.mode) << c.message;
    EXPECT_EQ(choice.fatalMessage, c.message);
  }
}

}  // namespace
}  // namespace qm::setup
