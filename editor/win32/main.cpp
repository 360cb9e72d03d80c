#include <windows.h>
#include <commctrl.h>

#include "editor/win32/main_window.h"
#include "platform/win32/windows_system.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // The shell's dialogs and links need COM in a single-threaded apartment on this GUI thread.
  qm::platform::ComApartment com;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);

  auto* mainWindow = qm::editor::win32::MainWindow::create(instance);
  if (!mainWindow) {
    MessageBoxW(nullptr, L"Не удалось создать главное окно.", L"Ошибка", MB_OK | MB_ICONERROR);
    return 1;
  }
  ShowWindow(mainWindow->handle(), showCommand);
  UpdateWindow(mainWindow->handle());

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
