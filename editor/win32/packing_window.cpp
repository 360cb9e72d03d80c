#include "editor/win32/packing_window.h"

#include <commctrl.h>

#include "editor/editor.h"
#include "editor/packager/pack_ui.h"
#include "editor/win32/resource_ids.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/graphics.h"
#include "ui/win32/placement.h"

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

}  // namespace

PackingWindow::PackingWindow(HWND mainWindow, HFONT font)
    : ToolWindow(kProgramCaption, mainWindow, font) {}

PackingWindow::~PackingWindow() {
  if (headingFont_) DeleteObject(headingFont_);
  if (picture_) DeleteObject(picture_);
}

PackingWindow* PackingWindow::create(HWND mainWindow, HFONT font) {
  auto* packingWindow = new PackingWindow(mainWindow, font);
  const Look look{kWindowClass, std::string(packager::kPackingWindowTitle), kClientWidth,
                  kClientHeight, kWindowStyle, kWindowExtendedStyle};
  if (!packingWindow->ToolWindow::create(look, mainWindow)) {
    delete packingWindow;
    return nullptr;
  }
  packingWindow->picture_ = win32ui::loadBitmap(GetModuleHandleW(nullptr), IDB_PACKING_PICTURE);
  packingWindow->createControls();
  // The window only shows the progress; it takes no input.
  EnableWindow(packingWindow->handle(), FALSE);
  return packingWindow;
}

void PackingWindow::createControls() {
  headingFont_ = win32ui::boldFontLike(font());
  win32ui::Label(addControl(WC_STATICW, widen(packager::kPackingWindowHeading), 0, kTextLeft, 18,
                            kTextWidth, 18, 0))
      .setFont(headingFont_);
  progress_ = win32ui::ProgressBar(
      addControl(PROGRESS_CLASSW, L"", PBS_SMOOTH, kTextLeft, 48, kTextWidth, 18, kProgressId));
  text_ = win32ui::Label(addControl(WC_STATICW, widen(packager::kPackingText), 0, kTextLeft, 78,
                                    kTextWidth, 48, kTextId));
}

void PackingWindow::show() {
  win32ui::centreWindow(handle(), owner());
  showOverOwner();
  UpdateWindow(handle());
}

void PackingWindow::setText(const std::string& text) {
  text_.setText(text);
  // The label has no background of its own: the picture behind the old text is drawn again.
  RECT area = text_.screenArea();
  MapWindowPoints(nullptr, handle(), reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(handle(), &area, TRUE);
}

void PackingWindow::setProgress(std::uint64_t position, std::uint64_t maximum) {
  progress_.setProgress(position, maximum);
}

void PackingWindow::paintBackground(HDC context) {
  RECT client;
  GetClientRect(handle(), &client);
  if (!picture_) {
    FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  win32ui::drawStretched(context, picture_, client);
}

LRESULT PackingWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace qm::editor::win32
