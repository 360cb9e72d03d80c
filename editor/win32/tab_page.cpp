#include "editor/win32/tab_page.h"

#include "ui/win32/controls.h"

namespace qm::editor::win32 {

HWND PageHost::createControl(const wchar_t* className, const wchar_t* text, DWORD style, int x,
                             int y, int width, int height, int id, DWORD extendedStyle) const {
  return win32ui::createControl(window, className, text, style, {x, y, x + width, y + height}, id,
                                font, extendedStyle);
}

}  // namespace qm::editor::win32
