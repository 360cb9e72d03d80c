/*
 * Makes text and controls look as if they lay directly on a picture. setPicture renders the
 * picture once at the given size and keeps it as a bitmap and as a pattern brush; paint and
 * drawLabel copy from the bitmap, while backgroundBrush hands out the brush, so setPicture comes
 * before them. createLabel stores a label's style in the window's user data, where drawLabel reads
 * it back to pick the font and colour. The fonts are made for one DPI and replaced when it
 * changes.
 */
#include "setup/win32/picture_surface.h"

#include "ui/win32/controls.h"

namespace qm::setup::win32 {
namespace {

constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(200, 0, 0);

HFONT timesNewRoman(int pixels, int weight, bool italic) {
  // A negative height asks for the height of the characters, a positive one for the whole line
  // cell: 24 pixels go in as -24.
  return CreateFontW(-pixels, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_ROMAN, L"Times New Roman");
}

HFONT dialogFont(win32ui::Dpi dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // The system gives it at its own DPI; a window on a monitor of another DPI needs it scaled.
    const win32ui::Dpi system = win32ui::Dpi::ofSystem();
    // A height of -18 at a system DPI of 144 unscales to -12 and becomes -24 for a window at 192.
    // Width 0 then lets the system choose one to suit the new height.
    metrics.lfMessageFont.lfHeight = dpi.scale(system.unscale(metrics.lfMessageFont.lfHeight));
    metrics.lfMessageFont.lfWidth = 0;
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return CreateFontW(dpi.scale(-12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

std::wstring textOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One more than the length, for the terminator GetWindowTextW writes; the resize below cuts it
  // off again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

// The control's place in its parent's client area.
RECT placeInParent(HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  // A RECT is mapped as its two corner points, from screen coordinates (nullptr) to the parent's.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

}  // namespace

void WizardFonts::make(win32ui::Dpi dpi) {
  dpi_ = dpi;
  heading_ = timesNewRoman(dpi.scale(24), FW_BOLD, false);
  text_ = timesNewRoman(dpi.scale(16), FW_NORMAL, false);
  caption_ = timesNewRoman(dpi.scale(16), FW_BOLD, false);
  value_ = timesNewRoman(dpi.scale(16), FW_NORMAL, true);
  controls_ = dialogFont(dpi);
}

void WizardFonts::release() {
  for (HFONT font : {heading_, text_, caption_, value_, controls_}) DeleteObject(font);
}

void WizardFonts::setDpi(win32ui::Dpi dpi) {
  if (dpi == dpi_) return;
  // make overwrites the handles without deleting them, so release comes first. Handles taken from
  // here earlier are dead afterwards, and controls that were given one need the new one.
  release();
  make(dpi);
}

HFONT WizardFonts::label(LabelStyle style) const {
  switch (style) {
    case LabelStyle::heading:
      return heading_;
    case LabelStyle::caption:
      return caption_;
    case LabelStyle::value:
    // A link shares the italic font of a value; drawLabel sets it apart by colour.
    case LabelStyle::link:
      return value_;
    case LabelStyle::text:
      break;
  }
  return text_;
}

PictureSurface::~PictureSurface() {
  if (brush_) DeleteObject(brush_);
  if (bitmap_) DeleteObject(bitmap_);
}

void PictureSurface::setPicture(const Picture* picture, SIZE size, COLORREF background) {
  if (brush_) DeleteObject(brush_);
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = renderStretched(picture, size, background);
  brush_ = CreatePatternBrush(bitmap_);
}

void PictureSurface::paint(HDC dc) const {
  if (!bitmap_) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, bitmap_);
  BITMAP info{};
  GetObjectW(bitmap_, sizeof info, &info);
  BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

void PictureSurface::drawLabel(const DRAWITEMSTRUCT& item, const WizardFonts& fonts) const {
  const RECT& area = item.rcItem;
  const RECT place = placeInParent(item.hwndItem);
  if (bitmap_) {
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ previous = SelectObject(source, bitmap_);
    // The label's own coordinates start at its corner, the bitmap's at the parent's: a label at
    // (30, 50) copies from (30, 50), the part of the picture it covers.
    BitBlt(item.hDC, area.left, area.top, area.right - area.left, area.bottom - area.top, source,
           place.left + area.left, place.top + area.top, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
  }
  const auto style = static_cast<LabelStyle>(GetWindowLongPtrW(item.hwndItem, GWLP_USERDATA));
  HGDIOBJ previousFont = SelectObject(item.hDC, fonts.label(style));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, style == LabelStyle::link ? kLinkColour : kTextColour);
  RECT textArea = area;
  const std::wstring text = textOf(item.hwndItem);
  // DT_NOPREFIX keeps an ampersand in the text as it is, and DT_EDITCONTROL leaves out a last line
  // that would show only in part.
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &textArea,
            DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(item.hDC, previousFont);
}

HBRUSH PictureSurface::backgroundBrush(HDC dc, HWND control) const {
  const RECT place = placeInParent(control);
  // Shifts the pattern back by the control's place: for a control at (40, 100) the origin is (-40,
  // -100), so the picture's pixel (40, 100) falls on its corner. The brush stays owned here, and
  // the next setPicture deletes it.
  SetBrushOrgEx(dc, -place.left, -place.top, nullptr);
  SetBkMode(dc, TRANSPARENT);
  return brush_ ? brush_ : GetSysColorBrush(COLOR_WINDOW);
}

HWND createLabel(HWND parent, const std::wstring& text, LabelStyle style, RECT bounds, int id) {
  // SS_OWNERDRAW makes the parent receive WM_DRAWITEM for the label, and SS_NOTIFY lets it hear of
  // clicks, which a static control otherwise keeps quiet about.
  HWND label = win32ui::createControl(parent, L"STATIC", text, WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY,
                                      bounds, id, nullptr);
  SetWindowLongPtrW(label, GWLP_USERDATA, static_cast<LONG_PTR>(style));
  return label;
}

}  // namespace qm::setup::win32
