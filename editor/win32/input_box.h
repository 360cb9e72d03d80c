#pragma once
// A modal input box: a title, a prompt, one text field and OK / Cancel.

#include <windows.h>

#include <optional>
#include <string>

namespace qm::editor::win32 {

// The text typed, or nothing when the user cancelled.
std::optional<std::wstring> showInputBox(HWND owner, const std::wstring& title,
                                         const std::wstring& prompt, const std::wstring& initialText);

}  // namespace qm::editor::win32
