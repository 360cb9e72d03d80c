#pragma once
// Where the programs' windows appear: centred on the window they belong to, or on the desktop's
// work area.

#include <windows.h>

namespace qm::win32ui {

// The frame of a window with this client size and style (and a menu bar when hasMenu), centred
// on another window, or on the desktop's work area when centreOn is nullptr.
RECT centredFrame(HWND centreOn, int clientWidth, int clientHeight, DWORD style,
                  DWORD extendedStyle, bool hasMenu = false);

// Moves a window, keeping its size, so that it is centred as centredFrame centres.
void centreWindow(HWND window, HWND centreOn);

}  // namespace qm::win32ui
