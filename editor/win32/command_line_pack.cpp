/*
 * Runs a packing job straight from the command line and yields its exit code, or yields nothing
 * when the first argument is not the pack switch. The arguments are split and parsed, then turned
 * into a request with absolute paths, which the packager carries out while reporting through
 * WindowsConsole. A call for help, a parse error or a drive option ends the run before the request
 * is built.
 */
#include "editor/win32/command_line_pack.h"

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "editor/packager/pack_command_line.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_system.h"
#include "ui/win32/program_file.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::narrow;
using qm::win32::widen;

// The editor is a window program, so it has no console of its own: a script's redirection gives
// it a pipe or a file, and a command prompt gives it the prompt's console, which it joins. Text
// goes to a console as UTF-16 and anywhere else as UTF-8 bytes.
class Output {
 public:
  // Each stream settles its own destination, so output sent to a file can go with errors shown on
  // the console. CONOUT$ opens the attached console's screen; when there is none, the handle stays
  // invalid and write() drops its text.
  explicit Output(DWORD standardHandle) : handle_(GetStdHandle(standardHandle)) {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      handle_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    }
    DWORD mode = 0;
    // GetConsoleMode succeeds for console handles and fails for pipes and files, which is what
    // tells them apart.
    isConsole_ = handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
  }

  void write(std::string_view text) const {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD written = 0;
    if (isConsole_) {
      const std::wstring wide = widen(text);
      // The length counts UTF-16 units here but bytes in WriteFile: "диск" is 4 units and 8 bytes
      // of UTF-8.
      WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
      WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
  }
  bool isConsole() const { return isConsole_; }

 private:
  HANDLE handle_;
  bool isConsole_ = false;
};

class WindowsConsole final : public packager::PackConsole {
 public:
  WindowsConsole()
      : output_(STD_OUTPUT_HANDLE),
        errors_(STD_ERROR_HANDLE),
        start_(std::chrono::steady_clock::now()) {}
  void writeOutput(std::string_view text) override { output_.write(text); }
  void writeError(std::string_view text) override { errors_.write(text); }
  bool outputIsTerminal() const override { return output_.isConsole(); }
  // Time since this object was constructed, on a steady clock that changes to the system time do
  // not affect.
  double seconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  Output output_;
  Output errors_;
  std::chrono::steady_clock::time_point start_;
};

std::vector<std::string> commandLineArguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Starts at 1 to pass over the program's name. If the split fails, wide is null and the list
  // stays empty, so the editor opens as usual.
  for (int i = 1; wide && i < count; ++i) arguments.push_back(narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

// Resolves a path against the current folder without checking that it exists. The first call gives
// the size with the terminator, the second the length without it: 7 and then 6 for "C:\out", hence
// the resize. A length not below size means the buffer was too small; then, as on other failures,
// the path comes back as given.
std::string fullPath(const std::string& path) {
  const std::wstring wide = widen(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return narrow(full);
}

// Case is ignored, so "/PACK" works too.
bool isPackSwitch(const std::string& argument) {
  return qm::text::equalsIgnoreCase(argument, "/pack");
}

}  // namespace

std::optional<int> runPackCommandLine() {
  std::vector<std::string> arguments = commandLineArguments();
  if (arguments.empty() || !isPackSwitch(arguments.front())) return std::nullopt;
  arguments.erase(arguments.begin());

  // Started from a command prompt, the messages go to the prompt's console; a script that
  // redirects the output keeps its pipes, which the program already holds.
  AttachConsole(ATTACH_PARENT_PROCESS);
  // Must come after AttachConsole: the outputs look for their handles once, in their constructors.
  WindowsConsole console;
  constexpr std::string_view kCall = "Quillmaker.exe /pack";
  const packager::ParsedPackArguments parsed = packager::parsePackArguments(arguments);
  if (parsed.helpAsked) {
    console.writeOutput(packager::packUsage(kCall));
    return packager::kPackedExitCode;
  }
  if (!parsed.arguments) {
    console.writeError(parsed.error + "\n\n" + packager::packUsage(kCall));
    return packager::kRefusedExitCode;
  }
  const packager::PackArguments& given = *parsed.arguments;
  // Refused with a message, not silently ignored, since the drives used here are the machine's
  // own.
  if (!given.drives.empty()) {
    console.writeError("--drive нужен только quillmaker-pack: здесь диски настоящие\n");
    return packager::kRefusedExitCode;
  }
  // A given setup program is resolved against the current folder, while the default is looked for
  // beside the running program, wherever the command was started.
  const std::string setupProgram =
      given.setupProgram ? fullPath(*given.setupProgram)
                         : platform::joinPath(qm::win32ui::runningProgramFolder(), "setup.exe");
  // The output folder goes in twice, resolved and as typed: "out" given in C:\work is passed as
  // "C:\work\out" and "out".
  packager::PackRequest request{fullPath(given.project),  fullPath(given.outputFolder),
                                setupProgram,             given.replaceExisting,
                                given.skipMissingFiles,   given.outputFolder};
  request.options = {given.oneFile, given.signCommand.value_or(std::string())};
  platform::WindowsSystem system;
  return packager::runPackCommand(request, system, console);
}

}  // namespace qm::editor::win32
