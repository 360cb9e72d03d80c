/*
 * Centres windows on another window or on the work area. Both public functions share centred:
 * centredFrame first computes a frame from a client size, while centreWindow measures an existing
 * window and moves it.
 */
#include "ui/win32/placement.h"

#include "ui/win32/dpi.h"

namespace qm::win32ui {
namespace {

RECT centred(HWND centreOn, int width, int height) {
  RECT around;
  // A window whose rectangle cannot be read is treated like none at all.
  if (!centreOn || !GetWindowRect(centreOn, &around)) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  }
  // Around a span from 100 to 900, a width of 600 gives 100 + (800 - 600) / 2 = 200.
  const int left = around.left + (around.right - around.left - width) / 2;
  const int top = around.top + (around.bottom - around.top - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace

RECT centredFrame(HWND centreOn, int clientWidth, int clientHeight, DWORD style,
                  DWORD extendedStyle, bool hasMenu) {
  const Dpi dpi = centreOn ? Dpi::ofWindow(centreOn) : Dpi::ofSystem();
  const RECT frame = frameForClient(dpi.scale(clientWidth), dpi.scale(clientHeight), style,
                                    extendedStyle, hasMenu, dpi);
  return centred(centreOn, frame.right - frame.left, frame.bottom - frame.top);
}

void centreWindow(HWND window, HWND centreOn) {
  RECT frame;
  GetWindowRect(window, &frame);
  const RECT place = centred(centreOn, frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(window, nullptr, place.left, place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qm::win32ui
