#include "editor/win32/window_placement.h"

namespace qm::editor::win32 {

RECT centredFrame(HWND centreOn, int clientWidth, int clientHeight, DWORD style,
                  DWORD extendedStyle) {
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT around;
  if (!centreOn || !GetWindowRect(centreOn, &around)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  }
  const int left = around.left + (around.right - around.left - width) / 2;
  const int top = around.top + (around.bottom - around.top - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace qm::editor::win32
