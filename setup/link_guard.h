#pragma once
// Links on the way. A link (a symbolic link, a junction, a mount point) planted in a folder that
// an installation writes, or in the folders of an installation that is removed, would lead the
// program to write or delete outside them, with whatever rights it runs with. A path whose
// folders pass through one is refused, never followed; a link standing at the path's own name is
// handled by the system layer (a write refuses it, a deletion takes the link itself away).
//
// The answers are remembered by folder: the thousands of files of one folder cost one look at
// each of its levels.

#include <string>
#include <unordered_map>

#include "platform/system.h"

namespace qm::setup {

class LinkGuard {
 public:
  explicit LinkGuard(platform::System& system) : system_(system) {}

  // Whether a folder above the path's last name, from the drive's root down, is a link.
  bool leadsThroughLink(const std::string& path);

 private:
  bool isLinkFolder(const std::string& folder);

  platform::System& system_;
  std::unordered_map<std::string, bool> folders_;  // by folded path
};

}  // namespace qm::setup
