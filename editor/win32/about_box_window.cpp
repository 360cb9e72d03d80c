#include "editor/win32/about_box_window.h"

#include <commctrl.h>

#include "editor/win32/about_sequence.h"
#include "editor/win32/resource_ids.h"
#include "editor/win32/window_placement.h"
#include "editor/win32/window_plumbing.h"
#include "platform/win32/wide_text.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

// A tool window with its close button.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_TOOLWINDOW;

COLORREF colourRef(LabelColour colour) {
  const Rgb rgb = rgbOf(colour);
  return RGB(rgb.red, rgb.green, rgb.blue);
}

HFONT titleFontLike(HFONT font) {
  LOGFONTW description = {};
  GetObjectW(font, sizeof description, &description);
  HDC screen = GetDC(nullptr);
  description.lfHeight = -MulDiv(16, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  description.lfWidth = 0;
  description.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&description);
}

// The labels that open an address show the hand cursor.
bool isAddressLabel(HWND control) {
  const int id = GetDlgCtrlID(control);
  return id == AboutBox::kContactId || id == AboutBox::kWebId;
}

}  // namespace

AboutBox::AboutBox(HWND mainWindow, platform::System& system, AnimationCounter& counter,
                   AboutSequence& sequence)
    : mainWindow_(mainWindow), webColour_(colourRef(LabelColour::Red)), system_(system),
      counter_(counter), sequence_(sequence) {}

AboutBox* AboutBox::create(HWND mainWindow, HFONT font, platform::System& system,
                           AnimationCounter& counter, AboutSequence& sequence) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kClassName)) return nullptr;
  auto* aboutBox = new AboutBox(mainWindow, system, counter, sequence);
  HWND window = CreateWindowExW(kWindowExtendedStyle, kClassName, widen(kAboutBoxCaption).c_str(),
                                kWindowStyle, 0, 0, kClientWidth, kClientHeight, mainWindow,
                                nullptr, instance, nullptr);
  if (!window) {
    delete aboutBox;
    return nullptr;
  }
  aboutBox->window_ = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(aboutBox));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AboutBox::windowProcedure));
  aboutBox->createControls(font);
  return aboutBox;
}

void AboutBox::createControls(HFONT font) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto create = [&](const std::wstring& text, DWORD style, int x, int y, int width, int height,
                    int id, HFONT controlFont) {
    HWND control = CreateWindowExW(0, WC_STATICW, text.c_str(), WS_CHILD | WS_VISIBLE | style, x,
                                   y, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                   nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont), FALSE);
    return control;
  };
  picture_ = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_ABOUT_PICTURE), IMAGE_BITMAP, 0, 0, 0));
  HWND picture = create(L"", SS_BITMAP | SS_NOTIFY, 12, 12, 64, 64, kPictureId, font);
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));

  titleFont_ = titleFontLike(font);
  const int right = 90;
  const int textWidth = kClientWidth - right - 12;
  create(widen(kAboutProgramLine), SS_NOPREFIX, right, 14, textWidth, 30, kTitleId, titleFont_);
  create(widen(contactLabelText()), SS_NOTIFY | SS_NOPREFIX, right, 50, textWidth, 16, kContactId,
         font);
  web_ = create(widen(webLabelText()), SS_NOTIFY | SS_NOPREFIX, right, 68, textWidth, 16, kWebId,
                font);
  create(widen(kAboutRequestText), SS_NOPREFIX, 12, 100, kClientWidth - 24, 48, kRequestId, font);
  create(widen(kAboutMotto), SS_NOPREFIX, 12, 156, kClientWidth - 24, 16, kMottoId, font);
  // The notice runs along the bottom edge, aligned to the right.
  create(widen(kAboutNotice), SS_RIGHT | SS_NOPREFIX, 12, kClientHeight - 26, kClientWidth - 24,
         16, kNoticeId, font);
}

void AboutBox::show() {
  const RECT frame =
      centredFrame(mainWindow_, kClientWidth, kClientHeight, kWindowStyle, kWindowExtendedStyle);
  SetWindowPos(window_, HWND_TOP, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, 0);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

void AboutBox::onClick(int control) {
  switch (control) {
    case kContactId:
      openContactAddress(system_);
      break;
    case kWebId:
      startLinkAnimation(counter_);
      SetTimer(window_, kLinkTimer, kLinkInterval, nullptr);
      break;
    case kPictureId:
      pictureClick(system_);
      break;
  }
}

void AboutBox::linkTimerTick() {
  const LinkAnimationStep step = linkAnimationTick(counter_);
  if (step.colour) {
    webColour_ = colourRef(*step.colour);
    // Drawn at once, not when the queue next gets round to painting.
    InvalidateRect(web_, nullptr, TRUE);
    UpdateWindow(web_);
  }
  if (step.finished) {
    KillTimer(window_, kLinkTimer);
    openWebAddress(system_);
  }
}

LRESULT AboutBox::labelColours(HWND control, HDC context) {
  COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
  switch (GetDlgCtrlID(control)) {
    case kContactId:
    case kMottoId:
      colour = colourRef(LabelColour::Red);
      break;
    case kWebId:
      colour = webColour_;
      break;
    case kRequestId:
      colour = colourRef(LabelColour::Navy);
      break;
  }
  SetTextColor(context, colour);
  SetBkColor(context, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void AboutBox::close() {
  KillTimer(window_, kLinkTimer);
  EnableWindow(mainWindow_, TRUE);
  SetForegroundWindow(mainWindow_);
  DestroyWindow(window_);
}

LRESULT CALLBACK AboutBox::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  return dispatchToWindow(window, message, wParam, lParam, &AboutBox::handleMessage);
}

LRESULT AboutBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == STN_CLICKED) onClick(LOWORD(wParam));
      return 0;
    case WM_SETCURSOR: {
      HWND control = reinterpret_cast<HWND>(wParam);
      if (control != window_ && isAddressLabel(control)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
      return labelColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_TIMER:
      if (wParam == kLinkTimer) linkTimerTick();
      return 0;
    case WM_CLOSE:
      close();
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      AboutSequence& sequence = sequence_;
      if (titleFont_) DeleteObject(titleFont_);
      if (picture_) DeleteObject(picture_);
      delete this;
      sequence.aboutBoxGone();
      return 0;
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qm::editor::win32
