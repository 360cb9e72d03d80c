#pragma once
// The keys the editor's trees and lists act upon when released: a released key with the
// modifiers held at that moment, in the form of the portable key tables (files_tab_commands.h,
// registry_tab_commands.h).

#include <windows.h>

#include "editor/files_tab_commands.h"

namespace qm::editor::win32 {

// The released key of a WM_KEYUP (Key::Other for a key no table knows).
KeyRelease keyReleaseOf(WPARAM virtualKey);

}  // namespace qm::editor::win32
