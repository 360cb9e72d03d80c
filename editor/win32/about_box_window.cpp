/*
 * Shows the about box and turns clicks on its labels into actions. create() makes the window, then
 * its child controls, and returns a box that stays hidden until show() is called. A click on the
 * web label starts a timer; its ticks put new colours in webColour_, which labelColours reads
 * whenever the label paints, and the last tick opens the address. The system, the counter and the
 * sequence are held by reference, so they must outlive the box.
 */
#include "editor/win32/about_box_window.h"

#include <commctrl.h>

#include "editor/editor.h"
#include "editor/win32/about_sequence.h"
#include "editor/win32/resource_ids.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/graphics.h"
#include "ui/win32/placement.h"

namespace qm::editor::win32 {
namespace {

using qm::win32::widen;

// A tool window with its close button.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExtendedStyle = WS_EX_TOOLWINDOW;

// A COLORREF keeps red in its lowest byte, so 255, 0, 0 becomes 0x000000FF; the RGB macro takes
// care of that order.
COLORREF colourRef(LabelColour colour) {
  const Rgb rgb = rgbOf(colour);
  return RGB(rgb.red, rgb.green, rgb.blue);
}

// The labels that open an address show the hand cursor.
bool isAddressLabel(HWND control) {
  const int id = GetDlgCtrlID(control);
  return id == AboutBox::kContactId || id == AboutBox::kWebId;
}

}  // namespace

AboutBox::AboutBox(HWND mainWindow, HFONT font, platform::System& system, AnimationCounter& counter,
                   AboutSequence& sequence)
    : ToolWindow(kProgramCaption, mainWindow, font), webColour_(colourRef(LabelColour::Red)),
      system_(system), counter_(counter), sequence_(sequence) {}

AboutBox::~AboutBox() {
  if (titleFont_) DeleteObject(titleFont_);
  if (picture_) DeleteObject(picture_);
  // Clears the sequence's pointer. Otherwise showAboutBox would take the sequence as still under
  // way and return at once.
  sequence_.aboutBoxGone();
}

AboutBox* AboutBox::create(HWND mainWindow, HFONT font, platform::System& system,
                           AnimationCounter& counter, AboutSequence& sequence) {
  auto* aboutBox = new AboutBox(mainWindow, font, system, counter, sequence);
  const Look look{kClassName, std::string(kAboutBoxCaption), kClientWidth, kClientHeight,
                  kWindowStyle, kWindowExtendedStyle};
  // On failure the destructor still runs; the picture and title font are null at that point, so it
  // deletes neither.
  if (!aboutBox->ToolWindow::create(look, mainWindow)) {
    delete aboutBox;
    return nullptr;
  }
  // The controls need the window's handle, as does the DPI the picture is loaded for, so they come
  // second.
  aboutBox->createControls();
  return aboutBox;
}

void AboutBox::createControls() {
  auto label = [&](const std::wstring& text, DWORD style, int x, int y, int width, int height, int id) {
    return win32ui::Label(addControl(WC_STATICW, text, style, x, y, width, height, id));
  };
  picture_ = win32ui::loadBitmap(GetModuleHandleW(nullptr), IDB_ABOUT_PICTURE, win32ui::Dpi::ofWindow(handle()));
  // SS_NOTIFY makes a static control report clicks. The picture and the two address labels have
  // it; the other labels stay silent.
  label(L"", SS_BITMAP | SS_NOTIFY, 12, 12, 64, 64, kPictureId).setBitmap(picture_);

  titleFont_ = win32ui::boldFontLike(font(), 16);
  const int right = 90;
  // 380 - 90 - 12 = 278 pixels, which leaves the same 12-pixel margin on the right as the box has
  // on the left.
  const int textWidth = kClientWidth - right - 12;
  label(widen(kAboutProgramLine), SS_NOPREFIX, right, 14, textWidth, 30, kTitleId).setFont(titleFont_);
  label(widen(contactLabelText()), SS_NOTIFY | SS_NOPREFIX, right, 50, textWidth, 16, kContactId);
  web_ = label(widen(webLabelText()), SS_NOTIFY | SS_NOPREFIX, right, 68, textWidth, 16, kWebId);
  label(widen(kAboutRequestText), SS_NOPREFIX, 12, 100, kClientWidth - 24, 48, kRequestId);
  label(widen(kAboutMotto), SS_NOPREFIX, 12, 156, kClientWidth - 24, 16, kMottoId);
  // The notice runs along the bottom edge, aligned to the right.
  label(widen(kAboutNotice), SS_RIGHT | SS_NOPREFIX, 12, kClientHeight - 26, kClientWidth - 24, 16,
        kNoticeId);
}

void AboutBox::show() {
  // Centred on the main window as it stands when the box appears.
  win32ui::centreWindow(handle(), owner());
  ShowWindow(handle(), SW_SHOW);
  SetForegroundWindow(handle());
}

void AboutBox::onClick(int control) {
  switch (control) {
    case kContactId:
      openContactAddress(system_);
      break;
    case kWebId:
      startLinkAnimation(counter_);
      // Setting a timer with an id already in use on this window replaces it, so a second click
      // during the animation does not add a second timer.
      SetTimer(handle(), kLinkTimer, kLinkInterval, nullptr);
      break;
    case kPictureId:
      pictureClick(system_);
      break;
  }
}

void AboutBox::linkTimerTick() {
  const LinkAnimationStep step = linkAnimationTick(counter_);
  if (step.colour) {
    // Stored before the repaint, because UpdateWindow has the label ask for its colours during the
    // call.
    webColour_ = colourRef(*step.colour);
    // Drawn at once, not when the queue next gets round to painting.
    InvalidateRect(web_.handle(), nullptr, TRUE);
    UpdateWindow(web_.handle());
  }
  if (step.finished) {
    // The timer repeats until it is killed, so it has to be stopped once the animation has
    // finished.
    KillTimer(handle(), kLinkTimer);
    openWebAddress(system_);
  }
}

// Answers a label that is about to paint. Ids without a case, the title and the notice among them,
// keep the system's text colour. The text background and the returned brush share one colour, so
// no box shows behind the letters. The brush belongs to the system and must not be deleted.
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

void AboutBox::closeBox() {
  // Closing in the middle of the animation ends it here, and the web address is not opened.
  KillTimer(handle(), kLinkTimer);
  close();
}

LRESULT AboutBox::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == STN_CLICKED) onClick(LOWORD(wParam));
      return 0;
    case WM_SETCURSOR: {
      HWND control = reinterpret_cast<HWND>(wParam);
      // A child passes WM_SETCURSOR to its parent first, with its own handle in wParam. Returning
      // TRUE ends the handling, so the hand is not replaced by the default cursor.
      if (control != window && isAddressLabel(control)) {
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
      closeBox();
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
