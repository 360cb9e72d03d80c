#pragma once
// A window area covered by a picture, with its labels, icons, check boxes and radio buttons drawn
// over the picture as if they had no background of their own. The wizard's pages and the unpack
// window are such areas.
//
// Labels are owner-drawn static controls: each paints the part of the picture that lies under it
// and then its text, so a label repaints whole on its own when its text changes. Check boxes,
// radio buttons and icon statics erase their background with a brush made of the picture,
// aligned so that it continues the picture beneath them.

#include <windows.h>

#include <string>

#include "setup/win32/picture.h"
#include "ui/win32/dpi.h"

namespace qm::setup::win32 {

// How a label's text looks; kept in the label's GWLP_USERDATA.
enum class LabelStyle {
  heading,  // a page's heading: bold, 24 pixels
  text,     // running text: 16 pixels
  caption,  // the bold caption above a value
  value,    // a value below its caption: italics
  link,     // the site address: red italics
};

// The wizard's Times New Roman fonts, made for the DPI the window is drawn at: the system's until
// the window says otherwise.
class WizardFonts {
 public:
  WizardFonts() { make(win32ui::Dpi::ofSystem()); }
  ~WizardFonts() { release(); }
  WizardFonts(const WizardFonts&) = delete;
  WizardFonts& operator=(const WizardFonts&) = delete;

  HFONT label(LabelStyle style) const;
  // Buttons, text boxes and lists: the system's dialog font.
  HFONT controls() const { return controls_; }

  // Makes the fonts again for dpi; the old ones are deleted, so every control showing one must be
  // given its new font.
  void setDpi(win32ui::Dpi dpi);

 private:
  void make(win32ui::Dpi dpi);
  void release();

  win32ui::Dpi dpi_;
  HFONT heading_;
  HFONT text_;
  HFONT caption_;
  HFONT value_;
  HFONT controls_;
};

class PictureSurface {
 public:
  PictureSurface() = default;
  ~PictureSurface();
  PictureSurface(const PictureSurface&) = delete;
  PictureSurface& operator=(const PictureSurface&) = delete;

  // Renders the picture (or, without one, the plain colour) stretched over an area of that size.
  void setPicture(const Picture* picture, SIZE size, COLORREF background);

  // WM_ERASEBKGND of the window that the surface covers.
  void paint(HDC dc) const;
  // WM_DRAWITEM of an owner-drawn label created by createLabel.
  void drawLabel(const DRAWITEMSTRUCT& item, const WizardFonts& fonts) const;
  // WM_CTLCOLORSTATIC of a check box, radio button or icon lying on the surface's window.
  HBRUSH backgroundBrush(HDC dc, HWND control) const;

 private:
  HBITMAP bitmap_ = nullptr;
  HBRUSH brush_ = nullptr;
};

// A label on a surface's window: an owner-drawn static that notifies clicks.
HWND createLabel(HWND parent, const std::wstring& text, LabelStyle style, RECT bounds, int id);

}  // namespace qm::setup::win32
