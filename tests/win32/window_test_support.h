#pragma once
// What the in-process window tests share: an empty message queue between windows, and reading
// tree views.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace qm::tests {

// Removes whatever an earlier window left in this thread's queue, above all the WM_QUIT its
// destruction posted, which would otherwise end the next modal box at once.
void drainMessages();

// Makes the window of this thread the foreground window, as a click on it does, and lets the
// activation messages through; a pop-up menu opened before that may be closed by them.
// False when the window did not come to the front within a few seconds.
bool bringToFront(HWND window);

// The item's text; empty for no item.
std::wstring itemText(HWND tree, HTREEITEM item);
int itemImage(HWND tree, HTREEITEM item);
// The item reached from the root by these names, nullptr when one is missing.
HTREEITEM itemAt(HWND tree, const std::vector<std::wstring>& names);
// Every item as its text indented by two spaces a level, depth first.
std::vector<std::wstring> treeOutline(HWND tree);

}  // namespace qm::tests
