/*
 * Takes messages off the thread's queue, until the program is to end or until none are waiting,
 * and sends them through one shared dispatch step.
 */
#include "ui/win32/message_loop.h"

namespace qm::win32ui {
namespace {

void dispatch(MSG& message, HWND dialogWindow) {
  // A true result means the message has already been processed and must not be dispatched again.
  if (dialogWindow && IsDialogMessageW(dialogWindow, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

int runMessageLoop(HWND dialogWindow) {
  MSG message = {};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message, dialogWindow);
  return static_cast<int>(message.wParam);
}

void processPendingMessages(HWND dialogWindow) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    dispatch(message, dialogWindow);
  }
}

}  // namespace qm::win32ui
