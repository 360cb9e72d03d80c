#include <windows.h>
#include <commctrl.h>

#include "platform/win32/windows_system.h"
#include "setup/win32/wizard_window.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/message_loop.h"

namespace {

// A setup program is often started from a downloads folder, where a planted DLL must not be
// loaded in place of a system one. Where the system has SetDefaultDllDirectories (Windows 8 and
// later, and Vista and 7 with update KB2533623) every DLL is looked for in the system folder
// only; elsewhere the current folder at least is taken out of the search.
void restrictDllSearchToSystemFolder() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);
  const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  const auto setDllDirectory = reinterpret_cast<SetDllDirectoryFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")));
  if (setDllDirectory) setDllDirectory(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  restrictDllSearchToSystemFolder();
  // Shell links, the folder browser and the picture decoder need COM in a single-threaded
  // apartment on this GUI thread.
  qm::platform::ComApartment com;
  INITCOMMONCONTROLSEX controls = {sizeof controls,
                                   ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  qm::platform::WindowsSystem system;
  auto wizard = qm::setup::win32::WizardWindow::create(instance, system);
  if (!wizard) {
    qm::win32ui::showError(nullptr, "Не удалось создать окно программы установки.");
    return 1;
  }
  wizard->show(showCommand);
  // Tab and Enter move between the controls of the wizard's pages as in a dialog box.
  qm::win32ui::runMessageLoop(wizard->handle());
  return 0;
}
