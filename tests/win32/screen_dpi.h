#pragma once
// The screen DPI a window test runs at. A test entry may set the prefix's DPI for its run
// (QM_SCREEN_DPI); the layout tests then expect every window scaled to it. Linking this file also
// makes the test process per-monitor DPI aware before any window exists, as both programs are
// through their manifests, so that the windows made here see the DPI the programs see.

#include <windows.h>

#include <string>
#include <vector>

namespace qm::tests {

// The DPI the test entry set, 96 when it set none.
int expectedScreenDpi();

// Every control of window, and of the windows of the program's own classes below it, visible or
// hidden, whose rectangle does not lie inside its parent's client area, as
// "class 'text' (left, top, right, bottom) in parent (width x height)".
std::vector<std::wstring> controlsOutsideTheirParents(HWND window);

}  // namespace qm::tests
