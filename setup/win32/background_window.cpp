/*
 * Keeps a window with a stretched picture over the whole screen. create hands over the picture
 * before the window exists, shows the window and starts a timer; from then on messages drive the
 * rest. A tick or a resize leads to fitScreen, a resize also asks for a repaint, and paint copies
 * a cached bitmap, rendered anew when the client size no longer matches it.
 */
#include "setup/win32/background_window.h"

#include "ui/win32/message_boxes.h"
#include "ui/win32/window_class.h"

namespace qm::setup::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmakerBackground";
constexpr wchar_t kTitle[] = L"Quillmaker Wizard";
constexpr UINT_PTR kScreenTimer = 1;
constexpr UINT kScreenTimerInterval = 1000;
constexpr COLORREF kWhite = RGB(255, 255, 255);

SIZE screenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

BackgroundWindow::BackgroundWindow() : MessageHandler(win32ui::kErrorTitle) {}

std::unique_ptr<BackgroundWindow> BackgroundWindow::create(HINSTANCE instance,
                                                           std::shared_ptr<const Picture> picture) {
  if (!picture) return nullptr;
  if (!win32ui::registerWindowClass(instance, kWindowClass, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)))) {
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it. From here on an early return
  // also destroys the object.
  std::unique_ptr<BackgroundWindow> background(new BackgroundWindow());
  background->picture_ = std::move(picture);
  const SIZE screen = screenSize();
  win32ui::WindowOptions options;
  options.instance = instance;
  options.className = kWindowClass;
  options.title = kTitle;
  options.style = WS_POPUP | WS_DISABLED;
  options.frame = {0, 0, screen.cx, screen.cy};
  HWND window = background->createWindow(options);
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  background->fitScreen();
  UpdateWindow(window);
  SetTimer(window, kScreenTimer, kScreenTimerInterval, nullptr);
  return background;
}

BackgroundWindow::~BackgroundWindow() {
  // The window goes first, while the members its messages use still exist; its timer goes with it.
  destroyWindow();
  if (stretched_) DeleteObject(stretched_);
}

void BackgroundWindow::fitScreen() {
  const SIZE screen = screenSize();
  RECT frame;
  GetWindowRect(handle(), &frame);
  // This test ends a loop: SetWindowPos with a new size brings WM_SIZE, which calls fitScreen
  // again, and that call finds the frame right and stops.
  if (frame.left != 0 || frame.top != 0 || frame.right - frame.left != screen.cx ||
      frame.bottom - frame.top != screen.cy) {
    SetWindowPos(handle(), nullptr, 0, 0, screen.cx, screen.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void BackgroundWindow::paint(HDC dc) {
  RECT area;
  GetClientRect(handle(), &area);
  const SIZE size = {area.right, area.bottom};
  // A change from 1920x1080 to 2560x1440 renders once; later repaints at that size only copy.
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

LRESULT BackgroundWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Nonzero reports the erasing as done: paint covers the whole client area, so a fill before
      // it would only flicker.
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
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::setup::win32
