#pragma once
// Drives real programs from outside their process, through ordinary window messages.

#include <windows.h>

#include <chrono>
#include <string>

namespace qm::testing {

// A started program; the process is ended, if still running, when this goes away.
class RunningProgram {
 public:
  // Starts program with the given current folder. Throws std::runtime_error on failure.
  RunningProgram(const std::wstring& program, const std::wstring& currentFolder);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  DWORD processId() const { return process_.dwProcessId; }
  // True when the process ended within the time-out.
  bool waitForExit(std::chrono::milliseconds timeout);

 private:
  PROCESS_INFORMATION process_ = {};
};

// A visible top-level window of the process with this title, polled for until the time-out.
HWND waitForWindow(DWORD processId, const std::wstring& title, std::chrono::milliseconds timeout);

// The text of a message box (its static text control).
std::wstring messageBoxText(HWND box);

// Presses the button with the given id (IDOK, IDYES, IDNO) in a dialog or message box.
void pressButton(HWND dialog, int buttonId);

std::wstring windowText(HWND window);

}  // namespace qm::testing
