#pragma once
// What every editor window needs around its own message handling: its window class, and a
// procedure that hands each message to the window's object and shows what escapes.

#include <windows.h>

#include <exception>

namespace qm::editor::win32 {

// Registers a window class with the arrow cursor and the dialog background; true when the class
// exists afterwards (it may have been registered by an earlier window).
bool registerWindowClass(HINSTANCE instance, const wchar_t* className, HICON icon = nullptr);

// Shows a failure that escaped a command: a failed read or write of a file, or an internal error.
void reportFailure(HWND owner, const std::exception& failure);

// The body of a window procedure: the object stored in GWLP_USERDATA handles the message; nothing
// escapes into the system's message dispatch, a failure is shown and the message counts as
// handled.
template <typename Window>
LRESULT dispatchToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT (Window::*handle)(UINT, WPARAM, LPARAM)) {
  auto* object = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!object) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return (object->*handle)(message, wParam, lParam);
  } catch (const std::exception& failure) {
    reportFailure(window, failure);
    return 0;
  }
}

}  // namespace qm::editor::win32
