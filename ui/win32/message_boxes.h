#pragma once
// The system's message boxes with the programs' UTF-8 texts.

#include <windows.h>

#include <string_view>

namespace qm::win32ui {

// The title of the programs' error boxes.
inline constexpr std::string_view kErrorTitle = "Ошибка";

// Every box is owned by the window in use from owner on (see windowInUse in tool_window.h): a
// box raised while a tool window is over owner belongs to that tool window, which stays disabled
// until the box is answered.

// A box with "OK" over owner (over no window when owner is nullptr); icon is one of the MB_ICON
// flags, or 0 for none.
void showMessage(HWND owner, std::string_view text, std::string_view title, UINT icon);

// An error box with "OK" over owner (over no window when owner is nullptr).
void showError(HWND owner, std::string_view text, std::string_view title = kErrorTitle);

// A question with "Да" and "Нет"; true for "Да".
bool askYesNo(HWND owner, std::string_view text, std::string_view title);

}  // namespace qm::win32ui
