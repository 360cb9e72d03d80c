/*
 * Pumps the calling thread's message queue and reads tree views for the window tests.
 * drainMessages throws messages away, while the two waiting functions dispatch them between polls
 * until their state is reached or time runs out. The tree functions find and list items by the
 * text that itemText reads.
 */
#include "tests/win32/window_test_support.h"

#include <chrono>
#include <thread>

namespace qm::tests {

namespace {

// Walks the siblings in the loop and their children by recursion; a null item ends both, so an
// empty tree adds nothing. A root A with a child B gives "A", then "  B".
void outlineFrom(HWND tree, HTREEITEM item, const std::wstring& indent,
                 std::vector<std::wstring>& lines) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    lines.push_back(indent + itemText(tree, item));
    outlineFrom(tree, TreeView_GetChild(tree, item), indent + L"  ", lines);
  }
}

}  // namespace

void drainMessages() {
  MSG message;
  // PeekMessageW, unlike GetMessageW, returns nonzero for WM_QUIT too, so the loop carries on past
  // it.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

bool bringToFront(HWND window) {
  SetForegroundWindow(window);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (GetForegroundWindow() != window || GetActiveWindow() != window) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  return true;
}

bool serveMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // time-out.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::wstring itemText(HWND tree, HTREEITEM item) {
  wchar_t text[1024] = {};
  TVITEMW data = {};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  // Counts the terminator, so longer texts are cut to 1023 characters.
  data.cchTextMax = 1024;
  if (!item || !TreeView_GetItem(tree, &data)) return {};
  return text;
}

int itemImage(HWND tree, HTREEITEM item) {
  TVITEMW data = {};
  data.mask = TVIF_IMAGE;
  data.hItem = item;
  TreeView_GetItem(tree, &data);
  // Stays 0 when the item could not be read.
  return data.iImage;
}

// The root's own text is not compared: the first name is looked up among its children, and no
// names give the root itself. Among siblings with equal text the first one wins.
HTREEITEM itemAt(HWND tree, const std::vector<std::wstring>& names) {
  HTREEITEM item = TreeView_GetRoot(tree);
  for (const std::wstring& name : names) {
    HTREEITEM child = TreeView_GetChild(tree, item);
    while (child && itemText(tree, child) != name) child = TreeView_GetNextSibling(tree, child);
    if (!child) return nullptr;
    item = child;
  }
  return item;
}

std::vector<std::wstring> treeOutline(HWND tree) {
  std::vector<std::wstring> lines;
  outlineFrom(tree, TreeView_GetRoot(tree), L"", lines);
  return lines;
}

}  // namespace qm::tests
