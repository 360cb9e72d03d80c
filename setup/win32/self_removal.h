#pragma once
// An uninstaller that removed everything else cannot delete its own file while it runs, nor the
// folders that hold it. It hands that last part to a copy of itself in a new private folder of the
// temporary folder, which waits until the uninstaller has ended, deletes what is left and asks the
// system to delete the copy itself at the next restart where the rights allow; where no copy can
// be started, the system is asked to delete what is left at the next restart.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/setup_state.h"

namespace qm::setup::win32 {

// Starts the copy; false when it could not be started.
bool handOverSelfRemoval(platform::System& system, const SelfRemoval& removal);

// The copy's part ("/AFTEREXIT="): waits for the process, then deletes the files and removes the
// folders (each ending with "\") of `paths`, and sees to its own file. The exit code is 0.
int finishSelfRemoval(platform::System& system, std::uint64_t processId,
                      const std::vector<std::string>& paths);

}  // namespace qm::setup::win32
