#pragma once
// The installation's entry in the system's list of installed programs ("Programs and Features",
// "Apps & features"), which lets the user remove it from there: a key below
// Software\Microsoft\Windows\CurrentVersion\Uninstall, in HKEY_LOCAL_MACHINE for every user when
// the setup program has administrator rights, otherwise in the user's own HKEY_CURRENT_USER.
// The key is named after the vendor and the program, not the version, so installing the same
// product again replaces its entry. The entry is an item of the removal list like any value.

#include <cstdint>
#include <string>
#include <string_view>

#include <optional>
#include <vector>

#include "base/sha256.h"
#include "package/installation_settings.h"
#include "platform/system.h"

namespace qm::setup {

inline constexpr std::string_view kUninstallEntriesKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct AppsEntry {
  std::string keyName;
  std::string displayName;     // program name and version
  std::string displayVersion;  // empty values are not written
  std::string publisher;
  std::string siteAddress;
  // The folder that holds the uninstaller, as the system's list expects.
  std::string installLocation;
  // The installation folder as the user chose it: where an installation of the same product
  // later starts.
  std::string installFolder;
  std::string uninstallCommand;       // the uninstaller's quoted path
  std::string quietUninstallCommand;  // the same followed by "/S"
  std::string iconFile;
  std::uint32_t estimatedSizeKib = 0;
  friend bool operator==(const AppsEntry&, const AppsEntry&) = default;
};

// The entry for an installation: the settings as the welcome step left them, the installation
// folder (with or without its last "\"), the uninstaller's path (whose folder is the entry's
// location), the file whose icon the list shows, and the package's size in bytes (rounded up to
// whole KiB).
AppsEntry appsEntryFor(const package::InstallationSettings& settings,
                       const std::string& installFolder, const std::string& uninstaller,
                       const std::string& iconFile, std::uint64_t totalSize);

// The name of the entry's key: vendor and program, the same for every version of the product.
std::string appsEntryKeyName(const package::InstallationSettings& settings);
// Where this run enters installations: HKEY_LOCAL_MACHINE with administrator rights, otherwise
// HKEY_CURRENT_USER.
platform::RegistryRoot appsEntryRoot(platform::System& system);

// The value of the entry that holds the installation folder.
inline constexpr std::string_view kInstallFolderValue = "QuillmakerInstallFolder";

// Writes the entry below the root, deleting a former entry of the same key first. Answers the
// removal list's line for the whole key; an error line instead when a value could not be
// written, and then nothing of the entry is left.
std::string registerAppsEntry(platform::System& system, platform::RegistryRoot root,
                              const AppsEntry& entry);

// The value of the entry that holds the SHA-256 of the installation's removal list, kept current
// whenever the list is written: a removal acts only on the list its installation wrote.
inline constexpr std::string_view kRemovalListDigestValue = "RemovalListSha256";

// An installation's entry: its root and its key below the root.
struct AppsEntryKey {
  platform::RegistryRoot root = platform::RegistryRoot::CurrentUser;
  std::string keyPath;
  friend bool operator==(const AppsEntryKey&, const AppsEntryKey&) = default;
};

// The entry key of the product for this run (appsEntryRoot, appsEntryKeyName).
AppsEntryKey appsEntryKeyFor(platform::System& system, const package::InstallationSettings& settings);
// Its whole-key line in a removal list.
std::string appsEntryLine(const AppsEntryKey& entry);

// An entry as it was before an installation wrote it, to be put back when the installation is
// rolled back: the values an entry of this program holds, in their stored form.
struct AppsEntrySnapshot {
  AppsEntryKey entry;
  bool existed = false;
  std::vector<std::pair<std::string, platform::StoredValue>> values;
};
AppsEntrySnapshot snapshotAppsEntry(platform::System& system, const AppsEntryKey& entry);
// Deletes the entry and writes the snapshot's values again; true when it is as it was.
bool restoreAppsEntry(platform::System& system, const AppsEntrySnapshot& snapshot);

// Records the list's digest in the entry; false when it cannot be written.
bool recordRemovalListDigest(platform::System& system, const AppsEntryKey& entry,
                             const Sha256Digest& digest);

// The uninstaller's own entry, found through the whole-key lines of its list (among the log lines
// or the uninstaller's own items): the one below the list of installed programs whose
// UninstallString starts the uninstaller (compared without regard to letter case) and which
// holds a list digest. Nothing when no line leads to one.
std::optional<AppsEntryKey> findOwnAppsEntry(platform::System& system,
                                             const std::vector<std::string>& listLines,
                                             const std::string& uninstaller,
                                             const std::vector<std::string>& ownItems = {});

// Whether the list's digest is the one the entry holds.
bool removalListMatchesEntry(platform::System& system, const AppsEntryKey& entry,
                             const Sha256Digest& digest);

}  // namespace qm::setup
