#pragma once
// Where the programs' windows appear: centred on the window they belong to, or on the desktop's
// work area.

#include <windows.h>

namespace qm::win32ui {

// The frame of a window with this client size of the 96-DPI layout and style (and a menu bar when
// hasMenu), scaled to the DPI of the window it is centred on, or of the system when centreOn is
// nullptr and the window is centred on the desktop's work area.
RECT centredFrame(HWND centreOn, int clientWidth, int clientHeight, DWORD style,
                  DWORD extendedStyle, bool hasMenu = false);

// Moves a window, keeping its size, so that it is centred as centredFrame centres.
void centreWindow(HWND window, HWND centreOn);

}  // namespace qm::win32ui
