/*
 * Keeps what an installation is about to write over and brings it back when the write fails or the
 * run is undone. A caller asks beforeWriting or beforeWritingValue first, writes only on true,
 * then reports the outcome to afterWriting, or calls valueNotWritten after a failure. The records
 * live in SetupState rather than in the keeper: placedFiles holds the case-folded paths the run
 * has dealt with, and replaced holds what was moved or read. That is how the roll-back reaches
 * them through putBackReplacedFiles and replacedValueOf.
 */
#include "setup/replaced_items.h"

#include <algorithm>

#include "base/text.h"
#include "base/windows_path.h"
#include "setup/created_folders.h"
#include "setup/install_log.h"
#include "setup/link_guard.h"

namespace qm::setup {
namespace {

using package::Flag;
using package::Setting;

bool namesADrive(const std::string& path) { return path.find(":\\") != std::string::npos; }

// "C:\App\a.txt" gives "a.txt"; a path without a backslash is its own name.
std::string nameOf(const std::string& path) {
  const std::size_t separator = path.rfind('\\');
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

bool leavesUninstaller(const SetupState& state) {
  return state.settings.has(Flag::Uninstall) && !state.settings[Setting::UninstallFolder].empty();
}

std::string uninstallFolderOf(const SetupState& state) {
  const std::string& folder = state.settings[Setting::UninstallFolder];
  // The two parts are joined as they stand, so one of them has to bring the separator: "C:\App\"
  // and "Uninstall" give "C:\App\Uninstall\".
  return paths::withTrailingSeparator(namesADrive(folder) ? folder : state.installFolder + folder);
}

std::string keptFilesFolderOf(const SetupState& state) {
  const std::string base = leavesUninstaller(state) ? uninstallFolderOf(state)
                                                    : paths::withTrailingSeparator(state.installFolder);
  return base + std::string(kKeptFilesFolderName) + "\\";
}

// Both references are held for the keeper's whole life, so the system and the state must outlive
// it.
ItemKeeper::ItemKeeper(platform::System& system, SetupState& state) : system_(system), state_(state) {}

bool ItemKeeper::madeByEarlierInstallation(const std::string& item) {
  // The set is built at the first question and reused. Without an earlier installation, or without
  // its list, it stays empty and every item counts as the user's.
  if (!earlierItems_) {
    earlierItems_.emplace();
    if (state_.earlier && state_.earlier->list) *earlierItems_ = itemsOf(*state_.earlier->list);
  }
  // Only the asked item is folded here, so the set must hold folded names already.
  return earlierItems_->contains(text::foldCase(item));
}

bool ItemKeeper::beforeWriting(const std::string& path) {
  const std::string key = text::foldCase(path);
  // What this run wrote is its own; what it replaced before is kept already.
  if (state_.placedFiles.contains(key)) return true;
  // A link standing at the name is never written through, nor taken for a file to keep.
  if (system_.isLink(path)) return false;
  // Nothing is recorded for a free name, which is how afterWriting later knows that there is no
  // old file to bring back.
  if (!system_.fileExists(path)) return true;
  const std::string folder = keptFilesFolderOf(state_);
  LinkGuard links(system_);
  // A link planted at the keeping folder, or above it, would carry the user's file elsewhere.
  if (links.leadsThroughLink(folder + "x")) return false;
  if (!system_.folderExists(folder) && !createNotedFolder(system_, folder, state_.createdFolders)) {
    return false;
  }
  // A name of its own, its number first so that two files of the same name never meet.
  std::size_t number = state_.replaced.files.size() + 1;
  std::string kept;
  do {
    // With two files kept already, "readme.txt" is tried as "3-readme.txt", then as "4-readme.txt"
    // if that name is taken by a file or a folder.
    kept = folder + std::to_string(number++) + "-" + nameOf(path);
  } while (system_.fileExists(kept) || system_.folderExists(kept));
  if (!system_.moveFile(path, kept)) {
    // A move that failed halfway across volumes leaves the file where it was.
    if (system_.fileExists(kept) && system_.fileExists(path)) system_.deleteFile(kept);
    return false;
  }
  // Recorded only after the move succeeded, so each record names a file that was really put in the
  // keeping folder.
  state_.replaced.files.push_back({path, kept, madeByEarlierInstallation(path)});
  // Marked before the new file exists: a second call for this path must not move the run's own
  // file away as if it were the user's.
  state_.placedFiles.insert(key);
  return true;
}

bool ItemKeeper::afterWriting(const std::string& path, bool written) {
  const std::string key = text::foldCase(path);
  if (written) {
    state_.placedFiles.insert(key);
    return true;
  }
  // The partial file has to go first, because the kept one returns to the same name. If it cannot
  // be deleted, the record stays for the roll-back to try again.
  if (system_.fileExists(path) && !system_.deleteFile(path)) return false;
  auto& files = state_.replaced.files;
  const auto replaced = std::find_if(files.begin(), files.end(), [&key](const ReplacedFile& file) {
    return text::foldCase(file.original) == key;
  });
  if (replaced == files.end()) {
    state_.placedFiles.erase(key);
    return true;
  }
  if (!system_.moveFile(replaced->kept, path)) return false;
  files.erase(replaced);
  // The old file stands there again, so the mark goes: a later write to this path must keep it
  // anew.
  state_.placedFiles.erase(key);
  return true;
}

bool ItemKeeper::beforeWritingValue(platform::RegistryRoot root, const std::string& subkey,
                                    const std::string& valueName, const std::string& item) {
  // The first value kept is the one from before the run; reading again would record what this run
  // wrote.
  if (replacedValueOf(state_, item)) return true;
  if (!system_.valueExists(root, subkey, valueName)) return true;
  std::optional<platform::StoredValue> value = system_.readStoredValue(root, subkey, valueName);
  if (!value) return false;
  state_.replaced.values.push_back({item, std::move(*value), madeByEarlierInstallation(item)});
  return true;
}

void ItemKeeper::valueNotWritten(platform::RegistryRoot root, const std::string& subkey,
                                 const std::string& valueName, const std::string& item) {
  if (const ReplacedValue* replaced = replacedValueOf(state_, item)) {
    // The record stays after the write-back, unlike a file's in afterWriting, so another attempt
    // at the same item still finds the original value.
    system_.writeStoredValue(root, subkey, valueName, replaced->value);
  } else {
    system_.deleteValue(root, subkey, valueName);
  }
}

const ReplacedValue* replacedValueOf(const SetupState& state, const std::string& item) {
  const std::string key = text::foldCase(item);
  for (const ReplacedValue& value : state.replaced.values) {
    // The pointer leads into the state's vector and holds only until values are added or erased.
    if (text::foldCase(value.item) == key) return &value;
  }
  return nullptr;
}

bool putBackReplacedFiles(platform::System& system, SetupState& state) {
  auto& files = state.replaced.files;
  // The latest first: a file replaced twice comes back as it was first.
  for (std::size_t index = files.size(); index-- > 0;) {
    // This refers into the vector, so the path must be used for placedFiles before the record is
    // erased. Walking from the end keeps the indexes still to come valid after an erase.
    const ReplacedFile& file = files[index];
    if (system.fileExists(file.original) || !system.moveFile(file.kept, file.original)) continue;
    state.placedFiles.erase(text::foldCase(file.original));
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return files.empty();
}

}  // namespace qm::setup
