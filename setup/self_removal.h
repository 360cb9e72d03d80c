#pragma once
// The last part of a removal that left nothing of its installation: the uninstaller's own file,
// which no running program can delete, and the folders the installation made that hold it. The
// Windows layer starts a copy of the program from a new folder in the temporary folder, which
// waits until the uninstaller has ended and then does this (setup/win32/self_removal.h).

#include "platform/system.h"
#include "setup/setup_state.h"

namespace qm::setup {

// Deletes the program's file (and the uninstaller's other files that the removal could not) and
// removes the folders that are empty then, the deepest first;
// what cannot go now (a file still held) is left to the next restart where the run may ask for
// that. True when nothing is left now.
bool completeSelfRemoval(platform::System& system, const SelfRemoval& removal);

}  // namespace qm::setup
