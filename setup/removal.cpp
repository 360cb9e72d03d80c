#include "setup/removal.h"

#include <algorithm>

#include "base/text.h"
#include "setup/apps_entry.h"
#include "setup/install_log.h"
#include "setup/link_guard.h"
#include "setup/package_files.h"
#include "setup/setup_helpers.h"
#include "setup/created_folders.h"
#include "setup/removal_list.h"

namespace qm::setup {

using platform::MessageIcon;

Removal::Removal(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state), links_(system) {}

void Removal::loadList() {
  RemovalList list = readRemovalList(system_, besideProgram(state_, kRemovalListName));
  // The list is a file in the installation's folder, and the uninstaller may run with
  // administrator rights: it acts only on the list its installation wrote, whose digest the
  // installation's entry holds.
  const std::optional<AppsEntryKey> entry = findOwnAppsEntry(system_, list.logLines, state_.programFile);
  if (!entry || !removalListMatchesEntry(system_, *entry, list.digest)) {
    throw TextFileError(std::string(kListNotOwnMessage));
  }
  state_.removal.ownEntry = *entry;
  state_.removal.createdFolders = std::move(list.createdFolders);
  std::vector<RemovalItem>& items = state_.removal.items;
  items.clear();
  for (const std::string& line : list.logLines) {
    if (!isErrorLine(line)) items.push_back({line, false});
  }
  std::stable_sort(items.begin(), items.end(), [this](const RemovalItem& a, const RemovalItem& b) {
    return ui_.listsBefore(a.text, b.text);
  });
  ui_.removalListChanged();
}

void Removal::setSelected(std::size_t index, bool selected) {
  state_.removal.items.at(index).selected = selected;
}

void Removal::clearSelection() {
  for (RemovalItem& item : state_.removal.items) item.selected = false;
  ui_.removalListChanged();
}

void Removal::selectAll() {
  clearSelection();
  for (RemovalItem& item : state_.removal.items) item.selected = true;
  ui_.removalListChanged();
}

void Removal::confirmRemovalSelection() {
  if (!ui_.askYesNo("Удалить все выбранные файлы и значения реестра из системы?",
                    "Подтверждение")) {
    return;
  }
  const auto& items = state_.removal.items;
  ProgressBar& progress = state_.removal.progress;
  progress.setMaximum(static_cast<std::uint64_t>(std::count_if(
      items.begin(), items.end(), [](const RemovalItem& item) { return item.selected; })));
  progress.setPosition(0);
  ui_.showProgress(ProgressBarId::removal, progress);
  ui_.showPage(WizardPage::removal);
}

void Removal::runRemovalStep() {
  root_.reset();
  RemovalState& removal = state_.removal;
  const std::size_t count = removal.items.size();
  for (std::size_t index = 0; index < count; ++index) {
    ui_.processPendingMessages();
    const RemovalItem item = removal.items[index];
    if (!item.selected) {
      addReportLine(kNotRemoved, item.text);
      continue;
    }
    const ItemOutcome outcome = removeItem(item.text);
    if (outcome.refusal.empty()) {
      addReportLine(outcome.removed ? kRemoved : kRemovalFailed, item.text);
    } else {
      addReportLine(kRemovalFailed, item.text + " (не удалено: " + outcome.refusal + ")");
    }
    removal.progress.stepForward();
    ui_.showProgress(ProgressBarId::removal, removal.progress);
  }

  // Only the folders the installation made, once they are empty: a folder that was there before
  // the installation stays, and so does everything in it.
  removeEmptyCreatedFolders(system_, removal.createdFolders);

  const bool anyFailed = std::any_of(
      removal.report.begin(), removal.report.end(),
      [](const std::string& line) { return line.find(kRemovalFailed) != std::string::npos; });
  if (anyFailed) {
    ui_.showMessage("Некоторые файлы не удалось удалить", "Ошибка", MessageIcon::Error);
  }
  ui_.showPage(WizardPage::removalFinish);
}

Removal::ItemOutcome Removal::removeItem(const std::string& item) {
  if (!lineCheck_) lineCheck_.emplace(systemFoldersOf(system_));
  if (std::optional<std::string> refusal = lineCheck_->refusal(item)) return {false, std::move(*refusal)};
  if (isRegistryLine(item)) {
    const RegistryLineParts parts = splitRegistryLine(item);
    root_ = chooseRoot(root_, parts.rootName);
    if (isWholeKeyLine(item)) {
      std::string subkey = parts.subkeyPath;
      subkey.pop_back();
      // Only the installation's own entry is ever deleted whole.
      const AppsEntryKey& own = *state_.removal.ownEntry;
      if (!root_ || *root_ != own.root || !text::equalsIgnoreCase(subkey, own.keyPath)) {
        return {false, "не раздел записи этой установки"};
      }
      return {system_.deleteKey(*root_, subkey), {}};
    }
    deleteRegistryValue(system_, root_, parts.subkeyPath, parts.valueName);
    // A value whose key is gone counts as removed.
    return {!registryValueExists(system_, root_, parts.subkeyPath, parts.valueName), {}};
  }
  // Never through a link planted in the installation's folders since.
  if (links_.leadsThroughLink(item)) return {false, "путь проходит через ссылку"};
  return {system_.deleteFile(item), {}};
}

void Removal::addReportLine(std::string_view outcome, const std::string& item) {
  std::string line(outcome);
  line += item;
  state_.removal.report.push_back(line);
  ui_.addMemoLine(Memo::removalReport, line);
}

void Removal::saveReport() {
  const std::optional<std::string> chosen = ui_.saveDialog(std::string(kReportFilter));
  if (!chosen) return;
  std::string path = *chosen;
  if (text::lastCharacters(path, 4) != ".txt") path += ".txt";
  // The chosen file may be refused (read-only, say): the user is told rather than left to
  // believe the report was saved.
  try {
    writeTextLines(system_, path, state_.removal.report);
  } catch (const TextFileError& error) {
    ui_.showMessage(error.what(), "Ошибка", MessageIcon::Error);
  }
}

}  // namespace qm::setup
