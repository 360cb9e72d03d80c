#include "setup/removal.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "setup/apps_entry.h"
#include "setup/created_folders.h"
#include "setup/created_keys.h"
#include "setup/install_log.h"
#include "setup/item_removal.h"
#include "setup/package_files.h"
#include "setup/removal_list.h"
#include "setup/run_mode.h"

namespace qm::setup {

using platform::MessageIcon;

namespace {

bool sameText(const std::string& a, const std::string& b) { return text::equalsIgnoreCase(a, b); }

}  // namespace

Removal::Removal(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state) {}

void Removal::loadList() {
  RemovalList list = readRemovalList(system_, besideProgram(state_, kRemovalListName));
  // The list is a file in the installation's folder, and the uninstaller may run with
  // administrator rights: it acts only on the list its installation wrote, whose digest the
  // installation's entry holds.
  const std::optional<AppsEntryKey> entry =
      findOwnAppsEntry(system_, list.logLines, state_.programFile, list.ownItems);
  if (!entry || !removalListMatchesEntry(system_, *entry, list.digest)) {
    throw TextFileError(std::string(kListNotOwnMessage));
  }
  state_.removal.ownEntry = *entry;
  // A list written before the uninstaller's own items were named as such holds them among the
  // others: its program file, the list itself and the entry.
  const std::string listFile = besideProgram(state_, kRemovalListName);
  const std::string entryLine = appsEntryLine(*entry);
  std::erase_if(list.logLines, [&](const std::string& line) {
    const bool own = sameText(line, state_.programFile) || sameText(line, listFile) || sameText(line, entryLine);
    if (own && std::none_of(list.ownItems.begin(), list.ownItems.end(),
                            [&line](const std::string& item) { return sameText(item, line); })) {
      list.ownItems.push_back(line);
    }
    return own;
  });
  std::vector<RemovalItem>& items = state_.removal.items;
  items.clear();
  for (const std::string& line : list.logLines) {
    if (!isErrorLine(line)) items.push_back({line, false});
  }
  std::stable_sort(items.begin(), items.end(), [this](const RemovalItem& a, const RemovalItem& b) {
    return ui_.listsBefore(a.text, b.text);
  });
  state_.removal.list = std::move(list);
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
  const auto& items = state_.removal.items;
  const auto selected = static_cast<std::uint64_t>(
      std::count_if(items.begin(), items.end(), [](const RemovalItem& item) { return item.selected; }));
  // A removal of nothing would still take the uninstaller away and leave the installation
  // without one.
  if (!items.empty() && selected == 0) {
    ui_.showMessage(std::string(kNothingSelectedMessage), "Справка", MessageIcon::Question);
    return;
  }
  if (!ui_.askYesNo("Удалить все выбранные файлы и значения реестра из системы?",
                    "Подтверждение")) {
    return;
  }
  ProgressBar& progress = state_.removal.progress;
  progress.setMaximum(selected);
  progress.setPosition(0);
  ui_.showProgress(ProgressBarId::removal, progress);
  ui_.showPage(WizardPage::removal);
}

void Removal::runRemovalStep() {
  RemovalState& removal = state_.removal;
  ItemRemover remover(system_, removal.list, removal.ownEntry);
  // What stays listed: items not selected, and items that could not be removed now.
  std::vector<std::string> remaining;
  bool anyFailed = false;
  const std::size_t count = removal.items.size();
  for (std::size_t index = 0; index < count; ++index) {
    ui_.processPendingMessages();
    const RemovalItem item = removal.items[index];
    if (!item.selected) {
      addReportLine(kNotRemoved, item.text);
      remaining.push_back(item.text);
      continue;
    }
    const ItemRemoval outcome = remover.remove(item.text);
    const std::string shown = outcome.note.empty() ? item.text : item.text + " (" + outcome.note + ")";
    switch (outcome.outcome) {
      case ItemOutcome::removed:
        addReportLine(kRemoved, shown);
        break;
      case ItemOutcome::restored:
        addReportLine(kRestored, shown);
        break;
      case ItemOutcome::refused:
        // A line no installation makes is never acted on, and does not keep the list alive.
        addReportLine(kRemovalFailed, item.text + " (не удалено: " + outcome.note + ")");
        anyFailed = true;
        break;
      case ItemOutcome::failed:
        remaining.push_back(item.text);
        // A file in use goes when the computer next starts, where the run may ask for that; it
        // stays listed until it is gone.
        if (!isRegistryLine(item.text) && system_.hasAdministratorRights() &&
            system_.deleteAtRestart(item.text)) {
          removal.deletedAtRestart.push_back(item.text);
          addReportLine(kDeletedAtRestart, shown);
        } else {
          addReportLine(kRemovalFailed, shown);
          anyFailed = true;
        }
        break;
    }
    removal.progress.stepForward();
    ui_.showProgress(ProgressBarId::removal, removal.progress);
  }

  // The uninstaller goes with the last of the installation: while anything stays, it is what
  // removes it later.
  std::vector<std::string> retryAfterEnd;
  const bool ownGone = remaining.empty() && removeOwnItems(retryAfterEnd);
  anyFailed = anyFailed || std::any_of(removal.report.begin(), removal.report.end(),
                                       [](const std::string& line) { return line.starts_with(kRemovalFailed); });
  // Only the keys and folders the installation made, once they are empty: a key or folder that
  // was there before the installation stays, and so does everything in it.
  removeEmptyCreatedKeys(system_, removal.list.createdKeys);
  removeEmptyCreatedFolders(system_, removal.list.createdFolders);
  if (ownGone) {
    removal.selfRemoval = SelfRemoval{state_.programFile, retryAfterEnd, removal.list.createdFolders};
  } else {
    writeRemainingList(remaining);
  }

  if (anyFailed) {
    ui_.showMessage("Некоторые файлы не удалось удалить", "Ошибка", MessageIcon::Error);
  } else if (!removal.deletedAtRestart.empty()) {
    ui_.showMessage(std::string(kLeftForRestartMessage), std::string(kLeftForRestartTitle),
                    MessageIcon::Warning);
  }
  ui_.showPage(WizardPage::removalFinish);
}

bool Removal::removeOwnItems(std::vector<std::string>& retryAfterEnd) {
  RemovalState& removal = state_.removal;
  std::vector<std::string> own = removal.list.ownItems;
  // The entry first: without it nothing is listed as installed, and a list it does not vouch
  // for can never be acted on again.
  const std::string entryLine = appsEntryLine(*removal.ownEntry);
  std::stable_partition(own.begin(), own.end(), [&](const std::string& item) { return sameText(item, entryLine); });
  ItemRemover remover(system_, removal.list, removal.ownEntry);
  for (const std::string& item : own) {
    // The running program's own file goes once the program has ended.
    if (sameText(item, state_.programFile)) {
      addReportLine(kRemoved, item);
      continue;
    }
    const ItemRemoval outcome = remover.remove(item);
    if (outcome.outcome == ItemOutcome::removed || outcome.outcome == ItemOutcome::restored) {
      addReportLine(kRemoved, item);
    } else {
      addReportLine(kRemovalFailed, item);
      // Without its entry gone, the uninstaller and its list must stay for a later removal.
      if (sameText(item, entryLine)) return false;
      if (!isRegistryLine(item)) retryAfterEnd.push_back(item);
    }
  }
  return true;
}

void Removal::writeRemainingList(const std::vector<std::string>& remaining) {
  const RemovalList& list = state_.removal.list;
  std::set<std::string> staying;
  for (const std::string& item : remaining) staying.insert(text::foldCase(item));
  RemovalList next;
  next.logLines = remaining;
  next.createdFolders = list.createdFolders;
  next.createdKeys = list.createdKeys;
  next.ownItems = list.ownItems;
  for (const KeptFile& file : list.keptFiles) {
    if (staying.contains(text::foldCase(file.original))) next.keptFiles.push_back(file);
  }
  for (const KeptValue& value : list.keptValues) {
    if (staying.contains(text::foldCase(value.item))) next.keptValues.push_back(value);
  }
  const std::string bytes = removalListText(next);
  const Sha256Digest digest = sha256Of(bytes);
  const AppsEntryKey& entry = *state_.removal.ownEntry;
  // The entry first: should the list then not be written, the old list and its digest go back
  // together, and a later removal still finds its list vouched for.
  bool written = recordRemovalListDigest(system_, entry, digest);
  if (written) {
    try {
      replaceFile(system_, besideProgram(state_, kRemovalListName), bytes);
    } catch (const TextFileError&) {
      recordRemovalListDigest(system_, entry, list.digest);
      written = false;
    }
  }
  if (!written) {
    ui_.showMessage("Не удалось обновить список удаления Uninstall.info: оставшиеся файлы придется "
                    "удалить вручную.",
                    "Ошибка", MessageIcon::Error);
  }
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
