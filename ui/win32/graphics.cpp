/*
 * Loads bitmap resources as image lists or plain bitmaps, brings them to a given DPI, and works
 * out font sizes. At the default Dpi a resource is used as it was loaded; otherwise a scaled copy
 * is drawn in memory and the original is deleted. Strips are stretched without blending because
 * their mask comes from an exact colour match, while plain bitmaps go through drawStretched, which
 * averages pixels.
 */
#include "ui/win32/graphics.h"

namespace qm::win32ui {
namespace {

constexpr int kStripImageWidth = 16;
constexpr COLORREF kTransparentColour = RGB(255, 0, 255);

}  // namespace

HIMAGELIST loadImageStrip(HINSTANCE instance, int resourceId, Dpi dpi) {
  if (dpi == Dpi()) {
    return ImageList_LoadImageW(instance, MAKEINTRESOURCEW(resourceId), kStripImageWidth, 0,
                                kTransparentColour, IMAGE_BITMAP, LR_CREATEDIBSECTION);
  }
  auto* strip = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!strip) return nullptr;
  BITMAP size = {};
  GetObjectW(strip, sizeof size, &size);
  // A strip 64 pixels wide holds 64 / 16 = 4 pictures; a remainder narrower than one picture is
  // dropped.
  const int count = size.bmWidth / kStripImageWidth;
  const int side = dpi.scale(kStripImageWidth);
  HDC screen = GetDC(nullptr);
  // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
  // with that would lose its colours.
  HBITMAP scaled = CreateCompatibleBitmap(screen, side * count, side);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previousSource = SelectObject(source, strip);
  HGDIOBJ previousTarget = SelectObject(target, scaled);
  // Each picture on its own, pixel for pixel: a smoothing stretch would blend the transparent
  // magenta into the picture's edges.
  SetStretchBltMode(target, COLORONCOLOR);
  for (int index = 0; index < count; ++index) {
    StretchBlt(target, index * side, 0, side, side, source, index * kStripImageWidth, 0, kStripImageWidth,
               size.bmHeight, SRCCOPY);
  }
  // The old bitmaps go back first, since a bitmap still selected into a DC cannot be deleted or
  // handed to an image list.
  SelectObject(target, previousTarget);
  SelectObject(source, previousSource);
  DeleteDC(target);
  DeleteDC(source);
  DeleteObject(strip);
  HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, count, 0);
  // The list copies the pictures and masks out the pixels that match the colour exactly, so scaled
  // is deleted whether or not the list was made.
  if (list) ImageList_AddMasked(list, scaled, kTransparentColour);
  DeleteObject(scaled);
  return list;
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
  // The DC belongs to the caller, so its brush origin and stretch mode are put back.
  SetBrushOrgEx(context, origin.x, origin.y, nullptr);
  SetStretchBltMode(context, previousMode);
  SelectObject(pictureContext, previous);
  DeleteDC(pictureContext);
}

int fontHeightOfPoints(int points) {
  HDC screen = GetDC(nullptr);
  // At 96 DPI, 12 points give -(12 * 96 / 72) = -16.
  const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return height;
}

HFONT boldFontLike(HFONT font, int pointSize) {
  LOGFONTW description = {};
  GetObjectW(font, sizeof description, &description);
  if (pointSize != 0) {
    description.lfHeight = fontHeightOfPoints(pointSize);
    // Width 0 lets the system pick the width that suits the new height; the old font's width would
    // distort the letters.
    description.lfWidth = 0;
  }
  description.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&description);
}

}  // namespace qm::win32ui
