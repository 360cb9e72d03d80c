#include "setup/apps_entry.h"

#include <algorithm>
#include <limits>

#include "base/text.h"
#include "setup/command_line.h"
#include "setup/install_log.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

using package::Setting;

std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The folder as the system's list shows folders: without its last "\", unless it is a drive's
// root.
std::string folderWithoutSeparator(std::string folder) {
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::uint32_t kibibytesOf(std::uint64_t bytes) {
  const std::uint64_t kibibytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(kibibytes, std::numeric_limits<std::uint32_t>::max()));
}

// Every value an entry of this program may hold.
constexpr std::string_view kEntryValueNames[] = {
    "DisplayName",     "DisplayVersion",       "Publisher",   "URLInfoAbout",
    "InstallLocation", "UninstallString",      "QuietUninstallString",
    "DisplayIcon",     "EstimatedSize",        "NoModify",    "NoRepair",
    kRemovalListDigestValue, kInstallFolderValue};

}  // namespace

// A key name may hold any character but "\", which would make it a path of keys.
std::string appsEntryKeyName(const package::InstallationSettings& settings) {
  std::string name = trimmed(settings[Setting::Vendor] + " " + settings[Setting::ProgramName]);
  std::replace(name.begin(), name.end(), '\\', '-');
  return name.empty() ? std::string("Quillmaker") : name;
}

platform::RegistryRoot appsEntryRoot(platform::System& system) {
  return system.hasAdministratorRights() ? platform::RegistryRoot::LocalMachine
                                         : platform::RegistryRoot::CurrentUser;
}

AppsEntryKey appsEntryKeyFor(platform::System& system, const package::InstallationSettings& settings) {
  return {appsEntryRoot(system), std::string(kUninstallEntriesKey) + "\\" + appsEntryKeyName(settings)};
}

std::string appsEntryLine(const AppsEntryKey& entry) {
  return wholeKeyLine(rootName(entry.root), entry.keyPath);
}

AppsEntrySnapshot snapshotAppsEntry(platform::System& system, const AppsEntryKey& entry) {
  AppsEntrySnapshot snapshot;
  snapshot.entry = entry;
  snapshot.existed = system.keyExists(entry.root, entry.keyPath);
  if (!snapshot.existed) return snapshot;
  // Every value the entry holds; where they cannot be listed, those this program writes.
  std::vector<std::string> names(std::begin(kEntryValueNames), std::end(kEntryValueNames));
  if (std::optional<std::vector<std::string>> listed = system.valueNames(entry.root, entry.keyPath)) {
    names = std::move(*listed);
  }
  for (const std::string& name : names) {
    if (std::optional<platform::StoredValue> value = system.readStoredValue(entry.root, entry.keyPath, name)) {
      snapshot.values.emplace_back(name, std::move(*value));
    }
  }
  return snapshot;
}

bool restoreAppsEntry(platform::System& system, const AppsEntrySnapshot& snapshot) {
  const AppsEntryKey& entry = snapshot.entry;
  if (!system.deleteKey(entry.root, entry.keyPath)) return false;
  if (!snapshot.existed) return true;
  bool restored = system.openKey(entry.root, entry.keyPath, platform::KeyAccess::Write, true);
  for (const auto& [name, value] : snapshot.values) {
    restored = system.writeStoredValue(entry.root, entry.keyPath, name, value) && restored;
  }
  return restored;
}

AppsEntry appsEntryFor(const package::InstallationSettings& settings,
                       const std::string& installFolder, const std::string& uninstaller,
                       const std::string& iconFile, std::uint64_t totalSize) {
  AppsEntry entry;
  entry.keyName = appsEntryKeyName(settings);
  entry.displayName =
      trimmed(settings[Setting::ProgramName] + " " + settings[Setting::ProgramVersion]);
  entry.displayVersion = settings[Setting::ProgramVersion];
  entry.publisher = settings[Setting::Vendor];
  entry.siteAddress = settings[Setting::WebSite];
  entry.installLocation = folderWithoutSeparator(uninstaller.substr(0, uninstaller.rfind('\\') + 1));
  entry.installFolder = folderWithoutSeparator(installFolder);
  entry.uninstallCommand = "\"" + uninstaller + "\"";
  entry.quietUninstallCommand = entry.uninstallCommand + " " + std::string(kSilentSwitch);
  entry.iconFile = iconFile;
  entry.estimatedSizeKib = kibibytesOf(totalSize);
  return entry;
}

