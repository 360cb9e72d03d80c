#include "setup/win32/unpack_window.h"

#include <windows.h>
#include <commctrl.h>

#include "setup/win32/progress_bar.h"
#include "setup/win32/window_class.h"

namespace qm::setup::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmakerUnpack";
constexpr wchar_t kTitle[] = L"Распаковка файлов";
constexpr wchar_t kHeading[] = L"Пожалуйста, подождите...";
constexpr wchar_t kText[] = L"Производится распаковка, этот процесс займет некоторое время";

// A caption without system buttons; the window takes no input.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_DISABLED | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = WS_EX_TOOLWINDOW;

}  // namespace

std::unique_ptr<UnpackWindow> UnpackWindow::create(HINSTANCE instance,
                                                   std::shared_ptr<const Picture> picture) {
  if (!registerWindowClass(instance, kWindowClass, nullptr)) return nullptr;
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kExtendedStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT desktop;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);

  std::unique_ptr<UnpackWindow> unpack(new UnpackWindow());
  unpack->surface_.setPicture(picture.get(), {kClientWidth, kClientHeight}, GetSysColor(COLOR_WINDOW));
  unpack->window_ = CreateWindowExW(
      kExtendedStyle, kWindowClass, kTitle, kWindowStyle,
      desktop.left + (desktop.right - desktop.left - width) / 2,
      desktop.top + (desktop.bottom - desktop.top - height) / 2, width, height, nullptr, nullptr,
      instance, nullptr);
  if (!unpack->window_) return nullptr;
  SetWindowLongPtrW(unpack->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(unpack.get()));
  SetWindowLongPtrW(unpack->window_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&UnpackWindow::windowProcedure));

  createLabel(unpack->window_, kHeading, LabelStyle::caption, {12, 12, kClientWidth - 12, 34}, 1);
  unpack->progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 12,
                                      42, kClientWidth - 24, 20, unpack->window_, nullptr, instance,
                                      nullptr);
  createLabel(unpack->window_, kText, LabelStyle::text, {12, 74, kClientWidth - 12, kClientHeight - 8}, 2);

  ShowWindow(unpack->window_, SW_SHOWNOACTIVATE);
  UpdateWindow(unpack->window_);
  return unpack;
}

UnpackWindow::~UnpackWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void UnpackWindow::showStep(const std::wstring& stepText) { SetWindowTextW(window_, stepText.c_str()); }

void UnpackWindow::showProgress(std::uint64_t position, std::uint64_t maximum) {
  setBarProgress(progress_, position, maximum);
}

LRESULT CALLBACK UnpackWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &UnpackWindow::handleMessage);
}

LRESULT UnpackWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      surface_.paint(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_DRAWITEM:
      surface_.drawLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), fonts_);
      return TRUE;
    case WM_CLOSE:
      // Closed only by the wizard, when the decompression has ended.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::setup::win32
