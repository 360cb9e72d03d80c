/*
 * Shows progress in a window that paints a picture behind its labels. Creation runs in a fixed
 * order: the native window first, then fonts and picture for its DPI, then the child controls, and
 * only then is it shown. From there the owner pushes step texts and positions in, while erase and
 * draw messages come back to the handler, which serves them from the same surface and fonts.
 */
#include "setup/win32/unpack_window.h"

#include <windows.h>
#include <commctrl.h>

#include "ui/win32/message_boxes.h"
#include "ui/win32/placement.h"
#include "ui/win32/window_class.h"

namespace qm::setup::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmakerUnpack";
constexpr wchar_t kTitle[] = L"Распаковка файлов";
constexpr wchar_t kHeading[] = L"Пожалуйста, подождите...";
constexpr wchar_t kText[] = L"Производится распаковка, этот процесс займет некоторое время";

// A caption without system buttons; the window takes no input.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_DISABLED | WS_CLIPCHILDREN;
// A tool window stays out of the taskbar and the Alt+Tab list.
constexpr DWORD kExtendedStyle = WS_EX_TOOLWINDOW;

}  // namespace

UnpackWindow::UnpackWindow() : MessageHandler(win32ui::kErrorTitle) {}

std::unique_ptr<UnpackWindow> UnpackWindow::create(HINSTANCE instance,
                                                   std::shared_ptr<const Picture> picture) {
  // No background brush is given because WM_ERASEBKGND covers the client area from the surface.
  if (!win32ui::registerWindowClass(instance, kWindowClass, nullptr)) return nullptr;
  std::unique_ptr<UnpackWindow> unpack(new UnpackWindow());
  win32ui::WindowOptions options;
  options.instance = instance;
  options.className = kWindowClass;
  options.title = kTitle;
  options.style = kWindowStyle;
  options.extendedStyle = kExtendedStyle;
  options.frame = win32ui::centredFrame(nullptr, kClientWidth, kClientHeight, kWindowStyle, kExtendedStyle);
  HWND window = unpack->createWindow(options);
  if (!window) return nullptr;
  // The DPI is read from the window itself, so it must exist first. At 150% scaling, the 320 by
  // 140 area needs a picture of 480 by 210 pixels.
  const win32ui::Dpi dpi = win32ui::Dpi::ofWindow(window);
  unpack->fonts_.setDpi(dpi);
  // The surface keeps just a bitmap and a brush, so the picture need not outlive this call.
  unpack->surface_.setPicture(picture.get(), {dpi.scale(kClientWidth), dpi.scale(kClientHeight)},
                              GetSysColor(COLOR_WINDOW));

  createLabel(window, kHeading, LabelStyle::caption, {12, 12, kClientWidth - 12, 34}, 1);
  unpack->progress_ = win32ui::ProgressBar(win32ui::createControl(
      window, PROGRESS_CLASSW, L"", WS_VISIBLE | PBS_SMOOTH, {12, 42, kClientWidth - 12, 62}, 0, nullptr));
  createLabel(window, kText, LabelStyle::text, {12, 74, kClientWidth - 12, kClientHeight - 8}, 2);

  ShowWindow(window, SW_SHOWNOACTIVATE);
  // Paints the window at once instead of waiting for the message loop to get round to it.
  UpdateWindow(window);
  return unpack;
}

// Destroyed here rather than left to the base class, so that messages sent during destruction
// still find this handler, the fonts and the surface alive.
UnpackWindow::~UnpackWindow() { destroyWindow(); }

void UnpackWindow::showStep(const std::wstring& stepText) { win32ui::Control(handle()).setText(stepText); }

void UnpackWindow::showProgress(std::uint64_t position, std::uint64_t maximum) {
  progress_.setProgress(position, maximum);
}

LRESULT UnpackWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      surface_.paint(reinterpret_cast<HDC>(wParam));
      // Nonzero tells the system that the background is already erased.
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
