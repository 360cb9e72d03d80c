/*
 * Gives the setup steps their common operations on the registry, shortcuts and folders, on top of
 * platform::System. The registry helpers take a root that may be unset and then do nothing or
 * answer with an empty result, so callers need not check it first. createEntryShortcut turns a
 * package entry into real paths and hands them to createShortcut, which writes the link between
 * the guard's two calls. Folders made on the way are noted when the caller passes a list for them.
 */
#include "setup/setup_helpers.h"

#include <array>
#include <utility>

#include "base/text.h"
#include "base/windows_path.h"
#include "setup/created_folders.h"

namespace qm::setup {
namespace {

using platform::FileAttributes;
using platform::FolderEntry;

constexpr std::array<std::pair<std::string_view, RegistryRoot>, 5> kRootNames = {{
    {"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
    {"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
    {"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
    {"HKEY_USERS", RegistryRoot::Users},
    {"HKEY_CURRENT_CONFIG", RegistryRoot::CurrentConfig},
}};

// Starts the text of every failed shortcut entry, where a successful one gives the path.
constexpr std::string_view kErrorPrefix = "Ошибка:";

}  // namespace

// --- Root names -------------------------------------------------------------------------------

std::optional<RegistryRoot> rootNamed(std::string_view name) {
  for (const auto& [rootText, root] : kRootNames) {
    // The comparison is exact, letter case included: "hkey_users" names no root.
    if (name == rootText) return root;
  }
  return std::nullopt;
}

ChosenRoot chooseRoot(ChosenRoot previous, std::string_view name) {
  const std::optional<RegistryRoot> named = rootNamed(name);
  // An unknown name keeps the previous root, which is unset if no name has matched yet. A caller
  // walking several lines passes the last answer in again, as the roll-back does.
  return named ? named : previous;
}

std::string rootName(RegistryRoot root) { return platform::registryRootName(root); }

// --- Registry helpers -------------------------------------------------------------------------

bool writeRegistryString(System& system, ChosenRoot root, const std::string& subkey,
                         const std::string& valueName, const std::string& data) {
  // False stands both for an unset root and for a failed write.
  return root && system.writeString(*root, subkey, valueName, data);
}

bool writeRegistryDword(System& system, ChosenRoot root, const std::string& subkey,
                        const std::string& valueName, std::int32_t data) {
  // The cast keeps the bits: -1 is stored as 0xFFFFFFFF, and readRegistryDword turns it back into
  // -1.
  return root && system.writeDword(*root, subkey, valueName, static_cast<std::uint32_t>(data));
}

std::string readRegistryString(System& system, ChosenRoot root, const std::string& subkey,
                               const std::string& valueName) {
  if (!root) return {};
  // A missing value and an empty one both come back as an empty string; registryValueExists tells
  // them apart.
  return system.readString(*root, subkey, valueName).value_or(std::string());
}

std::int32_t readRegistryDword(System& system, ChosenRoot root, const std::string& subkey,
                               const std::string& valueName) {
  if (!root) return 0;
  // Zero is also the answer for a missing value, so it does not prove that one is stored.
  return static_cast<std::int32_t>(system.readDword(*root, subkey, valueName).value_or(0));
}

bool registryValueExists(System& system, ChosenRoot root, const std::string& subkey,
                         const std::string& valueName) {
  return root && system.valueExists(*root, subkey, valueName);
}

void deleteRegistryValue(System& system, ChosenRoot root, const std::string& subkey,
                         const std::string& valueName) {
  if (root) system.deleteValue(*root, subkey, valueName);
}

SystemFolders systemFoldersOf(System& system) {
  SystemFolders folders;
  folders.windowsFolder = system.windowsFolder();
  folders.systemFolder = system.systemFolder();
  // The shell folder is looked up at each call, not here. The function holds a reference to the
  // system, which must outlive the returned SystemFolders.
  folders.shellFolder = [&system](RegistryRoot root, const std::string& name) {
    return readRegistryString(system, root, std::string(kShellFoldersKey), name);
  };
  return folders;
}

// --- Shortcuts --------------------------------------------------------------------------------

LinkResult createShortcut(System& system, const std::string& target, const std::string& name,
                          const std::string& folder, const std::string& arguments,
                          const std::string& description, std::vector<std::string>* createdFolders,
                          WriteGuard* guard) {
  if (!system.folderExists(folder) && createdFolders) {
    // The call's own answer is not used: what counts is whether the folder exists afterwards.
    createNotedFolder(system, folder, *createdFolders);
    if (!system.folderExists(folder)) return LinkResult::FolderUnavailable;
  } else if (!system.folderExists(folder)) {
    // From the drive down: every ancestor from the shortest to the longest, then the folder.
    const std::vector<paths::WindowsPath> levels =
        paths::WindowsPath::parse(folder).normalised().levels();
    // The last level is the folder itself, so the loop stops one short and leaves it to the call
    // below. A failed ancestor does not end the loop; the check after it decides.
    for (std::size_t level = 0; level + 1 < levels.size(); ++level) {
      const std::string ancestor = levels[level].text();
      if (!system.folderExists(ancestor)) system.createFolder(ancestor);
    }
    system.createFolder(folder);
    if (!system.folderExists(folder)) return LinkResult::FolderUnavailable;
  }

  platform::ShellLink link;
  link.target = target;
  link.arguments = arguments;
  // "C:\App\run.exe" gives "C:\App\", the separator included. Without a backslash, npos + 1 wraps
  // to 0 and the working folder is empty.
  link.workingFolder = target.substr(0, target.rfind('\\') + 1);
  link.description = description;

  std::string linkPath = paths::withTrailingSeparator(folder) + name;
  // "Tool" is saved as "Tool.lnk", while "Tool.lnk" keeps its name.
  if (text::lastCharacters(name, 4) != ".lnk") linkPath += ".lnk";

  // A refusal means that an existing file could not be moved aside, so the link is not written
  // over it. afterWriting is not called then, since nothing was begun.
  if (guard && !guard->beforeWriting(linkPath)) return LinkResult::NotSaved;
  LinkResult result = LinkResult::NotSaved;
  switch (system.createShellLink(link, linkPath)) {
    case platform::ShellLinkResult::Saved:
      result = LinkResult::Created;
      break;
    case platform::ShellLinkResult::NotSaved:
      result = LinkResult::NotSaved;
      break;
    case platform::ShellLinkResult::LinkObjectUnavailable:
      result = LinkResult::ShellLinkUnavailable;
      break;
  }
  // The guard must hear of failures too: that is when it deletes a partial link and brings the
  // replaced file back. Its answer does not change the result.
  if (guard) guard->afterWriting(linkPath, result == LinkResult::Created);
  return result;
}

EntryShortcutResult createEntryShortcut(System& system, const SystemFolders& folders, const std::string& installFolder,
                                        std::string_view entry, std::vector<std::string>* createdFolders,
                                        WriteGuard* guard) {
  const ShortcutEntry fields = splitShortcutEntry(entry);
  const std::string folder = placeProjectPath(fields.folder, folders, installFolder);
  const std::string target = placeProjectPath(fields.target, folders, installFolder);

  // The folder is made here first, so createShortcut normally finds it and goes straight to the
  // link. With a list, the new folders are noted for a later removal; without one, a single
  // createFolder call has to do.
  if (!system.folderExists(folder) &&
      !(createdFolders ? createNotedFolder(system, folder, *createdFolders)
                       : system.createFolder(folder))) {
    return {LinkResult::FolderUnavailable, std::string(kErrorPrefix) + fields.remainder};
  }
  const LinkResult result = createShortcut(system, target, fields.name, folder, fields.arguments,
                                           fields.description, createdFolders, guard);
  const std::string shortcutPath = paths::withTrailingSeparator(folder) + fields.name;
  if (result == LinkResult::Created) return {result, shortcutPath};
  // The shortcut was not written: say so, rather than listing a file that is not there.
  if (result == LinkResult::FolderUnavailable) {
    // A folder failure names the entry's remainder, while a link failure below names the
    // shortcut's path.
    return {result, std::string(kErrorPrefix) + fields.remainder};
  }
  return {result, std::string(kErrorPrefix) + shortcutPath};
}

// --- Folders and version ----------------------------------------------------------------------

void removeEmptyFolders(System& system, const std::string& folder) {
  // Subfolders are handled before the folder that holds them, so a tree of empty folders goes from
  // the bottom up. A folder that cannot be listed is still tried for deletion.
  if (const auto entries = system.listFolder(folder)) {
    for (const FolderEntry& entry : *entries) {
      const std::string path = platform::joinPath(folder, entry.name);
      const auto attributes = system.attributes(path);
      // Windows refuses to remove a read-only folder. Files are not deleted here, but a read-only
      // one loses its mark too, and the empty set clears the entry's other attributes as well.
      if (attributes && attributes->readOnly) system.setAttributes(path, FileAttributes{});
      if (entry.isFolder) removeEmptyFolders(system, path);
    }
  }
  // This relies on deleteFolder leaving a folder that still holds something; the result is not
  // reported.
  system.deleteFolder(folder);
}

bool windowsMatchesFlag(System& system, package::Flag flag) {
  const platform::OsVersion version = system.osVersion();
  // Which versions a flag accepts is decided in the package code; only major, minor and build are
  // handed over.
  return package::flagAcceptsWindows(flag, {version.major, version.minor, version.build});
}

}  // namespace qm::setup
