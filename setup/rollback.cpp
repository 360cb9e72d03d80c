// The cancel of the install page and the roll-back it shares with the failures: the install log
// is walked from its first line and every item it lists is taken off the machine again, then
// what the installation replaced comes back, then the keys and folders the installation made
// that became empty go; what cannot be removed or put back stays listed.

#include "setup/rollback.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "package/data_file.h"
#include "setup/apps_entry.h"
#include "setup/created_folders.h"
#include "setup/created_keys.h"
#include "setup/install_engine.h"
#include "setup/install_log.h"
#include "setup/link_guard.h"
#include "setup/package_files.h"
#include "setup/replaced_items.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

// The entry the finish step wrote goes back to what it was before.
bool takeBackEntry(platform::System& system, const SetupState& state, const std::string& line) {
  if (!state.entryBefore || !text::equalsIgnoreCase(line, appsEntryLine(state.entryBefore->entry))) {
    return false;
  }
  return restoreAppsEntry(system, *state.entryBefore);
}

}  // namespace

bool rollBackInstallation(platform::System& system, SetupUi& ui, SetupState& state) {
  std::vector<std::string>& log = state.installLog;
  state.installProgress.setMaximum(log.size());
  ui.showProgress(ProgressBarId::install, state.installProgress);

  ChosenRoot root;
  LinkGuard links(system);
  std::size_t index = 0;
  // The end is looked at anew after every line: the log shrinks as items go.
  while (index < log.size()) {
    const std::string line = log[index];
    bool removed = false;
    if (isErrorLine(line)) {
      removed = true;
    } else if (isWholeKeyLine(line)) {
      removed = takeBackEntry(system, state, line);
    } else if (isRegistryLine(line)) {
      const RegistryLineParts parts = splitRegistryLine(line);
      root = chooseRoot(root, parts.rootName);
      if (const ReplacedValue* replaced = replacedValueOf(state, line)) {
        // A value that was there before is written back as it was.
        removed = root && system.writeStoredValue(*root, parts.subkeyPath, parts.valueName, replaced->value) &&
                  system.readStoredValue(*root, parts.subkeyPath, parts.valueName) == replaced->value;
      } else {
        deleteRegistryValue(system, root, parts.subkeyPath, parts.valueName);
        removed = !registryValueExists(system, root, parts.subkeyPath, parts.valueName);
      }
    } else {
      // Never through a link planted in the installation's folders since; a file that is gone
      // already is taken away.
      removed = !links.leadsThroughLink(line) && (system.deleteFile(line) || !system.fileExists(line));
    }
    if (removed) {
      log.erase(log.begin() + static_cast<std::ptrdiff_t>(index));
      ui.removeMemoLine(Memo::installLog, index);
    } else {
      ++index;
    }
    state.installProgress.stepBack();
    ui.showProgress(ProgressBarId::install, state.installProgress);
    ui.processPendingMessages();
  }

  // Every file the installation replaced whose place is free again comes back; a value is back
  // with its line.
  const bool filesBack = putBackReplacedFiles(system, state);
  std::erase_if(state.replaced.values, [&log](const ReplacedValue& value) {
    return std::none_of(log.begin(), log.end(),
                        [&value](const std::string& line) { return text::equalsIgnoreCase(line, value.item); });
  });

  // Only the keys and folders the installation made, and only those that became empty: the ones
  // that were there before, and everything in them that the installation did not write, stay as
  // they were.
  removeEmptyCreatedKeys(system, state.createdKeys);
  removeEmptyCreatedFolders(system, state.createdFolders);
  return log.empty() && filesBack && state.createdFolders.empty() && state.createdKeys.empty();
}

void InstallEngine::cancelInstallation() {
  if (!ui_.askYesNo("Отменить установку?", "Подтверждение")) return;
  state_.cancelRequested = true;
  // Confirmed before the step began: the step never runs in this wizard, and the unpacked data
  // file that it would have deleted at its end goes now.
  if (!state_.installStarted) {
    state_.installStarted = true;
    system_.deleteFile(inWorkFolder(state_, package::kTemporaryDataFileName));
  }

  InstallPageControls& pages = state_.installPages;
  // A file or value that could not be put back, or a folder that could not be removed, is an item
  // left on the machine too.
  if (!rollBackInstallation(system_, ui_, state_)) {
    ui_.showMessage("Некоторые файлы не удалось удалить", "Ошибка",
                    platform::MessageIcon::Information);
    pages.finishTitle = kCancelledWithLeftoversTitle;
  } else {
    pages.detailsButtonVisible = false;
    pages.installLogVisible = false;
    pages.finishTitle = kCancelledTitle;
  }
  pages.backButtonVisible = false;
  // Whatever the step had done when the question was answered, the finish page now says that the
  // installation was cancelled, and offers nothing that would create or start a program that is
  // gone.
  pages.finishText = kCancelledText;
  pages.desktopShortcuts.enabled = false;
  pages.menuShortcuts.enabled = false;
  pages.launchProgram.enabled = false;
  ui_.installControlsChanged();
  ui_.showPage(WizardPage::installFinish);
}

}  // namespace qm::setup
