#pragma once
// The elevated restart, one helper for the start-up and for the folder page: the running program
// started again through the system's consent prompt ("runas") with the same arguments, the
// original waiting for it so that a script still gets the outcome as its exit code. While it
// waits, the original starts what the elevated run hands back (the installed program, the
// vendor's site) with the user's own rights.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qm::setup::win32 {

struct ElevatedRun {
  // The elevated program ran: its exit code.
  std::optional<DWORD> exitCode;
  // The user declined the consent prompt.
  bool refused = false;
};

// Starts the program (this one) elevated with the run's own arguments (the restart's marker and
// this run's hand-back window put before them), in the folder, and waits for it to end. Neither an
// exit code nor a refusal when it could not be started at all.
ElevatedRun runElevated(const std::wstring& program, const std::string& commandTail,
                        const std::wstring& folder);

// The elevated run's side: hands the program or address to the waiting run's window, which
// starts it; false when that window is not a waiting run's or does not answer.
bool handBackToWaitingRun(std::uint64_t window, const std::string& target);

}  // namespace qm::setup::win32
