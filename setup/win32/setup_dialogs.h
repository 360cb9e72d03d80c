#pragma once
// The system dialogs of the wizard: the folder browser of the folder page and the save dialog of
// the removal report.

#include <windows.h>

#include <optional>
#include <string>

namespace qm::setup::win32 {

// The shell's folder browser with the window title and the label above its tree, opened on the
// initial folder when it exists. The chosen folder's path; nothing when cancelled or when the
// choice is no folder of the file system.
std::optional<std::string> browseForFolder(HWND owner, const std::string& title,
                                           const std::string& label, const std::string& initial);

// The save dialog with a filter such as "Текстовые файлы|*.txt": it asks before replacing a
// file, hides the read-only option, requires an existing folder and can be resized. It leaves the
// program's current folder as it was. The chosen path; nothing when cancelled.
std::optional<std::string> saveFileDialog(HWND owner, const std::string& filter);

}  // namespace qm::setup::win32
