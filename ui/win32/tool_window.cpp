/*
 * Takes a secondary window from creation to destruction, and looks for the window a new box should
 * belong to. A derived class calls create first, as addControl and showOverOwner work on the
 * window it makes; close then undoes the disabling done by showOverOwner. The owner given to the
 * constructor links these steps.
 */
#include "ui/win32/tool_window.h"

#include "platform/win32/wide_text.h"
#include "ui/win32/controls.h"
#include "ui/win32/placement.h"
#include "ui/win32/window_class.h"

namespace qm::win32ui {
namespace {

// The enabled visible window of this thread that owner owns; nullptr when there is none.
HWND enabledWindowOwnedBy(HWND owner) {
  struct Search {
    HWND owner;
    HWND found = nullptr;
  } search{owner};
  // EnumThreadWindows takes a plain function pointer, so the callback captures nothing; the owner
  // and the result travel through the LPARAM. Returning FALSE ends the enumeration at the first
  // match.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window) ||
            !IsWindowEnabled(window)) {
          return TRUE;
        }
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

HWND windowInUse(HWND window) {
  // Each window of the chain owns the next, so the chain ends; the bound only guards against a
  // system that answered otherwise.
  for (int depth = 0; depth < 16 && window && !IsWindowEnabled(window); ++depth) {
    HWND above = enabledWindowOwnedBy(window);
    if (!above) break;
    window = above;
  }
  return window;
}

bool ToolWindow::create(const Look& look, HWND centreOn) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // A class left by an earlier window counts as success, so windows may share a className.
  if (!registerWindowClass(instance, look.className, dialogBackground())) return false;
  WindowOptions options;
  options.instance = instance;
  options.className = look.className;
  options.title = qm::win32::widen(look.title);
  options.style = look.style;
  options.extendedStyle = look.extendedStyle;
  options.frame = centredFrame(centreOn, look.clientWidth, look.clientHeight, look.style,
                            look.extendedStyle);
  options.owner = owner_;
  return createWindow(options) != nullptr;
}

HWND ToolWindow::addControl(const wchar_t* className, std::wstring_view text, DWORD style, int x,
                            int y, int width, int height, int id, DWORD extendedStyle) {
  // The rectangle holds edges, not sizes: x 10 with width 80 gives a right edge of 90.
  return createControl(handle(), className, text, WS_VISIBLE | style, {x, y, x + width, y + height},
                       id, font_, extendedStyle);
}

void ToolWindow::showOverOwner(HWND focus) {
  EnableWindow(owner_, FALSE);
  ShowWindow(handle(), SW_SHOW);
  if (focus) SetFocus(focus);
}

void ToolWindow::close() {
  HWND owner = owner_;
  // Read before the window is destroyed: one that was created but not shown must not pull its
  // owner to the foreground.
  const bool shown = IsWindowVisible(handle()) != FALSE;
  EnableWindow(owner, TRUE);
  if (shown) SetForegroundWindow(owner);
  DestroyWindow(handle());
}

}  // namespace qm::win32ui
