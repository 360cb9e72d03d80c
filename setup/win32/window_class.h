#pragma once
// What every window of the setup program needs around its own message handling: its window
// class, and a procedure that hands each message to the window's object and shows what escapes.

#include <windows.h>

#include <exception>

namespace qm::setup::win32 {

// Registers a window class with the arrow cursor; true when the class exists afterwards (an
// earlier window may have registered it). The background brush paints what the window does not
// paint itself; none for windows that paint their whole area.
bool registerWindowClass(HINSTANCE instance, const wchar_t* className, HBRUSH background,
                         HICON icon = nullptr);

// Shows a failure that escaped an event handler: an internal error, named in the message.
void reportFailure(HWND owner, const std::exception& failure);

// The body of a window procedure: the object stored in GWLP_USERDATA handles the message; nothing
// escapes into the system's message dispatch, a failure is shown and the message counts as
// handled.
template <typename Window>
LRESULT dispatchToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT (Window::*handle)(HWND, UINT, WPARAM, LPARAM)) {
  auto* object = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!object) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return (object->*handle)(window, message, wParam, lParam);
  } catch (const std::exception& failure) {
    reportFailure(window, failure);
    return 0;
  }
}

// The handle of the module that holds this code (the program, or a test program).
HINSTANCE thisModule();

}  // namespace qm::setup::win32
