#include "ui/win32/graphics.h"

namespace qm::win32ui {
namespace {

constexpr int kStripImageWidth = 16;
constexpr COLORREF kTransparentColour = RGB(255, 0, 255);

}  // namespace

HIMAGELIST loadImageStrip(HINSTANCE instance, int resourceId) {
  return ImageList_LoadImageW(instance, MAKEINTRESOURCEW(resourceId), kStripImageWidth, 0,
                              kTransparentColour, IMAGE_BITMAP, LR_CREATEDIBSECTION);
}

HBITMAP loadBitmap(HINSTANCE instance, int resourceId, Dpi dpi) {
  auto* bitmap = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, 0));
  if (!bitmap || dpi == Dpi()) return bitmap;
  BITMAP size = {};
  GetObjectW(bitmap, sizeof size, &size);
  const RECT target = {0, 0, dpi.scale(size.bmWidth), dpi.scale(size.bmHeight)};
  HDC screen = GetDC(nullptr);
  HBITMAP scaled = CreateCompatibleBitmap(screen, target.right, target.bottom);
  HDC context = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(context, scaled);
  drawStretched(context, bitmap, target);
  SelectObject(context, previous);
  DeleteDC(context);
  DeleteObject(bitmap);
  return scaled;
}

void drawStretched(HDC context, HBITMAP bitmap, const RECT& target) {
  HDC pictureContext = CreateCompatibleDC(context);
  HGDIOBJ previous = SelectObject(pictureContext, bitmap);
  BITMAP size = {};
  GetObjectW(bitmap, sizeof size, &size);
  // Halftone averages the pixels a stretch merges or repeats, so that a picture scaled to the
  // screen's DPI stays as smooth as a stretch allows; it needs the brush origin set after the mode.
  const int previousMode = SetStretchBltMode(context, HALFTONE);
  POINT origin;
  SetBrushOrgEx(context, 0, 0, &origin);
  StretchBlt(context, target.left, target.top, target.right - target.left,
             target.bottom - target.top, pictureContext, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
  SetBrushOrgEx(context, origin.x, origin.y, nullptr);
  SetStretchBltMode(context, previousMode);
  SelectObject(pictureContext, previous);
  DeleteDC(pictureContext);
}

int fontHeightOfPoints(int points) {
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return height;
}

HFONT boldFontLike(HFONT font, int pointSize) {
  LOGFONTW description = {};
  GetObjectW(font, sizeof description, &description);
  if (pointSize != 0) {
    description.lfHeight = fontHeightOfPoints(pointSize);
    description.lfWidth = 0;
  }
  description.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&description);
}

}  // namespace qm::win32ui
