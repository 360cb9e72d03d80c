#pragma once
// The elevated restart: the running program started again through the system's consent prompt
// ("runas"), the original waiting for it so that a script still gets the outcome as its exit
// code.

#include <windows.h>

#include <optional>
#include <string>

namespace qm::setup::win32 {

struct ElevatedRun {
  // The elevated program ran: its exit code.
  std::optional<DWORD> exitCode;
  // The user declined the consent prompt.
  bool refused = false;
};

// Starts the program with the command tail in the folder, elevated, and waits for it to end.
// Neither an exit code nor a refusal when it could not be started at all.
ElevatedRun runElevated(const std::wstring& program, const std::wstring& commandTail,
                        const std::wstring& folder);

}  // namespace qm::setup::win32
