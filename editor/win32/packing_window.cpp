#include "editor/win32/packing_window.h"

#include <commctrl.h>

#include "editor/packager/pack_ui.h"
#include "base/progress_bar_range.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

constexpr wchar_t kWindowClass[] = L"QuillmakerPackingWindow";
// A tool window with a caption and no system buttons.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kWindowExtendedStyle = WS_EX_TOOLWINDOW;
// The picture leaves its left part to the drawing of a parcel; the texts stand on the right.
constexpr int kTextLeft = 100;
constexpr int kTextWidth = PackingWindow::kClientWidth - kTextLeft - 12;

HFONT boldVersionOf(HFONT font) {
  LOGFONTW description = {};
  GetObjectW(font, sizeof description, &description);
  description.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&description);
}

}  // namespace

PackingWindow* PackingWindow::create(HWND mainWindow, HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kWindowClass)) return nullptr;
  auto* packingWindow = new PackingWindow();
  packingWindow->mainWindow_ = mainWindow;
  HWND window = CreateWindowExW(kWindowExtendedStyle, kWindowClass,
                                widen(packager::kPackingWindowTitle).c_str(), kWindowStyle, 0, 0,
                                kClientWidth, kClientHeight, mainWindow, nullptr, instance, nullptr);
  if (!window) {
    delete packingWindow;
    return nullptr;
  }
  packingWindow->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(packingWindow));
  SetWindowLongPtrW(window, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&PackingWindow::windowProcedure));
  packingWindow->picture_ = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_PACKING_PICTURE), IMAGE_BITMAP, 0, 0, 0));
  packingWindow->createControls(font);
  // The window only shows the progress; it takes no input.
  EnableWindow(window, FALSE);
  return packingWindow;
}

void PackingWindow::createControls(HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](const wchar_t* className, const std::wstring& text, DWORD style, int x, int y,
                    int width, int height, int id, HFONT controlFont) {
    HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x,
                                   y, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                   nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont), FALSE);
    return control;
  };
  headingFont_ = boldVersionOf(font);
  create(WC_STATICW, widen(packager::kPackingWindowHeading), 0, kTextLeft, 18, kTextWidth, 18, 0,
         headingFont_);
  progress_ = create(PROGRESS_CLASSW, L"", PBS_SMOOTH, kTextLeft, 48, kTextWidth, 18, kProgressId,
                     font);
  text_ = create(WC_STATICW, widen(packager::kPackingText), 0, kTextLeft, 78, kTextWidth, 48,
                 kTextId, font);
}

void PackingWindow::show() {
  const RECT frame =
      centredFrame(mainWindow_, kClientWidth, kClientHeight, kWindowStyle, kWindowExtendedStyle);
  SetWindowPos(window_, nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  EnableWindow(mainWindow_, FALSE);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void PackingWindow::close() {
  EnableWindow(mainWindow_, TRUE);
  if (IsWindowVisible(window_)) SetForegroundWindow(mainWindow_);
  DestroyWindow(window_);
}

void PackingWindow::setText(const std::string& text) {
  SetWindowTextW(text_, widen(text).c_str());
  // The label has no background of its own: the picture behind the old text is drawn again.
  RECT area;
  GetWindowRect(text_, &area);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(window_, &area, TRUE);
}

void PackingWindow::setProgress(std::uint64_t position, std::uint64_t maximum) {
  const ProgressBarRange range = progressBarRange(position, maximum);
  SendMessageW(progress_, PBM_SETRANGE32, 0, range.maximum);
  SendMessageW(progress_, PBM_SETPOS, range.position, 0);
}

void PackingWindow::paintBackground(HDC context) {
  RECT client;
  GetClientRect(window_, &client);
  if (!picture_) {
    FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  HDC pictureContext = CreateCompatibleDC(context);
  HGDIOBJ previous = SelectObject(pictureContext, picture_);
  BITMAP size = {};
  GetObjectW(picture_, sizeof size, &size);
  StretchBlt(context, 0, 0, client.right, client.bottom, pictureContext, 0, 0, size.bmWidth,
             size.bmHeight, SRCCOPY);
  SelectObject(pictureContext, previous);
  DeleteDC(pictureContext);
}

LRESULT CALLBACK PackingWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &PackingWindow::handleMessage);
}

LRESULT PackingWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      paintBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_CTLCOLORSTATIC: {
      // The texts stand on the picture.
      HDC context = reinterpret_cast<HDC>(wParam);
      SetBkMode(context, TRANSPARENT);
      SetTextColor(context, RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_CLOSE:
      // Only the Pack command closes it.
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      if (headingFont_) DeleteObject(headingFont_);
      if (picture_) DeleteObject(picture_);
      delete this;
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
