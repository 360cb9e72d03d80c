#include "ui/win32/controls.h"

#include "base/progress_bar_range.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/dpi.h"

namespace qm::win32ui {

using qm::win32::narrow;
using qm::win32::widen;

HWND createControl(HWND parent, const wchar_t* className, std::wstring_view text, DWORD style,
                   RECT bounds, int id, HFONT font, DWORD extendedStyle) {
  const std::wstring caption(text);
  bounds = Dpi::ofWindow(parent).scale(bounds);
  HWND control = CreateWindowExW(
      extendedStyle, className, caption.c_str(), WS_CHILD | style, bounds.left, bounds.top,
      bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (control && font) Control(control).setFont(font);
  return control;
}

// --- Control --------------------------------------------------------------------------------------

std::wstring Control::wideText() const {
  const int length = GetWindowTextLengthW(handle_);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(handle_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::string Control::text() const { return narrow(wideText()); }

void Control::setText(std::string_view text) const { setText(widen(text)); }

void Control::setText(const std::wstring& text) const { SetWindowTextW(handle_, text.c_str()); }

void Control::setText(const wchar_t* text) const { SetWindowTextW(handle_, text); }

void Control::changeText(const std::wstring& text) const {
  if (wideText() != text) setText(text);
}

void Control::show(bool visible) const { ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }

void Control::setFont(HFONT font, bool redraw) const {
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
}

void Control::setRedraw(bool redraw) const {
  SendMessageW(handle_, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
  if (redraw) InvalidateRect(handle_, nullptr, TRUE);
}

RECT Control::clientArea() const {
  RECT area = {};
  GetClientRect(handle_, &area);
  return area;
}

RECT Control::screenArea() const {
  RECT area = {};
  GetWindowRect(handle_, &area);
  return area;
}

// --- Label, CheckBox ------------------------------------------------------------------------------

void Label::setBitmap(HBITMAP bitmap) const {
  SendMessageW(handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

void Label::setIcon(HICON icon) const {
  SendMessageW(handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

bool CheckBox::checked() const { return SendMessageW(handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::setChecked(bool checked) const {
  if (this->checked() == checked) return;
  SendMessageW(handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// --- Edit -----------------------------------------------------------------------------------------

void Edit::setReadOnly(bool readOnly) const {
  SendMessageW(handle(), EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Edit::removeLengthLimit() const { SendMessageW(handle(), EM_SETLIMITTEXT, 0, 0); }

void Edit::select(std::size_t start, std::size_t end) const {
  SendMessageW(handle(), EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void Edit::selectAll() const { SendMessageW(handle(), EM_SETSEL, 0, -1); }

void Edit::replaceSelection(const std::wstring& text) const {
  SendMessageW(handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::size_t Edit::lineCount() const {
  return static_cast<std::size_t>(SendMessageW(handle(), EM_GETLINECOUNT, 0, 0));
}

std::size_t Edit::lineStart(std::size_t line) const {
  return static_cast<std::size_t>(SendMessageW(handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

void Edit::scrollToCaret() const { SendMessageW(handle(), EM_SCROLLCARET, 0, 0); }

// --- ComboBox, ProgressBar ------------------------------------------------------------------------

void ComboBox::add(std::string_view text) const {
  SendMessageW(handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(text).c_str()));
}

std::optional<std::size_t> ComboBox::selected() const {
  const LRESULT index = SendMessageW(handle(), CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void ComboBox::select(std::size_t index) const {
  SendMessageW(handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void ProgressBar::setProgress(std::uint64_t position, std::uint64_t maximum) const {
  const ProgressBarRange range = progressBarRange(position, maximum);
  SendMessageW(handle(), PBM_SETRANGE32, 0, range.maximum);
  SendMessageW(handle(), PBM_SETPOS, static_cast<WPARAM>(range.position), 0);
}

}  // namespace qm::win32ui
