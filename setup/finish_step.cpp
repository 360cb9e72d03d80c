#include "setup/finish_step.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/windows_path.h"
#include "setup/apps_entry.h"
#include "setup/created_folders.h"
#include "setup/created_keys.h"
#include "setup/earlier_installation.h"
#include "setup/install_engine.h"
#include "setup/install_log.h"
#include "setup/item_removal.h"
#include "setup/package_files.h"
#include "setup/removal_list.h"
#include "setup/rollback.h"
#include "setup/setup_helpers.h"
#include "setup/text_lines.h"
#include "setup/user_start.h"

namespace qm::setup {
namespace {

using package::Flag;
using package::Setting;
using platform::MessageIcon;

constexpr std::string_view kUninstallShortcutName = "Удалить программу";
constexpr std::string_view kUninstallerNotCopied =
    "Программу удаления невозможно скопировать в указанную папку";
constexpr std::string_view kEntryNotWritten =
    "Не удалось записать сведения об установке в список установленных программ";

// The uninstall folders stand on their own when they hold ":\" anywhere, as the welcome step's
// token resolution leaves them; anything else lies below the installation folder.
bool namesADrive(const std::string& path) { return path.find(":\\") != std::string::npos; }

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::any_of(lines.begin(), lines.end(),
                     [&line](const std::string& each) { return text::equalsIgnoreCase(each, line); });
}

void addOnce(std::vector<std::string>& lines, const std::string& line) {
  if (!contains(lines, line)) lines.push_back(line);
}

// Whether the item of a removal list is on the machine now.
bool present(platform::System& system, const std::string& item) {
  if (!isRegistryLine(item)) return system.fileExists(item);
  const RegistryLineParts parts = splitRegistryLine(item);
  return registryValueExists(system, rootNamed(parts.rootName), parts.subkeyPath, parts.valueName);
}

}  // namespace

FinishStep::FinishStep(platform::System& system, SetupUi& ui, SetupState& state)
    : system_(system), ui_(ui), state_(state), keeper_(system, state) {}

void FinishStep::finishInstallation() {
  const InstallPageControls& pages = state_.installPages;
  if (pages.desktopShortcuts.ticked && pages.desktopShortcuts.enabled) {
    makeShortcuts(state_.desktopShortcutEntries);
  }
  if (!failure_ && pages.menuShortcuts.ticked && pages.menuShortcuts.enabled) {
    makeShortcuts(state_.menuShortcutEntries);
  }
  if (failure_) {
    rollBackAfterFailure();
    return;
  }
  if (state_.cancelRequested) {
    // After a cancel the uninstaller is left only for what the roll-back could not take away:
    // one for nothing would be junk, with a Start-menu entry for a program that is not there.
    if (leavesUninstaller(state_) && anythingLeftAfterCancel() && !placeUninstaller()) {
      ui_.showMessage(*failure_ + ", автоматическое удаление будет невозможно.", "Ошибка",
                      MessageIcon::Error);
    }
    ui_.endProgram();
    return;
  }
  if (leavesUninstaller(state_) && !placeUninstaller()) {
    rollBackAfterFailure();
    return;
  }
  completeInstallation();
  if (pages.launchProgram.ticked && pages.launchProgram.enabled) {
    // With the user's own rights, also when this run has an administrator's (user_start.h).
    startForUser(system_, ui_, state_, state_.settings[Setting::ProgramToStart]);
  }
  ui_.endProgram();
}

bool FinishStep::anythingLeftAfterCancel() const {
  return !state_.installLog.empty() || !state_.createdFolders.empty() ||
         !state_.createdKeys.empty() || !state_.replaced.files.empty();
}

void FinishStep::makeShortcuts(const std::vector<std::string>& entries) {
  const SystemFolders folders = systemFoldersOf(system_);
  for (const std::string& entry : entries) {
    addLog(createEntryShortcut(system_, folders, state_.installFolder, entry, &state_.createdFolders,
                               &keeper_)
               .logLine);
    if (failure_) return;
  }
}

