#pragma once
// The setup program without a window, for administrators and scripts ("/S"): an installation
// takes every default (the licence accepted, the folder of the package or the one given, the
// shortcuts of the consent options made, the program not started); a removal removes every
// item of the removal list. The run goes through the same wizard flow and engines as the
// windowed one; only the answers that a user would give come from here, and every message the
// engines would show goes into the log instead.

#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "setup/exit_code.h"
#include "setup/setup_state.h"

namespace qm::setup {

struct SilentOptions {
  // The installation folder in place of the package's default.
  std::optional<std::string> installFolder;
  // Where to write the log; nothing writes none.
  std::optional<std::string> logFile;
};

struct SilentOutcome {
  ExitCode exitCode = ExitCode::done;
  // The install log or the removal report, each message the engines gave behind it as
  // "title: text".
  std::vector<std::string> logLines;
};

// Runs the job that the current folder's files ask for. `state.programFile` must name the
// running program. Writes the log file when one is asked for; a log that cannot be written
// turns a clean run into finishedWithErrors.
SilentOutcome runSilently(platform::System& system, SetupState& state, const SilentOptions& options);

// The log file's bytes: a UTF-8 byte order mark, so that every Windows editor reads it as UTF-8,
// then each line followed by CR LF.
std::string logFileText(const std::vector<std::string>& lines);

}  // namespace qm::setup
