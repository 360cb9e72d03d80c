/*
 * Runs as a command-line packer, which ends with its own exit code before COM or a window is set
 * up, or as the editor, which prepares COM and the common controls, creates the main window and
 * leaves the thread to the message loop until it ends.
 */
#include <windows.h>
#include <commctrl.h>

#include "editor/win32/command_line_pack.h"
#include "editor/win32/main_window.h"
#include "platform/win32/windows_system.h"
#include "ui/win32/message_boxes.h"
#include "ui/win32/message_loop.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  if (const auto exitCode = qm::editor::win32::runPackCommandLine()) return *exitCode;
  // The shell's dialogs and links need COM in a single-threaded apartment on this GUI thread.
  qm::platform::ComApartment com;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);

  auto* mainWindow = qm::editor::win32::MainWindow::create(instance);
  if (!mainWindow) {
    qm::win32ui::showError(nullptr, "Не удалось создать главное окно.");
    return 1;
  }
  ShowWindow(mainWindow->handle(), showCommand);
  UpdateWindow(mainWindow->handle());
  return qm::win32ui::runMessageLoop();
}
