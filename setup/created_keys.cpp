/*
 * Finds out which registry keys a write creates, records them as text lines and later deletes
 * those left empty. Once a value is written, a new key looks like an old one, so the missing
 * levels must be collected before the write and passed to the noting step after it. The caller
 * owns the list of lines, and removal parses each line back into root and path.
 */
#include "setup/created_keys.h"

#include <algorithm>

#include "base/text.h"
#include "setup/setup_helpers.h"

namespace qm::setup {
namespace {

struct NotedKey {
  platform::RegistryRoot root = platform::RegistryRoot::CurrentUser;
  std::string path;
  std::size_t levels = 0;
};

std::optional<NotedKey> notedKeyOf(const std::string& line) {
  const std::size_t separator = line.find('\\');
  if (separator == std::string::npos) return std::nullopt;
  const std::optional<platform::RegistryRoot> root = rootNamed(line.substr(0, separator));
  std::string path = line.substr(separator + 1);
  while (path.ends_with('\\')) path.pop_back();
  // A line that cannot be split into a known root and a path yields nothing, and removal then
  // leaves it alone.
  if (!root || path.empty() || path.starts_with('\\')) return std::nullopt;
  // Software\Vendor\App has two separators and so three levels; the trailing ones were cut above
  // so that they do not count.
  return NotedKey{*root, path, static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) + 1};
}

}  // namespace

std::vector<std::string> missingKeyLevels(platform::System& system, platform::RegistryRoot root,
                                          const std::string& keyPath) {
  std::vector<std::string> levels;
  // Software\Vendor gives "Software", then, once no separator is left, the whole path.
  for (std::size_t separator = keyPath.find('\\'); ; separator = keyPath.find('\\', separator + 1)) {
    const std::string level = keyPath.substr(0, separator);
    // A leading, doubled or trailing "\" would otherwise add an empty level or the same key twice.
    if (!level.empty() && !level.ends_with('\\')) levels.push_back(level);
    if (separator == std::string::npos) break;
  }
  // The levels that exist come first: the first missing one decides.
  std::size_t firstMissing = levels.size();
  while (firstMissing > 0 && !system.keyExists(root, levels[firstMissing - 1])) --firstMissing;
  return std::vector<std::string>(levels.begin() + static_cast<std::ptrdiff_t>(firstMissing),
                                  levels.end());
}

void noteCreatedKeys(platform::System& system, platform::RegistryRoot root,
                     const std::vector<std::string>& levels, std::vector<std::string>& createdKeys) {
  for (const std::string& level : levels) {
    // The levels run from the shortest, and a key cannot exist without its parent, so none after
    // this one exists either.
    if (!system.keyExists(root, level)) break;
    const std::string noted = rootName(root) + "\\" + level;
    const bool known = std::any_of(createdKeys.begin(), createdKeys.end(), [&noted](const std::string& key) {
      return text::equalsIgnoreCase(key, noted);
    });
    if (!known) createdKeys.push_back(noted);
  }
}

void removeEmptyCreatedKeys(platform::System& system, std::vector<std::string>& createdKeys) {
  // The deepest first, whatever order the list holds them in.
  std::vector<std::size_t> order(createdKeys.size());
  // Indexes are sorted instead of the lines, so the lines that stay keep their order.
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::vector<std::optional<NotedKey>> keys;
  for (const std::string& line : createdKeys) keys.push_back(notedKeyOf(line));
  // Deleting Software\Vendor\App first can leave Software\Vendor empty for its own turn.
  // Unreadable lines count as level 0 and come last.
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
    return (keys[a] ? keys[a]->levels : 0) > (keys[b] ? keys[b]->levels : 0);
  });
  std::vector<bool> gone(createdKeys.size(), false);
  for (const std::size_t index : order) {
    const std::optional<NotedKey>& key = keys[index];
    // Skipped lines are not marked as gone, so they stay in the list.
    if (!key || key->levels < 2) continue;
    gone[index] = system.deleteEmptyKey(key->root, key->path);
  }
  std::vector<std::string> staying;
  for (std::size_t index = 0; index < createdKeys.size(); ++index) {
    if (!gone[index]) staying.push_back(createdKeys[index]);
  }
  createdKeys = std::move(staying);
}

}  // namespace qm::setup
