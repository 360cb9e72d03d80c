#include "ui/win32/list_controls.h"

#include <string>

#include "platform/win32/wide_text.h"
#include "ui/win32/dpi.h"

namespace qm::win32ui {

using qm::win32::widen;

void ListBox::clear() const { SendMessageW(handle(), LB_RESETCONTENT, 0, 0); }

void ListBox::add(std::string_view row) const {
  SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(row).c_str()));
}

std::size_t ListBox::count() const {
  const LRESULT count = SendMessageW(handle(), LB_GETCOUNT, 0, 0);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

void ListBox::setRowHeight(int height) const {
  const int pixels = Dpi::ofWindow(handle()).scale(height);
  SendMessageW(handle(), LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(pixels));
}

std::optional<std::size_t> ListBox::selectedRow() const {
  const LRESULT row = SendMessageW(handle(), LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return std::nullopt;
  return static_cast<std::size_t>(row);
}

std::vector<std::size_t> ListBox::selectedRows() const {
  const LRESULT count = SendMessageW(handle(), LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return {};
  std::vector<int> rows(static_cast<std::size_t>(count));
  SendMessageW(handle(), LB_GETSELITEMS, static_cast<WPARAM>(count),
               reinterpret_cast<LPARAM>(rows.data()));
  return {rows.begin(), rows.end()};
}

void ListBox::setSelected(std::size_t row, bool selected) const {
  SendMessageW(handle(), LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(row));
}

std::optional<std::size_t> ListBox::caretRow() const {
  const LRESULT caret = SendMessageW(handle(), LB_GETCARETINDEX, 0, 0);
  if (caret < 0 || static_cast<std::size_t>(caret) >= count()) return std::nullopt;
  return static_cast<std::size_t>(caret);
}

void ListBox::setCaretRow(std::size_t row) const {
  SendMessageW(handle(), LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
}

}  // namespace qm::win32ui
