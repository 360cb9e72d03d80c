/*
 * Walks down the folders of a path and stops at the first link, keeping the answers under
 * case-folded paths for as long as the guard lives.
 */
#include "setup/link_guard.h"

#include "base/text.h"

namespace qm::setup {

bool LinkGuard::isLinkFolder(const std::string& folder) {
  const std::string key = text::foldCase(folder);
  if (const auto known = folders_.find(key); known != folders_.end()) return known->second;
  const bool link = system_.isLink(folder);
  folders_.emplace(key, link);
  return link;
}

bool LinkGuard::leadsThroughLink(const std::string& path) {
  // Every level from the first below the root: "C:\a\b\c.txt" looks at "C:\a" and "C:\a\b".
  const std::size_t root = path.find('\\');
  if (root == std::string::npos) return false;
  for (std::size_t separator = path.find('\\', root + 1); separator != std::string::npos;
       separator = path.find('\\', separator + 1)) {
    const std::string level = path.substr(0, separator);
    // A doubled separator gives a level that ends with "\" and names no further folder: "C:\a\\b"
    // looks at "C:\a" once.
    if (level.empty() || level.back() == '\\') continue;
    if (isLinkFolder(level)) return true;
  }
  return false;
}

}  // namespace qm::setup
