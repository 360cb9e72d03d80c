/*
 * Looks up an earlier installation through its entry in the installed programs list and gathers
 * what a new run needs to take it over. The entry leads to the uninstaller, and the uninstaller's
 * folder to the removal list, which is accepted only when its digest matches the entry. A missing
 * or rejected list still gives a result, just without the list.
 */
#include "setup/earlier_installation.h"

#include "base/text.h"
#include "base/windows_path.h"
#include "setup/install_log.h"
#include "setup/text_lines.h"

namespace qm::setup {
namespace {

std::string unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

bool sameFolder(const std::string& first, const std::string& second) {
  // An unknown folder matches nothing, not even another unknown one.
  if (first.empty() || second.empty()) return false;
  return paths::WindowsPath::parse(first).withoutTrailingSeparator().sameAs(
      paths::WindowsPath::parse(second).withoutTrailingSeparator());
}

std::set<std::string> itemsOf(const RemovalList& list) {
  std::set<std::string> items;
  for (const std::string& line : list.logLines) {
    // Error lines name items that failed, so they are not counted as installed.
    if (!isErrorLine(line)) items.insert(text::foldCase(line));
  }
  for (const std::string& line : list.ownItems) items.insert(text::foldCase(line));
  return items;
}

std::optional<EarlierInstallation> findEarlierInstallation(platform::System& system,
                                                           const package::InstallationSettings& settings) {
  const AppsEntryKey entry = appsEntryKeyFor(system, settings);
  const std::optional<std::string> started = system.readString(entry.root, entry.keyPath, "UninstallString");
  // The uninstall command decides whether there is an earlier installation at all; the other
  // values may be missing.
  if (!started) return std::nullopt;
  EarlierInstallation earlier;
  earlier.entry = entry;
  earlier.uninstaller = unquoted(*started);
  // The setup's own value wins over InstallLocation; with neither, the folder stays empty.
  earlier.installFolder = system.readString(entry.root, entry.keyPath, std::string(kInstallFolderValue))
                              .value_or(system.readString(entry.root, entry.keyPath, "InstallLocation")
                                            .value_or(std::string()));
  // The length limit keeps the root "C:\" whole, since "C:" alone means the drive's current
  // folder.
  while (earlier.installFolder.size() > 3 && earlier.installFolder.ends_with('\\')) {
    earlier.installFolder.pop_back();
  }
  const std::size_t separator = earlier.uninstaller.rfind('\\');
  if (separator != std::string::npos) {
    const std::string listPath = earlier.uninstaller.substr(0, separator + 1) + std::string(kRemovalListName);
    try {
      RemovalList list = readRemovalList(system, listPath);
      // On a mismatch the list stays unset, so callers must test it before use.
      if (removalListMatchesEntry(system, entry, list.digest)) earlier.list = std::move(list);
    } catch (const TextFileError&) {
      // No list to take over: the entry alone is replaced.
    }
  }
  return earlier;
}

}  // namespace qm::setup
