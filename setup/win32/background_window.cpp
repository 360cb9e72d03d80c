#include "setup/win32/background_window.h"

#include "setup/win32/window_class.h"

namespace qm::setup::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmakerBackground";
constexpr wchar_t kTitle[] = L"Quillmaker Wizard";
constexpr UINT_PTR kScreenTimer = 1;
constexpr UINT kScreenTimerInterval = 1000;
constexpr COLORREF kWhite = RGB(255, 255, 255);

SIZE screenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

std::unique_ptr<BackgroundWindow> BackgroundWindow::create(HINSTANCE instance,
                                                           std::shared_ptr<const Picture> picture) {
  if (!picture) return nullptr;
  if (!registerWindowClass(instance, kWindowClass, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)))) {
    return nullptr;
  }
  std::unique_ptr<BackgroundWindow> background(new BackgroundWindow());
  background->picture_ = std::move(picture);
  const SIZE screen = screenSize();
  background->window_ = CreateWindowExW(0, kWindowClass, kTitle, WS_POPUP | WS_DISABLED, 0, 0,
                                        screen.cx, screen.cy, nullptr, nullptr, instance, nullptr);
  if (!background->window_) return nullptr;
  SetWindowLongPtrW(background->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(background.get()));
  SetWindowLongPtrW(background->window_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&BackgroundWindow::windowProcedure));
  ShowWindow(background->window_, SW_SHOWNOACTIVATE);
  background->fitScreen();
  UpdateWindow(background->window_);
  SetTimer(background->window_, kScreenTimer, kScreenTimerInterval, nullptr);
  return background;
}

BackgroundWindow::~BackgroundWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (stretched_) DeleteObject(stretched_);
}

void BackgroundWindow::fitScreen() {
  const SIZE screen = screenSize();
  RECT frame;
  GetWindowRect(window_, &frame);
  if (frame.left != 0 || frame.top != 0 || frame.right - frame.left != screen.cx ||
      frame.bottom - frame.top != screen.cy) {
    SetWindowPos(window_, nullptr, 0, 0, screen.cx, screen.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void BackgroundWindow::paint(HDC dc) {
  RECT area;
  GetClientRect(window_, &area);
  const SIZE size = {area.right, area.bottom};
  if (!stretched_ || size.cx != stretchedSize_.cx || size.cy != stretchedSize_.cy) {
    if (stretched_) DeleteObject(stretched_);
    stretched_ = renderStretched(picture_.get(), size, kWhite);
    stretchedSize_ = size;
  }
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, stretched_);
  BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

LRESULT CALLBACK BackgroundWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &BackgroundWindow::handleMessage);
}

LRESULT BackgroundWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paintStruct;
      HDC dc = BeginPaint(window, &paintStruct);
      paint(dc);
      EndPaint(window, &paintStruct);
      return 0;
    }
    case WM_SIZE:
      // Whoever resized it, the window covers the screen again, its picture stretched anew.
      fitScreen();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_TIMER:
      if (wParam == kScreenTimer) fitScreen();
      return 0;
    case WM_NCDESTROY:
      window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::setup::win32
