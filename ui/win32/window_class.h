#pragma once
// The window classes of the programs' own windows. A class is registered with the system's default
// procedure: a window's messages reach its object only once the object has taken the window over
// (see message_handler.h), so nothing arrives for an object that is not complete yet.

#include <windows.h>

namespace qm::win32ui {

// Registers a window class with the arrow cursor; true when the class exists afterwards (an
// earlier window may have registered it). The background brush paints what the window does not
// paint itself; nullptr for windows that paint their whole area.
bool registerWindowClass(HINSTANCE instance, const wchar_t* className, HBRUSH background,
                         HICON icon = nullptr);

// The dialog colour as a class background: the colour of the programs' ordinary windows.
inline HBRUSH dialogBackground() { return reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1); }

// The handle of the module that holds this code (the program, or a test program).
HINSTANCE thisModule();

}  // namespace qm::win32ui
