/*
 * Makes the test process per-monitor DPI aware during static initialisation, before main runs, and
 * offers layout tests two measurements. One reads the DPI a run is meant to have from the
 * environment; the other walks a window's children and reports those that stick out of their
 * parent. The walk calls itself for nested program windows and formats each finding through a
 * file-local helper, so a failing test prints usable coordinates.
 */
#include "tests/win32/screen_dpi.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace qm::tests {
namespace {

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, looked up at run time as the programs' manifests
// ask for it; the older per-monitor awareness where the system lacks the newer one.
[[maybe_unused]] const bool kDpiAware = [] {
  using SetContextFunction = BOOL(WINAPI*)(HANDLE);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  // The function is looked up by name because a direct import would stop the process loading on
  // systems without it; null then makes both attempts below yield false.
  const auto setContext = reinterpret_cast<SetContextFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (setContext && setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return true;
  return setContext && setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3)));
}();

std::wstring describe(HWND control, const RECT& place, const RECT& parentArea) {
  wchar_t className[64] = {};
  GetClassNameW(control, className, 64);
  wchar_t text[128] = {};
  GetWindowTextW(control, text, 128);
  return std::wstring(className) + L" '" + text + L"' (" + std::to_wstring(place.left) + L", " +
         std::to_wstring(place.top) + L", " + std::to_wstring(place.right) + L", " +
         std::to_wstring(place.bottom) + L") in parent (" + std::to_wstring(parentArea.right) + L" x " +
         std::to_wstring(parentArea.bottom) + L")";
}

}  // namespace

int expectedScreenDpi() {
  // Unset and empty both mean 96; text that is not a number comes out of atoi as 0.
  const char* dpi = std::getenv("QM_SCREEN_DPI");
  return dpi && *dpi ? std::atoi(dpi) : 96;
}

std::vector<std::wstring> controlsOutsideTheirParents(HWND window) {
  std::vector<std::wstring> outside;
  RECT parentArea;
  GetClientRect(window, &parentArea);
  for (HWND control = GetWindow(window, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(control, &place);
    // The two corners go from screen to client coordinates of the parent, whose client area starts
    // at 0, 0. An edge exactly on the border, such as right 400 in a width of 400, still counts as
    // inside.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    if (place.left < 0 || place.top < 0 || place.right > parentArea.right || place.bottom > parentArea.bottom) {
      outside.push_back(describe(control, place, parentArea));
    }
    // Below the program's own windows (the wizard's pages); a system control's parts are its own.
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    if (std::wstring_view(className).starts_with(L"Quillmaker")) {
      const std::vector<std::wstring> below = controlsOutsideTheirParents(control);
      outside.insert(outside.end(), below.begin(), below.end());
    }
  }
  return outside;
}

}  // namespace qm::tests
