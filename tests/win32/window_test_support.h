#pragma once
// What the in-process window tests share: an empty message queue between windows, and reading
// tree views.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <functional>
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

// Serves this thread's windows as the program's message loop does (keys translated into their
// characters) until condition holds or the time-out passes; returns whether it held. Real input
// reaches the windows of this thread only while it reads its messages.
bool serveMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The item's text; empty for no item.
std::wstring itemText(HWND tree, HTREEITEM item);
int itemImage(HWND tree, HTREEITEM item);
// The item reached from the root by these names, nullptr when one is missing.
HTREEITEM itemAt(HWND tree, const std::vector<std::wstring>& names);
// Every item as its text indented by two spaces a level, depth first.
std::vector<std::wstring> treeOutline(HWND tree);

}  // namespace qm::tests
