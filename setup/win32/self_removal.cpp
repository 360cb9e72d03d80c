#include "setup/win32/self_removal.h"

#include <windows.h>

#include <optional>

#include "platform/win32/wide_text.h"
#include "setup/command_line.h"
#include "setup/self_removal.h"
#include "ui/win32/program_file.h"

namespace qm::setup::win32 {
namespace {

using qm::win32::widen;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

std::optional<std::string> contentOf(HANDLE file) {
  std::string bytes;
  char block[64 * 1024];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file, block, sizeof block, &count, nullptr)) return std::nullopt;
    if (count == 0) return bytes;
    bytes.append(block, count);
  }
}

bool writeNewFile(const std::wstring& path, const std::string& bytes) {
  const Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// What is left, where the system may be asked to delete it at the next restart.
void leaveToTheRestart(platform::System& system, const SelfRemoval& removal) {
  if (!system.hasAdministratorRights()) return;
  for (const std::string& file : removal.files) system.deleteAtRestart(file);
  system.deleteAtRestart(removal.programFile);
  for (auto folder = removal.folders.rbegin(); folder != removal.folders.rend(); ++folder) {
    system.deleteAtRestart(*folder);
  }
}

}  // namespace

bool handOverSelfRemoval(platform::System& system, const SelfRemoval& removal) {
  const std::optional<std::string> folder = system.createPrivateFolder();
  const std::optional<std::string> program = platform::readWholeFile(system, removal.programFile);
  if (!folder || !program) {
    if (folder) platform::removeFolderTree(system, *folder);
    leaveToTheRestart(system, removal);
    return false;
  }
  const std::wstring copy = widen(platform::joinPath(*folder, "Uninstall.exe"));
  bool started = false;
  if (writeNewFile(copy, *program)) {
    // Held open for reading only until the copy runs: nothing can change the file between the
    // check of its bytes and its start, which may be with an administrator's rights.
    const Handle held(CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (held.valid() && contentOf(held.get()) == program) {
      std::vector<std::string> paths = removal.files;
      paths.insert(paths.begin(), removal.programFile);
      paths.insert(paths.end(), removal.folders.begin(), removal.folders.end());
      std::wstring commandLine = L"\"" + copy + L"\" " +
                                 widen(afterExitCommandTail(GetCurrentProcessId(), paths));
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process{};
      const std::wstring workingFolder = widen(*folder);
      if (CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         workingFolder.c_str(), &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        started = true;
      }
    }
  }
  if (!started) {
    platform::removeFolderTree(system, *folder);
    leaveToTheRestart(system, removal);
  }
  return started;
}

int finishSelfRemoval(platform::System& system, std::uint64_t processId,
                      const std::vector<std::string>& paths) {
  const std::string self = qm::win32ui::runningProgramPath();
  // The copy's own file goes when its last handle closes, where the system allows that for a
  // running program.
  const Handle selfDeletion(CreateFileW(widen(self).c_str(), DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (const Handle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId))); process.valid()) {
    WaitForSingleObject(process.get(), 10 * 60 * 1000);
  }
  SelfRemoval removal;
  for (const std::string& path : paths) {
    if (path.ends_with('\\')) {
      removal.folders.push_back(path);
    } else if (removal.programFile.empty()) {
      removal.programFile = path;
    } else {
      removal.files.push_back(path);
    }
  }
  // A file may stay held a moment after its program ended (the waiting run of an elevated
  // restart, a virus scanner): it is tried again for a while before the restart is asked for.
  std::vector<std::string> files = removal.files;
  files.push_back(removal.programFile);
  for (int attempt = 0; attempt < 300; ++attempt) {
    bool left = false;
    for (const std::string& file : files) {
      if (!system.deleteFile(file) && system.fileExists(file)) left = true;
    }
    if (!left) break;
    Sleep(100);
  }
  completeSelfRemoval(system, removal);
  if (system.hasAdministratorRights()) {
    system.deleteAtRestart(self);
    system.deleteAtRestart(self.substr(0, self.rfind('\\')));
  }
  return 0;
}

}  // namespace qm::setup::win32
