// The cancel of the install page: the install log is walked from its first line and every item
// it lists is taken off the machine again; what cannot be removed stays in the log.

#include <string>
#include <vector>

#include "package/data_file.h"
#include "setup/install_engine.h"
#include "setup/install_log.h"
#include "setup/setup_helpers.h"
#include "setup/tidy_folders.h"

namespace qm::setup {
namespace {

// The folder to tidy after a file of the installation was deleted: the subfolder of the
// installation folder in which the file lies, or the installation folder itself for a file that
// lies directly in it or outside it (on the desktop, say), whose own folder is never touched.
std::string folderToTidy(const std::string& path, const std::string& installDir) {
  if (!path.starts_with(installDir)) return installDir;
  const std::string below = path.substr(installDir.size());
  const std::size_t separator = below.find('\\');
  if (separator == std::string::npos) return installDir;
  return installDir + below.substr(0, separator + 1);
}

}  // namespace

void InstallEngine::cxButton15Click() {
  if (!ui_.askYesNo("Отменить установку?", "Подтверждение")) return;
  state_.CancelRequested = true;
  // Confirmed before the step began: the step never runs in this wizard, and the unpacked data
  // file that it would have deleted at its end goes now.
  if (!state_.InstallStarted) {
    state_.InstallStarted = true;
    system_.deleteFile(std::string(package::kTemporaryDataFileName));
  }
  std::vector<std::string> folders;
  std::vector<std::string>& log = state_.installLog;
  state_.installProgress.setMaximum(log.size());
  ui_.showProgress(ProgressBarId::install, state_.installProgress);

  ChosenRoot root;
  std::size_t index = 0;
  // The end is looked at anew after every line: the log shrinks as items go.
  while (index < log.size()) {
    const std::string line = log[index];
    bool removed = false;
    if (isErrorLine(line)) {
      removed = true;
    } else if (isRegistryLine(line)) {
      const RegistryLineParts parts = splitRegistryLine(line);
      root = chooseRoot(root, parts.rootName);
      Deletevalue(system_, root, parts.subkeyPath, parts.valueName);
      removed = !ValueExists(system_, root, parts.subkeyPath, parts.valueName);
    } else if (system_.deleteFile(line)) {
      removed = true;
      noteFolder(folders, folderToTidy(line, state_.InstallDir));
    }
    if (removed) {
      log.erase(log.begin() + static_cast<std::ptrdiff_t>(index));
      ui_.removeMemoLine(Memo::installLog, index);
    } else {
      ++index;
    }
    state_.installProgress.stepBack();
    ui_.showProgress(ProgressBarId::install, state_.installProgress);
    ui_.processPendingMessages();
  }

  tidyFolders(system_, folders);

  InstallPageControls& pages = state_.installPages;
  if (!log.empty()) {
    ui_.showMessage("Некоторые файлы не удалось удалить", "Ошибка",
                    platform::MessageIcon::Information);
  } else {
    pages.detailsButtonVisible = false;
    pages.installLogVisible = false;
  }
  pages.backButtonVisible = false;
  // Whatever the step had done when the question was answered, the finish page now says that the
  // installation was cancelled, and offers nothing that would create or start a program that is
  // gone.
  pages.finishTitle = kCancelledTitle;
  pages.finishText = kCancelledText;
  pages.desktopShortcuts.enabled = false;
  pages.menuShortcuts.enabled = false;
  pages.launchProgram.enabled = false;
  ui_.installControlsChanged();
  ui_.showPage(WizardPage::installFinish);
}

}  // namespace qm::setup
