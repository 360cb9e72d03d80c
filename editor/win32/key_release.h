#pragma once
// The keys the editor's trees and lists act upon when released: a released key with the
// modifiers held at that moment, in the form of the portable key tables (files_tab_commands.h,
// registry_tab_commands.h).

#include <windows.h>

#include <functional>

#include "editor/files_tab_commands.h"

namespace qm::editor::win32 {

// The released key of a WM_KEYUP or WM_SYSKEYUP (Key::Other for a key no table knows).
KeyRelease keyReleaseOf(WPARAM virtualKey);

// Acts on the keys released over control. hasCommand answers whether the key table runs a
// command for a released key; run runs it. Windows sends a key pressed with Alt (and without
// Ctrl) as a system key: its release arrives as WM_SYSKEYUP, and the character it makes would send
// the main window looking for a menu of that letter, which beeps when there is none. So for a key
// the table knows, the release is handled here and its character swallowed; every other key goes
// on to the control and the system as before.
void actOnKeyReleases(HWND control, std::function<bool(const KeyRelease&)> hasCommand,
                      std::function<void(const KeyRelease&)> run);

}  // namespace qm::editor::win32