bool FinishStep::placeUninstaller() {
  const std::string uninstallFolder = uninstallFolderOf(state_);
  state_.settings[Setting::UninstallFolder] = uninstallFolder;
  std::string& shortcutFolder = state_.settings[Setting::UninstallShortcutFolder];
  if (!shortcutFolder.empty() && !namesADrive(shortcutFolder)) {
    shortcutFolder = state_.installFolder + shortcutFolder;
  }
  if (!system_.folderExists(uninstallFolder)) {
    createNotedFolder(system_, uninstallFolder, state_.createdFolders);
  }

  const std::string uninstaller = uninstallFolder + std::string(kUninstallerName);
  bool copied = false;
  if (system_.folderExists(uninstallFolder) && keeper_.beforeWriting(uninstaller)) {
    copied = writeUninstallerProgram(system_, state_, uninstaller);
    // A copy that broke off (a full disk) is no uninstaller: it goes.
    keeper_.afterWriting(uninstaller, copied);
  }
  if (!copied) {
    failure_ = std::string(kUninstallerNotCopied);
    return false;
  }

  if (system_.fileExists(inWorkFolder(state_, "setup_bk.jpg"))) {
    if (!copyPicture(uninstallFolder, "setup_bk.jpg")) copyPicture(uninstallFolder, "setup_bk.bmp");
    if (!copyPicture(uninstallFolder, "setup.jpg")) copyPicture(uninstallFolder, "setup.bmp");
  }
  addOwnItem(uninstaller);

  if (!shortcutFolder.empty()) {
    const LinkResult made =
        createShortcut(system_, uninstaller, std::string(kUninstallShortcutName), shortcutFolder, "",
                       "", &state_.createdFolders, &keeper_);
    shortcutFolder = paths::withTrailingSeparator(shortcutFolder);
    const std::string shortcut = shortcutFolder + std::string(kUninstallShortcutName) + ".lnk";
    // A shortcut the shell did not write is no item to remove later.
    if (made == LinkResult::Created) {
      addOwnItem(shortcut);
    } else {
      addLog(errorLine(shortcut));
      if (failure_) return false;
    }
  }

  if (!registerInstallation(uninstaller)) {
    failure_ = std::string(kEntryNotWritten);
    return false;
  }
  removalListPath_ = platform::joinPath(uninstallFolder, std::string(kRemovalListName));
  if (!keeper_.beforeWriting(removalListPath_)) {
    failure_ = "Не удалось записать файл «" + removalListPath_ + "»";
    return false;
  }
  carryKeptOfEarlierInstallation();
  return writeList(true);
}

bool FinishStep::registerInstallation(const std::string& uninstaller) {
  // The program's own icon where the package starts a program, else the uninstaller's.
  const std::string& program = state_.settings[Setting::ProgramToStart];
  const bool programIcon = state_.settings.has(Flag::RunProgram) && !program.empty() &&
                           system_.fileExists(program);
  const AppsEntry entry = appsEntryFor(state_.settings, state_.installFolder, uninstaller,
                                       programIcon ? program : uninstaller, state_.totalSize);
  const AppsEntryKey key = appsEntryKeyFor(system_, state_.settings);
  // An earlier installation's entry is replaced; a roll-back puts it back as it was.
  state_.entryBefore = snapshotAppsEntry(system_, key);
  addOwnItem(appsEntryLine(key));
  const std::vector<std::string> missing =
      missingKeyLevels(system_, key.root, key.keyPath.substr(0, key.keyPath.rfind('\\')));
  const std::string line = registerAppsEntry(system_, key.root, entry);
  noteCreatedKeys(system_, key.root, missing, state_.createdKeys);
  if (!isErrorLine(line)) return true;
  restoreAppsEntry(system_, *state_.entryBefore);
  return false;
}

bool FinishStep::copyPicture(const std::string& uninstallFolder, const char* name) {
  const std::string copy = uninstallFolder + name;
  if (!keeper_.beforeWriting(copy)) return false;
  const bool copied = system_.copyFile(inWorkFolder(state_, name), copy);
  keeper_.afterWriting(copy, copied);
  if (copied) addOwnItem(copy);
  return copied;
}

