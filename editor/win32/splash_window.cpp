#include "editor/win32/splash_window.h"

#include "editor/editor.h"
#include "editor/win32/about_sequence.h"
#include "editor/win32/resource_ids.h"
#include "ui/win32/graphics.h"

namespace qm::editor::win32 {
namespace {

constexpr DWORD kWindowStyle = WS_POPUP;
constexpr DWORD kWindowExtendedStyle = WS_EX_LAYERED;

}  // namespace

SplashWindow::SplashWindow(HWND mainWindow, AboutSequence& sequence)
    : ToolWindow(kProgramCaption, mainWindow, nullptr), sequence_(sequence) {}

SplashWindow::~SplashWindow() {
  if (picture_) DeleteObject(picture_);
  sequence_.splashGone();
}

SplashWindow* SplashWindow::show(HWND mainWindow, AboutSequence& sequence) {
  auto* splash = new SplashWindow(mainWindow, sequence);
  // Centred on the desktop, not on the main window.
  const Look look{kClassName, std::string(kProgramCaption), kSize, kSize, kWindowStyle,
                  kWindowExtendedStyle};
  if (!splash->create(look, nullptr)) {
    delete splash;
    return nullptr;
  }
  splash->picture_ = win32ui::loadBitmap(GetModuleHandleW(nullptr), IDB_SPLASH_PICTURE);
  splash->setOpacity(0);
  splash->showOverOwner();
  UpdateWindow(splash->handle());
  return splash;
}

void SplashWindow::setOpacity(std::uint8_t opacity) {
  SetLayeredWindowAttributes(handle(), 0, opacity, LWA_ALPHA);
}

void SplashWindow::paint() {
  PAINTSTRUCT paintStruct;
  HDC context = BeginPaint(handle(), &paintStruct);
  RECT client;
  GetClientRect(handle(), &client);
  if (picture_) {
    win32ui::drawStretched(context, picture_, client);
  } else {
    FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  EndPaint(handle(), &paintStruct);
}

LRESULT SplashWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers the whole window
    case WM_LBUTTONUP:
      // Ends this window: nothing of this object may be touched afterwards.
      sequence_.splashClicked();
      return 0;
    case WM_CLOSE:
      sequence_.closeSplash();
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
