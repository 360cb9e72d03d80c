#include "tests/win32/desktop_driver.h"

#include <stdexcept>
#include <thread>
#include <vector>

namespace qm::testing {

RunningProgram::RunningProgram(const std::wstring& program, const std::wstring& currentFolder) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + program + L"\"";
  std::vector<wchar_t> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back(L'\0');
  if (!CreateProcessW(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, currentFolder.c_str(), &startup, &process_)) {
    throw std::runtime_error("CreateProcessW failed with code " + std::to_string(GetLastError()));
  }
}

RunningProgram::~RunningProgram() {
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool RunningProgram::waitForExit(std::chrono::milliseconds timeout) {
  return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

namespace {

struct WindowSearch {
  DWORD processId;
  const std::wstring* title;
  HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && IsWindowVisible(window) && windowText(window) == *search->title) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::wstring windowText(HWND window) {
  const int length = static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = static_cast<int>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

HWND waitForWindow(DWORD processId, const std::wstring& title, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    WindowSearch search = {processId, &title, nullptr};
    EnumWindows(&matchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

std::wstring messageBoxText(HWND box) {
  // The message of a message box is its static control with the id 0xFFFF.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? windowText(text) : std::wstring();
}

void pressButton(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  if (!button) throw std::runtime_error("no button " + std::to_string(buttonId));
  SendMessageW(button, BM_CLICK, 0, 0);
}

}  // namespace qm::testing
