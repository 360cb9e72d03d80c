#pragma once
// The dots per inch a window is drawn at, and the one way the programs scale their layouts to it.
// Every layout is written for 96 DPI (100 %); a window on a screen at 144 DPI (150 %) is laid out
// half as large again, its fonts and pictures with it. At 96 DPI every length stays exactly as
// written.

#include <windows.h>

namespace qm::win32ui {

class Dpi {
 public:
  static constexpr int kStandard = 96;

  explicit constexpr Dpi(int dotsPerInch = kStandard)
      : dotsPerInch_(dotsPerInch > 0 ? dotsPerInch : kStandard) {}

  // The DPI of the monitor the window lies on (GetDpiForWindow, where the system has it), else
  // the DPI of the window's screen.
  static Dpi ofWindow(HWND window);
  // The DPI for a window about to be created: the system's.
  static Dpi ofSystem();

  constexpr int dotsPerInch() const { return dotsPerInch_; }
  // A length of the 96-DPI layout at this DPI, rounded to the nearest pixel.
  constexpr int scale(int length) const { return muldivRounded(length, dotsPerInch_, kStandard); }
  constexpr RECT scale(const RECT& bounds) const {
    return {scale(bounds.left), scale(bounds.top), scale(bounds.right), scale(bounds.bottom)};
  }
  // Pixels at this DPI back to the 96-DPI layout.
  constexpr int unscale(int pixels) const { return muldivRounded(pixels, kStandard, dotsPerInch_); }

  friend constexpr bool operator==(Dpi, Dpi) = default;

 private:
  static constexpr int muldivRounded(int value, int multiplier, int divisor) {
    const long long product = static_cast<long long>(value) * multiplier;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
  }

  int dotsPerInch_;
};

// The frame of a window with this client size (in pixels) and style at dpi, as
// AdjustWindowRectExForDpi gives it where the system has it.
RECT frameForClient(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle, bool hasMenu,
                    Dpi dpi);

// WM_DPICHANGED of a window whose controls are laid out by scaling the 96-DPI layout: the window
// takes the rectangle the system suggests and every control below it (within the windows of the
// program's own classes, whose names begin with "Quillmaker") moves and grows by the ratio of the
// new DPI to the old one. The caller then gives the controls fonts made for the new DPI. Returns
// the new DPI.
Dpi followDpiChange(HWND window, Dpi previous, WPARAM wParam, LPARAM lParam);

}  // namespace qm::win32ui
