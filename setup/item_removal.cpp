#include "setup/item_removal.h"

#include "base/text.h"
#include "setup/install_log.h"

namespace qm::setup {
namespace {

const KeptFile* keptFileOf(const RemovalList& list, const std::string& path) {
  for (const KeptFile& file : list.keptFiles) {
    if (text::equalsIgnoreCase(file.original, path)) return &file;
  }
  return nullptr;
}

const KeptValue* keptValueOf(const RemovalList& list, const std::string& item) {
  for (const KeptValue& value : list.keptValues) {
    if (text::equalsIgnoreCase(value.item, item)) return &value;
  }
  return nullptr;
}

}  // namespace

std::optional<Sha256Digest> digestOfFile(platform::System& system, const std::string& path) {
  const std::unique_ptr<platform::ByteReader> reader = system.openForReading(path);
  if (!reader) return std::nullopt;
  Sha256 hash;
  std::string block(64 * 1024, '\0');
  for (;;) {
    const std::int64_t count = reader->read(block.data(), static_cast<std::int64_t>(block.size()));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    hash.update(block.data(), static_cast<std::size_t>(count));
  }
  return hash.finish();
}

ItemRemover::ItemRemover(platform::System& system, const RemovalList& list,
                         std::optional<AppsEntryKey> ownEntry)
    : system_(system), list_(list), ownEntry_(std::move(ownEntry)), links_(system) {}

ItemRemoval ItemRemover::remove(const std::string& item) {
  if (!lineCheck_) lineCheck_.emplace(systemFoldersOf(system_));
  if (std::optional<std::string> refusal = lineCheck_->refusal(item)) {
    return {ItemOutcome::refused, std::move(*refusal)};
  }
  return isRegistryLine(item) ? removeValue(item) : removeFile(item);
}

ItemRemoval ItemRemover::removeValue(const std::string& item) {
  const RegistryLineParts parts = splitRegistryLine(item);
  root_ = chooseRoot(root_, parts.rootName);
  if (isWholeKeyLine(item)) {
    std::string subkey = parts.subkeyPath;
    subkey.pop_back();
    // Only the installation's own entry is ever deleted whole.
    if (!ownEntry_ || !root_ || *root_ != ownEntry_->root ||
        !text::equalsIgnoreCase(subkey, ownEntry_->keyPath)) {
      return {ItemOutcome::refused, "не раздел записи этой установки"};
    }
    return {system_.deleteKey(*root_, subkey) ? ItemOutcome::removed : ItemOutcome::failed, {}};
  }
  const KeptValue* kept = keptValueOf(list_, item);
  // The user's own value back already (a removal before put it back, and could not write its
  // list anew): it stays.
  if (kept && root_ && system_.readStoredValue(*root_, parts.subkeyPath, parts.valueName) == kept->value) {
    return {ItemOutcome::restored, {}};
  }
  deleteRegistryValue(system_, root_, parts.subkeyPath, parts.valueName);
  if (kept && root_) {
    const bool back =
        system_.writeStoredValue(*root_, parts.subkeyPath, parts.valueName, kept->value) &&
        system_.readStoredValue(*root_, parts.subkeyPath, parts.valueName) == kept->value;
    return {back ? ItemOutcome::restored : ItemOutcome::failed, {}};
  }
  // A value whose key is gone counts as removed.
  return {registryValueExists(system_, root_, parts.subkeyPath, parts.valueName) ? ItemOutcome::failed
                                                                                : ItemOutcome::removed,
          {}};
}

ItemRemoval ItemRemover::removeFile(const std::string& item) {
  // Never through a link planted in the installation's folders since.
  if (links_.leadsThroughLink(item)) return {ItemOutcome::refused, "путь проходит через ссылку"};
  // The user's own file back already (a removal before put it back, and could not write its list
  // anew): it stays.
  if (const KeptFile* kept = keptFileOf(list_, item);
      kept && !system_.fileExists(kept->kept) && digestOfFile(system_, item) == kept->digest) {
    return {ItemOutcome::restored, {}};
  }
  if (!system_.deleteFile(item) && system_.fileExists(item)) {
    // The installation wrote the file without marks; one set since does not keep it.
    const std::optional<platform::FileAttributes> marks = system_.attributes(item);
    if (!marks || !marks->readOnly || !system_.setAttributes(item, platform::FileAttributes{}) ||
        !system_.deleteFile(item)) {
      if (marks && marks->readOnly && system_.fileExists(item)) system_.setAttributes(item, *marks);
      return {ItemOutcome::failed, {}};
    }
  }
  // A file that is gone already, deleted by the user say, is removed.
  return putBackKeptFile(item);
}

ItemRemoval ItemRemover::putBackKeptFile(const std::string& path) {
  const KeptFile* kept = keptFileOf(list_, path);
  if (!kept || !system_.fileExists(kept->kept)) return {ItemOutcome::removed, {}};
  // The keeping folder lies where others may write: only the bytes that were kept come back.
  if (digestOfFile(system_, kept->kept) != kept->digest) {
    return {ItemOutcome::removed, "прежний файл изменен после установки и не восстановлен"};
  }
  if (links_.leadsThroughLink(kept->kept) || !system_.moveFile(kept->kept, path)) {
    return {ItemOutcome::failed, "прежний файл не удалось восстановить"};
  }
  return {ItemOutcome::restored, {}};
}

}  // namespace qm::setup
