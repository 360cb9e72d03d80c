#pragma once
// The folders an installation made. The install step and the finish step know which levels of a
// folder were missing when they create it, and note exactly those; a cancel and the removal take
// away only noted folders, and only once they are empty. A folder that was there before (the
// Program Files folder, an installation folder the user already had, the desktop) is never
// removed, and nothing in it that the installation did not write is touched.
//
// Each folder is noted once, ending with "\", in the order of creation: a folder always comes
// after the folder that holds it.

#include <string>
#include <vector>

#include "platform/system.h"

namespace qm::setup {

// Creates the folder with all missing levels and notes every level that was missing before and
// exists afterwards (a creation that fails halfway notes what it made). True when the system
// reports the folder created.
bool createNotedFolder(platform::System& system, const std::string& folder,
                       std::vector<std::string>& createdFolders);

// Removes the noted folders that are empty, the deepest first, clearing their own read-only mark
// first. What stays (a folder that still holds something, or that the system refuses to remove)
// stays noted; what is gone is no longer noted. A folder that a removal may not act on
// (removal_line_check.h: a drive's root, a path that is not absolute, a folder of the system or
// one above it ...) is never removed, whatever the list says: the list of an uninstaller is a
// file anyone can edit.
void removeEmptyCreatedFolders(platform::System& system, std::vector<std::string>& createdFolders);

}  // namespace qm::setup
