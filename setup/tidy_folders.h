#pragma once
// After a cancel or a removal has deleted files, the folders they lay in are tidied with
// removedirs: their empty subfolders go, and the folder itself when it became empty.

#include <string>
#include <vector>

#include "platform/system.h"

namespace qm::setup {

// Adds the folder to the list unless an equal text is already in it.
void noteFolder(std::vector<std::string>& folders, const std::string& folder);

// removedirs on each folder, in order. A drive's root ("C:", "C:\") or an empty path is never
// walked: removedirs would go through the whole drive, clearing the read-only mark of every file
// and removing every empty folder on it, for one file that lay in the root. Nor is a folder of
// the system that a folder token stands for (the desktop, the start menu, Program Files, the
// Windows folder...), or a folder above one: a shortcut on the desktop would otherwise take the
// user's empty folders on the desktop with it, and the desktop itself once it is empty.
void tidyFolders(platform::System& system, const std::vector<std::string>& folders);

}  // namespace qm::setup
