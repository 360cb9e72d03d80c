#include "setup/run_mode.h"

namespace qm::setup {

RunModeChoice chooseRunMode(const FolderProbe& folder) {
  RunModeChoice choice;
  if (folder.exists("setup.info") && folder.exists("setup.pak")) {
    if (!folder.canOpen("setup.info")) {
      return {SetupMode::None, "Файл setup.info недоступен, установка прервана!"};
    }
    if (!folder.canOpen("setup.pak")) {
      return {SetupMode::None, "Файл setup.pak недоступен, установка прервана!"};
    }
    choice.mode = SetupMode::Installation;
  }
  if (folder.exists("Uninstall.info")) {
    if (!folder.canOpen("Uninstall.info")) {
      return {SetupMode::None, "Файл Uninstall.info недоступен, удаление прервано!"};
    }
    choice.mode = SetupMode::Removal;
  }
  if (choice.mode == SetupMode::None) {
    choice.fatalMessage = "Не найдены файлы, необходимые для работы программы!";
  }
  return choice;
}

}  // namespace qm::setup
