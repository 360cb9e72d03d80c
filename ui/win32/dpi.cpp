#include "ui/win32/dpi.h"

#include <cwchar>
#include <iterator>
#include <vector>

namespace qm::win32ui {
namespace {

// Looked up at run time: Windows before 10 (1607) lacks these functions, and the programs still
// run there, at the system's DPI.
template <typename Function>
Function user32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

int screenDpi(HWND window) {
  HDC context = GetDC(window);
  const int dpi = context ? GetDeviceCaps(context, LOGPIXELSY) : Dpi::kStandard;
  if (context) ReleaseDC(window, context);
  return dpi;
}

// The controls below window, each with its place in its own parent, taken before any moves: its
// children, and the children of those that are windows of the program's own classes (the wizard's
// pages, say). A system control's own parts (a tab control's arrows) are its to place.
struct ControlPlace {
  HWND control;
  RECT place;
};

// The program's own window classes all begin so (see every registerWindowClass call).
bool isProgramWindow(HWND window) {
  static constexpr wchar_t kPrefix[] = L"Quillmaker";
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  return std::wcsncmp(className, kPrefix, std::size(kPrefix) - 1) == 0;
}

void addPlacesBelow(HWND window, std::vector<ControlPlace>& places) {
  for (HWND control = GetWindow(window, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    places.push_back({control, place});
    if (isProgramWindow(control)) addPlacesBelow(control, places);
  }
}

std::vector<ControlPlace> placesBelow(HWND window) {
  std::vector<ControlPlace> places;
  addPlacesBelow(window, places);
  return places;
}

int rescale(int pixels, Dpi from, Dpi to) { return to.scale(from.unscale(pixels)); }

}  // namespace

Dpi Dpi::ofWindow(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return Dpi(static_cast<int>(dpi));
  }
  return Dpi(screenDpi(window));
}

Dpi Dpi::ofSystem() {
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  static const auto getDpiForSystem = user32Function<GetDpiForSystemFunction>("GetDpiForSystem");
  if (getDpiForSystem) return Dpi(static_cast<int>(getDpiForSystem()));
  return Dpi(screenDpi(nullptr));
}

RECT frameForClient(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle, bool hasMenu,
                    Dpi dpi) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = user32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame = {0, 0, clientWidth, clientHeight};
  if (!adjustForDpi || !adjustForDpi(&frame, style, hasMenu ? TRUE : FALSE, extendedStyle,
                                     static_cast<UINT>(dpi.dotsPerInch()))) {
    AdjustWindowRectEx(&frame, style, hasMenu ? TRUE : FALSE, extendedStyle);
  }
  return frame;
}

Dpi followDpiChange(HWND window, Dpi previous, WPARAM wParam, LPARAM lParam) {
  const Dpi next(static_cast<int>(HIWORD(wParam)));
  const std::vector<ControlPlace> places = placesBelow(window);
  const auto& suggested = *reinterpret_cast<const RECT*>(lParam);
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (next == previous) return next;
  for (const ControlPlace& control : places) {
    const RECT& place = control.place;
    const int left = rescale(place.left, previous, next);
    const int top = rescale(place.top, previous, next);
    MoveWindow(control.control, left, top, rescale(place.right, previous, next) - left,
               rescale(place.bottom, previous, next) - top, TRUE);
  }
  return next;
}

}  // namespace qm::win32ui
