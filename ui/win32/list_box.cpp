/*
 * Works a list box through window messages, widening each row's text on the way in.
 */
#include "ui/win32/list_controls.h"

#include <string>

#include "platform/win32/wide_text.h"

namespace qm::win32ui {

using qm::win32::widen;

void ListBox::clear() const { SendMessageW(handle(), LB_RESETCONTENT, 0, 0); }

void ListBox::add(std::string_view row) const {
  SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(row).c_str()));
}

std::optional<std::size_t> ListBox::selectedRow() const {
  const LRESULT row = SendMessageW(handle(), LB_GETCURSEL, 0, 0);
  // LB_ERR is negative, so it must be caught before the cast makes it a huge row number.
  if (row == LB_ERR) return std::nullopt;
  return static_cast<std::size_t>(row);
}

}  // namespace qm::win32ui
