#include "setup/run_mode.h"

#include <gtest/gtest.h>

#include <set>

namespace qm::setup {
namespace {

// A folder given by the names present and the names that exist but cannot be opened.
FolderProbe folderWith(std::set<std::string> present, std::set<std::string> locked = {}) {
  FolderProbe probe;
  probe.exists = [present](const std::string& name) { return present.count(name) > 0; };
  probe.canOpen = [present, locked](const std::string& name) {
    return present.count(name) > 0 && locked.count(name) == 0;
  };
  return probe;
}

TEST(SetupMode, TheFilesInTheFolderDecideTheJob) {
  struct Case {
    std::set<std::string> present;
    std::set<std::string> locked;
    SetupMode mode;
    std::string message;
  };
  const std::string missing = "Не найдены файлы, необходимые для работы программы!";
  const Case cases[] = {
      {{}, {}, SetupMode::None, missing},
      {{"setup.info"}, {}, SetupMode::None, missing},
      {{"setup.pak"}, {}, SetupMode::None, missing},
      {{"setup.info", "setup.pak"}, {}, SetupMode::Installation, ""},
      {{"Uninstall.info"}, {}, SetupMode::Removal, ""},
      {{"setup.info", "setup.pak", "Uninstall.info"}, {}, SetupMode::Removal, ""},
      {{"setup.info", "setup.pak"}, {"setup.info"}, SetupMode::None,
       "Файл setup.info недоступен, установка прервана!"},
      {{"setup.info", "setup.pak"}, {"setup.pak"}, SetupMode::None,
       "Файл setup.pak недоступен, установка прервана!"},
      {{"Uninstall.info"}, {"Uninstall.info"}, SetupMode::None,
       "Файл Uninstall.info недоступен, удаление прервано!"},
      // A damaged installation set ends the program before the removal list is looked at.
      {{"setup.info", "setup.pak", "Uninstall.info"}, {"setup.pak"}, SetupMode::None,
       "Файл setup.pak недоступен, установка прервана!"},
  };
  for (const Case& c : cases) {
    const RunModeChoice choice = chooseRunMode(folderWith(c.present, c.locked));
    EXPECT_EQ(choice.mode, c.mode) << c.message;
    EXPECT_EQ(choice.fatalMessage, c.message);
  }
}

}  // namespace
}  // namespace qm::setup
