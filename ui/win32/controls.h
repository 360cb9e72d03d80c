#pragma once
// Thin typed wrappers for the controls the programs use, so that a window asks a list for its
// selected rows instead of sending it messages. A wrapper holds only the control's handle: it is
// copied freely and the control still belongs to its parent window. Texts are UTF-8, as
// everywhere inside the programs; wide texts are taken where a caller has them already.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::win32ui {

// Creates a child control of parent in font, with WS_CHILD and style (WS_VISIBLE shows it at
// once); id 0 for none. bounds are of the 96-DPI layout: the control is placed at parent's DPI.
HWND createControl(HWND parent, const wchar_t* className, std::wstring_view text, DWORD style,
                   RECT bounds, int id, HFONT font, DWORD extendedStyle = 0);

class Control {
 public:
  Control() = default;
  explicit Control(HWND handle) : handle_(handle) {}

  HWND handle() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  bool is(HWND other) const { return handle_ && handle_ == other; }

  std::string text() const;
  std::wstring wideText() const;
  void setText(std::string_view text) const;
  void setText(const std::wstring& text) const;
  void setText(const wchar_t* text) const;
  // Sets the text only when it differs, so that nothing flickers when a window redraws itself.
  void changeText(const std::wstring& text) const;

  void show(bool visible) const;
  bool visible() const { return IsWindowVisible(handle_) != FALSE; }
  void enable(bool enabled) const { EnableWindow(handle_, enabled ? TRUE : FALSE); }
  bool enabled() const { return IsWindowEnabled(handle_) != FALSE; }
  // redraw: the control is drawn again in the new font at once.
  void setFont(HFONT font, bool redraw = false) const;
  // Off while many items are put in, so the control is drawn once at the end (and then in full).
  void setRedraw(bool redraw) const;
  // The control's client rectangle, and its place on screen.
  RECT clientArea() const;
  RECT screenArea() const;

 private:
  HWND handle_ = nullptr;
};

// A static text, picture or icon.
class Label : public Control {
 public:
  using Control::Control;
  void setBitmap(HBITMAP bitmap) const;
  void setIcon(HICON icon) const;
};

// A push button.
class Button : public Control {
 public:
  using Control::Control;
};

// A check box or a radio button.
class CheckBox : public Control {
 public:
  using Control::Control;
  bool checked() const;
  // Only a change is sent, so a redraw does not flicker.
  void setChecked(bool checked) const;
};

// A single-line field or a multi-line memo.
class Edit : public Control {
 public:
  using Control::Control;
  void setReadOnly(bool readOnly) const;
  // No limit but the system's: the controls' default limit would cut long texts.
  void removeLengthLimit() const;
  int length() const { return GetWindowTextLengthW(handle()); }
  // Selects characters start to end (the caret at end).
  void select(std::size_t start, std::size_t end) const;
  void selectAll() const;
  void replaceSelection(const std::wstring& text) const;
  std::size_t lineCount() const;
  // The character position where line starts.
  std::size_t lineStart(std::size_t line) const;
  void scrollToCaret() const;
};

// A drop-down list.
class ComboBox : public Control {
 public:
  using Control::Control;
  void add(std::string_view text) const;
  std::optional<std::size_t> selected() const;
  void select(std::size_t index) const;
};

// A progress bar: 64-bit counts are scaled onto its 32-bit range.
class ProgressBar : public Control {
 public:
  using Control::Control;
  void setProgress(std::uint64_t position, std::uint64_t maximum) const;
};

}  // namespace qm::win32ui
