// The author's own command lines, run through cmd.exe with their output collected.

#include <windows.h>

#include <string>

#include "base/text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"

namespace qm::platform {
namespace {

// A console program writes in the OEM code page.
std::string fromConsoleBytes(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return win32::narrow(wide);
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  void reset() {
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

// https://learn.microsoft.com/windows/win32/procthread/creating-a-child-process-with-redirected-input-and-output
CommandResult WindowsSystem::runCommandOnFile(const std::string& commandLine, std::string_view placeholder,
                                              const std::string& file) {
  CommandResult result;
  // A path holds no quote on Windows; in quotes it stays one argument whatever its spaces.
  const std::string line = text::replaceAll(commandLine, placeholder, "\"" + file + "\"");
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return result;
  const std::wstring interpreter = std::wstring(system, length) + L"\\cmd.exe";
  // "/s" takes the line between the first and the last quote as it stands.
  std::wstring arguments = L"\"" + interpreter + L"\" /d /s /c \"" + win32::widen(line) + L"\"";

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  Handle reading;
  Handle writing;
  if (!CreatePipe(reading.out(), writing.out(), &inherited, 0)) return result;
  SetHandleInformation(reading.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writing.get();
  startup.hStdError = writing.get();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(interpreter.c_str(), arguments.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    result.output = "Не удалось запустить командный процессор";
    return result;
  }
  CloseHandle(process.hThread);
  // The writing end goes here, so that the pipe ends when the command and its children close it.
  writing.reset();
  std::string bytes;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(reading.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
    bytes.append(buffer, count);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
  CloseHandle(process.hProcess);
  result.output = fromConsoleBytes(bytes);
  return result;
}

}  // namespace qm::platform