std::optional<RemovalList> FinishStep::listContent() {
  RemovalList list;
  std::set<std::string> listed;
  for (const std::string& line : state_.installLog) {
    if (contains(ownItems_, line)) continue;
    list.logLines.push_back(line);
    if (!isErrorLine(line)) listed.insert(text::foldCase(line));
  }
  for (const std::string& item : ownItems_) {
    list.ownItems.push_back(item);
    listed.insert(text::foldCase(item));
  }
  // The list names itself: it is an item of the uninstaller's like the others.
  if (!contains(ownItems_, removalListPath_)) {
    list.ownItems.push_back(removalListPath_);
    listed.insert(text::foldCase(removalListPath_));
  }
  // What the user had where this installation wrote is kept, with the digest of its bytes.
  for (const ReplacedFile& file : state_.replaced.files) {
    if (file.madeByEarlierInstallation) continue;
    const std::optional<Sha256Digest> digest = digestOfFile(system_, file.kept);
    if (!digest) return std::nullopt;
    list.keptFiles.push_back({file.original, file.kept, *digest});
  }
  for (const ReplacedValue& value : state_.replaced.values) {
    if (!value.madeByEarlierInstallation) list.keptValues.push_back({value.item, value.value});
  }

  // An earlier installation in the same folder, or one a cancelled installation leaves items
  // beside, is taken over whole: what of it is still on the machine is listed here, and one
  // removal takes both.
  const EarlierInstallation* earlier = state_.earlier ? &*state_.earlier : nullptr;
  const bool takeOver = earlier && earlier->list &&
                        (state_.cancelRequested || sameFolder(earlier->installFolder, state_.installFolder));
  std::vector<std::string> folders;
  std::vector<std::string> keys;
  if (takeOver) {
    const RemovalList& old = *earlier->list;
    const auto keeps = [&old](const std::string& line) {
      return std::any_of(old.keptFiles.begin(), old.keptFiles.end(),
                         [&line](const KeptFile& file) { return text::equalsIgnoreCase(file.original, line); }) ||
             std::any_of(old.keptValues.begin(), old.keptValues.end(),
                         [&line](const KeptValue& value) { return text::equalsIgnoreCase(value.item, line); });
    };
    std::vector<std::string> oldItems = old.logLines;
    oldItems.insert(oldItems.end(), old.ownItems.begin(), old.ownItems.end());
    for (const std::string& line : oldItems) {
      // The earlier entry is this installation's now.
      if (isErrorLine(line) || isWholeKeyLine(line) || listed.contains(text::foldCase(line))) continue;
      // An item gone since is nothing to take over, unless the user's own comes back there.
      if (!keeps(line) && !present(system_, line)) continue;
      list.logLines.push_back(line);
      listed.insert(text::foldCase(line));
    }
    for (const std::string& folder : old.createdFolders) {
      if (system_.folderExists(folder)) addOnce(folders, folder);
    }
    for (const std::string& key : old.createdKeys) addOnce(keys, key);
    for (const KeptFile& file : old.keptFiles) {
      if (system_.fileExists(file.kept)) list.keptFiles.push_back(file);
    }
    list.keptValues.insert(list.keptValues.end(), old.keptValues.begin(), old.keptValues.end());
  }
  // The folders and keys of an earlier installation in another folder are listed from the first
  // list on: where its removal, once this installation is complete, leaves one, it is this
  // installation's to remove.
  if (retiresEarlierInstallation()) {
    const RemovalList& old = *earlier->list;
    for (const std::string& folder : old.createdFolders) {
      if (system_.folderExists(folder)) addOnce(folders, folder);
    }
    for (const std::string& key : old.createdKeys) addOnce(keys, key);
  }
  // What the removal of an earlier installation in another folder left.
  for (const std::string& line : takenOver_) {
    if (listed.insert(text::foldCase(line)).second) list.logLines.push_back(line);
  }
  list.keptFiles.insert(list.keptFiles.end(), keptTakenOver_.begin(), keptTakenOver_.end());
  list.keptValues.insert(list.keptValues.end(), keptValuesTakenOver_.begin(), keptValuesTakenOver_.end());
  for (const std::string& folder : foldersTakenOver_) addOnce(folders, folder);
  for (const std::string& key : keysTakenOver_) addOnce(keys, key);
  for (const std::string& folder : state_.createdFolders) addOnce(folders, folder);
  for (const std::string& key : state_.createdKeys) addOnce(keys, key);
  list.createdFolders = std::move(folders);
  list.createdKeys = std::move(keys);
  return list;
}

