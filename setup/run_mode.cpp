/*
 * Picks the job from the program's own name and then checks the files that job needs, stopping at
 * the first one that fails with the message for it.
 */
#include "setup/run_mode.h"

#include "base/text.h"

namespace qm::setup {

bool isUninstaller(std::string_view programFile) {
  const std::size_t separator = programFile.find_last_of("\\/");
  // Either kind of slash ends the folder part; a bare name is compared whole.
  const std::string_view name =
      separator == std::string_view::npos ? programFile : programFile.substr(separator + 1);
  return text::equalsIgnoreCase(name, kUninstallerName);
}

RunModeChoice chooseRunMode(std::string_view programFile, const FolderProbe& besideProgram) {
  if (isUninstaller(programFile)) {
    // Existence is asked before opening, so that a missing list and a locked one get different
    // messages.
    if (!besideProgram.exists("Uninstall.info")) {
      return {SetupMode::None, "Не найдены файлы, необходимые для работы программы!"};
    }
    if (!besideProgram.canOpen("Uninstall.info")) {
      return {SetupMode::None, "Файл Uninstall.info недоступен, удаление прервано!"};
    }
    return {SetupMode::Removal, {}};
  }
  // Both files must exist before either is opened: a missing "setup.pak" is reported even when
  // "setup.info" cannot be read.
  if (!besideProgram.exists("setup.info") || !besideProgram.exists("setup.pak")) {
    return {SetupMode::None, "Не найдены файлы, необходимые для работы программы!"};
  }
  if (!besideProgram.canOpen("setup.info")) {
    return {SetupMode::None, "Файл setup.info недоступен, установка прервана!"};
  }
  if (!besideProgram.canOpen("setup.pak")) {
    return {SetupMode::None, "Файл setup.pak недоступен, установка прервана!"};
  }
  return {SetupMode::Installation, {}};
}

}  // namespace qm::setup
