// Waits until the Wine prefix of the tests can show a window, before the first test needs one.
//
// On a cold prefix the first program that creates a window also starts Wine's desktop process and
// fills the font caches; that can take longer than a test waits for a window to appear. This
// program takes that cost in the test fixture: it shows a window and waits until it is painted.
#include <windows.h>

#include <cstdio>

namespace {

bool painted = false;

LRESULT CALLBACK readyWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    painted = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  const DWORD timeLimitMs = 180000;
  const DWORD start = GetTickCount();

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = readyWindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuillmakerWineReady";
  if (RegisterClassW(&windowClass) == 0) {
    std::fprintf(stderr, "wine_ready: RegisterClassW failed (%lu)\n", GetLastError());
    return 1;
  }
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Wine ready", WS_OVERLAPPEDWINDOW,
                                0, 0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) {
    std::fprintf(stderr, "wine_ready: CreateWindowExW failed (%lu)\n", GetLastError());
    return 1;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  MSG message;
  while (!painted && GetTickCount() - start < timeLimitMs) {
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
  }
  DestroyWindow(window);
  if (!painted) {
    std::fprintf(stderr, "wine_ready: no window was painted within %lu s\n", timeLimitMs / 1000);
    return 1;
  }
  std::printf("wine_ready: a window was painted after %lu ms\n", GetTickCount() - start);
  return 0;
}
