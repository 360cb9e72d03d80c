#pragma once
// The setup program's helpers over the platform: one registry value at a time, shortcuts, the
// removal of empty folders and the Windows version test. None of them throws; each reports
// through its result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/installation_settings.h"
#include "package/shortcut_entry.h"
#include "platform/system.h"
#include "setup/folder_tokens.h"

namespace qm::setup {

using platform::RegistryRoot;
using platform::System;

// --- Root names -------------------------------------------------------------------------------

// The root chosen by the key lines read so far. Empty before any line named a known root: every
// registry helper then fails as on a null key handle (writes false, reads empty or 0).
using ChosenRoot = std::optional<RegistryRoot>;

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
// "HKEY_CURRENT_CONFIG", compared exactly (letter case counts); nothing for any other name.
std::optional<RegistryRoot> rootNamed(std::string_view name);
// The root after a key line: a known name chooses its root, an unknown one keeps the previous.
ChosenRoot chooseRoot(ChosenRoot previous, std::string_view name);
std::string rootName(RegistryRoot root);

// --- Registry helpers -------------------------------------------------------------------------
// Subkey paths are relative to the root, without leading or trailing "\".

// Writes a REG_SZ value, creating the key with all missing levels; true when written.
bool writeRegistryString(System& system, ChosenRoot root, const std::string& subkey,
                         const std::string& valueName, const std::string& data);
// Writes a REG_DWORD value (the number's 32 bits), creating the key; true when written.
bool writeRegistryDword(System& system, ChosenRoot root, const std::string& subkey,
                        const std::string& valueName, std::int32_t data);
// A string or expandable-string value (unexpanded); "" when missing, of another type or
// unreadable. The key is opened for reading only.
std::string readRegistryString(System& system, ChosenRoot root, const std::string& subkey,
                               const std::string& valueName);
// A DWORD value as a signed number; 0 when missing, of another type or unreadable.
std::int32_t readRegistryDword(System& system, ChosenRoot root, const std::string& subkey,
                               const std::string& valueName);
bool registryValueExists(System& system, ChosenRoot root, const std::string& subkey,
                         const std::string& valueName);
// Deletes the value when the key can be opened; never creates the key. Ask registryValueExists
// whether it went.
void deleteRegistryValue(System& system, ChosenRoot root, const std::string& subkey,
                         const std::string& valueName);

// The machine's folders for the folder tokens: the Windows and system folders (asked once) and
// the Shell Folders values read with readRegistryString.
SystemFolders systemFoldersOf(System& system);

// --- Shortcuts --------------------------------------------------------------------------------

// What an installation does around every file it writes (replaced_items.h): before, a file that
// is there is kept; after, a file not written in full goes and the kept one comes back.
class WriteGuard {
 public:
  virtual ~WriteGuard() = default;
  // False when the file must not be written.
  virtual bool beforeWriting(const std::string& path) = 0;
  virtual bool afterWriting(const std::string& path, bool written) = 0;
};

enum class LinkResult {
  Created,
  // The shortcut's folder did not exist and could not be created: nothing was written.
  FolderUnavailable,
  // The shell wrote no shortcut file.
  NotSaved,
  // The system offers no shell link object at all.
  ShellLinkUnavailable,
};

// Writes one shortcut file `folder\name` (".lnk" added unless the name ends with exactly
// ".lnk"), creating the folder level by level when it is missing. The shortcut's working folder
// is the target's folder; nothing but target, arguments, working folder and description is set.
// The folders made on the way are noted in `createdFolders` when it is given; `guard`, when
// given, is asked before the file is written and told after (NotSaved when it refuses).
LinkResult createShortcut(System& system, const std::string& target, const std::string& name,
                          const std::string& folder, const std::string& arguments,
                          const std::string& description,
                          std::vector<std::string>* createdFolders = nullptr,
                          WriteGuard* guard = nullptr);

// The fields of an encoded shortcut entry (package/shortcut_entry.h).
using package::ShortcutEntry;
using package::splitShortcutEntry;

struct EntryShortcutResult {
  LinkResult result = LinkResult::Created;
  // The install log line: the shortcut file's path; "Ошибка:" and the entry's remainder when
  // the folder could not be made; "Ошибка:" and the shortcut file's path when no file was written.
  std::string logLine;
};

// Makes the shortcut of an encoded entry. Its folder and target are resolved: with a "%"
// anywhere through resolveFolderTokens, otherwise behind `installFolder` (which ends with "\"). The
// folders made on the way are noted in `createdFolders`, and the file passes `guard`, when given.
EntryShortcutResult createEntryShortcut(System& system, const SystemFolders& folders, const std::string& installFolder,
                                        std::string_view entry, std::vector<std::string>* createdFolders = nullptr,
                                        WriteGuard* guard = nullptr);

// --- Folders and version ----------------------------------------------------------------------

// Removes the empty folders below `folder`, deepest first, then `folder` itself when it has
// become empty. Files are never deleted; the read-only mark of every file and folder met is
// cleared. Failures are ignored. A cancel and the removal do not use it: they take away only the
// folders an installation made (created_folders.h).
void removeEmptyFolders(System& system, const std::string& folder);

// Whether the flag accepts the running Windows (package::flagAcceptsWindows); false for every
// flag that names no system.
bool windowsMatchesFlag(System& system, package::Flag flag);

}  // namespace qm::setup