std::string registerAppsEntry(platform::System& system, platform::RegistryRoot root,
                              const AppsEntry& entry) {
  const std::string key = std::string(kUninstallEntriesKey) + "\\" + entry.keyName;
  const std::string line = wholeKeyLine(rootName(root), key);
  // A former installation's values that this one no longer has must not stay behind.
  system.deleteKey(root, key);
  const std::pair<const char*, const std::string*> texts[] = {
      {"DisplayName", &entry.displayName},       {"DisplayVersion", &entry.displayVersion},
      {"Publisher", &entry.publisher},           {"URLInfoAbout", &entry.siteAddress},
      {"InstallLocation", &entry.installLocation}, {"UninstallString", &entry.uninstallCommand},
      {"QuietUninstallString", &entry.quietUninstallCommand}, {"DisplayIcon", &entry.iconFile},
      {kInstallFolderValue.data(), &entry.installFolder},
  };
  bool written = true;
  for (const auto& [name, value] : texts) {
    if (!value->empty()) written = system.writeString(root, key, name, *value) && written;
  }
  written = system.writeDword(root, key, "EstimatedSize", entry.estimatedSizeKib) && written;
  written = system.writeDword(root, key, "NoModify", 1) && written;
  written = system.writeDword(root, key, "NoRepair", 1) && written;
  if (written) return line;
  // Half an entry would show a program that cannot be removed from the list.
  system.deleteKey(root, key);
  return errorLine(line);
}

bool recordRemovalListDigest(platform::System& system, const AppsEntryKey& entry,
                             const Sha256Digest& digest) {
  return system.writeString(entry.root, entry.keyPath, std::string(kRemovalListDigestValue),
                            hexText(digest));
}

std::optional<AppsEntryKey> findOwnAppsEntry(platform::System& system,
                                             const std::vector<std::string>& listLines,
                                             const std::string& uninstaller,
                                             const std::vector<std::string>& ownItems) {
  const std::string entriesPrefix = std::string(kUninstallEntriesKey) + "\\";
  const std::string command = "\"" + uninstaller + "\"";
  std::vector<std::string> lines = ownItems;
  lines.insert(lines.end(), listLines.begin(), listLines.end());
  for (const std::string& line : lines) {
    if (!isRegistryLine(line) || !isWholeKeyLine(line)) continue;
    const RegistryLineParts parts = splitRegistryLine(line);
    const std::optional<platform::RegistryRoot> root = rootNamed(parts.rootName);
    std::string keyPath = parts.subkeyPath;
    while (keyPath.ends_with('\\')) keyPath.pop_back();
    if (!root || keyPath.size() <= entriesPrefix.size() ||
        !text::equalsIgnoreCase(keyPath.substr(0, entriesPrefix.size()), entriesPrefix) ||
        keyPath.find('\\', entriesPrefix.size()) != std::string::npos) {
      continue;
    }
    const std::optional<std::string> started = system.readString(*root, keyPath, "UninstallString");
    if (!started || !text::equalsIgnoreCase(*started, command)) continue;
    if (!system.valueExists(*root, keyPath, std::string(kRemovalListDigestValue))) continue;
    return AppsEntryKey{*root, keyPath};
  }
  return std::nullopt;
}

bool removalListMatchesEntry(platform::System& system, const AppsEntryKey& entry,
                             const Sha256Digest& digest) {
  const std::optional<std::string> recorded =
      system.readString(entry.root, entry.keyPath, std::string(kRemovalListDigestValue));
  const std::optional<Sha256Digest> expected = recorded ? digestFromHex(*recorded) : std::nullopt;
  return expected && *expected == digest;
}

}  // namespace qm::setup
