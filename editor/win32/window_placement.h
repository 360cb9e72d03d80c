#pragma once
// Where the editor's secondary windows appear.

#include <windows.h>

namespace qm::editor::win32 {

// The frame of a window with this client size and style, centred on another window (or on the
// desktop's work area when centreOn is nullptr).
RECT centredFrame(HWND centreOn, int clientWidth, int clientHeight, DWORD style,
                  DWORD extendedStyle);

}  // namespace qm::editor::win32
