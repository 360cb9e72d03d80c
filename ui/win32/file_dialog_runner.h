#pragma once
// What the open and the save dialogs share. The open dialogs are in a file of their own
// (open_dialogs.cpp), so that a program that only saves links no more than it needs.

#include <windows.h>

#include <optional>
#include <vector>

#include "ui/win32/common_dialogs.h"

namespace qm::win32ui {

// Runs the open or the save dialog with the options and these OFN_ flags besides. The dialog
// fills one buffer: one path; or, for a multiple selection, the folder followed by the file
// names, each ended by a NUL, the list ended by a second NUL. Nothing when cancelled.
std::optional<std::vector<wchar_t>> runFileDialog(HWND owner, const FileDialog& options, DWORD flags,
                                                  bool save);

}  // namespace qm::win32ui
