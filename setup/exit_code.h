#pragma once
// The setup program's exit code, windowed or silent, for the scripts and deployment tools that
// start it.

namespace qm::setup {

enum class ExitCode {
  done = 0,
  // Refused or cancelled before anything was installed or removed: a start-up check failed,
  // the user left before the step, the rights were refused, or a cancel took everything away.
  refused = 1,
  // The step ran, but some item failed or something could not be taken away again.
  finishedWithErrors = 2,
  // An item could not be installed (a silent run stops at the first) or the uninstaller and its
  // list could not be left, and the installation was rolled back: the machine is as it was.
  failedAndRolledBack = 3,
};

constexpr int exitCodeNumber(ExitCode code) { return static_cast<int>(code); }

}  // namespace qm::setup
