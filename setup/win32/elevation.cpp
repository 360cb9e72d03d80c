#include "setup/win32/elevation.h"

#include <shellapi.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "setup/command_line.h"

namespace qm::setup::win32 {
namespace {

constexpr wchar_t kReceiverClass[] = L"QuillmakerHandBack";
// Marks a WM_COPYDATA as a hand-back, so that no other copy of data is taken for one.
constexpr ULONG_PTR kHandBackMark = 0x514D4842;  // "QMHB"

// The waiting run's receiver: what the elevated run hands back is started here, where the
// process has the user's own rights.
LRESULT CALLBACK receiverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data || data->dwData != kHandBackMark || data->cbData % sizeof(wchar_t) != 0) return FALSE;
    const std::wstring target(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
    qm::platform::WindowsSystem system;
    return system.shellOpen(qm::win32::narrow(target), qm::platform::OwnerWindow::None) > 32;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window that lives while the elevated run does.
class Receiver {
 public:
  Receiver() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = receiverProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kReceiverClass;
    RegisterClassW(&windowClass);  // a second registration fails harmlessly
    window_ = CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~Receiver() {
    if (window_) DestroyWindow(window_);
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Waits for the process, letting the hand-backs sent meanwhile reach the receiver.
void waitHandingBack(HANDLE process) {
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woken != WAIT_OBJECT_0 + 1) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexw
// The "runas" verb shows the consent prompt; a declined prompt fails with ERROR_CANCELLED.
ElevatedRun runElevated(const std::wstring& program, const std::string& commandTail,
                        const std::wstring& folder) {
  const Receiver receiver;
  const std::wstring arguments = qm::win32::widen(restartCommandTail(
      commandTail, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(receiver.window()))));
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  execute.lpVerb = L"runas";
  execute.lpFile = program.c_str();
  execute.lpParameters = arguments.c_str();
  execute.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  execute.nShow = SW_SHOWNORMAL;
  ElevatedRun run;
  if (!ShellExecuteExW(&execute)) {
    run.refused = GetLastError() == ERROR_CANCELLED;
    return run;
  }
  if (!execute.hProcess) return run;
  waitHandingBack(execute.hProcess);
  DWORD code = 0;
  if (GetExitCodeProcess(execute.hProcess, &code)) run.exitCode = code;
  CloseHandle(execute.hProcess);
  return run;
}

bool handBackToWaitingRun(std::uint64_t windowNumber, const std::string& target) {
  const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(windowNumber));
  wchar_t className[64] = {};
  if (!IsWindow(window) || !GetClassNameW(window, className, 64) ||
      std::wstring_view(className) != kReceiverClass) {
    return false;
  }
  const std::wstring wideTarget = qm::win32::widen(target);
  COPYDATASTRUCT data{kHandBackMark, static_cast<DWORD>(wideTarget.size() * sizeof(wchar_t)),
                      const_cast<wchar_t*>(wideTarget.data())};
  DWORD_PTR answer = FALSE;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 10000, &answer) != 0 &&
         answer != FALSE;
}

}  // namespace qm::setup::win32