bool FinishStep::writeList(bool placing) {
  const std::optional<RemovalList> list = listContent();
  if (!list) {
    failure_ = "Не удалось прочитать файл, который установка сохранила";
    return false;
  }
  const std::string bytes = removalListText(*list);
  const Sha256Digest digest = sha256Of(bytes);
  const AppsEntryKey entry = appsEntryKeyFor(system_, state_.settings);
  if (placing) {
    try {
      replaceFile(system_, removalListPath_, bytes);
    } catch (const TextFileError& error) {
      keeper_.afterWriting(removalListPath_, false);
      failure_ = error.what();
      return false;
    }
    keeper_.afterWriting(removalListPath_, true);
    // Logged once it is there: a list that was not written leaves an earlier one in its place,
    // which a roll-back must not take away.
    if (!contains(ownItems_, removalListPath_)) addOwnItem(removalListPath_);
    // Without the list's digest in the entry, the uninstaller cannot start.
    if (!recordRemovalListDigest(system_, entry, digest)) {
      failure_ = std::string(kEntryNotWritten);
      return false;
    }
    writtenDigest_ = digest;
    return true;
  }
  // A list written anew once the installation is complete: the entry first, so that a failure
  // leaves the list before and its digest together.
  if (!recordRemovalListDigest(system_, entry, digest)) {
    failure_ = std::string(kEntryNotWritten);
    return false;
  }
  try {
    replaceFile(system_, removalListPath_, bytes);
  } catch (const TextFileError& error) {
    recordRemovalListDigest(system_, entry, writtenDigest_);
    failure_ = error.what();
    return false;
  }
  writtenDigest_ = digest;
  return true;
}

void FinishStep::completeInstallation() {
  const bool withUninstaller = leavesUninstaller(state_);
  bool listChanged = false;
  std::vector<std::string> notDeleted;
  // What an earlier installation made, and without an uninstaller everything, is let go of: there
  // is nothing that would put it back. What was the user's stays kept, listed with the removal
  // list.
  std::erase_if(state_.replaced.files, [&](const ReplacedFile& file) {
    if (withUninstaller && !file.madeByEarlierInstallation) return false;
    if (!system_.deleteFile(file.kept) && system_.fileExists(file.kept)) {
      notDeleted.push_back(file.kept);
      if (withUninstaller) {
        takenOver_.push_back(file.kept);
        listChanged = true;
      }
    }
    return true;
  });
  std::erase_if(state_.replaced.values, [withUninstaller](const ReplacedValue& value) {
    return !withUninstaller || value.madeByEarlierInstallation;
  });
  std::vector<std::string> keptFolder = {keptFilesFolderOf(state_)};
  if (contains(state_.createdFolders, keptFolder.front())) removeEmptyCreatedFolders(system_, keptFolder);

  if (retiresEarlierInstallation()) {
    const std::size_t leftBefore = takenOver_.size();
    retireEarlierInstallation();
    listChanged = true;
    if (takenOver_.size() > leftBefore) {
      ui_.showMessage("Некоторые файлы прежней версии программы не удалось удалить. Они останутся в "
                      "списке удаления и будут удалены вместе с программой.",
                      "Ошибка", MessageIcon::Error);
    }
  }
  if (withUninstaller && listChanged && !writeList(false)) {
    // The list before stays, and names all that it did.
    ui_.showMessage(*failure_ + ", часть файлов прежней установки придется удалить вручную.", "Ошибка",
                    MessageIcon::Error);
  } else if (!withUninstaller && !notDeleted.empty()) {
    ui_.showMessage("Не удалось удалить временную копию файла «" + notDeleted.front() + "».", "Ошибка",
                    MessageIcon::Error);
  }
}

bool FinishStep::retiresEarlierInstallation() const {
  const EarlierInstallation* earlier = state_.earlier ? &*state_.earlier : nullptr;
  return earlier && earlier->list && !state_.cancelRequested &&
         !sameFolder(earlier->installFolder, state_.installFolder);
}

std::set<std::string> FinishStep::currentItems() const {
  std::set<std::string> current;
  for (const std::string& line : state_.installLog) {
    if (!isErrorLine(line)) current.insert(text::foldCase(line));
  }
  return current;
}

