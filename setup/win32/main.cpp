#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "setup/run_mode.h"

namespace {

qm::setup::FolderProbe currentFolder() {
  qm::setup::FolderProbe probe;
  probe.exists = [](const std::string& name) {
    const DWORD attributes = GetFileAttributesW(qm::win32::widen(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  probe.canOpen = [](const std::string& name) {
    HANDLE file = CreateFileW(qm::win32::widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  };
  return probe;
}

void showFatal(const std::string& message) {
  MessageBoxW(nullptr, qm::win32::widen(message).c_str(), L"Ошибка", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A setup program is often started from a downloads folder: load system DLLs only from the
  // system folder, never a planted copy beside the program.
  SetDllDirectoryW(L"");

  const qm::setup::RunModeChoice choice = qm::setup::chooseRunMode(currentFolder());
  if (choice.mode == qm::setup::RunMode::None) {
    showFatal(choice.fatalMessage);
    return 0;
  }
  // The installation and removal wizards come next; until then a found package is only
  // recognised.
  showFatal("Мастер установки ещё не собран в этой версии программы.");
  return 0;
}
