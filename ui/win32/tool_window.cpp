#include "win32ui/tool_window.h"

#include "platform/win32/wide_text.h"
#include "win32ui/controls.h"
#include "win32ui/placement.h"
#include "win32ui/window_class.h"

namespace qm::win32ui {

bool ToolWindow::create(const Look& look, HWND centreOn) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, look.className, dialogBackground())) return false;
  WindowSpec spec;
  spec.instance = instance;
  spec.className = look.className;
  spec.title = qm::win32::widen(look.title);
  spec.style = look.style;
  spec.extendedStyle = look.extendedStyle;
  spec.frame = centredFrame(centreOn, look.clientWidth, look.clientHeight, look.style,
                            look.extendedStyle);
  spec.owner = owner_;
  return createWindow(spec) != nullptr;
}

HWND ToolWindow::addControl(const wchar_t* className, std::wstring_view text, DWORD style, int x,
                            int y, int width, int height, int id, DWORD extendedStyle) {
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
  const bool shown = IsWindowVisible(handle()) != FALSE;
  EnableWindow(owner, TRUE);
  if (shown) SetForegroundWindow(owner);
  DestroyWindow(handle());
}

}  // namespace qm::win32ui
