#pragma once
// Pictures and fonts from the programs' resources and the system.

#include <windows.h>
#include <commctrl.h>

#include "ui/win32/dpi.h"

namespace qm::win32ui {

// A strip of 16-pixel pictures side by side in one bitmap resource, magenta (255, 0, 255) where
// they are transparent: the form of the programs' image lists, its pictures scaled to dpi.
// nullptr when it cannot be loaded.
HIMAGELIST loadImageStrip(HINSTANCE instance, int resourceId, Dpi dpi = Dpi());

// A bitmap resource, drawn for the 96-DPI layout and stretched (halftone) to dpi; nullptr when it
// cannot be loaded. The caller deletes it.
HBITMAP loadBitmap(HINSTANCE instance, int resourceId, Dpi dpi = Dpi());

// Draws the whole bitmap stretched over the rectangle.
void drawStretched(HDC context, HBITMAP bitmap, const RECT& target);

// Screen pixels of a font of this many points (a negative height: the character's own height).
int fontHeightOfPoints(int points);

// A bold font like font, at pointSize when it is not 0. The caller deletes it.
HFONT boldFontLike(HFONT font, int pointSize = 0);

}  // namespace qm::win32ui
