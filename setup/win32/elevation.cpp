#include "setup/win32/elevation.h"

#include <shellapi.h>

namespace qm::setup::win32 {

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexw
// The "runas" verb shows the consent prompt; a declined prompt fails with ERROR_CANCELLED.
ElevatedRun runElevated(const std::wstring& program, const std::wstring& commandTail,
                        const std::wstring& folder) {
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  execute.lpVerb = L"runas";
  execute.lpFile = program.c_str();
  execute.lpParameters = commandTail.c_str();
  execute.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  execute.nShow = SW_SHOWNORMAL;
  ElevatedRun run;
  if (!ShellExecuteExW(&execute)) {
    run.refused = GetLastError() == ERROR_CANCELLED;
    return run;
  }
  if (!execute.hProcess) return run;
  WaitForSingleObject(execute.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(execute.hProcess, &code)) run.exitCode = code;
  CloseHandle(execute.hProcess);
  return run;
}

}  // namespace qm::setup::win32
