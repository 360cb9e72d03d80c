#include "editor/win32/splash_window.h"

#include "editor/win32/about_sequence.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"

namespace qm::editor::win32 {
namespace {

constexpr DWORD kWindowStyle = WS_POPUP;
constexpr DWORD kWindowExtendedStyle = WS_EX_LAYERED;

}  // namespace

SplashWindow* SplashWindow::show(HWND mainWindow, AboutSequence& sequence) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kClassName)) return nullptr;
  const RECT frame = centredFrame(nullptr, kSize, kSize, kWindowStyle, kWindowExtendedStyle);
  auto* splash = new SplashWindow();
  splash->sequence_ = &sequence;
  HWND window = CreateWindowExW(kWindowExtendedStyle, kClassName, L"Quillmaker", kWindowStyle,
                                frame.left, frame.top, kSize, kSize, mainWindow, nullptr, instance,
                                nullptr);
  if (!window) {
    delete splash;
    return nullptr;
  }
  splash->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(splash));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SplashWindow::windowProcedure));
  splash->picture_ = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_SPLASH_PICTURE), IMAGE_BITMAP, 0, 0, 0));
  splash->setOpacity(0);
  EnableWindow(mainWindow, FALSE);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return splash;
}

void SplashWindow::setOpacity(std::uint8_t opacity) {
  SetLayeredWindowAttributes(window_, 0, opacity, LWA_ALPHA);
}

void SplashWindow::paint() {
  PAINTSTRUCT paintStruct;
  HDC context = BeginPaint(window_, &paintStruct);
  RECT client;
  GetClientRect(window_, &client);
  if (picture_) {
    HDC pictureContext = CreateCompatibleDC(context);
    HGDIOBJ previous = SelectObject(pictureContext, picture_);
    BITMAP size = {};
    GetObjectW(picture_, sizeof size, &size);
    StretchBlt(context, 0, 0, client.right, client.bottom, pictureContext, 0, 0, size.bmWidth,
               size.bmHeight, SRCCOPY);
    SelectObject(pictureContext, previous);
    DeleteDC(pictureContext);
  } else {
    FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  EndPaint(window_, &paintStruct);
}

LRESULT CALLBACK SplashWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &SplashWindow::handleMessage);
}

LRESULT SplashWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers the whole window
    case WM_LBUTTONUP:
      // Ends this window: nothing of this object may be touched afterwards.
      sequence_->splashClicked();
      return 0;
    case WM_CLOSE:
      sequence_->closeSplash();
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      AboutSequence* sequence = sequence_;
      if (picture_) DeleteObject(picture_);
      delete this;
      sequence->splashGone();
      return 0;
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
