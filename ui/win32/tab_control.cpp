/*
 * Fills, empties and queries a tab control through messages to its window. The tabs and the
 * selection live in the control itself, so the methods can be const.
 */
#include "ui/win32/list_controls.h"

#include <string>

#include "platform/win32/wide_text.h"

namespace qm::win32ui {

using qm::win32::widen;

void TabControl::setImageList(HIMAGELIST images) const { TabCtrl_SetImageList(handle(), images); }

void TabControl::insert(std::size_t index, std::string_view caption, int image) const {
  const std::wstring text = widen(caption);
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(text.c_str());
  // A negative image leaves TCIF_IMAGE out of the mask and the tab shows text alone; 0 is the
  // first image of the list.
  if (image >= 0) {
    item.mask |= TCIF_IMAGE;
    item.iImage = image;
  }
  SendMessageW(handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void TabControl::clear() const { SendMessageW(handle(), TCM_DELETEALLITEMS, 0, 0); }

std::optional<std::size_t> TabControl::selected() const {
  const LRESULT index = SendMessageW(handle(), TCM_GETCURSEL, 0, 0);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so code that answers a user's click on a tab does not run.
void TabControl::select(std::size_t index) const {
  SendMessageW(handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

RECT TabControl::tabArea(std::size_t index) const {
  RECT area = {};
  SendMessageW(handle(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&area));
  return area;
}

}  // namespace qm::win32ui