void FinishStep::carryKeptOfEarlierInstallation() {
  if (carried_ || !retiresEarlierInstallation()) return;
  carried_ = true;
  const RemovalList& old = *state_.earlier->list;
  const std::set<std::string> current = currentItems();
  // What the user had where both installations wrote stays kept, now with this one.
  // Moved into this installation's keeping folder now, so that the earlier installation's
  // folders can go once this one is complete; a roll-back moves them back.
  for (KeptFile file : old.keptFiles) {
    if (!current.contains(text::foldCase(file.original)) || !system_.fileExists(file.kept)) continue;
    const std::string moved = moveIntoKeptFilesFolder(file.kept);
    if (moved != file.kept) {
      movedKept_.emplace_back(file.kept, moved);
      file.kept = moved;
    }
    keptTakenOver_.push_back(file);
  }
  for (const KeptValue& value : old.keptValues) {
    if (current.contains(text::foldCase(value.item))) keptValuesTakenOver_.push_back(value);
  }
}

void FinishStep::retireEarlierInstallation() {
  const EarlierInstallation& earlier = *state_.earlier;
  const RemovalList& old = *earlier.list;
  const std::set<std::string> current = currentItems();
  std::vector<std::string> oldItems = old.logLines;
  oldItems.insert(oldItems.end(), old.ownItems.begin(), old.ownItems.end());
  ItemRemover remover(system_, old, earlier.entry);
  std::set<std::string> staying;
  for (const std::string& line : oldItems) {
    // The entry and whatever this installation wrote again are this installation's now.
    if (isErrorLine(line) || isWholeKeyLine(line) || current.contains(text::foldCase(line))) continue;
    const ItemRemoval outcome = remover.remove(line);
    if (outcome.outcome == ItemOutcome::failed) {
      takenOver_.push_back(line);
      staying.insert(text::foldCase(line));
    }
  }
  // What the user had where an item stays is kept with it.
  for (const KeptFile& file : old.keptFiles) {
    if (staying.contains(text::foldCase(file.original)) && system_.fileExists(file.kept)) {
      keptTakenOver_.push_back(file);
    }
  }
  for (const KeptValue& value : old.keptValues) {
    if (staying.contains(text::foldCase(value.item))) keptValuesTakenOver_.push_back(value);
  }
  std::vector<std::string> keys = old.createdKeys;
  removeEmptyCreatedKeys(system_, keys);
  keysTakenOver_.insert(keysTakenOver_.end(), keys.begin(), keys.end());
  std::vector<std::string> folders = old.createdFolders;
  removeEmptyCreatedFolders(system_, folders);
  for (const std::string& folder : folders) {
    if (system_.folderExists(folder)) foldersTakenOver_.push_back(folder);
  }
}

std::string FinishStep::moveIntoKeptFilesFolder(const std::string& kept) {
  const std::string folder = keptFilesFolderOf(state_);
  if (!system_.folderExists(folder) && !createNotedFolder(system_, folder, state_.createdFolders)) {
    return kept;
  }
  const std::string name = kept.substr(kept.rfind('\\') + 1);
  std::string target = folder + name;
  for (int number = 1; system_.fileExists(target) || system_.folderExists(target); ++number) {
    target = folder + std::to_string(number) + "-" + name;
  }
  if (system_.moveFile(kept, target)) return target;
  // The copy stays where the earlier installation kept it, and this installation's list names it
  // there, so the removal still puts it back; the author's folder of it stays until then.
  ui_.showMessage("Не удалось перенести сохраненную копию «" + kept + "» в «" + target +
                      "», она остается на прежнем месте.",
                  "Ошибка", MessageIcon::Error);
  return kept;
}

void FinishStep::rollBackAfterFailure() {
  // The earlier installation's kept files go back where its list names them.
  bool keptBack = true;
  for (auto moved = movedKept_.rbegin(); moved != movedKept_.rend(); ++moved) {
    keptBack = system_.moveFile(moved->second, moved->first) && keptBack;
  }
  const bool asBefore = rollBackInstallation(system_, ui_, state_) && keptBack;
  state_.failure = InstallFailure{*failure_, asBefore};
  ui_.showMessage(failureMessage(*state_.failure), "Ошибка", MessageIcon::Error);
  ui_.endProgram();
}

void FinishStep::addLog(const std::string& line) {
  state_.installLog.push_back(line);
  ui_.addMemoLine(Memo::installLog, line);
  // A silent run installs all or nothing: the first failure undoes the installation.
  if (state_.stopAtFirstFailure && !failure_ && isErrorLine(line)) {
    failure_ = "Не удалось установить «" + line.substr(line.find(kErrorMark) + kErrorMark.size()) + "»";
  }
}

void FinishStep::addOwnItem(const std::string& line) {
  ownItems_.push_back(line);
  addLog(line);
}

}  // namespace qm::setup
