// The cancel of the install page: the install log is walked from its first line and every item
// it lists is taken off the machine again, then the folders the step made that became empty;
// what cannot be removed stays listed.

#include <string>
#include <vector>

#include "package/data_file.h"
#include "setup/install_engine.h"
#include "setup/install_log.h"
#include "setup/link_guard.h"
#include "setup/package_files.h"
#include "setup/setup_helpers.h"
#include "setup/created_folders.h"

namespace qm::setup {

void InstallEngine::cancelInstallation() {
  if (!ui_.askYesNo("Отменить установку?", "Подтверждение")) return;
  state_.cancelRequested = true;
  // Confirmed before the step began: the step never runs in this wizard, and the unpacked data
  // file that it would have deleted at its end goes now.
  if (!state_.installStarted) {
    state_.installStarted = true;
    system_.deleteFile(inWorkFolder(state_, package::kTemporaryDataFileName));
  }
  std::vector<std::string> folders;
  std::vector<std::string>& log = state_.installLog;
  state_.installProgress.setMaximum(log.size());
  ui_.showProgress(ProgressBarId::install, state_.installProgress);

  ChosenRoot root;
  LinkGuard links(system_);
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
      deleteRegistryValue(system_, root, parts.subkeyPath, parts.valueName);
      removed = !registryValueExists(system_, root, parts.subkeyPath, parts.valueName);
    } else {
      // Never through a link planted in the installation's folders since.
      removed = !links.leadsThroughLink(line) && system_.deleteFile(line);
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

  // Only the folders the step made, and only those that became empty: the folders that were
  // there before, and everything in them that the step did not write, stay as they were.
  removeEmptyCreatedFolders(system_, state_.createdFolders);

  InstallPageControls& pages = state_.installPages;
  // A folder that could not be removed is an item left on the machine too.
  if (!log.empty() || !state_.createdFolders.empty()) {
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
