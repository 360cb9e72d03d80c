#pragma once
// A secondary window over the window it belongs to (its owner): a picker, the shortcut editor,
// the recent projects window, the about box, the splash or the packing window. While it is shown
// the owner is disabled, so the user cannot work behind it; the program's message loop serves it
// as it serves every window, and the command that opened it has already returned, as the user's
// next click decides what follows. Closing enables the owner first, so that the activation passes
// back to it, and destroys the window, which deletes the object.

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/win32/message_handler.h"

namespace qm::win32ui {

// The window the user works in, starting from window: window itself while it is enabled; when a
// tool window (or a box) over it has disabled it, the enabled visible window it owns, followed up
// that chain. A box or dialog raised for window takes this one as its owner, so that the window
// the user acted in is the one disabled while the box is open, never one already disabled behind
// it, whose box would enable it again on closing. nullptr stays nullptr.
HWND windowInUse(HWND window);

class ToolWindow : public MessageHandler {
 protected:
  // How the window looks.
  struct Look {
    const wchar_t* className = nullptr;
    std::string title;
    int clientWidth = 0;
    int clientHeight = 0;
    DWORD style = 0;
    DWORD extendedStyle = 0;
  };

  // owner is disabled while the window is shown; font is the font of its controls.
  ToolWindow(std::string_view failureTitle, HWND owner, HFONT font)
      : MessageHandler(failureTitle), owner_(owner), font_(font) {}

  // Registers the class (with the dialog colour) and creates the window hidden, owned by the
  // owner and centred on centreOn (the desktop's work area when nullptr). false when that fails;
  // the caller then deletes the object.
  bool create(const Look& look, HWND centreOn);

  // A control of this window in its font, visible at once; id 0 for none.
  HWND addControl(const wchar_t* className, std::wstring_view text, DWORD style, int x, int y,
                  int width, int height, int id, DWORD extendedStyle = 0);

  // Disables the owner and shows the window; focus, when given, takes the keyboard focus.
  void showOverOwner(HWND focus = nullptr);

  // Enables the owner, hands the activation back to it when this window was shown, and destroys
  // this window: nothing of this object may be touched afterwards.
  void close();

  HWND owner() const { return owner_; }
  HFONT font() const { return font_; }

  // The object goes with its window.
  void windowGone(HWND) override { delete this; }

 private:
  HWND owner_;
  HFONT font_;
};

}  // namespace qm::win32ui
