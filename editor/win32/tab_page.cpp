#include "editor/win32/tab_page.h"

namespace qm::editor::win32 {

HWND PageHost::createControl(const wchar_t* className, const wchar_t* text, DWORD style, int x,
                             int y, int width, int height, int id, DWORD extendedStyle) const {
  HWND control = CreateWindowExW(extendedStyle, className, text, WS_CHILD | style, x, y, width,
                                 height, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

}  // namespace qm::editor::win32
