/*
 * Builds whole-file reading and writing, tree removal and path joining on the operations of the
 * System passed in, keeping no state between calls. Tree removal forms each child path with
 * joinPath and calls itself for subfolders. Failures come back as return values.
 */
#include "platform/system.h"

namespace qm::platform {

const char* registryRootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
      return "HKEY_USERS";
    case RegistryRoot::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
  }
  // Reached only by a value outside the enumerators; the caller still gets a valid string.
  return "";
}

std::optional<std::string> readWholeFile(System& system, const std::string& path) {
  std::unique_ptr<ByteReader> reader = system.openForReading(path);
  if (!reader) return std::nullopt;
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const std::int64_t count = reader->read(buffer, sizeof buffer);
    // A failure midway drops what was already read, so a caller never mistakes part of a file for
    // the whole.
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

bool writeWholeFile(System& system, const std::string& path, const std::string& content) {
  std::unique_ptr<ByteWriter> writer = system.openForWriting(path);
  if (!writer) return false;
  const auto size = static_cast<std::int64_t>(content.size());
  // Opening has already emptied the file, so empty content needs no write. A short write counts as
  // failure and leaves the partial file behind.
  return size == 0 || writer->write(content.data(), size) == size;
}

bool removeFolderTree(System& system, const std::string& folder) {
  // Checked before listing, which could show the target's entries. isLink does not tell a folder
  // link from a file link, so both deletions are tried.
  if (system.isLink(folder)) return system.deleteFolder(folder) || system.deleteFile(folder);
  if (const auto entries = system.listFolder(folder)) {
    for (const FolderEntry& entry : *entries) {
      const std::string path = joinPath(folder, entry.name);
      if (system.isLink(path)) {
        if (!system.deleteFolder(path)) system.deleteFile(path);
        continue;
      }
      if (const auto attributes = system.attributes(path); attributes && attributes->readOnly) {
        // Clears the hidden and system marks too.
        system.setAttributes(path, FileAttributes{});
      }
      if (entry.isFolder) {
        removeFolderTree(system, path);
      } else {
        system.deleteFile(path);
      }
    }
  }
  if (const auto attributes = system.attributes(folder); attributes && attributes->readOnly) {
    system.setAttributes(folder, FileAttributes{});
  }
  system.deleteFolder(folder);
  // Failed deletions inside are not reported one by one: an entry left behind keeps its folder
  // from being deleted, which shows here.
  return !system.folderExists(folder);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // A drive root already ends in the separator: "C:\" and "a" give "C:\a".
  if (folder.back() == '\\') return folder + name;
  return folder + "\\" + name;
}

}  // namespace qm::platform
